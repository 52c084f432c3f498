// Notes, marks, cell times, dynamic records and static blocks: the neutral answers of a database without a
// back-end.
#include "database/I_Db.h"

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

bool I_Db::SetMaxSeverityForIds(std::vector<CDataCell*>, int) {
    return false;
}
