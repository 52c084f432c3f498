// The cursor bar on a test graph window offscreen: where items go and how wide they are, what
// the bar and its exported image show, editing through the in-place editor, the check boxes,
// the refresh with its failures and the kept-cursor message, and the refusals.
#include "CursorbarTestSupport.h"

#include "controls/FloatingEditors.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/cursorbar/DensityCursorSource.h"

#include <QFocusEvent>
#include <QPixmap>
#include <QTest>

#include <cmath>

using namespace cursorbar_test;
using platform::ui::RECT;

// Puts items on a cursor bar through its Add methods, then checks geometry, painted pixels, item
// texts and a log of the calls that reach the owner. Input goes through real widget events: a
// click on a value box opens an editor inside the item, and Enter or loss of focus writes through
// the item into the cursor, after which the bar is read again. Items get pointers to cursors,
// lines and flags that belong to the test, so a test can change a source directly and look for the
// effect after a refresh or a new paint. Closed editors go by deferred deletion, so tests deliver
// those events before they open the next editor on the same item.
BEGIN_MESSAGE_MAP(cursorbar_test::BarWnd, graphwnd_test::TestGraphWnd)
ON_MESSAGE(1647, OnKeepCursorMsg)
END_MESSAGE_MAP()

namespace {

// The starting text of the value items. It matches none of the cursor positions used here, so a
// box that still shows it was not filled by a refresh.
const QString kValue = QStringLiteral("1.5");
const QString kLabel = QStringLiteral("X:");
const QString kUnit = QStringLiteral("Hz");

// The middle of a rectangle, as a point for clicks.
QPoint Middle(const RECT& r) {
    // Integer halves: edges 10 and 21 give 15, which still lies inside any rectangle that isn't
    // empty.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Bins of width 10 from 0 on, each with one value.
class TableBins : public IProviderLine, public IDensityCursorSource {
public:
    // Both bounds are written even when the value is refused. 64 gives floor(6.4) * 10 = 60 and
    // 70, and 70 itself belongs to the next bin; -1 writes -10 and 0 but returns false.
    bool GetBinRange(double value, double& lower, double& upper) override {
        lower = std::floor(value / 10) * 10;
        upper = lower + 10;
        return value >= 0;
    }
    double CountInCursorBins(ICCursor*) override { return 1; }
    double TotalBinCount() override { return 10; }
};

// googletest builds a new fixture for each test, so the cursor, bar and log start afresh and
// counts from one test don't reach the next.
class CursorbarTest : public CursorbarFixture {
protected:
    // The item's editor after a click on its value box; null when none opened.
    CFloatingEditBox* OpenEditor(CCurbarEditItemOD* item) {
        // The grab paints the item at once, so the rectangle read for the click is that of a
        // painted item, even though nothing is shown on a screen.
        item->grab();
        QTest::mouseClick(item, Qt::LeftButton, {}, Middle(item->valueRect));
        // An editor that was closed but not yet deleted is still a child and would be found here,
        // hence the DeferredDelete events that tests send between two edits.
        return item->findChild<CFloatingEditBox*>();
    }
    // The editor must not be null, and it should be treated as gone afterwards, because Return
    // ends the edit and schedules its deletion.
    void TypeAndEnter(CFloatingEditBox* editor, const QString& text) {
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    CCursorDynamic cursor;
};

TEST_F(CursorbarTest, ItemsGoFromLeftToRightOneDigitWidthApart) {
    const int zero = Measure(QStringLiteral("0")).width();
    const int halfH = HalfH();
    // A zero here would make the width sums below hold without proving that the margins exist.
    ASSERT_GT(halfH, 0);
    EXPECT_EQ(bar->charWidth, zero);
    // The height follows the font: digits 13 pixels high give a bar of 26.
    EXPECT_EQ(bar->GetHeight(), 2 * Measure(QStringLiteral("0")).height());
    // Without label and unit: halfH on each side of a box 3 halfH wider than its digits.
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, &kValue, nullptr, nullptr, 0), 1);
    ASSERT_EQ(bar->AddValXItem(&cursor, 4, &kValue, &kLabel, &kUnit, 0), 1);
    int32_t flag = 0;
    ASSERT_EQ(bar->AddCheckBoxItem(&flag, &kLabel), 1);
    const QRect first = bar->items[0]->geometry();
    // The gap of one digit width also stands before the first item, not just between items.
    EXPECT_EQ(first.left(), zero);
    EXPECT_EQ(first.top(), 2);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge. The
    // item thus keeps two pixels free at the top and at the bottom.
    EXPECT_EQ(first.bottom() + 1, bar->GetClientHeight() - 2);
    // The sum comes to the digits plus five halfH. With digits 7 wide and halfH 4 that is 4 + 42 +
    // 12 + 4 = 62.
    EXPECT_EQ(first.width(), halfH + Measure(QStringLiteral("000000")).width() + 3 * halfH + halfH);
    const QRect second = bar->items[1]->geometry();
    EXPECT_EQ(second.left(), first.left() + first.width() + zero);
    // The label's width comes on top of the left halfH, and the unit stands between the box and
    // the right halfH. Only the digit count sizes the box, not the length of the text in it.
    EXPECT_EQ(second.width(), Measure(kLabel).width() + halfH + Measure(QStringLiteral("0000")).width() +
                                  3 * halfH + Measure(kUnit).width() + halfH);
    const QRect third = bar->items[2]->geometry();
    EXPECT_EQ(third.left(), second.left() + second.width() + zero);
    // A check box has no digits or unit, so its width depends on the label and the font's halfH,
    // plus five fixed pixels.
    EXPECT_EQ(third.width(), Measure(kLabel).width() + 4 * halfH + 5);

    // The painted box of the first item, measured again in the context its window paints in.
    Grab();
    // Nothing is drawn on this pixmap. It gives the painter a device, without which text can't be
    // measured.
    QPixmap device(1, 1);
    QPainter painter(&device);
    platform::ui::Dc dc(painter);
    auto measured = [&](const QString& text) {
        RECT r{};
        MeasureTextRect(&dc, &g_GraphStyleSet.fntControls, text, &r);
        return r.Width();
    };
    const RECT box = Item(0)->valueRect;
    EXPECT_EQ(box.left, measured(QStringLiteral("H")) / 2);
    // The half is rounded down before it is tripled: an H 9 wide gives 3 * 4 = 12, not 27 / 2 =
    // 13. Changing the order of these operations would move the right edge by a pixel for some
    // fonts.
    EXPECT_EQ(box.Width(), measured(QStringLiteral("000000")) + 3 * (measured(QStringLiteral("H")) / 2));
}

TEST_F(CursorbarTest, OwnPaintingAndExportColourTheBoxes) {
    const COLORREF mark = MakeColorRef(220, 0, 0);
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, &kValue, &kLabel, &kUnit, 1), 1); // read-only
    ScriptLine line;
    ASSERT_EQ(bar->AddValYItem(&cursor, &line, 6, &kValue, &kLabel, &kUnit, 0, 0, &mark), 1); // editable
    bar->FitToParentWidth();
    const QImage own = Grab();
    // valueRect is relative to the item while the image covers the whole bar, so the item's
    // position is added as the origin.
    auto boxPixel = [&](size_t i, const QImage& image, const QPoint& origin) {
        const RECT box = Item(i)->valueRect;
        // Right of the text, inside the outline.
        return image.pixel(origin + QPoint(box.right - 3, box.bottom - 3));
    };
    const QPoint at0 = bar->items[0]->pos();
    const QPoint at1 = bar->items[1]->pos();
    // On the bar's own window a read-only box merges with the strip and an editable one is white.
    // The export further down drops this difference.
    EXPECT_EQ(boxPixel(0, own, at0), Rgb(kStripBg));
    EXPECT_EQ(boxPixel(1, own, at1), qRgb(255, 255, 255));
    // The strip itself: its colour, a light top edge and a grey bottom edge.
    EXPECT_EQ(own.pixel(own.width() - 5, own.height() / 2), Rgb(kStripBg));
    EXPECT_EQ(own.pixel(own.width() / 2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(own.pixel(own.width() / 2, own.height() - 1), qRgb(160, 160, 160));
    // The mark: two rows at the box's top in the mark colour.
    const RECT box1 = Item(1)->valueRect;
    // Six rows are sampled down the middle column, from one above the box to four below its top.
    // The count proves the mark's thickness, and the check after it that the row at top + 1
    // belongs to it.
    int markRows = 0;
    for (int y = box1.top - 1; y <= box1.top + 4; ++y)
        markRows += own.pixel(at1 + QPoint((box1.left + box1.right) / 2, y)) == Rgb(mark);
    EXPECT_EQ(markRows, 2);
    EXPECT_EQ(own.pixel(at1 + QPoint((box1.left + box1.right) / 2, box1.top + 1)), Rgb(mark));
    graphwnd_test::SaveArtefact(own, QStringLiteral("graphs-cursorbar-own-colours.png"));

    // Exported: one row from one "0" width, all boxes white on the graph background.
    const QImage exported = Export();
    EXPECT_EQ(exported.pixel(exported.width() - 5, exported.height() / 2), Rgb(kGraphBg));
    // The first item starts one digit width in, so column 1 is still bare background.
    EXPECT_EQ(exported.pixel(1, exported.height() / 2), Rgb(kGraphBg));
    // The read-only first item's box: white where the strip is the graph background.
    const int zero = bar->charWidth;
    // The row is counted rather than probed at one point, since glyphs and the outline may cover
    // single pixels. More than ten white ones can't come from the background.
    int white = 0;
    for (int x = zero; x < zero + bar->items[0]->width(); ++x)
        white += exported.pixel(x, exported.height() / 2 + 2) == qRgb(255, 255, 255);
    EXPECT_GT(white, 10);
    graphwnd_test::SaveArtefact(exported, QStringLiteral("graphs-cursorbar-export-colours.png"));
}

TEST_F(CursorbarTest, AHighlightedValueIsBold) {
    // Switches the highlight by hand, so the effect of the flag on painting can be seen without a
    // data source that would raise it.
    class Highlighted : public CCurbarEditItemOD {
    public:
        int IsValueHighlighted() override { return on; }
        int on = 0;
    };
    auto* item = new Highlighted;
    ASSERT_EQ(item->Setup(bar, 6, 0, &kValue, nullptr, nullptr, 0, nullptr, 0), 1);
    // An item can be set up once; a second call is refused and returns 0.
    EXPECT_EQ(item->Setup(bar, 6, 0, &kValue, nullptr, nullptr, 0, nullptr, 0), 0);
    // Each call paints the item anew, so a change of the flag shows without a refresh of the bar.
    // Bold strokes are wider and darken more pixels of the same text.
    auto darkPixels = [&] {
        const QImage image = item->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    const int normal = darkPixels();
    item->on = 1;
    EXPECT_GT(darkPixels(), normal);
    // This item was made here and not by one of the bar's Add methods, so the test ends its window
    // and then frees it.
    item->DestroyWindow();
    delete item;
}

TEST_F(CursorbarTest, EscapeChangesNothingAndEnterMovesThePositionItemsCursor) {
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(10, false);
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, &kValue, &kLabel, &kUnit, 0), 1);
    CCurbarEditItemOD* item = Item(0);

    CFloatingEditBox* editor = OpenEditor(item);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), kValue);
    // The whole text starts out selected, so the first key a user types replaces the old value.
    EXPECT_EQ(editor->selectedText(), kValue);
    EXPECT_FALSE(editor->isReadOnly());
    editor->setText(QStringLiteral("99"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(item->valueText, kValue);
    EXPECT_EQ(cursor.GetPosition(), 10);
    EXPECT_EQ(log->Count("OnCursorChanged cursor"), 0u);
    // deleteLater works through posted events. Without this the next search would still find the
    // editor that was just closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    editor = OpenEditor(item);
    ASSERT_NE(editor, nullptr);
    TypeAndEnter(editor, QStringLiteral("123.5"));
    EXPECT_EQ(cursor.GetPosition(), 123.5);
    // The bar was read again: the box shows the cursor in "FreqPrec" digits.
    EXPECT_EQ(item->valueText, QStringLiteral("123.5"));
    EXPECT_EQ(window->changedCursor, &cursor);
    // The count is 1 after two edits, so the one ended by Escape told the owner nothing.
    EXPECT_EQ(log->Count("OnCursorChanged cursor"), 1u);
    EXPECT_EQ(log->Count("TryRequestUpdate 5"), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Leaving the editor stores the text as Enter does.
    editor = OpenEditor(item);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7"));
    // The event is sent straight to the editor, which makes the result independent of whether an
    // offscreen window can hold the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(editor, &out);
    EXPECT_EQ(cursor.GetPosition(), 7);
    EXPECT_EQ(log->Count("TryRequestUpdate 5"), 2u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item->findChild<CFloatingEditBox*>(), nullptr);

    // A click beside the box opens nothing.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(1, item->height() / 2));
    EXPECT_EQ(item->findChild<CFloatingEditBox*>(), nullptr);

    // The bar rebuilt while an editor is open: the editor goes with its item and hands nothing.
    ASSERT_NE(OpenEditor(item), nullptr);
    // After this the item pointer must not be used again. The cursor staying at 7 shows that
    // tearing down an open editor isn't taken for leaving it, which would have stored its text.
    bar->RemoveAllItems();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cursor.GetPosition(), 7);
}

TEST_F(CursorbarTest, EditingTheSpacingAndTheConvertedPosition) {
    ScriptLine line;
    cursor.SetMode(kCursorSideband);
    cursor.SetPosition(100, false);
    // The cursor's position is in the first unit given to the item, and the box shows and accepts
    // the second. What is typed therefore has to be converted from khz back to hz.
    const k220::PhysicalUnit hz = k220::UnitHz;
    k220::PhysicalUnit khz = hz;
    khz.prefix = 5; // one step up from none
    ASSERT_EQ(bar->AddDeltaItem(&cursor, &line, 6, &kValue, &kLabel, &kUnit, 0), 1);
    ASSERT_EQ(bar->AddValXUniItem(&cursor, hz, khz, 6, &kValue, &kLabel, &kUnit, 0), 1);
    ASSERT_EQ(bar->AddValXUniItem(&cursor, hz, k220::PhysicalUnit{}, 6, &kValue, &kLabel, &kUnit, 0), 1);

    TypeAndEnter(OpenEditor(Item(0)), QStringLiteral("12.5"));
    EXPECT_EQ(cursor.GetSpacing(), 12.5);
    // The delta item writes the spacing alone; the sideband cursor's centre stays at 100.
    EXPECT_EQ(cursor.GetPosition(), 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // ConvertUnitValue changes its argument in place, so from here on the variable holds the
    // position expected in hz.
    double typed = 2;
    ASSERT_TRUE(ConvertUnitValue(typed, khz, hz));
    TypeAndEnter(OpenEditor(Item(1)), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(cursor.GetPosition(), typed);
    // Guards the check above: if the conversion did nothing, an item that ignored its units would
    // pass as well.
    EXPECT_NE(typed, 2.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The density range item moves the cursor like a position item.
    TableBins bins;
    ASSERT_EQ(bar->AddDensityRangeItem(&cursor, &bins, 8, &kValue, &kLabel, &kUnit, 0), 1);
    TypeAndEnter(OpenEditor(Item(3)), QStringLiteral("64"));
    EXPECT_EQ(cursor.GetPosition(), 64);
    // The cursor takes the typed 64 exactly, while the box shows the bin around it, from 60 to 70.
    EXPECT_EQ(Item(3)->valueText, QStringLiteral("60 - 70"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No conversion into an undefined unit: nothing applied, the text kept.
    const double before = cursor.GetPosition();
    const size_t requests = log->Count("TryRequestUpdate 5");
    // The typed text stays in the box although the cursor refused it. With no update request,
    // nothing reads the bar again and overwrites it.
    TypeAndEnter(OpenEditor(Item(2)), QStringLiteral("5"));
    EXPECT_EQ(cursor.GetPosition(), before);
    EXPECT_EQ(log->Count("TryRequestUpdate 5"), requests);
    EXPECT_EQ(Item(2)->valueText, QStringLiteral("5"));
}

TEST_F(CursorbarTest, AReadOnlyItemsEditorIsReadOnly) {
    const QString text = QStringLiteral("fixed");
    ASSERT_EQ(bar->AddStaticItem(&text, nullptr), 1);
    CFloatingEditBox* editor = OpenEditor(Item(0));
    // A static item still opens an editor on a click; it just can't be changed there.
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->font().family(), g_GraphStyleSet.fntControls.GetQFont().family());
}

TEST_F(CursorbarTest, CheckBoxesToggleOnTheirSquareOnly) {
    int32_t flag1 = 0;
    int32_t flag2 = 1;
    std::vector<ICurbarItem*> toggled;
    ASSERT_EQ(bar->AddCheckBoxItem(&flag1, &kLabel), 1);
    ASSERT_EQ(bar->AddCheckBox2Item(&flag2, &kLabel, [&](ICurbarItem* box) { toggled.push_back(box); }), 1);
    auto* box1 = dynamic_cast<CCurbarCheckBox*>(bar->items[0]);
    auto* box2 = dynamic_cast<CCurbarCheckBox*>(bar->items[1]);
    ASSERT_TRUE(box1 && box2);
    // Painted first, as in OpenEditor, because the clicks below aim at the rectangles of the label
    // and the square.
    box1->grab();
    box2->grab();

    QTest::mouseClick(box1, Qt::LeftButton, {}, Middle(box1->labelRect));
    EXPECT_EQ(flag1, 0);
    QTest::mouseClick(box1, Qt::LeftButton, {}, Middle(box1->boxRect));
    EXPECT_EQ(flag1, 1);
    // A check box has no cursor to report, so the owner is told with null.
    EXPECT_EQ(log->Count("OnCursorChanged null"), 1u);
    EXPECT_EQ(log->Count("TryRequestUpdate 2"), 1u);
    QTest::mouseClick(box1, Qt::LeftButton, {}, Middle(box1->boxRect));
    EXPECT_EQ(flag1, 0);

    QTest::mouseClick(box2, Qt::LeftButton, {}, Middle(box2->boxRect));
    EXPECT_EQ(flag2, 0);
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0], box2);
    // The two clicks on the first box's square account for both entries. The second box adds none,
    // as it reports through its callback instead.
    EXPECT_EQ(log->Count("OnCursorChanged null"), 2u);

    // The cross shows the flag.
    flag1 = 1;
    const QImage on = box1->grab().toImage();
    const RECT square = box1->boxRect;
    // The strokes of the cross meet in the middle of the square, so this one pixel tells both
    // states apart.
    EXPECT_LT(qGray(on.pixel(Middle(square))), 100);
    flag1 = 0;
    const QImage off = box1->grab().toImage();
    EXPECT_GT(qGray(off.pixel(Middle(square))), 200);
}

TEST_F(CursorbarTest, AFailingItemKeepsItsTextAndTheOwnerRecomposes) {
    // The date item can't read a value from this cursor, so it stands for the failing item. It
    // comes first to show that a failure doesn't stop the items after it.
    ASSERT_EQ(bar->AddNTrendDateItem(&cursor, 10, &kValue, &kLabel, &kUnit, 1), 1);
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, &kValue, &kLabel, &kUnit, 0), 1);
    cursor.SetPosition(42, false);
    // The return value is 1 despite the failed item; the failure shows in the owner's recompose
    // and not in the result.
    EXPECT_EQ(bar->UpdateItems(), 1);
    EXPECT_EQ(Item(0)->valueText, kValue);
    EXPECT_EQ(Item(1)->valueText, QStringLiteral("42"));
    EXPECT_EQ(log->Count("MarkDirtyAndCompose"), 1u);
}

TEST_F(CursorbarTest, TheKeptCursorMessageFollowsEachRefreshWhileTheSettingIsOn) {
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, &kValue, &kLabel, &kUnit, 0), 1);
    bar->UpdateItems();
    // The message is posted, not sent, so the queue must be emptied before a count of zero means
    // anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(log->Count("1647 0 0"), 0u);
    g_UserGlobalSettings.KeepCursor = 1;
    // Two refreshes in a row, with no events handled between them, must give two messages: they
    // aren't merged into one.
    bar->UpdateItems();
    bar->UpdateItems();
    ASSERT_TRUE(graphwnd_test::SpinUntil([&] { return log->Count("1647 0 0") >= 2; }));
    // The wait ends as soon as two have arrived. This lets a surplus third one come in before the
    // exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(log->Count("1647 0 0"), 2u);
}

TEST_F(CursorbarTest, RefusalsLeaveTheBarUsable) {
    // The fixture's bar already exists, and a second Create is refused without harming it, as its
    // later use shows.
    EXPECT_EQ(bar->Create(window, nullptr), 0);
    CCursorbar other;
    EXPECT_EQ(other.Create(nullptr, nullptr), 0);
    // A bar that was not created answers each of these calls with 0 or false, so callers needn't
    // ask Exists() first.
    EXPECT_EQ(other.Destroy(), 0);
    EXPECT_EQ(other.GetHeight(), 0);
    EXPECT_FALSE(other.Exists());
    EXPECT_EQ(other.PaintBackground(nullptr, RECT{0, 0, 10, 10}, 0), 0);

    // A value item needs its value text; a check box its flag.
    EXPECT_EQ(bar->AddValXItem(&cursor, 6, nullptr, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddCheckBoxItem(nullptr, &kLabel), 0);
    EXPECT_FALSE(bar->HasItems());

    // Each adding operation refuses its missing source or data.
    ScriptLine script;
    // Most of the calls below leave out either the cursor or the line and pass the other, so the
    // refusal can be traced to the one missing argument.
    IProviderLine* line = &script;
    const k220::PhysicalUnit unit = k220::UnitHz;
    EXPECT_EQ(bar->AddValXItem(nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddValXUniItem(nullptr, unit, unit, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddDateTimeItem(nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddValYItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddValYItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddDeltaItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddHarmDeltaItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddFreqItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddTmCurOrdItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddOrdCursItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddOrdDeltaCursItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddXCursUnitItem(&cursor, nullptr, 6, &kValue, unit), 0);
    EXPECT_EQ(bar->AddXDeltaCursUnitItem(nullptr, line, 6, &kValue, &kLabel, unit), 0);
    EXPECT_EQ(bar->AddPeakItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddPeakHarmonicsItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddPeakHarmonicsNoFundItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddPeakNonHarmonicItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddBandMinItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddBandMaxItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddBandValItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddOctCursItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddOrdAMinItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddOrdAMaxItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddDensityCountItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddDensityPctSumItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0, 0, nullptr), 0);
    EXPECT_EQ(bar->AddDensityRangeItem(nullptr, line, 6, &kValue, &kLabel, &kUnit, 0), 0);
    // Both leading arguments are null here, so these calls show that the pair is refused but not
    // which of the two decides it.
    EXPECT_EQ(bar->AddNTrendValXItem(nullptr, nullptr, 6, &kValue, &kLabel, &kUnit, 0, nullptr), 0);
    EXPECT_EQ(bar->AddNTrendValYItem(nullptr, nullptr, 6, &kValue, &kLabel, &kUnit, 0, nullptr, 0), 0);
    EXPECT_EQ(bar->AddNTrendValYDeltaItem(nullptr, nullptr, 6, &kValue, &kLabel, &kUnit, 0, nullptr, 0), 0);
    EXPECT_EQ(bar->AddNPhaseItem(nullptr, nullptr, 6, &kValue), 0);
    EXPECT_EQ(bar->AddOrbValXItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddOrbValYItem(&cursor, nullptr, 6, &kValue, &kLabel, &kUnit, 0, 0), 0);
    EXPECT_EQ(bar->AddPolXYItem(nullptr, nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddStatValYItem(nullptr, nullptr, 6, &kValue, &kLabel, &kUnit, 0, nullptr), 0);
    EXPECT_EQ(bar->AddNTrendDateItem(nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    EXPECT_EQ(bar->AddNTrendDateDeltaItem(nullptr, 6, &kValue, &kLabel, &kUnit, 0), 0);
    // Checked after the whole series: a refused call must not leave a half-built item in the list.
    EXPECT_FALSE(bar->HasItems());

    // Still usable; emptied and destroyed.
    EXPECT_EQ(bar->AddValXItem(&cursor, 6, &kValue, &kLabel, &kUnit, 0), 1);
    // The item sits at the very first place, so the refused calls haven't moved the position for
    // the next item either.
    EXPECT_EQ(bar->items[0]->geometry().left(), bar->charWidth);
    bar->RemoveAllItems();
    EXPECT_FALSE(bar->HasItems());
    // Removing the items keeps the window; it takes Destroy to end that, and the height then falls
    // to 0.
    EXPECT_TRUE(bar->Exists());
    EXPECT_EQ(bar->Destroy(), 1);
    EXPECT_FALSE(bar->Exists());
    EXPECT_EQ(bar->GetHeight(), 0);
}

TEST_F(CursorbarTest, ThePicturesOfABar) {
    ScriptLine line;
    CCursorStatic time;
    time.SetPosition(8.51e11, false);
    int32_t flag = 1;
    const COLORREF mark = MakeColorRef(11, 202, 0);
    const QString f = QStringLiteral("F:"), v = QStringLiteral("Y:"), p = QStringLiteral("Peak:"),
                  d = QStringLiteral("Date:"), c = QStringLiteral("Peaks"), mms = QStringLiteral("mm/s");
    cursor.SetMode(kCursorSingle);
    cursor.SetPosition(24.875, false);
    ASSERT_EQ(bar->AddValXItem(&cursor, 7, &kValue, &f, &kUnit, 0), 1);
    ASSERT_EQ(bar->AddValYItem(&cursor, &line, 6, &kValue, &v, &mms, 1, 0, &mark), 1);
    ASSERT_EQ(bar->AddPeakItem(&cursor, &line, 6, &kValue, &p, &mms, 1, 0, nullptr), 1);
    ASSERT_EQ(bar->AddDateTimeItem(&time, 20, &kValue, &d, nullptr, 1), 1);
    ASSERT_EQ(bar->AddCheckBoxItem(&flag, &c), 1);
    bar->FitToParentWidth();
    // Replaces the starting text in the boxes with values read at the cursor, so the pictures show
    // real readings.
    bar->UpdateItems();
    // A check box reads nothing, so each refresh has the owner recompose once.
    EXPECT_EQ(log->Count("MarkDirtyAndCompose"), 1u);
    EXPECT_EQ(Item(0)->valueText, QStringLiteral("24.875"));
    EXPECT_EQ(Item(1)->valueText, QStringLiteral("2.49"));
    EXPECT_EQ(Item(2)->valueText, QStringLiteral("0.734"));
    EXPECT_FALSE(Item(3)->valueText.isEmpty());
    // The grabs come before valueRect is read below, so the rectangles belong to the painting that
    // is examined.
    const QImage own = Grab();
    const QImage exported = Export();
    graphwnd_test::SaveArtefact(own, QStringLiteral("graphs-cursorbar.png"));
    graphwnd_test::SaveArtefact(exported, QStringLiteral("graphs-cursorbar-export.png"));
    // Text was drawn into every value box in both.
    for (size_t i = 0; i < 4; ++i) {
        const QPoint at = bar->items[i]->pos();
        const RECT box = Item(i)->valueRect;
        int dark = 0;
        // Two columns are left out on each side, so the dark outline of the box can't be counted
        // as text.
        for (int x = box.left + 2; x < box.right - 2; ++x)
            dark += qGray(own.pixel(at.x() + x, at.y() + (box.top + box.bottom) / 2)) < 128;
        EXPECT_GT(dark, 0) << i;
    }
    EXPECT_EQ(own.size(), exported.size());
}

} // namespace
