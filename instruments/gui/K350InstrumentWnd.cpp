/*
 * Gives the collector window its instrument object, its toolbar and a status text that follows the
 * USB connection. CreateInstrument decides which collector the window drives; CK360InstrumentWnd
 * supplies another one and inherits the toolbar and the device handling. BuildToolbar asks the
 * instrument what it can do, adds the matching buttons and starts the device watch. From then on
 * arrivals and removals of FTDI devices run through OnDeviceChange, which resets the availability
 * probe and refreshes the status line and the window.
 */
#include "instruments/gui/K350InstrumentWnd.h"

#include "core/texts/StrInstr.h"
#include "core/texts/StrK350Text.h"
#include "instruments/k350/K350Instrument.h"
#include "platform/UsbDeviceWatch.h"

CK350InstrumentWnd::CK350InstrumentWnd(QWidget* parent) : CInstrumentWnd(parent) {}

CK350InstrumentWnd::~CK350InstrumentWnd() {
    m_deviceNotification.reset();
}

CInstrument* CK350InstrumentWnd::CreateInstrument() {
    return new CK350Instrument;
}

CInstrument* CK360InstrumentWnd::CreateInstrument() {
    return new CK360Instrument;
}

void CK350InstrumentWnd::BuildToolbar() {
    CInstrument* instrument = GetInstrument();
    const int strip = ToolbarStrip();
    AddToolbarButton(ID_INSTR_SEND, strip, 3, g_strInstr.Send);
    AddToolbarButton(ID_INSTR_RECEIVE, strip, 2, g_strInstr.Receive);
    AddToolbarButton(ID_INSTR_SAFE_REMOVE, strip, 1, g_strInstr.SafelyRemove);
    if (instrument->CanFind())
        AddToolbarButton(ID_INSTR_FIND, strip, 2, g_strInstr.Find);
    AddToolbarButton(ID_INSTR_STORE, strip, 5, g_strInstr.Store);
    if (instrument->CanDeleteProjects())
        AddToolbarButton(ID_INSTR_DELETE, strip, 4, g_strInstr.Delete);
    // The BDL buttons depend on the type the instrument object reports, not on the window class.
    const int type = instrument->GetInstrumentType();
    if (type == INSTRUMENT_K350 || type == INSTRUMENT_K360) {
        AddToolbarSeparator();
        AddToolbarButton(ID_INSTR_BDL_IMPORT, strip, 7, g_strInstr.BDLImport);
        AddToolbarButton(ID_INSTR_BDL_EXPORT, strip, 8, g_strInstr.BDLExport);
    }
    if (instrument->HasDiagnostics()) {
        AddToolbarSeparator();
        AddToolbarButton(ID_INSTR_DIAGNOSE, -1, -1, QStringLiteral("Diag"));
    }

    // Device events reach the window only once this has run. A watch that could not start is
    // dropped at once: the pointer stays null, and plugging a device in then changes nothing here.
    m_deviceNotification = std::make_unique<platform::UsbDeviceWatch>();
    if (!m_deviceNotification->IsWatching()) {
        m_deviceNotification.reset();
        return;
    }
    connect(m_deviceNotification.get(), &platform::UsbDeviceWatch::DeviceEvent, this,
            [this](const platform::UsbDeviceEvent& event) { OnDeviceChange(event); });
}

QString CK350InstrumentWnd::GetStatusText() {
    auto* instrument = dynamic_cast<CK350Instrument*>(GetInstrument());
    // Working on a memory file, no collector is looked for.
    if (!instrument || !instrument->IsUsbMode())
        return {};
    const QString model = instrument->GetModelName();
    // An open link is reported first; IsAvailable is asked only without one.
    if (instrument->IsConnected())
        return model + QStringLiteral(": ") + g_strK350Text.Connected;
    // The reason texts start with ".." to follow another text; after the model they stand as
    // the connected state does.
    QString reason = instrument->IsAvailable() ? g_strK350Text.FoundOnUsb : g_strK350Text.NotConnected;
    while (reason.startsWith(u'.'))
        reason.remove(0, 1);
    return model + QStringLiteral(": ") + reason.trimmed();
}

void CK350InstrumentWnd::OnDeviceChange(const platform::UsbDeviceEvent& event) {
    if (!platform::IsFtdiDeviceEvent(event))
        return;
    switch (platform::GetUsbDeviceChange(event)) {
    case platform::UsbDeviceChange::Arrival:
        CK350Instrument::ResetAvailabilityProbe();
        UpdateStatusLine();
        update();
        break;
    case platform::UsbDeviceChange::RemoveComplete:
        // The link is closed before the status line is refreshed, because GetStatusText could
        // otherwise still find it connected.
        if (GetInstrument()->IsAvailable())
            GetInstrument()->Disconnect();
        CK350Instrument::ResetAvailabilityProbe();
        UpdateStatusLine();
        update();
        break;
    default:
        break;
    }
}
