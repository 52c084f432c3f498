// A double-click on a balancing cell hands its first stored balancing record to the database
// window's balancing report.
#include "TreeTestSupport.h"
#include "model/cells/CellXml.h"

#include <QTest>

namespace {

class ReportChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void ShowBalancingReport(CDataCell* cell, const BalancingFileInfo& record) override {
        cells.push_back(cell);
        notes.push_back(record.Note);
    }
    std::vector<CDataCell*> cells;
    std::vector<QString> notes;
};

class DbTreeBalancingTest : public treetest::TreeWindowTest<ReportChild> {
protected:
    void DoubleClick(CDataCell* cell) {
        ASSERT_TRUE(tree->SelectItem(cell));
        const QRect row = RowRect(cell);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 120, row.center().y()));
    }
};

TEST_F(DbTreeBalancingTest, TheFirstStoredRecordGoesToTheReport) {
    ExpandAll();
    // Without a stored record nothing is shown.
    DoubleClick(plant.balance);
    EXPECT_TRUE(child->cells.empty());
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(plant.balance->SaveBalancingFile(MsToSystemTime(treetest::At(120)), QStringLiteral("later"),
                                                 1, 1, bytes, int32_t(sizeof bytes)));
    ASSERT_TRUE(plant.balance->SaveBalancingFile(MsToSystemTime(treetest::At(60)), QStringLiteral("first"), 1,
                                                 1, bytes, int32_t(sizeof bytes)));
    DoubleClick(plant.balance);
    ASSERT_EQ(child->cells.size(), 1u);
    EXPECT_EQ(child->cells[0], plant.balance);
    EXPECT_EQ(child->notes[0], "first");
    // Another kind of cell gives no report.
    DoubleClick(plant.photo);
    EXPECT_EQ(child->cells.size(), 1u);
}

} // namespace
