// The tree's import of values into a static cell: the data import dialog on the first chosen
// file, and the centre-line reader of its own, checked in the file after reopening.
#include "TreeCommandSupport.h"
#include "TreeTestSupport.h"

#include "app/tree/DbTreeCellImport.h"
#include "core/LocaleTestSupport.h"
#include "core/ProgramTime.h"
#include "importexport/gui/ImportDataDlg.h"
#include "model/cells/DataCellTypes.h"

#include <QLineEdit>

#include <array>

using namespace treetest;
using treecmdtest::Answerer;
using treecmdtest::CountingChild;

namespace {

constexpr int IDC_IMPORT = 1612;
constexpr int IDC_HEADER = 1618;

TEST(ParseTimeStampTextTest, DateBlankTimeAndAnOptionalFractionInNanoseconds) {
    struct Case {
        const char* text;
        bool ok;
        double offsetMs; // from 2024-03-01 12:00:00
    };
    const Case cases[] = {
        {"2024-03-01 12:00:00", true, 0},
        {"2024-03-01 12:00:07.500", true, 7000},
        {"2024-03-01 12:00:07.500000000", true, 7500},
        {"2024-03-0112:00:00", false, 0},
        {"2024-03-01  12:00:00", false, 0},
        {"2024-03-01 12:00:00.5.0", false, 0},
        {"2024-03-01 12:00", false, 0},
        {"2024-03 12:00:00", false, 0},
        // Fields that are no integers make no time (the import passes such a line over).
        {"2024-0x-01 12:00:00", false, 0},
        {"2024-03-01 12:00:0a", false, 0},
        {"2024-03-01 12:00:00.x", false, 0},
    };
    for (const Case& c : cases) {
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = 1;
        EXPECT_EQ(ParseTimeStampText(QString::fromLatin1(c.text), ts), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(SqlTimestampToMs(ts), At(12 * 3600) + c.offsetMs) << c.text;
        else
            EXPECT_EQ(ts.year, 1) << c.text;
    }
}

class TreeCellImportTest : public TreeWindowTest<CountingChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CountingChild>::SetUp();
        centre = plant.AddCell(plant.p1H, 17, QStringLiteral("Centre"));
        tree->ReloadRows();
        ExpandAll();
        child->reloaded.clear();
        child->listRefreshes = 0;
    }
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = plant.folder.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The cell's stored values after reopening: time, X and Y.
    std::vector<std::array<double, 3>> Stored(const CDataCell* cell) const {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        std::vector<MeasValue> values;
        EXPECT_TRUE(db->ReadStaticValues(db->FindCell(cell->GetId()), values));
        std::vector<std::array<double, 3>> out;
        for (const MeasValue& v : values) {
            double x = 0, y = 0;
            GetMeasValueComponent(v, 0, x);
            GetMeasValueComponent(v, 1, y);
            out.push_back({GetRecordTimeMs(v), x, y});
        }
        return out;
    }
    void Import(CDataCell* cell, const QStringList& files) {
        ASSERT_TRUE(tree->SelectItem(cell));
        Answerer answers;
        answers.files = files;
        tree->OnCommand(33920, 0);
        dialogs = answers.fileDialogs;
    }

    CDataCell* centre = nullptr;
    int dialogs = 0;
};

} // namespace

TEST_F(TreeCellImportTest, CentreLineLinesOfATimeAndTwoNumbersAreAppendedInFileOrder) {
    ScopedRegionalSettings german(GermanSettings());
    const QString path = Write(QStringLiteral("centre.csv"), "Time;X;Y\n"
                                                             "2024-03-01 00:00:00;9;9\n"
                                                             "2024-03-01 12:00:00;1,5;2,5\n"
                                                             "  2024-03-01 12:00:01.500;3;4;extra\r\n"
                                                             "2024-03-01 12:00:02.500000000;-5;1.000,25\n"
                                                             "\n"
                                                             "2024-03-0112:00:03;1;2\n"
                                                             "2024-03-01 12:00:03.1.2;1;2\n"
                                                             "2024-03-01 12:00:03;7\n"
                                                             "2024-03-01 12:00:03;abc;2\n"
                                                             "2024-03-01 12:00:03;1;n/a\n"
                                                             "2024-0x-01 12:00:03;1;2\n"
                                                             "2024-03-01 12:00:04;6;7");
    Import(centre, {path});
    EXPECT_EQ(dialogs, 1);
    // The second line is a header too, whatever it holds.
    const std::vector<std::array<double, 3>> expected = {
        {At(12 * 3600), 1.5, 2.5},
        {At(12 * 3600 + 1), 3, 4},
        {At(12 * 3600 + 2.5), -5, 1000.25},
        {At(12 * 3600 + 4), 6, 7},
    };
    EXPECT_EQ(Stored(centre), expected);
    // No refresh follows.
    EXPECT_TRUE(child->reloaded.empty());
    EXPECT_EQ(child->listRefreshes, 0);

    // Appended to what is stored.
    Import(centre, {Write(QStringLiteral("more.csv"), "a\nb\n2024-03-01 13:00:00;8;9\n")});
    EXPECT_EQ(Stored(centre).size(), 5u);
}

TEST_F(TreeCellImportTest, TwoHeaderLinesOnlyStoreTheRowAndACancelDoesNothing) {
    // The row as it is in memory reaches the file.
    centre->SetSeverityId(plant.Level(2));
    Import(centre, {Write(QStringLiteral("empty.csv"), "Time;X;Y\nsecond header\n")});
    EXPECT_TRUE(Stored(centre).empty());
    {
        std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
        EXPECT_EQ(db->FindCell(centre->GetId())->GetSeverityId(), plant.Level(2));
    }
    centre->SetSeverityId(plant.Level(3));
    Import(centre, {});
    EXPECT_EQ(dialogs, 1);
    std::unique_ptr<DB_SQLite> db = TreePlant::Open(plant.path);
    EXPECT_EQ(db->FindCell(centre->GetId())->GetSeverityId(), plant.Level(2));
}

TEST_F(TreeCellImportTest, AnOrdinaryStaticCellOpensTheImportDialogOnTheFirstChosenFile) {
    plant.overall->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    const QString first =
        Write(QStringLiteral("values.csv"), "date[YYYY-MM-DD hh:mm:ss.ms]; amplitude[mm/s]; \r\n"
                                            "2024-03-05 14:07:09.250; 1.25; \r\n");
    const QString second = Write(QStringLiteral("zz_other.csv"), "other;header\r\n1;2\r\n");
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    QString header;
    bool parentIsTree = false;
    {
        Answerer answers;
        answers.files = {first, second};
        answers.onOther = [&](QWidget* modal) {
            auto* dialog = dynamic_cast<ImportDataDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            parentIsTree = dialog->parentWidget() == tree;
            header = modaltest::Item<QLineEdit>(dialog, IDC_HEADER)->text();
            QTest::mouseClick(modaltest::Item<QPushButton>(dialog, IDC_IMPORT), Qt::LeftButton);
        };
        tree->OnCommand(33920, 0);
    }
    EXPECT_TRUE(header.startsWith(QStringLiteral("date["))) << header.toStdString();
    EXPECT_TRUE(parentIsTree);
    EXPECT_EQ(Stored(plant.overall).size(), 4u);
    EXPECT_EQ(child->reloaded, (std::vector<CDataCell*>{plant.overall}));
    EXPECT_EQ(child->listRefreshes, 1);

    // Closed without an import: no refresh; a cancelled file dialog: no import dialog.
    {
        Answerer answers;
        answers.files = {first};
        answers.onOther = [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); };
        tree->OnCommand(33920, 0);
    }
    Answerer none;
    bool other = false;
    none.onOther = [&](QWidget*) { other = true; };
    tree->OnCommand(33920, 0);
    EXPECT_EQ(none.fileDialogs, 1);
    EXPECT_FALSE(other);
    EXPECT_EQ(child->listRefreshes, 1);
}

TEST_F(TreeCellImportTest, ADynamicCellsImportFromFileDoesNothing) {
    for (CDataCell* cell : {plant.spec1H, plant.txt}) {
        Import(cell, {Write(QStringLiteral("x.csv"), "a\nb\n2024-03-01 13:00:00;8;9\n")});
        EXPECT_EQ(dialogs, 0) << cell->GetName().toStdString();
    }
}
