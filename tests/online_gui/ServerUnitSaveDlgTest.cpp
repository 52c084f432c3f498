// The units dialog's OK on a database of the private MariaDB server while another workstation
// holds the information table (LOCK TABLES ... WRITE): the save gives up within the program's
// own bound, says so in one warning, the dialog stays open with what was typed, and nothing of
// the save is stored; OK again once the table is free saves it all.
#include "database_server/ServerDbSupport.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "online/gui/OnlineUnitListDlgBase.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <functional>
#include <vector>

using namespace servertest;

namespace {

// No unit listens there: the dialog's units stay disconnected.
const QString kNoUnitAddress = QStringLiteral("127.254.254.1");

// The units dialog with the edit dialog's answer given by the test.
class AnsweredInstrumentsDlg : public COnlineInstrumentsDlg {
public:
    using COnlineInstrumentsDlg::COnlineInstrumentsDlg;
    bool RunEditDialog(bool, const QString&, OnlineInstrEditValues& values) override {
        values = answer;
        return true;
    }
    void Show() {
        Create(nullptr);
        show();
    }
    OnlineInstrEditValues answer;
};

void PressButton(QWidget* dlg, int id) {
    auto* button = qobject_cast<QPushButton*>(static_cast<platform::ui::Dialog*>(dlg)->GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class ServerUnitSaveDlg : public ServerDbTest {
protected:
    void TearDown() override {
        if (server && server->IsRunning())
            server->Admin({QStringLiteral("SET GLOBAL lock_wait_timeout = DEFAULT")});
        ServerDbTest::TearDown();
    }

    // The test's database, connected and its tree loaded; null when it could not be.
    std::unique_ptr<DB_MySql> LoadedDatabase(LoggingSink& reports) {
        auto db = ServerDbObject(server->Port(), dbName, &reports);
        int code = 1;
        if (!db->Connect(nullptr, nullptr) || !db->CheckAndLoad(&code, nullptr))
            return nullptr;
        return db;
    }

    // Each stored unit as "<id> <name>".
    QStringList StoredUnits() {
        return Column(
            QStringLiteral("SELECT CONCAT(ID, ' ', SUBSTRING_INDEX(SUBSTRING_INDEX(Params, '<Name>', -1), "
                           "'</Name>', 1)) FROM Tbl_OnlineUnits ORDER BY ID"));
    }
};

TEST_F(ServerUnitSaveDlg, OkUnderATableLockSaysSoKeepsTheDialogAndStoresNothing) {
    // Only so that a save without a bound of its own comes back at all.
    ASSERT_TRUE(server->Admin({QStringLiteral("SET GLOBAL lock_wait_timeout = 25")}));
    {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        made->CloseDatabase();
    }
    // The other workstation's unit.
    auto other = NewObject();
    ASSERT_TRUE(other->Connect(nullptr, nullptr)) << Reports();
    ASSERT_TRUE(other->GetOnlineUnitManager()->AddOrUpdateUnit(
        QString(), QStringLiteral("Other unit"), 1, kNoUnitAddress, 1, 1, QString(), 0, QString()));
    ASSERT_TRUE(other->GetOnlineUnitManager()->SaveAll()) << Reports();
    other->CloseDatabase();
    const QStringList before = StoredUnits();
    ASSERT_EQ(before.size(), 1);

    LoggingSink ours;
    auto db = LoadedDatabase(ours);
    ASSERT_NE(db, nullptr) << ours.Log();
    AnsweredInstrumentsDlg dlg(db.get(), 1);
    dlg.Show();
    ASSERT_EQ(dlg.GetModel()->rowCount(), 1);
    // The other unit deleted, a new one added.
    dlg.SelectRow(0);
    ASSERT_NO_FATAL_FAILURE(PressButton(&dlg, onlinegui::IDC_DELETE));
    dlg.answer.name = QStringLiteral("New unit");
    dlg.answer.netId = kNoUnitAddress;
    ASSERT_NO_FATAL_FAILURE(PressButton(&dlg, onlinegui::IDC_ADD));
    ASSERT_EQ(dlg.GetModel()->rowCount(), 1);

    auto holder = NewObject();
    ASSERT_TRUE(holder->Connect(nullptr, nullptr)) << Reports();
    ASSERT_EQ(holder->SqlExecute(QStringLiteral("LOCK TABLES Tbl_Info WRITE")), 1) << Reports();
    ours.reports.clear();
    const auto start = std::chrono::steady_clock::now();
    const modaltest::BoxSeen seen = modaltest::AnswerBoxDuring([&] { PressButton(&dlg, onlinegui::IDC_OK); });
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(waitedMs, 15000);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QString(g_strT516InstrDlg.Msg_UnitsNotSavedBusy));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    // No driver box; the records and what was not saved went to the log.
    EXPECT_TRUE(ours.reports.empty()) << ours.Log();
    EXPECT_TRUE(ours.Logged(QStringLiteral("Plant: ") + g_strT516InstrDlg.Msg_UnitsNotSavedBusy))
        << ours.Log();
    EXPECT_TRUE(ours.Logged(QStringLiteral("Msg stmt 1"))) << ours.Log();

    // Still open with what was typed.
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(dlg.GetModel()->rowCount(), 1);
    EXPECT_EQ(dlg.GetModel()->index(0, 2).data().toString(), QStringLiteral("New unit"));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    const QImage picture = dlg.grab().toImage();
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/ServerUnitSaveDlg_NotSaved.png"));
    // The row's name is drawn: dark text pixels in the name cell.
    QTreeView* list = dlg.GetList();
    const QRect cell = list->visualRect(dlg.GetModel()->index(0, 2));
    const QRect inDialog(list->viewport()->mapTo(&dlg, cell.topLeft()), cell.size());
    const qreal ratio = picture.devicePixelRatio();
    int dark = 0;
    for (int y = inDialog.top(); y <= inDialog.bottom(); ++y)
        for (int x = inDialog.left(); x <= inDialog.right(); ++x)
            dark += qGray(picture.pixel(int(x * ratio), int(y * ratio))) < 96;
    EXPECT_GT(dark, 10);

    // The other workstation's unit as it was, and no new one.
    ASSERT_EQ(holder->SqlExecute(QStringLiteral("UNLOCK TABLES")), 1) << Reports();
    EXPECT_EQ(StoredUnits(), before);

    // OK again with the table free: the deletion and the new unit are stored, the dialog ends.
    const modaltest::BoxSeen none = modaltest::AnswerBoxDuring([&] { PressButton(&dlg, onlinegui::IDC_OK); });
    EXPECT_FALSE(none.shown) << none.text.toStdString();
    EXPECT_FALSE(dlg.isVisible());
    const QStringList after = StoredUnits();
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].endsWith(QStringLiteral(" New unit"))) << after[0].toStdString();
    holder->CloseDatabase();
    db->CloseDatabase();
}

namespace {

// Every message box shown while the call runs, each answered with its first button.
std::vector<modaltest::BoxSeen> AnswerEveryBoxDuring(const std::function<void()>& call) {
    std::vector<modaltest::BoxSeen> seen;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
        box->buttons().front()->click();
    });
    poll->start(10);
    call();
    delete poll;
    return seen;
}

} // namespace

// OK on a server that has stopped answering: the read of the stored units and the save meet a
// lost connection, and the user reads one box that says the units were not saved and why.
TEST_F(ServerUnitSaveDlg, OkOnAStoppedServerTellsInOneBoxThatTheUnitsWereNotSaved) {
    {
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        made->CloseDatabase();
    }
    struct ShortWaits {
        ShortWaits() { ODBC_Server::SetServerWaitsS(2, 2, 2); }
        ~ShortWaits() {
            ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, ODBC_Server::kServerReadWaitS,
                                         ODBC_Server::kServerWriteWaitS);
        }
    } shortWaits;
    LoggingSink ours;
    auto db = LoadedDatabase(ours);
    ASSERT_NE(db, nullptr) << ours.Log();
    AnsweredInstrumentsDlg dlg(db.get(), 1);
    dlg.Show();
    dlg.answer.name = QStringLiteral("New unit");
    dlg.answer.netId = kNoUnitAddress;
    ASSERT_NO_FATAL_FAILURE(PressButton(&dlg, onlinegui::IDC_ADD));
    ASSERT_EQ(dlg.GetModel()->rowCount(), 1);

    ours.reports.clear();
    std::vector<modaltest::BoxSeen> boxes;
    {
        server->Pause();
        struct Resumed {
            odbctest::MariaDbServer* server;
            ~Resumed() { server->Resume(); }
        } resumed{server};
        const auto start = std::chrono::steady_clock::now();
        boxes = AnswerEveryBoxDuring([&] { PressButton(&dlg, onlinegui::IDC_OK); });
        EXPECT_LT(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count(),
            15000);
    }
    // The program's boxes and the database's reports (a box each in the program): one in all.
    std::vector<QString> told;
    for (const modaltest::BoxSeen& box : boxes)
        told.push_back(box.text);
    for (const QString& report : ours.reports)
        told.push_back(report);
    ASSERT_EQ(told.size(), 1u) << [&] {
        std::string all;
        for (const QString& t : told)
            all += "\n  [" + t.toStdString() + "]";
        return all + ours.Log();
    }();
    EXPECT_EQ(told[0], QString(g_strT516InstrDlg.Msg_UnitsNotSavedLost));
    EXPECT_TRUE(ours.Logged(QStringLiteral("Database lost connection"))) << ours.Log();
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
    db->CloseDatabase();
    EXPECT_TRUE(StoredUnits().isEmpty());
}
