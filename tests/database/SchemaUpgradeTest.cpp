// Schema creation and upgrade on real files, looked at with the sqlite3 tool.
#include "database/SchemaUpgrade.h"

#include "DbTestSupport.h"
#include "TracedSqliteDb.h"
#include "database/schema/SchemaTables.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

using dbtest::SqliteTool;
using dbtest::TracedSqliteDb;

// The text of one of our SQL scripts, for the sqlite3 tool to run.
QString UpgradeScript(const char* name) {
    QFile file(QStringLiteral(ORVEX_TEST_DATA) + QLatin1Char('/') + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    // A leading newline: the tool takes an argument that starts with "-" for an option.
    return QLatin1Char('\n') + QString::fromUtf8(file.readAll());
}

std::set<QString> Words(const QString& text) {
    std::set<QString> words;
    for (const QString& w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        words.insert(w);
    return words;
}

std::set<QString> FixedTableNames() {
    std::set<QString> names;
    for (const t_TblDef* t : GetFixedSchemaTables())
        names.insert(t->name);
    return names;
}

class SchemaUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([this](int ms) { m_Pauses.push_back(ms); });
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }
    // A file made by one of our scripts, opened.
    void OpenScripted(const char* script) {
        ASSERT_EQ(SqliteTool(m_Path, UpgradeScript(script) + QStringLiteral("\nSELECT 'made';")),
                  QStringLiteral("made"));
        ASSERT_TRUE(m_Db.CSqliteDb::Open(m_Path, 1000));
    }

    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    TracedSqliteDb m_Db{&m_Sink};
    QString m_Path;
    std::vector<int> m_Pauses;
};

TEST_F(SchemaUpgrade, NewFileGetsEveryTableAndIndexWithProgressThenASecondRunChangesNothing) {
    ASSERT_TRUE(m_Db.Create(m_Path));
    dbtest::RecordingInfoWnd wnd;
    m_Db.SetProgressWindow(&wnd);
    ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(&wnd, 0, 100));
    EXPECT_FALSE(m_Db.IsInTransaction());

    // No version row in a file that was not made by this call: said in the database object's
    // window, then the pause.
    QStringList texts{QStringLiteral("Err q route format?")};
    QList<double> values;
    for (int i = 0; i < 31; ++i) {
        texts << QStringLiteral("[%1/31]").arg(i);
        values << i * (100.0 / 31);
    }
    texts << QString();
    EXPECT_EQ(wnd.texts, texts);
    ASSERT_EQ(wnd.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_DOUBLE_EQ(wnd.values[i], values[i]) << i;
    EXPECT_EQ(m_Pauses, std::vector<int>{2000});

    EXPECT_EQ(Words(SqliteTool(m_Path, QStringLiteral(".tables"))), FixedTableNames());
    std::set<QString> indexes;
    for (const t_OwnerIndex& owner : GetOwnerIndexes())
        indexes.insert(QStringLiteral("idx_%1_%2").arg(owner.table->name, owner.Suffix()));
    for (const t_TblDef* t : GetFixedSchemaTables()) {
        if (HasIndexedColumn(*t))
            indexes.insert(QStringLiteral("idx_") + t->name);
    }
    EXPECT_EQ(Words(SqliteTool(m_Path, QStringLiteral(".indexes"))), indexes);
    EXPECT_EQ(
        SqliteTool(m_Path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_Tbl_Severity';")),
        QStringLiteral("CREATE INDEX idx_Tbl_Severity ON Tbl_Severity(ID)"));

    m_Db.SetProgressWindow(nullptr);
    ASSERT_TRUE(m_Db.CSqliteDb::Close());
    ASSERT_TRUE(m_Db.CSqliteDb::Open(m_Path, 1000));
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("CREATE TABLE")).isEmpty());
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("ALTER TABLE")).isEmpty());
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1);
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);
}

TEST_F(SchemaUpgrade, FileMadeByThisProcessWaitsForNoVersionAndLogsNoError) {
    ASSERT_TRUE(m_Db.Create(m_Path));
    dbtest::RecordingInfoWnd wnd;
    m_Db.SetProgressWindow(&wnd);
    ASSERT_TRUE(m_Db.CreateNewSchema(&wnd));
    EXPECT_FALSE(m_Db.IsCreatingNewSchema());
    EXPECT_TRUE(m_Pauses.empty());
    EXPECT_FALSE(wnd.texts.contains(QStringLiteral("Err q route format?")));
    EXPECT_EQ(wnd.texts.value(0), QStringLiteral("[0/31]"));
    EXPECT_EQ(Words(SqliteTool(m_Path, QStringLiteral(".tables"))), FixedTableNames());
    m_Db.SetProgressWindow(nullptr);
    // Opened again, the same file without a version row is an existing one: it waits.
    ASSERT_TRUE(m_Db.CSqliteDb::Close());
    ASSERT_TRUE(m_Db.CSqliteDb::Open(m_Path, 1000));
    ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
    EXPECT_EQ(m_Pauses, std::vector<int>{2000});
}

TEST_F(SchemaUpgrade, OlderInformationTableGainsRouteFormatAndKeepsItsRow) {
    OpenScripted("info_without_route_format.sql");
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("ALTER TABLE Tbl_Info")),
              QStringList{QStringLiteral("ALTER TABLE Tbl_Info ADD COLUMN Route_Format INTEGER")});
    EXPECT_EQ(
        SqliteTool(m_Path, QStringLiteral("SELECT Version, Orvex_Version, quote(Route_Format), OnlineLock, "
                                          "XmlInfo FROM Tbl_Info;")),
        QStringLiteral("20|1400|NULL|lock|<x/>"));
    // The version read adds the missing column itself, so the row reads and nothing waits.
    EXPECT_TRUE(m_Pauses.empty());
}

TEST_F(SchemaUpgrade, FailingTenthTableStopsWithTheFirstNineKept) {
    OpenScripted("cellnotes_view.sql");
    EXPECT_FALSE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
    EXPECT_FALSE(m_Db.IsInTransaction());
    m_Db.CSqliteDb::Close();
    const std::vector<const t_TblDef*>& fixed = GetFixedSchemaTables();
    for (size_t i = 0; i < fixed.size(); ++i) {
        const QString type = SqliteTool(
            m_Path, QStringLiteral("SELECT type FROM sqlite_master WHERE name = '%1';").arg(fixed[i]->name));
        if (i < 9)
            EXPECT_EQ(type, QStringLiteral("table")) << fixed[i]->name.toStdString();
        else if (i == 9)
            EXPECT_EQ(type, QStringLiteral("view"));
        else
            EXPECT_EQ(type, QString()) << fixed[i]->name.toStdString();
    }
    EXPECT_EQ(
        SqliteTool(m_Path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%cellid';")),
        QStringLiteral("0"));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Failed to create table!")));
}

TEST_F(SchemaUpgrade, PerCellLayoutAddsEachCellsOwnTableStatisticFirst) {
    OpenScripted("per_cell_layout.sql");
    std::vector<t_TblDef> tables;
    CollectSchemaTables(m_Db, tables);
    ASSERT_EQ(tables.size(), 34u);
    for (size_t i = 0; i < 31; ++i)
        EXPECT_EQ(tables[i].name, GetFixedSchemaTables()[i]->name);
    EXPECT_EQ(tables[31].name, QStringLiteral("Tbl_Cell_Stat_5"));
    EXPECT_EQ(tables[32].name, QStringLiteral("Tbl_Cell_Dyn_7"));
    EXPECT_EQ(tables[33].name, QStringLiteral("Tbl_Cell_Stat_9"));
    EXPECT_EQ(tables[31].cols.size(), Tbl_Cell_Stat_Template.cols.size());
    EXPECT_TRUE(m_Pauses.empty());

    // The cells' own tables are brought up to their template too.
    ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
    EXPECT_EQ(
        SqliteTool(m_Path, QStringLiteral("SELECT count(*) FROM pragma_table_info('Tbl_Cell_Dyn_7') WHERE "
                                          "name = 'XmlParams';")),
        QStringLiteral("1"));
    EXPECT_EQ(SqliteTool(m_Path, QStringLiteral("SELECT count(*) FROM pragma_table_info('Tbl_Cell_Dyn_9');")),
              QStringLiteral("2"));
}

TEST_F(SchemaUpgrade, SharedLayoutListsOnlyTheFixedTables) {
    OpenScripted("per_cell_layout.sql");
    ASSERT_TRUE(m_Db.Execute(QStringLiteral("UPDATE Tbl_Info SET Route_Format = 1;")));
    std::vector<t_TblDef> tables;
    CollectSchemaTables(m_Db, tables);
    EXPECT_EQ(tables.size(), 31u);
}

} // namespace
