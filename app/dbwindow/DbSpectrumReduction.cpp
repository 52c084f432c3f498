/*
 * Thins a cell's records to those that differ enough from the last one kept. ReduceSpectrumRecords
 * walks the record index in order, prepares each record once and compares it with the current
 * reference; a record that passes a check becomes the next reference and, on request, is stored in
 * a new cell. The verdicts go into a map keyed by index position. The end of the file holds the
 * shared 50 ms limit on progress texts and the selection of cells that the averaging command uses.
 */
#include "app/dbwindow/DbSpectrumReduction.h"

#include "app/DbChild.h"
#include "controls/MyTree.h"
#include "core/FormatString.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace {

constexpr double kCutHz = 1600.0;
constexpr double kLowBandHz = 10.0;
constexpr double kPeakCheckStep = 4.0;

// One loaded record with what the checks compare of it.
struct PreparedSpectrum {
    // The full record stays beside the cut one, because it is what gets stored in the result cell
    // and what the octave check reads.
    DynRecordHeader hdr;
    std::vector<DynSample> lines;
    DynRecordHeader cutHdr;
    std::vector<DynSample> cut;
    std::vector<OctaveBand> bands;
    // A copy of the cut spectrum for the peak check. Only this one is brought to the coarser line
    // step, so the low-band check still sees the original lines.
    DynRecordHeader pkHdr;
    std::vector<DynSample> pk;
    float overall = -1.0f;
    // True when the record's Max1 is more than five times the threshold: at a threshold of 0.5 a
    // value of 3 is big and 2.5 is not.
    bool big = false;
};

// Loads the record and prepares its cut spectrum, bands and peak-check spectrum.
bool Prepare(CDataCellDynamic* cell, int32_t id, double threshold, bool reduceLines, PreparedSpectrum& out,
             const QString& loadError, QString& error) {
    // The buffers are kept from record to record: only their contents change.
    out.bands.clear();
    out.overall = -1.0f;
    if (!cell->LoadDynRecord(id, out.hdr, out.lines)) {
        error = loadError;
        return false;
    }
    // The routines below get bare pointers, so the header must not promise more lines than were
    // loaded.
    out.hdr.ItemCount = std::min<int32_t>(out.hdr.ItemCount, int32_t(out.lines.size()));
    out.big = out.hdr.Max1 / threshold > 5;
    if (!CutSpectrumAt(out.lines.data(), out.hdr, out.cut, out.cutHdr, kCutHz, out.bands, &out.overall) ||
        !CopySpectrum(out.cut.data(), out.cutHdr, out.pk, out.pkHdr)) {
        error = QStringLiteral("ERROR");
        return false;
    }
    if (reduceLines && !ReduceSpectrumLines(out.pk, out.pkHdr, kPeakCheckStep)) {
        error = QStringLiteral("ERROR: ReduceLines()");
        return false;
    }
    return true;
}

// The new cell beside the source, stored and shown; null when it could not be stored.
CDataCell* CreateResultCell(CDBChild* wnd, CDataCell* source, float absChange, float relChange,
                            float threshold, bool reduceLines) {
    // Without a parent that is a database item there is no place for the cell, and the reduction
    // fails before any record is read.
    I_TreeItem* parentItem = source->GetParent();
    I_DB_TreeItem* parent = parentItem ? parentItem->AsDbItem() : nullptr;
    if (!parent)
        return nullptr;
    auto cell = std::make_unique<CDataCellSpec>(wnd->GetDb(), parent);
    cell->SetLines(source->GetLines());
    cell->SetFreqMax(source->GetFreqMax());
    cell->SetName(ReductionResultCellName(source->GetName(), absChange, relChange, threshold, reduceLines));
    cell->SetToRoute(2);
    // The unit goes in before the insert, so that the stored row carries it.
    cell->SetUnit(source->GetUnit());
    if (!cell->InsertIntoDb())
        return nullptr;
    // Until the insert succeeds the pointer frees the cell on every early return; from here on
    // nothing in this routine deletes it.
    CDataCell* made = cell.release();
    // The worker may run this: the tree and the routes are the GUI thread's.
    platform::ui::RunOnGui(
        [wnd, made] {
            if (CMyTree* tree = wnd->GetTreeWindow())
                tree->AttachNewItem(made);
            else if (I_TreeItem* p = made->GetParent(); p && p->AsDbItem())
                p->AsDbItem()->InsertChildSorted(made);
            wnd->AddCellsToMatchingRoutes({made});
            wnd->InvalidateTree(true);
        },
        true);
    return made;
}

} // namespace

// Source "A" with 0.2, 0.5, 0.4 and line reduction gives
// "[RED]_A_abs_0.20_rel_0.50_thld_0.40_red_1".
QString ReductionResultCellName(const QString& sourceName, float absChange, float relChange, float threshold,
                                bool reduceLines) {
    return QStringLiteral("[RED]_") + sourceName +
           FormatString(QStringLiteral("_abs_%3.2f_rel_%3.2f_thld_%3.2f_red_%d"), absChange, relChange,
                        threshold, reduceLines ? 1 : 0);
}

// Returns 1 when all records were compared, 0 when cancelled and -1 on failure, with the text in
// error if the caller passed one. A result cell is made before the first record is read, so after
// a cancel or a failure it remains with the records stored so far, and made still points to it.
int ReduceSpectrumRecords(CDBChild* wnd, CDataCell* cell, float relChange, float absChange, float threshold,
                          bool skipLowBand, bool skipOctaveBands, std::pair<double, double> progressRange,
                          ReductionResultMap& results, bool createResultCell, bool reduceLines,
                          QString* error, CDataCell** made) {
    QString failure;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return -1;
    };
    if (made)
        *made = nullptr;
    auto* dynamic = cell ? cell->AsDynamic() : nullptr;
    if (!wnd || !dynamic)
        return fail(QStringLiteral("ERROR"));
    CDataCell* target = nullptr;
    if (createResultCell) {
        if (!wnd->GetTreeWindow())
            return fail(QStringLiteral("ERROR"));
        target = CreateResultCell(wnd, cell, absChange, relChange, threshold, reduceLines);
        if (!target)
            return fail(QStringLiteral("ERROR"));
        if (made)
            *made = target;
    }

    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!dynamic->GetRecordIndex(index, count, nullptr, 0, 0) || count == 0)
        return fail(QStringLiteral("ERROR"));
    const int n = int(count);
    const QString path = GetTreeItemPath(cell, false);
    const auto [from, to] = progressRange;

    // The entry for the first record is written once, not for each new reference.
    bool firstPending = true;
    PreparedSpectrum ref, cur;
    bool refReady = false;
    int r = 0;
    // Each round stores the reference at r and searches forward for the next record to keep. If
    // record 3 differs from record 0, records 4 and 5 are compared with 3. Slow drift is therefore
    // noticed, since the reference doesn't move with records that are dropped.
    for (;;) {
        if (wnd->IsCancelled())
            return 0;
        // A kept record becomes the reference as it was prepared; only the first is loaded here.
        if (!refReady && !Prepare(dynamic, index[size_t(r)].Id, threshold, reduceLines, ref,
                                  QStringLiteral("ERROR"), failure))
            return fail(failure);
        refReady = false;
        if (target) {
            int32_t newId = 0;
            // The store works on a copy of the header, so ref.hdr stays as prepared for the
            // comparisons below.
            DynRecordHeader copy = ref.hdr;
            target->AsDynamic()->StoreDynRecord(newId, copy, ref.lines.data());
        }
        if (firstPending) {
            ReductionResult first;
            first.kept = true;
            first.position = 0;
            first.overall = ref.overall;
            first.reason = QStringLiteral("I");
            results[0] = first;
            firstPending = false;
        }
        // This must match the step that Prepare gave the peak-check spectra.
        const double lineStep = reduceLines ? kPeakCheckStep : ref.hdr.DataStep;
        int p = r + 1;
        bool keptOne = false;
        for (; p < n; ++p) {
            if (wnd->IsCancelled())
                return 0;
            wnd->SetProgress(from + (to - from) * double(p) / double(n));
            // Asking first saves building a text that would be dropped; the setter tests the time
            // again.
            if (IsProgressTextDue())
                wnd->SetProgressTextThrottled(FormatString(QStringLiteral("Test - %d/%d - "), p, n) + path);
            if (!Prepare(dynamic, index[size_t(p)].Id, threshold, reduceLines, cur,
                         QStringLiteral("GetSpecData ERROR"), failure))
                return fail(failure);
            ReductionResult result;
            // The checks run in the order low band, peaks, octaves, and the first hit ends them.
            // The return value skips the later checks while result.kept ends the search, so a
            // check must set both alike.
            bool kept = !skipLowBand &&
                        FindLowBandChange(ref.cut.data(), ref.cutHdr, cur.cut.data(), cur.cutHdr, kLowBandHz,
                                          absChange, relChange, threshold, cur.big, result, ref.big);
            if (!kept) {
                kept =
                    FindSpectrumPeakChange(ref.pk.data(), ref.pkHdr, cur.pk.data(), cur.pkHdr, ref.cut.data(),
                                           ref.cutHdr, cur.cut.data(), cur.cutHdr, absChange, relChange,
                                           threshold, lineStep, cur.big, result, ref.big, failure);
                // The peak check reports an error through this text. It is empty on entry, because
                // every earlier failure has already ended the run.
                if (!failure.isEmpty())
                    return fail(failure);
            }
            if (!kept && !skipOctaveBands)
                kept = FindOctaveBandChange(ref.bands, cur.bands, absChange, relChange, threshold,
                                            ref.lines.data(), ref.hdr, cur.lines.data(), cur.hdr, result,
                                            cur.big, ref.big);
            result.position = p;
            result.overall = cur.overall;
            // Dropped records are entered too, so after a full run the map has one entry per
            // record.
            results[p] = result;
            if (result.kept) {
                keptOne = true;
                break;
            }
        }
        // The rest of the records held nothing to keep. A cell with a single record also ends
        // here, with just its first entry.
        if (!keptOne)
            return 1;
        // The swap saves loading and preparing the kept record again; the old reference's buffers
        // are reused for the next candidate.
        std::swap(ref, cur);
        refReady = true;
        r = p;
    }
}

namespace {

// One stamp for every caller; a lost update only changes which text shows.
std::atomic<int64_t> s_lastProgressTextMs{INT64_MIN / 2};

// The steady clock never runs backwards, so a change of the system time can't block the progress
// texts.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The starting stamp of half the smallest value makes the first text due at once, while the
// subtraction stays clear of overflow.
bool IsProgressTextDue() {
    return SteadyMs() - s_lastProgressTextMs.load(std::memory_order_relaxed) >= 50;
}

// A text that comes too early is dropped, not queued: of calls at 0, 30 and 60 ms the first and
// third are shown. Only a shown text moves the stamp.
void CDBChild::SetProgressTextThrottled(const QString& text) {
    const int64_t now = SteadyMs();
    if (now - s_lastProgressTextMs.load(std::memory_order_relaxed) < 50)
        return;
    s_lastProgressTextMs.store(now, std::memory_order_relaxed);
    SetInfoText(text);
}

// Keeps the order of the selection and leaves out null entries, cells of other types and those
// without online support; the result may be empty.
std::vector<CDataCell*> CDBChild::CollectSelectedSpectrumCells() const {
    std::vector<CDataCell*> cells, out;
    CollectSelectedCells(cells);
    for (CDataCell* cell : cells)
        if (cell && cell->IsSpecType() && cell->SupportsOnline())
            out.push_back(cell);
    return out;
}
