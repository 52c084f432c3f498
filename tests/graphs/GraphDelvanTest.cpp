// The fault-source dashboard in a test owner: the share texts, the level colours stretched onto
// the bars, a clamped share with all bars filled, both top titles dropped together in a narrow
// window, the icons, and the click that chooses a box and tells the owner once.
#include "PainterTestSupport.h"

#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/data/ProviderDelvan.h"
#include "graphs/painters/GraphDelvan.h"
#include "model/cells/CellXml.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

using namespace painter_test;
using platform::ui::RECT;

namespace {

constexpr double kLevel = 1.0;
constexpr double kSpeedHz = 24.5;

// A fault-source result the test sets, with the chosen part kept here.
class FakeDelvan : public IProviderDelvan {
public:
    std::optional<DelvanResults> GetValues() override {
        if (!hasResult)
            return std::nullopt;
        return result;
    }
    double GetLimitLevel() override { return kLevel; }
    double GetLimitLevelAcc() override { return kLevel; }
    bool GetSpeedIn(const k220::PhysicalUnit& unit, double& speed) override {
        speed = kSpeedHz;
        return ConvertUnitValue(speed, k220::UnitHz, unit);
    }
    QString GetVelocityUnitText() override { return machineTitle; }
    QString GetAccelerationUnitText() override { return QStringLiteral("g"); }
    bool GetLimitColours(std::vector<COLORREF>& out) override {
        out = colours;
        return !out.empty();
    }
    int GetShownKind() override { return shown; }
    void SetShownKind(int kind) override { shown = kind; }

    DelvanResults result{};
    bool hasResult = true;
    QString machineTitle = QStringLiteral("mm/s");
    // Green, yellow-green, yellow, orange, red.
    std::vector<COLORREF> colours = {0x00B000, 0x00D0A0, 0x00E0FF, 0x0080FF, 0x0000E0};
    int shown = 0;
};

// The owner's message map receives the painter's requests.
class DelvanOwner : public PainterTestOwner {
public:
    intptr_t OnPainterRequest(uintptr_t code, intptr_t) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        requests.push_back(int(code));
        return 0;
    }
    std::vector<int> Requests() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return requests;
    }
    std::vector<int> requests;
};

// The rest colour of the level bars, apart from everything else the dashboard draws.
constexpr COLORREF kRest = 0xFFC8C8; // (200, 200, 255)

class DelvanPainter : public PainterFixtureT<DelvanOwner> {
protected:
    void SetUp() override {
        PainterFixtureT<DelvanOwner>::SetUp();
        g_GraphStyleSet.colorScaleExtra = kRest;
        // The dashboard font: the pinned axis font one and a half times as high.
        g_GraphStyleSet.fntAxisLarge.CreateFontIndirect(overlay_test::PinnedFont(-18));
        g_UserGlobalSettings.ClrUnbalance = 0x3C50DC;
        g_UserGlobalSettings.ClrLooseness = 0xDC8C3C;
        g_UserGlobalSettings.Misalignment = 0x3CB43C;
        g_UserGlobalSettings.Other = 0xB45AA0;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.ValPrec = 3;
        // The speed's reference: the shares are fractions of three times it.
        DelvanResults probe{};
        m_Reference = GetDelvanSpeedRef(probe, kLevel, kSpeedHz);
        SetShares(0.5, 0.4 / 100, 37.6 / 100, 150.0 / 100);
        provider.result.machine = 2.35;
        provider.result.bearing = 0.52;
        provider.result.bearingRef = 0.3;
    }
    // Each share as a fraction of the full scale (three references).
    void SetShares(double unbalance, double looseness, double misalignment, double other) {
        provider.result.unbalance = unbalance * 3 * m_Reference;
        provider.result.looseness = looseness * 3 * m_Reference;
        provider.result.misalignment = misalignment * 3 * m_Reference;
        provider.result.other = other * 3 * m_Reference;
    }
    CGraphDelvan* Make(int width = kPainterWidth, int height = kPainterHeight) {
        painter =
            MakePainter<CGraphDelvan>([](DelvanOwner* o) { return new CGraphDelvan(o, 1); }, width, height);
        painter->SetGraphView(&view);
        painter->SetProvider(&provider);
        return painter;
    }
    int DrawNow() { return DrawWithOverlays(*painter); }
    static QRect Inner(const RECT& r) { return QRect(r.left + 3, r.top + 3, r.Width() - 6, r.Height() - 6); }
    // The dark text pixels of the box's title strip from its icon to the middle, above the bars
    // (which rise from left to right).
    QRect TitleInk(const QImage& image, const RECT& box) {
        RECT h;
        MeasureTextRect(painter->GetDisplayImage().GetDC(), &g_GraphStyleSet.fntAxisLarge,
                        QStringLiteral("H"), &h);
        return InkBox(image, QRect(box.left + 40, box.top + 3, box.Width() / 2 - 40, h.Height() * 3 / 2));
    }

    GraphView view;
    FakeDelvan provider;
    CGraphDelvan* painter = nullptr;
    double m_Reference = 0;
};

TEST(DelvanShares, ShareTextsCutTheFractionAndMarkSmallShares) {
    struct Case {
        double p;
        QString text;
    };
    const Case cases[] = {
        {-3, QStringLiteral("0%")},    {0, QStringLiteral("0%")},
        {0.4, QStringLiteral("<1%")},  {0.999, QStringLiteral("<1%")},
        {1, QStringLiteral("1%")},     {37.6, QStringLiteral("37%")},
        {100, QStringLiteral("100%")}, {1234.9, FormatIntGrouped(1234) + QStringLiteral("%")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSharePercent(c.p), c.text) << c.p;
}

TEST(DelvanShares, LevelColoursStretchOntoTheTwentyOneBars) {
    const std::vector<COLORREF> five = {10, 11, 12, 13, 14};
    const std::vector<COLORREF> expected = {10, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12,
                                            12, 12, 13, 13, 13, 13, 14, 14, 14, 14};
    EXPECT_EQ(CGraphDelvan::StretchLevelColours(five), expected);
    EXPECT_EQ(CGraphDelvan::StretchLevelColours({7}), std::vector<COLORREF>(21, 7));
    EXPECT_TRUE(CGraphDelvan::StretchLevelColours({}).empty());
}

TEST(DelvanIcons, TheSevenIconsAreSmallPicturesWithBlackTransparent) {
    for (int id : {619, 614, 623, 621, 616, 618, 620}) {
        SCOPED_TRACE(id);
        const QImage icon = LoadBitmapResource(id);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(32, 32));
        // The corner is the black background, made transparent; the middle is drawn.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(icon.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 150);
    }
}

TEST_F(DelvanPainter, ASharePastOneHundredFillsAllBarsAndASmallOneFewOrNone) {
    Make();
    ASSERT_EQ(DrawNow(), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "fault-source");
    const QColor rest = ToQColor(kRest);
    const QColor top = ToQColor(provider.colours.back());
    struct Case {
        const char* what;
        int box;
        bool restShown;
        bool topLevelShown;
    };
    const Case cases[] = {
        {"other, 150 % clamped to 100", CGraphDelvan::kBoxOther, false, true},
        {"misalignment, 37.6 %", CGraphDelvan::kBoxMisalignment, true, false},
        {"looseness, 0.4 %", CGraphDelvan::kBoxLooseness, true, false},
        {"unbalance, 50 %", CGraphDelvan::kBoxUnbalance, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect box = Inner(painter->GetBoxRect(c.box));
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(AnyColorIn(image, box, rest, 8), c.restShown);
        EXPECT_EQ(AnyColorIn(image, box, top, 8), c.topLevelShown);
    }
    // The stretched colours all show in the full box.
    const QRect full = Inner(painter->GetBoxRect(CGraphDelvan::kBoxOther));
    for (COLORREF colour : provider.colours)
        EXPECT_TRUE(AnyColorIn(image, full, ToQColor(colour), 8)) << std::hex << colour;
    // The chosen part is none: no box is highlighted.
    EXPECT_FALSE(AnyColorIn(image, image.rect(), ToQColor(CGraphDelvan::kHighlight), 4));
}

TEST_F(DelvanPainter, ANarrowWindowDropsBothTopTitlesTogether) {
    // A machine title that needs far more room than the bearing's.
    provider.machineTitle = QStringLiteral("mm/s RMS wide band");
    RECT machine, bearing;
    RunOnMeasuringContext([&](platform::ui::Dc& dc) {
        MeasureTextRect(&dc, &g_GraphStyleSet.fntAxisLarge, QStringLiteral("2.35 mm/s RMS wide band"),
                        &machine);
        MeasureTextRect(&dc, &g_GraphStyleSet.fntAxisLarge, QStringLiteral("0.52 g"), &bearing);
    });
    // A box width where the bearing title alone would fit beside the 32-pixel icon.
    const int u = 40 + (machine.Width() + bearing.Width()) / 2;
    ASSERT_GT(machine.Width() - bearing.Width(), 20);
    struct Case {
        const char* what;
        int width;
        bool titles;
    };
    const Case cases[] = {{"wide", 3 * (machine.Width() + 60) + 41, true}, {"narrow", 3 * u + 41, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.width, 400);
        ASSERT_EQ(DrawNow(), 1);
        const QImage image = DisplayImage(*painter);
        EXPECT_EQ(!TitleInk(image, painter->GetBoxRect(CGraphDelvan::kBoxMachine)).isEmpty(), c.titles);
        EXPECT_EQ(!TitleInk(image, painter->GetBoxRect(CGraphDelvan::kBoxBearing)).isEmpty(), c.titles);
        GetOwner()->DestroyPainters();
    }
}

TEST_F(DelvanPainter, AClickOnAnotherBoxChoosesItAndTellsTheOwnerOnce) {
    Make();
    // Before the first drawing the boxes are empty: a click hits nothing.
    QTest::mouseClick(painter, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(provider.shown, 0);
    ASSERT_EQ(DrawNow(), 1);
    const auto middle = [&](int box) {
        const RECT r = painter->GetBoxRect(box);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The owner's queue is drained up to a marker posted after each click.
    const auto clickAndDrain = [&](QPoint p) {
        QTest::mouseClick(painter, Qt::LeftButton, {}, p);
        GetOwner()->PostMessage(IGraphWnd::WM_PAINTER_REQUEST, 99, 0);
        ASSERT_TRUE(
            WaitFor([&] { return !GetOwner()->Requests().empty() && GetOwner()->Requests().back() == 99; }));
        GetOwner()->requests.pop_back();
    };
    struct Case {
        const char* what;
        int box;
        int part;
        std::vector<int> posts;
    };
    const Case cases[] = {
        {"speed box chooses speed", CGraphDelvan::kBoxSpeed, CGraphDelvan::kPartSpeed, {1}},
        {"speed again posts nothing", CGraphDelvan::kBoxSpeed, CGraphDelvan::kPartSpeed, {}},
        {"bearing", CGraphDelvan::kBoxBearing, CGraphDelvan::kPartBearing, {1}},
        {"misalignment", CGraphDelvan::kBoxMisalignment, CGraphDelvan::kPartMisalignment, {1}},
        {"looseness", CGraphDelvan::kBoxLooseness, CGraphDelvan::kPartLooseness, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetOwner()->requests.clear();
        clickAndDrain(middle(c.box));
        EXPECT_EQ(provider.shown, c.part);
        EXPECT_EQ(GetOwner()->Requests(), c.posts);
    }
    // The chosen box is highlighted at the next drawing; a click between boxes hits nothing.
    ASSERT_EQ(DrawNow(), 1);
    const QImage image = DisplayImage(*painter);
    const RECT chosen = painter->GetBoxRect(CGraphDelvan::kBoxLooseness);
    EXPECT_TRUE(AnyColorIn(image, QRect(chosen.left, chosen.top, chosen.Width(), chosen.Height()),
                           ToQColor(CGraphDelvan::kHighlight), 4));
    GetOwner()->requests.clear();
    const RECT machine = painter->GetBoxRect(CGraphDelvan::kBoxMachine);
    clickAndDrain(QPoint(machine.right + 5, (machine.top + machine.bottom) / 2));
    EXPECT_TRUE(GetOwner()->Requests().empty());
    // A resize empties the boxes.
    painter->resize(painter->width() - 10, painter->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(painter->GetBoxRect(CGraphDelvan::kBoxSpeed).Width(), 0);
}

TEST_F(DelvanPainter, WithoutProviderNoDataAndWithoutResultOrColoursTheDrawFails) {
    Make();
    painter->SetProvider(nullptr);
    EXPECT_EQ(DrawNow(), 1);
    painter->SetProvider(&provider);
    provider.hasResult = false;
    EXPECT_EQ(DrawNow(), 0);
    provider.hasResult = true;
    provider.colours.clear();
    EXPECT_EQ(DrawNow(), 0);
    provider.colours = {0x00B000};
    painter->SetGraphView(nullptr);
    EXPECT_EQ(DrawNow(), 0);
}

} // namespace
