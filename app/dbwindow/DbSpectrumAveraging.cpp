/*
 * Averages a band of a cell's spectra, ranked by overall value, and derives from that average the
 * limits for a trial reduction. OnTestLines asks for the settings, collects the selected cells and
 * starts the worker, which takes the cells one after another through RunSpectrumAveraging. For
 * each cell the records are ranked, the band is averaged, ReduceSpectrumRecords runs with the
 * derived limits, and the average is stored as a record of a copied cell whose name lists the
 * settings and the outcome. The copy comes last because its name needs the counts of the
 * reduction.
 */
#include "app/dbwindow/DbSpectrumAveraging.h"

#include "app/DbChild.h"
#include "app/dbwindow/DbSpectrumReduction.h"
#include "controls/MyTree.h"
#include "controls/OneParamDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace platform::ui;

// Two different cells with equal ids are ordered by address, so neither ever counts as equal to
// the other. AddCell relies on this: only the very same cell may be taken for a duplicate.
bool CellIdLess::operator()(const CDataCell* a, const CDataCell* b) const {
    return a->GetId() != b->GetId() ? a->GetId() < b->GetId() : a < b;
}

// The vector must already be sorted by CellIdLess, and the ids must not change while the cells are
// held, or the search misses a duplicate. Null is ignored.
void AveragingParams::AddCell(CDataCell* cell) {
    if (!cell)
        return;
    auto at = std::lower_bound(cells.begin(), cells.end(), cell, CellIdLess());
    if (at == cells.end() || *at != cell)
        cells.insert(at, cell);
}

// The threshold is read from the sorted amplitudes at the position that leaves the line share
// above it. With 50 lines and a share of 0.03 the position is floor(0.97 * 50) = 48, so one line
// lies above it. No usable line gives zeros in all fields.
SpectrumStatistics ComputeAverageSpectrumStatistics(const DynRecordHeader& hdr,
                                                    const std::vector<DynSample>& lines, double lineShare) {
    SpectrumStatistics out;
    int count = std::min<int>(hdr.ItemCount, int(lines.size()));
    // Lines beyond 1600 Hz are left out: 800 lines at a step of 2.5 reach 2000 Hz, so the first
    // 640 count. A step of zero or less leaves the count alone and avoids the division.
    if (hdr.DataStep > 0 && count * hdr.DataStep > 1600)
        count = std::min(count, int(std::floor(1600 / hdr.DataStep)));
    if (count <= 0)
        return out;
    std::vector<float> sorted(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sorted[size_t(i)] = lines[size_t(i)].value;
    std::sort(sorted.begin(), sorted.end());
    // A share above 100 % would point before the first line: the smallest amplitude then.
    const double at = std::floor((1.0 - lineShare) * count);
    // The upper limit matters for a share of 0, where the position would equal the count, one past
    // the last line.
    const int position = int(std::clamp(at, 0.0, double(count - 1)));
    out.threshold = sorted[size_t(position)];
    out.lineCount = count;
    out.largest = sorted.back();
    return out;
}

namespace {

void ShowError(CDBChild* wnd, const QString& text) {
    ShowMessageBox(wnd, text, g_strCommon.Error, MB_OK);
}

// The overall value by which the records are ranked.
bool RecordOverall(CDataCellDynamic* cell, const DynRecordIndexEntry& entry, float& overall) {
    // The cached value in the index header spares loading the record; a negative RedVal counts as
    // not cached. A RedVal of 9 with a noise bandwidth of 2.25 gives 3 / 1.5 = 2.
    const DynRecordHeader& h = entry.Header;
    if (h.ItemCount * h.DataStep < 1700 && h.RedVal >= 0) {
        overall = float(std::sqrt(h.RedVal) / std::sqrt(GetWindowNoiseBandwidth(h.FFTWindow)));
        return true;
    }
    // Above 1700 Hz, and below it without a cached value, from the lines up to 1600 Hz.
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    if (!cell->LoadDynRecord(entry.Id, hdr, lines))
        return false;
    // The header's count is cut to the lines really loaded, because SpectrumOverall gets only a
    // pointer and the header.
    hdr.ItemCount = std::min<int32_t>(hdr.ItemCount, int32_t(lines.size()));
    if (hdr.DataStep > 0)
        hdr.ItemCount = std::min(hdr.ItemCount, int32_t(std::floor(1600 / hdr.DataStep)));
    overall = 0;
    SpectrumOverall(lines.data(), hdr, overall);
    return true;
}

struct Ranked {
    // The position in the record index, kept because sorting by overall value loses it; the
    // averaging loop needs it to find the record's id.
    size_t index = 0;
    float overall = 0;
};

} // namespace

// Runs on the worker, so cancelling is polled once per record. A cell that isn't dynamic, or whose
// index can't be read, is skipped; an error or a cancel inside a cell ends the run for the cells
// after it too.
void RunSpectrumAveraging(CDBChild* wnd, AveragingParams& params) {
    const size_t cellCount = params.cells.size();
    for (size_t ci = 0; ci < cellCount; ++ci) {
        CDataCell* cell = params.cells[ci];
        auto* dynamic = cell ? cell->AsDynamic() : nullptr;
        if (!dynamic)
            continue;
        // Each cell gets an equal part of the bar, split into thirds for ranking, averaging and
        // reducing. With four cells the second starts at 25 and each third is about 8.33 wide.
        const double start = ci * 100.0 / cellCount;
        const double third = 100.0 / cellCount / 3.0;
        const QString path = GetTreeItemPath(cell, false);
        wnd->SetProgress(start);
        wnd->SetInfoText(path);
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!dynamic->GetRecordIndex(index, count, nullptr, 0, 0))
            continue;
        const QString tooFew =
            FormatString(QStringLiteral("Algorithm requires at least 10 readings\r\n%s"), path);
        const int n = int(count);
        // This counts the whole cell, before the time window; the checks on the band below catch a
        // window that leaves too few records.
        if (n < 10)
            return ShowError(wnd, tooFew);

        std::vector<Ranked> ranked;
        for (int i = 0; i < n; ++i) {
            if (wnd->IsCancelled())
                return;
            wnd->SetProgressTextThrottled(FormatString(QStringLiteral("Tot - %d/%d - "), i, n) + path);
            wnd->SetProgress(start + third * i / n);
            const double t = FileTimeToMs(index[size_t(i)].Header.Time);
            Ranked r{size_t(i), 0};
            if (!RecordOverall(dynamic, index[size_t(i)], r.overall))
                return;
            // Both ends of the window, in milliseconds, are included.
            if (t >= params.timeWindow.first && t <= params.timeWindow.second)
                ranked.push_back(r);
        }
        // Records of equal overall value stay in index order, so the same data gives the same band
        // every time.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.overall < b.overall; });
        const double k = double(ranked.size()) - 1;
        int from = 0, to = 0;
        // The upper rank is exclusive in both modes. Ten ranked records give k = 9: mode 0 takes
        // from 6 to 8, so ranks 6 and 7, and the loudest two stay out; mode 1 takes from 8 to 10,
        // so ranks 8 and 9.
        if (params.bandMode == 0) {
            from = int(std::floor(0.7 * k));
            to = int(std::floor(0.95 * k));
            if (from >= to)
                return ShowError(wnd, tooFew);
        } else {
            // With nothing ranked k is -1 and the floor is negative; the limit makes it 0, which
            // equals the end, and the check below reports it.
            from = std::max(0, int(std::floor(0.9 * k)));
            to = int(ranked.size());
        }
        if (from < 0 || from >= to)
            return ShowError(wnd, FormatString(QStringLiteral("Algorithm err?\r\n%s"), path));

        DynRecordHeader avgHdr;
        std::vector<DynSample> avgLines;
        std::vector<double> sum;
        int added = 0;
        for (int pos = from; pos < to; ++pos) {
            if (wnd->IsCancelled())
                return;
            const int number = pos - from + 1;
            wnd->SetProgressTextThrottled(FormatString(QStringLiteral("Avg - %d/%d - "), number, to - from) +
                                          path);
            wnd->SetProgress(start + third + third * (number - 1) / (to - from));
            DynRecordHeader hdr;
            std::vector<DynSample> lines;
            if (!dynamic->LoadDynRecord(index[ranked[size_t(pos)].index].Id, hdr, lines))
                return;
            hdr.ItemCount = std::min<int32_t>(hdr.ItemCount, int32_t(lines.size()));
            // The first record of the band supplies the header and the lines that later carry the
            // average. The others must match its line count and step, since lines are added up by
            // position and would otherwise mix frequencies.
            if (added == 0) {
                avgHdr = hdr;
                avgLines = lines;
                try {
                    sum.assign(size_t(hdr.ItemCount), 0.0);
                } catch (const std::bad_alloc&) {
                    return ShowError(wnd, QStringLiteral("Err allocating specdata"));
                }
            } else if (hdr.ItemCount != avgHdr.ItemCount) {
                return ShowError(
                    wnd,
                    FormatString(QStringLiteral("Cant create average - different number of lines %d - %d"),
                                 hdr.ItemCount, avgHdr.ItemCount));
            } else if (hdr.DataStep != avgHdr.DataStep) {
                return ShowError(
                    wnd, FormatString(QStringLiteral("Cant create average - different line step %g - %g"),
                                      hdr.DataStep, avgHdr.DataStep));
            }
            for (int j = 0; j < hdr.ItemCount; ++j)
                sum[size_t(j)] += lines[size_t(j)].value;
            ++added;
        }
        if (added == 0)
            return ShowError(wnd, QStringLiteral("Error allocating average spec?"));
        // The sum has one entry per line of the header's count, so the lines are brought to that
        // length before the averages replace their values.
        avgLines.resize(size_t(avgHdr.ItemCount));
        for (size_t j = 0; j < avgLines.size(); ++j)
            avgLines[j].value = float(sum[j] / added);

        const SpectrumStatistics stats = ComputeAverageSpectrumStatistics(avgHdr, avgLines, params.lineShare);
        // The smallest absolute change is a share of the threshold or of the largest line: at a
        // share of 0.5, a threshold of 0.4 gives 0.2 and a largest line of 6 gives 3.
        const float absChange =
            (params.absoluteBase == 0 ? stats.threshold : stats.largest) * params.absoluteShare;
        ReductionResultMap results;
        QString error;
        // The low-band check is left out when the cell has a high-pass set; the octave check stays
        // on. The reduction also creates its own result cell, separate from the copy made below.
        const int run = ReduceSpectrumRecords(
            wnd, cell, params.relChange, absChange, stats.threshold, cell->GetRegulatorSpecHighPass() != 0,
            false, {start + 2 * third, start + 3 * third}, results, true, true, &error);
        if (run < 0)
            return ShowError(wnd, error);
        // Zero means cancelled: no message, and no copy with the average.
        if (run == 0)
            return;
        // The results hold an entry for each compared record and for the first one, so the name
        // ends in kept out of total.
        const int kept = int(std::count_if(results.begin(), results.end(),
                                           [](const auto& entry) { return entry.second.kept; }));

        I_TreeItem* parent = cell->GetParent();
        CDataCell* copy = cell->CloneInto(cell->GetDb(), parent, false);
        if (!copy)
            continue;
        copy->SetName(
            cell->GetName() +
            FormatString(
                QStringLiteral("_avg %d - lines:%g, pctOf:%s, pctAbs:%g, int:%g, abs:%g, rel:%g  - %d/%d"),
                added, params.lineShare,
                params.absoluteBase == 0 ? QStringLiteral("int") : QStringLiteral("max"),
                params.absoluteShare, stats.threshold, absChange, params.relChange, kept,
                int(results.size())));
        // The row is inserted before the tree gets the cell, so a failed insert can still delete
        // the copy here.
        if (!copy->InsertIntoDb()) {
            delete copy; // never linked
            continue;
        }
        RunOnGui(
            [wnd, copy] {
                if (CMyTree* tree = wnd->GetTreeWindow())
                    tree->AttachNewItem(copy);
                else if (I_TreeItem* p = copy->GetParent(); p && p->AsDbItem())
                    p->AsDbItem()->InsertChildSorted(copy);
            },
            true);
        // The statistics above already limit themselves to 1600 Hz; here the stored record is cut
        // as well. Lowering the header's count is enough, because the store gets no other length.
        if (avgHdr.DataStep > 0 && avgHdr.ItemCount * avgHdr.DataStep > 1600)
            avgHdr.ItemCount = std::min(avgHdr.ItemCount, int32_t(std::floor(1600 / avgHdr.DataStep)));
        int32_t id = 0;
        copy->AsDynamic()->StoreDynRecord(id, avgHdr, avgLines.data());
    }
}

namespace {

// The answers of the command, kept while the program runs.
struct AveragingAnswers {
    // The shares are held in percent, as the user types them; OnTestLines divides them by 100.
    double share = 3, rel = 50, absShare = 50;
    int32_t absBase = 0, band = 0;
};

// Only a number above 0 and below 1000 is accepted. On cancel or other input the value stays as it
// was and the caller stops.
bool AskReal(CDBChild* wnd, const QString& title, double& value) {
    OneParamDlg dlg(title, g_strDataReduceDlg.Test_Value, FormatValueText(value, 10), wnd);
    double v = 0;
    if (dlg.DoModal() != IDOK || !ParseDoubleText(dlg.m_Text, v) || !(v > 0 && v < 1000))
        return false;
    value = v;
    return true;
}

// The same contract as AskReal, for a choice of 0 or 1.
bool AskChoice(CDBChild* wnd, const QString& title, int32_t& value) {
    OneParamDlg dlg(title, g_strDataReduceDlg.Test_Value, FormatIntGrouped(value), wnd);
    int32_t v = 0;
    if (dlg.DoModal() != IDOK || !ParseIntText(dlg.m_Text, v) || (v != 0 && v != 1))
        return false;
    value = v;
    return true;
}

} // namespace

void CDBChild::RunSpectrumAveragingWorker(ProgressJob* job) {
    RunSpectrumAveraging(static_cast<CDBChild*>(job->arg), *static_cast<AveragingParams*>(job->userData));
}

// An accepted answer is written at once into the static set, so it is offered again next time even
// if a later question is cancelled.
void CDBChild::OnTestLines() {
    static AveragingAnswers s_answers;
    const std::vector<CDataCell*> cells = CollectSelectedSpectrumCells();
    AveragingAnswers& a = s_answers;
    if (!AskReal(this, g_strDataReduceDlg.Test_KeepPercent, a.share) ||
        !AskReal(this, g_strDataReduceDlg.Test_KeepRelChange, a.rel) ||
        !AskChoice(this, g_strDataReduceDlg.Test_AbsBase, a.absBase) ||
        !AskReal(this, QStringLiteral("abs percent?"), a.absShare) ||
        !AskChoice(this, g_strDataReduceDlg.Test_Range, a.band))
        return;
    AveragingParams params;
    params.lineShare = a.share / 100;
    params.relChange = float(a.rel / 100);
    params.absoluteBase = a.absBase;
    params.absoluteShare = float(a.absShare / 100);
    params.bandMode = a.band;
    params.timeWindow = {0, DBL_MAX};
    for (CDataCell* cell : cells)
        params.AddCell(cell);
    // The parameters live on this stack frame and the worker gets their address, so Run must not
    // return before the worker has finished with them.
    Run(&CDBChild::RunSpectrumAveragingWorker, this, g_strCommon.Evaluation, &params, true);
}
