// The database window's imports into existing cells on the plant: stock counts, CSV files of
// time waveforms and one long two-column file, read back after reopening the file.
#include "BulkCommandTestSupport.h"

#include "app/dbwindow/DbCsvImports.h"
#include "model/tree/TreePaths.h"

#include <QFile>

using namespace bulktest;
using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

// Lines count only with a lower-case id prefix, a separator and a number, which drops the header,
// ID13, x, id15 and id16. The prefix may have a second d, so idd14 gives 14. Both lines of id 12
// stay, in file order: merging them is left to the import.
TEST(StockCountTest, CountingLinesAndTheLastLineWithoutItsEnd) {
    const auto counts =
        ReadStockCounts("Item;Count\r\nid12;5\r\nID13;4\nidd14;7\nx;1\nid15\nid16;abc\nid12;7");
    EXPECT_EQ(counts, (std::vector<std::pair<int32_t, int32_t>>{{12, 5}, {14, 7}, {12, 7}}));
    // Spaces inside and before the number are ignored, so " 1 000" is read as 1000.
    EXPECT_EQ(ReadStockCounts("id3; 1 000\n"), (std::vector<std::pair<int32_t, int32_t>>{{3, 1000}}));
    EXPECT_TRUE(ReadStockCounts("").empty());
}

// Adds to another point a static cell with the single value 1, for the count that would fall below
// zero, and a second time waveform cell, for the selection of two.
class DbCsvImportsTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        TreeWindowTest<CommandChild>::SetUp();
        single = plant.AddCell(plant.p2V, 1, QStringLiteral("Single"));
        plant.StoreValues(single, 1); // its value is 1
        wave2 = plant.AddCell(plant.p2V, 9, QStringLiteral("Wave2"));
        tree->ReloadRows();
        ExpandAll();
    }
    QString File(const QString& name, const QByteArray& text) {
        const QString path = plant.folder.file(name);
        // EXPECT and not ASSERT, since an ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(testsupport::WriteBytes(path, text));
        return path;
    }
    // Returns -1 for a null cell, one that isn't dynamic, or an index that can't be copied. An
    // expected 0 therefore also proves that the cell was there and readable.
    static int Records(CDataCell* cell) {
        std::vector<DynRecordIndexEntry> index;
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        return dynamic && dynamic->CopyRecordIndex(index) ? int(index.size()) : -1;
    }
    CDataCell* single = nullptr;
    CDataCell* wave2 = nullptr;
};

TEST_F(DbCsvImportsTest, StockCountsSetAndTakeAwayAndReportWhatTheyCannotUse) {
    const QByteArray id = QByteArray::number(plant.overall->GetId());
    const QByteArray spectrumId = QByteArray::number(plant.spec1H->GetId());
    // A header, a dynamic cell's id, an unknown id and two lines for one cell.
    const QString first = File(QStringLiteral("first.csv"), "Item;Count\nid" + id + ";5\nid" + spectrumId +
                                                                ";3\nid99999;1\nid" + id + ";6\n");
    {
        // Two steps: the file is chosen, then the dialog that follows is accepted with OK.
        Answerer answer({TypeFileName(first), PressOk});
        child->OnKovraImport();
        ASSERT_EQ(answer.boxes.size(), 2u);
        // The dynamic cell exists but is reported just like the unknown id, in the order of the
        // lines. The header isn't reported at all.
        EXPECT_EQ(answer.boxes[0], QStringLiteral("Some cells were not found - \r\n\r\n ") + spectrumId +
                                       QStringLiteral(" - Cell not found\r\n99999 - Cell not found\r\n"));
        EXPECT_EQ(answer.captions[0], QStringLiteral("Error"));
        // Of the two lines for this cell, 5 and then 6, the last one wins.
        EXPECT_EQ(answer.boxes[1], GetTreeItemPath(plant.overall, true) + QStringLiteral(" - 6(6)\r\n"));
    }
    // The count is added after the plant's values 1, 2 and 3, and once only: the 5 left no value
    // behind.
    EXPECT_EQ(Reopened(plant.path).MainValues(plant.overall), (std::vector<double>{1, 2, 3, 6}));
    // A later file takes 2 away; its last line has no line end.
    const QString second = File(QStringLiteral("second.csv"), "id" + id + ";-2");
    {
        Answerer answer({TypeFileName(second), PressOk});
        child->OnKovraImport();
        // A negative count is a change to the latest value: 6 - 2 = 4, with the change shown in
        // brackets.
        EXPECT_EQ(answer.boxes, std::vector<QString>{GetTreeItemPath(plant.overall, true) + " - 4(-2)\r\n"});
    }
    EXPECT_EQ(Reopened(plant.path).MainValues(plant.overall), (std::vector<double>{1, 2, 3, 6, 4}));
    // Below zero: the message, nothing stored.
    const QString third =
        File(QStringLiteral("third.csv"), "id" + QByteArray::number(single->GetId()) + ";-2\n");
    {
        Answerer answer({TypeFileName(third), PressOk});
        child->OnKovraImport();
        // Only the first box is laid down here; others may follow it.
        ASSERT_GE(answer.boxes.size(), 1u);
        // The cell holds 1 and the file takes 2 away, which would leave -1. The message shows the
        // old value and the change, not the result.
        EXPECT_EQ(answer.boxes[0], QStringLiteral("Negative item count? ") + GetTreeItemPath(single, true) +
                                       QStringLiteral(" - 1 (-2)"));
    }
    EXPECT_EQ(Reopened(plant.path).MainValues(single), (std::vector<double>{1}));
    // Only cells that cannot be used.
    const QString none = File(QStringLiteral("none.csv"), "id" + spectrumId + ";1\n");
    // One step is enough, because without a usable cell the import ends before the second dialog.
    Answerer answer({TypeFileName(none)});
    child->OnKovraImport();
    EXPECT_EQ(answer.boxes, std::vector<QString>{QStringLiteral("No valid data cells were found \r\n\r\n ") +
                                                 spectrumId + QStringLiteral(" - Cell not found\r\n")});
}

TEST_F(DbCsvImportsTest, TimeCsvImportsEveryFileOrNothing) {
    const QString a = File(QStringLiteral("a.csv"), "0; 7; \r\n2; 8; \r\n");
    const QString b = File(QStringLiteral("b.csv"), "0; 1; \r\n1; 2; \r\n2; 3; \r\n");
    const QString big = plant.folder.file(QStringLiteral("big.csv"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 104857601 bytes, a single byte above the limit of 100 * 1024 * 1024.
        ASSERT_TRUE(file.resize(100LL * 1024 * 1024 + 1)); // sparse: no disk is used
    }
    const QString names = QStringLiteral("\"%1\" \"%2\" \"%3\"");
    tree->SelectItems({plant.wave});
    {
        // The oversized file stands between two good ones, so a file accepted before it must not
        // leave a record either.
        Answerer answer({TypeFileName(names.arg(a, big, b))});
        child->OnImportTimeCsv();
        EXPECT_EQ(answer.boxes, std::vector<QString>{QStringLiteral("The file ") + big +
                                                     " is too large. The maximum allowed size is 100MB."});
    }
    // The file listed first was fine, yet nothing was stored: one refused file stops the whole
    // import.
    EXPECT_EQ(Records(plant.wave), 0);
    // Two time cells selected: nothing, no message.
    tree->SelectItems({plant.wave, wave2});
    {
        // The import needs one definite target; with two time cells selected it does nothing and
        // shows no message.
        Answerer answer({TypeFileName(QStringLiteral("\"%1\" \"%2\"").arg(a, b))});
        child->OnImportTimeCsv();
        EXPECT_TRUE(answer.boxes.empty());
    }
    EXPECT_EQ(Records(plant.wave) + Records(wave2), 0);
    tree->SelectItems({plant.wave});
    // The counter runs on over the whole test, so its value before the import is kept and only the
    // growth is checked.
    const int listRefreshes = child->listRefreshes;
    {
        Answerer answer({TypeFileName(QStringLiteral("\"%1\" \"%2\"").arg(a, b))});
        child->OnImportTimeCsv();
        EXPECT_EQ(answer.boxes, std::vector<QString>{QStringLiteral("Measurement have been imported.")});
    }
    EXPECT_GT(child->listRefreshes, listRefreshes);
    Reopened again(plant.path);
    // One record for each file, although the files have two and three rows.
    EXPECT_EQ(Records(again.Item(plant.wave)), 2);
}

TEST_F(DbCsvImportsTest, VeryLongTimeCutsRecordsAndANonNumberImportsNothing) {
    // Ten lines with times 0 to 9 and values repeating 0, 1, 2.
    QByteArray text;
    for (int i = 0; i < 10; ++i)
        text += QByteArray::number(i) + ";" + QByteArray::number(i % 3) + "\n";
    const QString path = File(QStringLiteral("long.csv"), text);
    tree->SelectItems({plant.wave});
    // The third field of SYSTEMTIME is the day of the week, so this is 1 March 2024 at midnight.
    SYSTEMTIME start{2024, 3, 0, 1, 0, 0, 0, 0};
    {
        Answerer answer;
        child->ImportVeryLongTimeFile(path, start, TextToInt(QStringLiteral("abc")));
        // The message is the same as after a successful import; only the record count shows that
        // nothing was stored.
        EXPECT_EQ(answer.boxes, std::vector<QString>{path + " measurements have been imported."});
    }
    EXPECT_EQ(Records(plant.wave), 0);
    {
        Answerer answer;
        // Four values make a record: ten lines give two full records, and the last two lines are
        // left over.
        child->ImportVeryLongTimeFile(path, start, 4);
        EXPECT_EQ(answer.boxes, std::vector<QString>{path + " measurements have been imported."});
    }
    Reopened again(plant.path);
    EXPECT_EQ(Records(again.Item(plant.wave)), 2) << "the last incomplete record is dropped";
    // Two files chosen: refused.
    const QString other = File(QStringLiteral("other.csv"), text);
    // Goes through the command and its file dialog, because the functions called above take a
    // single path and can't meet this case.
    Answerer answer({TypeFileName(QStringLiteral("\"%1\" \"%2\"").arg(path, other))});
    child->OnImportVeryLongTime();
    EXPECT_EQ(answer.boxes, std::vector<QString>{QStringLiteral("Select only one file")});
}

} // namespace
