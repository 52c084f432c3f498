// The series colours and the colour button.
#include "controls/GraphStyleSet.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/data/ColorButtonPicker.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Red sits in the low byte and blue in the third, so (1, 2, 3) packs to 0x030201. Nothing is
// masked: a channel above 255 would spill into the next one.
constexpr COLORREF SeriesColoursRgb(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

class SeriesColoursTest : public ::testing::Test {
protected:
    // The palette setting is global, so it is emptied before and after each test; a test that
    // wants its own colours sets them before it constructs a list.
    void SetUp() override { g_UserGlobalSettings.BaseColors.clear(); }
    void TearDown() override { g_UserGlobalSettings.BaseColors.clear(); }
};

// Asking for an index past the end doubles the list: new entry 32 + i is the mean of entries i and
// i + 1, the last pairing with the first. Index 32 is therefore the mean of entries 0 and 1, and
// one pass takes the count from 32 to 64. A negative index gives the first colour.
TEST_F(SeriesColoursTest, BuiltInPaletteAndItsFirstRefinement) {
    DistinctColorList list;
    EXPECT_EQ(list.GetIndexedCount(), 32u);
    EXPECT_EQ(list.GetColor(-5), SeriesColoursRgb(170, 81, 153));
    EXPECT_EQ(list.GetColor(32), SeriesColoursRgb(175, 147, 174));
    // 62: the mean of 30 and 31; 63: of 31 and 0.
    EXPECT_EQ(list.GetColor(62), SeriesColoursRgb(176, 36, 141));
    EXPECT_EQ(list.GetColor(63), SeriesColoursRgb(168, 75, 133));
    EXPECT_EQ(list.GetIndexedCount(), 64u);
}

// Seven doublings take 32 entries to 32 * 128 = 4096, so 4095 is the highest index a single call
// can reach from a new list.
TEST_F(SeriesColoursTest, SevenPassesAtMostInOneCall) {
    DistinctColorList list;
    EXPECT_NE(list.GetColor(4095), 0u);
    EXPECT_EQ(list.GetIndexedCount(), 4096u);
    DistinctColorList fresh;
    // Index 4096 needs an eighth pass, so the first call returns 0 but keeps the entries it made;
    // the same call repeated goes on from there and finds a colour.
    EXPECT_EQ(fresh.GetColor(4096), 0u);
    EXPECT_NE(fresh.GetColor(4096), 0u);
    // Reset starts again from the palette.
    fresh.Reset();
    EXPECT_EQ(fresh.GetIndexedCount(), 32u);
}

TEST_F(SeriesColoursTest, BaseColorsSetting) {
    g_UserGlobalSettings.BaseColors = {SeriesColoursRgb(1, 2, 3), SeriesColoursRgb(4, 5, 6)};
    DistinctColorList two;
    // Two set colours go ahead of the built-in 32, which moves the first built-in colour to index
    // 2. Three set colours, below, replace the built-in ones.
    EXPECT_EQ(two.GetIndexedCount(), 34u);
    EXPECT_EQ(two.GetColor(1), SeriesColoursRgb(4, 5, 6));
    EXPECT_EQ(two.GetColor(2), SeriesColoursRgb(170, 81, 153));
    g_UserGlobalSettings.BaseColors = {SeriesColoursRgb(0, 0, 0), SeriesColoursRgb(100, 100, 100), SeriesColoursRgb(200, 0, 0)};
    DistinctColorList three;
    EXPECT_EQ(three.GetIndexedCount(), 3u);
    // Index 3 is 3 + 0, the mean of the first two: (0 + 100) / 2 = 50 in each channel.
    EXPECT_EQ(three.GetColor(3), SeriesColoursRgb(50, 50, 50));
    EXPECT_EQ(three.GetColor(5), SeriesColoursRgb(100, 0, 0)); // the last pairs with the first
}

TEST_F(SeriesColoursTest, ExcludeSimilar) {
    DistinctColorList list;
    list.ExcludeSimilar({});
    EXPECT_EQ(list.GetIndexedCount(), 32u);
    // Excluding the first palette colour removes its entry, so another colour takes index 0 and
    // the count drops.
    list.ExcludeSimilar({SeriesColoursRgb(170, 81, 153)});
    EXPECT_NE(list.GetColor(0), SeriesColoursRgb(170, 81, 153));
    EXPECT_LT(list.GetIndexedCount(), 32u);
    // A grid of given colours lies near every palette colour.
    std::vector<COLORREF> everything;
    // Each channel takes 0, 60, 120, 180 and 240, which makes 125 colours; no channel value is
    // more than 30 away from one of these.
    for (int r = 0; r <= 255; r += 60)
        for (int g = 0; g <= 255; g += 60)
            for (int b = 0; b <= 255; b += 60)
                everything.push_back(SeriesColoursRgb(r, g, b));
    list.ExcludeSimilar(everything);
    EXPECT_EQ(list.GetIndexedCount(), 0u);
    // An emptied list has no pair to average, so every index asked for here gives 0.
    EXPECT_EQ(list.GetColor(0), 0u);
    EXPECT_EQ(list.GetColor(5), 0u);
}

// Black excludes both 10 and 12 and leaves only 250. One entry has no neighbour to mix with, so
// index 1 gives 0 and the count stays at 1 instead of doubling. Three base colours are set because
// with fewer the built-in palette would join them.
TEST_F(SeriesColoursTest, SinglePaletteColourIsNeverRefined) {
    g_UserGlobalSettings.BaseColors = {SeriesColoursRgb(10, 10, 10), SeriesColoursRgb(12, 12, 12), SeriesColoursRgb(250, 250, 250)};
    DistinctColorList list;
    list.ExcludeSimilar({SeriesColoursRgb(0, 0, 0)});
    EXPECT_EQ(list.GetIndexedCount(), 1u);
    EXPECT_EQ(list.GetColor(0), SeriesColoursRgb(250, 250, 250));
    EXPECT_EQ(list.GetColor(1), 0u);
    EXPECT_EQ(list.GetIndexedCount(), 1u);
}

// The colour button in a window, with a second button to take the focus away.
class ColourButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared colours must be set up before the button paints; the tests also compare
        // pixels with one of them.
        g_FixedGdiSet.Init();
        auto* layout = new QVBoxLayout(&m_Window);
        // The window is the parent of both buttons and deletes them, so the fixture keeps plain
        // pointers.
        m_Button = new CColorButtonPicker(&m_Window);
        m_Button->setFixedSize(90, 24);
        m_Other = new QPushButton(QStringLiteral("Other"), &m_Window);
        layout->addWidget(m_Button);
        layout->addWidget(m_Other);
        m_Window.show();
        // Keyboard focus needs an active window, and the focus test relies on it.
        m_Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Window));
    }
    // The chooser is static and may hold a reference to a finished test's local variable. Clearing
    // it also brings back the real dialog for tests that set none.
    void TearDown() override { CColorButtonPicker::SetColorChooser(nullptr); }
    QImage Grab() { return m_Button->grab().toImage(); }
    // The middle of the colour box.
    QColor BoxColour(const QImage& image) {
        const int h = image.height();
        // The box runs from x = H - 1 to width - 3. For a 90 by 24 picture that is 23 to 87, so
        // the pixel read is (55, 12).
        return image.pixelColor((h - 1 + image.width() - 3) / 2, h / 2);
    }
    // Pixels of the focus rectangle's top edge that are not the box colour.
    int FocusDots(const QImage& image) {
        const int h = image.height();
        const QColor box = BoxColour(image);
        int dots = 0;
        // For the same picture this scans x = 25 to 85 in row 4, inside the box's frame.
        for (int x = h + 1; x <= image.width() - 5; ++x)
            dots += image.pixelColor(x, 4) != box;
        return dots;
    }
    void Save(const QImage& image, const QString& name) {
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name);
    }

    QWidget m_Window;
    CColorButtonPicker* m_Button = nullptr;
    QPushButton* m_Other = nullptr;
};

TEST_F(ColourButtonTest, ColourBoxPipetteAndFocus) {
    QImage image = Grab();
    const int h = image.height();
    EXPECT_EQ(BoxColour(image), QColor(Qt::red));
    // The box's frame on its left edge, white between the pipette square and the box.
    EXPECT_EQ(image.pixelColor(h - 1, h / 2), g_FixedGdiSet.clrGray128);
    EXPECT_EQ(image.pixelColor(h - 2, h - 2), QColor(Qt::white));
    // The pipette square at (2, 2) with side H - 4: its bulb is red, its tube dark, and the
    // picture ends before the box.
    bool dark = false;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < h - 2; ++x)
            dark = dark || image.pixelColor(x, y).value() < 100;
    EXPECT_TRUE(dark);
    EXPECT_EQ(image.pixelColor(1, h / 2), QColor(Qt::white));

    m_Button->SetColor(SeriesColoursRgb(0, 0, 255));
    image = Grab();
    EXPECT_EQ(BoxColour(image), QColor(Qt::blue));

    // Focus is first moved to the other button, so that the zero count shows the dots come from
    // focus alone.
    m_Other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(FocusDots(Grab()), 0);
    m_Button->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(m_Button->hasFocus());
    image = Grab();
    EXPECT_GT(FocusDots(image), 5);
    Save(image.scaled(image.size() * 4), QStringLiteral("colour-button.png"));
}

TEST_F(ColourButtonTest, ClickTakesTheChosenColourAndReachesTheParent) {
    QColor offered;
    CColorButtonPicker::SetColorChooser([&offered](const QColor& initial, QWidget*) {
        offered = initial;
        return QColor(0, 255, 0);
    });
    QSignalSpy clicks(m_Button, &QPushButton::clicked);
    QTest::mouseClick(m_Button, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(Qt::red));
    EXPECT_EQ(m_Button->GetColor(), SeriesColoursRgb(0, 255, 0));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(BoxColour(Grab()), QColor(0, 255, 0));
}

// The real colour dialog: a colour picked and then cancelled leaves the button's colour.
TEST_F(ColourButtonTest, TheColourDialogChangesTheColourOnlyWhenConfirmed) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Both rounds use the same button, so each starts from red again.
        m_Button->SetColor(SeriesColoursRgb(255, 0, 0));
        QColor offered;
        // The click does not return until the dialog closes, so the answer has to be queued
        // beforehand; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = dialog->currentColor();
            // Blue is picked in both rounds, so the cancelled one has a changed colour to discard.
            dialog->setCurrentColor(QColor(0, 0, 255));
            confirm ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(m_Button, Qt::LeftButton);
        EXPECT_EQ(offered, QColor(Qt::red));
        EXPECT_EQ(m_Button->GetColor(), confirm ? SeriesColoursRgb(0, 0, 255) : SeriesColoursRgb(255, 0, 0));
    }
}

} // namespace
