/*
 * Checks planetary gear stages twice: first as plain calculation, then through the dialog that
 * edits them. The calculation tests hand vectors of stages to the ratio and frequency functions
 * and compare the rows and the running total with fractions worked out from the tooth counts. The
 * dialog tests fill the dialog's stage list, open it modally with an action queued beforehand,
 * drive its grid with simulated mouse and keys, and read the result from both the grid's texts and
 * the stage list. Because opening the dialog blocks, whatever happens inside it has to be
 * registered before the call, and events have to be settled before a widget is looked up.
 */
#include "dialogs/PlanetaryGear.h"
#include "app/ModalDriver.h"
#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "controls/PropertyGridCtrl.h"
#include "core/LocaleTestSupport.h"
#include "dialogs/GearDefPlanetDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

// Mind the argument order: planet count, ring, sun, planet. The last three are all plain ints, so
// swapping them compiles and only shows up as a wrong ratio.
PlanetaryStage Stage(int planets, int ring, int sun, int planet, const QString& in, const QString& out) {
    PlanetaryStage stage;
    stage.n_Planets = planets;
    stage.T_Ring = ring;
    stage.T_Sun = sun;
    stage.T_Planet = planet;
    stage.In = in;
    stage.Out = out;
    return stage;
}

// The calculation recognises members by these exact texts. Others, such as "Sonne" and "Steg"
// below, give the ratio DBL_MAX.
const QString kRing = QStringLiteral("Ring"), kSun = QStringLiteral("Sun"),
              kCarrier = QStringLiteral("Carrier");

// With the ring held and the sun driving, the ratio is 1 + 134/66 = 200/66 = 3.03, so the carrier
// turns at 0.33 of the input speed.
PlanetaryStage DefaultStage() {
    return Stage(4, 134, 66, 34, kSun, kCarrier);
}

// The values of the stage's rows of kinds 3 to 9, in the order they are appended.
std::vector<double> FrequenciesOf(const std::vector<PlanetaryFrequencyRow>& rows, int stage) {
    std::vector<double> values;
    for (const PlanetaryFrequencyRow& row : rows)
        if (row.stage == stage && row.kind != 10)
            values.push_back(row.value);
    return values;
}

// The input speed row is also of kind 10 but has stage 0, so the stage test keeps it out and
// leaves one speed for each stage the chain reached.
std::vector<double> SpeedsOf(const std::vector<PlanetaryFrequencyRow>& rows) {
    std::vector<double> values;
    for (const PlanetaryFrequencyRow& row : rows)
        if (row.kind == 10 && row.stage > 0)
            values.push_back(row.value);
    return values;
}

// The tolerance is relative above 1 and absolute below: an expected 176.88 may be off by about
// 1.8e-7, an expected 0 by 1e-9. The size check comes first and leaves this helper on a mismatch,
// so the loop does not index past the shorter vector.
void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
}

void PlanetaryGearSettle() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        // Processing events does not by itself carry out a deleteLater issued in an outer event
        // loop. Sending the deferred deletes explicitly removes closed in-place editors, so a
        // later findChild does not return a dying one. Several rounds let events posted by one
        // round run in the next.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The point is in viewport coordinates, which is why the click goes to the list's viewport. The
// check is an EXPECT because ASSERT cannot be used in a function that returns a value.
QPoint CellCentre(QTreeWidget* list, int row, int column) {
    RECT cell;
    EXPECT_TRUE(GetSubItemRectFromHeader(list, row, column, cell));
    return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

// Settles afterwards so that an editor opened by the click exists when the caller searches for it.
void DoubleClickCell(QTreeWidget* list, int row, int column) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(list, row, column));
    PlanetaryGearSettle();
}

QStringList PlanetaryGearRowTexts(QTreeWidget* list, int row) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

} // namespace

TEST(PlanetaryGearTest, StageChainsGiveTheirSpeedsFrequenciesAndTotal) {
    const double d = 66.0 / 200.0; // carrier speed over ring, ring held, sun driving
    struct Case {
        const char* name;
        std::vector<PlanetaryStage> stages;
        // One ratio for each stage, including stages the chain does not reach, since a ratio does
        // not depend on the planet count.
        std::vector<double> ratios;
        // Only the stages the chain reaches, so this can be shorter than the ratios: three stages
        // with 0 planets in the second give three ratios and one speed.
        std::vector<double> speeds;
        std::vector<double> firstStage; // kinds 3 to 9
        // The output speed of the last stage reached, with the input at 1.0.
        double total;
    };
    // About 5.6e-309, a subnormal but still nonzero number. The chain therefore goes on through a
    // stage with unknown members, dividing this by the next ratio.
    const double tiny = 1.0 / DBL_MAX;
    const Case cases[] = {
        {"sun drives the carrier",
         {DefaultStage()},
         {200.0 / 66.0},
         {d},
         {4 * d, 134.0 / 66.0 * 4 * d, 134.0 / 34.0 * d, 2 * 134.0 / 34.0 * d, 134 * d, 4 * 134 * d,
          33 * 4 * d},
         d},
        {"input equal to output",
         {Stage(3, 90, 30, 30, kRing, kRing), DefaultStage()},
         {1.0, 200.0 / 66.0},
         {1.0, d},
         {0, 0, 0, 0, 0, 0, 0},
         d},
        {"ring drives the sun: a negative ratio, positive frequencies",
         {Stage(4, 134, 66, 34, kRing, kSun)},
         {-66.0 / 134.0},
         {-134.0 / 66.0},
         {4, 134.0 / 66.0 * 4, 134.0 / 34.0, 2 * 134.0 / 34.0, 134, 4 * 134, 33 * 4},
         -134.0 / 66.0},
        {"a stage without planets stops the chain",
         {DefaultStage(), Stage(0, 134, 66, 34, kSun, kCarrier), DefaultStage()},
         {200.0 / 66.0, 200.0 / 66.0, 200.0 / 66.0},
         {d},
         {4 * d, 134.0 / 66.0 * 4 * d, 134.0 / 34.0 * d, 2 * 134.0 / 34.0 * d, 134 * d, 4 * 134 * d,
          33 * 4 * d},
         d},
        {"member texts of another language",
         {Stage(4, 134, 66, 34, "Sonne", "Steg"), DefaultStage()},
         {DBL_MAX, 200.0 / 66.0},
         {tiny, tiny / (200.0 / 66.0)},
         {0, 0, 0, 0, 0, 0, 0},
         tiny / (200.0 / 66.0)},
        {"carrier to ring after sun to carrier",
         {DefaultStage(), Stage(3, 100, 50, 25, kCarrier, kRing)},
         {200.0 / 66.0, 100.0 / 150.0},
         {d, d * 1.5},
         {4 * d, 134.0 / 66.0 * 4 * d, 134.0 / 34.0 * d, 2 * 134.0 / 34.0 * d, 134 * d, 4 * 134 * d,
          33 * 4 * d},
         d * 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A leftover row checks that the call replaces the vector's content instead of appending
        // to it.
        std::vector<PlanetaryFrequencyRow> rows{{"stale", 9, 3, 7}};
        double total = 0;
        ComputePlanetaryFrequencies(c.stages, rows, true, true, true, true, true, true, true, true, true,
                                    &total);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().label, "INPUT SPEED");
        EXPECT_EQ(rows.front().kind, 10);
        EXPECT_EQ(rows.front().stage, 0);
        EXPECT_EQ(rows.front().value, 1.0);
        for (size_t i = 0; i < c.ratios.size(); ++i)
            EXPECT_NEAR(GetStageRatio(c.stages, i), c.ratios[i], 1e-12 * std::fabs(c.ratios[i])) << i;
        ExpectNear(SpeedsOf(rows), c.speeds);
        ExpectNear(FrequenciesOf(rows, 1), c.firstStage);
        // For the unknown members the total is near 1.8e-309, and a purely relative tolerance
        // would shrink to a few steps of the smallest double. The floor of 1e-300 keeps it at
        // 1e-312, still far below the value itself.
        EXPECT_NEAR(total, c.total, 1e-12 * std::max(1e-300, std::fabs(c.total)));
    }
}

TEST(PlanetaryGearTest, RowsComeInKindOrderWithTheirLabelsAndOnlyWhenSwitchedOn) {
    std::vector<PlanetaryFrequencyRow> rows;
    ComputePlanetaryFrequencies({DefaultStage(), DefaultStage()}, rows, false, true, true, true, true, true,
                                true, true, true);
    // Two stages of eight rows each. The first switch is off, so no input speed row precedes them
    // and i / 8 + 1 gives the stage: row 8 is the speed of stage 2.
    ASSERT_EQ(rows.size(), 16u);
    const char* labels[] = {"SPD", "R/P", "S/P", "P/R", "P/R+S", "GMF R/P", "GMF R/nP", "GMF R/P*"};
    const int kinds[] = {10, 3, 4, 5, 6, 7, 8, 9};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, labels[i % 8]);
        EXPECT_EQ(rows[i].kind, kinds[i % 8]);
        EXPECT_EQ(rows[i].stage, int(i / 8) + 1);
    }
    // Only the gear mesh: one row a stage; no stage at all gives the total 1.0.
    ComputePlanetaryFrequencies({DefaultStage()}, rows, false, false, false, false, false, false, true, false,
                                false);
    ASSERT_EQ(rows.size(), 1u);
    // 134 ring teeth times the carrier speed 0.33.
    EXPECT_NEAR(rows[0].value, 44.22, 1e-9);
    double total = 0;
    ComputePlanetaryFrequencies({}, rows, false, true, true, true, true, true, true, true, true, &total);
    // The vector still held the gear mesh row, so this also shows that an empty chain clears it.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(total, 1.0);
}

class GearDefPlanetDlgTest : public testing::Test {
protected:
    // The colour set has to be initialised before a dialog is drawn; the colour test reads its
    // derived colour too.
    void SetUp() override { g_FixedGdiSet.Init(); }
    // The number texts in the user's format: English unless a test says otherwise.
    std::unique_ptr<ScopedRegionalSettings> m_Regional =
        std::make_unique<ScopedRegionalSettings>(EnglishSettings());

    // Runs the dialog with the action on it once it is up; answers its end code.
    int Run(CGearDefPlanetDlg& dialog, std::function<void(QWidget*)> action) {
        // Registered before DoModal, which does not return until the dialog ends.
        modaltest::WhenModal([&](QWidget* modal) {
            action(modal);
            // A failed ASSERT inside the action leaves only the action. Ending the dialog here
            // lets DoModal return anyway, and gives IDCANCEL to tests that do not close it
            // themselves.
            if (modal->isVisible())
                dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }
};

TEST_F(GearDefPlanetDlgTest, EmptyListShowsTheDefaultStageWithDerivedColumnsInTheirColour) {
    CGearDefPlanetDlg dialog;
    Run(dialog, [&](QWidget* modal) {
        QTreeWidget* list = dialog.m_List;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(modal->windowTitle(), "Planetary Gearbox");
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(PlanetaryGearRowTexts(list, 0), QStringList({"4", "134", "66", "34", "Sun", "Carrier", "3.03", "0.33"}));
        EXPECT_EQ(list->headerItem()->text(7), "x Input Speed");
        const int w = list->width() - 50;
        // The conversion truncates. For a list 690 wide, w is 640 and the widths are 75 (from
        // 75.29) and 80.
        EXPECT_EQ(list->columnWidth(0), int(w / 8.5));
        EXPECT_EQ(list->columnWidth(4), int(w * 0.125));
        EXPECT_TRUE(modaltest::Item<QPushButton>(modal, IDOK)->isEnabled());

        // Text pixels of each cell: the derived colour in the ratio and speed, never elsewhere.
        list->clearSelection();
        list->setCurrentItem(nullptr);
        PlanetaryGearSettle();
        const QImage picture = list->viewport()->grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/17139-default.png"));
        const QColor derived = g_FixedGdiSet.clrListDerived;
        const auto derivedPixels = [&](int column) {
            RECT cell;
            EXPECT_TRUE(GetSubItemRectFromHeader(list, 0, column, cell));
            int found = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right - 1; ++x) {
                    // Cell coordinates serve directly as image pixels, which holds at a device
                    // pixel ratio of 1.
                    const QColor c = picture.pixelColor(x, y);
                    // Anti-aliased text pixels of the derived colour are blue over grey.
                    if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60 &&
                        std::abs(c.blue() - derived.blue()) < 70)
                        ++found;
                }
            return found;
        };
        for (int column : {6, 7})
            EXPECT_GT(derivedPixels(column), 5) << column;
        for (int column : {0, 1, 4, 5})
            EXPECT_EQ(derivedPixels(column), 0) << column;
    });
    // The stage list started empty and the run was cancelled, yet the default stage shown in the
    // grid is in the dialog's own list.
    ASSERT_EQ(dialog.m_Stages.size(), 1u);
    EXPECT_EQ(dialog.m_Stages[0].In, "Sun");
}

TEST_F(GearDefPlanetDlgTest, CountsAndMembersAreEditedInPlace) {
    CGearDefPlanetDlg dialog;
    dialog.m_Stages = {DefaultStage(), Stage(0, 100, 50, 25, kCarrier, kRing)};
    modaltest::BoxSeen refused;
    const int result = Run(dialog, [&](QWidget* modal) {
        QTreeWidget* list = dialog.m_List;
        // The chain stops at the stage without planets: its ratio shows, its speed does not.
        EXPECT_EQ(PlanetaryGearRowTexts(list, 1),
                  QStringList({"0", "100", "50", "25", "Carrier", "Ring", "0.667", "???"}));

        // "1" is refused with the error box and the count stays.
        DoubleClickCell(list, 1, 0);
        auto* edit = list->viewport()->findChild<CFloatingEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "0");
        // The answer is set up before Return is pressed, because the error box blocks inside that
        // key click.
        modaltest::AnswerNextBox(refused, modal);
        QTest::keyClicks(edit, "1");
        QTest::keyClick(edit, Qt::Key_Return);
        PlanetaryGearSettle();
        EXPECT_TRUE(refused.shown);
        EXPECT_EQ(refused.text, "'1' is not a valid number(>2)");
        EXPECT_EQ(refused.caption, "Error");
        EXPECT_EQ(refused.icon, QMessageBox::Critical);
        EXPECT_EQ(dialog.m_Stages[1].n_Planets, 0);
        // The closed box leaves the dialog inactive on this platform; a desktop gives it back.
        modal->activateWindow();
        PlanetaryGearSettle();

        // "2" is taken; the chain now runs through the second stage.
        DoubleClickCell(list, 1, 0);
        // Searched again, since the earlier pointer belongs to the editor that was closed.
        edit = list->viewport()->findChild<CFloatingEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, "2");

        QTest::keyClick(edit, Qt::Key_Return);
        PlanetaryGearSettle();
        EXPECT_EQ(dialog.m_Stages[1].n_Planets, 2);
        // The first stage gives 0.33 and the second multiplies it by 150/100, hence 0.495.
        EXPECT_EQ(PlanetaryGearRowTexts(list, 1),
                  QStringList({"2", "100", "50", "25", "Carrier", "Ring", "0.667", "0.495"}));

        // Escape ends either editor with nothing changed.
        DoubleClickCell(list, 0, 2);
        edit = list->viewport()->findChild<CFloatingEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "70");
        QTest::keyClick(edit, Qt::Key_Escape);
        PlanetaryGearSettle();
        EXPECT_EQ(dialog.m_Stages[0].T_Sun, 66);
        DoubleClickCell(list, 0, 4);
        auto* combo = list->viewport()->findChild<CFloatingCombo*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentText(), "Sun");
        // The key goes to the combo's popup list, which is open at this point, not to the combo
        // itself.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        PlanetaryGearSettle();
        modal->activateWindow();
        PlanetaryGearSettle();
        EXPECT_EQ(dialog.m_Stages[0].In, "Sun");

        // A member chosen from the list: sun drives the ring.
        DoubleClickCell(list, 0, 5);
        combo = list->viewport()->findChild<CFloatingCombo*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemText(0), "Ring");
        combo->setCurrentIndex(0);
        // Setting the index from code does not emit activated, so the signal a user's choice would
        // send is raised by hand.
        combo->activated(0);
        PlanetaryGearSettle();
        EXPECT_EQ(dialog.m_Stages[0].Out, "Ring");
        // With the carrier held the ratio is -134/66 = -2.03; the sign shows the reversed
        // direction.
        EXPECT_EQ(list->topLevelItem(0)->text(6), "-2.03");
        modal->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/17139-edited.png"));

        // A double click outside the editable columns opens nothing.
        DoubleClickCell(list, 0, 6);
        EXPECT_EQ(list->viewport()->findChild<CFloatingEdit*>(), nullptr);
        EXPECT_EQ(list->viewport()->findChild<CFloatingCombo*>(), nullptr);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(GearDefPlanetDlgTest, OkAsksAndOnlyYesEndsWithTheEditedStages) {
    CGearDefPlanetDlg dialog;
    modaltest::BoxSeen asked, again;
    const int result = Run(dialog, [&](QWidget* modal) {
        // Changed directly in the list rather than through the grid, so the last check shows that
        // OK keeps what the list holds.
        dialog.m_Stages[0].T_Planet = 40; // the ratio does not depend on the planet
        modaltest::AnswerNextBox(asked, modal, QMessageBox::No);
        modaltest::PressOk(modal);
        PlanetaryGearSettle();
        EXPECT_TRUE(asked.shown);
        // The number offered is the chain's output speed, 66/200, not the 3.03 of the ratio
        // column.
        EXPECT_EQ(asked.text, "Gear Ratio 0.33 will be set to selected tree item(s)");
        EXPECT_EQ(asked.caption, "Orvex 2026");
        EXPECT_TRUE(modal->isVisible());
        // A second record is used because the first already says shown and could not prove that
        // the question came again.
        modaltest::AnswerNextBox(again, modal, QMessageBox::Yes);
        modaltest::PressOk(modal);
        PlanetaryGearSettle();
        EXPECT_TRUE(again.shown);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(dialog.m_Stages.size(), 1u);
    EXPECT_EQ(dialog.m_Stages[0].T_Planet, 40);
}

TEST_F(GearDefPlanetDlgTest, NumbersFollowTheUsersSeparators) {
    // Resetting first matters: assigning directly would build the German settings and then destroy
    // the English ones, whose end would put the system's settings back over them.
    m_Regional.reset(); // its end restores the system's settings
    m_Regional = std::make_unique<ScopedRegionalSettings>(GermanSettings());
    CGearDefPlanetDlg dialog;
    // Ten times the default counts, so the ratio stays 3.03 while the ring count is large enough
    // to need a group separator.
    dialog.m_Stages = {Stage(4, 1340, 660, 340, kSun, kCarrier)};
    Run(dialog, [&](QWidget*) {
        QTreeWidget* list = dialog.m_List;
        EXPECT_EQ(PlanetaryGearRowTexts(list, 0),
                  QStringList({"4", "1.340", "660", "340", "Sun", "Carrier", "3,03", "0,33"}));
        // The grouped count is read back as the number it shows.
        DoubleClickCell(list, 0, 1);
        auto* edit = list->viewport()->findChild<CFloatingEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "1.340");
        edit->selectAll();
        QTest::keyClicks(edit, "1.350");
        QTest::keyClick(edit, Qt::Key_Return);
        PlanetaryGearSettle();
        // The dot is read as grouping, giving 1350 and not 1.35.
        EXPECT_EQ(dialog.m_Stages[0].T_Ring, 1350);
    });
}
