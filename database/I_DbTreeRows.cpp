// Tree and cell rows, cell columns, layout conversion, blob files and recordings: the neutral answers of a
// database without a back-end.
#include "database/I_Db.h"

// Neither reference parameter is written, so after false a caller finds in the row pointer and the
// count whatever it put there itself. Both must be initialised before the call.
bool I_Db::ReadTree(TreeItemRec*&, uint64_t&, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::ReadCells(CellRec*&, uint64_t&, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::DeleteCellRows(CDataCell*) {
    return false;
}

bool I_Db::CountTreeItems() {
    return false;
}

bool I_Db::InsertTreeItem(CBranch*) {
    return false;
}

bool I_Db::DeleteTreeItem(CBranch*, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::ReadTreeItem(CBranch*) {
    return false;
}

bool I_Db::ReadTreeItemModified(I_DB_TreeItem*, SQL_TIMESTAMP_STRUCT&) {
    return false;
}

bool I_Db::InsertCell(CDataCell*) {
    return false;
}

bool I_Db::WriteCellSeverity(CDataCell*, int) {
    return false;
}

bool I_Db::ScaleDynSpeeds(CDataCell*, double, double) {
    return false;
}

bool I_Db::SetDynSpeeds(CDataCell*, double, bool) {
    return false;
}

bool I_Db::WriteCellGraphView(CDataCell*) {
    return false;
}

bool I_Db::ReadCell(CDataCell*) {
    return false;
}

// No buffer is allocated here: pointer and length keep the caller's values. A caller that frees
// the pointer afterwards must have set it to null first.
bool I_Db::ReadCellReference(CDataCell*, uint8_t*&, int&) {
    return false;
}

bool I_Db::WriteCellReference(CDataCell*, const uint8_t*, int) {
    return false;
}

bool I_Db::ReadCellMaxSeverity(CDataCell*, int&) {
    return false;
}

// Shared by every back-end.
bool I_Db::UpdateCellSeverity(CDataCell* cell, int severityId) {
    // The answer of WriteCellSeverity is passed on unchanged; with the one in this class the
    // update stores nothing and reports false.
    return WriteCellSeverity(cell, severityId);
}

bool I_Db::WriteCellLastValueSeverity(CDataCell*, int) {
    return false;
}

bool I_Db::ReadCellLastValueSeverity(CDataCell*, int&) {
    return false;
}

bool I_Db::WriteLabels(CDataCell*, int, const Labels*) {
    return false;
}

bool I_Db::ReadLabels(CDataCell*, int, Labels*) {
    return false;
}

// The vector comes back as it was passed, so after false its entries must not be taken for the
// labelled ones.
bool I_Db::KeepLabelledRecords(CDataCell*, std::vector<int>&) {
    return false;
}

// False does not prove here that the row is absent, because no table was looked at.
bool I_Db::RowExists(CDataCell*, int) {
    return false;
}

bool I_Db::WriteDynFamilies(CDataCell*, int, const QString&) {
    return false;
}

bool I_Db::ReadDynFamilies(CDataCell*, int, QString&) {
    return false;
}

bool I_Db::CanConvertToSharedTables() {
    return false;
}

// There is no result to report that nothing was converted; CanConvertToSharedTables, which answers
// false here, is what tells a caller beforehand.
void I_Db::ConvertToSharedTables(I_InfoWnd*) {}

bool I_Db::ReadBlobToFile(const QString&, const QString&, const QString&, const QString&) {
    return false;
}

bool I_Db::WriteBlobFromFile(const QString&, const QString&, const QString&, const QString&, I_InfoWnd*,
                             double, double) {
    return false;
}

bool I_Db::ReadRecordList(CDataCell*, RecordingRec*&, int&) {
    return false;
}

bool I_Db::SaveRecord(CDataCell*, RecordingRec&, const QString&, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::DeleteRecord(CDataCell*, const std::vector<RecordingRec>&, I_InfoWnd*, double, double) {
    return false;
}

bool I_Db::ExportRecordFiles(CDataCell*, const RecordingRec&, const QString&) {
    return false;
}

bool I_Db::ReadRecordHeader(int, k220::RecordHeader&) {
    return false;
}

// The preview is not cleared: one reused for several records still holds the previous content
// after false.
bool I_Db::ReadRecordPreview(int, RecordPreview&) {
    return false;
}
