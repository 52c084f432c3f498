// Stored online unit definitions, binary items, selections, filters and generic table operations: the neutral
// answers of a database without a back-end.
#include "database/I_Db.h"

bool I_Db::ReadOnlineUnits(std::vector<OnlineUnitRec>*) {
    return false;
}

bool I_Db::SaveOnlineUnit(int&, const QString&) {
    return false;
}

bool I_Db::DeleteOnlineUnit(int) {
    return false;
}

bool I_Db::CountCellBinaries(int, uint64_t&) {
    return false;
}

bool I_Db::SaveCellBinary(int, CellBinaryRec&) {
    return false;
}

bool I_Db::ReadCellBinaryData(int, uint8_t*&, int&) {
    return false;
}

bool I_Db::DeleteCellBinary(int) {
    return false;
}

bool I_Db::DeleteCellBinaries(int) {
    return false;
}

bool I_Db::ReadCellBinaryList(int, CellBinaryRec*&, int&) {
    return false;
}

bool I_Db::ReadCellBinaryHeader(int, CellBinaryRec*&) {
    return false;
}

bool I_Db::UpdateCellBinaryHeader(int, const CellBinaryRec&) {
    return false;
}

bool I_Db::DeleteTreeSelection(int) {
    return false;
}

bool I_Db::SaveTreeSelection(TreeSelection*) {
    return false;
}

bool I_Db::ReadTreeSelections(std::vector<TreeSelection*>*) {
    return false;
}

bool I_Db::SaveTreeFilter(TreeFilterRec&) {
    return false;
}

bool I_Db::DeleteTreeFilter(const TreeFilterRec&) {
    return false;
}

bool I_Db::ReadTreeFilters(std::vector<TreeFilterRec>&) {
    return false;
}

bool I_Db::ClearReadableValues() {
    return false;
}

bool I_Db::SetIdentityInsert(const t_TblDef&, bool) {
    return false;
}

bool I_Db::DropTable(const QString&) {
    return false;
}

bool I_Db::TableExists(const QString&) {
    return false;
}

bool I_Db::ReadTableExists(const QString& table, bool& exists) {
    exists = TableExists(table);
    return true;
}

bool I_Db::CountRows(const t_TblDef&, int&) {
    return false;
}

bool I_Db::ReadIdentityValues(const t_TblDef&, std::vector<int32_t>&, void*) {
    return false;
}

bool I_Db::ReadColumnValue(const t_TblDef&, int*, std::vector<t_ColDef>&) {
    return false;
}

bool I_Db::InsertRow(const QString&, std::vector<t_ColDef>&, void*) {
    return false;
}

bool I_Db::RollbackTransaction() {
    return false;
}

bool I_Db::TakeSavepoint() {
    return false;
}

bool I_Db::RollbackToSavepoint() {
    return false;
}

bool I_Db::ReleaseSavepoint() {
    return false;
}
