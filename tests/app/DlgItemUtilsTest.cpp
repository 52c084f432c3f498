// The dialog-item, layout and drawing functions on real widgets: controls by id, check
// states, the date and time pickers, the geometry functions, column widths, the popup menu
// driven with keys, and the drawing routines on grabbed pixels.
#include "controls/DlgItemUtils.h"

#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/Dc.h"

#include "support/ModalDriver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

using platform::ui::RECT;

namespace {

// A dialog with an edit directly in it and a check box inside a group box.
struct DlgItemUtilsDialog {
    // The dialog is declared first because the initialisers below use its address, and group comes
    // before check for the same reason. The child widgets are not deleted here: Qt deletes them
    // with their parent.
    QWidget dialog;
    QGroupBox* group = new QGroupBox(QStringLiteral("Group"), &dialog);
    QLineEdit* edit = new QLineEdit(&dialog);
    QCheckBox* check = new QCheckBox(QStringLiteral("Check"), group);

    DlgItemUtilsDialog() {
        dialog.resize(300, 200);
        group->setGeometry(20, 30, 200, 100);
        edit->setGeometry(10, 5, 120, 20);
        // The functions under test find a control by its id written as a decimal object name, so
        // 1001 is looked up as "1001".
        edit->setObjectName(QStringLiteral("1001"));
        // Placed in the group box: (7, 25) there is (27, 55) in the dialog, the numbers the
        // position checks below rely on.
        check->setGeometry(7, 25, 90, 18);
        check->setObjectName(QStringLiteral("1002"));
    }
};

using modaltest::AnswerMenuWith;

// A widget that paints with the function on white, grabbed.
QImage PaintAndGrab(QSize size, const std::function<void(platform::ui::Dc&)>& paint) {
    // grab() paints the widget at once without showing it, so whatever fn captured by reference is
    // still alive. The white ground lets drawn pixels be told apart, and the fixed pixel format
    // lets two pictures be compared as a whole.
    struct Canvas : QWidget {
        std::function<void(platform::ui::Dc&)> fn;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), Qt::white);
            platform::ui::Dc dc(painter);
            fn(dc);
        }
    } canvas;
    canvas.fn = paint;
    canvas.resize(size);
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

LOGFONTW LogFontOfHeight(int height) {
    LOGFONTW logFont;
    FillDefaultLogFont(logFont);
    // The height goes in after the defaults, which would otherwise replace it. A positive lfHeight
    // is a cell height, a negative one a character height.
    logFont.lfHeight = height;
    return logFont;
}

} // namespace

TEST(DlgItemUtilsTest, ControlsByIdAndFalseForAMissingOne) {
    DlgItemUtilsDialog d;
    EXPECT_TRUE(SetDialogItemText(&d.dialog, 1001, QStringLiteral("12.5")));
    EXPECT_EQ(d.edit->text(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(GetWindowTextDouble(d.edit), 12.5);
    QString text;
    EXPECT_TRUE(GetDialogItemText(&d.dialog, 1002, text)) << "found inside the group box";
    EXPECT_EQ(text, QStringLiteral("Check"));

    int enabled = -1;
    EXPECT_TRUE(EnableDialogItem(&d.dialog, 1002, false));
    // The return value tells whether the control was found; its state comes back through the last
    // argument, which starts at -1 so that a missing write shows.
    EXPECT_TRUE(IsDialogItemEnabled(&d.dialog, 1002, enabled));
    EXPECT_EQ(enabled, 0);
    EXPECT_TRUE(EnableDialogItem(&d.dialog, 1002, true));
    // Qt's isEnabled() is false for a child of a disabled widget, so the 1 expected here has to
    // come from the control's own flag.
    d.dialog.setEnabled(false);
    EXPECT_TRUE(IsDialogItemEnabled(&d.dialog, 1002, enabled));
    EXPECT_EQ(enabled, 1) << "the control's own state, not its dialog's";
    d.dialog.setEnabled(true);

    // isVisible() is false for a child until its window is shown, so without this the check for
    // true below would fail.
    d.dialog.show();
    EXPECT_TRUE(ShowDialogItem(&d.dialog, 1001, false));
    EXPECT_FALSE(d.edit->isVisible());
    EXPECT_TRUE(ShowDialogItem(&d.dialog, 1001, true));
    EXPECT_TRUE(d.edit->isVisible());
    ShowOrHideWindow(d.group, false);
    EXPECT_FALSE(d.group->isVisible());
    // Nothing to compare: the null window must simply be ignored.
    ShowOrHideWindow(nullptr, true);

    RECT rect;
    EXPECT_TRUE(GetDialogItemRect(&d.dialog, 1002, rect));
    // 27 = 20 + 7 and 55 = 30 + 25, the group's corner plus the check box's. The right and bottom
    // edges are exclusive: 27 + 90 and 55 + 18.
    EXPECT_EQ(rect, (RECT{27, 55, 117, 73})) << "in the dialog's client coordinates";

    // Nothing changes for a null dialog or an unknown id.
    text = QStringLiteral("kept");
    enabled = 7;
    rect = {1, 2, 3, 4};
    for (QWidget* dialog : {static_cast<QWidget*>(nullptr), &d.dialog}) {
        EXPECT_FALSE(SetDialogItemText(dialog, 999, QStringLiteral("x")));
        EXPECT_FALSE(EnableDialogItem(dialog, 999, false));
        EXPECT_FALSE(ShowDialogItem(dialog, 999, false));
        EXPECT_FALSE(IsDialogItemEnabled(dialog, 999, enabled));
        EXPECT_FALSE(GetDialogItemText(dialog, 999, text));
        EXPECT_FALSE(GetDialogItemRect(dialog, 999, rect));
    }
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(enabled, 7);
    EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));
}

TEST(DlgItemUtilsTest, CheckStatesAndComboSelection) {
    QCheckBox box;
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(IsButtonChecked(&box)) << "indeterminate reads false";
    SetButtonChecked(&box, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_TRUE(IsButtonChecked(&box));
    SetButtonChecked(&box, false);
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    EXPECT_FALSE(IsButtonChecked(nullptr));

    // Radio buttons of an exclusive group: unchecking leaves none checked, and the group
    // stays exclusive.
    QWidget parent;
    auto* first = new QRadioButton(&parent);
    auto* second = new QRadioButton(&parent);
    QButtonGroup group;
    group.addButton(first);
    group.addButton(second);
    SetButtonChecked(first, true);
    EXPECT_TRUE(IsButtonChecked(first));
    // Qt does not let the checked button of an exclusive group be unchecked, so the function has
    // to lift the exclusivity for the moment. The checks that follow make sure it is restored and
    // still works.
    SetButtonChecked(first, false);
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(group.exclusive());
    SetButtonChecked(first, true);
    SetButtonChecked(second, true);
    EXPECT_FALSE(first->isChecked());

    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    SetComboSelection(&combo, 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    SetComboSelection(&combo, -1);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(DlgItemUtilsTest, PickersShowTheMomentOrNoValue) {
    QDateEdit date;
    QTimeEdit time;
    // The fields run year, month, day of week, day, so this is Thursday the 4th at 05:06:07.008.
    // The comparison when reading back covers the day of week too.
    const SYSTEMTIME moment{2021, 3, 4, 4, 5, 6, 7, 8};
    SetDateTimePickers(&date, &time, SystemTimeToMs(moment));
    EXPECT_EQ(date.date(), QDate(2021, 3, 4));
    EXPECT_EQ(time.time(), QTime(5, 6, 7, 8));
    EXPECT_EQ(GetDateTimeFromPickers(&date, &time), moment);

    // Year 12000 and NaN cannot be shown.
    SYSTEMTIME far{12000, 1, 0, 1, 0, 0, 0, 0};
    // Each pass must end in the same state: both pickers show the text for no value, and reading
    // them gives an all-zero SYSTEMTIME, not the moment set before.
    for (double ms : {SystemTimeToMs(far), std::numeric_limits<double>::quiet_NaN()}) {
        SetDateTimePickers(&date, &time, ms);
        EXPECT_EQ(date.text(), QStringLiteral("No value"));
        EXPECT_EQ(time.text(), QStringLiteral("No value"));
        EXPECT_EQ(GetDateTimeFromPickers(&date, &time), SYSTEMTIME());
    }

    // Midnight, the time picker's minimum, is a time again once one is set.
    const SYSTEMTIME midnight{2020, 2, 6, 29, 0, 0, 0, 0};
    // The pickers still hold no value from the loop, so this also checks that setting a moment
    // ends that state.
    SetDateTimePickers(&date, &time, SystemTimeToMs(midnight));
    EXPECT_NE(time.text(), QStringLiteral("No value"));
    EXPECT_EQ(GetDateTimeFromPickers(&date, &time), midnight);
    // The date of the first picker, the time of day of the second.
    QTimeEdit other;
    other.setTime(QTime(13, 14, 15, 16));
    EXPECT_EQ(GetDateTimeFromPickers(&date, &other), (SYSTEMTIME{2020, 2, 6, 29, 13, 14, 15, 16}));
}

TEST(DlgItemUtilsTest, EndOfTodayAndStartOfYesterday) {
    // before and after bracket the two calls, so an equal day of the month means that both results
    // belong to that day.
    const double before = GetLocalTimeMs();
    const SYSTEMTIME end = MsToSystemTime(EndOfTodayMs());
    const SYSTEMTIME start = MsToSystemTime(StartOfYesterdayMs());
    const double after = GetLocalTimeMs();
    // Unless the test ran across midnight, today is the day of both readings.
    SYSTEMTIME today = MsToSystemTime(before);
    if (MsToSystemTime(after).wDay != today.wDay)
        GTEST_SKIP() << "ran across midnight";
    EXPECT_EQ((std::array{end.wYear, end.wMonth, end.wDay}),
              (std::array{today.wYear, today.wMonth, today.wDay}));
    EXPECT_EQ((std::array{end.wHour, end.wMinute, end.wSecond, end.wMilliseconds}),
              (std::array<uint16_t, 4>{23, 59, 59, 999}));
    EXPECT_EQ((std::array{start.wHour, start.wMinute, start.wSecond, start.wMilliseconds}),
              (std::array<uint16_t, 4>{0, 0, 0, 0}));
    // Yesterday is worked out a second way: a day's milliseconds back, then cut to the start of
    // that day.
    double dayBefore = before - 86400000.0;
    StartOfDayMs(dayBefore);
    EXPECT_EQ(SystemTimeToMs(start), dayBefore);
}

TEST(DlgItemUtilsTest, GeometryFunctions) {
    DlgItemUtilsDialog d;
    d.dialog.move(100, 100);
    d.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog));
    const QRect checkInDialog(27, 55, 90, 18);

    EXPECT_TRUE(MoveWindowTo(d.edit, 40, 150, false));
    EXPECT_EQ(d.edit->geometry(), QRect(40, 150, 120, 20));
    // With the last argument true, x is the right edge: 200 - 120 = 80.
    EXPECT_TRUE(MoveWindowTo(d.edit, 200, 160, true));
    EXPECT_EQ(d.edit->geometry(), QRect(80, 160, 120, 20)) << "right edge at 200, exclusive";
    EXPECT_FALSE(MoveWindowTo(nullptr, 0, 0, false));

    // The check box lies in the group box: its top goes 7 below the edit's, in the dialog.
    EXPECT_TRUE(MoveControlToAnchorTop(&d.dialog, d.check, d.edit, 7));
    // In the dialog the new top is 160 + 7 = 167. The geometry is relative to the group box, whose
    // top is at 30, so it reads 137; x is left alone.
    EXPECT_EQ(d.check->geometry(), QRect(7, 160 + 7 - 30, 90, 18));
    EXPECT_FALSE(MoveControlToAnchorTop(&d.dialog, d.check, nullptr, 7));
    EXPECT_FALSE(MoveControlToAnchorTop(nullptr, d.check, d.edit, 7));
    // Back to the starting place, from which the sizes below are computed.
    d.check->move(7, 25);

    const QPoint position = d.dialog.pos();
    EXPECT_TRUE(FitWindowToControl(&d.dialog, d.check, 4));
    // 27 + 90 + 4 = 121 wide and 55 + 18 + 4 = 77 high; the last argument is the margin right of
    // and below the control.
    EXPECT_EQ(d.dialog.size(), QSize(checkInDialog.x() + 90 + 4, checkInDialog.y() + 18 + 4));
    EXPECT_EQ(d.dialog.pos(), position);
    EXPECT_FALSE(FitWindowToControl(&d.dialog, nullptr, 4));

    d.dialog.resize(300, 200);
    // Both height functions leave the width at 300. Down to the control's bottom the height is 55
    // + 18 + 6 = 79, down to its top 55 + 6 = 61.
    EXPECT_TRUE(FitDialogHeightToControlBottom(&d.dialog, d.check, 6));
    EXPECT_EQ(d.dialog.size(), QSize(300, 55 + 18 + 6));
    EXPECT_TRUE(FitWindowHeightToControlTop(&d.dialog, d.check, 6));
    EXPECT_EQ(d.dialog.size(), QSize(300, 55 + 6));
    EXPECT_EQ(d.dialog.pos(), position);

    // A fixed-size dialog, as a template builds it, takes the new height and stays fixed.
    d.dialog.setFixedSize(300, 200);
    EXPECT_TRUE(FitDialogHeightToControlBottom(&d.dialog, d.check, 6));
    EXPECT_EQ(d.dialog.size(), QSize(300, 55 + 18 + 6));
    EXPECT_EQ(d.dialog.minimumSize(), d.dialog.maximumSize());
    // Fitted around a control it takes both sides of the new size, fixed again.
    EXPECT_TRUE(FitWindowToControl(&d.dialog, d.check, 4));
    EXPECT_EQ(d.dialog.size(), QSize(checkInDialog.x() + 90 + 4, checkInDialog.y() + 18 + 4));
    EXPECT_EQ(d.dialog.minimumSize(), d.dialog.maximumSize());
    // Both limits are released, or the next resize would be held at the last fixed size.
    d.dialog.setMinimumSize(0, 0);
    d.dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    // A control whose edge is not below the client area's top changes nothing.
    d.dialog.resize(300, 200);
    // The check box lies 25 below the group's top, so its top lands at 0. With the group at -43
    // its bottom does, as -43 + 25 + 18 = 0. Zero is already refused.
    d.group->move(20, -25);
    EXPECT_FALSE(FitWindowHeightToControlTop(&d.dialog, d.check, 6)) << "top at 0";
    d.group->move(20, -43);
    EXPECT_FALSE(FitDialogHeightToControlBottom(&d.dialog, d.check, 6)) << "bottom at 0";
    EXPECT_EQ(d.dialog.size(), QSize(300, 200));

    EXPECT_TRUE(ResizeWindowToRect(d.group, {500, 500, 580, 525}));
    EXPECT_EQ(d.group->geometry(), QRect(20, -43, 80, 25)) << "size only";
    QWidget lone;
    lone.resize(50, 50);
    EXPECT_FALSE(ResizeWindowToRect(&lone, {0, 0, 80, 25})) << "no parent";
    EXPECT_EQ(lone.size(), QSize(50, 50));
    EXPECT_FALSE(ResizeWindowToRect(nullptr, {0, 0, 80, 25}));
}

TEST(DlgItemUtilsTest, ColumnWidthsShareTheWidthLeftOfTheScrollBar) {
    // The widths in the table hold only for a scroll bar of 14 pixels, so with another width the
    // test stops here.
    ASSERT_EQ(platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL), 14) << "Fusion";
    // The width to share is the total less the bar and one more pixel: 410 - 14 - 1 = 395. Each
    // fraction is cut to whole pixels, 39.5 to 39 and 355.5 to 355, and an extra last column takes
    // the rest, 395 - 39 - 355 = 1. Without fractions that column gets all 395.
    const struct {
        int total;
        std::vector<double> fractions;
        std::vector<int> widths;
    } cases[] = {
        {410, {0.1, 0.9}, {39, 355, 1}},
        {410, {}, {395}},
        {410, {0.5}, {197, 198}},
        {115, {0.25, 0.25}, {25, 25, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnWidthsFromFractions(c.total, c.fractions), c.widths) << c.total;

    const std::vector<int> widths{39, 355, 1};
    EXPECT_EQ(ColumnWidthAt(widths, 0), 39);
    EXPECT_EQ(ColumnWidthAt(widths, 1), 355);
    // An index below 0, one past the end or into an empty list gives the width 1.
    EXPECT_EQ(ColumnWidthAt(widths, -1), 1);
    EXPECT_EQ(ColumnWidthAt(widths, 3), 1);
    EXPECT_EQ(ColumnWidthAt({}, 0), 1);
}

TEST(DlgItemUtilsTest, PopupMenuChoiceDrivenWithKeys) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QStringList texts{QStringLiteral("First"), QString(), QStringLiteral("Second")};

    // The keys are arranged first, since the choice functions do not return while the menu is
    // open. The result counts the separator: "Second" is entry 2 of the list, though it is only
    // the second one that can be chosen.
    AnswerMenuWith({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(ChooseIndexFromPopupMenu(texts, &owner), 2) << "the separator is skipped";
    AnswerMenuWith({Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(ChooseFromPopupMenu(texts, &owner), QStringLiteral("First"));
    AnswerMenuWith({Qt::Key_Escape});
    EXPECT_EQ(ChooseIndexFromPopupMenu(texts, nullptr), -1);
    AnswerMenuWith({Qt::Key_Escape});
    EXPECT_EQ(ChooseFromPopupMenu(texts, nullptr), QString()) << "the menu closed unanswered";

    AnswerMenuWith({Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(ChooseIndexFromPopupMenu({QString(), QString()}, &owner), -1) << "only separators";
}

TEST(DlgItemUtilsTest, FramesLieOnTheRightAndBottomCoordinates) {
    // A COLORREF keeps red in its lowest byte, the reverse of Qt's QRgb.
    const COLORREF red = 0x0000FF;
    const QRgb redPixel = qRgb(255, 0, 0);
    const QRgb bluePixel = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    const RECT rect{10, 10, 20, 15};
    const QBrush blue(Qt::blue);
    QPen before;
    // Green is selected but must appear nowhere: the frame is red, and the pen read after the call
    // shows that the selection is still in place.
    const QImage framed = PaintAndGrab({40, 30}, [&](platform::ui::Dc& dc) {
        dc.SelectPen(QPen(Qt::green));
        FillFramedRect(dc, rect, &blue, red);
        before = dc.Painter().pen();
    });
    EXPECT_EQ(before.color(), QColor(Qt::green)) << "the pen selected before stays";
    const QImage outlined =
        PaintAndGrab({40, 30}, [&](platform::ui::Dc& dc) { FillFramedRect(dc, rect, nullptr, red); });
    const QImage frameOnly =
        PaintAndGrab({40, 30}, [&](platform::ui::Dc& dc) { DrawSolidFrame(dc, rect, red); });
    EXPECT_EQ(outlined, frameOnly);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The right and bottom coordinates carry the frame themselves. With {10, 10, 20, 15},
            // pixel (20, 12) is red, (19, 12) is blue when filled and (21, 12) is white. The whole
            // canvas is compared, so paint outside the frame fails too.
            const bool onFrame =
                (x >= 10 && x <= 20 && (y == 10 || y == 15)) || (y >= 10 && y <= 15 && (x == 10 || x == 20));
            const bool inside = x > 10 && x < 20 && y > 10 && y < 15;
            EXPECT_EQ(frameOnly.pixel(x, y), onFrame ? redPixel : white) << x << "," << y;
            EXPECT_EQ(framed.pixel(x, y), onFrame ? redPixel : inside ? bluePixel : white) << x << "," << y;
        }
}

TEST(DlgItemUtilsTest, TextShrinksToTheLargestHeightThatFits) {
    CFont font;
    font.CreateFontIndirect(LogFontOfHeight(-12));
    const QString shortText = QStringLiteral("Ab");
    const QString longText = QStringLiteral("A rather long text that cannot stand at full height");
    const QSize size(200, 40);

    // The cell height the text is drawn at: the largest one below the rectangle's height at
    // which it is narrower than the rectangle, else 2.
    const auto heightThatFits = [&](const QString& text, const RECT& rect) {
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        // The search runs down from the rectangle's full height. The comparison is strict: a text
        // exactly as wide as the rectangle goes on to the next smaller height.
        for (int height = rect.Height(); height > 2; --height)
            if (QFontMetrics(QFontFromLogFont(LogFontOfHeight(height)), &probe).horizontalAdvance(text) <
                rect.Width())
                return height;
        return 2;
    };
    const auto drawnAt = [&](const QString& text, const RECT& rect, const QFont& with) {
        return PaintAndGrab(size, [&](platform::ui::Dc& dc) {
            dc.SelectFont(with);
            // The reference picture needs the clip for text wider than its rectangle, as in the
            // case where nothing fits.
            platform::ui::ClipRegionGuard clip(dc, rect);
            RECT box = rect;
            dc.DrawText(text, box, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
        });
    };
    const auto shrunk = [&](const QString& text, const RECT& rect, const QFont& selected) {
        QFont after;
        const QImage image = PaintAndGrab(size, [&](platform::ui::Dc& dc) {
            dc.SelectFont(selected);
            DrawTextShrunkToFit(dc, rect, text, font);
            after = dc.Painter().font();
        });
        EXPECT_EQ(after, selected) << "the font selected before stays";
        return image;
    };

    const QFont selected(QStringLiteral("Liberation Sans"), 20);
    // {5, 5, 195, 30} is 190 by 25, so the short text is drawn at height 25, whatever the -12 of
    // the font passed in. {5, 5, 15, 30} is 10 wide, too little for the long text, and the height
    // ends at 2. The last rectangle is one pixel high, and there the selected font is used as it
    // is.
    const struct {
        const char* name;
        QString text;
        RECT rect;
        int expectedHeight; // 0: the selected font
    } cases[] = {
        {"fits at the full height", shortText, {5, 5, 195, 30}, 25},
        {"shrinks", longText, {5, 5, 195, 30}, heightThatFits(longText, {5, 5, 195, 30})},
        {"nothing fits", longText, {5, 5, 15, 30}, 2},
        {"one pixel high", longText, {5, 12, 195, 13}, 0},
    };
    for (const auto& c : cases) {
        const QFont expected =
            c.expectedHeight ? QFontFromLogFont(LogFontOfHeight(c.expectedHeight)) : selected;
        EXPECT_EQ(shrunk(c.text, c.rect, selected), drawnAt(c.text, c.rect, expected)) << c.name;
    }
    // These two keep "shrinks" a case of its own: at 25 or at 2 it would only repeat one of its
    // neighbours.
    EXPECT_LT(cases[1].expectedHeight, 25);
    EXPECT_GT(cases[1].expectedHeight, 2);
    // Drawn, and only within the rectangle.
    const QImage image = shrunk(shortText, {5, 5, 195, 30}, selected);
    // Equal pictures could both be empty, so at least one dark pixel is required. QRect(5, 5, 190,
    // 25) spans x 5 to 194 and y 5 to 29, the rectangle without its right and bottom coordinates.
    bool dark = false;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                dark = true;
                EXPECT_TRUE(QRect(5, 5, 190, 25).contains(x, y)) << x << "," << y;
            }
    EXPECT_TRUE(dark);
}
