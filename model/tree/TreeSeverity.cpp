#include "model/tree/TreeSeverity.h"

#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrConfirmVal.h"
#include "core/texts/StrNotes.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The rank of a level; an id the cache does not know has none.
bool LevelRank(I_Db* db, int32_t id, int32_t& rank) {
    SeverityRec level;
    if (!db || !db->FindSeverityLevel(id, level))
        return false;
    rank = level.Severity;
    return true;
}

// The first child id above 0 whose rank beats every earlier one; -1 when none.
template <class ChildId> int32_t BestChildId(I_DB_TreeItem* item, bool unknownCountsAsZero, ChildId childId) {
    int32_t bestId = -1;
    int32_t bestRank = 0;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        I_TreeItem* child = item->GetChild(i);
        const int32_t id = childId(child ? child->AsDbItem() : nullptr);
        // Only an id above 0 can be chosen: the others need no look-up of their rank.
        if (id <= 0)
            continue;
        int32_t rank = 0;
        if (!LevelRank(item->GetDb(), id, rank)) {
            if (!unknownCountsAsZero)
                continue;
            rank = 0;
        }
        if (rank > bestRank) {
            bestId = id;
            bestRank = rank;
        }
    }
    return bestId;
}

std::vector<CDataCell*> CellsBelow(I_DB_TreeItem* item) {
    std::vector<CDataCell*> cells;
    CollectTreeCells(item, &cells);
    return cells;
}

} // namespace

int32_t RecomputeSubtreeSeverity(I_DB_TreeItem* item) {
    if (!item)
        return -1;
    const int32_t id = BestChildId(item, true, [](I_DB_TreeItem* child) -> int32_t {
        if (!child)
            return -1;
        if (child->GetItemKind() == TREE_ITEM_BRANCH)
            return RecomputeSubtreeSeverity(child);
        if (child->GetItemKind() == TREE_ITEM_DATA_CELL)
            return child->GetSeverityId();
        return -1;
    });
    item->SetSeverityId(id);
    return id;
}

int32_t I_DB_TreeItem::RefreshSeverityUpward() {
    const int32_t id = BestChildId(this, false, [](I_DB_TreeItem* child) -> int32_t {
        if (!child ||
            (child->GetItemKind() != TREE_ITEM_BRANCH && child->GetItemKind() != TREE_ITEM_DATA_CELL))
            return -1;
        return child->GetSeverityId();
    });
    SetSeverityId(id);
    if (auto* parent = dynamic_cast<CBranch*>(m_pParent))
        parent->RefreshSeverityUpward();
    return id;
}

// --- Notes ---

QString CBranch::GetNotesText() const {
    std::vector<TreeNoteRec> notes;
    if (!const_cast<CBranch*>(this)->ReadOwnNotes(notes))
        return {};
    constexpr size_t kShown = 10;
    constexpr int kMaxNoteLength = 300;
    const size_t first = notes.size() > kShown ? notes.size() - kShown : 0;
    QString result;
    for (size_t i = first; i < notes.size(); ++i) {
        if (!result.isEmpty())
            result += QLatin1Char('\n');
        QString text = notes[i].text;
        if (text.size() > kMaxNoteLength)
            text = text.left(kMaxNoteLength) + QStringLiteral("\n[") + g_strNotes.msgTooLongNote +
                   QLatin1Char(']');
        result += FormatString(u"=== %s ===\n%s", FormatFileTimeDate(notes[i].time), text);
    }
    return result;
}

bool CBranch::ReadOwnNotes(std::vector<TreeNoteRec>& list) {
    return m_pDb && m_pDb->ReadTreeNotesCached(this, list);
}

bool CBranch::AppendOwnNoteRecords(std::vector<TreeNoteRec>* list) {
    std::vector<TreeNoteRec> notes;
    if (!list || !ReadOwnNotes(notes))
        return false;
    list->insert(list->end(), notes.begin(), notes.end());
    return true;
}

bool CBranch::AppendOwnNotes(std::vector<TreeNoteEntry>& list) {
    std::vector<TreeNoteRec> notes;
    if (!ReadOwnNotes(notes))
        return false;
    for (TreeNoteRec& note : notes)
        list.push_back(TreeNoteEntry{std::move(note), this});
    return true;
}

bool CBranch::CollectNotesUpward(std::vector<TreeNoteEntry>& list) {
    for (CBranch* level = this; level; level = level->GetParentBranch())
        if (!level->AppendOwnNotes(list))
            return false;
    return true;
}

bool CBranch::CollectNotesOfSubtree(std::vector<TreeNoteEntry>& list) {
    if (!AppendOwnNotes(list))
        return false;
    bool ok = true;
    for (uint64_t i = 0; i < GetChildCount(); ++i) {
        I_DB_TreeItem* child = GetDbChild(i);
        if (child && child->GetItemKind() == TREE_ITEM_BRANCH &&
            !static_cast<CBranch*>(child)->CollectNotesOfSubtree(list))
            ok = false;
    }
    return ok;
}

// --- Marks ---

bool CBranch::ReadOwnMarks(std::vector<TreeMarkRec>& list) {
    return m_pDb && m_pDb->ReadTreeMarks(this, list);
}

bool CBranch::CollectMarksUpward(std::vector<TreeMarkEntry>& list) {
    std::vector<TreeMarkEntry> result;
    std::vector<TreeMarkRec> marks;
    if (!ReadOwnMarks(marks))
        marks.clear();
    for (TreeMarkRec& mark : marks)
        result.push_back(TreeMarkEntry{std::move(mark), this});
    if (CBranch* parent = GetParentBranch()) {
        std::vector<TreeMarkEntry> above;
        parent->CollectMarksUpward(above);
        for (TreeMarkEntry& entry : above) {
            const bool hidden = std::any_of(result.begin(), result.end(), [&entry](const TreeMarkEntry& e) {
                return e.mark.Name == entry.mark.Name || e.mark.Id == entry.mark.Id;
            });
            if (!hidden)
                result.push_back(std::move(entry));
        }
    }
    list = std::move(result);
    return true;
}

bool CBranch::ReadMarksOfGroup(int32_t groupId, std::vector<TreeMarkRec>& list) {
    if (!ReadOwnMarks(list))
        return false;
    std::erase_if(list, [groupId](const TreeMarkRec& mark) { return mark.IdGroup != groupId; });
    return true;
}

// --- Confirmation notes ---

namespace {

TreeNoteRec NewConfirmationNote(int32_t treeId) {
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    note.id = -1;
    note.treeId = treeId;
    note.time = GetLocalFileTime();
    note.editable = 0;
    note.failureType = 1;
    note.failureUserText.clear();
    note.failureSeverity = 0;
    note.type = 3;
    note.confirm = 0;
    return note;
}

} // namespace

bool CBranch::AddConfirmationNote(double time) {
    if (!m_pDb)
        return false;
    TreeNoteRec note = NewConfirmationNote(m_Id);
    if (time > 0 && time < DBL_MAX) {
        note.text = FormatString(g_strConfirmVal.NotesConfirmText, FormatMsTime(time, true));
        note.confirmTime = MsToFileTime(time);
    } else {
        note.text = g_strConfirmVal.NotesUnconfirmText;
        note.confirmTime = note.time;
    }
    return m_pDb->SaveTreeNoteCached(this, note);
}

bool CBranch::AddConfirmationRemovedNote() {
    if (!m_pDb)
        return false;
    TreeNoteRec note = NewConfirmationNote(m_Id);
    note.text = g_strCommon.ConfirmCancel;
    note.confirmTime = note.time;
    return m_pDb->SaveTreeNoteCached(this, note);
}

// --- Confirmation notes of any tree item: only branches carry them ---

bool I_TreeItem::WriteConfirmNote(double t) {
    auto* branch = dynamic_cast<CBranch*>(this);
    return branch && branch->AddConfirmationNote(t);
}

bool I_TreeItem::WriteUnconfirmUndoNote() {
    auto* branch = dynamic_cast<CBranch*>(this);
    I_Db* db = branch ? branch->GetDb() : nullptr;
    if (!db)
        return false;
    TreeNoteRec note = NewConfirmationNote(branch->GetId());
    note.text = g_strCommon.ConfirmUndo;
    note.confirmTime = note.time;
    return db->SaveTreeNoteCached(branch, note);
}

// --- Confirmation times and evaluation ---

bool SetConfirmTimeOfSubtree(I_DB_TreeItem* item, double time) {
    bool ok = true;
    for (CDataCell* cell : CellsBelow(item))
        if (cell && !cell->SetConfirmTime(time))
            ok = false;
    return ok;
}

bool RestoreConfirmTimesOfSubtree(I_DB_TreeItem* item) {
    bool ok = true;
    for (CDataCell* cell : CellsBelow(item))
        if (cell && !cell->SetConfirmTime(cell->GetConfirmTimeBackup()))
            ok = false;
    return ok;
}

bool ReevaluateSubtree(I_DB_TreeItem* item, I_InfoWnd* window, double start, double end) {
    if (!item)
        return false;
    const std::vector<CDataCell*> cells = CellsBelow(item);
    if (window)
        window->SetInfoValue(start);
    const double middle = (start + end) / 2;
    bool confirmed = true;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (window)
            window->SetInfoValue(start + double(i) * (middle - start) / double(cells.size()));
        double latest = 0;
        const bool found = cells[i]->GetLatestNoteTime(latest);
        if (!cells[i]->SetConfirmTime(found && latest > 0 && latest < DBL_MAX ? latest : 0))
            confirmed = false;
    }
    if (window)
        window->SetInfoValue(middle);
    const bool evaluated = EvaluateStoredDataOfSubtree(item, window, middle, end);
    RecomputeSubtreeSeverity(item);
    item->SaveWithAncestorsAndSubtree();
    return confirmed && evaluated;
}

bool EvaluateStoredDataOfSubtree(I_DB_TreeItem* item, I_InfoWnd* window, double start, double end) {
    const std::vector<CDataCell*> cells = CellsBelow(item);
    if (cells.empty())
        return true;
    const double width = std::fabs(end - start) / double(cells.size());
    bool ok = true;
    for (size_t i = 0; i < cells.size(); ++i) {
        const double s = start + double(i) * width;
        if (window)
            window->SetInfoTextAndValue(FormatString(u"%2.1f%%", s), s);
        if (!cells[i]->EvaluateStoredData(window, s, s + width))
            ok = false;
    }
    return ok;
}
