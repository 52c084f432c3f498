// The tree's spectrum service commands: median-filtered and peak-free copies of a spectrum
// cell, the sum of a cell's spectra, the frequency-response export and the test spectra.
#include "app/tree/DbTreeSpectra.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/OneParamDlg.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <cstring>
#include <functional>
#include <memory>

using namespace platform::ui;

namespace {

// Turns the stored records of a cell into new records: read the record index, load each record by
// its id, change its lines, store the result. The median and peak-free commands share this loop in
// MakeDerivedSpectrumCell and differ in the callback they hand over, while the sum goes back into
// the source cell itself. The export and the test spectra are task bodies started through Run,
// with their arguments in a struct on the caller's stack. A new cell is inserted into the database
// before records are stored into it.
constexpr int kQuantileHalfWidth = 500;

// A new spectrum cell under the source's branch (none when the parent is no branch) in the
// source's database, stored; null when the database refused it, the cell deleted then. Not yet
// linked into the tree.
CDataCell* NewSpectrumCellBeside(CDataCell* source, const QString& name, int32_t toRoute,
                                 const k220::PhysicalUnit* unitBeforeInsert) {
    auto* parent = dynamic_cast<CBranch*>(source->GetParent());
    CDataCell* cell = CreateNewDataCell(7, source->GetDb(), parent);
    if (!cell)
        return nullptr;
    cell->SetName(name);
    // A negative value leaves the routing as CreateNewDataCell set it: the export passes -1, the
    // derived copies pass 2.
    if (toRoute >= 0)
        cell->SetToRoute(toRoute);
    // Set ahead of the insert so that the first stored row already has the unit. Callers that pass
    // null set the unit themselves later and must store the row again.
    if (unitBeforeInsert)
        cell->SetUnit(*unitBeforeInsert);
    if (!cell->InsertIntoDb()) {
        delete cell;
        return nullptr;
    }
    return cell;
}

// Asks for one number; false for Cancel or a text that is no number.
bool AskDouble(QWidget* parent, const QString& prompt, const QString& initial, double& value) {
    OneParam2Dlg dialog(prompt, initial, parent);
    return dialog.DoModal() == IDOK && dialog.GetDouble(value);
}

bool AskInt(QWidget* parent, const QString& prompt, const QString& initial, int32_t& value) {
    OneParam2Dlg dialog(prompt, initial, parent);
    return dialog.DoModal() == IDOK && dialog.GetInt(value);
}

// The count is zeroed first because the callers ignore the result: if the read fails and leaves n
// alone, their loops simply run zero times.
bool ReadRecordIndex(CDataCellDynamic* cell, std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& n) {
    n = 0;
    return cell->GetRecordIndex(entries, n, nullptr, 0, 100);
}

// The one collected cell when it is a spectrum cell of type 7.
CDataCellSpec* SingleSpectrumCell(const std::vector<CDataCell*>& cells) {
    return cells.size() == 1 ? dynamic_cast<CDataCellSpec*>(cells.front()) : nullptr;
}

using DeriveRecord = std::function<bool(int32_t, DynRecordHeader&, std::vector<DynSample>&)>;

// A new unrouted spectrum cell of the source's unit beside it, shown in the tree; each record
// of the source derived and, where that worked, stored as a new record of the new cell, whose
// row is then stored again. A cell the database refused is not shown: records stored into it
// would fail unseen.
void MakeDerivedSpectrumCell(CDBTree& tree, CDataCellSpec* source, const QString& name,
                             const DeriveRecord& derive) {
    CDataCell* created = NewSpectrumCellBeside(source, name, 2, nullptr);
    if (!created)
        return;
    tree.AttachNewItem(created);
    created->SetUnit(source->GetUnit());
    // The cast is unchecked and relies on cell type 7 being a CDataCellDynamic; keep it in step
    // with the type number in NewSpectrumCellBeside.
    auto* target = static_cast<CDataCellDynamic*>(created);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    ReadRecordIndex(source, entries, n);
    for (uint64_t i = 0; i < n; ++i) {
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        // A record that can't be derived is skipped and the loop goes on: with 10 records and one
        // failure, the new cell gets up to 9.
        if (!derive(entries[i].Id, hdr, lines))
            continue;
        int32_t id = -1;
        if (target->StoreDynRecord(id, hdr, lines.data()))
            created->InsertIntoDb();
    }
    if (CDBChild* owner = tree.GetOwner())
        owner->InvalidateTree(true);
}

// Carries the arguments through the untyped ProgressJob::arg. It lives on the stack of
// OnGenerateTestSpectra, so the worker may use it only until Run returns.
struct TestSpectraJob {
    CDBTree* tree = nullptr;
    CDataCell* cell = nullptr;
};

void TestSpectraWorker(ProgressJob* job) {
    auto* work = static_cast<TestSpectraJob*>(job->arg);
    CDBTree::GenerateTestSpectra(work->tree, work->cell);
}

void FrespExportWorker(ProgressJob* job) {
    // The type here must match exactly what OnExportFrespToSpec puts into arg, since a cast from
    // an untyped pointer checks nothing.
    auto* work = static_cast<std::pair<CDBTree*, FrespExportJob*>*>(job->arg);
    ExportFrespToSpec(work->first, *work->second);
}

} // namespace

TestSpectrumRecord MakeTestSpectrumRecord(int32_t k) {
    TestSpectrumRecord r;
    r.peakLine =
        std::min(int32_t(double(k) / kTestSpectrumRecords * kTestSpectrumLines), kTestSpectrumLines - 1);
    r.speed = double(r.peakLine);
    r.timeMs = double(k) * 1000.0;
    return r;
}

// --- Median spec ---

void CDBTree::OnMedianSpectrum() {
    // Taken before the prompts, so the time in the new cell's name is when the command began, not
    // when the last value was entered.
    const uint64_t now = GetLocalFileTime();
    double fmin = 0, fmax = 0, coefficient = 0;
    int32_t fill = 0;
    // The prompts run in order and stop at the first Cancel or unreadable number; the later ones
    // then don't appear and no cell is made.
    if (!AskDouble(this, QStringLiteral("Fmin (Hz)"), FormatValueText(0, 3), fmin) ||
        !AskDouble(this, QStringLiteral("Fmax (Hz)"), FormatValueText(25600, 3), fmax) ||
        !AskInt(this, QStringLiteral("Fill Missing"), FormatIntGrouped(1), fill) ||
        !AskDouble(this, QStringLiteral("Median Coef."), FormatValueText(0.75, 2), coefficient))
        return;
    WaitCursor wait;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    CDataCellSpec* source = SingleSpectrumCell(cells);
    // The parent is checked here because NewSpectrumCellBeside would go on with a null parent.
    if (!source || !source->GetDb() || !dynamic_cast<CBranch*>(source->GetParent()))
        return;
    const QString name = source->GetName() + QStringLiteral("_") +
                         FormatFileTimeStrftime(QStringLiteral("%Y_%m_%d_%H_%M_%S"), now);
    // The callback holds the local values by reference. That works because MakeDerivedSpectrumCell
    // calls it only before returning; it must not be kept for later.
    MakeDerivedSpectrumCell(*this, source, name,
                            [&](int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& lines) {
                                // Only the entry 1 turns the filling on; 0, 2 or any other number
                                // leaves it off.
                                return ComputeQuantileSpectrum(source, id, kQuantileHalfWidth, hdr, lines,
                                                               fmin, fmax, fill == 1, coefficient);
                            });
}

// --- Sum spec ---

void CDBTree::OnSumSpectra() {
    WaitCursor wait;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    CDataCellSpec* cell = SingleSpectrumCell(cells);
    if (!cell)
        return;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    ReadRecordIndex(cell, entries, n);
    std::vector<float> sums;
    DynRecordHeader pattern{};
    bool havePattern = false;
    for (uint64_t i = 0; i < n; ++i) {
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        if (!cell->LoadDynRecord(entries[i].Id, hdr, lines))
            continue;
        // The first record that loads supplies the header of the sum; records that fail to load
        // are left out of both header and sum.
        if (!havePattern) {
            pattern = hdr;
            havePattern = true;
        }
        if (lines.size() > sums.size())
            sums.resize(lines.size(), 0.0f);
        for (size_t k = 0; k < lines.size(); ++k)
            sums[k] += lines[k].value;
    }
    // Without a loadable record there is no header to copy, so nothing is stored; the views are
    // still refreshed below.
    if (havePattern) {
        // The count copied from the first record may be smaller than the sum, so it is replaced to
        // match the buffer handed to StoreDynRecord.
        pattern.ItemCount = int32_t(sums.size());
        pattern.Time = GetLocalFileTime();
        std::vector<DynSample> lines(sums.size());
        for (size_t k = 0; k < sums.size(); ++k)
            lines[k] = {sums[k], 0};
        int32_t id = 0;
        if (cell->StoreDynRecord(id, pattern, lines.data()))
            cell->InsertIntoDb();
    }
    if (m_pOwner) {
        m_pOwner->ReloadGraphsOfCell(cell);
        m_pOwner->RefreshDataList();
    }
    viewport()->update();
}

// --- Test spectra ---

void CDBTree::OnGenerateTestSpectra() {
    std::vector<CDataCell*> cells;
    CollectAllSelectedCells(cells);
    if (cells.size() != 1) {
        ShowMessageBox(this, g_strTreeAction.SelectOneCell, g_strCommon.Error, MB_OK);
        return;
    }
    if (!cells.front()->IsSpecType()) {
        ShowMessageBox(this, g_strTreeAction.SelectSpecRecordCell, g_strCommon.Error, MB_OK);
        return;
    }
    TestSpectraJob job{this, cells.front()};
    Run(&TestSpectraWorker, &job, g_strTreeAction.GeneratingSpectra, nullptr, false);
    viewport()->update();
}

// A null tree only switches off the progress. A cell that is not dynamic or has no database ends
// the job without a message.
void CDBTree::GenerateTestSpectra(CDBTree* tree, CDataCell* cell) {
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!dynamic || !cell->GetDb())
        return;
    // One transaction: a commit for each of the records would take minutes.
    CDbTransaction transaction(cell->GetDb());
    std::vector<DynSample> lines(kTestSpectrumLines);
    for (int32_t k = 0; k < kTestSpectrumRecords; ++k) {
        if (tree)
            tree->SetProgress(double(k) / kTestSpectrumRecords * 100.0);
        const TestSpectrumRecord r = MakeTestSpectrumRecord(k);
        std::fill(lines.begin(), lines.end(), DynSample{0.0f, 0});
        lines[size_t(r.peakLine)].value = 1.0f;
        int32_t id = 0;
        dynamic->StoreDynRecordValues(id, MsToFileTime(r.timeMs), kTestSpectrumLines, 1.0, r.speed, 2, 1,
                                      lines.data(), 0.0f, 0, 0);
    }
}

// --- Frequency-response export ---

void ExportFrespToSpec(CDBTree* tree, FrespExportJob& job) {
    CDataCellFResp* source = job.source;
    if (!source)
        return;
    const k220::PhysicalUnit unit = source->GetUnit();
    CDataCell* created =
        NewSpectrumCellBeside(source, source->GetName() + QStringLiteral("_Spec"), -1, &unit);
    if (!created)
        return;
    auto* target = static_cast<CDataCellDynamic*>(created);
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t n = 0;
    ReadRecordIndex(source, entries, n);
    for (uint64_t i = 0; i < n; ++i) {
        if (tree) {
            tree->SetInfoTextF(QStringLiteral("%d/%d"), int(i + 1), int(n));
            tree->SetProgressStep(int64_t(i), int64_t(n));
        }
        DynRecordHeader hdr{};
        hdr.RedVal = -1.0;
        std::vector<uint8_t> params;
        std::vector<FRespSample> items;
        // An unreadable record ends the export instead of being skipped. The records stored so far
        // stay, and the cell is still handed to the caller.
        if (!source->ReadFRespRecord(entries[i].Id, hdr, params, items))
            break;
        // Only the first record decides the unit. Its parameters must be long enough for two units
        // lying back to back; if they are shorter, the cell keeps the source's unit.
        if (i == 0 && params.size() >= 2 * sizeof(k220::PhysicalUnit)) {
            k220::PhysicalUnit first, second;
            // Copied out bytewise because a byte buffer need not be aligned for a PhysicalUnit.
            std::memcpy(&first, params.data(), sizeof first);
            std::memcpy(&second, params.data() + sizeof first, sizeof second);
            k220::PhysicalUnit freeText = created->GetUnit();
            // The second unit goes on top: display texts A for the first and B for the second give
            // "B/A".
            k220::SetFreeTextUnit(freeText, k220::GetUnitDisplayText(second) + QStringLiteral("/") +
                                                k220::GetUnitDisplayText(first));
            created->SetUnit(freeText);
            // The row was inserted with the source's unit, so it is stored again after the change.
            created->InsertIntoDb();
        }
        std::vector<PhaseSample> lines(items.size());
        for (size_t k = 0; k < items.size(); ++k)
            lines[k] = {items[k].amplitude, float(NormalizeAngle360(items[k].phase)), 0};
        hdr.DataKind = 1;
        // Has to equal the number of lines in the buffer passed to StoreSpecPhaseRecord, so it is
        // taken from the converted lines, not from the header read.
        hdr.ItemCount = int32_t(lines.size());
        int32_t id = 0;
        target->StoreSpecPhaseRecord(id, hdr, lines.data());
    }
    // Set only here, so after a null source or a refused insert it keeps its null. The task body
    // does not link the cell into the tree; OnExportFrespToSpec does that once Run has returned.
    job.created = created;
}

void CDBTree::OnExportFrespToSpec() {
    if (!CheckTreeRight())
        return;
    auto* source = dynamic_cast<CDataCellFResp*>(GetCurrentDbItem());
    if (!source)
        return;
    FrespExportJob job;
    job.source = source;
    std::pair<CDBTree*, FrespExportJob*> work{this, &job};
    Run(&FrespExportWorker, &work, QString(), nullptr, false);
    if (job.created)
        AttachNewItem(job.created);
}

// --- The peak-free copy ---

I_DB_TreeItem* CDBTree::GetFirstSelectedDbItem() const {
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    // An empty selection and a null first entry both give null; items after the first are ignored.
    return items.empty() || !items.front() ? nullptr : items.front()->AsDbItem();
}

void CDBTree::OnNewMedianSpec() {
    double fmin = 0, fmax = 0;
    {
        OneParam2Dlg dialog(QStringLiteral("FMin (Hz)"), FormatValueText(2500, 3), this);
        if (dialog.DoModal() != IDOK)
            return;
        // Unlike in OnMedianSpectrum, a text that is no number doesn't end the command but counts
        // as 0; only leaving the dialog without OK ends it. The upper limit is handled the same
        // way.
        if (!dialog.GetDouble(fmin))
            fmin = 0;
    }
    {
        OneParam2Dlg dialog(QStringLiteral("FMax (Hz)"), FormatValueText(10000, 3), this);
        if (dialog.DoModal() != IDOK)
            return;
        if (!dialog.GetDouble(fmax))
            fmax = 0;
    }
    // The selection is read after both prompts, so with another kind of item selected the command
    // ends silently at this point.
    auto* source = dynamic_cast<CDataCellSpec*>(GetFirstSelectedDbItem());
    if (!source)
        return;
    MakeDerivedSpectrumCell(*this, source, source->GetName() + QStringLiteral("__NEW_MEDIAN"),
                            [&](int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& lines) {
                                hdr.RedVal = -1.0;
                                // The order matters: peaks are removed only from a record that has
                                // loaded. If either step returns false, MakeDerivedSpectrumCell
                                // stores nothing for this record and takes the next.
                                return source->LoadDynRecord(id, hdr, lines) &&
                                       RemoveSpectrumPeaks(lines.data(), hdr, fmin, fmax, 0.0001f);
                            });
}
