// The template picture: the image fitted into the area, the point crosses and their labels
// placed by brightness and overlap, and points dragged with the mouse, probed in the area's
// drawing at computed positions.
#include "tests/dialogs/MachTemplateNodes.h"

#include "controls/GraphStyleSet.h"

#include <QFontMetricsF>
#include <QMouseEvent>

using namespace machtest;

namespace {

using Candidate = Dlg::LabelCandidate;

// The picture of the size, of one colour, with an optional darker block (in picture pixels).
QString Picture(const QString& name, int width, int height, QColor colour = Qt::white, QRect dark = {}) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    if (!dark.isEmpty()) {
        QPainter painter(&picture);
        painter.fillRect(dark, Qt::black);
    }
    const QString path = GetReportTemplatesFolder() + u'/' + name;
    EXPECT_TRUE(picture.save(path));
    return path;
}

void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
void Press(QWidget* area, QPoint at) {
    Send(area, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
void Move(QWidget* area, QPoint at) {
    Send(area, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
void Release(QWidget* area, QPoint at) {
    Send(area, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Pixels darker than the half transparent picture can be: the crosses and the labels.
int MachTemplatePictureInkIn(const QImage& image, QRect rect) {
    int ink = 0;
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
    }
    return ink;
}

bool Near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

Candidate C(char tag, int left, int top, int right, int bottom, int score) {
    return {left, top, right, bottom, score, QString(QLatin1Char(tag))};
}

// Candidates offered to the label placement and the tag it must choose.
struct LabelCase {
    const char* what;
    std::vector<Candidate> candidates;
    char chosen;
};
template <size_t N>
void ExpectChosen(const Dlg& dialog, const LabelCase (&cases)[N], const std::vector<Candidate>& placed) {
    for (const LabelCase& c : cases)
        EXPECT_EQ(dialog.ChooseLabelPlace("P", c.candidates, placed).tag, QString(QLatin1Char(c.chosen)))
            << c.what;
}

class PictureTest : public MachTemplateFixture {
protected:
    // The template "Plan" over the picture, shown in an area of 400 x 300 pixels; the drive
    // runs on the dialog.
    void Show(const QString& picture, const std::vector<Node>& nodes,
              const std::function<void(Dlg&)>& drive) {
        WriteTemplate(QStringLiteral("Plan.json"), TemplateJson(QStringLiteral("Plan"), picture, nodes));
        Run([&](Dlg& dialog) {
            SelectTemplate(dialog, QStringLiteral("Plan"));
            ASSERT_NE(dialog.GetCurrentTemplate(), nullptr);
            dialog.GetPictureArea()->resize(400, 300);
            dialog.DrawPicture();
            ASSERT_EQ(dialog.GetAreaImage().size(), QSize(400, 300));
            drive(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
    }
    static QColor At(const Dlg& dialog, QPoint p) { return dialog.GetAreaImage().pixelColor(p); }
    static MachineReport::Item* PointOf(Dlg& dialog, int index) {
        return dialog.GetCurrentTemplate()->m_Root.CollectPoints()[size_t(index)];
    }
};

TEST_F(PictureTest, ImageIsFittedIntoTheAreaAndTheCrossSitsAtThePoint) {
    struct Case {
        int width, height;
        QRect image;
    };
    // Wider than the area, taller than the area, and of the area's own aspect.
    const Case cases[] = {{800, 300, QRect(0, 75, 400, 150)},
                          {300, 600, QRect(125, 0, 150, 300)},
                          {800, 600, QRect(0, 0, 400, 300)}};
    const QColor colour(40, 120, 220);
    // Drawn with alpha 128 over white.
    const QColor half(40 + (255 - 40) * 127 / 255, 120 + (255 - 120) * 127 / 255,
                      255 - (255 - 220) * 128 / 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const QString picture = Picture(QStringLiteral("p%1.png").arg(c.width), c.width, c.height, colour);
        Show(picture, {Point("Centre", 0.5, 0.5)}, [&](Dlg& dialog) {
            EXPECT_EQ(dialog.GetImageRect(), c.image);
            const QPoint cross(c.image.left() + c.image.width() / 2, c.image.top() + c.image.height() / 2);
            for (const QPoint& arm : {QPoint(0, 0), QPoint(-4, 0), QPoint(4, 0), QPoint(0, -4), QPoint(0, 4)})
                EXPECT_EQ(At(dialog, cross + arm), QColor(Qt::black));
            // The cross ends 5 pixels out.
            EXPECT_NE(At(dialog, cross + QPoint(7, 0)), QColor(Qt::black));
            const QPoint inside = c.image.topLeft() + QPoint(3, 3);
            EXPECT_TRUE(Near(At(dialog, inside), half)) << At(dialog, inside).name().toStdString();
            if (c.image.top() > 0) {
                EXPECT_EQ(At(dialog, QPoint(50, c.image.top() - 1)), QColor(Qt::white));
                EXPECT_TRUE(Near(At(dialog, QPoint(50, c.image.top())), half));
            }
            if (c.image.left() > 0) {
                EXPECT_EQ(At(dialog, QPoint(c.image.left() - 1, 50)), QColor(Qt::white));
            }
            if (c.width == 800 && c.height == 300)
                dialog.GetAreaImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/mach-template-fit.png"));
        });
    }
}

TEST_F(PictureTest, PictureThatDoesNotLoadLeavesTheAreaWhiteWithNothingToHit) {
    Show(GetReportTemplatesFolder() + QStringLiteral("/missing.png"), {Point("Lost", 0.5, 0.5)},
         [&](Dlg& dialog) {
             const QImage& area = dialog.GetAreaImage();
             for (int y = 0; y < area.height(); y += 7) {
                 for (int x = 0; x < area.width(); x += 7)
                     ASSERT_EQ(area.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
             }
             Press(dialog.GetPictureArea(), QPoint(200, 150));
             EXPECT_EQ(dialog.GetDraggedPoint(), nullptr);
             Release(dialog.GetPictureArea(), QPoint(200, 150));
         });
}

TEST_F(PictureTest, LabelTakesTheFirstOfEqualScoresThatFitsInTheArea) {
    const QString picture = Picture(QStringLiteral("white.png"), 400, 300);
    Show(picture, {}, [&](Dlg& dialog) {
        const LabelCase cases[] = {
            {"equal scores",
             {C('T', 10, 10, 50, 30, 5), C('B', 10, 40, 50, 60, 5), C('L', 0, 20, 40, 40, 5),
              C('R', 60, 20, 100, 40, 5)},
             'T'},
            {"T above the area",
             {C('T', 10, -5, 50, 15, 5), C('B', 10, 40, 50, 60, 5), C('L', 0, 20, 40, 40, 5),
              C('R', 60, 20, 100, 40, 5)},
             'B'},
            {"only L and R inside",
             {C('T', 10, -5, 50, 15, 5), C('B', 10, 290, 50, 310, 5), C('L', 0, 20, 40, 40, 5),
              C('R', 60, 20, 100, 40, 5)},
             'L'},
            {"brightest",
             {C('T', 10, 10, 50, 30, 5), C('B', 10, 40, 50, 60, 5), C('L', 0, 20, 40, 40, 9),
              C('R', 60, 20, 100, 40, 5)},
             'L'},
            // A point at the right edge: its brightest place leaves the area on the right.
            {"right edge",
             {C('T', 372, 130, 402, 150, 5), C('B', 370, 160, 400, 180, 4), C('L', 354, 142, 384, 162, 3),
              C('R', 392, 142, 422, 162, 99)},
             'B'},
            {"all outside",
             {C('T', -10, -5, 30, 15, 5), C('B', -10, 290, 30, 310, 9), C('L', -30, 20, 10, 40, 9),
              C('R', 380, 20, 420, 40, 9)},
             'T'},
        };
        ExpectChosen(dialog, cases, {});
    });
}

TEST_F(PictureTest, LabelCoversAnotherOnlyWhenEveryPlaceInsideCoversAndThenTheLeast) {
    const QString picture = Picture(QStringLiteral("white.png"), 400, 300);
    Show(picture, {}, [&](Dlg& dialog) {
        const std::vector<Candidate> placed{C('B', 100, 100, 160, 120, 0)};
        const LabelCase cases[] = {
            // T covers the placed label and scores highest: the free B is taken.
            {"free before covering",
             {C('T', 100, 90, 160, 110, 99), C('B', 100, 130, 160, 150, 1), C('L', 50, 105, 110, 125, 50),
              C('R', 150, 105, 210, 125, 50)},
             'B'},
            // The only free place lies outside the area: the smallest overlap wins (R: 5 x 10).
            {"least overlap",
             {C('T', 100, 90, 160, 110, 99), C('B', 100, 290, 160, 310, 99), C('L', 60, 105, 110, 125, 50),
              C('R', 155, 110, 215, 130, 1)},
             'R'},
            // Equal overlaps keep the score order.
            {"equal overlaps",
             {C('T', 100, 90, 160, 110, 9), C('B', 100, 110, 160, 130, 10), C('L', 60, 95, 140, 130, 0),
              C('R', 120, 100, 210, 120, 0)},
             'B'},
            // Of two free places, the first that lies far from the placed label.
            {"far before near",
             {C('T', 170, 100, 230, 120, 9), C('B', 300, 200, 360, 220, 8), C('L', 40, 100, 95, 120, 7),
              C('R', 100, 280, 160, 300, 6)},
             'B'},
            // All free ones near it: the first free one.
            {"all near",
             {C('T', 170, 100, 230, 120, 9), C('B', 100, 125, 160, 145, 8), C('L', 40, 100, 95, 120, 7),
              C('R', 100, 80, 160, 95, 6)},
             'T'},
        };
        ExpectChosen(dialog, cases, placed);
    });
}

// The scores come from what is drawn: the arms of the cross darken T, B and L, a dark block
// on the right sends the label below, and a second point's label keeps off the first one's.
TEST_F(PictureTest, LabelsTakeTheBrightestPlaceOfWhatIsDrawn) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(20);
    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, QStringLiteral("Pump"));
    const int w = int(text.width()), h = int(text.height());
    // Picture pixels are area pixels here (400 x 300 into 400 x 300). The regions keep clear
    // of the cross, whose arms end 5 pixels out, and of the other labels' places.
    const auto right = [&](QPoint cross) {
        return QRect(cross.x() + 7, cross.y() - h / 2 + 4, w - 4, h - 8);
    };
    const auto below = [&](QPoint cross) {
        return QRect(cross.x() - w / 2 + 2, cross.y() + h / 2 + 4, w / 2 - 4, 8);
    };
    const auto left = [&](QPoint cross) {
        return QRect(cross.x() - w + 2, cross.y() - h / 2 + 4, w / 2 - 4, h / 2 - 4);
    };
    const auto above = [&](QPoint cross) {
        return QRect(cross.x() - w / 2 + 4, cross.y() - h - 1, w / 2 - 4, h - 8);
    };
    const QPoint first(200, 150), second(200, 160);

    const QString white = Picture(QStringLiteral("white.png"), 400, 300);
    Show(white, {Point("Pump", 0.5, 0.5)}, [&](Dlg& dialog) {
        EXPECT_GT(MachTemplatePictureInkIn(dialog.GetAreaImage(), right(first)), 10);
        EXPECT_EQ(MachTemplatePictureInkIn(dialog.GetAreaImage(), below(first)), 0);
        EXPECT_EQ(MachTemplatePictureInkIn(dialog.GetAreaImage(), above(first)), 0);
        EXPECT_EQ(MachTemplatePictureInkIn(dialog.GetAreaImage(), left(first)), 0);
    });
    // Half transparent, the block is grey: darker than white, lighter than ink.
    const QString darkRight =
        Picture(QStringLiteral("dark.png"), 400, 300, Qt::white, QRect(232, 136, 50, 30));
    Show(darkRight, {Point("Pump", 0.5, 0.5)}, [&](Dlg& dialog) {
        EXPECT_GT(MachTemplatePictureInkIn(dialog.GetAreaImage(), below(first)), 10);
        EXPECT_EQ(MachTemplatePictureInkIn(dialog.GetAreaImage(), right(first)), 0);
        EXPECT_EQ(MachTemplatePictureInkIn(dialog.GetAreaImage(), left(first)), 0);
        dialog.GetAreaImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/mach-template-dark-right.png"));
    });
    Show(white, {Point("Pump", 0.5, 0.5), Point("Pump", 0.5, 160.0 / 300)}, [&](Dlg& dialog) {
        const QImage& area = dialog.GetAreaImage();
        EXPECT_GT(MachTemplatePictureInkIn(area, right(first)), 10);
        EXPECT_GT(MachTemplatePictureInkIn(area, below(second)), 10);
        area.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/mach-template-two-labels.png"));
    });
}

TEST_F(PictureTest, PressTakesTheNearestPointWithin50Pixels) {
    const QString picture = Picture(QStringLiteral("wide.png"), 800, 300);
    // Crosses at (200, 150) and (240, 150).
    Show(picture, {Point("A", 0.5, 0.5), Point("B", 0.6, 0.5, {}, 0)}, [&](Dlg& dialog) {
        struct Case {
            QPoint press;
            int point; // -1 for none
        };
        const Case cases[] = {{{200, 150}, 0}, {{220, 150}, 0},  {{221, 150}, 1}, {{240, 150}, 1},
                              {{150, 150}, 0}, {{149, 150}, -1}, {{170, 130}, 0}, {{170, 129}, -1},
                              {{290, 150}, 1}, {{291, 150}, -1}, {{240, 200}, 1}, {{240, 201}, -1}};
        for (const Case& c : cases) {
            Press(dialog.GetPictureArea(), c.press);
            MachineReport::Item* expected = c.point < 0 ? nullptr : PointOf(dialog, c.point);
            EXPECT_EQ(dialog.GetDraggedPoint(), expected) << c.press.x() << "," << c.press.y();
            Release(dialog.GetPictureArea(), c.press);
            EXPECT_EQ(dialog.GetDraggedPoint(), nullptr);
        }
        EXPECT_DOUBLE_EQ(PointOf(dialog, 0)->m_X, 0.5);
        EXPECT_DOUBLE_EQ(PointOf(dialog, 1)->m_X, 0.6);
    });
}

TEST_F(PictureTest, DraggingMovesThePointRelativeToTheImage) {
    const QString picture = Picture(QStringLiteral("wide.png"), 800, 300, QColor(40, 120, 220));
    Show(picture, {Point("A", 0.5, 0.5)}, [&](Dlg& dialog) {
        QWidget* area = dialog.GetPictureArea();
        MachineReport::Item* point = PointOf(dialog, 0);
        const QColor cursor = QColorFromColorRef(g_GraphStyleSet.clrCursor);
        const QColor band = QColorFromColorRef(g_GraphStyleSet.clrBand);

        // Press and release without a move, and a move outside the inner area only.
        Press(area, QPoint(200, 150));
        Release(area, QPoint(200, 150));
        Press(area, QPoint(200, 150));
        Move(area, QPoint(2, 150));
        Move(area, QPoint(200, 296));
        Release(area, QPoint(200, 296));
        EXPECT_DOUBLE_EQ(point->m_X, 0.5);
        EXPECT_DOUBLE_EQ(point->m_Y, 0.5);

        // While dragging, the circle follows the pointer over the last complete drawing.
        Press(area, QPoint(203, 152));
        ASSERT_EQ(dialog.GetDraggedPoint(), point);
        Move(area, QPoint(300, 200));
        EXPECT_EQ(At(dialog, QPoint(300, 200)), band);
        EXPECT_EQ(At(dialog, QPoint(300, 195)), cursor);
        EXPECT_EQ(At(dialog, QPoint(295, 200)), cursor);
        EXPECT_EQ(At(dialog, QPoint(200, 150)), QColor(Qt::black));
        dialog.GetAreaImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/mach-template-drag.png"));
        // Into the white margin above the image: the earlier circle is gone.
        Move(area, QPoint(100, 40));
        EXPECT_EQ(At(dialog, QPoint(100, 40)), band);
        EXPECT_NE(At(dialog, QPoint(300, 200)), band);
        Release(area, QPoint(100, 40));
        EXPECT_EQ(dialog.GetDraggedPoint(), nullptr);
        EXPECT_DOUBLE_EQ(point->m_X, 100.0 / 400.0);
        EXPECT_DOUBLE_EQ(point->m_Y, (40.0 - 75.0) / 150.0);
        // Redrawn at its new place, the circle gone.
        EXPECT_EQ(At(dialog, QPoint(100, 40)), QColor(Qt::black));
        EXPECT_NE(At(dialog, QPoint(200, 150)), QColor(Qt::black));
        EXPECT_EQ(At(dialog, QPoint(104, 40)), QColor(Qt::black));
        EXPECT_NE(At(dialog, QPoint(100, 46)), band);
    });
}

// A drop that would compute -1 or less would read back as a group: it stops at -0.99.
TEST_F(PictureTest, DropFarIntoTheMarginStaysAPoint) {
    // 400 x 40 drawn at (0, 130) to (400, 170).
    const QString picture = Picture(QStringLiteral("strip.png"), 400, 40, QColor(40, 120, 220));
    Show(picture, {Point("A", 0.5, 0.5), Point("B", 0.25, 0.5)}, [&](Dlg& dialog) {
        QWidget* area = dialog.GetPictureArea();
        ASSERT_EQ(dialog.GetImageRect(), QRect(0, 130, 400, 40));
        Press(area, QPoint(200, 150));
        Move(area, QPoint(200, 70));
        Release(area, QPoint(200, 70));
        EXPECT_DOUBLE_EQ(PointOf(dialog, 0)->m_X, 0.5);
        EXPECT_DOUBLE_EQ(PointOf(dialog, 0)->m_Y, -0.99);
        // -0.75 is kept as computed.
        Press(area, QPoint(100, 150));
        Move(area, QPoint(100, 100));
        Release(area, QPoint(100, 100));
        EXPECT_DOUBLE_EQ(PointOf(dialog, 1)->m_Y, -0.75);
        // Below the image, above 1.
        Press(area, QPoint(100, 100));
        Move(area, QPoint(100, 250));
        Release(area, QPoint(100, 250));
        EXPECT_DOUBLE_EQ(PointOf(dialog, 1)->m_Y, 3.0);
        Click(&dialog, platform::ui::IDOK);
    });
    // Written at Close, the points read back as points.
    const auto report = MachineReport::LoadFromFile(InTemplates(QStringLiteral("Plan.json")));
    ASSERT_NE(report, nullptr);
    const std::vector<MachineReport::Item*> points = report->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0]->m_Y, -0.99);
    EXPECT_DOUBLE_EQ(points[1]->m_Y, 3.0);
}

TEST(CaptureDcRegionTest, CopiesTheRectangleClippedToTheImage) {
    QImage dc(40, 30, QImage::Format_ARGB32_Premultiplied);
    dc.fill(Qt::white);
    dc.setPixelColor(10, 5, Qt::red);
    const QImage inside = CaptureDcRegion(dc, QRect(10, 5, 8, 6));
    ASSERT_EQ(inside.size(), QSize(8, 6));
    EXPECT_EQ(inside.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(CaptureDcRegion(dc, QRect(30, 20, 20, 20)).size(), QSize(10, 10));
    EXPECT_TRUE(CaptureDcRegion(dc, QRect(50, 50, 5, 5)).isNull());
    EXPECT_TRUE(CaptureDcRegion(dc, QRect()).isNull());
}

} // namespace
