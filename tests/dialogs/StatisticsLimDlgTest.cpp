// The limits-from-statistics dialog: its texts, the checks of OK and what it hands back, the
// number edit, and the band picture probed by pixels at positions computed from its size.
#include "dialogs/StatisticsLimDlg.h"
#include "app/ModalDriver.h"
#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/GraphStyleSet.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPainter>

#include <functional>

using namespace modaltest;
using drawprimitives::MapPixel;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// The three band colours differ clearly from one another, so a single probed pixel tells which
// band it lies in. RunDialog hands them to the dialog in the order lower, middle, upper.
constexpr COLORREF kLower = MakeColorRef(0, 170, 0);
constexpr COLORREF kMiddle = MakeColorRef(240, 220, 0);
constexpr COLORREF kUpper = MakeColorRef(220, 0, 0);

// A COLORREF keeps red in its low byte and blue in the third, the reverse of the usual RGB word,
// so the bytes are taken apart one by one. kMiddle, for instance, comes out as QColor(240, 220,
// 0), opaque, and compares equal to the pixelColor of a grabbed picture.
QColor Colour(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Returns the same grab it saves, so the pixels a test probes are those of the stored picture. The
// folder is made first because QImage::save does not create one.
QImage StatisticsLimDlgSaveArtefact(QWidget* widget, const QString& name) {
    QImage picture = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
}

QString StatisticsLimDlgText(QWidget* w, int id) {
    return Item<QLabel>(w, id)->text();
}

CNumEdit* StatisticsLimDlgEdit(QWidget* w, int id) {
    return Item<CNumEdit>(w, id);
}

// Goes through key events rather than setText, so the edit's own check of typed characters takes
// part. With an empty text just the Backspace is sent and the edit stays empty.
void Retype(CNumEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Runs the dialog of the usual statistics (median 2.3, variance 0.5, range 0.5 to 7.1,
// limits 4 and 6) with the drive; its code and the limits it gives.
struct Outcome {
    int code;
    double warning, danger;
};
// The drive must close the dialog by OK or Cancel, since DoModal returns only then.
Outcome RunDialog(const k220::PhysicalUnit& unit, std::function<void(StatisticsLimDlg*)> drive) {
    StatisticsLimDlg dialog(0.5, 2.3, 0.5, 7.1, 4, 6, unit, kLower, kMiddle, kUpper);
    // Armed before DoModal, which blocks: the drive runs from inside its event loop.
    WhenModal([&](QWidget* w) { drive(static_cast<StatisticsLimDlg*>(w)); });
    const int code = dialog.DoModal();
    Outcome o{code, 0, 0};
    // Read after a cancel as well, which lets a test see that typed limits were dropped.
    dialog.GetLimits(o.warning, o.danger);
    return o;
}

void Cancel(QWidget* w) {
    QTest::mouseClick(Item<QPushButton>(w, IDCANCEL), Qt::LeftButton);
}

class StatisticsLimDlgTest : public ::testing::Test {
protected:
    // The precision is a global setting that another test may have changed; the number texts
    // expected here, such as 3.25, depend on it.
    void SetUp() override { g_UserGlobalSettings.ValPrec = 3; }
};

} // namespace

TEST_F(StatisticsLimDlgTest, TextsShowTheStatisticsWithTheUnitInBrackets) {
    struct Case {
        k220::PhysicalUnit unit;
        QString brackets;
    };
    // A unit without a text still leaves its brackets, so the second case expects "[]" and not a
    // missing suffix.
    for (const Case& c : {Case{k220::UnitMmPerS, "[mm/s]"}, Case{k220::UnitNone, "[]"}}) {
        SCOPED_TRACE(c.brackets.toStdString());
        RunDialog(c.unit, [&](StatisticsLimDlg* w) {
            EXPECT_EQ(w->windowTitle(), "Set Limits by Statistics");
            EXPECT_EQ(StatisticsLimDlgText(w, 1883), "Warning " + c.brackets + ":");
            EXPECT_EQ(StatisticsLimDlgText(w, 1885), "Danger " + c.brackets + ":");
            EXPECT_EQ(StatisticsLimDlgText(w, 1880), "Median: 2.3  " + c.brackets);
            // The variance is expected with the same unit text as the median, without a square.
            EXPECT_EQ(StatisticsLimDlgText(w, 1877), QString::fromUtf8("Var.(σ²): 0.5  ") + c.brackets);
            EXPECT_EQ(StatisticsLimDlgText(w, 1881), "Mod. Range (min;max): (0.5; 7.1)  " + c.brackets);
            EXPECT_EQ(Item<QPushButton>(w, IDOK)->text(), "Apply");
            EXPECT_EQ(StatisticsLimDlgEdit(w, 1884)->text(), "4");
            EXPECT_EQ(StatisticsLimDlgEdit(w, 1886)->text(), "6");
            // The warning edit opens with its whole text selected, so the first key typed replaces
            // the 4.
            EXPECT_EQ(StatisticsLimDlgEdit(w, 1884)->selectedText(), "4");
            // Saved for one unit only; the other round would write over the same picture.
            if (c.brackets == "[mm/s]")
                StatisticsLimDlgSaveArtefact(w, "682-limits-by-statistics");
            Cancel(w);
        });
    }
}

TEST_F(StatisticsLimDlgTest, OkRefusesAWarningNotBelowTheDangerAndHandsBackTheTypedLimits) {
    BoxSeen seen;
    bool stayed = false;
    const Outcome refusedThenEmpty = RunDialog(k220::UnitMmPerS, [&](StatisticsLimDlg* w) {
        // Equal to the danger of 6: the warning has to lie strictly below it, so this OK is
        // refused.
        Retype(StatisticsLimDlgEdit(w, 1884), "6");
        // The message box blocks inside PressOk, so its answer has to be arranged beforehand.
        AnswerNextBox(seen, w);
        PressOk(w);
        // Noted here because the dialog is closed by the time the checks run.
        stayed = w->isVisible();
        // An empty edit counts as 0.
        Retype(StatisticsLimDlgEdit(w, 1884), "");
        PressOk(w);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(seen.text, "Warning value must be less than danger!");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(refusedThenEmpty.code, IDOK);
    // The second OK passes as 0 < 6, and the danger that was not touched comes back as it went in.
    EXPECT_EQ(refusedThenEmpty.warning, 0);
    EXPECT_EQ(refusedThenEmpty.danger, 6);

    const Outcome typed = RunDialog(k220::UnitMmPerS, [](StatisticsLimDlg* w) {
        Retype(StatisticsLimDlgEdit(w, 1884), "3.5");
        // Exponent form is a number to the edit and to the dialog: 7e0 is handed back as 7.
        Retype(StatisticsLimDlgEdit(w, 1886), "7e0");
        PressOk(w);
    });
    EXPECT_EQ(typed.code, IDOK);
    EXPECT_EQ(typed.warning, 3.5);
    EXPECT_EQ(typed.danger, 7);

    const Outcome cancelled = RunDialog(k220::UnitMmPerS, [](StatisticsLimDlg* w) {
        Retype(StatisticsLimDlgEdit(w, 1884), "1");
        Cancel(w);
    });
    EXPECT_EQ(cancelled.code, IDCANCEL);
    // The 1 typed before the cancel is dropped; GetLimits still gives the warning the dialog was
    // opened with.
    EXPECT_EQ(cancelled.warning, 4);
}

TEST(CNumEditTest, ACharacterThatBreaksTheNumberIsTakenBackWithTheSelection) {
    struct Case {
        int mode;
        QString typed;
        QString kept;
    };
    // Mode 1 takes a decimal number with sign and exponent, mode 0 loses the point (12.5 becomes
    // 125), and mode 2 takes no digit at all.
    const Case cases[] = {
        {1, "1.5x", "1.5"}, {1, "-2e+3", "-2e+3"}, {1, "1E5a", "1E5"}, {0, "12.5", "125"}, {2, "12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CNumEdit edit(c.mode);
        // The keys arrive one at a time, so unfinished numbers have to be let through: -2e+3
        // passes by way of "-", "-2e" and "-2e+".
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.kept);
    }

    CNumEdit edit(1);
    QTest::keyClicks(&edit, "12.5");
    // Between the 1 and the 2: after the refused X the cursor must be back here, not at the end of
    // the restored text.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_X);
    EXPECT_EQ(edit.text(), "12.5");
    EXPECT_EQ(edit.cursorPosition(), 1);
    // Selects the "5" at index 3. The Y would replace it, so taking the key back means restoring
    // both the character and its selection.
    edit.setSelection(3, 1);
    QTest::keyClick(&edit, Qt::Key_Y);
    EXPECT_EQ(edit.text(), "12.5");
    EXPECT_EQ(edit.selectedText(), "5");
    // Start in the low word, end in the high word: the "5" runs from 3 to 4.
    EXPECT_EQ(edit.GetSavedSelection(), 3u | (4u << 16));
}

TEST_F(StatisticsLimDlgTest, ThePictureShowsTheBandsTheBordersTheTrendAndFollowsTheEdits) {
    RunDialog(k220::UnitMmPerS, [](StatisticsLimDlg* w) {
        CLimitInfo* picture = w->GetPicture();
        ASSERT_NE(picture, nullptr);
        const QImage image = StatisticsLimDlgSaveArtefact(picture, "682-limit-info");
        const int width = image.width(), height = image.height();

        // The plot starts right of the room for the numbers.
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter painter(&scratch);
        platform::ui::Dc dc(painter);
        const QFont font = w->font();
        QSize room;
        // Measured with the dialog's own font, as the left edge of the plot, and with it each
        // probed column, depends on this width.
        MeasureTextExtent(&dc, &font, "300 000", room);
        const int left = room.width();
        int y1 = 0, y2 = 0;
        // Pixel rows grow downwards, so y1, the lower border, is the larger number: the lower band
        // lies between y1 and the height, the middle one between y2 and y1, the upper one above
        // y2.
        CLimitInfo::BandBorders(0, height, y1, y2);
        // The vertical range is given upside down, height first, so that 0.8 falls on the bottom
        // edge and 5.2 on the top.
        const CLinearTransform tx(0.8, 5.2, left, width), ty(0.8, 5.2, height, 0);
        const int clear = MapPixel(tx, 1.2); // the trend runs low here
        const int high = MapPixel(tx, 4.5);  // and high here

        // Each band is probed halfway between its borders, in the column where the trend is far
        // away: the lower band where the curve runs high, the other two where it runs low.
        EXPECT_EQ(image.pixelColor(high, (y1 + height) / 2), Colour(kLower));
        EXPECT_EQ(image.pixelColor(clear, (y1 + y2) / 2), Colour(kMiddle));
        EXPECT_EQ(image.pixelColor(clear, y2 / 2), Colour(kUpper));
        for (int y : {y1, y2})
            EXPECT_EQ(image.pixelColor(high, y), Colour(g_GraphStyleSet.clrAxis)) << y;
        // Above the marker's centre, inside its circle and off the curve.
        EXPECT_EQ(image.pixelColor(MapPixel(tx, 2.5), MapPixel(ty, 2.5) - 3),
                  Colour(g_GraphStyleSet.clrBackground));
        // Eight pixels up is outside the circle again, so the band colour returns; three pixels up
        // was still the background that fills it.
        EXPECT_EQ(image.pixelColor(MapPixel(tx, 2.5), MapPixel(ty, 2.5) - 8), Colour(kMiddle));

        // The number beside the lower border comes after the refresh time.
        const QRect number(0, y1 - room.height(), left, room.height() + room.height() / 2);
        Retype(StatisticsLimDlgEdit(w, 1884), "3.25");
        // Typing alone does not change the picture at once, so the old number is still there right
        // after the keys.
        EXPECT_EQ(picture->GetWarningText(), "4");
        EXPECT_TRUE(QTest::qWaitFor([&] { return picture->GetWarningText() == "3.25"; }, 1600));
        QApplication::processEvents();
        const QImage changed = picture->grab().toImage();
        // Just the strip beside the lower border is compared, so a change elsewhere in the picture
        // cannot pass for the new number.
        EXPECT_NE(changed.copy(number), image.copy(number));
        // Leaving an edit shows its number at once.
        StatisticsLimDlgEdit(w, 1886)->setFocus(Qt::TabFocusReason);
        // An edit can only be left if it had the focus, so this is made sure of before the typing.
        ASSERT_TRUE(StatisticsLimDlgEdit(w, 1886)->hasFocus());
        Retype(StatisticsLimDlgEdit(w, 1886), "9");
        EXPECT_EQ(picture->GetDangerText(), "6");
        StatisticsLimDlgEdit(w, 1884)->setFocus(Qt::TabFocusReason);
        // No waiting here: moving the focus to the other edit is what brings the 9 into the
        // picture.
        EXPECT_EQ(picture->GetDangerText(), "9");
        Cancel(w);
    });
}
