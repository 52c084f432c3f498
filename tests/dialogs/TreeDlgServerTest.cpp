// The tree item properties dialog's OK on a database of the private MariaDB server that has
// stopped answering: the read of the collection lock meets a lost connection, and the user reads
// one box that says the changes were not saved and why; nothing is renamed.
#include "database_server/ServerDbSupport.h"
#include "tests/dialogs/TreeDlgTestSupport.h"

#include "core/texts/StrDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

using namespace servertest;

namespace {

// The texts of every message box shown while the call runs, each answered with its first button.
QStringList AnswerEveryBoxDuring(const std::function<void()>& call) {
    QStringList seen;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen << box->text();
        box->buttons().front()->click();
    });
    poll->start(10);
    call();
    delete poll;
    return seen;
}

struct ShortServerWaits {
    ShortServerWaits() { ODBC_Server::SetServerWaitsS(2, 2, 2); }
    ~ShortServerWaits() {
        ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, ODBC_Server::kServerReadWaitS,
                                     ODBC_Server::kServerWriteWaitS);
    }
};

} // namespace

class TreeDlgServer : public ServerDbTest {};

TEST_F(TreeDlgServer, OkOnAStoppedServerTellsInOneBoxThatTheChangesWereNotSaved) {
    {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        made->CloseDatabase();
    }
    const ShortServerWaits waits;
    auto db = NewObject();
    ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    ASSERT_EQ(db->SetOnlineDatabase(1), 1) << Reports();
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    ASSERT_NE(root, nullptr);
    auto* hall = new CBranch(db.get(), root, BRANCH_GENERAL);
    hall->SetName(QStringLiteral("Hall"));
    ASSERT_TRUE(db->StoreBranch(hall)) << Reports();
    root->InsertChildSorted(hall);
    const int hallId = hall->GetId();

    treetest::RecordingTreeHost host;
    std::vector<CBranch*> items{hall};
    CTreeDlg dialog(&host, items, 0);
    QStringList boxes;
    bool stillOpen = false;
    qint64 waitedMs = 0;
    sink.reports.clear();
    QPointer<QTimer> poll = modaltest::WhenModal([&](QWidget* modal) {
        if (modal != &dialog)
            return;
        modaltest::Item<QLineEdit>(&dialog, 1013)->setText(QStringLiteral("Renamed"));
        server->Pause();
        const auto start = std::chrono::steady_clock::now();
        boxes = AnswerEveryBoxDuring([&] {
            QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
        });
        waitedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        server->Resume();
        stillOpen = dialog.isVisible();
        treetest::SavePicture(&dialog, QStringLiteral("TreeDlgServer_NotSaved"));
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    if (poll)
        delete poll;
    server->Resume();
    EXPECT_LT(waitedMs, 15000);
    // The program's boxes and the database's reports (a box each in the program): one in all.
    QStringList told = boxes;
    for (const QString& report : sink.reports)
        told << report;
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString() << sink.Log();
    EXPECT_EQ(told[0], QString(g_strDb.ChangesNotSavedLost));
    EXPECT_TRUE(sink.Logged(QStringLiteral("Database lost connection"))) << sink.Log();
    EXPECT_TRUE(stillOpen);
    db->CloseDatabase();
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1").arg(hallId)),
              QStringList{QStringLiteral("Hall")});
}
