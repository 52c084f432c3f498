#pragma once

// The program's shell as the server tests of its commands run it: a fresh accounts file, the
// progress dialog and the database window finder registered, long work's bound at 3 s (its lock
// waits run out after 2 s), the application object and a shown main frame; closed again in the
// opposite order.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/tree/DBTree.h"
#include "core/ProgramFolders.h"
#include "database/DbHelpers.h"
#include "database/I_Db.h"
#include "database/Progress.h"
#include "database/odbc/OdbcServer.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <vector>

namespace servertest {

// The window's tree, expanded, with the points selected.
inline void SelectTreePoints(CDBChild* child, const std::vector<CBranch*>& points, CDBTree*& tree) {
    tree = child->GetTree();
    ASSERT_NE(tree, nullptr);
    tree->ExpandItemFully(child->GetDb()->GetTreeRoot());
    QCoreApplication::processEvents();
    tree->ClearSelection();
    for (CBranch* point : points)
        tree->SetRowSelected(tree->RowOfItem(point), true);
}

inline void OpenServerShell(std::unique_ptr<CPallixApp>& app, CMainFrame*& frame) {
    ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
    QFile::remove(GetDataFolder() + "/" + CUserAccounts::FileName());
    g_UserAccounts.Load(GetDataFolder());
    RegisterProgressDialogRunner();
    RegisterDbWindowFinder();
    ODBC_Server::SetServerLongWorkWaitS(3);
    app = std::make_unique<CPallixApp>();
    app->LoadDatabaseList();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(WS_OVERLAPPEDWINDOW));
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
}

// The frame first, then the bound, the finders and the application object.
inline void CloseServerShell(std::unique_ptr<CPallixApp>& app, CMainFrame*& frame) {
    if (frame) {
        app->SetMainWnd(nullptr);
        delete frame;
        frame = nullptr;
        QApplication::processEvents();
    }
    ODBC_Server::SetServerLongWorkWaitS(ODBC_Server::kServerLongWorkWaitS);
    SetDbWindowFinder(nullptr);
    SetProgressRunner(nullptr);
}

// A connection to a server that has stopped answering is given up after 2 s while it lives.
class ShortConnectWait {
public:
    ShortConnectWait() {
        ODBC_Server::SetServerWaitsS(2, ODBC_Server::kServerReadWaitS, ODBC_Server::kServerWriteWaitS);
    }
    ~ShortConnectWait() {
        ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, ODBC_Server::kServerReadWaitS,
                                     ODBC_Server::kServerWriteWaitS);
    }
    ShortConnectWait(const ShortConnectWait&) = delete;
    ShortConnectWait& operator=(const ShortConnectWait&) = delete;
};

} // namespace servertest
