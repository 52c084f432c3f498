// The movable labels on identity transforms (values are pixels): the hit and press tests of
// the box and the link, dragging by label type, the drawing of the box, link and handles
// probed in the picture, the machine label's harmonic ticks, the owners' stores on release,
// and the simple label.
#include "graphs/overlays/MovableLabel.h"
#include "OverlayTestSupport.h"
#include "controls/AxisTransform.h"
#include "model/gui/AreaGraph.h"

#include <QTest>
#include <QWidget>

using namespace overlay_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

class MovableLabelTest : public OverlayFixture {
protected:
    // A label whose box is 40 x 20 at (100, 100).
    static void Place(CMovableLabel& label, int displayPart, double linkX, double linkY, int type = 1) {
        label.Setup(QStringLiteral("id"), QStringLiteral("Peak"), 100, 100, linkX, linkY, displayPart, type,
                    0);
        label.m_BoxWidth = 40;
        label.m_BoxHeight = 20;
    }
    CLinearTransform m_X, m_Y;
    RECT m_Plot{0, 0, 400, 300};
};

TEST_F(MovableLabelTest, SetupMeasuresTheTextPlusEightAndForgetsTheGrab) {
    CMovableLabel label;
    EXPECT_EQ(label.GetType(), kMovableLabel);
    EXPECT_EQ(label.m_BoxWidth, 0);
    EXPECT_EQ(label.m_TextX, DBL_MAX);
    label.m_GrabbedPart = 3;
    label.Setup(QStringLiteral("g"), QStringLiteral("One\nTwo lines"), 1, 2, 3, 4, 1, 1, 7);
    RECT rect{0, 0, 0, 0};
    ASSERT_EQ(MeasureTextRect(&g_GraphStyleSet.fntLabel, QStringLiteral("One\nTwo lines"), &rect), 1);
    EXPECT_EQ(label.m_BoxWidth, rect.right + 8);
    EXPECT_EQ(label.m_BoxHeight, rect.bottom + 8);
    EXPECT_GT(rect.bottom, QFontMetrics(g_GraphStyleSet.fntLabel.GetQFont()).height());
    EXPECT_EQ(label.m_GrabbedPart, 0);
    EXPECT_EQ(label.m_GraphType, 7);
    label.SetText(QStringLiteral("One"), 2);
    EXPECT_EQ(label.m_DisplayPart, 2);
    EXPECT_LT(label.m_BoxHeight, rect.bottom + 8);
}

TEST_F(MovableLabelTest, HitAndPressTestsOfTheBoxAndTheLink) {
    struct Case {
        const char* what;
        int displayPart;
        double linkX, linkY;
        POINT point;
        int hoverHit, hoverGrab, pressDrag, pressGrab;
    };
    const Case cases[] = {
        {"inside", 1, 120, 200, {110, 110}, 1, 2, 1, 2},
        {"inside and near the link", 1, 115, 112, {110, 110}, 1, 2, 1, 2},
        {"top-left margin", 1, 120, 200, {97, 97}, 1, 2, 1, 2},
        {"right edge", 1, 120, 200, {140, 110}, 1, 2, 0, 0},
        {"bottom edge", 1, 120, 200, {110, 120}, 1, 2, 0, 0},
        {"20 px from the link", 1, 120, 200, {120, 180}, 1, 3, 1, 3},
        {"21 px from the link", 1, 120, 200, {120, 179}, 0, 0, 0, 0},
        {"diagonal within 20", 1, 120, 200, {132, 216}, 1, 3, 1, 3},
        {"box only: near the link", 2, 120, 200, {120, 190}, 0, 0, 0, 0},
        {"box only: inside", 2, 120, 200, {110, 110}, 1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        CMovableLabel label;
        Place(label, c.displayPart, c.linkX, c.linkY);
        int newHit = -1;
        EXPECT_EQ(label.UpdateHit(&m_X, &m_Y, &m_Plot, c.point, &newHit), c.hoverHit) << c.what;
        EXPECT_EQ(newHit, c.hoverHit) << c.what;
        EXPECT_EQ(label.m_GrabbedPart, c.hoverGrab) << c.what;
        label.Press(&m_X, &m_Y, &m_Plot, c.point);
        EXPECT_EQ(label.IsPressed(), 1) << c.what;
        EXPECT_EQ(label.GetDragState(), c.pressDrag) << c.what;
        EXPECT_EQ(label.m_GrabbedPart, c.pressGrab) << c.what;
    }

    // Another display part is never hit and keeps its grab; missing transforms never hit.
    CMovableLabel other;
    Place(other, 3, 120, 200);
    other.m_GrabbedPart = 3;
    EXPECT_EQ(other.HitTest(&m_X, &m_Y, &m_Plot, POINT{110, 110}), 0);
    EXPECT_EQ(other.m_GrabbedPart, 3);
    CMovableLabel plain;
    Place(plain, 1, 120, 200);
    EXPECT_EQ(plain.HitTest(nullptr, &m_Y, &m_Plot, POINT{110, 110}), 0);
    plain.m_BoxWidth = 0;
    EXPECT_EQ(plain.HitTest(&m_X, &m_Y, &m_Plot, POINT{110, 110}), 0);
}

TEST_F(MovableLabelTest, OnlyUserLabelsDragAndShowTheHand) {
    CMovableLabel user;
    Place(user, 1, 120, 200);
    user.Press(&m_X, &m_Y, &m_Plot, POINT{110, 110});
    EXPECT_EQ(user.DragTo(&m_X, &m_Y, &m_Plot, POINT{200, 250}), 1);
    EXPECT_EQ(user.m_TextX, 180);
    EXPECT_EQ(user.m_TextY, 240);
    EXPECT_EQ(user.m_LinkX, 120);
    EXPECT_EQ(user.GetMouseCursorKind(&m_X, &m_Y, &m_Plot, POINT{}), kCursorOpenHand);
    user.Press(&m_X, &m_Y, &m_Plot, POINT{125, 195});
    ASSERT_EQ(user.m_GrabbedPart, CMovableLabel::kGrabLink);
    user.DragTo(&m_X, &m_Y, &m_Plot, POINT{300, 280});
    EXPECT_EQ(user.m_LinkX, 300);
    EXPECT_EQ(user.m_LinkY, 280);
    EXPECT_EQ(user.DragTo(nullptr, &m_Y, &m_Plot, POINT{1, 1}), 0);
    EXPECT_EQ(user.m_LinkX, 300);

    for (int type : {2, 10, 0}) {
        CMovableLabel placed;
        Place(placed, 1, 120, 200, type);
        placed.Press(&m_X, &m_Y, &m_Plot, POINT{110, 110});
        EXPECT_EQ(placed.GetDragState(), 1);
        EXPECT_EQ(placed.DragTo(&m_X, &m_Y, &m_Plot, POINT{200, 250}), 0);
        EXPECT_EQ(placed.m_TextX, 100);
        EXPECT_EQ(placed.m_TextY, 100);
        EXPECT_EQ(placed.GetMouseCursorKind(&m_X, &m_Y, &m_Plot, POINT{}), kCursorArrow) << type;
    }
}

TEST_F(MovableLabelTest, ReleaseOfEachDerivedClassStoresOnceAndKeepsTheDragState) {
    RecordingOwner owner;
    CMovableLabelDyn dyn(&owner);
    CMovableLabelDynMachine machine(&owner);
    CMovableLabelNStat nstat(&owner);
    CMovableLabelPolar polar(&owner);
    CMovableLabelStat stat(&owner);
    int expected = 0;
    for (CMovableLabel* label :
         std::initializer_list<CMovableLabel*>{&dyn, &machine, &nstat, &polar, &stat}) {
        Place(*label, 1, 120, 200);
        label->Press(&m_X, &m_Y, &m_Plot, POINT{110, 110});
        label->Release(nullptr);
        EXPECT_EQ(owner.saves, ++expected);
        EXPECT_EQ(label->IsPressed(), 0);
        EXPECT_EQ(label->GetDragState(), 1);
        EXPECT_EQ(label->m_GrabbedPart, CMovableLabel::kGrabBox);
        EXPECT_EQ(label->GetType(), kMovableLabel);
    }
    // Without an owner the press still ends; the base label itself stores nothing and keeps it.
    CMovableLabelStat orphan(nullptr);
    Place(orphan, 1, 120, 200);
    orphan.Press(&m_X, &m_Y, &m_Plot, POINT{110, 110});
    orphan.ResetMouseState(nullptr);
    EXPECT_EQ(orphan.IsPressed(), 0);
    CMovableLabel base;
    Place(base, 1, 120, 200);
    base.Press(&m_X, &m_Y, &m_Plot, POINT{110, 110});
    base.Release(nullptr);
    EXPECT_EQ(base.IsPressed(), 1);
    EXPECT_EQ(owner.saves, expected);
}

// The label colour as the picture holds it.
const QColor kMovableLabelOutline(0, 0, 255);

TEST_F(MovableLabelTest, DrawsTheBoxTheTextTheLinkAndTheHandles) {
    Canvas canvas(400, 300);
    // A box above its point: the link runs from the foot (120, 120) to the point (150, 250).
    CMovableLabel below;
    below.Setup(QStringLiteral("a"), QStringLiteral("Peak"), 100, 100, 150, 250, 1, 1, 0);
    ASSERT_EQ(below.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot), 1);
    const int w = below.m_BoxWidth, h = below.m_BoxHeight;
    // A box below its point gets neither line nor marker.
    CMovableLabel above;
    above.Setup(QStringLiteral("b"), QStringLiteral("Peak"), 250, 150, 270, 100, 1, 1, 0);
    above.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot);
    // Pinned to the plot's top, hovered on its box: corner handles there.
    CMovableLabel pinned;
    pinned.Setup(QStringLiteral("c"), QStringLiteral("Top"), 300, 200, 320, 280, 2, 10, 0);
    EXPECT_EQ(pinned.HitTest(&m_X, &m_Y, &m_Plot, POINT{305, 15}), 0);
    int hit = 0;
    EXPECT_EQ(pinned.UpdateHit(&m_X, &m_Y, &m_Plot, POINT{305, 205}, &hit), 1);
    pinned.SetHitState(hit);
    pinned.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot);
    EXPECT_EQ(below.Draw(canvas.dc.get(), nullptr, &m_Y, &m_Plot), 0);
    RECT empty{10, 10, 10, 50};
    EXPECT_EQ(below.Draw(canvas.dc.get(), &m_X, &m_Y, &empty), 0);
    const QImage& image = canvas.Done();
    SaveArtefact(image, "graphs-labels.png");

    // Box outline on its edges, white inside apart from the text, which is dark.
    EXPECT_TRUE(AnyOfColor(image, 100, 110, 100, 110, kMovableLabelOutline));
    EXPECT_TRUE(AnyOfColor(image, 100 + w, 110, 100 + w, 110, kMovableLabelOutline));
    EXPECT_TRUE(AnyOfColor(image, 110, 100, 110, 100, kMovableLabelOutline));
    EXPECT_TRUE(AnyOfColor(image, 110, 100 + h, 110, 100 + h, kMovableLabelOutline));
    EXPECT_TRUE(AnyOfColor(image, 104, 104, 100 + w - 4, 100 + h - 4, Qt::black, 90));
    EXPECT_TRUE(IsWhite(image, 101, 101));
    // The link: the vertical through the point below the elbow, and the marker at the point.
    EXPECT_TRUE(AnyInk(image, 149, 230, 151, 230));
    EXPECT_TRUE(AnyInk(image, 149, 170, 151, 170));
    EXPECT_TRUE(AnyInk(image, 147, 247, 153, 253));
    EXPECT_FALSE(AnyInk(image, 262, 95, 278, 105));
    EXPECT_FALSE(AnyInk(image, 268, 120, 272, 149));
    // The pinned box starts 10 below the plot top, with a handle on its top-left corner.
    EXPECT_TRUE(AnyOfColor(image, 305, 10, 305, 10, kMovableLabelOutline));
    EXPECT_FALSE(AnyInk(image, 300, 198, 316, 215));
    EXPECT_TRUE(AnyInk(image, 296, 6, 299, 9));
    EXPECT_FALSE(AnyInk(image, 96, 96, 99, 99));
}

// A user's label placed near the plot's right end or bottom (as a new label at a cursor there, or
// one stored so) is drawn whole inside the plot, where it is also hit; its stored place is kept.
TEST_F(MovableLabelTest, AUserLabelAtThePlotsEdgeIsDrawnWholeInsideIt) {
    const QString text = QStringLiteral("Bearing noise");
    const auto darkInk = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
        return n;
    };
    // The same label in the plot's middle: all its text.
    Canvas middle(400, 300);
    CMovableLabel free;
    free.Setup(QStringLiteral("m"), text, 150, 120, 160, 200, CMovableLabel::kShowBox,
               CMovableLabel::kUserLabel, 0);
    ASSERT_EQ(free.Draw(middle.dc.get(), &m_X, &m_Y, &m_Plot), 1);
    const int whole = darkInk(middle.Done());
    ASSERT_GT(whole, 20);
    struct Case {
        const char* name;
        double x, y;
    };
    for (const Case& c : {Case{"right", 385, 120}, Case{"bottom", 150, 295}, Case{"corner", 398, 298}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas(400, 300);
        canvas.painter->setClipRect(QRect(0, 0, 400, 300));
        CMovableLabel label;
        label.Setup(QStringLiteral("e"), text, c.x, c.y, c.x, c.y, CMovableLabel::kShowBox,
                    CMovableLabel::kUserLabel, 0);
        ASSERT_EQ(label.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot), 1);
        const QImage& image = canvas.Done();
        SaveArtefact(image, (std::string("graphs-label-at-edge-") + c.name + ".png").c_str());
        EXPECT_GE(darkInk(image), whole - 2) << "the text is cut";
        // The box's outline: its right and bottom edges inside the plot.
        int right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == kMovableLabelOutline) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GT(right, 0);
        EXPECT_LT(right, m_Plot.right);
        EXPECT_LT(bottom, m_Plot.bottom);
        // Hovering over the drawn box hits the label.
        EXPECT_EQ(label.HitTest(&m_X, &m_Y, &m_Plot, POINT{right - 5, bottom - 5}), 1);
        EXPECT_EQ(label.m_TextX, c.x);
        EXPECT_EQ(label.m_TextY, c.y);
    }
}

TEST_F(MovableLabelTest, APlacedBoxOnlyLabelShowsItsLinkWhileHoveredAndElseItsMarker) {
    struct Case {
        int type;
        bool hovered, line, marker;
    };
    // Placed labels (type 5) keep their marker; type 2 shows nothing of the link unhovered,
    // and a user label with the box only never shows its link.
    const Case cases[] = {{5, false, false, true},
                          {5, true, true, true},
                          {2, false, false, false},
                          {2, true, true, true},
                          {1, true, false, false}};
    for (const Case& c : cases) {
        CMovableLabel label;
        label.Setup(QStringLiteral("p"), QStringLiteral("Placed"), 50, 50, 100, 200, 2, c.type, 0);
        label.SetHitState(c.hovered);
        Canvas canvas(400, 300);
        ASSERT_EQ(label.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot), 1);
        const QImage& image = canvas.Done();
        EXPECT_EQ(AnyInk(image, 99, 160, 101, 160), c.line) << c.type << " " << c.hovered;
        EXPECT_EQ(AnyInk(image, 96, 196, 99, 199), c.marker) << c.type << " " << c.hovered;
    }
}

TEST_F(MovableLabelTest, AHoveredMachineLabelTicksItsHarmonicsUpToThePlotEdge) {
    struct Case {
        int harmonics;
        double linkX;
        std::vector<int> ticks, none;
    };
    const Case cases[] = {
        {3, 50, {100, 150, 200}, {250, 300}},
        {0, 50, {100, 150, 200, 250, 300, 350, 400}, {75, 125}},
        {0, 0.75, {2, 150, 384}, {390}},
    };
    for (const Case& c : cases) {
        g_UserGlobalSettings.HarmonicCount = c.harmonics;
        Canvas canvas(420, 320);
        CMovableLabelDynMachine label(nullptr);
        label.Setup(QStringLiteral("m"), QStringLiteral("1x"), 5, 5, c.linkX, 290, 1, 2, 0);
        label.SetHitState(1);
        ASSERT_EQ(label.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot), 1);
        const QImage& image = canvas.Done();
        // Ticks run from the plot's bottom up to a tenth below its top (the box ends above).
        for (int x : c.ticks) {
            EXPECT_TRUE(AnyInk(image, x, 40, x, 46)) << c.harmonics << " at " << x;
            EXPECT_FALSE(AnyInk(image, x, 20, x, 28)) << c.harmonics << " at " << x;
        }
        for (int x : c.none)
            EXPECT_FALSE(AnyInk(image, x, 40, x, 280)) << c.harmonics << " at " << x;
    }
    // Not hovered: no ticks.
    Canvas canvas(420, 320);
    CMovableLabelDynMachine quiet(nullptr);
    quiet.Setup(QStringLiteral("m"), QStringLiteral("1x"), 5, 5, 50, 290, 1, 2, 0);
    EXPECT_EQ(quiet.Draw(canvas.dc.get(), &m_X, &m_Y, &m_Plot), 1);
    EXPECT_FALSE(AnyInk(canvas.Done(), 100, 40, 100, 280));
}

TEST_F(MovableLabelTest, SimpleLabelMarksItsPointAndMeasuresDistances) {
    CSimpleLabel label(3, 4, QStringLiteral("1X"));
    EXPECT_EQ(label.GetType(), kMovableSimpleLabel);
    EXPECT_DOUBLE_EQ(label.DistanceTo(0, 0), 5);
    EXPECT_DOUBLE_EQ(label.DistanceTo(3, 4), 0);
    EXPECT_EQ(label.HitTest(&m_X, &m_Y, &m_Plot, POINT{3, 4}), 0);

    CSimpleLabel placed(50, 60, QStringLiteral("1X"));
    CAreaGraph area;
    area.LayoutPlain(QRect(0, 0, 200, 100), false);
    Canvas canvas(200, 100);
    placed.Draw(canvas.dc.get(), nullptr, &m_X, &m_Y);
    EXPECT_FALSE(AnyInk(canvas.image, 0, 0, 199, 99));
    placed.Draw(canvas.dc.get(), &area, &m_X, &m_Y);
    const QImage& image = canvas.Done();
    // A yellow disc at the point, the text starting 10 pixels right of it.
    EXPECT_TRUE(AnyOfColor(image, 50, 60, 50, 60, QColor(255, 255, 0), 30));
    EXPECT_TRUE(AnyOfColor(image, 60, 54, 75, 66, Qt::black, 90));
    EXPECT_FALSE(AnyInk(image, 55, 40, 59, 48));
}

} // namespace
