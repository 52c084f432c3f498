// Opening files of older schema versions made by our own SQL scripts: the conversion steps, the
// conversion log, and a conversion that fails leaving the file as it was.
#include "DbTestSupport.h"
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"

#include "core/CompressedBlock.h"
#include "core/ProgramTime.h"
#include "core/ProgramVersion.h"
#include "core/TextFiles.h"
#include "core/texts/StrDb.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/model/CellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <sys/stat.h>

using namespace dbtest;

namespace {

// Returns the whole script behind one newline. A script that can't be opened is recorded as a
// failure, but the call still returns, so the caller goes on with whatever was read.
QString DataScript(const char* name) {
    QFile file(QStringLiteral(ORVEX_TEST_DATA) + QLatin1Char('/') + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // A leading newline: the tool takes an argument that starts with "-" for an option.
    return QLatin1Char('\n') + QString::fromUtf8(file.readAll());
}

// A progress window that records its texts and answers message boxes from a script.
class ScriptedWindow : public RecordingInfoWnd {
public:
    // Answers are used up front to back, and each text is kept in boxes, so a test can queue
    // replies before the open and look at the questions afterwards.
    int ShowMessageBox(const QString& text, const QString&, uint32_t) override {
        boxes << text;
        // Calling front() on an empty deque is undefined, so a box beyond the scripted ones gets a
        // fixed reply.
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
    // Reports success, so the caller carries on as if the program had started. One call adds one
    // string, the program and its arguments joined by spaces, which is the form the log test
    // compares with.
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
    // 64 bytes with the time at offset 0, the value at 8 and the speed at 24. The rest stays zero,
    // and the evaluation test relies on that when it expects an instrument type of 0.
    QByteArray rec(64, '\0');
    std::memcpy(rec.data(), &time, 8);
    std::memcpy(rec.data() + 8, &value, 8);
    std::memcpy(rec.data() + 24, &speed, 8);
    return rec;
}

// An SQL blob literal: the bytes 01 02 become X'0102'.
QString Hex(const QByteArray& bytes) {
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

// An SQL text literal.
QString Quoted(QString text) {
    // SQL writes a quote inside a literal as two, so it's becomes 'it''s'. The doubling must come
    // before the outer quotes are added, or those would be doubled too.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A pack list as a cell row stores it, as an SQL literal.
QString PacksLiteral(std::vector<std::unique_ptr<LimitsPack>> packs) {
    // release() empties the unique_ptr, so after the loop the list holds the remaining pointer to
    // each pack. The vector is taken by value, and callers must move it in.
    LimPackVect list;
    for (auto& pack : packs)
        list.limVect.Add(pack.release());
    return Quoted(list.ToText());
}

// One limit of 2.0 between the states 12 and 14: a measured 1.0 ends in state 12 and a 3.0 in
// state 14. The ignore flag marks a pack as disabled.
std::unique_ptr<LimitsPack> NamedPack(int32_t type, const QString& name, int32_t ignore) {
    auto pack = celltest::MakeLimitsPack(type, {2.0}, {12, 14}, CDataCellWideband(nullptr, nullptr).GetUnit(),
                                         1, QString(), ignore);
    pack->name = name;
    return pack;
}

// A test builds its file with Make, lets Open or OpenConverted run the conversion, and then
// compares the result with the reference copy through the sqlite tool. TMPDIR and the shell
// launcher belong to the whole process, so SetUp swaps them and TearDown puts them back.
class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("old.vxb"));
        m_RefPath = m_Dir.file(QStringLiteral("ref.vxb"));
        m_Tmp = m_Dir.file(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(m_Tmp));
        // The old value must be read before it is replaced. With TMPDIR inside the test's own
        // folder, the conversion log lands in a folder that starts empty, so tests can count the
        // files there.
        m_OldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_Tmp));
        m_Previous = platform::SetShellLauncher(&m_Launcher);
    }
    void TearDown() override {
        // The launcher is a member of this fixture. Putting the previous one back here keeps the
        // global pointer from outliving it.
        platform::SetShellLauncher(m_Previous);
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so both
        // end up unset.
        if (m_OldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_OldTmp);
    }
    // The script into the file under test and into an untouched reference, plus statements.
    void Make(const char* script, const QString& more = QString()) {
        // The closing SELECT prints its word after everything before it, so an exact match shows
        // that the script ran through and printed nothing else. A failed ASSERT leaves this
        // helper, not the test that called it.
        for (const QString& path : {m_Path, m_RefPath})
            ASSERT_EQ(SqliteTool(path, DataScript(script) + more + QStringLiteral("\nSELECT 'made';")),
                      QStringLiteral("made"));
    }
    // Reads the file with the command line tool and not with the program's own database code, so a
    // check doesn't depend on the code being tested. Result rows come back separated by newlines.
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }
    // A fresh database object opened on the file; the conversion question answered No.
    std::unique_ptr<TracedSqliteDb> Open(bool& done, int& code, ScriptedWindow* window) {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        // EXPECT and not ASSERT: the ASSERT macros contain a plain return, which doesn't compile
        // in a function that returns a value.
        EXPECT_TRUE(db->SetDatabaseFile(m_Path));
        if (window)
            window->answers = {kAnswerNo};
        // Preset to something other than the 5 that the failing-step test expects, so a code that
        // was never written can't pass for it.
        code = 1;
        done = db->OpenAndCheck(&code, nullptr, window);
        return db;
    }
    // For tests in which the open has to succeed. A failure is recorded with the code and the
    // texts of the sink, and the object is returned all the same, so callers that go on to use the
    // tree check for it first.
    std::unique_ptr<TracedSqliteDb> OpenConverted(ScriptedWindow* window) {
        bool done = false;
        int code = 1;
        auto db = Open(done, code, window);
        EXPECT_TRUE(done) << code << " " << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
        return db;
    }
    // Version, program version, integrity, and every fixture table with its row count. A table
    // whose rows a step moves or converts is counted by its pair of queries instead: one on the
    // fixture, one on the converted file.
    void ExpectWholeAndCurrent(const std::map<QString, std::pair<QString, QString>>& counted = {}) {
        EXPECT_EQ(Tool(QStringLiteral("SELECT Version || '|' || Orvex_Version FROM Tbl_Info;")),
                  QStringLiteral("25|%1").arg(GetProgramVersionNumber()));
        EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        // The list comes from the reference, so a table the conversion adds is not looked at,
        // while one it drops gives a differing answer unless the caller supplied a pair of queries
        // for it.
        const QStringList tables =
            SqliteTool(m_RefPath, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table';"))
                .split(QLatin1Char('\n'));
        for (const QString& table : tables) {
            const auto special = counted.find(table);
            if (special != counted.end()) {
                // The first query of the pair runs on the reference, the second on the converted
                // file. For Tbl_Cell_Stat_6 that compares the sum of its Count column with the sum
                // for cell 6 in the shared table.
                EXPECT_EQ(Tool(special->second.second), SqliteTool(m_RefPath, special->second.first))
                    << table.toStdString();
                continue;
            }
            const QString count = QStringLiteral("SELECT count(*) FROM %1;").arg(table);
            EXPECT_EQ(Tool(count), SqliteTool(m_RefPath, count)) << table.toStdString();
        }
    }
    // The columns the conversion leaves alone read as the fixture has them.
    void ExpectUnchanged(const QString& table, const QString& columns) {
        // Sorting by ID keeps the comparison free of storage order, so the table needs an ID
        // column. The columns go into the SQL as they are, so expressions such as hex(Data) or a
        // printf work too.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY ID;").arg(columns, table);
        EXPECT_EQ(Tool(sql), SqliteTool(m_RefPath, sql)) << table.toStdString();
    }

    testsupport::TempFolder m_Dir;
    // Database objects get its address. They are locals of the tests and so are gone before this
    // member is destroyed.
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
    // The tool formats the expected text itself, so expected and actual numbers pass through the
    // same printf. The "!" flag keeps a decimal point, which is why a plain 2 reads as 2.0 in the
    // tests.
    return SqliteTool(QStringLiteral(":memory:"),
                      QStringLiteral("SELECT printf('%!.17g', 1.7976931348623157e308);"));
}

TEST_F(Convert, Version11SplitsTachoFactorsRepairsLimitsAndLogsTheCollisionPrivately) {
    Make("convert_v11.sql");
    // Another user's link at the old fixed name must not be written through.
    const QString planted = m_Dir.file(QStringLiteral("elsewhere.txt"));
    // Known content behind the link: the last check of this test would see any write that had
    // followed it.
    ASSERT_TRUE(testsupport::WriteBytes(planted, "keep"));
    ASSERT_TRUE(QFile::link(planted, m_Tmp + QStringLiteral("/convlog.txt")));

    // The log depends on a window being passed; the next test converts the same script without
    // one.
    ScriptedWindow window;
    auto db = OpenConverted(&window);
    ASSERT_TRUE(db->GetTreeRoot());
    // Closes the program's connection before the tool reads the file.
    db.reset();
    ExpectWholeAndCurrent();
    // The lists leave out the columns this conversion rewrites, namely the factors, the speed and
    // the Q limits. Those are checked one by one below.
    ExpectUnchanged(QStringLiteral("Tbl_Tree"), QStringLiteral("ID, Name, Parent, SortId, Type, Stopped"));
    ExpectUnchanged(QStringLiteral("Tbl_Tree_Sensors"),
                    QStringLiteral("ID, TreePos, TreeId, Channel, Type, K, Pos"));
    ExpectUnchanged(QStringLiteral("Tbl_Sensors"), QStringLiteral("ID, Name, Type, Dimension, K, K2, K3"));

    // The point: speed factor 2, the field the two floats (2, 3).
    const float pair[2] = {2.0f, 3.0f};
    // The column holds one REAL whose eight bytes are the two floats. On a little-endian machine
    // 2.0f and 3.0f are the words 40000000 and 40400000, which read together as the double
    // 32.000007629394531. memcpy does this without breaking the aliasing rules, and 17 digits are
    // enough to tell any two doubles apart.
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
    // The first sensor has all three limits unset. The second has only Q unset, and its Q2 and Q3
    // read -1 and 0, values that count as unset for the channels above.
    EXPECT_EQ(Tool(QStringLiteral(
                  "SELECT printf('%!.17g|%!.17g|%!.17g', Q, Q2, Q3) FROM Tbl_Sensors ORDER BY ID;")),
              QStringList({Unset() + QLatin1Char('|') + Unset() + QLatin1Char('|') + Unset(),
                           Unset() + QStringLiteral("|-1.0|0.0")})
                  .join(QLatin1Char('\n')));

    // The machine now holds the tacho, read back by a fresh object.
    auto again = OpenConverted(nullptr);
    // This open finds version 25 already in the file. The item belongs to the database object, so
    // it may only be used until the reset below.
    auto* machine = again->FindTreeItem(2);
    ASSERT_TRUE(machine && machine->GetParams());
    EXPECT_EQ(machine->GetParams()->TachoHere, 1);
    // Built while the object is alive, because the path is read from its tree. The string is a
    // copy and serves after the reset for the comparison with the log.
    const QString entry = GetTreeItemPath(again->FindTreeItem(3), false) +
                          QStringLiteral(" Tacho Factor:2 Gear Ratio:3 collision");
    again.reset();

    // The log: a new private UTF-16LE file that the launcher was given; the link left alone.
    ASSERT_EQ(m_Launcher.started.size(), 1);
    const QStringList logs = QDir(m_Tmp).entryList({QStringLiteral("convlog*")}, QDir::Files | QDir::System);
    // The planted link and the new log. The link is listed as a file because its target exists,
    // and the System filter would list it even if the target were gone.
    ASSERT_EQ(logs.size(), 2) << logs.join(QLatin1Char(' ')).toStdString();
    QString log;
    for (const QString& name : logs)
        if (name != QLatin1String("convlog.txt"))
            log = m_Tmp + QLatin1Char('/') + name;
    // The launcher joins program and argument with a space, so this also shows that the full path
    // was passed and not just the name.
    EXPECT_EQ(m_Launcher.started.front(), QStringLiteral("xdg-open ") + log);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray bytes = testsupport::ReadBytes(log);
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte order mark of UTF-16 in little-endian order.
    EXPECT_EQ(bytes.left(2), QByteArray("\xff\xfe", 2));
    QString text;
    ASSERT_TRUE(ReadUnicodeTextFile(log, text));
    // The whole text is compared, so it also shows that the fixture yields exactly one entry and
    // that every line ends with CR LF.
    EXPECT_EQ(text, QStringLiteral("CONVERION LOG\r\n=============\r\nPlease fix following errors\r\n") +
                        entry + QStringLiteral("\r\n"));
    EXPECT_EQ(testsupport::ReadBytes(planted), QByteArray("keep"));
}

// The script has the same collision as the test above, so an empty folder and an idle launcher
// come from the null window and not from a lack of errors. The conversion itself still has to
// reach version 25.
TEST_F(Convert, WithoutAProgressWindowNoLogIsWritten) {
    Make("convert_v11.sql");
    OpenConverted(nullptr).reset();
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("25"));
    EXPECT_TRUE(QDir(m_Tmp).entryList({QStringLiteral("convlog*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(m_Launcher.started.isEmpty());
}

// The trigger aborts every UPDATE of Tbl_Tree, which makes a conversion step fail from inside
// SQLite. It is added after the script's own statements, so it can't disturb the building of the
// file.
TEST_F(Convert, AFailingStepLeavesTheFileAsItWasAndTheNextOpenConvertsIt) {
    Make("convert_v11.sql", QStringLiteral("\nCREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Tree BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END;"));
    // In the journal mode the program opens a local file in, which it does not change then.
    ASSERT_EQ(Tool(QStringLiteral("PRAGMA journal_mode=WAL;")), QStringLiteral("wal"));
    // Taken after the switch to WAL, since the switch itself changes the header of the file.
    const QByteArray before = testsupport::ReadBytes(m_Path);
    ScriptedWindow window;
    // Starts as true, so a false below must have come from the open.
    bool done = true;
    int code = 1;
    auto db = Open(done, code, &window);
    EXPECT_FALSE(done);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(db->GetTreeRoot(), nullptr);
    // The failed conversion must have ended its transaction, and no tree may be loaded from a
    // half-converted file.
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_TRUE(m_Sink.Messages().filter(QStringLiteral("Conversion step E of version 11 failed")).size() ==
                1)
        << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
    // In WAL mode changes first sit in a separate file and reach the main one at a checkpoint, at
    // the latest when the last connection closes normally. Comparing bytes after the close
    // therefore also catches a change that was committed by mistake.
    db.reset();
    EXPECT_EQ(testsupport::ReadBytes(m_Path), before);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("11"));

    // Dropped in the file under test alone. The reference keeps its trigger, which does no harm
    // because the checks only read from it and list objects of type table.
    ASSERT_EQ(Tool(QStringLiteral("DROP TRIGGER refuse; SELECT 'ok';")), QStringLiteral("ok"));
    // Otherwise a failure of the second open would be reported together with the messages of the
    // first.
    m_Sink.Clear();
    OpenConverted(nullptr).reset();
    ExpectWholeAndCurrent();
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g', Speed_Factor) FROM Tbl_Tree WHERE ID = 3;")),
              QStringLiteral("2.0"));
}

// Adds value blocks to the fixture for the tests that follow records through the conversion.
class ConvertValues : public Convert {
protected:
    // Cell 10 gets a raw legacy block (Flags 0) and a compressed one (Flags 1).
    QString Blocks() {
        // File times count 100 ns units, so 10000 is one millisecond. The three records lie at t,
        // t + 1 ms and t + 2 ms, which matches the TimeFrom and TimeTo given in milliseconds for
        // the two rows.
        const uint64_t t = MsToFileTime(TestBaseMs());
        // The speeds cover three cases: 25 is scaled by the cell's ratio, DBL_MAX stands for unset
        // and is filled from the parent, and the 2000000 of the next block has to stay as it is.
        m_Raw = LegacyRecord(t, 1.5, 25.0) + LegacyRecord(t + 10000, 2.5, DBL_MAX);
        const QByteArray plain = LegacyRecord(t + 20000, 3.5, 2000000.0);
        // The bound is the room the packed form may need. size goes in as the capacity and comes
        // back as the length used, and the buffer is cut to that so no zero padding reaches the
        // blob.
        QByteArray packed(int(CompressBlockBound(uint64_t(plain.size()))), '\0');
        uint32_t size = uint32_t(packed.size());
        EXPECT_TRUE(CompressBlock(plain.constData(), uint64_t(plain.size()), packed.data(), size));
        packed.resize(int(size));
        const double ms = TestBaseMs();
        // An arg call fills the lowest place markers still left, so the order of the calls
        // matters: the first takes %1 to %3, the raw size %4, the next pair %5 and %6, and the
        // packed size %7.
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
    // The cell belongs to the database object, so the ratio and the parent's speed are taken
    // before the reset.
    auto* cell = db->GetCellMap().at(10);
    const double ratio = cell->GetSpeedRatioToMachine();
    QString source;
    const double parentSpeed = GetTreeItemSpeedHz(cell->GetParent(), source);
    EXPECT_EQ(ratio, 0.5);
    // If the parent had no speed either, the check of the second record would compare unset with
    // unset and prove nothing.
    ASSERT_NE(parentSpeed, DBL_MAX);

    std::vector<MeasValue> values;
    ASSERT_TRUE(db->ReadAllStaticValues(cell, values));
    // Two records from the raw block and one from the compressed block, so both forms were read
    // and converted.
    ASSERT_EQ(values.size(), 3u);
    const uint64_t t = MsToFileTime(TestBaseMs());
    EXPECT_EQ(values[0].time, t);
    EXPECT_EQ(values[0].value1, 1.5);
    // 25 times the ratio 0.5.
    EXPECT_EQ(values[0].speed, 12.5);
    EXPECT_EQ(values[1].value1, 2.5);
    EXPECT_EQ(values[1].speed, parentSpeed);
    EXPECT_EQ(values[2].value1, 3.5);
    // Scaling would have made it 1000000.
    EXPECT_EQ(values[2].speed, 2000000.0);
    db.reset();

    ExpectUnchanged(
        QStringLiteral("Tbl_Tree"),
        QStringLiteral("ID, Name, Parent, SortId, Type, Speed_Factor, printf('%!.17g', Tacho_Factor)"));
    // E and I did not run: the tacho factor is one double and the limit -1 stays.
    EXPECT_EQ(Tool(QStringLiteral("SELECT printf('%!.17g', Tacho_Factor) FROM Tbl_Tree WHERE ID = 2;")),
              QStringLiteral("2.0"));
    // The fixture has the angles 400 and 90, as the version 24 test shows. The angle step turns
    // 400 into unset and leaves 90.
    EXPECT_EQ(
        Tool(QStringLiteral(
            "SELECT printf('%!.17g|%!.17g', Q, Angle) FROM Tbl_Tree_Sensors WHERE ID <= 2 ORDER BY ID;")),
        QStringLiteral("-1.0|") + Unset() + QStringLiteral("\n7.0|90.0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Version FROM Tbl_Info;")), QStringLiteral("25"));
    EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// The same fixture with a higher version number. Old-looking content alone must not start a step:
// the angle of 400 and the bytes of the value blocks stay, and just the version fields move on.
TEST_F(ConvertValues, Version24RunsNoStep) {
    Make("convert_v16.sql", Blocks() + QStringLiteral("\nUPDATE Tbl_Info SET Version = 24;"));
    ScriptedWindow window;
    OpenConverted(&window).reset();
    EXPECT_FALSE(window.texts.contains(QStringLiteral("Convert speed...")));
    ExpectWholeAndCurrent();
    // hex() turns the blobs into plain text, so they can be compared through the tool's output.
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
    // Two records in the raw block and one in the compressed block, the same total as before the
    // conversion.
    EXPECT_EQ(Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 10;")),
              QStringLiteral("3"));
}

// In this layout the cell's number is part of the table name. The block goes into the table of
// cell 5 and has to be found under CellId 5 in the shared table.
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
    // In GLOB the underscore is an ordinary character, where LIKE would let it match anything. The
    // pattern therefore finds Tbl_Cell_Stat_5 but not the shared Tbl_Cell_Stats.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name GLOB 'Tbl_Cell_Stat_[0-9]*' OR "
                            "name GLOB 'Tbl_Cell_Dyn_[0-9]*';")),
        QStringLiteral("0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 5;")),
              QStringLiteral("2"));
    // The records moved with their data; the motor's shaft is the cell's, so the speeds stay.
    const QString moved =
        QStringLiteral("SELECT CAST(Time AS REAL), hex(Data), Size, Speed_Hz FROM %1 ORDER BY Time;");
    // The argument for the shared table carries its own WHERE clause, which fits because ORDER BY
    // follows the place marker. The cast makes times print alike whether they are stored as
    // integers or reals.
    EXPECT_EQ(Tool(moved.arg(QStringLiteral("Tbl_Cell_Dyns WHERE CellId = 7"))),
              SqliteTool(m_RefPath, moved.arg(QStringLiteral("Tbl_Cell_Dyn_7"))));
    EXPECT_EQ(Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST_F(Convert, Version3MakesEachCellsOwnTableBeforeTheSharedLayoutTakesItsRows) {
    // Both start versions use the same script and must end alike, apart from the image types.
    for (int version : {3, 1}) {
        Make("convert_v3.sql", QStringLiteral("\nUPDATE Tbl_Info SET Version = %1;").arg(version));
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        ASSERT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 1;
        // Connecting and converting are separate calls here, where Open does both at once, so that
        // the trace can start in between and catch the statements of the conversion.
        ASSERT_TRUE(db->Connect(&code, nullptr));
        db->StartTrace();
        ScriptedWindow window;
        window.answers = {kAnswerNo};
        ASSERT_TRUE(db->CheckAndLoad(&code, &window))
            << version << " " << code << " " << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
        // The per-cell tables are gone again by the end, so only the trace can show that they were
        // made, and made once.
        EXPECT_EQ(db->StatementsStartingWith(QStringLiteral("CREATE TABLE 'Tbl_Cell_Stat_5'")).size(), 1)
            << version;
        EXPECT_EQ(db->StatementsStartingWith(QStringLiteral("CREATE TABLE 'Tbl_Cell_Dyn_7'")).size(), 1)
            << version;
        EXPECT_TRUE(window.texts.contains(QStringLiteral("Checking tables")));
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
        // The next round runs the same CREATE statements on the same paths and would fail on
        // existing tables. The database object is already closed at this point.
        QFile::remove(m_Path);
        QFile::remove(m_RefPath);
    }
}

// A version-3 file with graph marks of a static cell and of one record of a dynamic cell, band rows
// of a cell and of a branch, and a static cell whose legacy values 1 and 3 meet a threshold of 2.
TEST_F(Convert, Version3TurnsMarksIntoLabelsBandRowsIntoBandXmlAndEvaluatesTheValues) {
    const uint64_t t = MsToFileTime(TestBaseMs());
    // 1.0 and 3.0 lie on either side of the pack's limit of 2.0. Neither record has a speed.
    const QByteArray block = LegacyRecord(t, 1.0, DBL_MAX) + LegacyRecord(t + 10000, 3.0, DBL_MAX);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(NamedPack(LIMIT_PACK_THRESHOLD, QStringLiteral("overall"), 0));
    // In the marks, IDData -1 with cell 5 means the cell itself, while 2 with cell 8 names the
    // second record of that cell. In the band rows IsBranch decides what CellId refers to: row 10
    // belongs to cell 7, row 11 to branch 3 of the tree.
    Make("convert_v3.sql",
         QStringLiteral(
             "\nCREATE TABLE Tbl_Severity(ID INTEGER PRIMARY KEY ASC, Name TEXT, Color INTEGER, Severity "
             "INTEGER);"
             "\nINSERT INTO Tbl_Severity VALUES (11,'good',1,0),(12,'fine',2,10),(13,'warn',3,20),"
             "(14,'alert',4,30);"
             "\nALTER TABLE Tbl_Cell ADD COLUMN DbFlags INTEGER;"
             "\nALTER TABLE Tbl_Cell ADD COLUMN Limits TEXT;"
             "\nINSERT INTO Tbl_Cell VALUES (6, 'Overall', 3, 2, 1, 1, %1), (8, 'Spectrum 2', 3, 3, 7, 1, "
             "NULL);"
             "\nCREATE TABLE Tbl_Cell_Stat_6(ID INTEGER PRIMARY KEY ASC, TimeFrom REAL, TimeTo REAL, Data "
             "BLOB,"
             " Size INTEGER, Count INTEGER, CRC INTEGER, Flags INTEGER);"
             "\nINSERT INTO Tbl_Cell_Stat_6 VALUES (1, %2, %2, %3, %4, 2, 0, 0);"
             "\nCREATE TABLE Tbl_Cell_Dyn_8(ID INTEGER PRIMARY KEY ASC, Time REAL, Data BLOB, Size INTEGER,"
             " Speed_Hz REAL);"
             "\nINSERT INTO Tbl_Cell_Dyn_8 VALUES (1, 1000.0, X'0102', 2, 20.0), (2, 2000.0, X'0304', 2, "
             "30.0);"
             "\nCREATE TABLE Tbl_GraphMarks(ID INTEGER PRIMARY KEY ASC, IDGraph INTEGER, IDData INTEGER,"
             " IDDataCell INTEGER, IDUnitType INTEGER, TextPosX REAL, TextPosY REAL, Text TEXT, ValueX REAL,"
             " ValueY REAL, OldType INTEGER, ShowLine INTEGER);"
             "\nINSERT INTO Tbl_GraphMarks VALUES (1, 1, -1, 5, 0, 10.5, 20.5, 'peak', 30.5, 40.5, 0, 1),"
             " (2, 1, 2, 8, 0, 1, 2, 'second record', 3, 4, 0, 0);"
             "\nCREATE TABLE Tbl_CellBands(ID INTEGER PRIMARY KEY ASC, CellId INTEGER, Name TEXT,"
             " EvalType INTEGER, FMin REAL, FMax REAL, UnitType INTEGER, IsBranch INTEGER);"
             "\nINSERT INTO Tbl_CellBands VALUES (10, 7, 'gear', 1, 10, 100, 2, 0),"
             " (11, 3, 'shaft', 1, 1, 5, 2, 1);")
             .arg(PacksLiteral(std::move(packs)), QString::number(TestBaseMs(), 'f', 0), Hex(block))
             .arg(block.size()));
    // The cell takes the worst state of its values.
    const int32_t savedEvalType = g_UserGlobalSettings.AlarmEvalType;
    // The setting is global to the process. It is put back right after the conversion, before any
    // ASSERT below could leave the test early and carry it into others.
    g_UserGlobalSettings.AlarmEvalType = 1;
    ScriptedWindow window;
    OpenConverted(&window).reset();
    g_UserGlobalSettings.AlarmEvalType = savedEvalType;
    // An empty list matters because a step could report a problem and still let the open succeed.
    EXPECT_TRUE(m_Sink.Messages().isEmpty()) << m_Sink.Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window.texts.contains(g_strDb.ConvUsrLblToNewForm));
    // The band rows are gone into the XML; the per-cell rows are in the shared tables.
    ExpectWholeAndCurrent(
        {{QStringLiteral("Tbl_CellBands"),
          {QStringLiteral("SELECT 0;"), QStringLiteral("SELECT count(*) FROM Tbl_CellBands;")}},
         {QStringLiteral("Tbl_Cell_Stat_6"),
          {QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stat_6;"),
           QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = 6;")}},
         {QStringLiteral("Tbl_Cell_Dyn_8"),
          {QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyn_8;"),
           QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = 8;")}}});
    // The marks are copied into labels and not moved, so the old rows must still read the same.
    ExpectUnchanged(QStringLiteral("Tbl_GraphMarks"), QStringLiteral("*"));
    ExpectUnchanged(QStringLiteral("Tbl_Tree"), QStringLiteral("ID, Name, Parent, SortId, Type"));

    // The static cell's mark is a label of the cell, the record's mark one of that record only.
    Labels cellLabels;
    cellLabels.FromText(Tool(QStringLiteral("SELECT Labels FROM Tbl_Cell WHERE ID = 5;")));
    // ASSERT, because the lines below take element 0.
    ASSERT_EQ(cellLabels.vLabels.GetCount(), 1);
    EXPECT_EQ(cellLabels.vLabels.GetAt(0)->text, QStringLiteral("peak"));
    EXPECT_EQ(cellLabels.vLabels.GetAt(0)->text_posX, 10.5);
    EXPECT_EQ(cellLabels.vLabels.GetAt(0)->link_posY, 40.5);
    const QString recordLabels = QStringLiteral("SELECT Labels FROM Tbl_Cell_Dyns WHERE CellId = 8 AND "
                                                "CAST(Time AS REAL) = %1;");
    Labels none;
    // The record at 1000 has no mark. A label here would mean that the mark had been given to the
    // cell's records in general.
    none.FromText(Tool(recordLabels.arg(1000)));
    EXPECT_EQ(none.vLabels.GetCount(), 0);
    Labels second;
    second.FromText(Tool(recordLabels.arg(2000)));
    ASSERT_EQ(second.vLabels.GetCount(), 1);
    EXPECT_EQ(second.vLabels.GetAt(0)->text, QStringLiteral("second record"));
    // Looked up by time, so the test doesn't depend on which ID the row received in the shared
    // table.
    EXPECT_EQ(
        second.vLabels.GetAt(0)->recordId,
        Tool(QStringLiteral("SELECT ID FROM Tbl_Cell_Dyns WHERE CellId = 8 AND CAST(Time AS REAL) = 2000;"))
            .toInt());

    // The band rows are band XML of their cell and of their branch.
    struct BandCase {
        // A query that yields the band XML, followed by the name and range expected from the
        // legacy row.
        const char* row;
        const char* name;
        double min, max;
    };
    for (const BandCase& c : {BandCase{"SELECT Bands FROM Tbl_Cell WHERE ID = 7;", "gear", 10, 100},
                              BandCase{"SELECT Bands FROM Tbl_Tree WHERE ID = 3;", "shaft", 1, 5}}) {
        BandsXml bands;
        bands.FromText(Tool(QString::fromLatin1(c.row)));
        ASSERT_EQ(bands.BandVect.GetCount(), 1) << c.name;
        EXPECT_EQ(bands.BandVect.GetAt(0)->name, QLatin1String(c.name));
        EXPECT_EQ(bands.BandVect.GetAt(0)->min, c.min) << c.name;
        EXPECT_EQ(bands.BandVect.GetAt(0)->max, c.max) << c.name;
        // The legacy table has no column for it, so the conversion has to supply the guid.
        EXPECT_FALSE(bands.BandVect.GetAt(0)->guid.isEmpty()) << c.name;
    }

    // The values kept what they measured and carry the states of the threshold; the cell the worst.
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = 6;")), QStringLiteral("14"));
    // Reads the values back through the program, which shows that the rewritten block is one it
    // can load.
    auto db = OpenConverted(nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(db->ReadAllStaticValues(db->GetCellMap().at(6), values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].time, t);
    EXPECT_EQ(values[0].value1, 1.0);
    // 1.0 is below the limit and gets state 12, 3.0 is above it and gets 14. Their ranks in
    // Tbl_Severity are 10 and 30, so the cell's worst state is 14.
    EXPECT_EQ(values[0].severity, 12);
    EXPECT_EQ(values[0].instrType, 0) << "a state written over the legacy record's instrument byte";
    EXPECT_EQ(values[1].time, t + 10000);
    EXPECT_EQ(values[1].value1, 3.0);
    EXPECT_EQ(values[1].severity, 14);
    EXPECT_EQ(values[1].instrType, 0);
}

// A version-11 file: of three legacy packs of a static cell only the first is kept, as a pack
// without limits when it was disabled, else as a threshold pack.
TEST_F(Convert, Version11KeepsOnlyTheFirstOfTheLegacyPacks) {
    // The cell's ID, the ignore flag of its first pack, and the type that pack is expected to have
    // afterwards.
    struct PackCase {
        int id;
        int32_t firstIgnored;
        int32_t kind;
    };
    const PackCase cases[] = {{20, 1, 1}, {21, 0, LIMIT_PACK_THRESHOLD}};
    QString rows;
    for (const PackCase& c : cases) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        // All three packs have the same limits and differ in name, so the name P0 shows which one
        // was kept. The flag varies on the first pack alone.
        for (int i = 0; i < 3; ++i)
            packs.push_back(
                NamedPack(LIMIT_PACK_PLAIN, QStringLiteral("P%1").arg(i), i == 0 ? c.firstIgnored : 0));
        // Builds rows such as (20, 'Overall 20', 3, 20, 1, ...). The pack text goes in last, so a
        // percent sign with a digit inside it could not be taken for a place marker.
        rows += QStringLiteral("%1(%2, 'Overall %2', 3, %2, 1, %3)")
                    .arg(rows.isEmpty() ? QString() : QStringLiteral(", "))
                    .arg(c.id)
                    .arg(PacksLiteral(std::move(packs)));
    }
    Make("convert_v11.sql",
         QStringLiteral(
             "\nCREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId "
             "INTEGER, DataType INTEGER, Limits TEXT);\nINSERT INTO Tbl_Cell VALUES %1;")
             .arg(rows));
    OpenConverted(nullptr).reset();
    ExpectWholeAndCurrent();
    ExpectUnchanged(QStringLiteral("Tbl_Cell"), QStringLiteral("ID, Name, Parent, SortId, DataType"));
    for (const PackCase& c : cases) {
        LimPackVect packs;
        packs.FromText(Tool(QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = %1;").arg(c.id)));
        ASSERT_EQ(packs.limVect.GetCount(), 1) << c.id;
        EXPECT_EQ(packs.limVect.GetAt(0)->name, QStringLiteral("P0")) << c.id;
        EXPECT_EQ(packs.limVect.GetAt(0)->type, c.kind) << c.id;
        // The disabled pack loses its flag as well: from then on its type says that it has no
        // limits.
        EXPECT_EQ(packs.limVect.GetAt(0)->ignore, 0) << c.id;
    }
}

// Which cells the evaluations of the fault-source cells and of the packs of kinds 3 and 4 reach:
// every evaluated cell (none has data) ends at -1, the others keep the stale 14 of the fixture.
TEST_F(Convert, FaultSourceAndKindThreeAndFourCellsAreEvaluatedFromTheirVersionsOn) {
    // The version is the one the file starts from.
    struct EvalCase {
        int version;
        const char* evaluated; // the ids of cells 10 to 13 that end at -1
    };
    // Starting at 13, the level factor cell 11, the threshold cell 12 and the fault source cell 13
    // are evaluated. Starting at 14 just the threshold cell remains, and at 15 none. The plain
    // cell 10 is not reached in any round.
    for (const EvalCase& c : {EvalCase{13, "11,12,13"}, EvalCase{14, "12"}, EvalCase{15, ""}}) {
        std::vector<std::unique_ptr<LimitsPack>> plain, three, four;
        plain.push_back(NamedPack(LIMIT_PACK_PLAIN, QStringLiteral("plain"), 0));
        three.push_back(NamedPack(LIMIT_PACK_LEVEL_FACTOR, QStringLiteral("factor"), 0));
        four.push_back(NamedPack(LIMIT_PACK_THRESHOLD, QStringLiteral("threshold"), 0));
        // The columns must be added before the insert, whose rows give seven values in column
        // order, ending with MaxSeverityId and Limits. Cell 10 comes from the script and is only
        // updated.
        Make("convert_v16.sql",
             QStringLiteral(
                 "\nUPDATE Tbl_Info SET Version = %1;"
                 "\nALTER TABLE Tbl_Cell ADD COLUMN MaxSeverityId INTEGER;"
                 "\nALTER TABLE Tbl_Cell ADD COLUMN Limits TEXT;"
                 "\nUPDATE Tbl_Cell SET MaxSeverityId = 14, Limits = %2 WHERE ID = 10;"
                 "\nINSERT INTO Tbl_Cell VALUES (11, 'Factor', 3, 1, 4, 14, %3), (12, 'Threshold', 3, "
                 "2, 4, 14, %4), (13, 'Fault source', 3, 3, 23, 14, NULL);")
                 .arg(c.version)
                 .arg(PacksLiteral(std::move(plain)), PacksLiteral(std::move(three)),
                      PacksLiteral(std::move(four))));
        OpenConverted(nullptr).reset();
        ExpectWholeAndCurrent();
        QStringList expected;
        // Splitting the empty text gives one empty entry, which equals no ID, so for version 15
        // every cell is expected to keep its 14.
        for (int id = 10; id <= 13; ++id)
            expected
                << (QString::fromLatin1(c.evaluated).split(QLatin1Char(',')).contains(QString::number(id))
                        ? QStringLiteral("-1")
                        : QStringLiteral("14"));
        EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell ORDER BY ID;")),
                  expected.join(QLatin1Char('\n')))
            << c.version;
        // Clears both paths so the next version can build its files anew.
        QFile::remove(m_Path);
        QFile::remove(m_RefPath);
    }
}

} // namespace
