#include "app/tree/DBTree.h"
void CDBTree::OnMedianSpectrum() {}
void CDBTree::OnSumSpectra() {}
void CDBTree::OnGenerateTestSpectra() {}
void CDBTree::GenerateTestSpectra(CDBTree*, CDataCell*) {}
void CDBTree::OnExportFrespToSpec() {}
void CDBTree::OnNewMedianSpec() {}
I_DB_TreeItem* CDBTree::GetFirstSelectedDbItem() const { return nullptr; }
