// The reference value page inside the data cell dialog: the record shown in the display unit,
// the phase of two-value records, the Use box, and what OK stores (read back after reopening).
#include "dialogs/cell/CellStatRefDlg.h"
#include "CellSaveTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace celldlg_test;
using namespace cellsave_test;

// Tests run in three stages: CellWithReference puts a record in the file, ShowCell opens the
// dialog on the reopened cell, and ReadBack reopens again to see what OK wrote. The dialog has to
// be destroyed before ReadBack, because that swaps the database under it.
class CellStatRefDlgTest : public CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        RegisterCellDlgPage(CellPageKind::StatRef, CreateCellStatRefPage);
        // Taken after the base SetUp, so TearDown puts back whatever that left. With the precision
        // fixed at 3, expected texts such as "4" and "2.5" don't depend on the settings of an
        // earlier test.
        m_savedPrecision = g_UserGlobalSettings.ValPrec;
        g_UserGlobalSettings.ValPrec = 3;
    }
    void TearDown() override {
        // The settings are global and outlive the fixture, so a value left behind would reach
        // later tests.
        g_UserGlobalSettings.ValPrec = m_savedPrecision;
        CellDlgFixture::TearDown();
    }
    // A stored wideband cell in the unit with a reference record (type 1 or 2, Use on), the
    // file reopened; its id.
    int32_t CellWithReference(const k220::PhysicalUnit& unit, int type, double main, double second = 0) {
        CDataCell* cell = AddCell(P1(), 1, QStringLiteral("W"));
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        MeasValue rec{};
        InitMeasValue(rec);
        SetMeasValueType(rec, type);
        rec.time = MsToFileTime(kDataTime);
        SetMeasValueMain(rec, main);
        if (type == 2)
            SetMeasValueSecond(rec, second);
        // Flag 7 is what the Use box shows and stores: set here, the box opens checked; switched
        // off there, it reads back false.
        SetMeasValueFlag7(rec, true);
        EXPECT_TRUE(cell->SaveRefValues({rec}));
        // Read before the reopen; from then on the cell is looked up by id and not through this
        // pointer.
        const int32_t id = cell->GetId();
        Reopen();
        return id;
    }
    std::unique_ptr<CDataCellDlg> ShowCell(int32_t id) {
        return Show({Db()->FindCell(id)}, true, QStringLiteral("Reference"));
    }
    // Gives null when the page is of another type, so callers assert the result before using it.
    static CellStatRefDlg* Page(CDataCellDlg& dlg) {
        return dynamic_cast<CellStatRefDlg*>(dlg.GetPage(CellPageKind::StatRef));
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // With the old text selected, the typed keys replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Leaving the edit takes it.
        emit edit->editingFinished();
        QApplication::processEvents();
    }
    MeasValue ReadBack(int32_t id) {
        Reopen();
        std::vector<MeasValue> values;
        EXPECT_TRUE(Db()->FindCell(id)->LoadRefValues(values));
        EXPECT_EQ(values.size(), 1u);
        // With no record the size check has already failed; an empty record is returned because
        // front() on an empty vector is undefined.
        return values.empty() ? MeasValue{} : values.front();
    }
    // Code 0 is the main value and code 1 the phase. A failed read is reported and gives 0.
    static double Component(const MeasValue& rec, int code) {
        double v = 0;
        EXPECT_TRUE(GetMeasValueComponent(rec, code, v));
        return v;
    }

    RecordingPages pages{log, {CellPageKind::StatRef}};
    PumpingRunner runner;
    int32_t m_savedPrecision = 3;
};

TEST_F(CellStatRefDlgTest, ValueIsShownAndTakenInTheDisplayUnit) {
    // 0.004 m/s is shown as 4 mm/s. The 5 typed later must therefore come back as 0.005 m/s, in
    // the cell's own unit.
    const int32_t id = CellWithReference(k220::UnitMPerS, 1, 0.004);
    auto dlg = ShowCell(id);
    CellStatRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->ValueEdit()->text(), "4");
    EXPECT_EQ(Item<QLabel>(*dlg, CellStatRefDlg::IDC_UNIT_LABEL)->text(), "[mm/s]");
    EXPECT_EQ(page->UseBox()->text(), "Use");
    EXPECT_TRUE(page->UseBox()->isChecked());
    EXPECT_FALSE(page->PhaseEdit()->isVisible());
    EXPECT_FALSE(Item<QLabel>(*dlg, CellStatRefDlg::IDC_DEGREE_LABEL)->isVisible());

    const QImage picture = dlg->grab().toImage();
    graphwnd_test::SaveArtefact(picture, QStringLiteral("cell-stat-reference.png"));
    // The unit label paints its text right of the value edit.
    QLabel* unit = Item<QLabel>(*dlg, CellStatRefDlg::IDC_UNIT_LABEL);
    const QPoint at = unit->mapTo(dlg.get(), QPoint(0, 0));
    // Position plus width minus 1 is the edit's last pixel column: an edit at 100 with width 60
    // ends at 159, so the label has to start at 160 or later.
    EXPECT_GT(at.x(), page->ValueEdit()->mapTo(dlg.get(), QPoint(0, 0)).x() + page->ValueEdit()->width() - 1);
    // Counts dark pixels within the label's rectangle. The label's text() would be right even if
    // it were covered or clipped, so only the picture shows that it is painted.
    int dark = 0;
    for (int x = at.x(); x < at.x() + unit->width(); ++x)
        for (int y = at.y(); y < at.y() + unit->height(); ++y)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 10);

    Type(page->ValueEdit(), QStringLiteral("5"));
    PressOk(*dlg);
    dlg.reset();
    const MeasValue back = ReadBack(id);
    EXPECT_DOUBLE_EQ(Component(back, 0), 0.005);
    EXPECT_TRUE(GetMeasValueFlag7(back));
}

TEST_F(CellStatRefDlgTest, TwoValueRecordsShowThePhaseAndAnUnreadablePhaseKeepsBoth) {
    const int32_t id = CellWithReference(k220::UnitMmPerS, 2, 3.0, 45.0);
    auto dlg = ShowCell(id);
    CellStatRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->PhaseEdit()->isVisible());
    EXPECT_EQ(page->PhaseEdit()->text(), "45");
    EXPECT_EQ(Item<QLabel>(*dlg, CellStatRefDlg::IDC_DEGREE_LABEL)->text(), QString::fromUtf8("[\u00B0]"));
    // The phase first: the value typed next finds it unreadable.
    Type(page->PhaseEdit(), QStringLiteral("x1"));
    Type(page->ValueEdit(), QStringLiteral("7"));
    PressOk(*dlg);
    dlg.reset();
    MeasValue back = ReadBack(id);
    // The 7 was readable, but with "x1" as the phase neither component is taken: the record keeps
    // 3 and 45.
    EXPECT_EQ(Component(back, 0), 3.0);
    EXPECT_EQ(Component(back, 1), 45.0);

    // Both readable: both taken.
    dlg = ShowCell(id);
    page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // The opposite order to the one above: the phase still reads 45 when the value is typed, so
    // nothing blocks it.
    Type(page->ValueEdit(), QStringLiteral("7"));
    Type(page->PhaseEdit(), QStringLiteral("90"));
    PressOk(*dlg);
    dlg.reset();
    back = ReadBack(id);
    EXPECT_EQ(Component(back, 0), 7.0);
    EXPECT_EQ(Component(back, 1), 90.0);
}

TEST_F(CellStatRefDlgTest, UseOffDisablesTheEditsAndKeepsTheValue) {
    const int32_t id = CellWithReference(k220::UnitMmPerS, 1, 2.5);
    auto dlg = ShowCell(id);
    CellStatRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    modaltest::ClickIndicator(page->UseBox());
    QApplication::processEvents();
    EXPECT_FALSE(page->UseBox()->isChecked());
    EXPECT_FALSE(page->ValueEdit()->isEnabled());
    EXPECT_FALSE(Item<QLabel>(*dlg, CellStatRefDlg::IDC_AMPLITUDE_LABEL)->isEnabled());
    EXPECT_EQ(page->ValueEdit()->text(), "2.5");
    modaltest::ClickIndicator(page->UseBox());
    QApplication::processEvents();
    EXPECT_TRUE(page->ValueEdit()->isEnabled());
    EXPECT_EQ(page->ValueEdit()->text(), "2.5");
    // The third click leaves the box off again, so OK stores the off state after a full round
    // trip.
    modaltest::ClickIndicator(page->UseBox());
    PressOk(*dlg);
    dlg.reset();
    const MeasValue back = ReadBack(id);
    EXPECT_FALSE(GetMeasValueFlag7(back));
    // Switching Use off clears only the flag; the number stays in the record for when it is
    // switched on again.
    EXPECT_EQ(Component(back, 0), 2.5);
}

TEST_F(CellStatRefDlgTest, AnUndefinedDisplayUnitLeavesTheUnitLabelEmpty) {
    const int32_t id = CellWithReference(k220::UnitNone, 1, 1.0);
    auto dlg = ShowCell(id);
    CellStatRefDlg* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    // The label is wholly empty here, without the brackets that "[mm/s]" has, and the value is
    // shown as stored.
    EXPECT_EQ(Item<QLabel>(*dlg, CellStatRefDlg::IDC_UNIT_LABEL)->text(), "");
    EXPECT_EQ(page->ValueEdit()->text(), "1");
}

} // namespace
