/*
 * Keeps the in-memory child list of the database tree and gives the neutral answers that branch
 * and cell classes replace. A parent deletes its children, so an item has to leave the list
 * through RemoveChild before anything else destroys it. Insertion orders the list by sort id and
 * sets the child's parent and depth. Removal follows the parent links upward to drop collected
 * cells, and the latest note time is gathered along the same links.
 */
#include "model/tree/TreeItem.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/tree/TreeNote.h"

#include <algorithm>
#include <cfloat>

QString I_TreeItem::GetDisplayText(bool preferShortName) const {
    if (m_pLink)
        return m_pLink->GetDisplayText(preferShortName);
    return GetName();
}

int32_t I_TreeItem::GetMaxChildSortId() const {
    const uint64_t count = GetChildCount();
    if (count == 0)
        return 0;
    // Starts far below zero so that negative sort ids count: children with -5 and -3 give -3,
    // where a start at 0 would give 0.
    int32_t highest = -2147483647;
    for (uint64_t i = 0; i < count; ++i)
        if (const I_TreeItem* child = GetChild(i))
            highest = std::max(highest, child->GetSortId());
    return highest;
}

I_DB_TreeItem::I_DB_TreeItem(I_Db* db) : m_pDb(db) {}

I_DB_TreeItem::~I_DB_TreeItem() {
    for (I_TreeItem* child : m_Children)
        delete child;
}

QString I_DB_TreeItem::GetDisplayText(bool preferShortName) const {
    (void)preferShortName;
    return GetName();
}

I_TreeItem* I_DB_TreeItem::GetChild(uint64_t index) const {
    return index < m_Children.size() ? m_Children[size_t(index)] : nullptr;
}

// The item that held the slot is not deleted, and the new one gets no parent or depth here. An
// index past the end is ignored.
void I_DB_TreeItem::SetChild(uint64_t index, I_TreeItem* item) {
    if (index < m_Children.size())
        m_Children[size_t(index)] = item;
}

bool I_DB_TreeItem::RemoveChild(I_TreeItem* item) {
    auto it = std::find(m_Children.begin(), m_Children.end(), item);
    if (it == m_Children.end())
        return false;
    m_Children.erase(it);
    // The cells below this item and its ancestors that were collected last may include the
    // removed item's, which its owner is about to delete.
    for (I_TreeItem* above = this; above; above = above->GetParent())
        if (I_DB_TreeItem* item = above->AsDbItem()) {
            // An empty list is also what an item without cells collects, so the flag is needed to
            // tell a dropped collection from an empty one.
            item->m_CellCache.clear();
            item->m_CellCacheDropped = true;
        }
    return true;
}

bool I_DB_TreeItem::DeleteFromDb(I_InfoWnd* progress, double from, double to) {
    (void)progress;
    (void)from;
    (void)to;
    return false;
}

bool I_DB_TreeItem::GetShortName(QString& out) const {
    (void)out;
    return false;
}

int32_t I_DB_TreeItem::GetSeverityId() {
    if (m_SeverityId > kMaxSeverityId)
        m_SeverityId = -1;
    return m_SeverityId;
}

int32_t I_DB_TreeItem::SetSeverityId(int32_t severityId) {
    // 10000 itself is kept and 10001 becomes -1; negative ids pass unchanged.
    m_SeverityId = severityId > kMaxSeverityId ? -1 : severityId;
    return m_SeverityId;
}

bool I_DB_TreeItem::GetCellPositiveValue(double& out) {
    if (GetItemKind() != TREE_ITEM_DATA_CELL)
        return false;
    // For a cell, out is written even when the result is false, so the caller has to go by the
    // return value.
    out = GetConfirmTime();
    return out > 0.0 && out < DBL_MAX;
}

// The time is input and result at once, in milliseconds. With 100 passed in, own confirmed notes
// at 150 and 120 and a parent's at 140, it ends at 150 and the result is true. A cell reads no
// notes of its own and asks its parent.
bool I_DB_TreeItem::GetLatestNoteTime(double& time) {
    auto* parent = dynamic_cast<I_DB_TreeItem*>(m_pParent);
    if (GetItemKind() == TREE_ITEM_DATA_CELL)
        return parent && parent->GetLatestNoteTime(time);
    if (!m_pDb)
        return false;
    bool raised = false;
    std::vector<TreeNoteRec> notes;
    if (m_pDb->ReadTreeNotesCached(this, notes)) {
        for (const TreeNoteRec& note : notes) {
            const double confirmMs = FileTimeToMs(note.confirmTime);
            // A note read from a row counts by its stored form.
            const int32_t form = note.rowType >= 0 ? note.rowType : note.type;
            // TreeNoteFromDbRow turns type 2 into 3 in memory, so a test of the type alone would
            // miss the confirmed notes read from rows.
            if (form == 2 && confirmMs > time) {
                time = confirmMs;
                raised = true;
            }
        }
    }
    if (parent && parent->GetLatestNoteTime(time))
        raised = true;
    return raised;
}

void I_DB_TreeItem::GetBands(std::vector<std::unique_ptr<BandXml>>& out, bool withIgnored) const {
    (void)out;
    (void)withIgnored;
}

void I_DB_TreeItem::SetBands(const std::vector<std::unique_ptr<BandXml>>& bands) {
    (void)bands;
}

void I_DB_TreeItem::SetBandsXml(const BandsXml& bands) {
    (void)bands;
}

void I_DB_TreeItem::InsertChildSorted(I_DB_TreeItem* child) {
    std::lock_guard<std::mutex> guard(m_ChildLock);
    child->SetAuxIntA(m_AuxIntA + 1);
    child->SetParent(this);
    const int32_t sortId = child->GetSortId();
    if (m_Children.empty() || m_Children.back()->GetSortId() < sortId) {
        m_Children.push_back(child);
        return;
    }
    // Stops at the first greater id, so equal ids keep their order of insertion: 20 put into 10,
    // 20, 30 lands just before 30.
    auto it = std::find_if(m_Children.begin(), m_Children.end(),
                           [sortId](const I_TreeItem* item) { return item->GetSortId() > sortId; });
    m_Children.insert(it, child);
}
