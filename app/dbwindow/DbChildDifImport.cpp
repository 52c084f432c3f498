// The database window's DIF import: the command and the run on the window's database.
#include "app/DbChild.h"

#include "importexport/DifImport.h"
#include "importexport/gui/DifImportCommand.h"
#include "importexport/gui/TreeWindowSink.h"

void CDBChild::ImportDifCsv(I_InfoWnd* progress, const QString& cfgPath, const QString& csvFolder,
                            std::vector<RouteResultItem>& messages) {
    ::ImportDifCsv(GetDb(), progress, cfgPath, csvFolder, messages, GetTreeSink());
}

void CDBChild::OnDifImport() {
    RunDifImportCommand(*this, GetDb(), GetTreeSink(), this);
}

ITreeWindowSink* CDBChild::GetTreeSink() {
    if (!m_pTreeSink && GetTreeWindow())
        m_pTreeSink = std::make_unique<CMyTreeSink>(GetTreeWindow());
    return m_pTreeSink.get();
}
