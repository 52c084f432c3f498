/*
 * Property list page with the measurement parameters of the selected cells. The constructor gives
 * new cells their default inputs and then builds the choice texts for every row, many of them
 * dependent on the cells' common type and the user's units. OnInitDialog later creates the list
 * control and fills it from those texts. The page works directly on the cell list owned by the
 * dialog, and reports unit changes, Enter and Escape back to that dialog. Frequencies are kept in
 * Hz in the code and converted to the user's unit when a text is made.
 */
#include "dialogs/cell/DataCellParams.h"

#include "controls/PropLB.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSelection.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "platform/ui/DialogTemplate.h"
#include "settings/UserGlobalSettings.h"

#include <QKeyEvent>

using namespace platform::ui;

namespace {

// The page consists of one control, which OnInitDialog hands to CPropLB to hold all rows.
constexpr DialogItem kItems140[] = {
    {CDataCellParams::IDC_PROPLIST, ControlKind::Custom, WS_VISIBLE, 7, 7, 392, 138, ""},
};
constexpr DialogTemplate kTemplate140{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems140};

// Range code 1 to 9 of an octave spectrum to the key of the octave range table.
constexpr int32_t kOctaveKeyOfCode[] = {1, 0, 4, 3, 2, 5, 6, 7, 8};

// Limits in Hz of one octave range. The key is looked up by value, not by position in the table.
struct OctaveRangeRow {
    int32_t key, lower, upper;
};
constexpr OctaveRangeRow kOctaveRanges[] = {{0, 16, 16000}, {1, 1, 1000}, {2, 2, 2000},
                                            {3, 4, 4000},   {4, 8, 8000}, {5, 1, 500},
                                            {6, 1, 250},    {7, 1, 125},  {8, 1, 63}};

// Uses the same number format as FrequencyChoice, so all whole numbers in the lists look alike.
QStringList IntChoices(std::initializer_list<int32_t> values) {
    QStringList list;
    for (int32_t v : values)
        list << FormatIntGrouped(v);
    return list;
}

using k220::PhysicalUnit;
// The order of each of these tables is the order in which the units are offered.
const std::vector<PhysicalUnit> kMetricStandard = {
    k220::UnitG,    k220::UnitMPerS2,    k220::UnitMmPerS,      k220::UnitMicrometre,
    k220::UnitVolt, k220::UnitMillivolt, k220::UnitMilliampere, k220::UnitHz,
    k220::UnitRpm,  k220::UnitCps,       k220::UnitCpm};
const std::vector<PhysicalUnit> kImperialStandard = {
    k220::UnitG,   k220::UnitMPerS2, k220::UnitIps,       k220::UnitInch,
    k220::UnitMil, k220::UnitVolt,   k220::UnitMillivolt, k220::UnitMilliampere};
const std::vector<PhysicalUnit> kBothStandard = {
    k220::UnitG,    k220::UnitMPerS2, k220::UnitMmPerS, k220::UnitIps,       k220::UnitMicrometre,
    k220::UnitInch, k220::UnitMil,    k220::UnitVolt,   k220::UnitMillivolt, k220::UnitMilliampere,
    k220::UnitHz,   k220::UnitRpm,    k220::UnitCps,    k220::UnitCpm};

// The standard units of the unit system: 0 metric, 1 imperial, 2 both.
const std::vector<PhysicalUnit>& StandardUnits(int32_t system) {
    // Any value other than 0 and 1 gets the combined list.
    return system == 0 ? kMetricStandard : system == 1 ? kImperialStandard : kBothStandard;
}

} // namespace

// Code 1 gives key 1, the range 1 to 1000 Hz, and code 2 gives key 0, 16 to 16000 Hz. Codes
// outside 1 to 9 return false and leave key unchanged.
bool OctaveRangeKey(int32_t rangeCode, int32_t& key) {
    if (rangeCode < 1 || rangeCode > 9)
        return false;
    key = kOctaveKeyOfCode[rangeCode - 1];
    return true;
}

CDataCellParams::CDataCellParams(CDataCellDlg* owner, std::vector<CDataCell*>* selected, QWidget* parent)
    : Dialog(&kTemplate140, parent), cells(selected), dialog(owner) {
    ResetSensors();
    SetNewCellInputDefaults();
    BuildChoiceLists();
    int32_t subtype = -1;
    // -1 marks cells that do not share both type and subtype; the dialog treats it like no
    // template.
    templateId = CommonTypeAndSubtype(Cells(), subtype) ? subtype : -1;
    yesNoChoices = {g_strCommon.Yes, g_strCommon.No};
    densityIntervalChoices = {g_strCommon.Density_Octave, g_strCommon.Density_Decade};
}

CDataCellParams::~CDataCellParams() {
    // Still null when the page was never initialised, and deleting null does nothing.
    delete propList;
}

const std::vector<CDataCell*>& CDataCellParams::Cells() const {
    // Gives callers a list to loop over even without one from the owner. It is static because a
    // reference to it is returned.
    static const std::vector<CDataCell*> none;
    return cells ? *cells : none;
}

void CDataCellParams::ResetSensors() {
    ResetChannelSensors6(sensors.data());
}

bool CDataCellParams::HasNewCell() const {
    // An id below 1 means the cell has no row in the database yet.
    for (CDataCell* cell : Cells())
        if (cell && cell->GetId() < 1)
            return true;
    return false;
}

// New cells measure at the first channel(s) of their point before anything is shown.
void CDataCellParams::SetNewCellInputDefaults() {
    const auto& list = Cells();
    if (list.empty() || !HasNewCell())
        return;
    // The defaults apply only when all cells take one input or all take a pair; a mixed selection
    // keeps its positions.
    const bool one = AllHaveInput(list);
    const bool pair = AllHaveInputPair(list);
    if (!one && !pair)
        return;
    // The first cell's point decides for the whole selection.
    CBranch* point = list.front() ? list.front()->GetMeasPoint() : nullptr;
    if (!point)
        return;
    int32_t first = 0, second = 0;
    // Type 3 takes position 1, type 4 positions 2 and 3, type 5 positions 4 and 5. The second one
    // is used only for cells with an input pair; 0 means there is none. Other point types leave
    // the cells as they are.
    switch (point->GetType()) {
    case 3:
        first = 1;
        break;
    case 4:
        first = 2;
        second = pair ? 3 : 0;
        break;
    case 5:
        first = 4;
        second = pair ? 5 : 0;
        break;
    default:
        return;
    }
    for (CDataCell* cell : list) {
        if (!cell)
            continue;
        // The last argument is the input's index: 0 for the first input, 1 for the second.
        cell->SetSensorPosition(first, 0);
        if (second != 0)
            cell->SetSensorPosition(second, 1);
    }
}

float CDataCellParams::GetFrequencyFactor() {
    // A negative value means not worked out yet. The result is kept for the life of the page, so a
    // frequency unit changed in the settings meanwhile does not reach texts already built.
    if (freqFactor < 0) {
        double factor = 1.0, offset = 0.0;
        int32_t order = 0;
        // Without a usable conversion the factor is 1, which shows the plain Hz numbers. Writing
        // the test as !(factor > 0) also catches NaN.
        if (!k220::GetUnitConversionWithIntegration(k220::UnitHz, g_UserGlobalSettings.Frequency, factor,
                                                    offset, order) ||
            !(factor > 0))
            factor = 1.0;
        freqFactor = float(factor);
    }
    return freqFactor;
}

QString CDataCellParams::GetFrequencyUnitText() {
    // Kept after the first call like the factor, so the unit text and the converted numbers stay
    // in step.
    if (freqUnitText.isEmpty())
        freqUnitText = UnitToText(g_UserGlobalSettings.Frequency);
    return freqUnitText;
}

QString CDataCellParams::GetFrequencyLabel() {
    return QStringLiteral("%1 [%2]").arg(g_strCommon.Freq, GetFrequencyUnitText());
}

bool CDataCellParams::GetOctaveRange(int32_t key, int32_t& lower, int32_t& upper) {
    for (const OctaveRangeRow& row : kOctaveRanges) {
        if (row.key == key) {
            lower = row.lower;
            upper = row.upper;
            return true;
        }
    }
    // An unknown key still gets usable limits, those of key 0, and false tells the caller so.
    lower = 16;
    upper = 16000;
    return false;
}

QString CDataCellParams::FrequencyChoice(double hz) {
    // The fraction is cut off, not rounded. With a factor of 60, 500 Hz becomes 30000; the highest
    // choice, 196608 Hz, becomes 11796480 and still fits in 32 bits.
    return FormatIntGrouped(int32_t(hz * double(GetFrequencyFactor())));
}

QString CDataCellParams::QuantityEntry(const QString& quantity, const k220::PhysicalUnit& unit) {
    return QStringLiteral("%1 [%2]").arg(quantity, UnitToText(unit));
}

// Meant to run once per page: lists such as fmaxChoices, linesChoices and octRangeChoices are
// appended to without being cleared, so a second call would double their entries. Several lists
// are copies or parts of earlier ones, so the order of the steps matters.
void CDataCellParams::BuildChoiceLists() {
    const auto& list = Cells();
    const CDataCell* first = list.empty() ? nullptr : list.front();
    const int32_t commonType = CommonDataType(list);
    const cUserGlobalSettings& s = g_UserGlobalSettings;

    // The first argument is the detection code. The order is chosen for display and does not
    // follow the codes.
    detectChoicesFull = {GetDetectionTextEx(1, 1), GetDetectionTextEx(2, 1), GetDetectionTextEx(3, 1),
                         GetDetectionTextEx(8, 1), GetDetectionTextEx(9, 1), GetDetectionTextEx(5, 1),
                         GetDetectionTextEx(4, 1), GetDetectionTextEx(6, 1)};
    // Takes the first five entries, codes 1, 2, 3, 8 and 9. Moving entries in the full list
    // changes this one too.
    detectChoicesTrue = detectChoicesFull.mid(0, 5);
    detectChoicesPlain = {GetDetectionTextEx(1, 0), GetDetectionTextEx(2, 0), GetDetectionTextEx(3, 0)};
    componentChoices = {g_strCommon.Component_ACDC, g_strCommon.Component_AC, g_strCommon.Component_DC};

    fminChoices = {g_strCommon.None};
    for (double hz : {1.0, 2.0, 5.0, 10.0})
        fminChoices << FrequencyChoice(hz);
    // The high lower limits are left out for spectra. The first cell alone decides, and an empty
    // selection gets them.
    if (!(first && first->IsSpecType()))
        for (double hz : {500.0, 1000.0, 5000.0})
            fminChoices << FrequencyChoice(hz);
    for (double hz : {100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0, 6400.0, 12800.0, 25600.0, 90000.0})
        fmaxChoices << FrequencyChoice(hz);
    vfdFminChoices = {FrequencyChoice(0), FrequencyChoice(500)};
    // Copied from the finished list, so it has to follow the loop that fills fmaxChoices.
    vfdFmaxChoices = fmaxChoices;
    delvanVelFminChoices = {FrequencyChoice(1), FrequencyChoice(2), FrequencyChoice(10)};
    delvanAccFminChoices = {FrequencyChoice(500), FrequencyChoice(5000)};
    // Doubling from 64 to 8192 gives 8 entries; the next loop runs on to 65536 and gives 11.
    for (double hz = 64; hz <= 8192; hz *= 2)
        vornicFsChoices << FrequencyChoice(hz);
    for (double hz = 64; hz <= 65536; hz *= 2)
        sampleRateChoices << FrequencyChoice(hz);
    // 196608 is three times 65536, so the doubling never reaches it and it is added by hand.
    sampleRateChoices << FrequencyChoice(196608);
    demodFmaxChoices = {FrequencyChoice(16000), FrequencyChoice(25600), FrequencyChoice(90000)};

    // The demodulation, Vornic and VFD types measure acceleration or a voltage only.
    unitChoicesA = {QuantityEntry(g_strCommon.Acc, s.Acceleration)};
    // commonType is the type shared by the whole selection, so these cases apply only when the
    // cells agree on it.
    switch (commonType) {
    case 2:
    case 8:
    case 10:
    case 44:
    case 45:
    case 48:
    case 49:
    case 50:
        unitChoicesA << QuantityEntry(g_strCommon.Volt, s.Voltage);
        break;
    default:
        unitChoicesA << QuantityEntry(g_strCommon.Vel, s.Velocity)
                     << QuantityEntry(g_strCommon.Disp, s.Displacement)
                     << QuantityEntry(g_strCommon.Curr, s.Current)
                     << QuantityEntry(g_strCommon.Volt, s.Voltage)
                     << QuantityEntry(g_strCommon.Press, s.Press);
        break;
    }
    // A free-text unit belongs to the sensor of one measuring point, so it is offered only when a
    // single cell is selected.
    if (list.size() == 1 && first) {
        ChannelSensorRec sensor;
        if (CBranch* point = first->GetMeasPoint();
            point && point->GetChannelSensor(1, sensor) && k220::IsFreeTextUnit(sensor.Sensor.Unit))
            unitChoicesA << UnitToText(sensor.Sensor.Unit);
    }
    unitChoicesB = {QuantityEntry(g_strCommon.Volt, s.Voltage),
                    QuantityEntry(g_strCommon.Curr, s.Current),
                    QuantityEntry(g_strCommon.Pow, s.Power),
                    QuantityEntry(g_strCommon.Press, s.Press),
                    QuantityEntry(g_strCommon.Temp, s.Temperature),
                    QuantityEntry(g_strUnits.Speed, s.Speed),
                    QuantityEntry(g_strCommon.Disp, s.Displacement),
                    QuantityEntry(g_strCommon.Vel, s.Velocity),
                    QuantityEntry(g_strCommon.Acc, s.Acceleration),
                    QuantityEntry(g_strUnits.Percent, k220::UnitPercent),
                    QStringLiteral("< %1 >").arg(g_strUnits.UserUnit)};

    // The sensors go back to their defaults first, as the entries below are made from their
    // positions. Entry 0 stands for the previous values, so sensors[i] is found at entry i + 1.
    ResetSensors();
    inputChoices = {g_strCommon.PrevValues};
    for (const ChannelSensorRec& sensor : sensors)
        inputChoices << GetChannelText(sensor.TreePos, 0);

    for (double sec : {0.1, 0.125, 0.25, 0.5, 1.0})
        lengthSecChoices << FormatValueText(sec, 10);
    triggerControlChoices = {g_strCommon.TriggerControl_Off, g_strCommon.TriggerControl_On};
    triggersChoices = IntChoices({1, 2, 4, 8, 16});
    channelChoices = IntChoices({1, 2, 3, 4});
    // Four channels are always offered. A maximum of 32 gives a limit of 8 and adds 5 to 8; a
    // maximum below 20 adds none.
    const int32_t channelLimit = g_UserGlobalSettings.GetVirtualUnitMaxChannels() / 4;
    for (int32_t ch = 5; ch <= channelLimit; ++ch)
        channelChoices << FormatIntGrouped(ch);
    pulsesChoices = IntChoices({1, 2, 3, 4});
    tachoLevelChoices = IntChoices({1, 5});
    standardUnitChoices.clear();
    for (const k220::PhysicalUnit& unit : StandardUnits(s.UnitsSystem))
        standardUnitChoices << UnitToText(unit);
    averagesChoices = {g_strCommon.Avg_Off};
    for (double n : {2.0, 4.0, 8.0, 16.0, 32.0})
        averagesChoices << FormatValueText(n, 10);
    // Runs from 25 to 3276800, which is 25 doubled 17 times, so there are 18 entries. The value
    // after the last one still fits in 32 bits, so the loop ends properly.
    for (int32_t n = 25; n <= 3276800; n *= 2)
        linesChoices << FormatIntGrouped(n);
    ordersChoices = IntChoices({5, 10, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400});
    overlapChoices = {QStringLiteral("0%"), QStringLiteral("25%"), QStringLiteral("50%"),
                      QStringLiteral("75%")};
    // Only when all cells are frequency responses is the window numbered and are the transient and
    // exponential windows offered.
    const bool allFrf = AllFreqResponse(list);
    windowLabel = allFrf ? g_strCommon.WindowType + QStringLiteral(" 1") : g_strCommon.WindowType;
    windowChoices = {g_strCommon.WT_Hanning, g_strCommon.WT_Rect, g_strCommon.WT_FlatTop};
    if (allFrf)
        windowChoices << g_strCommon.WT_Transient << g_strCommon.WT_Exponential;
    frfResultChoices = {g_strCommon.FRespResult_H1, g_strCommon.FRespResult_H2, g_strCommon.FRespResult_H3,
                        g_strCommon.FRespResult_PAS};
    // The entries follow range codes 3, 4, 1, 2, so a row's position is not its code.
    ordersRangeChoices = {GetOrderRangeText(3), GetOrderRangeText(4), GetOrderRangeText(1),
                          GetOrderRangeText(2)};
    for (int i = 0; i < 4; ++i) {
        binaryAcChoices[i] = {g_strCommon.Off, g_strCommon.On};
        binaryDcChoices[i] = {g_strCommon.Off, g_strCommon.On};
    }
    avgTypeChoicesA = {g_strCommon.AverLin, g_strCommon.AverPH};
    // Added at the end, so the positions of the two common entries are the same for all types.
    if (commonType == 7)
        avgTypeChoicesA << g_strCommon.AverTimeSynchro;
    avgTypeChoicesB = {g_strCommon.AverLin, g_strCommon.AverMin, g_strCommon.AverMax, g_strCommon.AverMedian};
    avgTypeChoicesC = {g_strCommon.AverLin, g_strCommon.AverPH};
    weightingChoices = {g_strCommon.OctWeighting_None, g_strCommon.OctWeighting_A, g_strCommon.OctWeighting_B,
                        g_strCommon.OctWeighting_C, g_strCommon.OctWeighting_D};
    const float factor = GetFrequencyFactor();
    // Every code in the loop is valid, so both lookups succeed and their results need no check.
    for (int32_t code = 1; code <= 9; ++code) {
        int32_t key = 0, lower = 0, upper = 0;
        OctaveRangeKey(code, key);
        GetOctaveRange(key, lower, upper);
        const QString text = QStringLiteral("%1 - %2").arg(FormatIntGrouped(int32_t(float(lower) * factor)),
                                                           FormatIntGrouped(int32_t(float(upper) * factor)));
        octRangeChoices << text;
        // Leads from the chosen text back to its code. It works because the text inserted is the
        // very one shown; both must be made with the same factor.
        octRangeIndex.insert(text, code);
    }
    octResolutionChoices = {g_strCommon.OctResolution_1, g_strCommon.OctResolution_3,
                            g_strCommon.OctResolution_12, g_strCommon.OctResolution_24};
    // The measuring range offers the same steps as the upper frequency limit, so a change to that
    // list shows here too.
    rangeChoices = fmaxChoices;
    binaryInputChoices = IntChoices({1, 2, 3, 4, 5, 6, 7, 8});
}

bool CDataCellParams::OnInitDialog() {
    // A second call must not create another list or adopt units again.
    if (propList)
        return true;
    propList = new CPropLB(this, GetDlgItem(IDC_PROPLIST), {}, {}, 0, true);
    // A cell not yet stored takes the standard unit of its quantity under the imperial system.
    for (CDataCell* cell : Cells()) {
        // Stored cells are skipped, so opening the page on them alone changes no unit.
        if (!cell || cell->GetId() >= 1)
            continue;
        k220::PhysicalUnit unit{36, 0, 4, {}, 0};
        // The unit is asked of the whole selection, not of this cell; when the cells share none,
        // nothing is adopted.
        if (CommonUnit(Cells(), unit))
            AdoptStandardUnit(unit);
    }
    // The list is emptied and given its columns before FillRows, which comes last so that the rows
    // show the units adopted above.
    propList->RemoveAll();
    propList->SetExtendedStyle(0);
    propList->InsertColumn(0, g_strCommon.Type, 250);
    propList->InsertColumn(1, g_strCommon.Value, 200);
    propList->InsertColumn(2, QString(), 70);
    FillRows();
    return true;
}

void CDataCellParams::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad arrives with the keypad modifier set, so it needs its own test
    // to count as a plain key. Combinations with Ctrl, Shift or Alt go on to the base class.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        OnOK();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        OnCancel();
        return;
    }
    Dialog::keyPressEvent(event);
}

// Ends the whole dialog, not just this page, which has no closing of its own.
void CDataCellParams::OnCancel() {
    if (dialog)
        dialog->EndDialog(IDCANCEL);
}

// Call this after the unit has changed, since the dialog asks the page for its current unit when
// passing it on.
void CDataCellParams::NotifyOwnerOfUnit() {
    if (dialog)
        dialog->NotifyUnitChanged();
}

std::unique_ptr<ICellDlgPage> CreateDataCellParamsPage(CDataCellDlg& owner, CellPageKind kind) {
    (void)kind;
    // The page keeps a pointer to the dialog's list, not a copy, so edits reach the same cells.
    // The dialog declares the list before its pages, so the pages are destroyed first and the
    // pointer stays valid for their whole life.
    return std::make_unique<CDataCellParams>(&owner, owner.GetCellsPtr());
}
