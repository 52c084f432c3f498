// Notes, marks, cell times, dynamic records and static blocks: the neutral answers of a database without a
// back-end.
#include "database/I_Db.h"

// Answers false for most requests, but also deletes the marks of an item one by one and tracks
// commits made by other connections. For the tracking, LookForCommitsElsewhere compares a commit
// count with the last one and stamps the tick of a change. IsUnchangedElsewhereSince repeats that
// look when it is due and compares a caller's tick with the stamp. It answers false until a first
// look has been made. Both share the m_Elsewhere members under m_ElsewhereLock.
bool I_Db::ReadTreeNotes(I_DB_TreeItem*, std::vector<TreeNoteRec>&) {
    return false;
}

bool I_Db::DeleteTreeNote(I_DB_TreeItem*, const int*) {
    return false;
}

bool I_Db::SaveTreeNote(I_DB_TreeItem*, TreeNoteRec&) {
    return false;
}

bool I_Db::ReadCellNotes(CDataCell*, std::vector<TreeNoteRec>&) {
    return false;
}

bool I_Db::DeleteCellNote(CDataCell*, const int*) {
    return false;
}

bool I_Db::SaveCellNote(CDataCell*, int, const SQL_TIMESTAMP_STRUCT&, const QString&) {
    return false;
}

bool I_Db::ReadGraphMarks(CDataCell*, int, std::vector<GraphMarkRec>&) {
    return false;
}

bool I_Db::ReadTreeMarks(I_DB_TreeItem*, std::vector<TreeMarkRec>&) {
    return false;
}

bool I_Db::DeleteTreeMarkById(int) {
    return false;
}

bool I_Db::DeleteTreeMark(I_DB_TreeItem*, const TreeMarkRec&) {
    return false;
}

bool I_Db::DeleteTreeMarksOfItem(I_DB_TreeItem* item) {
    if (!item)
        return false;
    std::vector<TreeMarkRec> marks;
    ReadTreeMarks(item, marks); // a failed read leaves the list empty
    bool allDeleted = true;
    for (const TreeMarkRec& mark : marks) {
        // A failed deletion does not end the loop: if the second of three marks fails, the third
        // is still tried and the result is false.
        if (!DeleteTreeMark(item, mark))
            allDeleted = false;
    }
    return allDeleted;
}

bool I_Db::SaveTreeMark(I_DB_TreeItem*, TreeMarkRec&) {
    return false;
}

bool I_Db::ReadCellModified(CDataCell*, SYSTEMTIME&) {
    return false;
}

// --- Commits of other connections ---

namespace {

// The least time between two reads of the commit count.
constexpr uint64_t kElsewhereLookMs = 100;

} // namespace

// With this answer the count never becomes known, so IsUnchangedElsewhereSince cannot return true.
bool I_Db::ReadCommitsElsewhere(uint64_t&) {
    return false;
}

void I_Db::LookForCommitsElsewhere(bool atLoad) {
    uint64_t count = 0;
    // Read before the lock is taken, so other threads do not wait for it. The tick follows the
    // count, so a commit found here is not dated earlier than it happened.
    const bool read = ReadCommitsElsewhere(count);
    const uint64_t now = CurrentTick();
    std::lock_guard lock(m_ElsewhereLock);
    // A look made before rows are read while no cell is loaded starts from what the rows will
    // hold; any other may follow a commit that a loaded cell missed.
    const bool seen = !atLoad && (!m_bElsewhereKnown || count != m_ElsewhereCount);
    // A count going from 7 to 9 is a change, and so is any count that follows a failed read, since
    // commits in between went unseen. A failed read stamps nothing.
    if (read && seen) {
        m_bElsewhereChanged = true;
        m_ElsewhereChangeTick = uint32_t(now);
    }
    m_bElsewhereLooked = true;
    m_bElsewhereKnown = read;
    m_ElsewhereCount = count;
    m_ElsewhereLookTick = now;
}

bool I_Db::IsUnchangedElsewhereSince(uint32_t tick) {
    const uint64_t now = CurrentTick();
    bool look = false;
    {
        std::lock_guard lock(m_ElsewhereLock);
        // Without the look of a load no row can be vouched for: nothing is read.
        if (!m_bElsewhereLooked)
            return false;
        // A look made at tick 1000 serves until 1099, and at 1100 a new one is due. The tick can
        // lie behind the last look when another thread looked after it was taken.
        look =
            !m_bElsewhereKnown || now < m_ElsewhereLookTick || now - m_ElsewhereLookTick >= kElsewhereLookMs;
    }
    // The lock has been released by now, because the look takes it itself.
    if (look)
        LookForCommitsElsewhere(false);
    std::lock_guard lock(m_ElsewhereLock);
    // The signed difference survives the wrap of the 32-bit tick: 5 against a change at 0xFFFFFFF0
    // gives 21, which is later. Equal ticks give 0 and do not count as later, and a tick of 0
    // fails once a change was seen.
    return m_bElsewhereKnown &&
           (!m_bElsewhereChanged || (tick != 0 && int32_t(tick - m_ElsewhereChangeTick) > 0));
}

bool I_Db::WriteCellModified(CDataCell*, const SYSTEMTIME&) {
    return false;
}

bool I_Db::ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>&) {
    return false;
}

bool I_Db::WriteCellLastMeasured(CDataCell*, const SYSTEMTIME&) {
    return false;
}

bool I_Db::ReadDynDataByIds(CDataCell*, std::map<int, DynRecordInfo>&) {
    return false;
}

// Buffer, size and the last output stay as the caller set them.
bool I_Db::ReadDynRecord(CDataCell*, int, DynRecordHeader&, uint8_t*&, uint64_t&, int&) {
    return false;
}

bool I_Db::InsertDynRecord(CDataCell*, int&, const DynRecordHeader&, const uint8_t*, uint64_t, int) {
    return false;
}

bool I_Db::UpdateDynRecord(CDataCell*, int, const DynRecordHeader&) {
    return false;
}

bool I_Db::DeleteDynRecords(CDataCell*, const int*, int, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::UpdateDynXmlParams(CDataCell*, int, double) {
    return false;
}

bool I_Db::CountDynRecords(CDataCell*, uint64_t&) {
    return false;
}

bool I_Db::WriteDynSeverities(CDataCell*, const std::vector<DynSeverityPair>&) {
    return false;
}

bool I_Db::ReadStatBlockHeaders(CDataCell*, StatBlockHeader*&, int&) {
    return false;
}

bool I_Db::ReadStatBlock(CDataCell*, StatBlockHeader&, uint8_t*&) {
    return false;
}

bool I_Db::WriteStatBlock(CDataCell*, const StatBlockHeader&, const uint8_t*) {
    return false;
}

bool I_Db::DeleteStatBlock(CDataCell*, const StatBlockHeader&) {
    return false;
}

// Both ends of the range are left unset, so they mean nothing after false.
bool I_Db::GetStatTimeRange(CDataCell*, double&, double&) {
    return false;
}

bool I_Db::GetDynTimeRange(CDataCell*, double&, double&) {
    return false;
}

bool I_Db::AppendReadableValues(CDataCell*, const std::vector<MeasValue>&, I_InfoWnd*, double, double, int*) {
    return false;
}

bool I_Db::CountReadableValues(int&) {
    return false;
}

bool I_Db::ReadDynRecordHeaders(CDataCell*, DynRecordIndexEntry*&, uint64_t&, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::ResetDynSeverities(CDataCell*) {
    return false;
}

bool I_Db::GetLastDynRecordId(CDataCell*, int&) {
    return false;
}

// The vector is taken by value, so each call copies or moves the list of cells.
bool I_Db::SetMaxSeverityForIds(std::vector<CDataCell*>, int) {
    return false;
}
