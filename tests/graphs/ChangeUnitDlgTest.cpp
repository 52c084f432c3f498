// The change-unit dialog driven through its controls: the global entry and what it names, the
// candidates and the preselection, and the unit OK gives.
#include "GraphDataFixture.h"
#include "controls/DialogDriving.h"

#include "core/PhysicalUnitUtils.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "model/cells/UnitConversion.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

using namespace platform::ui;
using controlstest::ClickButton;
using controlstest::RunDriven;
using modaltest::Item;

namespace graphtest {
namespace {

// Opens the real change-unit dialog modally and drives its list and OK button by control number.
// RunDialog records the list and the selection as the dialog first shows them, optionally picks
// another entry, presses OK and collects the unit given back. Global builds the text expected of
// the list's first entry, which stands for following the program-wide setting. That entry depends
// on g_UserGlobalSettings, so the fixture sets the same units before each test.
constexpr int IDC_UNIT_LIST = 1463;
constexpr int IDC_UNIT_OK = 1459;
constexpr int IDC_UNIT_LABEL = 1462;

// What the dialog showed and gave.
struct Outcome {
    int result = 0;
    QStringList items;
    int selected = -1;
    // Stays UnitInvalid unless the dialog ended with OK, so a run that gave nothing can't pass for
    // the undefined unit that means the global setting.
    k220::PhysicalUnit unit = k220::UnitInvalid;
};

// Opens the dialog, optionally picks an item, and presses OK.
Outcome RunDialog(const k220::PhysicalUnit& data, const k220::PhysicalUnit& current,
                  CDataCell* cell = nullptr, int32_t speed = 0, int pick = -1) {
    Outcome outcome;
    CChangeUnitDlg dialog(data, current, true, true, cell, speed);
    outcome.result = RunDriven(dialog, [&](QWidget* modal) {
        auto* list = Item<QComboBox>(modal, IDC_UNIT_LIST);
        for (int i = 0; i < list->count(); ++i)
            outcome.items << list->itemText(i);
        // Read before the pick below, so this is the dialog's own preselection.
        outcome.selected = list->currentIndex();
        // Index 0 is the global entry, so candidate i sits at index i + 1. The default of -1
        // leaves the preselection alone.
        if (pick >= 0)
            list->setCurrentIndex(pick);
        ClickButton(modal, IDC_UNIT_OK);
    });
    if (outcome.result == IDOK)
        dialog.GetUnit(outcome.unit);
    return outcome;
}

QString Global(const k220::PhysicalUnit& unit) {
    return QStringLiteral("< Use from global - %1 >").arg(UnitToText(unit));
}

class ChangeUnitDlgTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The settings are program-wide and one test changes Velocity, so they are set afresh each
        // time.
        g_UserGlobalSettings.UnitsSystem = 0;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
    }
};

TEST_F(ChangeUnitDlgTest, ListsTheCompatibleUnitsAfterTheGlobalEntryAndGivesThePickedOne) {
    std::vector<k220::PhysicalUnit> candidates;
    // The expected list comes from the filter itself: the test checks the order and texts in the
    // dialog, not which units are compatible.
    FilterCompatibleUnits(&k220::UnitMmPerS, 0, candidates, true, true);
    // At least three candidates are needed so that the preselected candidates[1] and the picked
    // last one differ.
    ASSERT_GT(candidates.size(), 2u);
    QStringList expected{Global(k220::UnitMmPerS)};
    for (const k220::PhysicalUnit& unit : candidates)
        expected << UnitToText(unit);

    // Following the program-wide setting: the global entry is selected, and OK keeps following.
    Outcome following = RunDialog(k220::UnitMmPerS, k220::UnitNone);
    EXPECT_EQ(following.items, expected);
    EXPECT_EQ(following.selected, 0);
    EXPECT_EQ(following.result, IDOK);
    // Following the global setting is given back as an undefined unit, though its recordSize and
    // prefix are still filled in.
    EXPECT_TRUE(k220::IsUnitUndefined(following.unit));
    EXPECT_EQ(following.unit.recordSize, 36);
    EXPECT_EQ(following.unit.prefix, 4);

    // A shown unit is preselected; another pick is what OK gives.
    const int last = int(candidates.size());
    // With three candidates the list has four entries: candidates[1] is preselected at index 2,
    // and last = 3 picks candidates[2].
    Outcome shown = RunDialog(k220::UnitMmPerS, candidates[1], nullptr, 0, last);
    EXPECT_EQ(shown.selected, 2);
    EXPECT_TRUE(k220::UnitsEqual(shown.unit, candidates.back()));
    EXPECT_EQ(UnitToText(shown.unit), expected.back());
}

TEST_F(ChangeUnitDlgTest, AUnitWithoutCompatibleUnitsOffersTheGlobalEntryAlone) {
    const k220::PhysicalUnit custom = MakeCustomUnit(QStringLiteral("lux"));
    // The custom unit is also the current one, yet it gets no entry of its own and the selection
    // falls to the global entry.
    Outcome outcome = RunDialog(custom, custom);
    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_EQ(outcome.selected, 0);
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_TRUE(k220::IsUnitUndefined(outcome.unit));
}

// The speed setting is named only when three things hold: no cell, speed asked, and data in a
// frequency unit such as Hz or CPM. Each of the last three rows breaks one of them and gets the
// ordinary setting for its data unit.
TEST_F(ChangeUnitDlgTest, TheGlobalEntryNamesTheSpeedSettingOnlyWithoutACell) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    struct Case {
        const char* name;
        CDataCell* cell;
        int32_t speed;
        k220::PhysicalUnit data;
        // The unit expected inside the global entry's text.
        k220::PhysicalUnit named;
    } const cases[] = {
        {"no cell, speed asked", nullptr, 1, k220::UnitHz, k220::UnitRpm},
        {"no cell, speed asked, data in CPM", nullptr, 1, k220::UnitCpm, k220::UnitRpm},
        {"no cell, no speed", nullptr, 0, k220::UnitHz, k220::UnitHz},
        {"a cell, speed asked", cell, 1, k220::UnitHz, k220::UnitHz},
        {"no cell, speed asked, not a frequency", nullptr, 1, k220::UnitMmPerS, k220::UnitMmPerS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = RunDialog(c.data, k220::UnitNone, c.cell, c.speed);
        // Stops here on an empty list, because front() needs an element.
        ASSERT_FALSE(outcome.items.isEmpty());
        EXPECT_EQ(outcome.items.front(), Global(c.named));
    }
}

TEST_F(ChangeUnitDlgTest, TheGlobalEntryFollowsTheUnitSettings) {
    EXPECT_EQ(RunDialog(k220::UnitMmPerS, k220::UnitNone).items.front(), Global(k220::UnitMmPerS));
    // The data unit stays mm/s in both runs, so only the setting can change the entry.
    g_UserGlobalSettings.Velocity = k220::UnitIps;
    EXPECT_EQ(RunDialog(k220::UnitMmPerS, k220::UnitNone).items.front(), Global(k220::UnitIps));
}

TEST_F(ChangeUnitDlgTest, IsAParentlessApplicationModalDialogWithItsTexts) {
    // With both flags false the title and the label speak of the Y axis.
    CChangeUnitDlg dialog(k220::UnitMmPerS, k220::UnitNone, false, false, nullptr, 0);
    RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(modal->parentWidget(), nullptr);
        EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(modal->windowTitle(), u"Change Unit Y");
        // The title whole beside the title bar's icon and three buttons.
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int bar = modal->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, modal);
        // The icon and the three buttons are each allowed a square as wide as the bar is high: a
        // bar of 30 pixels adds 120 to the title's width.
        EXPECT_GE(modal->width(), QFontMetrics(titleFont).horizontalAdvance(modal->windowTitle()) + 4 * bar);
        EXPECT_LE(Item<QWidget>(modal, IDC_UNIT_LIST)->geometry().right(), modal->width() - 4);
        auto* label = Item<QLabel>(modal, IDC_UNIT_LABEL);
        EXPECT_EQ(label->text(), u"Y-axis Unit:");
        const QImage picture = controlstest::SaveArtefact(modal, QStringLiteral("ChangeUnitDlg"));
        // The label's text is drawn inside its rectangle, darker than the dialog's face.
        const QRect box = label->geometry();
        // QRect's right() and bottom() are the last pixels inside, so this point lies just outside
        // the label, on the bare face.
        const QColor face = picture.pixelColor(box.right() + 2, box.bottom() + 1);
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, qGray(picture.pixel(x, y)));
        // On a face of gray 240 some pixel must be below 140, which blank or clipped-away text
        // would not give.
        EXPECT_LT(darkest, qGray(face.rgb()) - 100);
        modal->close();
    });
}

} // namespace
} // namespace graphtest
