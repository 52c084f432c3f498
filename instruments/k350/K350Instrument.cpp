/*
 * Runs a route collector's session: it finds the USB device, connects, sends a route, reads route
 * and data back and keeps the resulting projects. Connect walks the device list until an entry
 * answers the handshake and gives its version; TransferRoute and ReadInstrument call it when no
 * connection stands. Reading ends in BuildProjects, which turns the raw images into an analyser
 * and a route in m_projects. m_usbMode chooses between the device and a memory dump file.
 * m_analyser points into m_projects without owning anything, so projects have to leave the list
 * through RemoveProject.
 */
#include "instruments/k350/K350Instrument.h"

#include "core/I_InfoWnd.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrK350Text.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/k350/K350Pause.h"
#include "instruments/k350/K350DataImage.h"
#include "instruments/k350/K350Route.h"
#include "core/TextFiles.h"
#include "core/texts/StrInstr.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

// The availability probe, shared by every collector object: at most one a second.
std::atomic<bool> g_probed{false};
std::atomic<uint64_t> g_probeTick{0};
std::atomic<bool> g_probeAnswer{false};

// Also false while no application object exists, so EnsureInfoWindow makes no window then.
bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

QString GetK350ModelName() {
    static const QString name = g_UserGlobalSettings.MarineVer ? QStringLiteral("K370 Marine")
                                                               : QStringLiteral("K350 Corrin M");
    return name;
}

CK350Instrument::CK350Instrument() {
    // A virtual call in a constructor reaches this class's own HasDiagnostics, so an override in a
    // derived class would have no say here.
    m_link.SetLogEnabled(HasDiagnostics() ? 1 : 0);
}

CK350Instrument::~CK350Instrument() {
    if (m_connected)
        Disconnect();
    RemoveAllProjects();
    CloseInfoWindow();
}

bool CK350Instrument::HasDiagnostics() {
    return g_UserGlobalSettings.IsCorrinDiagnostics();
}

QString CK350Instrument::GetModelName() {
    return GetK350ModelName();
}

// The order matters, as Connect and IsAvailable try the entries from the top. K350-EX is listed
// three times: when the handshake fails at one baud rate, Connect goes on to the next, and the
// rate that answers fixes the model code, for example 500000 gives code 3.
std::vector<K350UsbDevice> CK350Instrument::GetUsbDeviceList() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    return {
        {1, "K350-III", s.GetCorrinBaudRate(QStringLiteral("K350-III"), 1500000)},
        {1, "K350-IV", s.GetCorrinBaudRate(QStringLiteral("K350-IV"), 1500000)},
        {2, "K350-EX", s.GetCorrinBaudRate(QStringLiteral("K350-EX"), 250000)},
        {3, "K350-EX", 500000},
        {4, "K350-EX", 750000},
    };
}

std::vector<K350UsbDevice> CK360Instrument::GetUsbDeviceList() {
    return {{5, "K360", 1500000}};
}

void CK350Instrument::ResetAvailabilityProbe() {
    g_probed = false;
    g_probeAnswer = false;
}

// In file mode the dump file must exist. In USB mode an open link with status 0 is answer enough,
// and only otherwise are the devices tried.
bool CK350Instrument::IsAvailable() {
    if (!m_usbMode)
        return !m_memFilePath.isEmpty() && QFileInfo(m_memFilePath).isFile();
    if (m_link.IsOpen() && m_link.GetStatus() == 0)
        return true;
    // An answer is reused for up to 999 ms, counted from the start of the probe: after one at tick
    // 5000, a call at 5999 gets the stored answer and a call at 6000 tries the devices again.
    const uint64_t now = GetTickCountMs();
    if (g_probed && now - g_probeTick.load() <= 999)
        return g_probeAnswer;
    g_probeTick = now;
    g_probed = true;
    bool found = false;
    for (const K350UsbDevice& device : GetUsbDeviceList()) {
        // The device that opens is left open. No handshake is made, so true means that a device
        // could be opened, not that the collector answers.
        if (m_link.OpenByDescription(device.description.c_str(), device.baudRate)) {
            found = true;
            break;
        }
    }
    g_probeAnswer = found;
    return found;
}

bool CK350Instrument::Find() {
    QString path = m_memFilePath;
    if (!InstrumentChooseOpenFile(QStringLiteral("MEM (*.mem)|*.mem||"), QStringLiteral("*.mem"),
                                  g_strK350Text.SelectMem, path))
        return false;
    m_memFilePath = path.left(255);
    m_usbMode = 0;
    // Marks the file as connected so that ReadInstrument skips Connect, which would set m_usbMode
    // back to 1 and look for a device.
    m_connected = true;
    return true;
}

bool CK350Instrument::RemoveProject(CInstrumentProject* project) {
    for (auto it = m_projects.begin(); it != m_projects.end(); ++it) {
        if (it->get() != project)
            continue;
        // Has to come before the erase: it still reads the project's type, and erasing the entry
        // deletes the project.
        OnProjectRemoved(project);
        m_projects.erase(it);
        return true;
    }
    return false;
}

void CK350Instrument::RemoveAllProjects() {
    // Goes through RemoveProject instead of clearing the list, so that m_analyser is reset with
    // its project.
    while (!m_projects.empty())
        RemoveProject(m_projects.front().get());
}

bool CK350Instrument::Connect() {
    EnsureInfoWindow(nullptr);
    ShowInfo(g_strK350Text.Connecting);
    K350Pause(200);
    // Set before the first attempt because Disconnect sends its stop command only in USB mode.
    m_usbMode = 1;
    int reason = K350_REASON_NONE;
    bool opened = false;
    for (const K350UsbDevice& device : GetUsbDeviceList()) {
        if (!m_link.OpenByDescription(device.description.c_str(), device.baudRate))
            continue;
        opened = true;
        m_link.Purge();
        m_modelCode = device.modelCode;
        ShowInfo(g_strK350Text.StartingCommunication);
        ShowValue(0);
        K350Pause(200);
        // A device that opens but does not answer is closed again, and the next entry gets its
        // turn. The reason kept is that of the last failure.
        if (!Handshake()) {
            reason = K350_REASON_NOT_RUNNING;
            Disconnect();
            continue;
        }
        ShowInfo(g_strK350Text.ReadingVersion);
        ShowValue(50);
        K350Pause(200);
        QString version;
        bool accepted = false;
        // Up to five reads must give at least four characters beginning with "V", with 100 ms of
        // pause after each miss.
        for (int attempt = 0; attempt < 5 && !accepted; ++attempt) {
            accepted = ReadVersion(version) && version.size() >= 4 && version.startsWith(u'V');
            if (!accepted)
                K350Pause(100);
        }
        // The sixth read is less strict: whatever text ReadVersion succeeds with is taken, and
        // only its failure rules the device out.
        if (!accepted && !ReadVersion(version)) {
            reason = K350_REASON_NO_VERSION;
            Disconnect();
            continue;
        }
        m_version = version;
        // A version containing "ML" ends the whole attempt unless this is the Sloam variant; the
        // remaining entries are not tried.
        if (!IsSloamInstrument() && version.contains(QStringLiteral("ML"))) {
            ShowInfo(QStringLiteral("Sloam !!!"));
            K350Pause(2000);
            return false;
        }
        ShowValue(100);
        ShowInfo(QStringLiteral("%s - %s"), g_strK350Text.Connected, version);
        K350Pause(1000);
        m_connected = true;
        return true;
    }
    // Only when no entry could be opened is the device reported as not found. A missing version
    // has no text of its own and shows just its number, 1.
    if (!opened)
        reason = K350_REASON_NOT_FOUND;
    const QString reasonText = reason == K350_REASON_NOT_RUNNING ? g_strK350Text.NotRunning
                               : reason == K350_REASON_NOT_FOUND ? g_strK350Text.NotConnected
                                                                 : QString();
    ShowInfo(QStringLiteral("%s - (%d) %s"), g_strCommon.Error, reason, reasonText);
    K350Pause(2000);
    CloseInfoWindow();
    return false;
}

// For a dump file no command is sent. In both cases the object is back in USB mode afterwards, so
// a later Connect or availability check looks for a device.
bool CK350Instrument::Disconnect() {
    if (m_usbMode) {
        uint8_t reply[8] = {};
        // One byte less than the buffer, which leaves its last byte zero. The reply itself is not
        // examined.
        uint32_t count = 7;
        Command("STP;", reply, count, true, 1000, QString());
    }
    m_usbMode = 1;
    if (m_link.IsOpen())
        m_link.Close();
    m_connected = false;
    return true;
}

// A window passed in takes precedence over an own one. Off the GUI thread none is made, and
// ShowText and ShowValue then do nothing.
void CK350Instrument::EnsureInfoWindow(I_InfoWnd* window) {
    if (window) {
        m_tempInfoWindow = window;
        return;
    }
    if (!m_tempInfoWindow && !m_infoWindow && OnGuiThread())
        m_infoWindow = InstrumentNewInfoWindow(GetModelName(), QString());
}

void CK350Instrument::CloseInfoWindow() {
    // The own window is destroyed, while the borrowed one is only forgotten, as it belongs to the
    // caller.
    m_infoWindow.reset();
    m_tempInfoWindow = nullptr;
}

I_InfoWnd* CK350Instrument::GetInfoWindow() const {
    return m_tempInfoWindow ? m_tempInfoWindow : m_infoWindow.get();
}

void CK350Instrument::ShowText(const QString& text) {
    if (I_InfoWnd* window = GetInfoWindow())
        window->SetInfoText(text);
}

void CK350Instrument::ShowValue(double percent) {
    if (I_InfoWnd* window = GetInfoWindow())
        window->SetInfoValue(percent);
}

CInstrumentRoute* CK350Instrument::CreateRouteProject(const QString& name) {
    return new CK350Route(this, false, name);
}

bool CK350Instrument::TransferRoute(CInstrumentRoute* route, I_InfoWnd* progress, double fromPercent,
                                    double toPercent) {
    (void)fromPercent;
    (void)toPercent;
    auto* k350Route = dynamic_cast<CK350Route*>(route);
    EnsureInfoWindow(progress);
    auto failErase = [this] {
        ShowInfo(QStringLiteral("Route err:1"));
        K350Pause(2000);
        CloseInfoWindow();
        return false;
    };
    if (!m_connected && !Connect()) {
        CloseInfoWindow();
        return failErase();
    }
    // The collector is erased before the image is built. "Route err:1" stands for a failed
    // connection, a route of another class and a failed erase alike.
    if (!k350Route || !EraseInstrument())
        return failErase();
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    k350Route->BuildImage(image, estimate);
    // At this point the erase has succeeded, so a failed upload does not leave the previous route
    // on the collector.
    if (!UploadBlocks("RXR", image.data(), static_cast<uint32_t>(image.size()), g_strK350Text.Sendingroute)) {
        ShowInfo(QStringLiteral("Route err:2"));
        K350Pause(2000);
        CloseInfoWindow();
        return false;
    }
    ShowInfo(g_strCommon.OK);
    K350Pause(500);
    CloseInfoWindow();
    route->SetStatus(PROJECT_STATUS_SENT);
    return true;
}

void CK350Instrument::OnProjectRemoved(CInstrumentProject* project) {
    // A project that is not a route is taken to be the analyser; the pointer is cleared before the
    // object goes.
    if (project->GetProjectType() != PROJECT_ROUTE)
        m_analyser = nullptr;
}

// A null image is skipped, which is how a dump file arrives without a route image. The name must
// be read before routes of the same name are replaced below.
bool CK350Instrument::BuildProjects(const uint8_t* routeImage, size_t routeSize, const uint8_t* dataImage,
                                    size_t dataSize) {
    auto analyser = std::make_unique<CK350Analyser>(this);
    auto route = std::make_unique<CK350Route>(this, true, QString());
    route->SetRouteName(QString());
    if (routeImage)
        ReadRouteImage(*route, routeImage, routeSize);
    ShowValue(85);
    K350Pause(100);
    if (dataImage)
        ReadDataImage(route.get(), *analyser, dataImage, dataSize);
    ShowValue(90);
    K350Pause(100);
    // The count runs down so that an entry leaving the active list does not shift those still to
    // be visited: three entries are visited as 2, 1, 0, and an empty list not at all.
    for (const auto& point : analyser->points)
        for (size_t i = point->active.size(); i-- > 0;)
            if (!point->active[i]->HasValues())
                point->DeactivateMeas(point->active[i].get());
    route->DeactivateEmptyMeasurements();
    // An analyser without data is dropped with its unique_ptr. The plain pointer is taken before
    // the move, which leaves analyser null.
    if (analyser->HasMeasuredData()) {
        analyser->SetStatus(PROJECT_STATUS_MEASURED);
        m_analyser = analyser.get();
        m_projects.push_back(std::move(analyser));
    }
    const QString name = route->GetName();
    // After a removal the index stays, since the next project has moved into its place. The type
    // test spares an analyser of the same name.
    for (size_t i = 0; i < m_projects.size();) {
        if (m_projects[i]->GetName() == name && m_projects[i]->GetProjectType() == PROJECT_ROUTE)
            RemoveProject(m_projects[i].get());
        else
            ++i;
    }
    route->SetStatus(route->HasMeasuredData() ? PROJECT_STATUS_MEASURED : PROJECT_STATUS_SENT);
    m_projects.push_back(std::move(route));
    return true;
}

bool CK350Instrument::ReadInstrument() {
    if (I_InfoWnd* window = GetProgressWindow())
        m_tempInfoWindow = window;
    else
        EnsureInfoWindow(nullptr);
    ShowInfo(g_strK350Text.Reading_Data);
    // Done before the availability check, so a read that fails later has already dropped the old
    // analyser.
    if (m_analyser)
        RemoveProject(m_analyser);
    if (!IsAvailable() || (!m_connected && !Connect())) {
        CloseInfoWindow();
        return false;
    }
    std::vector<uint8_t> routeImage;
    std::vector<uint8_t> dataImage;
    if (m_usbMode) {
        // The two downloads fill the progress from 0 to 10 and from 10 to 80; BuildProjects
        // carries on with 85 and 90.
        if (!DownloadBlock("TXR;", routeImage, g_strK350Text.Reading_Route, 0, 10)
            || !DownloadBlock("TXD;", dataImage, g_strK350Text.Reading_Data, 10, 80)) {
            CloseInfoWindow();
            return false;
        }
    } else {
        QFile file(m_memFilePath);
        if (!file.open(QIODevice::ReadOnly)) {
            CloseInfoWindow();
            return false;
        }
        const QByteArray bytes = file.readAll();
        // readAll has no failure result and just returns the bytes it got, so the error state is
        // what reveals a broken read.
        if (file.error() != QFileDevice::NoError) {
            CloseInfoWindow();
            return false;
        }
        dataImage.assign(bytes.begin(), bytes.end());
    }
    BuildProjects(m_usbMode ? routeImage.data() : nullptr, routeImage.size(), dataImage.data(), dataImage.size());
    ShowValue(100);
    K350Pause(500);
    CloseInfoWindow();
    return true;
}

bool CK350Instrument::ReadProjects() {
    RemoveAllProjects();
    // Preset so that a job that never runs counts as failed; the job has no return value and
    // leaves its result in this member.
    m_readResult = false;
    Run([](ProgressJob* job) {
            auto* self = static_cast<CK350Instrument*>(job->arg);
            self->m_readResult = self->ReadInstrument();
        },
        this, g_strInstr.Receive, nullptr, false);
    return m_readResult;
}
