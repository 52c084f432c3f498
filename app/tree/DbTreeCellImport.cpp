#include "app/tree/DBTree.h"
void CDBTree::OnImportCell() {}
void CDBTree::ImportCenterLineCsv(CDataCell*) {}
