// The spectrum tools the ribbon reaches through the database window: peak, harmonic and
// sideband stepping, the fixed cursors, the family list, the label groups, the quantity and
// the machine speed, with the queries that enable their entries.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/EditInput.h"
#include "controls/GraphHost.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/families/FamilyList.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <utility>

using namespace platform::ui;

namespace {

// The quantity code by which EnterSpeed asks for the user's speed unit.
constexpr int kQuantitySpeed = 7;
// The label kinds of the view's "DisplayLabel".
constexpr int kLabelKindNone = 0;
constexpr int kLabelKindBearings = 2;
// Not part of the ribbon's cycle. CycleLabelKind resets the axes when it leaves this kind.
constexpr int kLabelKindMarkedLines = 8;
constexpr int kLabelKindMachine = 9;

// Holds one runner for all spectrum windows, created on first use. It is empty until
// SetSpeedDialogRunner is called, so EnterSpeed tests it before calling.
GraphWnd_Spec::SpeedDialogRunner& SpeedDialog() {
    static GraphWnd_Spec::SpeedDialogRunner runner;
    return runner;
}

// NaN fails the first comparison, and DBL_MAX, which stands for an unknown speed in EnterSpeed,
// fails the second. Zero passes.
bool IsValidSpeed(double hz) {
    return hz >= 0.0 && hz < DBL_MAX;
}

// The cell and record the provider shows.
std::pair<int32_t, int32_t> RecordOf(IProviderSpecLine* provider) {
    // A provider of another class gives {0, 0}. Callers therefore compare the provider pointer as
    // well as this pair to tell whether a stored result still fits.
    auto* line = dynamic_cast<CProvideSpecLine*>(provider);
    CDataCell* cell = line ? line->GetDataCell() : nullptr;
    return {cell ? cell->GetId() : 0, line ? line->GetRecordId() : 0};
}

} // namespace

void GraphWnd_Spec::SetSpeedDialogRunner(SpeedDialogRunner runner) {
    SpeedDialog() = std::move(runner);
}

// ======== Queries of the ribbon entries ========

int GraphWnd_Spec::IsCursorOn() const {
    return cursor.GetMode() != kCursorNone;
}

// A band cursor is on but marks a range, so it is excluded as well as no cursor. LocatePeak checks
// this itself before it moves anything.
int GraphWnd_Spec::CanLocatePeak() const {
    return cursor.GetMode() != kCursorNone && cursor.GetMode() != kCursorBand;
}

int GraphWnd_Spec::HasFixedCursors() const {
    return !fixedCursors.empty();
}

int GraphWnd_Spec::CanShowBands() const {
    if (!HasData() || !dataBuffer)
        return 0;
    const int view = GetViewMode();
    return view == kViewAmplitude || view == kViewAmplitudePhase || view == kViewAmplitudeTrend ||
           view == kViewWaterfall || view == kViewAmplitudeStacked;
}

int GraphWnd_Spec::ShowsCepstrum() const {
    return dataBuffer && dataBuffer->IsCepstrumBuffer();
}

namespace {

// An envelope spectrum is the spectrum of the demodulated signal: integrated it gives no velocity
// or displacement of the machine, and its alarm limits stand in its own unit. 0 for other cells.
int EnvelopeQuantity(const CDataCell* cell) {
    // Callers read 0 as "no restriction", so a cell that is not an envelope keeps the free choice
    // of quantity.
    return cell && cell->IsEnvelope() ? k220::GetUnitQuantity(cell->GetUnit()) : 0;
}

} // namespace

// For an envelope cell the only change allowed is back to its own quantity, so the entry is
// enabled just while another one is shown. For other cells the shown quantity must be one of the
// three that CycleQuantity steps through, 2 to 4.
int GraphWnd_Spec::CanChangeQuantity() {
    if (!dataBuffer || GetViewMode() == kViewSpectrograph || ShowsCepstrum())
        return 0;
    const int quantity = k220::GetUnitQuantity(dataBuffer->GetRecordValueUnit());
    const int envelope = EnvelopeQuantity(GetActiveDataCell());
    if (envelope != 0)
        return quantity != envelope;
    return quantity >= 2 && quantity <= 4;
}

int GraphWnd_Spec::CanSetQuantity(int quantity) {
    const int envelope = EnvelopeQuantity(GetActiveDataCell());
    return CanChangeQuantity() && (envelope == 0 || quantity == envelope);
}

// Scrolling needs something to step to: at least two bearings on the cell's machine for the
// bearing labels, or at least one machine label in the active provider's list. Other label kinds
// give 0.
int GraphWnd_Spec::CanScrollLabelGroup() {
    if (!dataBuffer || !SupportsUserLabels())
        return 0;
    const int kind = dataBuffer->GetLabelDisplayMode();
    if (kind == kLabelKindBearings) {
        CDataCell* cell = GetActiveDataCell();
        CBranch* machine = cell ? cell->GetMachine() : nullptr;
        if (!machine)
            return 0;
        std::vector<CollectedBearing> bearings;
        machine->CollectBearings(1.0, bearings);
        return bearings.size() > 1;
    }
    if (kind == kLabelKindMachine) {
        IProviderSpecLine* provider = GetActiveAmplitudeProvider();
        std::vector<CMovableLabel*>* labels = provider ? provider->GetLabelList() : nullptr;
        return labels && std::any_of(labels->begin(), labels->end(), [](const CMovableLabel* label) {
                   // A label's type is compared with a label kind of the view, so the two
                   // numberings have to agree for the machine labels.
                   return label && label->m_LabelType == kLabelKindMachine;
               });
    }
    return 0;
}

// ======== Peak, harmonic and sideband stepping ========

void GraphWnd_Spec::LocatePeak() {
    // A pending update replaces the providers on the worker: read the ones it leaves.
    WaitUntilIdle();
    // Checked after the wait, so that the cursor mode tested is the one the search will use.
    if (!CanLocatePeak())
        return;
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    std::vector<float> values;
    if (!provider || !provider->GetValues(values) || values.empty())
        return;
    // Without a spacing or start from the provider, the search falls back to 1 and 0, which makes
    // x the index of the value.
    double step = 1.0, first = 0.0;
    if (!provider->GetXSpacing(step))
        step = 1.0;
    if (!provider->GetXStart(first))
        first = 0.0;
    LocateCursorPeak(values.data(), int32_t(std::min<size_t>(values.size(), INT32_MAX)), step, first, &cursor,
                     provider->GetWindowNoiseBandwidth(), provider);
    OnCursorEdited(&cursor);
    RequestUpdate(5);
}

void GraphWnd_Spec::FindHarmonics() {
    WaitUntilIdle();
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider || !dataBuffer)
        return;
    const std::pair<int32_t, int32_t> record = RecordOf(provider);
    // The analysis is run again only if the provider or its record changed. Both are compared
    // because the same provider object may show a different record. Repeated presses on one record
    // reuse the families found before.
    if (stepSource != provider || stepRecord != record) {
        Run(&GraphWnd_Spec::HarmonicAnalysisWorker, this, g_strCommon.Analyze, provider, false);
        stepRecord = record;
    }
    const std::vector<HarmFamilyResult>& families = harmAnalysis.results;
    if (families.empty()) {
        ShowMessageBox(g_strCommon.msgHarmFreqInSpecNotDetected, g_strCommon.Info, 0);
        return;
    }
    // An index outside the list, such as one left from a longer result, starts afresh, and a
    // negative answer from StartFamily becomes 0. With three families the steps go 0, 1, 2 and
    // back to 0.
    const int64_t count = int64_t(families.size());
    // The first press shows the running speed's family (else the strongest); the next ones
    // step on through all of them.
    if (stepIndex < 0 || stepIndex >= count)
        stepIndex = std::max<int64_t>(0, harmAnalysis.StartFamily(provider->GetSpeedInUnit(k220::UnitHz)));
    else
        stepIndex = (stepIndex + 1) % count;
    if (cursor.GetMode() != kCursorHarmonic)
        SetCursorMode(kCursorHarmonic);
    // Orders need the record's speed; without it the cursor stays.
    double factor = 1.0;
    if (!SpecXUnitFactor(dataBuffer->GetXUnitCode(), provider->GetSpeedInUnit(k220::UnitHz), factor))
        return;
    // Family frequencies are in Hz and the factor turns them into the x axis unit. A family at 50
    // Hz goes to 3000 on a cpm axis, or to 2 on an order axis if the speed is 25 Hz. LocatePeak
    // then moves the cursor from there to the peak.
    cursor.SetPosition(families[size_t(stepIndex)].frequency * factor, true);
    LocatePeak();
    RequestUpdate(5);
    setFocus();
}

// Asks for the sideband spacing once per provider and record, lets the worker collect the
// positions, and then moves the cursor to one position per call.
void GraphWnd_Spec::FindSidebands() {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider)
        return;
    const std::pair<int32_t, int32_t> record = RecordOf(provider);
    // The positions found are valid only for a positive spacing, the same provider and the same
    // record. If one of these fails, the user is asked again.
    if (!(sidebandSpacing > 0.0 && sidebandSource == provider && sidebandRecord == record)) {
        // The prompt proposes the last spacing if it is positive, else that of a cursor whose mode
        // has one, else 1.
        double proposed = sidebandSpacing;
        if (!(proposed > 0.0)) {
            const int mode = cursor.GetMode();
            if (mode == kCursorSideband || mode == kCursorDeltaRms || mode == kCursorDeltaMax || mode == 8 ||
                mode == 9) {
                proposed = cursor.GetSpacing();
            } else {
                proposed = 1.0;
                sidebandSpacing = 1.0;
            }
        }
        QString text = FormatValueText(proposed, 10);
        // The spacing is in the units of the x axis, which the prompt names.
        const QString unit = provider->GetXUnitText();
        const QString title =
            unit.isEmpty() ? g_strCommon.Delta : FormatString(u"%s [%s]", g_strCommon.Delta, unit);
        // Repeats until the text is a number above zero. Cancelling leaves the method before the
        // source and record are noted.
        for (;;) {
            if (!PromptForText(this, title, text, 50))
                return;
            double spacing = 0.0;
            if (ParseDoubleText(text, spacing) && spacing > 0.0) {
                sidebandSpacing = spacing;
                break;
            }
            platform::ui::ShowMessageBox(nullptr, FormatString(g_strCommon.Err_NotAValidInputFmt, text),
                                         g_strCommon.Error, 0);
            sidebandSpacing = -1.0;
            text = FormatValueText(sidebandSpacing, 10);
        }
        sidebandSource = provider;
        sidebandRecord = record;
        // The old positions must go before the worker runs, because an empty list afterwards is
        // what reports that nothing was found.
        sidebandPositions.clear();
        sidebandIndex = 0;
        Run(&SidebandPeakWorker, this, g_strCommon.Analyze, nullptr, false);
    }
    if (sidebandPositions.empty()) {
        // A spacing that is not positive makes the next call prompt again instead of repeating the
        // failed search.
        sidebandSpacing = -1.0;
        platform::ui::ShowMessageBox(nullptr, g_strCommon.Err_SidebandsWereNotFound, g_strCommon.Info, 0);
        return;
    }
    if (cursor.GetMode() != kCursorSideband) {
        SetCursorMode(kCursorSideband);
        cursor.SetSidebandSpacing(sidebandSpacing, true);
    }
    const int count = int(sidebandPositions.size());
    if (sidebandIndex < 0 || sidebandIndex >= count)
        sidebandIndex = 0;
    cursor.SetPosition(sidebandPositions[size_t(sidebandIndex)], true);
    // The index is advanced after use and wraps around, so with three positions the calls visit 0,
    // 1, 2 and then 0 again.
    sidebandIndex = (sidebandIndex + 1) % count;
    LocatePeak();
    RequestUpdate(5);
    setFocus();
}

// ======== Fixed cursors ========

void GraphWnd_Spec::AddFixedCursor() {
    // The painters hold the fixed cursors as overlays: the list grows while nothing draws.
    WaitUntilIdle();
    // The copy stays at the present place as the fixed cursor, while the live cursor is moved
    // aside below so that the two do not cover each other.
    CCursorDynamic copy = cursor;
    ++nextCursorColour;
    const ColorList& colours = g_UserGlobalSettings.SpecCursorColors;
    // The counter moves on before use and wraps at the end of the list: with four colours, 3
    // becomes 4 and then 0. With fewer than three colours the copy gets colour 0.
    if (colours.size() >= 3) {
        nextCursorColour %= int(colours.size());
        copy.SetColor(colours[size_t(nextCursorColour)]);
    } else {
        copy.SetColor(0);
    }
    fixedCursors.push_back(copy);
    // Moves the live cursor by 5 % of the visible span, but not past the right end. On an axis
    // from 0 to 1000, 400 becomes 450 and 980 becomes 1000.
    const double x = std::min(cursor.GetPosition() + 0.05 * xScale.GetSpan(), xScale.GetMax());
    cursor.SetPosition(x, true);
    RequestUpdate(5);
}

// The oldest fixed cursor becomes the live one and leaves the list; the previous live cursor is
// overwritten. SwitchFixedCursor saves that one first.
void GraphWnd_Spec::TakeFirstFixedCursor() {
    if (fixedCursors.empty())
        return;
    WaitUntilIdle();
    cursor = fixedCursors.front();
    fixedCursors.erase(fixedCursors.begin());
    // The two trend views take their data from the cursor, so after a change of cursor the trends
    // are rebuilt, their scales refitted and update level 3 requested instead of 5.
    int level = 5;
    const int view = GetViewMode();
    if (dataBuffer && (view == kViewAmplitudeTrend || view == kViewAmplitudeTrendAmplSpd)) {
        if (CBufferNTrendGenData* trends = dataBuffer->GetNTrendData())
            trends->Rebuild();
        trendUnitScales.SetAutoFitAll(1);
        level = 3;
    }
    RequestUpdate(level);
    if (g_UserGlobalSettings.LockCursor)
        ShareCursor();
    RebuildCursorBar();
}

void GraphWnd_Spec::SwitchFixedCursor() {
    WaitUntilIdle();
    // Appending first and then taking the front rotates the cursors: live A with fixed {B, C}
    // becomes live B with fixed {C, A}. With no fixed cursor, A is put in and taken straight out
    // again.
    fixedCursors.push_back(cursor);
    TakeFirstFixedCursor();
}

// ======== The harmonic family list ========

bool GraphWnd_Spec::OpenFamilyList() {
    if (familyList)
        return true;
    // The list belongs to one cell's spectrum, so several shown cells are refused.
    if (!dataBuffer || GetShownCellCount() > 1)
        return false;
    // The list is used with the plain amplitude view, so any other view is left first. The waits
    // between the steps let each layout change finish before the next one begins.
    if (GetViewMode() != kViewAmplitude) {
        WaitUntilIdle();
        ApplyGraphType(kViewAmplitude);
    }
    WaitUntilIdle();
    ToggleMaximized();
    WaitUntilIdle();
    if (!CreateFamilyList())
        return false;
    if (IProviderSpecLine* provider = GetActiveAmplitudeProvider()) {
        // Room above the spectrum for the family marks.
        CScale range;
        if (provider->GetYRange(range)) {
            // Doubles the range upwards from its lower end: 0 to 10 becomes 0 to 20, so the
            // spectrum fills the lower half. Automatic fitting is turned off, or it would undo
            // this range.
            yScale.SetRange(range.GetFrom(), range.GetFrom() + 2.0 * range.GetSpan());
            yScale.SetAutoFit(0);
        }
        provider->GetHarmonicFamilies();
    }
    xScale.SetAutoFit(1);
    PlacePainters();
    {
        WaitCursor wait;
        WaitUntilIdle();
        Refresh(true);
        familyList->LoadFamilies();
    }
    // The automatic search runs last, when the list window exists and the stored families have
    // been loaded into it.
    if (g_UserGlobalSettings.AutoFindFamilies)
        FindFamilies();
    return true;
}

bool GraphWnd_Spec::CloseFamilyList() {
    if (!familyList)
        return true;
    WaitUntilIdle();
    // The member is cleared before the window is destroyed, so code that runs during the
    // destruction or in PlacePainters already sees the list as closed.
    CFamilyList* list = std::exchange(familyList, nullptr);
    list->DestroyWindow();
    delete list;
    PlacePainters();
    if (IProviderSpecLine* provider = GetActiveAmplitudeProvider()) {
        // The provider drops its families and the record's lines are loaded again, so the next
        // drawing does not use what the list worked with.
        provider->InvalidateFamilies();
        if (auto* line = dynamic_cast<CProvideSpecLine*>(provider))
            LoadSpecRecordLines(line->GetRecord());
    }
    RequestUpdate(2);
    return true;
}

void GraphWnd_Spec::ToggleFamilyList() {
    if (familyList)
        CloseFamilyList();
    else
        OpenFamilyList();
}

// ======== Label groups ========

void GraphWnd_Spec::CycleLabelKind() {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view || !dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider()))
        return;
    // The induction motor is chosen only from the menu.
    std::array<int, 8> kinds{kLabelKindNone, kLabelKindBearings, 3, 4, 5, 6, 7, kLabelKindMachine};
    const int current = dataBuffer->GetLabelDisplayMode();
    const auto place = std::find(kinds.begin(), kinds.end(), current);
    // The list is rotated to begin with the current kind, and the search starts behind it. From 4
    // the order is 5, 6, 7, 9, 0, 2, 3. A current kind that is not in the list, such as 8, starts
    // at the first entry, 0.
    size_t first = 0;
    if (place != kinds.end()) {
        std::rotate(kinds.begin(), place, kinds.end());
        first = 1;
    }
    int next = -1;
    for (size_t i = first; i < kinds.size() && next < 0; ++i)
        if (CanShowLabelKind(kinds[i]))
            next = kinds[i];
    // No other kind applies to this record, so the view stays as it is and the user is told.
    if (next < 0) {
        ShowMessageBox(g_strLabel.Msg_NoDefCycleLabels, g_strCommon.Info, MB_ICONINFORMATION);
        return;
    }
    // Leaving kind 8 puts the y axis back to type 1, linear, and refits both axes.
    if (current == kLabelKindMarkedLines) {
        view->SpecAxeTypeY = 1;
        xScale.SetAutoFit(1);
        yScale.SetAutoFit(1);
    }
    view->DisplayLabel = next;
    UpdateLabelPanel();
    RequestUpdate(2);
}

void GraphWnd_Spec::ScrollLabelGroup() {
    if (!dataBuffer || !SupportsUserLabels() || !CanScrollLabelGroup())
        return;
    const int view = GetViewMode();
    // The range test relies on the numbering of the view modes, from the amplitude view to the
    // amplitude trend.
    if (view >= kViewAmplitude && view <= kViewAmplitudeTrend) {
        if (!ampPainter || !ampProvider)
            return;
        if (auto* amplitude = dynamic_cast<CProviderAmplitude*>(ampProvider))
            amplitude->SelectNextBearing();
        RequestUpdate(5);
    } else if (view == kViewAmplitudeStacked) {
        // The lock covers the lists of record providers while they are compared and used. If the
        // two lists differ in length, the press has no effect.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.size() != recordFlagProviders.size())
            return;
        if (auto* amplitude = dynamic_cast<CProviderAmplitude*>(GetActiveAmplitudeProvider()))
            amplitude->SelectNextBearing();
        RequestUpdate(5);
    }
}

// ======== Quantity and speed ========

void GraphWnd_Spec::CycleQuantity() {
    if (!dataBuffer)
        return;
    if (const int envelope = EnvelopeQuantity(GetActiveDataCell())) {
        SetQuantity(envelope);
        return;
    }
    const int quantity = k220::GetUnitQuantity(dataBuffer->GetRecordValueUnit());
    // Steps 4 to 3, 3 to 2 and 2 back to 4. Any other quantity also goes to 4.
    SetQuantity(quantity == 3 ? 2 : quantity == 4 ? 3 : 4);
}

void GraphWnd_Spec::SetQuantity(int quantity) {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return;
    // Checked here too, since a caller may set a quantity without asking CanSetQuantity first.
    const int envelope = EnvelopeQuantity(GetActiveDataCell());
    if (envelope != 0 && quantity != envelope)
        return;
    k220::PhysicalUnit unit;
    GetUnitSettingForQuantity(unit, quantity);
    // A quantity without a unit setting changes nothing; the view keeps its unit.
    if (k220::IsUnitUndefined(unit))
        return;
    // A pending update must finish before the view's unit is changed, so that it does not run with
    // a mixture of old and new settings.
    WaitForPendingUpdate();
    view->ViewUnit = unit;
    // The old ranges are numbers in the old unit and would not suit the new one, so the value,
    // phase and trend scales are fitted again.
    yScale.SetAutoFit(1);
    phaseScale.SetAutoFit(1);
    trendUnitScales.SetAutoFitAll(1);
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    RequestUpdate(2);
}

// Proposes a machine speed to the speed dialog: the cursor's position if a cursor is on, otherwise
// the record's own speed, in both cases converted to Hz.
void GraphWnd_Spec::EnterSpeed() {
    if (!graph_rights::CanEditData()) {
        ShowMessageBox(g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return;
    }
    auto* line = dynamic_cast<CProvideSpecLine*>(GetActiveAmplitudeProvider());
    if (!line)
        return;
    k220::PhysicalUnit speedUnit;
    GetUnitSettingForQuantity(speedUnit, kQuantitySpeed);
    const bool cursorOn = IsCursorOn();
    // With a cursor on, an undefined unit means that the x axis shows orders. The proposal then
    // depends on the record's speed, so without a valid one the method stops below.
    k220::PhysicalUnit unit = cursorOn ? GetXUnit() : speedUnit;
    const bool defined = !k220::IsUnitUndefined(unit);
    if (!defined && !IsValidSpeed(line->GetSpeedInUnit(k220::UnitHz)))
        return;
    double value = 0.0;
    if (!cursorOn) {
        value = defined ? line->GetSpeedInUnit(unit) : line->GetSpeedInUnit(k220::UnitHz);
        if (!defined)
            unit = k220::UnitHz;
    } else if (defined) {
        value = cursor.GetPosition();
    } else {
        // Orders: the cursor's multiple of the record's speed.
        value = cursor.GetPosition() * line->GetSpeedInUnit(speedUnit);
        // A cursor at 2 orders on a record running at 1500 rpm gives 3000 rpm, which becomes 50 Hz
        // below.
        unit = speedUnit;
    }
    // DBL_MAX tells the dialog that there is no speed to propose. This is the case for a cepstrum,
    // whose x axis is a time and not a frequency, for a value that is not a usable number, and for
    // a failed conversion.
    double speedHz = value;
    if (IsCepstrum() || !(value < DBL_MAX) || !ConvertUnitValue(speedHz, unit, k220::UnitHz))
        speedHz = DBL_MAX;
    const double time = line->GetRecordTime();
    // Without a registered runner nothing happens. The window takes the focus back only if the
    // dialog returns true.
    const SpeedDialogRunner& dialog = SpeedDialog();
    if (dialog &&
        dialog(this, line->GetDataCell(), speedHz, line->GetRecordId(), time - 1000.0, time + 1000.0))
        setFocus();
}
