// The small special controls: edits that keep Enter and Esc from the dialog, the framed
// read-only rich display that never takes the focus, the unit list with its own copies, and
// the status bar container with panes sized to their texts.
#include "controls/ComboboxDtUnit.h"
#include "controls/SpecialEdits.h"
#include "controls/StatusBarEx.h"

#include "ControlsTestSupport.h"
#include "core/PhysicalUnitUtils.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::ui;

namespace {

// A dialog with a default button and the edit under test beside a plain one.
template <class Edit> struct EnterDialog {
    // The dialog is declared first because the widgets below take its address as their parent
    // while the members are initialised. It also owns them, so they are deleted with it and need
    // no delete of their own.
    QDialog dialog;
    QLineEdit* plain = new QLineEdit(&dialog);
    Edit* edit = new Edit(&dialog);
    QPushButton* ok = new QPushButton("OK", &dialog);
    int pressed = 0;

    EnterDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(plain);
        layout->addWidget(edit);
        layout->addWidget(ok);
        // An Enter that the focused edit does not consume reaches the dialog, which clicks this
        // button; the count of clicks thus tells whether the key got through.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++pressed; });
        dialog.show();
    }
};

// Types "12" and then both Enter keys and Esc into the edit. The text must stay "12", the default
// button unpressed and the dialog open.
template <class Edit> void CheckEnterAndEscStayInTheEdit(const char* name) {
    SCOPED_TRACE(name);
    EnterDialog<Edit> d;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
    d.edit->setFocus();
    QTest::keyClicks(d.edit, "12");
    QTest::keyClick(d.edit, Qt::Key_Return);
    // Return and the Enter of the number pad are different key codes, so an edit that filters just
    // one of them would fail here.
    QTest::keyClick(d.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(d.edit, Qt::Key_Escape);
    EXPECT_EQ(d.edit->text(), "12");
    EXPECT_EQ(d.pressed, 0);
    // Esc closes a QDialog by default, so a visible dialog shows that the key was kept by the
    // edit.
    EXPECT_TRUE(d.dialog.isVisible());
    // The same key in a plain edit presses the default button.
    d.plain->setFocus();
    // This is the counter-check: without it, the zero above could also mean that the default
    // button never reacts to Enter in this set-up.
    QTest::keyClick(d.plain, Qt::Key_Return);
    EXPECT_EQ(d.pressed, 1);
}

TEST(SpecialEditsTest, EnterAndEscNeitherTypeNorReachTheDialog) {
    CheckEnterAndEscStayInTheEdit<CEDitNoEnter>("CEDitNoEnter");
    CheckEnterAndEscStayInTheEdit<CEditEx>("CEditEx");
}

// The display stands between two plain edits. A click on it must leave the focus in the first one,
// and Tab from there must skip it and reach the second.
TEST(SpecialEditsTest, RtfEditNeverTakesTheFocusAndFramesItselfInBlack) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* rtf = new RtfEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(rtf);
    layout->addWidget(after);
    rtf->setHtml("<p>Read <b>only</b> text</p>");
    window.resize(240, 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    before->setFocus();
    // The click goes to the viewport because that is the child widget which receives the mouse in
    // a scroll area.
    QTest::mouseClick(rtf->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_TRUE(rtf->isReadOnly());

    const QImage grab = controlstest::SaveArtefact(rtf, "rtf_edit");
    // Widget positions are in logical pixels and the picture in device pixels, so each probe is
    // multiplied by the ratio to hold on scaled screens.
    const qreal ratio = grab.devicePixelRatio();
    const int w = rtf->width(), h = rtf->height();
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h - 1)})
        EXPECT_EQ(grab.pixelColor(p * ratio), QColor(Qt::black)) << p.x() << "," << p.y();
    // Three pixels in from the lower right corner the background colour must show again, which
    // keeps the black confined to a thin frame.
    EXPECT_EQ(grab.pixelColor(QPoint(w - 3, h - 3) * ratio), rtf->palette().color(QPalette::Base));
}

TEST(ComboboxDtUnitTest, UnitsAreKeptBesideTheEntries) {
    CComboboxDtUnit combo;
    combo.resize(60, 22);
    const k220::PhysicalUnit none{};
    // A list without entries answers the value-initialised unit, the same answer as for no
    // selection and for an index past the end.
    EXPECT_TRUE(k220::UnitsEqual(combo.GetSelectedUnit(), none));
    EXPECT_EQ(combo.GetSelectedUnit().prefix, 4);
    EXPECT_EQ(combo.GetSelectedUnit().unit, 0);

    const k220::PhysicalUnit first = MakeCustomUnit("mm/s");
    const k220::PhysicalUnit second = MakeCustomUnit("g");
    combo.AddUnit(first);
    combo.AddUnit(second);
    // The first unit is added twice, at index 0 and 2. Selecting it must find index 0, while index
    // 2 still has to answer its own unit.
    combo.AddUnit(first);
    // Index -1 means no selection; the unit must then be the empty one even though the list has
    // entries.
    combo.setCurrentIndex(-1);
    EXPECT_TRUE(k220::UnitsEqual(combo.GetSelectedUnit(), none));
    EXPECT_EQ(combo.itemText(1), UnitToText(second));
    // A unit made anew from the same text is found, so the search goes by value and not by the
    // object that was added.
    combo.SelectUnit(MakeCustomUnit("g"));
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.SelectUnit(first);
    EXPECT_EQ(combo.currentIndex(), 0);
    // A unit that is not in the list leaves the selection where it was, here at 0.
    combo.SelectUnit(MakeCustomUnit("inch"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(k220::UnitsEqual(combo.GetUnitAt(2), first));
    EXPECT_TRUE(k220::UnitsEqual(combo.GetUnitAt(3), none));

    // The short entries fit, so the width is that of the control, 60 from the resize above. An
    // entry wider than this raises it to the text width plus 4, and the popup's minimum width must
    // follow.
    EXPECT_EQ(combo.GetDroppedWidth(), 60);
    const k220::PhysicalUnit wide = MakeCustomUnit("WWWWWWWWWWWWWWWWWWW");
    combo.AddUnit(wide);
    const int textWidth = combo.fontMetrics().horizontalAdvance(UnitToText(wide));
    EXPECT_EQ(combo.GetDroppedWidth(), textWidth + 4);
    EXPECT_EQ(combo.view()->minimumWidth(), textWidth + 4);

    combo.ClearUnits();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(k220::UnitsEqual(combo.GetUnitAt(0), none));
}

// One call of SetPaneText: index is the pane expected in answer, and widens tells whether the text
// needs more room than the pane has had so far.
struct PaneStep {
    const char* key;
    const char* text;
    int index;
    bool widens;
};

// A new key appends a pane and a known key reuses its own. Case matters: "Rows" opens pane 2
// although "rows" is already pane 1. A pane grows with its text but does not shrink, so "plant"
// keeps the width once needed by "Database: plant.vxb".
TEST(StatusBarTest, PanesAreAddressedByKeyAndSizedToTheirWidestText) {
    QWidget parent;
    parent.resize(400, 200);
    auto* content = new QWidget;
    CStatBarContnr container;
    ASSERT_TRUE(container.Create(content, true, &parent));
    // setParent hides the widget it moves, so the content has to be shown explicitly afterwards.
    // From here on the container owns it.
    content->setParent(&container);
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(Qt::white));
    content->show();
    CStatusBarEx* bar = container.GetStatusBar();
    ASSERT_NE(bar, nullptr);

    const PaneStep steps[] = {
        {"db", "Database: plant.vxb", 0, true},
        {"rows", "12 rows", 1, true},
        {"db", "plant", 0, false},
        {"Rows", "x", 2, true},
        {"rows", "12345 rows shown here", 1, true},
    };
    // Holds the last width seen for each pane, which is what a step that does not widen is
    // compared with.
    std::vector<int> widths(3, 0);
    for (const PaneStep& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(bar->SetPaneText(step.key, step.text), step.index);
        // A pane needs its text width plus 10 pixels, measured with the bar's own font so that the
        // check holds for whatever font is installed.
        const int needed = bar->fontMetrics().horizontalAdvance(step.text) + 10;
        const int width = bar->GetPaneWidth(step.index);
        EXPECT_EQ(width, step.widens ? needed : widths[size_t(step.index)]);
        EXPECT_GE(width, needed);
        widths[size_t(step.index)] = width;
        EXPECT_EQ(bar->GetPaneText(step.index), step.text);
    }
    EXPECT_EQ(bar->GetPaneCount(), 3);
    // The right edges add up without gaps: each one is the sum of the widths up to and including
    // its pane.
    EXPECT_EQ(bar->GetPaneRight(0), widths[0]);
    EXPECT_EQ(bar->GetPaneRight(1), widths[0] + widths[1]);
    EXPECT_EQ(bar->GetPaneRight(2), widths[0] + widths[1] + widths[2]);

    container.resize(360, 150);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(bar->GetBarHeight(), bar->fontMetrics().height() + 8);
    // The bar takes the full width at the bottom and the content gets the rest: with a height of
    // 150 and a bar of height b, the content is 150 - b high and the bar begins right there.
    EXPECT_EQ(bar->geometry(), QRect(0, 150 - bar->GetBarHeight(), 360, bar->GetBarHeight()));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 360, 150 - bar->GetBarHeight()));

    // The new pane's text shows at once: dark pixels between the pane's edges.
    bar->SetPaneText("new", "Shown");
    const QImage grab = controlstest::SaveArtefact(&container, "status_bar_container");
    const qreal ratio = grab.devicePixelRatio();
    // Looks for a pixel dark enough to be text, staying 2 pixels clear of the edges so that border
    // lines do not count.
    auto darkIn = [&](int left, int right) {
        for (int x = left + 2; x < right - 2; ++x)
            for (int y = bar->y() + 2; y < bar->y() + bar->height() - 2; ++y)
                if (grab.pixelColor(QPoint(x, y) * ratio).lightness() < 80)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(bar->GetPaneRight(2), bar->GetPaneRight(3)));
    // Nothing dark may lie to the right of the last pane, which rules out text drawn beyond its
    // own pane.
    EXPECT_FALSE(darkIn(bar->GetPaneRight(3) + 2, 360));
    // A point inside the content area, where the white palette set earlier must show undisturbed
    // by the bar.
    EXPECT_EQ(grab.pixelColor(QPoint(180, 20) * ratio), QColor(Qt::white));
}

TEST(StatusBarTest, ContainerWithoutBarGivesTheContentTheWholeClientArea) {
    QWidget parent;
    CStatBarContnr none;
    // Create refuses a null content and answers false; a container of its own is used for this,
    // apart from the one tested below.
    EXPECT_FALSE(none.Create(nullptr, true, &parent));

    auto* content = new QWidget;
    CStatBarContnr container;
    // With false as the second argument no status bar is made: GetStatusBar answers null and the
    // content must fill the whole 250 by 120 area.
    ASSERT_TRUE(container.Create(content, false, &parent));
    content->setParent(&container);
    EXPECT_EQ(container.GetStatusBar(), nullptr);
    EXPECT_EQ(container.parentWidget(), &parent);
    EXPECT_EQ(container.objectName(), "1");
    container.resize(250, 120);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 250, 120));
}

} // namespace
