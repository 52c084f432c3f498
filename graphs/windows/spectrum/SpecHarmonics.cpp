// The spectrum window's harmonic tools: the harmonic analysis run under the progress window,
// the hooks of the harmonic family list with the family searches, the machine labels of the
// label panel, and the clearing of the line flags when the window closes with the list open.
#include "graphs/windows/GraphWnd_Spec.h"

#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/HarmFamilies.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/families/FamilyList.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "model/cells/DataCell.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace platform::ui;

// ======== Harmonic analysis ========

void GraphWnd_Spec::HarmonicAnalysisWorker(ProgressJob* job) {
    if (!job || !job->arg)
        return;
    static_cast<GraphWnd_Spec*>(job->arg)->RunHarmonicAnalysis(
        static_cast<IProviderSpecLine*>(job->userData));
}

void GraphWnd_Spec::RunHarmonicAnalysis(IProviderSpecLine* provider) {
    // The report goes when this function ends: a run that wrote lines shows harm.txt then.
    CHarmNotepadOutput output;
    harmAnalysis.output = &output;
    stepSource = provider;
    stepIndex = -1;
    auto* line = dynamic_cast<CProvideSpecLine*>(provider);
    std::vector<float> values;
    if (line && line->GetValues(values) && !values.empty()) {
        // The analysis works on RMS amplitudes, whatever detection the window shows.
        const int detection = dataBuffer ? dataBuffer->GetDetectionType() : 1;
        double divisor = 1.0;
        if (detection == 2)
            divisor = std::sqrt(2.0);
        else if (detection == 3)
            divisor = 2.0 * std::sqrt(2.0);
        if (divisor != 1.0)
            for (float& v : values)
                v = DoubleToFloatSafe(double(v) / divisor);
        harmAnalysis.Run(GetProgressWindow(), values.data(), int(values.size()), line->GetZoomHz(),
                         line->GetSpacingHz(), line->GetWindowNoiseBandwidth());
    }
    // The output lives only for this run.
    harmAnalysis.output = nullptr;
}

// ======== Machine labels ========

void GraphWnd_Spec::GetMachineLabels(std::vector<MachineLabel>& labels, CDataCell* cell, double speedHz) {
    labels.clear();
    const CBranch* machine = cell ? cell->GetMachine() : nullptr;
    auto* panel = static_cast<CMachLblDlg_Spec*>(labelPanel);
    if (machine && panel)
        labels = panel->GetLabels(machine, speedHz);
}

std::vector<std::pair<QString, double>> GraphWnd_Spec::GetMachineFrequencies(CDataCell* cell,
                                                                             double speedHz) {
    std::vector<MachineLabel> labels;
    GetMachineLabels(labels, cell, speedHz);
    std::vector<std::pair<QString, double>> frequencies;
    frequencies.reserve(labels.size());
    for (const MachineLabel& label : labels)
        frequencies.emplace_back(label.text, label.frequency);
    return frequencies;
}

// ======== Family list hooks ========
// They run on the user-interface thread; the families live in the provider, which an update
// reads, so each waits until the worker is idle before it touches them.

bool GraphWnd_Spec::CopyFamiliesTo(Family::CHarmFamilies& set) {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider)
        return false;
    if (Family::CHarmFamilies* families = provider->GetHarmonicFamilies())
        set = *families;
    return true;
}

bool GraphWnd_Spec::SetFamilies(Family::CHarmFamilies* set) {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider || !set)
        return false;
    WaitCursor wait;
    WaitUntilIdle();
    provider->SetHarmonicFamilies(set);
    TryRequestUpdate(2);
    return true;
}

bool GraphWnd_Spec::CheckFamilyAtCursor(int& result) {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider)
        return false;
    WaitCursor wait;
    WaitUntilIdle();
    result = provider->TestHarmonicFamilyAt(&cursor);
    return true;
}

bool GraphWnd_Spec::AddFamilyAtCursor(const QString& name, COLORREF colour, Family::CHarmFamilies& set) {
    IProviderSpecLine* provider = GetActiveAmplitudeProvider();
    if (!provider)
        return false;
    WaitCursor wait;
    WaitUntilIdle();
    const bool added = provider->AddHarmonicFamily(name, int(colour), &cursor, &set);
    TryRequestUpdate(2);
    return added;
}

namespace {

// The highest frequency of the families and of all their lines.
double HighestFamilyFrequency(const Family::CHarmFamilies& set) {
    double highest = -DBL_MAX;
    for (const FamilyRecord& family : set.GetFamilies()) {
        highest = std::max(highest, family.frequency);
        for (const FamilyLine& line : family.lines)
            highest = std::max(highest, line.frequency);
    }
    return highest;
}

} // namespace

void GraphWnd_Spec::FindFamilies() {
    // The provider is the one a pending reload leaves: it is asked for once the worker is idle.
    WaitUntilIdle();
    IProviderSpecLine* provider = dataBuffer ? GetActiveAmplitudeProvider() : nullptr;
    if (!provider)
        return;
    bool found = false;
    uint64_t count = 0;
    Family::CHarmFamilies* set = nullptr;
    {
        WaitCursor wait;
        WaitUntilIdle();
        // The set is the provider's own: its count after the search tells what was added.
        set = provider->GetHarmonicFamilies();
        const uint64_t before = set ? set->GetCount() : 0;
        provider->DetectFamilies();
        count = set ? set->GetCount() : 0;
        found = count != before;
    }
    if (!found)
        ShowMessageBox(g_strCommon.NoFamFound, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    if (set && count > 4) {
        // The axis is narrowed to the families, never widened.
        const double highest = HighestFamilyFrequency(*set);
        if (highest < xScale.to) {
            CScale narrowed = xScale;
            narrowed.SetTo(highest);
            narrowed.SetRangeWithMargin(0.0, DBL_MAX);
            if (narrowed.to < xScale.to)
                xScale.CopyRange(narrowed);
        }
    }
    RefreshFamilyList();
}

void GraphWnd_Spec::FindMachineFamilies() {
    IProviderSpecLine* provider = dataBuffer && familyList ? GetActiveAmplitudeProvider() : nullptr;
    if (!provider)
        return;
    bool found = false;
    {
        WaitCursor wait;
        WaitUntilIdle();
        Family::CHarmFamilies* set = provider->GetHarmonicFamilies();
        const uint64_t before = set ? set->GetCount() : 0;
        provider->DetectFamiliesWithMachine();
        found = (set ? set->GetCount() : 0) != before;
    }
    if (!found)
        ShowMessageBox(g_strCommon.NoFamFound, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    RefreshFamilyList();
}

bool GraphWnd_Spec::RefreshFamilyList() {
    WaitCursor wait;
    if (!familyList)
        return false;
    WaitUntilIdle();
    Refresh(true);
    familyList->LoadFamilies();
    return true;
}

// Message 1430, sent by a family mark the user let go of in a painter, with the family's number.
intptr_t GraphWnd_Spec::OnMsgSelectFamily(uintptr_t wParam, intptr_t) {
    WaitUntilIdle();
    const int number = int(intptr_t(wParam));
    if (familyList && number > 0 && familyList->SelectFamily(number))
        familyList->OnRowsSelected();
    return 0;
}

// ======== The family list window ========

RECT GraphWnd_Spec::GetFamilyListArea() const {
    const RECT client = GetClientRect();
    const int bar = cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    const RECT graph = ComputeGraphArea(client, bar, true);
    return RECT{client.left, graph.bottom, client.right, client.bottom};
}

bool GraphWnd_Spec::CreateFamilyList() {
    if (familyList)
        return true;
    const RECT area = GetFamilyListArea();
    const QRect place = ClientToWidget(QRect(area.left, area.top, area.Width(), area.Height()));
    auto* list = new CFamilyList;
    if (!list->Create(
            this, this,
            RECT{place.left(), place.top(), place.left() + place.width(), place.top() + place.height()})) {
        list->DestroyWindow();
        delete list;
        return false;
    }
    familyList = list;
    return true;
}

void GraphWnd_Spec::PlaceFamilyList() {
    if (!familyList)
        return;
    const RECT area = GetFamilyListArea();
    familyList->setGeometry(ClientToWidget(QRect(area.left, area.top, area.Width(), area.Height())));
}

// ======== Closing ========

void GraphWnd_Spec::ClearShownLineFlags() {
    std::vector<IProviderSpecLine*> amplitudes;
    std::vector<CProvideSpecLineFlag*> flags;
    std::unique_lock<QRecursiveMutex> guard(providerLock, std::defer_lock);
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudePhase:
    case kViewAmplitudeTrend:
        amplitudes.push_back(ampProvider);
        flags.push_back(lineFlagProvider);
        break;
    case kViewWaterfall:
    case kViewAmplitudeStacked:
        guard.lock();
        amplitudes = recordAmpProviders;
        flags = recordFlagProviders;
        break;
    default:
        break;
    }
    if (amplitudes.empty() || amplitudes.size() != flags.size())
        return;
    for (size_t i = 0; i < flags.size(); ++i)
        if (amplitudes[i] && flags[i])
            flags[i]->ClearAllFlags();
}

void GraphWnd_Spec::OnDestroy() {
    if (familyList) {
        WaitUntilIdle();
        if (dataBuffer)
            ClearShownLineFlags();
        // The list calls back into the window: it goes while the window is whole.
        CFamilyList* list = std::exchange(familyList, nullptr);
        list->DestroyWindow();
        delete list;
    }
    DestroyLabelPanel();
    IGraphWnd::OnDestroy();
}
