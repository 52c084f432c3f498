// The record list's commands on real database files: adding with the proposed time, value and
// speed, the copied time (read back by a second process), deleting, editing speeds, values and
// records, the instrument and time changes, generated times and opening a file item.
#include "DataListTestSupport.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "controls/OneParamComboDlg.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "database/Progress.h"
#include "dialogs/EditValueDlg.h"
#include "dialogs/SystemTimeClipboard.h"
#include "dialogs/cell/EditImgDlg.h"
#include "settings/UserGlobalSettings.h"
#include "support/ModalDriver.h"
#include "support/RecordingShellLauncher.h"
#include "tests/model/CellTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>

#include <atomic>
#include <cmath>
#include <thread>

using namespace datalisttest;
using modaltest::BoxSeen;
using modaltest::Item;
using modaltest::ModalSteps;
using modaltest::PressOk;

namespace {

// The database window as far as the list's commands reach it, counted.
class CountingOwner : public CDBChild {
public:
    int treeRepaints = 0;
    std::vector<CDataCell*> reloaded;
    void InvalidateTree(bool force) override { treeRepaints += force ? 1 : 0; }
    void ReloadGraphsOfCell(CDataCell* cell) override { reloaded.push_back(cell); }
};

// Runs sqlite3 on the file; true when it succeeded.
bool Sql(const QString& file, const QString& statement) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, statement});
    return sqlite.waitForFinished(10000) && sqlite.exitCode() == 0;
}

// Makes every update or delete of the tables whose names match fail.
bool Refuse(const QString& file, const QString& tableLike, const QString& what, const QString& when = {}) {
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%1';")
                   .arg(tableLike)});
    if (!sqlite.waitForFinished(10000))
        return false;
    const QStringList tables =
        QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QString sql;
    int n = 0;
    for (const QString& table : tables)
        sql +=
            QStringLiteral(
                "CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                .arg(++n)
                .arg(what, table, when);
    return !tables.isEmpty() && Sql(file, sql);
}

// The static values of the cell as a second connection reads them from the file.
std::vector<MeasValue> DataListCommandsStoredValues(const QString& file, int32_t cellId) {
    DB_SQLite prototype(QString(), nullptr);
    std::unique_ptr<DB_SQLite> db(dynamic_cast<DB_SQLite*>(prototype.CreateFromFile(nullptr, "again", file)));
    int code = 0;
    std::vector<MeasValue> out;
    if (!db || !db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
        return out;
    std::vector<I_TreeItem*> open{db->GetTreeRoot()};
    while (!open.empty()) {
        I_TreeItem* item = open.back();
        open.pop_back();
        if (auto* cell = dynamic_cast<CDataCellStatic*>(item); cell && cell->GetId() == cellId) {
            cell->GetStaticValues(out, 0);
            return out;
        }
        for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
            open.push_back(item->GetChild(i));
    }
    return out;
}

class DataListCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSpeed = g_UserGlobalSettings.Speed;
        g_UserGlobalSettings.Speed = k220::UnitHz;
        QGuiApplication::clipboard()->clear();
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_Plant.folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        // The worker on a thread while this thread keeps its events going, as under the
        // program's progress dialog.
        SetProgressRunner([this](CProgress&, ProgressJob& job) {
            progressTitles << job.title;
            std::atomic<bool> done{false};
            std::thread worker([&] {
                job.worker(&job);
                done = true;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            worker.join();
        });
        ShowList(m_List, m_Parent, 500, 300);
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        g_UserAccounts = CUserAccounts();
        g_UserGlobalSettings.Speed = m_SavedSpeed;
        QGuiApplication::clipboard()->clear();
    }

    // A static cell with values 1, 2, ... at 10, 20, ... seconds, speed 10 Hz and more.
    CDataCellStatic* StaticCell(int count) {
        auto* cell = m_Plant.AddCell<CDataCellWideband>("static");
        cell->SetUnit(k220::UnitMmPerS);
        std::vector<MeasValue> values;
        for (int i = 0; i < count; ++i) {
            MeasValue v = Value(At(10.0 * (i + 1)), 1.0 + i);
            SetMeasValueSpeed(v, 10.0 + i);
            values.push_back(v);
        }
        m_Plant.Store(cell, values);
        m_List.SetCell(cell, true);
        return cell;
    }
    void Select(const std::vector<int>& rows) {
        ClearListSelection(&m_List);
        SelectListItems(&m_List, rows);
    }
    // The command run with the steps on the modal windows it opens.
    void RunWith(int id, std::vector<std::function<void(QWidget*)>> steps) {
        ModalSteps driver(std::move(steps));
        m_List.OnCommand(id);
    }

    k220::PhysicalUnit m_SavedSpeed{};
    QStringList progressTitles;
    PlantDb m_Plant;
    CountingOwner m_Owner;
    QWidget m_Parent;
    CLBDataList m_List{&m_Owner};
};

} // namespace

TEST_F(DataListCommandsTest, InsertProposesNowARowsMinuteLaterOrTheCopiedTime) {
    CDataCellStatic* cell = StaticCell(2);
    // The value stored since the last look, read back from the file.
    std::vector<MeasValue> seen = DataListCommandsStoredValues(m_Plant.path, cell->GetId());
    const auto added = [&] {
        std::vector<MeasValue> now = DataListCommandsStoredValues(m_Plant.path, cell->GetId());
        EXPECT_EQ(now.size(), seen.size() + 1);
        MeasValue found{};
        for (const MeasValue& v : now)
            if (std::none_of(seen.begin(), seen.end(), [&v](const MeasValue& o) { return o.time == v.time; }))
                found = v;
        seen = now;
        return found;
    };
    // No row selected: now, value 1 and no speed.
    ClearListSelection(&m_List);
    const double before = std::floor(GetLocalTimeMs() / 1000) * 1000;
    RunWith(CLBDataList::ID_DATALIST_ADD, {PressOk});
    MeasValue v = added();
    EXPECT_GE(FileTimeToMs(v.time), before);
    EXPECT_LE(FileTimeToMs(v.time), GetLocalTimeMs() + 1000);
    EXPECT_DOUBLE_EQ(v.value1, 1.0);
    EXPECT_FALSE(HasMeasValueSpeed(v));
    EXPECT_EQ(m_Owner.treeRepaints, 1);
    EXPECT_EQ(m_Owner.reloaded, std::vector<CDataCell*>{cell});
    EXPECT_TRUE(progressTitles.isEmpty()); // no active limits

    // The row at 10 s selected: 70 s, its value and its speed.
    m_List.SelectTime(At(10));
    RunWith(CLBDataList::ID_DATALIST_ADD, {PressOk});
    v = added();
    EXPECT_DOUBLE_EQ(FileTimeToMs(v.time), At(70));
    EXPECT_DOUBLE_EQ(v.value1, 1.0);
    EXPECT_DOUBLE_EQ(v.speed, 10.0);
    // The list shows the new value selected.
    double selected = 0;
    ASSERT_TRUE(m_List.GetFirstSelectedTime(selected));
    EXPECT_DOUBLE_EQ(selected, At(70));

    // After Ctrl+C on the row at 20 s, Insert on the row at 10 s proposes 20 s (the value
    // there gone meanwhile, so that the time is free).
    m_List.SelectTime(At(20));
    BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    QTest::keyClick(&m_List, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(box.shown);
    std::vector<MeasValue> kept;
    for (const MeasValue& old : seen)
        if (FileTimeToMs(old.time) != At(20))
            kept.push_back(old);
    m_Plant.Store(cell, kept);
    seen = kept;
    m_List.Refresh();
    m_List.SelectTime(At(10));
    RunWith(CLBDataList::ID_DATALIST_ADD, {PressOk});
    v = added();
    EXPECT_DOUBLE_EQ(FileTimeToMs(v.time), At(20));
    EXPECT_DOUBLE_EQ(v.value1, 1.0);
}

TEST_F(DataListCommandsTest, CtrlCPutsTheTimeAndItsTextAndASecondProcessPastesIt) {
    StaticCell(3);
    const double t = At(20) + 250;
    MeasValue extra = Value(t, 9);
    auto* cell = dynamic_cast<CDataCellStatic*>(m_List.GetCell());
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetStaticValues(values, 0));
    values.push_back(extra);
    m_Plant.Store(cell, values);
    m_List.Refresh();
    m_List.SelectTime(t);

    BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr);
    m_List.setFocus();
    QTest::keyClick(&m_List, Qt::Key_C, Qt::ControlModifier);
    const SYSTEMTIME st = MsToSystemTime(t);
    const QString text = FormatSystemTime(st, false);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.text, FormatString(g_strCommon.msgCopyDateTime, text));
    EXPECT_EQ(box.caption, g_strCommon.Info);
    EXPECT_EQ(box.icon, QMessageBox::Information);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray bytes = data->data(QString::fromLatin1(kSystemTimeMimeType));
    ASSERT_EQ(bytes.size(), 16);
    EXPECT_EQ(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8), 2024); // little-endian year
    EXPECT_EQ(uint8_t(bytes[14]) | (uint8_t(bytes[15]) << 8), 250);
    EXPECT_EQ(data->text(), text);

    // Another instance gets the clipboard's formats as the desktop hands them over.
    QByteArray offered;
    for (const QString& format : data->formats())
        offered += format.toUtf8() + '\t' + data->data(format).toBase64() + '\n';
    QProcess probe;
    probe.start(QStringLiteral(ORVEX_CLIPBOARD_TIME_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(10000));
    probe.write(offered);
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
              QStringLiteral("2024-03-01 00:00:20.250"));

    // Two rows selected copy nothing.
    QGuiApplication::clipboard()->clear();
    Select({0, 1});
    m_List.CopySelectedTime();
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!after || !after->hasFormat(QString::fromLatin1(kSystemTimeMimeType)));
}

TEST_F(DataListCommandsTest, DeleteRemovesTheSelectedValuesOfASortedListAndEvaluatesOnlyWithLimits) {
    CDataCellStatic* cell = StaticCell(6);
    // Values 1..6 by Value descending: rows 0..5 hold 6..1. Rows 1, 2 and 4 are the values 5, 4, 2.
    m_List.OnColumnClick(2);
    ASSERT_EQ(m_List.GetRows()[1].value1, 5.0);
    Select({1, 2, 4});
    BoxSeen box;
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    m_List.OnCommand(CLBDataList::ID_DATALIST_DELETE);
    EXPECT_EQ(box.text, g_strCommon.msgReallyDelete);
    std::vector<double> left;
    for (const MeasValue& v : DataListCommandsStoredValues(m_Plant.path, cell->GetId()))
        left.push_back(v.value1);
    EXPECT_EQ(left, (std::vector<double>{1, 3, 6}));
    EXPECT_TRUE(progressTitles.isEmpty());
    EXPECT_EQ(m_List.GetRows().size(), 3u);

    // "No" keeps everything.
    Select({0});
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::No);
    m_List.OnCommand(CLBDataList::ID_DATALIST_DELETE);
    EXPECT_EQ(DataListCommandsStoredValues(m_Plant.path, cell->GetId()).size(), 3u);

    // With limits the evaluation runs, and the list is refilled even when the delete fails.
    const std::vector<SeverityRec> levels = m_Plant.db->GetSeverityLevels();
    LimPackVect packs;
    packs.limVect.Add(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0}, {levels[0].Id, levels[2].Id}).release());
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    ASSERT_TRUE(cell->HasActiveLimits());
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetStaticValues(values, 0));
    values.push_back(Value(At(100), 7)); // behind the list's back
    m_Plant.Store(cell, values);
    ASSERT_TRUE(Refuse(m_Plant.path, QStringLiteral("Tbl_Cell_Stat%"), QStringLiteral("UPDATE")));
    ASSERT_TRUE(Refuse(m_Plant.path, QStringLiteral("Tbl_Cell_Stat%"), QStringLiteral("DELETE")));
    Select({0});
    modaltest::AnswerNextBox(box, nullptr, QMessageBox::Yes);
    m_List.OnCommand(CLBDataList::ID_DATALIST_DELETE);
    EXPECT_EQ(progressTitles, QStringList{g_strCommon.Evaluation});
    EXPECT_EQ(DataListCommandsStoredValues(m_Plant.path, cell->GetId()).size(), 4u);
    EXPECT_EQ(m_List.GetRows().size(), 4u);
}

TEST_F(DataListCommandsTest, EditingTheSpeedOfSeveralValuesKeepsTheirValuesAndTimes) {
    CDataCellStatic* cell = StaticCell(4);
    Select({1, 2});
    RunWith(CLBDataList::ID_DATALIST_EDIT, {[](QWidget* w) {
                auto* box = Item<QCheckBox>(w, 115);
                ASSERT_NE(box, nullptr);
                modaltest::ClickIndicator(box);
                modaltest::ClickIndicator(box);
                auto* edit = Item<QLineEdit>(w, 116);
                edit->selectAll();
                edit->del();
                QTest::keyClicks(edit, QStringLiteral("33"));
                PressOk(w);
            }});
    const std::vector<MeasValue> values = DataListCommandsStoredValues(m_Plant.path, cell->GetId());
    ASSERT_EQ(values.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(values[i].value1, 1.0 + double(i));
        EXPECT_DOUBLE_EQ(FileTimeToMs(values[i].time), At(10.0 * double(i + 1)));
        EXPECT_DOUBLE_EQ(values[i].speed, i == 1 || i == 2 ? 33.0 : 10.0 + double(i));
    }
}

TEST_F(DataListCommandsTest, EnterOnACentreLineValueOpensTheValueDialog) {
    auto* centre = m_Plant.AddCell<CDataCellCL>("centre");
    MeasValue cl = Value(At(1), 0.5);
    SetMeasValueType(cl, 3);
    SetMeasValueComponent(cl, 1, 0.25);
    m_Plant.Store(centre, {cl});
    m_List.SetCell(centre, true);
    Select({0});
    QString caption;
    ModalSteps steps({[&](QWidget* w) {
        caption = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    }});
    m_List.setFocus();
    QTest::keyClick(&m_List, Qt::Key_Return);
    EXPECT_EQ(caption, g_strCommon.EditData);
}

TEST_F(DataListCommandsTest, ARecordsTimeAndSpeedChangeTogetherAndAFailedTimeChangeWritesNothingMore) {
    auto* spectrum = m_Plant.AddCell<CDataCellSpec>("spectrum");
    const int32_t id = m_Plant.StoreSpectrum(spectrum, 10, 20.0, 0, 0);
    const auto edit = [this](int hour, const QString& speed) {
        m_List.SetCell(m_List.GetCell(), true);
        Select({0});
        RunWith(CLBDataList::ID_DATALIST_EDIT, {[=](QWidget* w) {
                    w->findChild<QTimeEdit*>()->setTime(QTime(hour, 0, 0));
                    // The speed is the last item.
                    QLineEdit* box =
                        w->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).last();
                    box->selectAll();
                    box->del();
                    QTest::keyClicks(box, speed);
                    PressOk(w);
                }});
    };
    const auto stored = [&] {
        DynRecordHeader hdr{};
        spectrum->ResetDataCache(-1); // the index read again from the file
        EXPECT_TRUE(spectrum->ReadRecordInfo(id, hdr));
        return hdr;
    };
    m_List.SetCell(spectrum, true);
    edit(1, QStringLiteral("40"));
    DynRecordHeader hdr = stored();
    EXPECT_DOUBLE_EQ(hdr.Speed, 40.0);
    EXPECT_EQ(MsToSystemTime(FileTimeToMs(hdr.Time)).wHour, 1);

    ASSERT_TRUE(Refuse(m_Plant.path, QStringLiteral("Tbl_Cell_Dyn%"), QStringLiteral("UPDATE"),
                       QStringLiteral("WHEN NEW.Time <> OLD.Time")));
    edit(2, QStringLiteral("50"));
    hdr = stored();
    EXPECT_DOUBLE_EQ(hdr.Speed, 40.0);
    EXPECT_EQ(MsToSystemTime(FileTimeToMs(hdr.Time)).wHour, 1);
}

TEST_F(DataListCommandsTest, DateTimeTakesSixOrSevenNumbers) {
    auto* spectrum = m_Plant.AddCell<CDataCellSpec>("spectrum");
    int32_t id = 0;
    DynSample s[2] = {{1.f, 0}, {2.f, 1}};
    ASSERT_TRUE(
        spectrum->StoreDynRecordValues(id, MsToFileTime(At(10) + 125), 2, 1.0, DBL_MAX, 0, 0, s, 1.f, 0, 0));
    m_List.SetCell(spectrum, true);
    struct Case {
        const char* typed;
        double expected;
    };
    SYSTEMTIME later{};
    later.wYear = 2025;
    later.wMonth = 6;
    later.wDay = 7;
    later.wHour = 8;
    later.wMinute = 9;
    later.wSecond = 10;
    const double laterMs = SystemTimeToMs(later);
    const Case cases[] = {
        {"2025-06-07 08:09:10", laterMs + 125},
        {"2025/6/7 8:9:10.250", laterMs + 250},
        {"2026.1.2", laterMs + 250},
        {"2025/2/30 1:2:3", laterMs + 250},
    };
    QString proposed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Select({0});
        RunWith(CLBDataList::ID_DATALIST_CHANGE_TIME, {[&](QWidget* w) {
                    proposed = w->findChild<QLineEdit*>()->text();
                    auto* edit = w->findChild<QLineEdit*>();
                    edit->selectAll();
                    edit->del();
                    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                    PressOk(w);
                }});
        DynRecordHeader hdr{};
        ASSERT_TRUE(spectrum->ReadRecordInfo(id, hdr));
        EXPECT_DOUBLE_EQ(FileTimeToMs(hdr.Time), c.expected);
    }
    EXPECT_EQ(proposed, QStringLiteral("2025/6/7 8:9:10.250"));
}

TEST_F(DataListCommandsTest, ChangeInstrumentOffersTheNineInstrumentsAndStoresTheCode) {
    CDataCellStatic* cell = StaticCell(3);
    Select({0, 2});
    QStringList offered;
    RunWith(CLBDataList::ID_DATALIST_CHANGE_INSTRUMENT, {[&](QWidget* w) {
                auto* combo = w->findChild<QComboBox*>();
                for (int i = 0; i < combo->count(); ++i)
                    offered << combo->itemText(i);
                combo->setCurrentIndex(2);
                PressOk(w);
            }});
    QStringList expected;
    for (int code : {1, 2, 6, 3, 4, 5, 7, 15, 16})
        expected << GetInstrumentTypeText(code);
    EXPECT_EQ(offered, expected);
    const std::vector<MeasValue> values = DataListCommandsStoredValues(m_Plant.path, cell->GetId());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].instrType, 6);
    EXPECT_EQ(values[1].instrType, 0);
    EXPECT_EQ(values[2].instrType, 6);
    EXPECT_EQ(m_List.GetRows()[0].instrument, 6);
}

TEST_F(DataListCommandsTest, GeneratedTimesRefreshTheListAlsoAfterCancel) {
    CDataCellStatic* cell = StaticCell(2);
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetStaticValues(values, 0));
    values.push_back(Value(At(100), 3)); // behind the list's back
    m_Plant.Store(cell, values);
    ASSERT_EQ(m_List.GetRows().size(), 2u);
    bool shown = false;
    RunWith(CLBDataList::ID_DATALIST_GENERATE_TIMES, {[&](QWidget* w) {
                shown = true;
                static_cast<QDialog*>(w)->reject();
            }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_List.GetRows().size(), 3u);
    EXPECT_EQ(DataListCommandsStoredValues(m_Plant.path, cell->GetId()).size(), 3u);
}

TEST_F(DataListCommandsTest, OpeningAFileItemWritesOnlyItsFileNameIntoTheTemporaryFolder) {
    auto* file = m_Plant.AddCell<CDataCellFile>("file");
    m_Plant.StoreFile(file, 1, QStringLiteral("attached.txt"));
    // The stored names as another program may have written them.
    const QString escaped = QFileInfo(GetTempFolder() + QStringLiteral("/../../x.txt")).absoluteFilePath();
    QFile::remove(escaped);
    QFile::remove(GetTempFolder() + QStringLiteral("/x.txt"));
    ASSERT_TRUE(Sql(m_Plant.path, QStringLiteral("UPDATE Tbl_Cell_Bin SET XmlInfo = replace(XmlInfo, "
                                                 "'attached.txt', '../../x.txt');")));
    m_List.SetCell(file, true);
    ASSERT_EQ(m_List.GetRows().size(), 1u);
    ASSERT_EQ(m_List.GetModel()->RowName(m_List.GetRows()[0]), QStringLiteral("../../x.txt"));
    testsupport::RecordingShellLauncher launcher;
    Select({0});
    m_List.OnCommand(CLBDataList::ID_DATALIST_EDIT);
    const QString written = GetTempFolder() + QStringLiteral("/x.txt");
    QFile out(written);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("attached"));
    EXPECT_FALSE(QFile::exists(escaped));
    ASSERT_FALSE(launcher.calls.empty());
    EXPECT_TRUE(launcher.calls.back().arguments.contains(written) ||
                launcher.calls.back().program == written);

    // A name without a file of its own writes and opens nothing.
    ASSERT_TRUE(Sql(m_Plant.path, QStringLiteral("UPDATE Tbl_Cell_Bin SET XmlInfo = replace(XmlInfo, "
                                                 "'../../x.txt', '..');")));
    m_List.SetCell(file, true);
    ASSERT_EQ(m_List.GetModel()->RowName(m_List.GetRows()[0]), QStringLiteral(".."));
    const size_t calls = launcher.calls.size();
    Select({0});
    m_List.OnCommand(CLBDataList::ID_DATALIST_EDIT);
    EXPECT_EQ(launcher.calls.size(), calls);
}

TEST_F(DataListCommandsTest, InsertInAFaultSourceCellStoresThePresetBlockWithTheReferencesOfItsSpeed) {
    auto* delvan = m_Plant.AddCell<CDataCellDelvan>("delvan");
    m_List.SetCell(delvan, true);
    RunWith(CLBDataList::ID_DATALIST_ADD, {PressOk});
    std::vector<DynRecordIndexEntry> index;
    delvan->ResetDataCache(-1);
    ASSERT_TRUE(delvan->CopyRecordIndex(index));
    ASSERT_EQ(index.size(), 1u);
    DynRecordHeader hdr{};
    DelvanResults block{};
    bool hasData = false;
    ASSERT_TRUE(delvan->LoadDelvanRecord(index[0].Id, hdr, block, hasData));
    EXPECT_NEAR(hdr.Speed, 24.85, 0.06); // as the editor shows it
    const double machine = block.machine, bearing = block.bearing, second = block.secondRef,
                 bearingRef = block.bearingRef, unbalance = block.unbalance, looseness = block.looseness;
    EXPECT_DOUBLE_EQ(machine, 1.25);
    EXPECT_DOUBLE_EQ(bearing, 0.1);
    EXPECT_DOUBLE_EQ(unbalance, 0.5);
    EXPECT_DOUBLE_EQ(looseness, 0.6);
    EXPECT_DOUBLE_EQ(second, GetDelvanRefCurve(24.85 * 60, 0));
    EXPECT_DOUBLE_EQ(bearingRef, GetDelvanRefCurve(24.85 * 60, 1));
    EXPECT_EQ(m_List.GetRows().size(), 1u);
}

TEST_F(DataListCommandsTest, EditingAnImageItemStoresItsNameAndTime) {
    auto* image = m_Plant.AddCell<CDataCellImg>("image");
    m_Plant.StoreImage(image, 5, QStringLiteral("before"));
    m_List.SetCell(image, true);
    Select({0});
    RunWith(CLBDataList::ID_DATALIST_EDIT, {[](QWidget* w) {
                auto* name = Item<QLineEdit>(w, EditImgDlg::IDC_NAME);
                name->selectAll();
                name->del();
                QTest::keyClicks(name, QStringLiteral("after"));
                PressOk(w);
            }});
    std::vector<ImageItemInfo> items;
    ASSERT_TRUE(image->LoadImageInfoList(items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, QStringLiteral("after"));
    EXPECT_DOUBLE_EQ(items[0].time, At(5));
    EXPECT_EQ(m_List.GetModel()->RowName(m_List.GetRows()[0]), QStringLiteral("after"));
}
