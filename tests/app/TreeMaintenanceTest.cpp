// The database tree's commands on the database's own switches and on the stored severities,
// run through the tree's dispatch and checked in the file after reopening.
#include "ModalDriver.h"
#include "TreeTestSupport.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbInfoXml.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"

#include "controls/MeasIntervalDlg.h"
#include "core/CodeTexts.h"
#include "core/ProgramFolders.h"
#include "core/RegionalSettings.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ShellLauncher.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QThread>

#include <functional>

using namespace treetest;
using modaltest::AnswerNextBox;
using modaltest::BoxSeen;
using modaltest::ModalSteps;
using modaltest::PressOk;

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
}

// Each command on the database's flags whose save fails says so the same way, and neither the
// file nor the connection's copy changes.
TEST_F(TreeFlagsTest, FlagCommandsTellAFailedSave) {
    auto failing = OpenLockable(plant.path);
    ASSERT_TRUE(failing);
    failing->failInfoWrite = true;
    CDBTree other(failing->GetTreeRoot(), nullptr);
    const StoredFlags before = StoredInfo(plant.path);
    for (const uint32_t id : {34494u, 33936u, 34443u}) {
        SCOPED_TRACE(id);
        BoxSeen seen;
        AnswerNextBox(seen, nullptr);
        other.OnCommand(int(id), 0);
        EXPECT_EQ(seen.text, g_strDb.InfoNotSaved);
        EXPECT_EQ(seen.caption, g_strCommon.Warning);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        const StoredFlags stored = StoredInfo(plant.path);
        EXPECT_EQ(stored.CanConvertDb, before.CanConvertDb);
        EXPECT_EQ(stored.IsOnlineDb, before.IsOnlineDb);
        EXPECT_EQ(stored.UseT516Cfg, before.UseT516Cfg);
        EXPECT_EQ(failing->CanConvertDatabase(), before.CanConvertDb);
        EXPECT_EQ(failing->IsOnlineDatabase(), before.IsOnlineDb);
        EXPECT_EQ(failing->UsesT516Config(), before.UseT516Cfg);
    }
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
QString TreeMaintenanceSqlite(const QString& file, const QString& sql) {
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
    ASSERT_EQ(TreeMaintenanceSqlite(plant.path, QStringLiteral("UPDATE %1 SET MaxSeverityId = 3 WHERE CellId = %2;")
                                     .arg(dynTable)
                                     .arg(plant.spec1H->GetId())),
              QString());

    ExpandAll();
    tree->SelectItems({plant.env, plant.wave, plant.overall, plant.spec1H});
    Command(34445);

    const QString cellSql = QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;");
    EXPECT_EQ(TreeMaintenanceSqlite(plant.path, cellSql.arg(plant.env->GetId())), QStringLiteral("0"));
    EXPECT_EQ(TreeMaintenanceSqlite(plant.path, cellSql.arg(plant.wave->GetId())), QStringLiteral("-1"));
    EXPECT_EQ(TreeMaintenanceSqlite(plant.path, cellSql.arg(plant.overall->GetId())), QString::number(overallLevel));
    EXPECT_EQ(TreeMaintenanceSqlite(plant.path, cellSql.arg(plant.spec1H->GetId())), QStringLiteral("-1"));
    EXPECT_EQ(TreeMaintenanceSqlite(plant.path, records.arg(dynTable).arg(plant.spec1H->GetId())), QStringLiteral("-1"));
}

// The edit box of a one-value dialog: what it offered, the typed text (none: left as it is), OK.
std::function<void(QWidget*)> TreeMaintenanceTypeAndOk(int editId, const QString& typed, QString* shown = nullptr) {
    return [=](QWidget* modal) {
        auto* edit = modaltest::Item<QLineEdit>(modal, editId);
        ASSERT_NE(edit, nullptr);
        if (shown)
            *shown = edit->text();
        if (!typed.isNull()) {
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        PressOk(modal);
    };
}

constexpr int kOneParamEdit = 1384;
constexpr int kComboBox = 1400;

class TreeMaintenanceTest : public TreeWindowTest<CDBChild> {
protected:
    void Command(uint32_t id) { tree->OnCommand(int(id), 0); }
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        ExpandAll();
        tree->SelectItems(items);
    }
};

TEST_F(TreeMaintenanceTest, GroupRenamePatterns) {
    struct Case {
        QString typed; // null: the offered pattern
        std::vector<QString> names;
    };
    const std::vector<Case> cases{
        {QString(), {"Pump 1", "Pump 2", "Pump 3"}},
        {"P[%03d;7]", {"P007", "P008", "P009"}},
        {"50% [%d;1] %s", {"50% 1 %s", "50% 2 %s", "50% 3 %s"}},
        {"Spare", {"Spare", "Spare", "Spare"}},
    };
    const std::vector<CBranch*> points{plant.p1H, plant.p2V, plant.hit};
    for (const Case& c : cases) {
        for (CBranch* point : points) {
            point->SetName(QStringLiteral("Pump"));
            ASSERT_TRUE(point->InsertIntoDb());
        }
        Select({plant.p1H, plant.p2V, plant.hit});
        QString offered;
        ModalSteps steps({TreeMaintenanceTypeAndOk(kOneParamEdit, c.typed, &offered)});
        Command(34023);
        ASSERT_EQ(steps.done, 1u);
        EXPECT_EQ(offered, QStringLiteral("Pump [%d;1]"));
        std::unique_ptr<DB_SQLite> reopened = TreePlant::Open(plant.path);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(reopened->FindTreeItem(points[i]->GetId())->GetName(), c.names[i])
                << c.typed.toStdString();
    }
}

TEST_F(TreeMaintenanceTest, CopyIdsGroupsThousandsByTheUserLocale) {
    SetRegionalSettingsProvider([] {
        RegionalSettings settings = SystemRegionalSettings();
        settings.thousandSeparator = QStringLiteral(" ");
        return settings;
    });
    const int32_t savedA = plant.north->GetId(), savedB = plant.pump->GetId();
    plant.north->SetId(7);
    plant.pump->SetId(1000);
    Select({plant.north, plant.pump});
    BoxSeen seen;
    AnswerNextBox(seen, nullptr);
    Command(34456);
    plant.north->SetId(savedA);
    plant.pump->SetId(savedB);
    SetRegionalSettingsProvider({});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7, 1 000"));
    EXPECT_EQ(seen.text, QStringLiteral("The following ID was copied to the clipboard:: 7, 1 000"));
}

TEST_F(TreeMaintenanceTest, ChangeInstrumentRewritesValuesAndRecordHeaders) {
    const auto stored = [this] {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        std::vector<int> codes;
        std::vector<MeasValue> values;
        EXPECT_TRUE(db->ReadStaticValues(db->FindCell(plant.overall->GetId()), values));
        for (const MeasValue& v : values)
            codes.push_back(GetMeasValueUnitCode(v));
        auto* spectrum = dynamic_cast<CDataCellDynamic*>(db->FindCell(plant.spec1H->GetId()));
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t n = 0;
        EXPECT_TRUE(spectrum && spectrum->GetRecordIndex(entries, n, nullptr, 0, 100));
        for (uint64_t i = 0; i < n; ++i)
            codes.push_back(entries[i].Header.Instrument);
        return codes;
    };
    Select({plant.p1H});
    QStringList offered;
    ModalSteps chosen({[&](QWidget* modal) {
        auto* combo = modaltest::Item<QComboBox>(modal, kComboBox);
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        EXPECT_EQ(combo->currentIndex(), -1);
        combo->setCurrentIndex(combo->findText(GetInstrumentTypeText(6)));
        PressOk(modal);
    }});
    Command(33524);
    EXPECT_EQ(offered.size(), 11);
    EXPECT_FALSE(offered.contains(GetInstrumentTypeText(0)));
    EXPECT_EQ(stored(), (std::vector<int>{6, 6, 6, 6}));

    Select({plant.p1H});
    ModalSteps none({PressOk});
    Command(33524);
    EXPECT_EQ(stored(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TreeMaintenanceTest, SetChannelsFromWrapsAfterSixteen) {
    // 1H and W1 own their sensor, Hit inherits the machine's.
    Select({plant.p1H, plant.p2V, plant.hit, plant.w1});
    ModalSteps steps({TreeMaintenanceTypeAndOk(kOneParamEdit, QStringLiteral("15"))});
    Command(33959);
    ASSERT_EQ(steps.done, 1u);
    std::unique_ptr<DB_SQLite> reopened = TreePlant::Open(plant.path);
    std::vector<int32_t> channels;
    for (CBranch* point : {plant.p1H, plant.p2V, plant.hit, plant.w1}) {
        ChannelSensorRec block[6];
        ASSERT_TRUE(reopened->FindTreeItem(point->GetId())->GetChannelSensors(block, true));
        channels.push_back(GetChannelSensorSlot(block, 1)->Channel);
    }
    EXPECT_EQ(channels, (std::vector<int32_t>{14, 15, 0, 1}));
    ChannelSensorRec machine[6];
    ASSERT_TRUE(reopened->FindTreeItem(plant.pump->GetId())->GetChannelSensors(machine, true));
    EXPECT_EQ(GetChannelSensorSlot(machine, 1)->Channel, 2);
}

TEST_F(TreeMaintenanceTest, SortChildrenByCharacterCodes) {
    CBranch* group = plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("Group"));
    std::vector<CBranch*> children;
    for (const char* name : {"b", "B", "a"})
        children.push_back(plant.AddBranch(group, BRANCH_GENERAL, QString::fromLatin1(name)));
    tree->ReloadRows();
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(group));
    Command(33893);
    std::unique_ptr<DB_SQLite> reopened = TreePlant::Open(plant.path);
    CBranch* stored = reopened->FindTreeItem(group->GetId());
    ASSERT_EQ(stored->GetChildCount(), 3u);
    QStringList names;
    for (uint64_t i = 0; i < stored->GetChildCount(); ++i)
        names << stored->GetChild(i)->GetName();
    EXPECT_EQ(names, (QStringList{"B", "a", "b"}));
    // The rows follow the new order.
    EXPECT_LT(tree->RowOfItem(children[1]), tree->RowOfItem(children[2]));
    EXPECT_LT(tree->RowOfItem(children[2]), tree->RowOfItem(children[0]));
}

TEST_F(TreeMaintenanceTest, MeasIntervalNeverAndTwoWeeks) {
    plant.overall->SetIntervalType(3);
    plant.overall->SetInterval(5);
    plant.overall->SetToRoute(1);
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    const auto stored = [this] {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        CDataCell* cell = db->FindCell(plant.overall->GetId());
        return std::vector<int32_t>{cell->GetIntervalType(), cell->GetInterval(), cell->GetToRoute()};
    };
    Select({plant.overall});
    ModalSteps never({[](QWidget* modal) {
        auto* dlg = dynamic_cast<CIntervalDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        modaltest::ClickIndicator(dlg->m_Never);
        PressOk(modal);
    }});
    Command(34354);
    EXPECT_EQ(stored(), (std::vector<int32_t>{3, 5, 2}));

    ModalSteps weeks({[](QWidget* modal) {
        auto* dlg = dynamic_cast<CIntervalDlg*>(modal);
        ASSERT_NE(dlg, nullptr);
        modaltest::ClickIndicator(dlg->m_Interval);
        dlg->m_Count->setText(QStringLiteral("2"));
        dlg->m_Unit->setCurrentIndex(1);
        PressOk(modal);
    }});
    Command(34354);
    EXPECT_EQ(stored(), (std::vector<int32_t>{2, 2, 1}));
}

// A wide-band value cell that counts its evaluations.
class CountingCell : public CDataCellWideband {
public:
    using CDataCellWideband::CDataCellWideband;
    bool EvaluateAlarms(I_InfoWnd* progress, double from, double to) override {
        ++evaluations;
        return CDataCellWideband::EvaluateAlarms(progress, from, to);
    }
    int evaluations = 0;
};

TEST_F(TreeMaintenanceTest, ForceEvaluationEvaluatesEachCellOfTheMachineOnce) {
    std::vector<CountingCell*> cells;
    for (CBranch* point : {plant.w1, plant.w3}) {
        auto* cell = new CountingCell(plant.db.get(), point);
        cell->SetName(QStringLiteral("Counted"));
        point->InsertChildSorted(cell);
        ASSERT_TRUE(plant.db->AddCell(cell));
        cells.push_back(cell);
    }
    tree->ReloadRows();
    Select({plant.fan});
    Command(33262);
    for (CountingCell* cell : cells)
        EXPECT_EQ(cell->evaluations, 1);
}

class RecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        calls << (QStringList{program} + arguments);
        return true;
    }
    int Run(const QString& program, const QStringList& arguments, int) override {
        calls << (QStringList{program} + arguments);
        return 0;
    }
    QList<QStringList> calls;
};

TEST_F(TreeMaintenanceTest, TreeStructureTextOfExpandedRowsInTheProgramsTempFolder) {
    RecordingLauncher launcher;
    platform::IShellLauncher* previous = platform::SetShellLauncher(&launcher);
    ExpandAll();
    tree->CollapseItem(plant.fan, false);
    tree->CollapseItem(plant.south, false);
    Command(34155);
    platform::SetShellLauncher(previous);

    const QString path = QDir(GetTempFolder()).filePath(QStringLiteral("_treeStruct.txt"));
    EXPECT_EQ(CDBTree::TreeStructureFilePath(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xff\xfe"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QString expected = QStringLiteral(
        "Plant\r\n   North\r\n      Pump\r\n         1H\r\n            Overall\r\n            Spectrum\r\n"
        "            Wave\r\n            Record\r\n         2V\r\n            Orbit\r\n            "
        "Spectrum\r\n"
        "         Hit\r\n            Bump\r\n      Fan\r\n   South\r\n");
    EXPECT_EQ(text, expected);
    ASSERT_FALSE(launcher.calls.isEmpty());
    EXPECT_TRUE(launcher.calls.front().join(QLatin1Char(' ')).contains(path));
}

TEST_F(TreeMaintenanceTest, SmallCommands) {
    BoxSeen seen;
    AnswerNextBox(seen, nullptr);
    Command(34018);
    EXPECT_EQ(seen.text, QStringLiteral("Unsupported function"));
    EXPECT_EQ(seen.caption, QStringLiteral("Orvex"));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    tree->clearFocus();
    ASSERT_FALSE(tree->hasFocus());
    Command(32789);
    EXPECT_TRUE(tree->hasFocus());
}

} // namespace
