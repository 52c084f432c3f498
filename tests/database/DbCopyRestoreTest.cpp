// Copying a whole database into another file and restoring one from another, checked on the
// files with the sqlite3 tool.
#include "CellDataFileSupport.h"
#include "database/schema/SchemaTables.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using dbtest::PlantFile;
using dbtest::RecordingInfoWnd;
using dbtest::SqliteTool;
using dbtest::TracedSqliteDb;

// Fills two SQLite files, copies or restores between them and compares the results through
// SqliteTool, which reads the files apart from the database objects under test. Dump turns a table
// into text, FirstDifference cuts two such texts down to the first line that differs, and
// EXPECT_SAME_TABLE joins both. A copy is called on the source and a restore on the target, each
// with the other database in its context. The tests of failed or refused calls take dumps or a
// checksum beforehand and expect the same afterwards. The tables listed here are the ones a copy
// without data must leave empty.
const QStringList kMeasuredTables = {QStringLiteral("Tbl_Cell_Stats"), QStringLiteral("Tbl_Cell_Dyns"),
                                     QStringLiteral("Tbl_Records"), QStringLiteral("Tbl_StaticData_Readable"),
                                     QStringLiteral("Tbl_Cell_Bin")};

// Sorted by name, so that the lists of two files can be compared directly whatever order their
// tables were created in. SQLite's internal tables are left out.
QStringList UserTables(const QString& path) {
    return SqliteTool(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                           "LIKE 'sqlite_%' ORDER BY name;"))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The table's definition with its indexes, and its rows. The row copy writes no NULL (a NULL
// text or blob arrives empty), so NULL reads as the empty value of the column's type.
QString Dump(const QString& path, const QString& table, bool withDefinition = true) {
    // An index carries its table's name in tbl_name, so this finds the table's own definition and
    // those of its indexes.
    const QString ddl =
        !withDefinition
            ? QString()
            : SqliteTool(path,
                         QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = '%1' ORDER BY name;")
                             .arg(table));
    QStringList columns;
    for (const QString& line :
         SqliteTool(path, QStringLiteral("SELECT name, type FROM pragma_table_info('%1');").arg(table))
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The tool puts "|" between columns: "DbFlags|INTEGER" gives the name DbFlags and the type
        // INTEGER.
        const QString name = line.section(QLatin1Char('|'), 0, 0);
        const QString type = line.section(QLatin1Char('|'), 1, 1);
        // The declared type is compared as exact text. A type not named here, such as REAL, gets
        // NULL, and ifnull then leaves a NULL as it is.
        const QString empty = type == QStringLiteral("TEXT")      ? QStringLiteral("''")
                              : type == QStringLiteral("BLOB")    ? QStringLiteral("x''")
                              : type == QStringLiteral("INTEGER") ? QStringLiteral("0")
                                                                  : QStringLiteral("NULL");
        // Makes one SQL expression per column. A real is printed with 17 significant digits, so
        // two doubles that differ only in the last bit give different text; the "!" lifts SQLite's
        // usual limit of 16. Anything else goes through quote, which keeps text, blobs and numbers
        // apart: a NULL in a TEXT column reads as '' and one in an INTEGER column as 0.
        columns << QStringLiteral(
                       "CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) ELSE quote(ifnull(%1, %2)) END")
                       .arg(name, empty);
    }
    // A table the file does not have yields no columns, and a SELECT without columns would be
    // invalid SQL.
    if (columns.isEmpty())
        return ddl;
    // Orders by the first dumped expression, which is text, so 10 comes before 2. That does no
    // harm, as both files are sorted alike; it only takes the storage order out of the comparison.
    return ddl + QLatin1Char('\n') +
           SqliteTool(path, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1;")
                                .arg(columns.join(QStringLiteral(", ")), table));
}

// The first line where the two texts differ, empty when they are equal.
std::string FirstDifference(const QString& a, const QString& b) {
    const QStringList la = a.split(QLatin1Char('\n'));
    const QStringList lb = b.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QString x = i < la.size() ? la[i] : QStringLiteral("<none>");
        const QString y = i < lb.size() ? lb[i] : QStringLiteral("<none>");
        if (x != y)
            return QStringLiteral("line %1:\n  %2\n  %3").arg(i).arg(x.left(300), y.left(300)).toStdString();
    }
    return std::string();
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The table argument is evaluated more than once.
#define EXPECT_SAME_TABLE(pathA, pathB, table)                                                               \
    EXPECT_EQ(FirstDifference(Dump(pathA, table), Dump(pathB, table)), std::string()) << (table).toStdString()

// Covers the main file only. Pages still in SQLite's write-ahead log are not seen, so the caller
// has to checkpoint first.
QByteArray Checksum(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A source file with a static and a dynamic cell holding data, severities, flags and an online
// lock, and a second file that is the copy's target.
class DbCopyRestore : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_Source, QStringLiteral("plant"));
        auto* stat = AddCell<CDataCellStatic>(m_Source, 1, QStringLiteral("Temp"));
        ASSERT_NE(stat, nullptr);
        // The three values end up in a single row of Tbl_Cell_Stats; the per-cell test relies on
        // that when it counts 1.
        StoreValues(stat, {{0, 1.5}, {60, 2.5}, {120, 3.5}});
        auto* dyn = AddCell<CDataCellDynamic>(m_Source, 7, QStringLiteral("Spectrum"));
        ASSERT_NE(dyn, nullptr);
        // Each spectrum makes one row of Tbl_Cell_Dyns, hence the 2 in the progress texts "(0/2)"
        // and "(1/2)".
        StoreSpectrum(dyn, 0);
        StoreSpectrum(dyn, 60);
        // Severity 3 and flags 5 differ from the -1 and 0 that a copy without data writes, so the
        // tests can tell kept values from reset ones. The SELECT at the end gives the tool
        // something to print: two cells.
        ASSERT_EQ(m_Source.Tool(QStringLiteral("UPDATE Tbl_Cell SET MaxSeverityId = 3, DbFlags = 5;"
                                               "UPDATE Tbl_Info SET OnlineLock = 'collector@host';"
                                               "SELECT count(*) FROM Tbl_Cell;")),
                  QStringLiteral("2"));
        MakeFile(m_Target, QStringLiteral("target"));
        // Drops what the set-up reported, so that the tests see only messages of the call they
        // check.
        m_Sink.Clear();
    }

    // Copies m_Source into m_Target and returns context.done, after checking that the call's own
    // result says the same. The window is set only for the length of the call, because it is a
    // local of the test and the source database lives longer.
    bool Copy(bool withData, RecordingInfoWnd* wnd = nullptr) {
        I_Db::CopyContext context{m_Target.db.get(), false, withData};
        m_Source.db->SetProgressWindow(wnd);
        const bool result = m_Source.db->CopyTablesTo(context);
        m_Source.db->SetProgressWindow(nullptr);
        EXPECT_EQ(result, context.done);
        return context.done;
    }

    PlantFile m_Source;
    PlantFile m_Target;
};

TEST_F(DbCopyRestore, WithoutDataTheMeasuredTablesAreEmptyAndTheCellsCarryNoSeverity) {
    RecordingInfoWnd wnd;
    ASSERT_TRUE(Copy(false, &wnd));
    for (const QString& table : kMeasuredTables) {
        EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM %1;").arg(table)), QStringLiteral("0"))
            << table.toStdString();
    }
    // DISTINCT gives a single row only if all cells carry the same pair, so this one comparison
    // covers both cells.
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT DISTINCT MaxSeverityId, DbFlags FROM Tbl_Cell;")),
              QStringLiteral("-1|0"));
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell;")), QStringLiteral("2"));
    // quote tells an empty text from NULL, which the tool would both print as nothing.
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT quote(OnlineLock) FROM Tbl_Info;")), QStringLiteral("''"));
    EXPECT_EQ(UserTables(m_Target.path), UserTables(m_Source.path));
    for (const QString& table : {QStringLiteral("Tbl_Tree"), QStringLiteral("Tbl_Severity"),
                                 QStringLiteral("Tbl_SubTypes"), QStringLiteral("Tbl_Images")})
        EXPECT_SAME_TABLE(m_Target.path, m_Source.path, table);

    // The texts in order; an empty table gets no row text; the last value is 100 %.
    ASSERT_GE(wnd.texts.size(), 4);
    EXPECT_EQ(wnd.texts.mid(0, 3), (QStringList{QStringLiteral("."), QStringLiteral("..."),
                                                QStringLiteral("Analyse table : Tbl_Info")}));
    // This text parts the two passes: before it the tables are counted ("Analyse table"), after it
    // they are copied ("Table"). The ASSERT below also catches the -1 of a missing text before it
    // is used as an index.
    const int counted = int(wnd.texts.indexOf(QStringLiteral("....")));
    ASSERT_GT(counted, 0);
    EXPECT_EQ(wnd.texts[counted - 1], QStringLiteral("Analyse table : Tbl_User_Failure"));
    EXPECT_EQ(wnd.texts.mid(counted + 1, 2),
              (QStringList{QStringLiteral("Table : Tbl_Info"), QStringLiteral("Table : Tbl_Info (0/1)")}));
    const int notes = int(wnd.texts.indexOf(QStringLiteral("Table : Tbl_TreeNotes")));
    ASSERT_GT(notes, 0);
    EXPECT_EQ(wnd.texts[notes + 1], QStringLiteral("Table : Tbl_TreeMarks"));
    // The row number counts from 0, so "(2/3)" is the last of three rows.
    EXPECT_TRUE(wnd.texts.contains(QStringLiteral("Table : Tbl_Tree (2/3)")));
    // The two spectra were counted but their table is skipped, so no row text may appear for it.
    EXPECT_FALSE(wnd.texts.contains(QStringLiteral("Table : Tbl_Cell_Dyns (0/2)")));
    ASSERT_FALSE(wnd.values.isEmpty());
    EXPECT_LT(wnd.values.last(), 100.0); // the measured rows were counted but not copied

    // The target opens with its copied tree and no data.
    Reopen(m_Target);
    ASSERT_NE(m_Target.db->GetTreeRoot(), nullptr);
    EXPECT_EQ(m_Target.db->GetCellMap().size(), 2u);
}

TEST_F(DbCopyRestore, WithDataEveryTableEqualsTheSourceSaveTheOnlineLock) {
    RecordingInfoWnd wnd;
    ASSERT_TRUE(Copy(true, &wnd));
    const QStringList tables = UserTables(m_Source.path);
    ASSERT_EQ(UserTables(m_Target.path), tables);
    for (const QString& table : tables) {
        // Tbl_Info is bound to differ in the online lock and is compared column by column below.
        if (table != QStringLiteral("Tbl_Info")) {
            EXPECT_SAME_TABLE(m_Target.path, m_Source.path, table);
        }
    }
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;")), QStringLiteral("2"));
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT DISTINCT MaxSeverityId, DbFlags FROM Tbl_Cell;")),
              QStringLiteral("3|5"));
    const QString info = QStringLiteral("SELECT ID, Version, Orvex_Version, Route_Format, quote(OnlineLock), "
                                        "XmlInfo FROM Tbl_Info;");
    QString expected = m_Source.Tool(info);
    // The expected text is the source's own row with only the lock blanked, so a change to another
    // selected column still fails. The quotes belong to the match because the query passes the
    // lock through quote.
    expected.replace(QStringLiteral("'collector@host'"), QStringLiteral("''"));
    EXPECT_EQ(m_Target.Tool(info), expected);
    ASSERT_FALSE(wnd.values.isEmpty());
    EXPECT_EQ(wnd.values.last(), 100.0);
    EXPECT_TRUE(wnd.texts.contains(QStringLiteral("Table : Tbl_Cell_Dyns (1/2)")));
    EXPECT_EQ(m_Target.Tool(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

TEST_F(DbCopyRestore, APerCellFileCopiedWithoutDataKeepsItsCellTablesAndRows) {
    // The per-cell layout: the static cell's values in a table of its own.
    const int32_t cellId =
        m_Source.Tool(QStringLiteral("SELECT ID FROM Tbl_Cell WHERE Name = 'Temp';")).toInt();
    // A copy of the shared template under a name that ends in the cell's id: for cell 1 the table
    // is Tbl_Cell_Stat_1.
    t_TblDef own = Tbl_Cell_Stat_Template;
    own.name = QStringLiteral("Tbl_Cell_Stat_%1").arg(cellId);
    ASSERT_EQ(m_Source.db->CreateOrAlterTable(own, 1), 1);
    QStringList columns;
    for (const t_ColDef& c : own.cols)
        columns << c.name;
    // Names the columns on both sides, so the order in which either table declares them does not
    // matter. The row of Tbl_Cell_Stats stays where it is; the same values now stand in both
    // tables, and the checks below tell which one the copy keeps. Setting Route_Format to 0 marks
    // the file as per-cell.
    ASSERT_EQ(m_Source.Tool(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM Tbl_Cell_Stats; "
                                           "UPDATE Tbl_Info SET Route_Format = 0; SELECT count(*) FROM %1;")
                                .arg(own.name, columns.join(QStringLiteral(", ")))),
              QStringLiteral("1"));
    ASSERT_TRUE(Copy(false)) << m_Sink.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_SAME_TABLE(m_Target.path, m_Source.path, own.name);
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM %1;").arg(own.name)), QStringLiteral("1"));
    // The shared table is emptied as in any copy without data, although the cell's own table kept
    // its row.
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats;")), QStringLiteral("0"));
}

TEST_F(DbCopyRestore, ARestoreReplacesEveryTableDropsTheLockAndFreesTheLoadedTree) {
    // The target has content of its own that the restore replaces.
    AddCell<CDataCellStatic>(m_Target, 1, QStringLiteral("Other"));
    // There has to be a loaded tree before the restore, or the null root checked below would prove
    // nothing.
    ASSERT_NE(m_Target.db->GetTreeRoot(), nullptr);
    RecordingInfoWnd wnd;
    m_Target.db->SetProgressWindow(&wnd);
    // The direction is the reverse of Copy: the call is made on the database to be replaced, and
    // the context names the one read from.
    I_Db::RestoreContext context{m_Source.db.get(), false};
    EXPECT_TRUE(m_Target.db->RestoreTablesFrom(context));
    m_Target.db->SetProgressWindow(nullptr);
    EXPECT_TRUE(context.done);
    EXPECT_EQ(m_Target.db->GetTreeRoot(), nullptr);
    // The restore forgets the version along with the tree, so the database must be opened again
    // before use, as the end of this test does.
    EXPECT_EQ(m_Target.db->GetVersion(), -1);
    EXPECT_FALSE(m_Target.db->IsInTransaction());
    EXPECT_EQ(wnd.texts.mid(0, 2), (QStringList{QStringLiteral("."), QStringLiteral("..")}));
    EXPECT_TRUE(wnd.texts.contains(QStringLiteral("...")));
    EXPECT_EQ(wnd.texts.last(), QStringLiteral("Check create tables"));
    // A restore ends at 99, unlike a copy with data, whose last value is 100.
    EXPECT_EQ(wnd.values.last(), 99.0);

    for (const QString& table : UserTables(m_Source.path)) {
        if (table != QStringLiteral("Tbl_Info")) {
            EXPECT_SAME_TABLE(m_Target.path, m_Source.path, table);
        }
    }
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT quote(OnlineLock) FROM Tbl_Info;")), QStringLiteral("''"));
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Name = 'Other';")),
              QStringLiteral("0"));
    // The next open loads the restored content.
    int code = 1;
    ASSERT_TRUE(m_Target.db->OpenAndCheck(&code, nullptr, nullptr));
    EXPECT_EQ(m_Target.db->GetCellMap().size(), 2u);
}

// The file's back-end whose n-th row read fails.
class FailingReadDb : public TracedSqliteDb {
public:
    using TracedSqliteDb::TracedSqliteDb;
    bool ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row) override {
        // The && counts reads of failTable only. With failAt 2 the first row of that table is
        // delivered and the second read fails; with the default 0 no read fails, as the count is
        // at least 1 once it is compared.
        if (table.name == failTable && ++reads == failAt)
            return false;
        return TracedSqliteDb::ReadColumnValue(table, rowId, row);
    }
    QString failTable;
    int failAt = 0;
    int reads = 0;
};

TEST_F(DbCopyRestore, ARestoreStoppedByAFailedReadLeavesEveryTableAsItWas) {
    auto* other = AddCell<CDataCellStatic>(m_Target, 1, QStringLiteral("Other"));
    StoreValues(other, {{0, 7.0}});
    const QString targetTree = Dump(m_Target.path, QStringLiteral("Tbl_Tree"));
    const QString targetInfo = Dump(m_Target.path, QStringLiteral("Tbl_Info"));
    // If both trees were equal from the start, the later check could not tell the target's own
    // rows from the source's.
    ASSERT_NE(FirstDifference(targetTree, Dump(m_Source.path, QStringLiteral("Tbl_Tree"))), std::string());
    const QString targetCells = Dump(m_Target.path, QStringLiteral("Tbl_Cell"));
    const QString targetStats = Dump(m_Target.path, QStringLiteral("Tbl_Cell_Stats"));
    // The file is closed here and opened again by a FailingReadDb, as the failure is built into
    // that class.
    ASSERT_TRUE(m_Source.db->CloseDatabase());
    FailingReadDb source(&m_Sink);
    ASSERT_TRUE(source.SetDatabaseFile(m_Source.path));
    int code = 1;
    ASSERT_TRUE(source.Connect(&code, nullptr));
    source.failTable = QStringLiteral("Tbl_Cell");
    // Tbl_Cell has two rows in the source, so the restore stops in the middle of the table, with
    // one row already read.
    source.failAt = 2;

    I_Db::RestoreContext context{&source, false};
    EXPECT_FALSE(m_Target.db->RestoreTablesFrom(context));
    EXPECT_FALSE(context.done);
    EXPECT_FALSE(m_Target.db->IsInTransaction());
    // The tables before the failing one, the failing one and those after: all their own rows,
    // nothing of the source's.
    EXPECT_EQ(FirstDifference(Dump(m_Target.path, QStringLiteral("Tbl_Tree")), targetTree), std::string());
    EXPECT_EQ(FirstDifference(Dump(m_Target.path, QStringLiteral("Tbl_Cell")), targetCells), std::string());
    EXPECT_EQ(FirstDifference(Dump(m_Target.path, QStringLiteral("Tbl_Cell_Stats")), targetStats),
              std::string());
    EXPECT_EQ(FirstDifference(Dump(m_Target.path, QStringLiteral("Tbl_Info")), targetInfo), std::string());

    // A later write is committed at once.
    ASSERT_EQ(m_Target.db->WriteOnlineLock(QStringLiteral("later")), 1);
    // The tool reads over a connection of its own, so it would not see the new lock if a
    // transaction had been left open.
    EXPECT_EQ(m_Target.Tool(QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")), QStringLiteral("later"));
}

TEST_F(DbCopyRestore, IntoItselfOrAnotherObjectOnTheSameFileIsRefused) {
    // The link gives the same file a second path, so comparing the path texts would not show that
    // both objects use one file.
    ASSERT_TRUE(QFile::link(m_Source.path, m_Dir.file(QStringLiteral("link.vxb"))));
    TracedSqliteDb sameFile(&m_Sink);
    ASSERT_TRUE(sameFile.SetDatabaseFile(m_Dir.file(QStringLiteral("link.vxb"))));
    int code = 1;
    ASSERT_TRUE(sameFile.Connect(&code, nullptr));
    // What the log holds goes into the file first, as the close below does it too.
    ASSERT_TRUE(m_Source.db->Checkpoint());
    const QByteArray before = Checksum(m_Source.path);
    // Tries the database itself and then the second object on its file, each with a copy and a
    // restore. The casts give the list one element type.
    for (I_Db* other : {static_cast<I_Db*>(m_Source.db.get()), static_cast<I_Db*>(&sameFile)}) {
        I_Db::CopyContext copy{other, true, true};
        EXPECT_FALSE(m_Source.db->CopyTablesTo(copy));
        EXPECT_FALSE(copy.done);
        I_Db::RestoreContext restore{other, true};
        EXPECT_FALSE(m_Source.db->RestoreTablesFrom(restore));
        EXPECT_FALSE(restore.done);
    }
    EXPECT_FALSE(m_Sink.Messages().isEmpty());
    // Disconnected first, so that the source's close is the last one on the file and leaves its
    // whole content in the main file for the checksum.
    sameFile.Disconnect();
    ASSERT_TRUE(m_Source.db->CloseDatabase());
    EXPECT_EQ(Checksum(m_Source.path), before);
    EXPECT_NE(m_Source.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;")), QStringLiteral("0"));
}

} // namespace
