// A cell notices that another program changed its row and brings itself up to date.
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <cmath>

namespace {

// Rows whose Modified times lie this close count as unchanged.
constexpr double kSameModifiedMs = 500;
// The least time between two unforced checks of one cell.
constexpr uint32_t kCheckIntervalMs = 2000;

uint32_t CellTick(const I_Db* db) {
    return uint32_t(db->GetTick());
}

// The cell of this thread's innermost CCellRowCheckScope, and whether its row was read in it.
thread_local const CDataCell* t_scopeCell = nullptr;
thread_local bool t_scopeChecked = false;

} // namespace

CCellRowCheckScope::CCellRowCheckScope(const CDataCell* cell, bool rowKnown)
    : m_previousCell(t_scopeCell), m_previousChecked(t_scopeChecked) {
    t_scopeCell = cell;
    t_scopeChecked = rowKnown;
}

bool CCellRowCheckScope::RowChecked() const {
    return t_scopeChecked;
}

CCellRowCheckScope::~CCellRowCheckScope() {
    t_scopeCell = m_previousCell;
    t_scopeChecked = m_previousChecked;
}

int CDataCell::RefreshIfModifiedInDb(int& changed, int force) {
    I_Db* db = GetDb();
    if (!db)
        return 0;
    const bool inScope = t_scopeCell == this;
    if ((!force && uint32_t(CellTick(db) - m_LastCheckTick.load()) <= kCheckIntervalMs) ||
        (inScope && t_scopeChecked)) {
        changed = 0;
        return 1;
    }
    const uint32_t now = CellTick(db);
    // This connection's writes went through the loaded cells: an unforced check asks the row
    // only when another connection may have committed since the row was last known.
    if (!force && db->IsUnchangedElsewhereSince(m_LastCheckTick.load())) {
        m_LastCheckTick.store(now);
        changed = 0;
        return 1;
    }
    m_LastCheckTick.store(now);
    SYSTEMTIME stored{};
    if (!db->ReadCellModified(this, stored))
        return 0;
    if (std::fabs(SystemTimeToMs(stored) - SystemTimeToMs(GetModified())) > kSameModifiedMs) {
        if (!ReloadFromDb(stored))
            return 0;
        changed = 1;
    } else {
        changed = 0;
    }
    // Only a read that succeeded is trusted by the scope's later checks.
    if (inScope)
        t_scopeChecked = true;
    return 1;
}

bool CDataCell::ReloadFromDb(const SYSTEMTIME& modified) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    ResetDataCache(-1);
    if (!db->ReadCell(this))
        return false;
    // The time compared, not what the re-read brought.
    SetModified(modified);
    m_LastCheckTick.store(CellTick(db));
    // The re-read row may carry another severity.
    if (I_TreeItem* parent = GetParent())
        if (I_DB_TreeItem* branch = parent->AsDbItem())
            branch->RefreshSeverityUpward();
    return true;
}

bool CDataCell::IsRefreshDue() const {
    const I_Db* db = GetDb();
    return db && uint32_t(CellTick(db) - m_LastCheckTick.load()) > kCheckIntervalMs;
}

int CDataCell::IsSameCell(const CDataCell* other) const {
    if (!other)
        return 0;
    return other->GetDataType() == GetDataType() && other->GetName() == GetName() ? 1 : 0;
}

// --- The database's refresh of every loaded cell ---

bool I_Db::RefreshModifiedCells() {
    std::map<CDataCell*, SYSTEMTIME> modified;
    if (!ReadCellsModified(modified))
        return false;
    bool any = false;
    for (const auto& [cell, t] : modified) {
        if (std::fabs(SystemTimeToMs(cell->GetModified()) - SystemTimeToMs(t)) < kSameModifiedMs)
            continue;
        any = true;
        if (!cell->ApplyModifiedFromDb(t))
            break;
    }
    return any;
}
