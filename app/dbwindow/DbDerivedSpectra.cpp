// The database window's commands that make spectrum data from stored data: a spectrum of every
// time record, a 50-line summary of a spectrum, and the marking of records that a second
// spectrum cell holds at the same time.
#include "app/DbChild.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "controls/OneParamDlg.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "graphs/data/SpectrumDerive.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <memory>
#include <set>

using namespace platform::ui;

namespace {

// Derives new spectrum cells from stored records and marks records by comparing two cells. The
// commands start from the tree selection and leave when it does not fit; those that create a cell
// ask for its name, and AddSpectrumCell stores it and hangs it in the tree before records are
// written to it. ReadIndex supplies the record ids and headers the commands work through. The
// instrument number below is shared state between two methods: OnMarkSpecSameTime writes it into
// record headers and CountInstrumentRecords counts the records that carry it.
constexpr int32_t kZemo5Instrument = 15;
constexpr int kSummaryLines = 50;

// The one selected cell of the class, else null.
template <class T> T* SingleSelected(const std::vector<CDataCell*>& cells) {
    return cells.size() == 1 ? dynamic_cast<T*>(cells.front()) : nullptr;
}

// The record index of the cell in id order; false when it cannot be read or is empty.
bool ReadIndex(CDataCellDynamic* cell, std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& count) {
    // The count is cleared first, so a null cell leaves it at zero. An empty index counts as
    // failure, which lets callers use entries[0] without a further test.
    count = 0;
    return cell && cell->GetRecordIndex(entries, count, nullptr, 0, 0) && entries && count > 0;
}

// A new spectrum cell under the parent, not transferred to routes; stored and shown, else
// deleted and null.
CDataCellSpec* AddSpectrumCell(CDBChild& window, I_DB_TreeItem* parent, const QString& name,
                               const k220::PhysicalUnit& unit, float bandRange, int32_t lines) {
    // The unique_ptr owns the cell until it is stored, so the early return deletes it.
    auto cell = std::make_unique<CDataCellSpec>(window.GetDb(), parent);
    if (lines > 0)
        cell->SetLines(lines);
    cell->SetBandRange(bandRange);
    cell->SetName(name);
    cell->SetToRoute(2);
    cell->SetUnit(unit);
    if (!cell->InsertIntoDb())
        return nullptr;
    // Ownership is let go only after the store; from here the cell is reached through the tree or
    // its parent, and callers must not delete it.
    CDataCellSpec* made = cell.release();
    if (CDBTree* tree = window.GetTree())
        tree->AttachNewItem(made);
    else
        parent->InsertChildSorted(made);
    return made;
}

I_DB_TreeItem* ParentOf(CDataCell* cell) {
    // Accepts null, so the result of SingleSelected can be passed in unchecked; null also comes
    // back for a parent that is no database item.
    I_TreeItem* parent = cell ? cell->GetParent() : nullptr;
    return parent ? parent->AsDbItem() : nullptr;
}

} // namespace

void CDBChild::OnTimeToSpec() {
    if (!m_pTree)
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    auto* source = SingleSelected<CDataCellTimeType>(cells);
    if (!source) {
        ShowMessageBox(this, g_strExpImp.TimeToSpec_RequireOneTimeDataCell, g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    I_DB_TreeItem* parent = ParentOf(source);
    if (!parent)
        return;
    OneParam2Dlg dialog(g_strCommon.Name, source->GetName() + QStringLiteral("_CALC_SPEC"), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The 0 skips SetLines, so the new cell keeps the line count it was constructed with. Its band
    // range is the time cell's upper frequency.
    CDataCellSpec* target =
        AddSpectrumCell(*this, parent, dialog.m_Text, source->GetUnit(), source->GetFreqMax(), 0);
    if (!target)
        return;
    WaitCursor wait;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!ReadIndex(source, entries, count))
        return;
    // A record that cannot be read or transformed is left out and the loop goes on, so the new
    // cell can hold fewer records than the source.
    for (uint64_t i = 0; i < count; ++i) {
        DynRecordHeader timeHdr{};
        std::vector<DynSample> samples;
        if (!source->ReadTimeRecord(entries[i].Id, timeHdr, samples))
            continue;
        DynRecordHeader hdr{};
        std::vector<DynSample> lines;
        if (!TimeRecordToSpectrum(samples, timeHdr, lines, hdr))
            continue;
        // The two lowest lines are stored as zero; the size test covers a spectrum with fewer than
        // two lines.
        for (size_t k = 0; k < lines.size() && k < 2; ++k)
            lines[k].value = 0.f;
        int32_t id = 0;
        target->StoreDynRecord(id, hdr, lines.data());
    }
}

void CDBChild::OnRecalculateSpectrum() {
    if (!m_pTree)
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    auto* source = SingleSelected<CDataCellSpec>(cells);
    I_DB_TreeItem* parent = ParentOf(source);
    // A null parent also covers a wrong selection, as ParentOf passes on a null source.
    if (!parent)
        return;
    OneParam2Dlg dialog(g_strCommon.Name, QStringLiteral("[RECALC]") + source->GetName(), this);
    if (dialog.DoModal() != IDOK)
        return;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!ReadIndex(source, entries, count))
        return;
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    // Only the first record of the index is summarised. This runs before the cell is made, so a
    // failure here leaves no empty cell in the tree.
    if (!DecimateSpectrumByMax(source, entries[0].Id, kSummaryLines, lines, hdr))
        return;
    CDataCellSpec* target = AddSpectrumCell(*this, parent, dialog.m_Text, source->GetUnit(),
                                            source->GetBandRange(), kSummaryLines);
    if (!target)
        return;
    int32_t id = 0;
    target->StoreDynRecord(id, hdr, lines.data());
    target->InsertIntoDb();
    AddCellsToMatchingRoutes({target});
    RepaintTree();
}

// The order of the selection matters: records of the first cell are rewritten, while the second is
// only read for its times.
void CDBChild::OnMarkSpecSameTime() {
    if (!m_pTree)
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    if (cells.size() != 2)
        return;
    auto* marked = dynamic_cast<CDataCellSpec*>(cells[0]);
    auto* reference = dynamic_cast<CDataCellSpec*>(cells[1]);
    if (!marked || !reference)
        return;
    std::unique_ptr<DynRecordIndexEntry[]> own, other;
    uint64_t ownCount = 0, otherCount = 0;
    if (!ReadIndex(marked, own, ownCount) || !ReadIndex(reference, other, otherCount))
        return;
    {
        WaitCursor wait;
        // Times match only when their millisecond values are exactly equal; there is no tolerance.
        // The set spares a pass over the second cell for each record of the first.
        std::set<double> times;
        for (uint64_t i = 0; i < otherCount; ++i)
            times.insert(GetRecordTimeMs(other[i].Header));
        for (uint64_t i = 0; i < ownCount; ++i) {
            const DynRecordHeader& h = own[i].Header;
            // Records without a partner get 0, so a repeated run also clears marks that no longer
            // apply, along with any other instrument number stored there. The remaining header
            // values are written back as they were read.
            const int32_t instrument = times.count(GetRecordTimeMs(h)) ? kZemo5Instrument : 0;
            marked->UpdateDynRecordInfo(own[i].Id, h.Speed, h.DC_A, h.DC_B, instrument, h.Flags);
        }
    }
    if (m_pDataList)
        RefreshDataList();
    // Counted from a freshly read index, so the number reflects what is stored after the updates.
    const int zemo = CountInstrumentRecords(marked);
    QString text = QStringLiteral("DONE!");
    if (zemo > 0)
        text += QStringLiteral("\n\nZemo5 Count - ") + FormatIntGrouped(zemo);
    ShowMessageBox(this, text, QStringLiteral("Info"), MB_OK | MB_ICONINFORMATION);
}

// Returns -1 when the cell is no spectrum cell or its index cannot be read, which keeps failure
// apart from a count of zero.
int CDBChild::CountInstrumentRecords(CDataCell* cell) {
    auto* spectrum = dynamic_cast<CDataCellSpec*>(cell);
    if (!spectrum)
        return -1;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!spectrum->GetRecordIndex(entries, count, nullptr, 0, 0))
        return -1;
    int found = 0;
    for (uint64_t i = 0; i < count; ++i)
        if (entries[i].Header.Instrument == kZemo5Instrument)
            ++found;
    return found;
}
