// The centre-line gaps page inside the real data cell dialog: common gaps, typed gaps applied
// by the save thread, gaps from a marked reading, and texts that are not written.
#include "CellItemPagesSupport.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/CenterLineParam.h"
#include "model/cells/CellXml.h"

#include <gtest/gtest.h>

using namespace cellitems_test;

namespace {

// One of these is 1000 of the display unit: a gap of 0.8 in it is shown as 800 µm.
constexpr k220::PhysicalUnit kMillimetre{36, 2, 5, {}, 0};

// The parameters page shows a displacement in the user's displacement unit.
class CenterLinePageTest : public CellItemsFixture {
protected:
    void SetUp() override {
        CellItemsFixture::SetUp();
        // Set after the base SetUp and before any dialog is shown. A test that needs another
        // display unit overrides it before ShowDialog.
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
    }
    CenterLineParam* ClPage() const { return Page<CenterLineParam>(CellPageKind::CenterLine); }
    // A stored centre-line cell with the gaps (in its unit) and gap time.
    CDataCell* ClCell(const QString& name, double a, double b,
                      const k220::PhysicalUnit& unit = k220::UnitMicrometre, double gapTime = 1000.0) {
        CDataCell* cell = AddCell(P2(), 17, name);
        cell->SetUnit(unit);
        // The gaps are set before the insert, so they are already in the file when the dialog
        // saves over them.
        cell->GetParams()->GapA = a;
        cell->GetParams()->GapB = b;
        cell->GetParams()->GapDt = gapTime;
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // The user's edit of a row, as its editor hands it over.
    void Type(int row, const QString& text) {
        // Rows are found by id: 0 is gap A and 1 is gap B.
        IPropertyItem* item = ClPage()->GetGrid()->FindItemById(row);
        ASSERT_NE(item, nullptr);
        item->SetValueText(text);
        // Setting the text alone doesn't tell the page about it; the notification stands for the
        // editor being closed.
        item->NotifyValueChanged();
        QApplication::processEvents();
    }
    struct Gaps {
        double a, b, time;
    };
    // Results follow the order of the cells from ReopenWith, and the tests index them by the order
    // of the ids they pass in.
    std::vector<Gaps> GapsAfterReopen(const std::vector<int32_t>& ids) {
        std::vector<Gaps> out;
        for (CDataCell* cell : ReopenWith(ids)) {
            const XmlCellParams* p = cell->GetParams();
            out.push_back({p->GapA, p->GapB, p->GapDt});
        }
        return out;
    }
};

TEST_F(CenterLinePageTest, DifferingGapsShowVariousAndATypedGapGoesToEveryCell) {
    CDataCell* first = ClCell(QStringLiteral("CL1"), 1.2, 1.5);
    CDataCell* second = ClCell(QStringLiteral("CL2"), 1.2, 1.6);
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};
    ShowDialog({first, second});
    ASSERT_NE(ClPage(), nullptr);
    // Gap A is 1.2 in both cells, yet its row shows Various as well: one differing gap, here 1.5
    // against 1.6, is enough for both rows.
    EXPECT_EQ(ClPage()->RowText(0), g_strCommon.Various);
    EXPECT_EQ(ClPage()->RowText(1), g_strCommon.Various);
    EXPECT_EQ(ClPage()->GetGrid()->FindItemById(0)->GetName(), QStringLiteral("GAP A [µm]"));
    EXPECT_EQ(ClPage()->GetGrid()->FindItemById(1)->GetName(), QStringLiteral("GAP B [µm]"));
    Type(0, QStringLiteral("1.3"));
    m_Dialog->GetTabs()->SelectPageByWindow(ClPage());
    SaveScreen(QStringLiteral("cell-cl-gaps"));
    PressOk();

    const auto gaps = GapsAfterReopen(ids);
    EXPECT_EQ(gaps[0].a, 1.3);
    EXPECT_EQ(gaps[1].a, 1.3);
    // Row 1 still reads Various, which is not a value to store, so the cells keep their own gap B
    // while both receive 1.3 as gap A.
    EXPECT_EQ(gaps[0].b, 1.5);
    EXPECT_EQ(gaps[1].b, 1.6);
}

TEST_F(CenterLinePageTest, UnchangedRoundedTextsAndVariousAreNotWritten) {
    CDataCell* rounded = ClCell(QStringLiteral("CL1"), 1.23456789, 2.5, k220::UnitMicrometre, 77.0);
    ShowDialog({rounded});
    EXPECT_EQ(ClPage()->RowText(0), FormatValueText(1.23456789, 3));
    // Makes sure the text really is rounded. Otherwise writing it back would do no harm and the
    // check after saving would prove nothing.
    EXPECT_NE(ClPage()->RowText(0), QStringLiteral("1.23456789"));
    Type(1, QStringLiteral("9"));
    // Going back to Various withdraws the 9 typed before, so the stored 2.5 stays.
    Type(1, g_strCommon.Various);
    PressOk();
    const auto gaps = GapsAfterReopen({rounded->GetId()});
    // Compared exactly: had the rounded text been parsed and stored, the later digits would be
    // lost.
    EXPECT_EQ(gaps[0].a, 1.23456789);
    EXPECT_EQ(gaps[0].b, 2.5);
    // With no gap written, the gap time stays as well.
    EXPECT_EQ(gaps[0].time, 77.0);
}

TEST_F(CenterLinePageTest, AMarkedReadingIsShownAndWrittenInTheCellsUnitWithItsTime) {
    CDataCell* first = ClCell(QStringLiteral("CL1"), 0.01, 0.02, kMillimetre);
    CDataCell* second = ClCell(QStringLiteral("CL2"), 0.03, 0.04, kMillimetre);
    const std::vector<int32_t> ids{first->GetId(), second->GetId()};
    const double readingTime = celldlg_test::kDataTime;
    ShowDialog({first, second});
    MeasValue reading{};
    reading.value1 = 0.8;
    reading.value2 = 0.9;
    // 0.8 and 0.9 mm arrive in the rows as 800 and 900 µm, and OK has to turn them back into the
    // cells' millimetres.
    ASSERT_TRUE(m_Dialog->ComputeCenterLinePosition(reading, kMillimetre, readingTime));
    EXPECT_EQ(ClPage()->RowText(0), QStringLiteral("800"));
    EXPECT_EQ(ClPage()->RowText(1), QStringLiteral("900"));
    // A refused reading leaves the accepted one in place: the values checked after saving are
    // still those of the first call.
    EXPECT_FALSE(m_Dialog->ComputeCenterLinePosition(reading, k220::UnitMmPerS, readingTime))
        << "a velocity is no gap";
    PressOk();
    for (CDataCell* cell : ReopenWith(ids)) {
        // The expected gaps go through the same conversion, from 800 µm to 0.8 mm. The tolerance
        // covers the rounding of that conversion, while the time is copied and compared exactly.
        double a = 800, b = 900;
        ConvertUnitValue(a, k220::UnitMicrometre, cell->GetUnit());
        ConvertUnitValue(b, k220::UnitMicrometre, cell->GetUnit());
        EXPECT_TRUE(k220::UnitsEqual(cell->GetUnit(), kMillimetre));
        EXPECT_NEAR(cell->GetParams()->GapA, a, 1e-9) << UnitToText(cell->GetUnit()).toStdString();
        EXPECT_NEAR(cell->GetParams()->GapB, b, 1e-9);
        EXPECT_EQ(cell->GetParams()->GapDt, readingTime);
    }
}

TEST_F(CenterLinePageTest, AnUndefinedUnitLeavesTheBracketsEmpty) {
    g_UserGlobalSettings.Displacement = k220::UnitNone;
    CDataCell* cell = ClCell(QStringLiteral("CL1"), 1, 2);
    ShowDialog({cell});
    // Confirms that the dialog itself has no unit, so the empty brackets come from that and not
    // from a failed lookup of the name.
    ASSERT_TRUE(k220::IsUnitUndefined(m_Dialog->GetParamsUnit()));
    EXPECT_EQ(ClPage()->GetGrid()->FindItemById(0)->GetName(), QStringLiteral("GAP A []"));
    EXPECT_EQ(ClPage()->GetGrid()->FindItemById(1)->GetName(), QStringLiteral("GAP B []"));
}

// A text that is no number keeps the cell's gap: its 0 would move the reference position.
TEST_F(CenterLinePageTest, ATextThatIsNoNumberIsNotWrittenAndIsLogged) {
    CDataCell* cell = ClCell(QStringLiteral("CL1"), 1.5, 2.5);
    // Cleared before the dialog opens, so the line searched for below can only come from this
    // test.
    cellsave_test::ClearProgramLog();
    ShowDialog({cell});
    Type(0, QStringLiteral("abc"));
    // A readable text in the other row shows that the rows are judged separately: "abc" holds back
    // gap A only, and 3.5 is stored as gap B.
    Type(1, QStringLiteral("3.5"));
    PressOk();
    const auto gaps = GapsAfterReopen({cell->GetId()});
    EXPECT_EQ(gaps[0].a, 1.5);
    EXPECT_EQ(gaps[0].b, 3.5);
    EXPECT_TRUE(
        cellsave_test::ProgramLogLines().contains(QStringLiteral("CenterLineParam: 'abc' is not a number")))
        << cellsave_test::ProgramLogLines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
