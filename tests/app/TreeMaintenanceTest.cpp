// The database tree's commands on the database's own switches and on the stored severities,
// run through the tree's dispatch and checked in the file after reopening.
#include "ModalDriver.h"
#include "TreeTestSupport.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbInfoXml.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"

#include <QThread>

using namespace treetest;
using modaltest::AnswerNextBox;
using modaltest::BoxSeen;

namespace {

// A back-end as a collector's database appears: an online lock can hold it, and the write of
// the information text can be made to fail.
class LockableDb : public DB_SQLite {
public:
    LockableDb() : DB_SQLite(QStringLiteral("Plant"), nullptr) {}
    int GetTypeId() override { return DB_SQLite::kTypeId + 1000; }
    bool ReadOnlineLock(QString& text) override {
        text = lock;
        return true;
    }
    int WriteInfoXml(const QString& xml) override { return failInfoWrite ? 0 : DB_SQLite::WriteInfoXml(xml); }
    QString lock;
    bool failInfoWrite = false;
};

std::unique_ptr<LockableDb> OpenLockable(const QString& file) {
    auto db = std::make_unique<LockableDb>();
    db->SetDatabaseFile(file);
    int code = 0;
    if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
        return nullptr;
    return db;
}

// Answers the message boxes in turn with the buttons of the list (a box's first button once
// the list is used up), recording each.
class BoxSequence {
public:
    explicit BoxSequence(std::vector<QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            seen.push_back({true, box->text(), box->windowTitle(), box->icon()});
            const size_t i = seen.size() - 1;
            QAbstractButton* button = i < m_answers.size() ? box->button(m_answers[i]) : nullptr;
            (button ? button : box->buttons().front())->click();
        });
        m_poll.start(5);
    }
    std::vector<BoxSeen> seen;

private:
    std::vector<QMessageBox::StandardButton> m_answers;
    QTimer m_poll;
    QPointer<QMessageBox> m_last;
};

// The information text as stored in the file.
struct StoredFlags {
    int32_t IsOnlineDb = -1, UseT516Cfg = -1, CanConvertDb = -1;
    double savedTime = 0;
};
StoredFlags StoredInfo(const QString& file) {
    XmlDbInfoParams params;
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(file);
    QString text;
    EXPECT_TRUE(db && db->ReadInfoXml(text));
    params.FromText(text);
    return {params.IsOnlineDb, params.UseT516Cfg, params.CanConvertDb, params.savedTime};
}

class TreeFlagsTest : public TreeWindowTest<CDBChild> {
protected:
    void Command(uint32_t id) { tree->OnCommand(int(id), 0); }
};

TEST_F(TreeFlagsTest, RegulatorToggleTwiceRestoresTheFlagAndStampsEachWrite) {
    const int before = StoredInfo(plant.path).UseT516Cfg;
    Command(34443);
    const StoredFlags first = StoredInfo(plant.path);
    EXPECT_EQ(first.UseT516Cfg, before ? 0 : 1);
    QThread::msleep(5);
    Command(34443);
    const StoredFlags second = StoredInfo(plant.path);
    EXPECT_EQ(second.UseT516Cfg, before);
    EXPECT_GT(second.savedTime, first.savedTime);
}

TEST_F(TreeFlagsTest, OnlineFlagAndLockCommands) {
    Command(33936);
    EXPECT_EQ(StoredInfo(plant.path).IsOnlineDb, 1);
    Command(33937);
    EXPECT_EQ(StoredInfo(plant.path).IsOnlineDb, 0);
    Command(33865);
    EXPECT_EQ(StoredInfo(plant.path).IsOnlineDb, 1);
    ASSERT_EQ(plant.db->WriteOnlineLock(QStringLiteral("collector")), 1);
    Command(33933);
    QString lock = QStringLiteral("x");
    ASSERT_TRUE(TreePlant::Open(plant.path)->ReadOnlineLock(lock));
    EXPECT_TRUE(lock.isEmpty());
}

TEST_F(TreeFlagsTest, ConversionCommandsShowTheirOutcome) {
    struct Case {
        uint32_t id;
        int stored;
        QString text;
    };
    for (const Case& c : {Case{34494, 0, g_strCommonDb.MsgDsbllDbConvDone},
                          Case{34493, 1, g_strCommonDb.MsgEnblDbConvDone}}) {
        BoxSeen seen;
        AnswerNextBox(seen, nullptr);
        Command(c.id);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(StoredInfo(plant.path).CanConvertDb, c.stored);
    }

    auto failing = OpenLockable(plant.path);
    ASSERT_TRUE(failing);
    failing->failInfoWrite = true;
    CDBTree other(failing->GetTreeRoot(), nullptr);
    BoxSeen seen;
    AnswerNextBox(seen, nullptr);
    other.OnCommand(34494, 0);
    EXPECT_EQ(seen.text, g_strCommon.MsgActionFailed);
    EXPECT_EQ(seen.caption, g_strCommon.Error);
    EXPECT_EQ(StoredInfo(plant.path).CanConvertDb, 1);
}

TEST_F(TreeFlagsTest, NewDataSavingSystemRefusedWhileCollectorHoldsTheLock) {
    ASSERT_EQ(plant.db->SetUseT516Config(1), 1);
    auto locked = OpenLockable(plant.path);
    ASSERT_TRUE(locked);
    locked->lock = QStringLiteral("collector on host");
    CDBTree other(locked->GetTreeRoot(), nullptr);
    BoxSequence boxes({QMessageBox::Yes, QMessageBox::Yes});
    other.OnCommand(34447, 0);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, g_strTreeAction.msgNewDatSavInfo);
    EXPECT_EQ(boxes.seen[1].text, g_strTreeAction.msgStopDatCollBfrCont);
    EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(StoredInfo(plant.path).UseT516Cfg, 1);
}

TEST_F(TreeFlagsTest, NewDataSavingSystemSetsDefaultsOfEveryCell) {
    ASSERT_EQ(plant.db->SetUseT516Config(1), 1);
    for (CDataCell* cell : {plant.overall, plant.specP1}) {
        cell->GetParams()->Regulator->saveIntervalSec = 60;
        ASSERT_TRUE(cell->InsertIntoDb());
    }
    BoxSequence boxes({QMessageBox::Yes, QMessageBox::Yes});
    Command(34447);
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[1].text, g_strTreeAction.msgSetNewDatSav);
    EXPECT_EQ(boxes.seen[2].text, g_strTreeAction.msgSetNewDatSavDone);
    EXPECT_EQ(StoredInfo(plant.path).UseT516Cfg, 0);
    std::unique_ptr<DB_SQLite> reopened = TreePlant::Open(plant.path);
    for (CDataCell* cell : {plant.overall, plant.specP1}) {
        CDataCell* stored = reopened->FindCell(cell->GetId());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->GetParams()->Regulator->saveIntervalSec, 21600);
    }
}

// The severity column of a table, by the sqlite3 tool; "" when it fails.
QString Sqlite(const QString& file, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
        return QString();
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

TEST_F(TreeFlagsTest, ResetSeverityIdsOfSelectedCells) {
    // Active limits and severity 0 keep 0; no data and 0 become -1; above 0 stays; a dynamic
    // cell with data and no active limits loses its own and its records' severity.
    auto pack = std::make_unique<LimitsPack>();
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->guid = QStringLiteral("pack-1");
    for (double limit : {1.0, 2.0})
        pack->limits.Add(new SDS_DOUBLE(limit));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(std::move(pack));
    plant.env->AdoptLimitPacks(packs);
    plant.env->SetSeverityId(0);
    ASSERT_TRUE(plant.env->InsertIntoDb());
    plant.wave->SetSeverityId(0);
    ASSERT_TRUE(plant.wave->InsertIntoDb());
    const int32_t overallLevel = plant.overall->GetSeverityId();
    ASSERT_GT(overallLevel, 0);
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    const QString records = QStringLiteral("SELECT MaxSeverityId FROM %1 WHERE CellId = %2;");
    const QString dynTable = plant.db->GetDynTableName(plant.spec1H);
    ASSERT_EQ(Sqlite(plant.path, QStringLiteral("UPDATE %1 SET MaxSeverityId = 3 WHERE CellId = %2;")
                                     .arg(dynTable)
                                     .arg(plant.spec1H->GetId())),
              QString());

    ExpandAll();
    tree->SelectItems({plant.env, plant.wave, plant.overall, plant.spec1H});
    Command(34445);

    const QString cellSql = QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;");
    EXPECT_EQ(Sqlite(plant.path, cellSql.arg(plant.env->GetId())), QStringLiteral("0"));
    EXPECT_EQ(Sqlite(plant.path, cellSql.arg(plant.wave->GetId())), QStringLiteral("-1"));
    EXPECT_EQ(Sqlite(plant.path, cellSql.arg(plant.overall->GetId())), QString::number(overallLevel));
    EXPECT_EQ(Sqlite(plant.path, cellSql.arg(plant.spec1H->GetId())), QStringLiteral("-1"));
    EXPECT_EQ(Sqlite(plant.path, records.arg(dynTable).arg(plant.spec1H->GetId())), QStringLiteral("-1"));
}

} // namespace
