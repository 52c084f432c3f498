// The move of per-cell data tables into the shared tables, on a file whose per-cell tables an
// SQL script of ours filled, one of them made before a column of the current schema existed.
#include "TreeFileSupport.h"
#include "support/SmallDiskFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class SharedTables : public dbtest::TreeFileTest {
protected:
    void SetUp() override {
        TreeFileTest::SetUp();
        Sql(QStringLiteral(
            "INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format) VALUES(25, 3000000, 0);"));
        m_Root = AddBranch(nullptr, BRANCH_GENERAL, QStringLiteral("Plant"));
        CBranch* point = AddBranch(m_Root, BRANCH_POINT_1D, QStringLiteral("P"));
        ASSERT_EQ(m_Db.GetRouteFormat(), 0);
        QString script;
        for (int i = 0; i < 25; ++i) {
            CDataCell* cell = AddCell(point, i % 2 ? 7 : 1, QStringLiteral("c%1").arg(i));
            m_Ids << cell->GetId();
            const QString table =
                QString::fromLatin1(i % 2 ? "Tbl_Cell_Dyn_%1" : "Tbl_Cell_Stat_%1").arg(cell->GetId());
            if (i == 5)
                // Made before the Families column existed.
                script += QStringLiteral(
                              "DROP TABLE %1; CREATE TABLE %1(ID INTEGER PRIMARY KEY ASC, Time DATETIME, "
                              "Data BLOB, Size INTEGER, Labels TEXT, XmlParams TEXT);")
                              .arg(table);
            for (int r = 0; r <= i % 3; ++r)
                script += i % 2 ? QStringLiteral("INSERT INTO %1(Time, Size, Labels) VALUES(%2, %3, 'l');")
                                      .arg(table)
                                      .arg(1000 * r)
                                      .arg(i)
                                : QStringLiteral("INSERT INTO %1(TimeFrom, Size) VALUES(%2, %3);")
                                      .arg(table)
                                      .arg(1000 * r)
                                      .arg(i);
        }
        Sql(script);
    }
    CBranch* m_Root = nullptr;
    QList<int> m_Ids;
};

TEST_F(SharedTables, EveryRowMovesWithItsCellIdAndTheCellTablesGo) {
    struct Window : I_InfoWnd {
        int SetInfoValue(double percent) override {
            values << percent;
            return 0;
        }
        QList<double> values;
    } window;
    m_Db.StartTrace();
    m_Db.ConvertToSharedTables(&window);
    m_Db.StopTrace();

    QList<double> expected;
    for (int f = 0; f < 25; ++f)
        expected << 4.0 * f;
    EXPECT_EQ(window.values, expected);
    for (int i = 0; i < 25; ++i) {
        const QString shared = QLatin1String(i % 2 ? "Tbl_Cell_Dyns" : "Tbl_Cell_Stats");
        EXPECT_EQ(Count(shared, QStringLiteral("CellId = %1 AND Size = %2").arg(m_Ids[i]).arg(i)), i % 3 + 1)
            << i;
    }
    // Nothing else came in: the counts per cell add up to the tables.
    int dyn = 0;
    int stat = 0;
    for (int i = 0; i < 25; ++i)
        (i % 2 ? dyn : stat) += i % 3 + 1;
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell_Dyns")), dyn);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell_Stats")), stat);
    // The column the old table lacked holds NULL in its moved rows.
    EXPECT_EQ(
        Tool(
            QStringLiteral(
                "SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1 AND Families IS NULL AND Labels = 'l';")
                .arg(m_Ids[5])),
        QStringLiteral("3"));
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Stat_")));
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Dyn_")));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("1"));
    EXPECT_EQ(m_Db.GetRouteFormat(), 1);

    // Commits before the cells at positions 0, 10 and 20, and one at the end.
    QStringList marks;
    for (const QString& s : m_Db.statements) {
        const QString t = s.trimmed();
        if (t.startsWith(QStringLiteral("COMMIT"), Qt::CaseInsensitive))
            marks << QStringLiteral("C");
        else if (t.startsWith(QStringLiteral("INSERT INTO Tbl_Cell_"), Qt::CaseInsensitive))
            marks << QStringLiteral("i");
    }
    EXPECT_EQ(marks.join(QString()), QStringLiteral("C") + QString(10, QLatin1Char('i')) +
                                         QStringLiteral("C") + QString(10, QLatin1Char('i')) +
                                         QStringLiteral("C") + QString(5, QLatin1Char('i')) +
                                         QStringLiteral("C"));
}

TEST_F(SharedTables, WithoutATreeOnlyTheFormatIsWritten) {
    m_Db.Disconnect();
    dbtest::TracedSqliteDb db(&m_Sink);
    ASSERT_TRUE(db.SetDatabaseFile(m_Path));
    ASSERT_TRUE(db.Connect(nullptr, nullptr));
    db.StartTrace();
    db.ConvertToSharedTables(nullptr);
    EXPECT_EQ(db.statements, QStringList{QStringLiteral("UPDATE Tbl_Info SET Route_Format=1")});
    EXPECT_EQ(Tool(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("1"));
    EXPECT_TRUE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Stat_%1").arg(m_Ids[0])));
}

// The same file on a small disk of its own, mounted before the fixture makes the file.
using SharedTablesOnASmallDisk = testsupport::OnASmallDisk<SharedTables>;

// The disk fills while the last cells move: the final commit fails and takes the format's row
// with it, so the database must go on with the format the file has, and a second run after room
// was made finishes the move.
TEST_F(SharedTablesOnASmallDisk, AConversionWhoseCommitFindsNoRoomKeepsTheFormatOfTheFile) {
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    struct Window : I_InfoWnd {
        int SetInfoValue(double percent) override {
            // The last cell, after the commit before the twentieth.
            if (percent == 96.0 && !full)
                full = testsupport::FillUp(path);
            return 0;
        }
        QString path;
        bool full = false;
    } window;
    window.path = filler;
    m_Db.ConvertToSharedTables(&window);
    ASSERT_TRUE(window.full);
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_EQ(Tool(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("0"));
    EXPECT_EQ(m_Db.GetRouteFormat(), 0);
    EXPECT_TRUE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Stat_%1").arg(m_Ids[24])));

    ASSERT_TRUE(QFile::remove(filler));
    m_Db.ConvertToSharedTables(nullptr);
    EXPECT_EQ(m_Db.GetRouteFormat(), 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("1"));
    for (int i = 0; i < 25; ++i) {
        const QString shared = QLatin1String(i % 2 ? "Tbl_Cell_Dyns" : "Tbl_Cell_Stats");
        EXPECT_EQ(Count(shared, QStringLiteral("CellId = %1").arg(m_Ids[i])), i % 3 + 1) << i;
    }
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Stat_")));
}

} // namespace
