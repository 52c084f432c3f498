// The partitioning, restore-tools and partition choice dialogs: the partition size read in
// the user's number format and refused below 100, the dynamic "has data" marks reset on a
// real database (only the rows whose mark changes are written), and the sorted choice.
#include "app/dbtools/DbPartDlgs.h"
#include "ModalDriver.h"
#include "controls/DialogDriving.h"
#include "core/LocaleTestSupport.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <sqlite3.h>

using namespace platform::ui;
using namespace controlstest;

namespace {

// Ids by which Item and ClickButton find the dialogs' widgets, so they have to match the ids the
// dialogs give their controls.
constexpr int IDC_PART_ENABLED = 2139;
constexpr int IDC_PART_SIZE = 2140;
constexpr int IDC_RESET = 2155;
constexpr int IDC_PART_LIST = 1001;

// Runs the sqlite3 command-line tool on the file, so reads and writes go past the program's own
// database code. The tool must be on the path. Its exit code and error output are not looked at: a
// failed insert shows only in later checks, and a failed query comes back as an empty string.
QString DbPartDlgsSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(DbPartDlgsTest, ThePartitionSizeIsReadInTheUsersFormatAndRefusedBelow100) {
    struct Case {
        RegionalSettings settings;
        const char* typed;
        bool enabled;
        int32_t size; // 0: refused
    };
    // The minimum holds even with partitioning switched off: "99" is refused there too, while
    // "250" is stored. "9,000" and "9.000" both give 9000, each under the settings whose thousands
    // separator it uses.
    const Case cases[] = {
        {EnglishSettings(), "99", true, 0},       {EnglishSettings(), "100", true, 100},
        {EnglishSettings(), "9,000", true, 9000}, {GermanSettings(), "9.000", true, 9000},
        {EnglishSettings(), "lots", true, 0},     {EnglishSettings(), "99", false, 0},
        {EnglishSettings(), "250", false, 250},
    };
    for (const Case& c : cases) {
        // Has to be in force before the dialog shows its size, since the initial text is checked
        // in the same format as the typed one.
        ScopedRegionalSettings format(c.settings);
        CDBPartitioningSetup dialog;
        dialog.m_Enabled = c.enabled;
        dialog.m_SizeMB = 9000;
        QString shown;
        // Starts as the opposite of the expected value, so the check fails if the driving step
        // never runs.
        bool editEnabled = !c.enabled;
        BoxSeen box;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            auto* edit = Item<QLineEdit>(modal, IDC_PART_SIZE);
            shown = edit->text();
            editEnabled = edit->isEnabled();
            edit->setText(c.typed);
            box = ClickAnswering(modal, IDOK);
        });
        EXPECT_EQ(shown, c.settings.thousandSeparator == "." ? "9.000" : "9,000") << c.typed;
        EXPECT_EQ(editEnabled, c.enabled) << c.typed;
        // A refused size must leave the old 9000 in m_SizeMB, and "99" gets the same message as
        // "lots".
        if (c.size) {
            EXPECT_EQ(result, IDOK) << c.typed;
            EXPECT_EQ(dialog.m_SizeMB, c.size) << c.typed;
            EXPECT_FALSE(box.shown) << c.typed;
        } else {
            EXPECT_NE(result, IDOK) << c.typed;
            EXPECT_EQ(box.text, QStringLiteral("'%1' is not a number!").arg(c.typed)) << c.typed;
            EXPECT_EQ(box.caption, "Error") << c.typed;
            EXPECT_EQ(dialog.m_SizeMB, 9000) << c.typed;
        }
    }
    // The box switches the size field with it and gives the flag.
    CDBPartitioningSetup dialog;
    bool afterClick = true;
    RunDriven(dialog, [&](QWidget* modal) {
        modaltest::ClickIndicator(Item<QCheckBox>(modal, IDC_PART_ENABLED));
        afterClick = Item<QLineEdit>(modal, IDC_PART_SIZE)->isEnabled();
        controlstest::ClickButton(modal, IDOK);
    });
    EXPECT_TRUE(afterClick);
    EXPECT_TRUE(dialog.m_Enabled);
}

// The SQLite back-end with the statements it runs recorded.
class TracedDb : public DB_SQLite {
public:
    TracedDb() : DB_SQLite(QStringLiteral("plant"), nullptr) {}
    // Needs an open connection, so call it after Connect. SQLite reports each statement as it
    // starts to run, so a prepared statement run for five rows is recorded five times; this lets
    // the test count written rows.
    void StartTrace() { sqlite3_trace_v2(m_pDb, SQLITE_TRACE_STMT, &TracedDb::OnTrace, this); }
    void StopTrace() { sqlite3_trace_v2(m_pDb, 0, nullptr, nullptr); }
    QStringList statements;

private:
    static int OnTrace(unsigned, void* ctx, void*, void* x) {
        const QString sql = QString::fromUtf8(static_cast<const char*>(x));
        // For triggers SQLite passes a comment beginning with "--" instead of the statement text;
        // those entries are left out of the count.
        if (!sql.startsWith(QLatin1String("--")))
            static_cast<TracedDb*>(ctx)->statements << sql;
        return 0;
    }
};

TEST(DbPartDlgsTest, ResettingClearsOnlyTheDynamicMarksThatWereSet) {
    testsupport::TempFolder folder;
    const QString path = folder.file("plant.vxb");
    {
        // The creating object is destroyed at the end of this block, before the command-line tool
        // writes to the same file.
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt("plant", path));
        ASSERT_TRUE(made);
    }
    // A machine with one cell of every type, every other one marked as having data.
    DbPartDlgsSqlite(path, "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(2, 'Fan', 1, 1, 2);"
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50) "
                 "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId, DbFlags, MeasConditions) "
                 "SELECT 100 + x, 'c' || x, 2, x, x, x % 2, zeroblob(2052) FROM n;");
    TracedDb db;
    db.SetFilePath(path);
    int code = 0;
    ASSERT_TRUE(db.Connect(&code, nullptr));
    ASSERT_TRUE(db.CheckAndLoad(&code, nullptr));
    std::vector<CDataCell*> cells;
    db.CollectLoadedCells(cells);
    // The comparison covers just the cells that were loaded, so a minimum number is required to
    // keep it meaningful.
    ASSERT_GT(cells.size(), 10u);
    QStringList expected;
    int changed = 0;
    for (CDataCell* cell : cells) {
        // Worked out before the dialog changes the cells. Cell 107 has flag 1 and is expected as
        // "107|0" if its type is dynamic, otherwise as "107|1"; cell 108 starts at 0 and stays
        // "108|0". The list must be in ID order to match the query below.
        const bool cleared = cell->IsDynamic() && cell->HasData();
        changed += cleared;
        expected << QStringLiteral("%1|%2").arg(cell->GetId()).arg(cleared ? 0 : cell->GetDbFlags());
    }
    // Without a cell to clear, the test would pass even if the reset did nothing.
    ASSERT_GT(changed, 0);

    // Started after loading, so that only the dialog's own statements are recorded.
    db.StartTrace();
    DbRestoreToolsDlg dialog(&db);
    const int result = RunDriven(dialog, [&](QWidget* modal) { controlstest::ClickButton(modal, IDC_RESET); });
    db.StopTrace();
    EXPECT_EQ(result, IDOK);
    const int updates =
        static_cast<int>(std::count_if(db.statements.begin(), db.statements.end(), [](const QString& s) {
            return s.contains("Tbl_Cell") &&
                   (s.trimmed().startsWith("UPDATE") || s.trimmed().startsWith("INSERT"));
        }));
    // Equality also catches needless writes: rewriting an unchanged cell would raise the count.
    EXPECT_EQ(updates, changed) << db.statements.join('\n').toStdString();
    // Closed first, so that the check reads what reached the file and not the state in memory.
    db.CloseDatabase();
    EXPECT_EQ(DbPartDlgsSqlite(
                  path, "SELECT ID || '|' || DbFlags FROM Tbl_Cell WHERE ID IN (" +
                            [&] {
                                QStringList ids;
                                for (CDataCell* cell : cells)
                                    ids << QString::number(cell->GetId());
                                return ids.join(',');
                            }() +
                            ") ORDER BY ID;")
                  .split('\n'),
              expected);
}

TEST(DbPartDlgsTest, ThePartitionChoiceIsSortedAndAnEmptyListRefusesOpen) {
    DbSelect_Part dialog({"plant_2024", "Plant_2022", "plant_2023"});
    QStringList shown;
    int current = -1;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        auto* list = Item<QListWidget>(modal, IDC_PART_LIST);
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        // Read before the row is changed, to show that the first entry is preselected.
        current = list->currentRow();
        // Row 1 is "plant_2023" only in the sorted list; in the order passed in it would be
        // "Plant_2022". The chosen name must therefore follow the displayed order.
        list->setCurrentRow(1);
        controlstest::ClickButton(modal, IDOK);
    });
    EXPECT_EQ(shown, (QStringList{"Plant_2022", "plant_2023", "plant_2024"}));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetChosenName(), "plant_2023");

    DbSelect_Part empty({});
    BoxSeen box;
    // With nothing to select, OK brings up the message, the dialog does not end with IDOK and the
    // chosen name stays empty.
    EXPECT_NE(RunDriven(empty, [&](QWidget* modal) { box = ClickAnswering(modal, IDOK); }), IDOK);
    EXPECT_EQ(box.text, "Select database to open");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(empty.GetChosenName(), "");
}

} // namespace
