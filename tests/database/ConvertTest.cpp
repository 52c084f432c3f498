// Opening files of older schema versions made by our own SQL scripts: the conversion steps, the
// conversion log, and a conversion that fails leaving the file as it was.
#include "DbTestSupport.h"
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"

#include "core/CompressedBlock.h"
#include "core/ProgramTime.h"
#include "core/ProgramVersion.h"
#include "core/TextFiles.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/ShellLauncher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <deque>
#include <memory>
#include <sys/stat.h>

using namespace dbtest;

namespace {

QString DataScript(const char* name) {
    QFile file(QStringLiteral(ORVEX_TEST_DATA) + QLatin1Char('/') + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // A leading newline: the tool takes an argument that starts with "-" for an option.
    return QLatin1Char('\n') + QString::fromUtf8(file.readAll());
}

// A progress window that records its texts and answers message boxes from a script.
class ScriptedWindow : public RecordingInfoWnd {
public:
    int ShowMessageBox(const QString& text, const QString&, uint32_t) override {
        boxes << text;
        if (answers.empty())
            return 2;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    QStringList boxes;
};

// Records what would have been started instead of starting it.
class RecordingLauncher : public platform::IShellLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return true;
    }
    int Run(const QString&, const QStringList&, int) override { return 0; }
    QStringList started;
};

constexpr int kAnswerNo = 7;

// One legacy value record: time, value, speed.
QByteArray LegacyRecord(uint64_t time, double value, double speed) {
    QByteArray rec(64, '\0');
    std::memcpy(rec.data(), &time, 8);
    std::memcpy(rec.data() + 8, &value, 8);
    std::memcpy(rec.data() + 24, &speed, 8);
    return rec;
}

QString Hex(const QByteArray& bytes) {
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("old.vxb"));
        m_RefPath = m_Dir.file(QStringLiteral("ref.vxb"));
        m_Tmp = m_Dir.file(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(m_Tmp));
        m_OldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_Tmp));
        m_Previous = platform::SetShellLauncher(&m_Launcher);
    }
    void TearDown() override {
        platform::SetShellLauncher(m_Previous);
        if (m_OldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_OldTmp);
    }
    // The script into the file under test and into an untouched reference, plus statements.
    void Make(const char* script, const QString& more = QString()) {
        for (const QString& path : {m_Path, m_RefPath})
            ASSERT_EQ(SqliteTool(path, DataScript(script) + more + QStringLiteral("\nSELECT 'made';")),
                      QStringLiteral("made"));
    }
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }
    // A fresh database object opened on the file; the conversion question answered No.
    std::unique_ptr<TracedSqliteDb> Open(bool& done, int& code, ScriptedWindow* window) {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        if (window)
            window->answers = {kAnswerNo};
        code = 1;
        done = db->OpenAndCheck(&code, nullptr, window);
        return db;
    }
    std::unique_ptr<TracedSqliteDb> OpenConverted(ScriptedWindow* window) {
        bool done = false;
        int code = 1;
        auto db = Open(done, code, window);
        EXPECT_TRUE(done) << code << " " << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
        return db;
    }
    // Version, program version, integrity, and every fixture table with its row count.
    void ExpectWholeAndCurrent() {
        EXPECT_EQ(Tool(QStringLiteral("SELECT Version || '|' || Orvex_Version FROM Tbl_Info;")),
                  QStringLiteral("25|%1").arg(GetProgramVersionNumber()));
        EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        const QStringList tables =
            SqliteTool(m_RefPath, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table';"))
                .split(QLatin1Char('\n'));
        for (const QString& table : tables) {
            const QString count = QStringLiteral("SELECT count(*) FROM %1;").arg(table);
            EXPECT_EQ(Tool(count), SqliteTool(m_RefPath, count)) << table.toStdString();
        }
    }
    // The columns the conversion leaves alone read as the fixture has them.
    void ExpectUnchanged(const QString& table, const QString& columns) {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, table);
        EXPECT_EQ(Tool(sql), SqliteTool(m_RefPath, sql)) << table.toStdString();
    }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    RecordingLauncher m_Launcher;
    platform::IShellLauncher* m_Previous = nullptr;
    QString m_Path;
    QString m_RefPath;
    QString m_Tmp;
    QByteArray m_OldTmp;
};

// How the tool prints an unset value (the largest double) with printf('%!.17g').
QString Unset() {
    return SqliteTool(QStringLiteral(":memory:"),
                      QStringLiteral("SELECT printf('%!.17g', 1.7976931348623157e308);"));
}

TEST_F(Convert, Version11SplitsTachoFactorsRepairsLimitsAndLogsTheCollisionPrivately) {
    Make("convert_v11.sql");
    // Another user's link at the old fixed name must not be written through.
    const QString planted = m_Dir.file(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(testsupport::WriteBytes(planted, "keep"));
    ASSERT_TRUE(QFile::link(planted, m_Tmp + QStringLiteral("/convlog.txt")));

    ScriptedWindow window;
    auto db = OpenConverted(&window);
    ASSERT_TRUE(db->GetTreeRoot());
    db.reset();
    ExpectWholeAndCurrent();
    ExpectUnchanged(QStringLiteral("Tbl_Tree"), QStringLiteral("ID, Name, Parent, SortId, Type, Stopped"));
    ExpectUnchanged(QStringLiteral("Tbl_Tree_Sensors"),
                    QStringLiteral("ID, TreePos, TreeId, Channel, Type, K, Pos"));
    ExpectUnchanged(QStringLiteral("Tbl_Sensors"), QStringLiteral("ID, Name, Type, Dimension, K, K2, K3"));

    // The point: speed factor 2, the field the two floats (2, 3).
    const float pair[2] = {2.0f, 3.0f};
    double field = 0;
    std::memcpy(&field, pair, 8);
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g|%!.17g', Speed_Factor, Tacho_Factor) FROM Tbl_Tree "
                                  "WHERE ID = 3;")),
              QStringLiteral("2.0|%1").arg(QString::asprintf("%.17g", field)));
    // The hall keeps its factors and gets an unset speed.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT printf('%!.17g|%!.17g|%!.17g', Speed_Factor, Tacho_Factor, Speed_Hz) "
                            "FROM Tbl_Tree WHERE ID = 4;")),
        QStringLiteral("1.0|1.0|") + Unset());
    // Channel limits -1 and 0 unset, 5 kept; catalogue limits by the sensor's axes.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT printf('%!.17g', Q) FROM Tbl_Tree_Sensors WHERE ID <= 3 ORDER BY ID;")),
        QStringList({Unset(), Unset(), QStringLiteral("5.0")}).join(QLatin1Char('\n')));
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT printf('%!.17g|%!.17g|%!.17g', Q, Q2, Q3) FROM Tbl_Sensors ORDER BY ID;")),
              QStringList({Unset() + QLatin1Char('|') + Unset() + QLatin1Char('|') + Unset(),
                           Unset() + QStringLiteral("|-1.0|0.0")})
                  .join(QLatin1Char('\n')));

    // The machine now holds the tacho, read back by a fresh object.
    auto again = OpenConverted(nullptr);
    auto* machine = again->FindTreeItem(2);
    ASSERT_TRUE(machine && machine->GetParams());
    EXPECT_EQ(machine->GetParams()->TachoHere, 1);
    const QString entry = GetTreeItemPath(again->FindTreeItem(3), false) +
                          QStringLiteral(" Tacho Factor:2 Gear Ratio:3 collision");
    again.reset();

    // The log: a new private UTF-16LE file that the launcher was given; the link left alone.
    ASSERT_EQ(m_Launcher.started.size(), 1);
    const QStringList logs = QDir(m_Tmp).entryList({QStringLiteral("convlog*")}, QDir::Files | QDir::System);
    ASSERT_EQ(logs.size(), 2) << logs.join(QLatin1Char(' ')).toStdString();
    QString log;
    for (const QString& name : logs)
        if (name != QLatin1String("convlog.txt"))
            log = m_Tmp + QLatin1Char('/') + name;
    EXPECT_EQ(m_Launcher.started.front(), QStringLiteral("xdg-open ") + log);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray bytes = testsupport::ReadBytes(log);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xff\xfe", 2));
    QString text;
    ASSERT_TRUE(ReadUnicodeTextFile(log, text));
    EXPECT_EQ(text, QStringLiteral("CONVERION LOG\r\n=============\r\nPlease fix following errors\r\n") +
                        entry + QStringLiteral("\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(planted), QByteArray("keep"));
}

TEST_F(Convert, WithoutAProgressWindowNoLogIsWritten) {
    Make("convert_v11.sql");
    OpenConverted(nullptr).reset();
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("25"));
    EXPECT_TRUE(QDir(m_Tmp).entryList({QStringLiteral("convlog*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(m_Launcher.started.isEmpty());
}

TEST_F(Convert, AFailingStepLeavesTheFileAsItWasAndTheNextOpenConvertsIt) {
    Make("convert_v11.sql", QStringLiteral("\nCREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Tree BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END;"));
    const QByteArray before = testsupport::ReadBytes(m_Path);
    ScriptedWindow window;
    bool done = true;
    int code = 1;
    auto db = Open(done, code, &window);
    EXPECT_FALSE(done);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(db->GetTreeRoot(), nullptr);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_TRUE(m_Sink.Messages().filter(QStringLiteral("Conversion step E of version 11 failed")).size() ==
                1)
        << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
    db.reset();
    EXPECT_EQ(testsupport::ReadBytes(m_Path), before);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("11"));

    ASSERT_EQ(Tool(QStringLiteral("DROP TRIGGER refuse; SELECT 'ok';")), QStringLiteral("ok"));
    m_Sink.Clear();
    OpenConverted(nullptr).reset();
    ExpectWholeAndCurrent();
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g', Speed_Factor) FROM Tbl_Tree WHERE ID = 3;")),
              QStringLiteral("2.0"));
}

class ConvertValues : public Convert {
protected:
    // Cell 10 gets a raw legacy block (Flags 0) and a compressed one (Flags 1).
    QString Blocks() {
        const uint64_t t = MsToFileTime(TestBaseMs());
        m_Raw = LegacyRecord(t, 1.5, 25.0) + LegacyRecord(t + 10000, 2.5, DBL_MAX);
        const QByteArray plain = LegacyRecord(t + 20000, 3.5, 2000000.0);
        QByteArray packed(int(CompressBlockBound(uint64_t(plain.size()))), '\0');
        uint32_t size = uint32_t(packed.size());
        EXPECT_TRUE(CompressBlock(plain.constData(), uint64_t(plain.size()), packed.data(), size));
        packed.resize(int(size));
        const double ms = TestBaseMs();
        return QStringLiteral(
                   "\nINSERT INTO Tbl_Cell_Stats(ID, CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, "
                   "Flags) VALUES (1, 10, %1, %2, %3, %4, 2, 0, 0), (2, 10, %5, %5, %6, %7, 1, 0, 1);")
            .arg(QString::number(ms, 'f', 0), QString::number(ms + 1, 'f', 0), Hex(m_Raw))
            .arg(m_Raw.size())
            .arg(QString::number(ms + 2, 'f', 0), Hex(packed))
            .arg(packed.size());
    }
    QByteArray m_Raw;
};

TEST_F(ConvertValues, Version16RunsOnlyAnglesValueRecordsAndSpeeds) {
    Make("convert_v16.sql", Blocks());
    ScriptedWindow window;
    auto db = OpenConverted(&window);
    ASSERT_TRUE(db->GetTreeRoot());
    EXPECT_TRUE(window.texts.contains(QStringLiteral("Convert speed...")));
    auto* cell = db->GetCellMap().at(10);
    const double ratio = cell->GetSpeedRatioToMachine();
    QString source;
    const double parentSpeed = GetTreeItemSpeedHz(cell->GetParent(), source);
    EXPECT_EQ(ratio, 0.5);
    ASSERT_NE(parentSpeed, DBL_MAX);

    std::vector<MeasValue> values;
    ASSERT_TRUE(db->ReadAllStaticValues(cell, values));
    ASSERT_EQ(values.size(), 3u);
    const uint64_t t = MsToFileTime(TestBaseMs());
    EXPECT_EQ(values[0].time, t);
    EXPECT_EQ(values[0].value1, 1.5);
    EXPECT_EQ(values[0].speed, 12.5);
    EXPECT_EQ(values[1].value1, 2.5);
    EXPECT_EQ(values[1].speed, parentSpeed);
    EXPECT_EQ(values[2].value1, 3.5);
    EXPECT_EQ(values[2].speed, 2000000.0);
    db.reset();

    ExpectUnchanged(
        QStringLiteral("Tbl_Tree"),
        QStringLiteral("ID, Name, Parent, SortId, Type, Speed_Factor, printf('%!.17g', Tacho_Factor)"));
    // E and I did not run: the tacho factor is one double and the limit -1 stays.
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g', Tacho_Factor) FROM Tbl_Tree WHERE ID = 2;")),
              QStringLiteral("2.0"));
    EXPECT_EQ(
        Tool(QStringLiteral(
            "SELECT printf('%!.17g|%!.17g', Q, Angle) FROM Tbl_Tree_Sensors WHERE ID <= 2 ORDER BY ID;")),
        QStringLiteral("-1.0|") + Unset() + QStringLiteral("\n7.0|90.0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("25"));
    EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST_F(ConvertValues, Version24RunsNoStep) {
    Make("convert_v16.sql", Blocks() + QStringLiteral("\nUPDATE Tbl_Info SET Version = 24;"));
    ScriptedWindow window;
    OpenConverted(&window).reset();
    EXPECT_FALSE(window.texts.contains(QStringLiteral("Convert speed...")));
    ExpectWholeAndCurrent();
    ExpectUnchanged(QStringLiteral("Tbl_Cell_Stats"),
                    QStringLiteral("ID, CellId, hex(Data), Size, Count, Flags"));
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT printf('%!.17g', Angle) FROM Tbl_Tree_Sensors WHERE ID <= 2 ORDER BY ID;")),
              QStringLiteral("400.0\n90.0"));
}

TEST_F(ConvertValues, ACellWhoseClassHasNoConverterKeepsItsValues) {
    // A sound-level cell (type 33) has no legacy form: storing its empty conversion would delete
    // every value it has.
    Make("convert_v16.sql", Blocks() + QStringLiteral("\nUPDATE Tbl_Info SET Version = 17;"
                                                      "\nUPDATE Tbl_Cell SET DataType = 33;"));
    OpenConverted(nullptr).reset();
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("25"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 10;")),
              QStringLiteral("3"));
}

TEST_F(ConvertValues, Version9MovesThePerCellTablesIntoTheSharedOnes) {
    const uint64_t t = MsToFileTime(TestBaseMs());
    const QByteArray block = LegacyRecord(t, 1.5, 10.0) + LegacyRecord(t + 10000, 2.5, 10.0);
    Make("convert_v9.sql",
         QStringLiteral("\nINSERT INTO Tbl_Cell_Stat_5(ID, TimeFrom, TimeTo, Data, Size, Count, "
                        "CRC, Flags) VALUES (1, %1, %1, %2, %3, 2, 0, 0);")
             .arg(QString::number(TestBaseMs(), 'f', 0), Hex(block))
             .arg(block.size()));
    ScriptedWindow window;
    auto db = OpenConverted(&window);
    ASSERT_TRUE(db->GetTreeRoot());
    std::vector<MeasValue> values;
    ASSERT_TRUE(db->ReadAllStaticValues(db->GetCellMap().at(5), values));
    db.reset();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].value1, 2.5);

    EXPECT_EQ(Tool(QStringLiteral("SELECT Version || '|' || Route_Format FROM Tbl_Info;")),
              QStringLiteral("25|1"));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name GLOB 'Tbl_Cell_Stat_[0-9]*' OR "
                            "name GLOB 'Tbl_Cell_Dyn_[0-9]*';")),
        QStringLiteral("0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 5;")),
              QStringLiteral("2"));
    // The records moved with their data; the motor's shaft is the cell's, so the speeds stay.
    const QString moved =
        QStringLiteral("SELECT CAST(Time AS REAL), hex(Data), Size, Speed_Hz FROM %1 ORDER BY Time;");
    EXPECT_EQ(Tool(moved.arg(QStringLiteral("Tbl_Cell_Dyns WHERE CellId = 7"))),
              SqliteTool(m_RefPath, moved.arg(QStringLiteral("Tbl_Cell_Dyn_7"))));
    EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST_F(Convert, Version3MakesEachCellsOwnTableBeforeTheSharedLayoutTakesItsRows) {
    for (int version : {3, 1}) {
        Make("convert_v3.sql", QStringLiteral("\nUPDATE Tbl_Info SET Version = %1;").arg(version));
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        ASSERT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(db->Connect(&code, nullptr));
        db->StartTrace();
        ScriptedWindow window;
        window.answers = {kAnswerNo};
        ASSERT_TRUE(db->CheckAndLoad(&code, &window))
            << version << " " << code << " " << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(db->StatementsStartingWith(QStringLiteral("CREATE TABLE 'Tbl_Cell_Stat_5'")).size(), 1)
            << version;
        EXPECT_EQ(db->StatementsStartingWith(QStringLiteral("CREATE TABLE 'Tbl_Cell_Dyn_7'")).size(), 1)
            << version;
        EXPECT_TRUE(window.texts.contains(QStringLiteral("#Checking tables")));
        db.reset();
        ExpectWholeAndCurrent();
        EXPECT_EQ(Tool(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("1"));
        EXPECT_EQ(Tool(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE name GLOB 'Tbl_Cell_Stat_[0-9]*' OR "
                      "name GLOB 'Tbl_Cell_Dyn_[0-9]*';")),
                  QStringLiteral("0"));
        ExpectUnchanged(QStringLiteral("Tbl_Images"), QStringLiteral("ID, Name, Note"));
        // Only a version-1 file has its image types set.
        EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Type || '/' || SubType) FROM Tbl_Images;")),
                  version == 1 ? QStringLiteral("1/0,1/0") : QStringLiteral("3/2,0/5"));
        QFile::remove(m_Path);
        QFile::remove(m_RefPath);
    }
}

} // namespace
