/*
 * Carries out two commands of the database window on spectrum and other cells. The first asks for
 * rules and a scope, gathers the cells on the window's thread and hands them to a worker, which
 * applies the rules and then posts a change notice to the window. Its answers are kept in one
 * static object, so the next dialog opens with them. The second runs directly in the handler and
 * writes, for each suitable selected cell, up to three new cells that sum up its records as
 * minimum, maximum and value per line.
 */
#include "app/dbwindow/DbReduceData.h"

#include "app/DbChild.h"
#include "app/dbtools/ReduceDlgs.h"
#include "controls/MyTree.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrMenu.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/MinMaxLine.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/TaskDialog.h"
#include "platform/ui/Wnd.h"

#include <QSet>

#include <cfloat>
#include <cmath>
#include <memory>

using namespace platform::ui;

ReduceDataChoices::ReduceDataChoices() {
    // Not the program's default rules: the first run shows every rule off with zeros.
    for (ReductionRule& rule : rules.rules)
        rule = ReductionRule{};
}

// The one instance is built at the first call and lives until the program ends. OnReduceData
// writes through the returned reference, so the choices are shared by all database windows and are
// not saved here.
ReduceDataChoices& LastReduceDataChoices() {
    static ReduceDataChoices s_choices;
    return s_choices;
}

// The parameter block lives on the stack of OnReduceData, so it is valid only while that method is
// still inside Run.
void CDBChild::RunReduceDataWorker(ProgressJob* job) {
    auto* wnd = static_cast<CDBChild*>(job->arg);
    auto* params = static_cast<ReduceDataParams*>(job->userData);
    I_Db* db = wnd ? wnd->GetDb() : nullptr;
    if (!db || !params)
        return;
    // Each cell is reduced in a transaction of its own.
    const LongWorkBound longWork(db, g_strDb.LongWorkCellsDone, int(params->cells.size()));
    db->ReduceCellsByRules(params->cells, wnd->GetProgressWindow(), params->rules, params->dateLimit);
    // The notice is posted because this code runs for the worker: the window handles it later on
    // its own thread and the worker does not wait for it.
    PostMsg(wnd->GetSafeHwnd(), WM_DATA_CHANGED, 0, 0);
}

void CDBChild::OnReduceData() {
    ReduceDataChoices& last = LastReduceDataChoices();
    ReduceExDlg dialog(last.rules, last.option, last.date, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The settings are stored before the scope question, so cancelling that second dialog still
    // keeps them for the next time.
    dialog.GetSettings(last.rules, last.option, last.date);

    TaskDialog scope(this);
    scope.SetWindowTitle(g_strDataReduceDlg.ApplyTo);
    scope.SetMainInstruction(g_strDataReduceDlg.ApplyTo);
    scope.SetContent(g_strDataReduceDlg.ApplyToDesc);
    scope.SetMainIcon(MB_ICONINFORMATION);
    scope.SetCommonButtons(TDCBF_CANCEL_BUTTON);
    scope.AddCommandLink(32, g_strDataReduceDlg.SelTreeIt);
    scope.AddCommandLink(42, g_strDataReduceDlg.WholeDb);
    const int answer = scope.DoModal();
    // 32 and 42 are the ids given to the two command links above; Cancel or closing the dialog
    // gives another value and ends the command.
    if (answer != 32 && answer != 42)
        return;

    ReduceDataParams params;
    params.selectionOnly = answer == 32;
    params.dateLimit = last.date;
    params.rules = last.rules;
    if (!GetDb() || !GetTree())
        return;
    std::vector<CDataCell*> cells;
    if (params.selectionOnly) {
        CollectSelectedCells(cells);
    } else if (auto* root = GetDb()->GetTreeRoot()) {
        root->CollectCells(cells);
    }
    params.cells.assign(cells.begin(), cells.end());
    Run(&CDBChild::RunReduceDataWorker, this, g_strMenu.Tree_ReduceData, &params, false);
}

namespace {

// Speeds are used as a divisor and a ratio, so zero, negative values, DBL_MAX, infinity and NaN
// are all refused. NaN fails because both comparisons with it are false.
bool HasUsableSpeed(double speed) {
    return speed > 0 && speed < DBL_MAX;
}

} // namespace

// Builds the copies _v1, _v2 and _v3 of each selected spectrum cell. The first compares records
// line by line as stored, while the other two shift lines by the speed ratio and replace the value
// by a root mean square. The base record, which sets the header and the line count, has the
// highest RedVal for _v1 and _v3 and the highest Speed for _v2.
void CDBChild::OnReduceMinMax() {
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    for (CDataCell* cell : cells) {
        auto* dynamic = cell ? cell->AsDynamic() : nullptr;
        if (!dynamic || !dynamic_cast<CDataCellSpecType*>(cell))
            continue;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // A single record has nothing to be compared with, so at least two are required.
        if (!dynamic->GetRecordIndex(index, count, nullptr, 0, 0) || count < 2)
            continue;
        const size_t n = size_t(count);
        size_t a = 0, s = 0;
        // The strict comparison keeps the earliest record when several share the highest value.
        for (size_t i = 1; i < n; ++i) {
            if (index[i].Header.RedVal > index[a].Header.RedVal)
                a = i;
            if (index[i].Header.Speed > index[s].Header.Speed)
                s = i;
        }
        const char* suffixes[3] = {"_v1", "_v2", "_v3"};
        const size_t bases[3] = {a, s, a};
        for (int v = 0; v < 3; ++v) {
            CDataCell* copy = cell->CloneInto(GetDb(), cell->GetParent(), false);
            if (!copy)
                break;
            copy->SetName(cell->GetName() + QLatin1String(suffixes[v]));
            if (!copy->InsertIntoDb()) {
                delete copy; // never linked
                break;
            }
            // With a tree window the copy is attached through it; otherwise it is inserted
            // straight into its parent's children.
            if (CMyTree* tree = GetTreeWindow())
                tree->AttachNewItem(copy);
            else if (I_TreeItem* p = copy->GetParent(); p && p->AsDbItem())
                p->AsDbItem()->InsertChildSorted(copy);

            const size_t b = bases[v];
            DynRecordHeader baseHdr;
            std::vector<DynSample> base;
            if (!dynamic->LoadDynRecord(index[b].Id, baseHdr, base))
                break;
            // The header's count is not relied on alone: a header of 800 lines with 600 loaded
            // samples gives 600, so the loops below stay inside the vector.
            const int baseLen = std::min<int>(baseHdr.ItemCount, int(base.size()));
            std::vector<MinMaxLine> lines(size_t(std::max(0, baseLen)));
            for (int j = 0; j < baseLen; ++j)
                lines[size_t(j)].maximum = lines[size_t(j)].minimum = lines[size_t(j)].value =
                    base[size_t(j)].value;
            const bool bySpeed = v > 0;
            const double baseSpeed = baseHdr.Speed;
            std::vector<double> energy;
            if (bySpeed)
                for (int j = 0; j < baseLen; ++j)
                    energy.push_back(double(base[size_t(j)].value) * base[size_t(j)].value);
            // The base record is already in the energy sums, so the count starts at one.
            int used = 1;
            for (size_t r = 0; r < n; ++r) {
                if (r == b)
                    continue;
                DynRecordHeader hdr;
                std::vector<DynSample> rec;
                if (bySpeed && (!HasUsableSpeed(baseSpeed) || !HasUsableSpeed(index[r].Header.Speed)))
                    continue;
                if (!dynamic->LoadDynRecord(index[r].Id, hdr, rec))
                    continue;
                const int len = std::min<int>(hdr.ItemCount, int(rec.size()));
                if (!bySpeed) {
                    for (int j = 0; j < len && j < baseLen; ++j) {
                        MinMaxLine& line = lines[size_t(j)];
                        line.minimum = std::min(line.minimum, rec[size_t(j)].value);
                        line.maximum = std::max(line.maximum, rec[size_t(j)].value);
                    }
                    continue;
                }
                ++used;
                for (int j = 0; j < len; ++j) {
                    const double at = std::trunc(j * baseSpeed / hdr.Speed);
                    // The negated test is also true for NaN, so a bad ratio ends the loop before
                    // it is converted to an index.
                    if (!(at < len))
                        break;
                    if (at >= baseLen)
                        continue;
                    const size_t J = size_t(at);
                    const float amp = rec[size_t(j)].value;
                    lines[J].minimum = std::min(lines[J].minimum, amp);
                    lines[J].maximum = std::max(lines[J].maximum, amp);
                    energy[J] += double(amp) * amp;
                }
            }
            // The value becomes the root of the mean square over the records used: amplitudes 3
            // and 4 from two records give the root of 12.5, about 3.54.
            if (bySpeed)
                for (int j = 0; j < baseLen; ++j)
                    lines[size_t(j)].value = float(std::sqrt(energy[size_t(j)] / used));
            DynRecordHeader out = baseHdr;
            // The copied header must state the number of lines really passed on, which may be
            // lower than the base record's own count.
            out.ItemCount = baseLen;
            int32_t id = 0;
            if (!copy->StoreMinMaxRecord(id, out, lines.data()))
                break;
        }
    }
}
