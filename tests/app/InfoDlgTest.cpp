// The About window: splash time-out and click, the version and build date text, the window
// size for both pictures, the picture that cannot be loaded, and what is painted.
#include "app/InfoDlg.h"

#include "ModalDriver.h"
#include "core/DateTimeText.h"
#include "core/LocaleTestSupport.h"
#include "core/texts/StrInfoDlg.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>

using namespace platform::ui;
using namespace modaltest;

namespace {

bool Revision7(const QString&, uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& revision) {
    major = 3;
    minor = 1;
    build = 0;
    revision = 7;
    return true;
}

// Reports failure as well as zeros, so the dialog must leave the whole text empty rather than show
// 0.0.0.
bool NoVersion(const QString&, uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& revision) {
    major = minor = build = revision = 0;
    return false;
}

// Every test leaves the program settings and the replaced sources as it found them.
class InfoDlgTest : public ::testing::Test {
protected:
    // The settings, the reader and the picture names are shared by the whole program, so they are
    // put back even when an assertion ended the test early. A null reader brings back the
    // program's own version stamp.
    void TearDown() override {
        g_UserGlobalSettings.MarineVer = m_marine;
        g_UserGlobalSettings.lgo = m_logo;
        CInfoDlg::SetVersionReader(nullptr);
        CInfoDlg::SetPictureNames(CInfoDlg::DefaultPictureNames());
    }

    // Runs the dialog until the check has looked at it, then closes it with a click.
    void RunAndLook(CInfoDlg& dialog, std::function<void(QWidget*)> look) {
        // The check has to be registered before DoModal, which returns only once the dialog has
        // closed. It holds look by value because it runs later, from inside the dialog's event
        // loop.
        WhenModal([look](QWidget* modal) {
            look(modal);
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(10, 10));
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }

    ScopedRegionalSettings m_english{EnglishSettings()};
    // These two are read when the fixture is built, before the test body can change the settings,
    // so TearDown has the original values.
    int32_t m_marine = g_UserGlobalSettings.MarineVer;
    int32_t m_logo = g_UserGlobalSettings.lgo;
};

// Counts pixels with a grey value below 80. QRect's bottom and right are the last row and column
// inside it, hence the <= in both loops. The area has to lie within the image.
int CountDarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                ++dark;
    return dark;
}

} // namespace

TEST_F(InfoDlgTest, TheSplashClosesItselfAfterItsTime) {
    bool frameless = false;
    // The check looks but does not click, so only the time-out can end this dialog.
    WhenModal([&frameless](QWidget* modal) { frameless = modal->windowFlags() & Qt::FramelessWindowHint; });
    QElapsedTimer clock;
    clock.start();
    ShowInfoDialog(4000);
    const qint64 elapsed = clock.elapsed();
    // The lower bound allows the timer to be 10 ms early, and the upper one leaves 2 seconds for a
    // slow machine.
    EXPECT_GE(elapsed, 3990);
    EXPECT_LT(elapsed, 6000);
    EXPECT_TRUE(frameless) << "the splash has no title bar";
}

TEST_F(InfoDlgTest, AClickClosesItAtOnceInEitherMode) {
    // 4000 is the splash with a time-out and no title bar. -1 is the ordinary window, which has a
    // title bar and waits for a click.
    for (int closeAfter : {4000, -1}) {
        SCOPED_TRACE(closeAfter);
        // The empty caption and the false openAfterRightClick are values that fail the
        // expectations below, so a check that never ran cannot pass unnoticed.
        bool frameless = true;
        QString caption;
        bool openAfterRightClick = false;
        WhenModal([&](QWidget* modal) {
            frameless = modal->windowFlags() & Qt::FramelessWindowHint;
            caption = modal->windowTitle();
            // The right click comes first and visibility is read before the left click, because
            // the left click closes the window.
            QTest::mouseClick(modal, Qt::RightButton, {}, QPoint(100, 100));
            openAfterRightClick = modal->isVisible();
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(100, 100));
        });
        QElapsedTimer clock;
        clock.start();
        ShowInfoDialog(closeAfter);
        // Half of the 4000 ms time-out, so a pass shows that the click closed the splash and not
        // its timer.
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(frameless, closeAfter > 0);
        EXPECT_EQ(caption, g_strInfoDlg.Dlg_Title);
        EXPECT_TRUE(openAfterRightClick) << "only the left button closes it";
    }
}

TEST_F(InfoDlgTest, TheInfoTextHasTheVersionAndTheBuildDate) {
    struct Case {
        const char* name;
        CInfoDlg::VersionReader reader;
        QString version;
    };
    const Case cases[] = {
        {"the program's own stamp, revision 0", nullptr, QStringLiteral("3.1.0")},
        {"revision 7", &Revision7, QStringLiteral("3.1.0.7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is set before the dialog is built, so it applies at whatever point the dialog
        // asks for the version.
        CInfoDlg::SetVersionReader(c.reader);
        CInfoDlg dialog(-1);
        RunAndLook(dialog, [](QWidget*) {});
        // Asserted first, because an empty date would still match the expected text below, as an
        // empty pair of brackets.
        ASSERT_FALSE(dialog.GetBuildDateText().isEmpty());
        EXPECT_EQ(dialog.GetInfoText(),
                  g_strInfoDlg.Version + " " + c.version + "  (" + dialog.GetBuildDateText() + ")");
    }
    CInfoDlg::SetVersionReader(&NoVersion);
    CInfoDlg dialog(-1);
    RunAndLook(dialog, [](QWidget*) {});
    EXPECT_EQ(dialog.GetInfoText(), QString()) << "no version: no text";
}

TEST(InfoDlgBuildDate, TheCompilersDateBecomesADateText) {
    // Fixes the order and separators of the date, so the literals below hold whatever the
    // machine's regional settings are.
    ScopedRegionalSettings english(EnglishSettings());
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    // The compiler pads a one-digit day with a second space, as in "Mar  5 2024". The first
    // comparison ties the result to the program's date formatter, the second pins the text itself.
    EXPECT_EQ(CInfoDlg::FormatBuildDate("Mar  5 2024", "07:08:09"), FormatSystemDate(st));
    EXPECT_EQ(CInfoDlg::FormatBuildDate("Mar  5 2024", "07:08:09"), QStringLiteral("3/5/2024"));
    EXPECT_EQ(CInfoDlg::FormatBuildDate("Dec 31 2026", "23:59:59"), QStringLiteral("12/31/2026"));
    // An unknown month name, a day the month does not have, an hour of 25 and empty strings. The
    // time never appears in the text, yet an invalid one still empties it.
    for (auto [date, time] : {std::pair{"Mrz  5 2024", "07:08:09"}, std::pair{"Feb 30 2024", "07:08:09"},
                              std::pair{"Mar  5 2024", "25:00:00"}, std::pair{"", ""}}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(CInfoDlg::FormatBuildDate(date, time), QString());
    }
    EXPECT_EQ(CInfoDlg::FormatBuildDate(nullptr, "07:08:09"), QString());
}

TEST_F(InfoDlgTest, BothPicturesFillA864By486ClientArea) {
    for (int marine : {0, 1}) {
        SCOPED_TRACE(marine);
        g_UserGlobalSettings.MarineVer = marine;
        CInfoDlg dialog(-1);
        // Taken while the dialog is open. The size has to be the same for both values of the
        // setting.
        QSize size;
        RunAndLook(dialog, [&size](QWidget* modal) { size = modal->size(); });
        EXPECT_TRUE(dialog.HasBackground());
        EXPECT_EQ(size, QSize(864, 486));
    }
}

TEST_F(InfoDlgTest, ABackgroundThatCannotBeLoadedEndsTheDialogAtOnce) {
    CInfoDlg::PictureNames names = CInfoDlg::DefaultPictureNames();
    names.standard = QStringLiteral("NO_SUCH_PICTURE");
    CInfoDlg::SetPictureNames(names);
    bool shown = false;
    // Closes the dialog should it come up after all.
    QPointer<QTimer> poll = WhenModal([&shown](QWidget* modal) {
        shown = true;
        modal->close();
    });
    QElapsedTimer clock;
    clock.start();
    CInfoDlg dialog(-1);
    // A click gives IDCANCEL too, so the result alone proves little. The missing background, the
    // unset flag and the short time show that the dialog never came up.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.HasBackground());
    EXPECT_FALSE(shown);
    EXPECT_LT(clock.elapsed(), 1000);
    // No dialog appeared, so the timer may still be polling with a reference to the local flag. If
    // it is already gone, the QPointer is null and the delete does nothing.
    delete poll.data();
}

TEST_F(InfoDlgTest, TheTextIsPaintedInTheTextAreaAndTheLogoOnTheScaledPicture) {
    QImage withoutLogo;
    QImage withLogo;
    QRect textArea;
    for (int logo : {0, 1}) {
        g_UserGlobalSettings.lgo = logo;
        CInfoDlg dialog(-1);
        QImage& image = logo ? withLogo : withoutLogo;
        // Grabbed inside the check, while the dialog is still open. The reference picks the image
        // for this round, so both survive for the comparison.
        RunAndLook(dialog, [&image](QWidget* modal) { image = modal->grab().toImage(); });
        textArea = dialog.GetTextRect();
        EXPECT_EQ(dialog.HasLogo(), logo == 1);
    }
    ASSERT_EQ(withoutLogo.size(), QSize(864, 486));
    // 0.395 and 0.269 of 864 x 486, truncated.
    EXPECT_EQ(textArea, QRect(QPoint(341, 486 - 130), QPoint(863, 485)));
    EXPECT_GT(CountDarkPixels(withoutLogo, textArea), 50) << "the version text is drawn";
    EXPECT_EQ(CountDarkPixels(withoutLogo, QRect(0, 0, 300, 100)) > 0, true) << "the picture is drawn";

    // The logo's corner lies 245 x 115 picture pixels from the bottom right, scaled by
    // 864 / 1440: at (717, 417).
    const QPoint inside(717 + 20, 417 + 20);
    EXPECT_NE(withLogo.pixel(inside), withoutLogo.pixel(inside));
    EXPECT_EQ(withLogo.pixel(QPoint(717 - 20, 417 - 20)), withoutLogo.pixel(QPoint(717 - 20, 417 - 20)));
}
