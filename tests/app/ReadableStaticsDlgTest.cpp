// The readable static data export on a real database: the switch stored at once, the
// table rebuilt from the stored values of the cells set to be exported and emptied, and the
// command that skips a database open for viewing only.
#include "app/dbtools/ReadableStaticsDlg.h"
#include "ModalDriver.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/DialogDriving.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>

using namespace platform::ui;
using namespace controlstest;

namespace {

constexpr int READABLE_STATICS_DLG_IDC_ENABLE = 2062;
constexpr int IDC_EXPORT_ALL = 2063;
constexpr int IDC_DELETE_ALL = 2064;

// Reads the file with the sqlite3 command line tool, apart from the connection under test, so it
// sees what has been committed. If the tool cannot run the result is an empty string, which
// differs from the "0" the count checks expect.
QString ReadableStaticsDlgSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A cell with three stored values of its own, static or dynamic, with its export setting.
class ExportCell : public CDataCell, public IReportStaticDataIf {
public:
    ExportCell(I_Db* db, I_TreeItem* parent, int32_t id, bool isStatic, int32_t statExport)
        : CDataCell(db, parent), m_Static(isStatic), m_Export(statExport) {
        SetId(id);
        SetName(QStringLiteral("cell %1").arg(id));
    }
    bool IsStatic() const override { return m_Static; }
    int32_t GetStatExport() const override { return m_Export; }
    // Three values one minute apart, starting at day 45000 in milliseconds plus the cell's id. The
    // main value is ten times the id plus the index, so cell 13 gives 130, 131 and 132 and each
    // row shows where it came from.
    bool GetReportValues(std::vector<MeasValue>& values) override {
        values.clear();
        for (int i = 0; i < 3; ++i) {
            MeasValue v{};
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            SetRecordTimeMs(v, 45000.0 * 86400000.0 + i * 60000.0 + GetId());
            SetMeasValueMain(v, GetId() * 10 + i);
            values.push_back(v);
        }
        return true;
    }
    bool GetReportUnit(k220::PhysicalUnit& unit) override {
        unit = {};
        return true;
    }

private:
    bool m_Static;
    int32_t m_Export;
};

class ReadableStaticsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProgressDialogRunner();
        m_Path = m_Folder.file("statics.vxb");
        // Serves only to create the file; the opened database is a new object, owned by m_Db.
        DB_SQLite prototype(QString(), nullptr);
        m_Db.reset(prototype.CreateAndOpenDatabase(m_Path, "statics"));
        ASSERT_TRUE(m_Db);
        ASSERT_TRUE(m_Db->GetTreeRoot());
    }
    void TearDown() override {
        // Closes the database while its folder still exists; the folder is removed later, with the
        // fixture's members.
        m_Db.reset();
        SetProgressRunner(nullptr);
    }
    // Cells 11 to 16: static with export 0, 1, 2 and dynamic with 0, 1, 2.
    void AddCells(bool withExported) {
        I_DB_TreeItem* root = m_Db->GetTreeRoot();
        int id = 11;
        for (bool isStatic : {true, false})
            for (int32_t setting : {0, 1, 2}) {
                // The id is used up although the cell is left out, so the dynamic cells keep the
                // ids 14 to 16 in both variants.
                if (setting == 2 && isStatic && !withExported) {
                    ++id;
                    continue;
                }
                root->InsertChildSorted(new ExportCell(m_Db.get(), root, id++, isStatic, setting));
            }
    }
    QString Rows() {
        // The fixed order lets two exports be compared as plain text.
        return ReadableStaticsDlgSqlite(m_Path, "SELECT CellId || '|' || Time || '|' || Value1 FROM Tbl_StaticData_Readable "
                              "ORDER BY CellId, Time;");
    }

    testsupport::TempFolder m_Folder;
    QString m_Path;
    std::unique_ptr<DB_SQLite> m_Db;
};

TEST_F(ReadableStaticsDlgTest, ExportingTwiceGivesTheRowsOfTheExportedStaticCellsOnce) {
    AddCells(true);
    QString once, twice;
    CReadableStaticsDlg dialog(m_Db.get());
    RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "readable-statics");
        ClickButton(modal, IDC_EXPORT_ALL);
        // Read while the dialog is still open, so the rows must be in the file when the click
        // returns.
        once = Rows();
        ClickButton(modal, IDC_EXPORT_ALL);
        twice = Rows();
    });
    const QStringList rows = once.split('\n');
    // Only cell 13 is both static and set to 2. Cell 16 has the same setting but is dynamic, and
    // must not add its three values.
    ASSERT_EQ(rows.size(), 3) << once.toStdString();
    for (const QString& row : rows)
        EXPECT_TRUE(row.startsWith("13|")) << row.toStdString();
    // An export that appended to the old rows would give six of them here.
    EXPECT_EQ(twice, once);

    // The delete button empties the table at once.
    CReadableStaticsDlg again(m_Db.get());
    RunDriven(again, [&](QWidget* modal) { ClickButton(modal, IDC_DELETE_ALL); });
    EXPECT_EQ(ReadableStaticsDlgSqlite(m_Path, "SELECT count(*) FROM Tbl_StaticData_Readable;"), "0");
}

TEST_F(ReadableStaticsDlgTest, WithoutExportedCellsTheTableEndsEmpty) {
    // Leaves cell 16 as the only one with setting 2, and it is dynamic, so nothing qualifies.
    AddCells(false);
    CReadableStaticsDlg dialog(m_Db.get());
    RunDriven(dialog, [&](QWidget* modal) { ClickButton(modal, IDC_EXPORT_ALL); });
    EXPECT_EQ(ReadableStaticsDlgSqlite(m_Path, "SELECT count(*) FROM Tbl_StaticData_Readable;"), "0");
}

TEST_F(ReadableStaticsDlgTest, TheSwitchIsStoredAtOnceWhateverClosesTheDialog) {
    ASSERT_EQ(m_Db->SetReadableStaticsEnabled(1), 1);
    // Looks into the stored XML and not at the database object, whose memory could already hold
    // the new value.
    auto stored = [this] {
        return ReadableStaticsDlgSqlite(m_Path, "SELECT XmlInfo FROM Tbl_Info;").contains("<ReadableStaticsEnabled>1<");
    };
    ASSERT_TRUE(stored());
    CReadableStaticsDlg dialog(m_Db.get());
    // Both start with the value that fails, so a callback that never ran cannot pass.
    bool checked = false, storedInside = true;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        checked = Item<QCheckBox>(modal, READABLE_STATICS_DLG_IDC_ENABLE)->isChecked();
        modaltest::ClickIndicator(Item<QCheckBox>(modal, READABLE_STATICS_DLG_IDC_ENABLE));
        // Read before the close, so the change must come from the click and not from the way the
        // dialog ends.
        storedInside = stored();
        modal->close();
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(storedInside);
    EXPECT_NE(result, IDOK);
    EXPECT_FALSE(stored());
    EXPECT_EQ(m_Db->IsReadableStaticsEnabled(), 0);
}

TEST_F(ReadableStaticsDlgTest, TheCommandSkipsADatabaseOpenForViewingOnly) {
    // Never opened: the command has to turn it down by IsViewOnly alone.
    class ViewOnly : public DB_SQLite {
    public:
        ViewOnly() : DB_SQLite("viewer", nullptr) {}
        bool IsViewOnly() override { return true; }
    } viewer;
    // Would close any dialog that came up, so the test cannot hang in it. The timer is gone once
    // it has met a modal window; a poll that is still there means none appeared.
    QPointer<QTimer> poll = modaltest::WhenModal([](QWidget* modal) { modal->close(); });
    EXPECT_FALSE(ShowReadableStaticsDialog(&viewer, nullptr));
    EXPECT_TRUE(poll) << "no dialog came up";
    // Removed by hand, or it would go on waiting and close a dialog of a later test.
    delete poll.data();
    EXPECT_FALSE(ShowReadableStaticsDialog(nullptr, nullptr));
}

} // namespace
