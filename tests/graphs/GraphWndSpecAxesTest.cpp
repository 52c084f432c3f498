// The spectrum window's axis, unit, grid, legend-position and copy operations over real
// spectrum cells, with the zoom, unit and frequency-unit dialogs driven as a user does.
#include "controls/OneParamComboDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphSpec.h"
#include "tests/app/ModalDriver.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <atomic>

using namespace specwnd_test;
using namespace platform::ui;

namespace {

// The window with its cursor-bar refreshes counted.
class BarCountWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    // Counts the refresh and then runs the base version, so the bar behaves as in the plain
    // window. Calls that bypass this virtual are not counted.
    int UpdateCursorBar() override {
        ++barUpdates;
        return GraphWnd_Spec::UpdateCursorBar();
    }
    // Atomic, so a test can reset and read it even if a refresh arrives from another thread.
    std::atomic<int> barUpdates{0};
};

class GraphWndSpecAxesTest : public SpecWndTest {
protected:
    // The returned callable is handed to MakeWindow as its prepare step, which gets the cell's
    // view. It captures the number by value, so it stays valid after this function has returned.
    static std::function<void(GraphView*)> ViewType(int view) {
        return [view](GraphView* v) { v->ViewType = view; };
    }
    // The page titles of the zoom dialog that the window shows; OK or Cancel closes it.
    std::vector<QString> ZoomPages(bool ok) {
        std::vector<QString> titles;
        // The handler has to be registered before ShowZoomDialog, which returns only once the
        // dialog is closed. It captures `titles` and `ok` by reference, which works because both
        // outlive that call.
        modaltest::WhenModal([&](QWidget* modal) {
            // The order of the child pages is kept, and the tests compare the whole list, so a
            // reordered page fails as much as a missing one.
            for (IZoomScale* page : modal->findChildren<IZoomScale*>())
                titles.push_back(page->GetTitle());
            if (ok)
                QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
            else
                static_cast<QDialog*>(modal)->reject();
        });
        m_Window->ShowZoomDialog();
        return titles;
    }
};

// A copied image taller than the client area shows that legend lines were added to it; an equal
// height shows that none were. View 6 is run with two cells and with one, because the number of
// cells decides the outcome there.
TEST_F(GraphWndSpecAxesTest, CopyCarriesTheLegendLinesExceptStackedOfSeveralCells) {
    const int32_t a = AddSpecCell("A", 0, 3);
    const int32_t b = AddSpecCell("B", 0, 3);
    struct Case {
        std::vector<int32_t> cells;
        int view;
        bool legend;
    };
    for (const Case& c : {Case{{a}, 1, true}, Case{{a}, 4, true}, Case{{a}, 7, true}, Case{{a}, 9, true},
                          Case{{a, b}, 6, false}, Case{{a}, 6, true}}) {
        // The trace number joins view and cell count: view 6 with two cells reports 62, with one
        // cell 61.
        SCOPED_TRACE(c.view * 10 + int(c.cells.size()));
        MakeWindow(c.cells, ViewType(c.view));
        // Emptied first, so a non-null image further down must come from this case's copy.
        QApplication::clipboard()->clear();
        // View 6 expects the redraw with one cell and with two, so this answer does not follow the
        // legend's presence.
        EXPECT_EQ(m_Window->NeedsRedrawForCopy(), c.view == 6);
        EXPECT_EQ(m_Window->CopyImageToClipboard(), 1);
        Idle();
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_FALSE(copied.isNull());
        const int clientHeight = m_Window->GetClientRect().Height();
        if (c.legend) {
            EXPECT_GT(copied.height(), clientHeight);
        } else {
            EXPECT_EQ(copied.height(), clientHeight);
        }
        // The decorations come back after the copy.
        EXPECT_EQ(m_Window->screenOutput, 1);
    }
    // Ctrl+C in a painter copies too.
    MakeWindow({a});
    // Removes the picture left by the last loop case; otherwise the key press could do nothing and
    // the test would still pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(m_Window->ampPainter, Qt::Key_C, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

// A view whose LegendPos is 0 takes the program-wide LegendAlign, here 4; a value of its own, here
// 3, wins over it.
TEST_F(GraphWndSpecAxesTest, LegendPositionGridAndTheNoteOfAThinnedList) {
    const int32_t cell = AddSpecCell("Many", 0, 6);
    g_UserGlobalSettings.LegendAlign = 4;
    MakeWindow({cell}, [](GraphView* v) { v->LegendPos = 0; });
    EXPECT_EQ(m_Window->GetLegendPosition(), 4);
    View()->LegendPos = 3;
    EXPECT_EQ(m_Window->GetLegendPosition(), 3);
    // Type 0 is not stored as given: the view receives 4. Type 2 goes in unchanged.
    m_Window->SetGridType(0);
    EXPECT_EQ(View()->Grid, 4);
    m_Window->SetGridType(2);
    EXPECT_EQ(View()->Grid, 2);
    QString note;
    EXPECT_FALSE(m_Window->GetRecordListNote(0, &note));
    // Two graphs allowed against six records forces the waterfall to leave some out, which is what
    // brings up the note. The limit is set before MakeWindow so that the new window loads under
    // it.
    g_UserGlobalSettings.WaterfallMaxGraphCnt = 2;
    MakeWindow({cell}, ViewType(4));
    ASSERT_TRUE(Buffer()->IsMultiRecordDisplay());
    EXPECT_TRUE(m_Window->GetRecordListNote(0, &note));
    EXPECT_EQ(note, g_strCommon.msgSparseRecords);
    EXPECT_EQ(m_Window->GetFilterCaption(), g_strCommon.msgSparseRecords);
}

// Each view is taken through up to three dialogs in one window: Cancel, OK on the data's own
// ranges, and OK after the y range was changed. ScaleType tells the outcomes apart, 1 for
// automatic and 2 for a range of the user's.
TEST_F(GraphWndSpecAxesTest, ZoomDialogPagesByViewAndOkStoresTheScaleType) {
    const int32_t cell = AddSpecCell("Many", 1, 3);
    const QString amplitude = g_strGraphViewType.Amplitude;
    const QString x = g_strCommon.XShort;
    struct Case {
        int view;
        std::vector<QString> pages;
    };
    for (const Case& c : {Case{1, {amplitude, x}}, Case{2, {amplitude, g_strGraphViewType.Phase, x}},
                          Case{3, {amplitude, x, g_strCommon.TrendAmplitude, g_strCommon.TrendTimeInt}},
                          Case{4, {amplitude, x}}, Case{6, {amplitude, x}}, Case{9, {amplitude, x}},
                          Case{7, {x, g_strCommon.DateTime}}}) {
        SCOPED_TRACE(c.view);
        MakeWindow({cell}, ViewType(c.view));
        // A copy, not a reference, so it still holds the old range when compared after the dialog.
        const CScale before = m_Window->xScale;
        EXPECT_EQ(ZoomPages(false), c.pages);
        EXPECT_TRUE(m_Window->xScale.IsEqual(before));
        EXPECT_EQ(View()->ScaleType, 1);
        // OK with the data ranges keeps "Auto"; a range of the user's stores 2.
        ZoomPages(true);
        EXPECT_EQ(View()->ScaleType, 1);
        // View 7 has no amplitude page, so a changed y range could not be taken over through its
        // dialog.
        if (c.view == 7)
            continue;
        Idle();
        // The range is put into the window's scale before the dialog opens, so pressing OK without
        // typing confirms a range that differs from the data's.
        m_Window->yScale.SetRange(0.0, 1234.5);
        ZoomPages(true);
        EXPECT_EQ(View()->ScaleType, 2);
    }
}

// ScaleType returns to 1 in all six views, also in 8 and 9, where none of the checked scales gets
// its flag.
TEST_F(GraphWndSpecAxesTest, AutoScaleSetsTheFlagsOfItsView) {
    const int32_t cell = AddSpecCell("Many", 1, 3);
    struct Case {
        int view;
        bool xy, phase, trend, z;
    };
    for (const Case& c : {Case{1, true, false, false, true}, Case{2, true, true, false, true},
                          Case{3, true, false, true, true}, Case{4, true, false, false, true},
                          Case{8, false, false, false, false}, Case{9, false, false, false, false}}) {
        SCOPED_TRACE(c.view);
        MakeWindow({cell}, ViewType(c.view));
        Idle();
        // Starts from the opposite state: ScaleType 2 and every fit flag off. Any flag found set
        // afterwards was therefore set by AutoScale.
        View()->ScaleType = 2;
        for (CScale* s : {&m_Window->xScale, &m_Window->yScale, &m_Window->phaseScale, &m_Window->zScale,
                          &m_Window->trendScale})
            s->SetAutoFit(0);
        m_Window->trendUnitScales.SetAutoFitAll(0);
        // The flags as the command leaves them: the update it asks for fits the scales on the
        // worker and clears them again, so none runs until they are read.
        m_Window->updatesEnabled = false;
        m_Window->AutoScale();
        m_Window->updatesEnabled = true;
        EXPECT_EQ(View()->ScaleType, 1);
        EXPECT_EQ(m_Window->xScale.IsAutoFit() != 0, c.xy);
        EXPECT_EQ(m_Window->yScale.IsAutoFit() != 0, c.xy);
        EXPECT_EQ(m_Window->phaseScale.IsAutoFit() != 0, c.phase);
        EXPECT_EQ(m_Window->trendScale.IsAutoFit() != 0, c.trend);
        EXPECT_EQ(m_Window->zScale.IsAutoFit() != 0, c.z);
        // Lets the window settle with updates enabled again before the next case replaces it.
        Idle();
    }
}

TEST_F(GraphWndSpecAxesTest, ChangeYUnitStoresTheViewUnitAndSavesTheView) {
    const int32_t cell = AddSpecCell("Spec", 0, 2);
    MakeWindow({cell});
    ASSERT_TRUE(m_Window->CanChangeAmplitudeUnit());
    QString chosen;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* combo = modaltest::Item<QComboBox>(modal, 1463);
        ASSERT_NE(combo, nullptr);
        // With more than two entries the pick below differs from the current entry and is never
        // entry 0. Of three entries, current 2 gives 1, while current 0 or 1 gives 2.
        ASSERT_GT(combo->count(), 2);
        // The first entry is the program-wide unit; another unit of the list.
        const int other = combo->currentIndex() == combo->count() - 1 ? 1 : combo->count() - 1;
        combo->setCurrentIndex(other);
        // Read before OK is clicked, while the combo box still exists.
        chosen = combo->currentText();
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
    });
    m_Window->ChangeYUnit();
    Idle();
    const k220::PhysicalUnit unit = View()->ViewUnit;
    EXPECT_EQ(UnitToText(unit), chosen);
    // Read back from the file.
    CloseWindow();
    Reopen();
    // The cell is looked up again by its id, because the database has been reopened and earlier
    // cell pointers belong to the previous one.
    CDataCell* reopened = m_Db->FindCell(cell);
    ASSERT_TRUE(reopened && reopened->GetGraphView());
    EXPECT_TRUE(k220::UnitsEqual(reopened->GetGraphView()->ViewUnit, unit));
}

// Three windows in turn: a cepstrum offers no frequency units, a record without a speed offers
// four, and one with a speed offers orders as a fifth. The last window then changes its unit
// through the dialog.
TEST_F(GraphWndSpecAxesTest, FrequencyUnitsAndTheChoiceKeepTheCursorsFrequency) {
    MakeWindow({AddSpecCell<CDataCellCepstrum>("Cep", 0, 1)});
    std::vector<StrIntPair> units;
    EXPECT_EQ(m_Window->GetFrequencyUnits(units), 0);
    EXPECT_TRUE(units.empty());
    EXPECT_FALSE(m_Window->CanChooseFrequencyUnit());

    spectest::SpecShape noSpeed;
    // DBL_MAX marks the speed as absent. Orders are frequency divided by speed, so that entry has
    // to drop out of the list.
    noSpeed.speedHz = DBL_MAX;
    MakeWindow({AddSpecCell("Still", 0, 1, 64, noSpeed)});
    m_Window->GetFrequencyUnits(units);
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units[0].value, 33591);
    EXPECT_EQ(units[3].value, 33594);

    // The typed pointer is kept because m_Window does not expose the refresh counter.
    auto* window = MakeWindow<BarCountWnd>({AddSpecCell("Spec", 0, 1)});
    m_Window->GetFrequencyUnits(units);
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(units[4].text, g_strUnits.xOrd);
    m_Window->cursor.SetPosition(50.0, false);
    m_Window->SetCursorMode(1);
    Idle();
    int preselected = -1;
    modaltest::WhenModal([&](QWidget* modal) {
        auto* combo = modaltest::Item<QComboBox>(modal, 1400);
        ASSERT_NE(combo, nullptr);
        preselected = combo->currentData().toInt();
        combo->setCurrentIndex(combo->findData(33594));
        // Reset just before OK, so refreshes from opening the dialog or setting the cursor are not
        // counted.
        window->barUpdates = 0;
        modaltest::PressOk(modal);
    });
    m_Window->ChooseFrequencyUnit();
    EXPECT_EQ(preselected, 33592);
    // The cursor stays on its frequency: 50 in the old unit times 60 is 3000 in the new one.
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), 3000.0);
    // Read before Idle, as is the fit flag below: the choice itself must not refresh the bar, and
    // the x scale must still be waiting to be fitted. After Idle the bar has its items.
    EXPECT_EQ(window->barUpdates.load(), 0);
    EXPECT_EQ(View()->AxeXUnit, 2);
    EXPECT_TRUE(m_Window->xScale.IsAutoFit());
    Idle();
    EXPECT_TRUE(Bar()->HasItems());
}

} // namespace
