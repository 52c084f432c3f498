// The sample plant the build installs, copied into the test's folder, shown through a layout of
// ours: nested horizontal, vertical and position layouts, a style file, a logo we draw, texts,
// the date-time and the measurement time of pump P2's cells, found through the pane's tree.
#include "dataviewer/layout/DvLayouts.h"
#include "dataviewer/widgets/DvImageWidget.h"
#include "dataviewer/widgets/DvTimeWidgets.h"

#include "core/DateTimeText.h"
#include "tests/dataviewer/DvTabSupport.h"

#include <QPainter>

using namespace dvtab;

namespace {

// A round blue logo with a magenta surround, which the image widget leaves out.
void DrawLogo(const QString& path) {
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 255));
    QPainter painter(&logo);
    painter.setBrush(QColor(0, 90, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(30, 0, 60, 60));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(52, 15, 16, 30));
    painter.end();
    ASSERT_TRUE(logo.save(path, "PNG"));
}

// The station's plan under the position layout: grey pipes on a dark ground, drawn unscaled.
void DrawPlan(const QString& path) {
    QImage plan(300, 160, QImage::Format_RGB32);
    plan.fill(QColor(30, 30, 30));
    QPainter painter(&plan);
    painter.setPen(QPen(QColor(110, 110, 110), 6));
    painter.drawLine(10, 80, 290, 80);
    painter.drawLine(150, 10, 150, 150);
    painter.setBrush(QColor(70, 70, 70));
    painter.drawRect(QRect(120, 55, 60, 50));
    painter.end();
    ASSERT_TRUE(plan.save(path, "PNG"));
}

TEST(DvPlantLayout, TheSamplePlantsPumpStation) {
    SamplePlant plant;
    DrawLogo(plant.folder.file(QStringLiteral("logo.png")));
    DrawPlan(plant.folder.file(QStringLiteral("plan.png")));
    plant.Open({"plant.json", "plant-style.json"}, 960, 560);
    {
        DvLayoutTab* tab = plant.OpenTab("plant.json");
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->GetTitle(), QStringLiteral("Pump station"));
        ASSERT_NE(tab->GetRootElement(), nullptr);
        // The style file's black page around the dashboard.
        EXPECT_EQ(tab->GetBackgroundColor(), 0u);

        // Pump P2's newest reading: the cells' last measurement, 30 November 2026.
        const std::vector<DVGraphMeasTime*> times = WidgetsOf<DVGraphMeasTime>(tab->GetRootElement());
        ASSERT_EQ(times.size(), 2u);
        SYSTEMTIME newest = MsToSystemTime(times[0]->GetNewestTime());
        EXPECT_EQ(newest.wYear, 2026);
        EXPECT_EQ(newest.wMonth, 11);
        EXPECT_EQ(newest.wDay, 30);
        EXPECT_EQ(times[0]->GetShownText(),
                  QStringLiteral("Pump P2\n") + FormatMsTime(times[0]->GetNewestTime(), false));
        EXPECT_NE(times[1]->GetShownText(), QStringLiteral("-"));
        const std::vector<DVGraphImage*> images = WidgetsOf<DVGraphImage>(tab->GetRootElement());
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NE(images[0]->GetImage(), nullptr);

        const QImage picture = tab->grab().toImage();
        dvtest::SaveArtefact(tab, QStringLiteral("plant-layout"));
        // The logo's blue inside the image widget, its magenta left out.
        auto* logo = images[0];
        const QRect logoArea(logo->mapTo(tab, QPoint(0, 0)), logo->size());
        EXPECT_GT(CountColor(picture, logoArea, qRgb(0, 90, 160)), 500);
        EXPECT_EQ(CountColor(picture, picture.rect(), qRgb(255, 0, 255)), 0);
        // The widget backgrounds of the style file, the page black between them.
        auto* meas = times[0];
        const QPoint inMeas = meas->mapTo(tab, QPoint(4, meas->height() - 4));
        EXPECT_EQ(picture.pixel(inMeas) & 0xFFFFFF, qRgb(245, 245, 240) & 0xFFFFFF);
        EXPECT_EQ(picture.pixel(tab->width() / 2, 0) & 0xFFFFFF, 0x5A5A5Au); // the page's border
        EXPECT_EQ(picture.pixel(tab->width() / 2, 1) & 0xFFFFFF, 0u);
    }
}

// Without its pictures the layout names each missing file where the picture would be, in the
// text colour of the widget and of the layout's page.
TEST(DvPlantLayout, ALayoutWithoutItsPicturesNamesThem) {
    SamplePlant plant;
    plant.Open({"plant.json", "plant-style.json"}, 960, 560);
    DvLayoutTab* tab = plant.OpenTab("plant.json");
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->GetRootElement(), nullptr);
    const std::vector<DVGraphImage*> images = WidgetsOf<DVGraphImage>(tab->GetRootElement());
    const std::vector<DVLayoutPos*> plans = WidgetsOf<DVLayoutPos>(tab->GetRootElement());
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(images[0]->GetMissingPath(), plant.folder.file(QStringLiteral("logo.png")));
    EXPECT_EQ(plans[0]->GetMissingImage(), plant.folder.file(QStringLiteral("plan.png")));

    const QImage picture = tab->grab().toImage();
    dvtest::SaveArtefact(tab, QStringLiteral("plant-layout-missing-pictures"));
    // Ink of another colour than the widget's own ground inside the logo's place, and in the
    // plan's corner of the position layout (the picture's offset 10, 10 inside its border).
    auto inkIn = [&](QWidget* w, const QRect& local) {
        const QRect area(w->mapTo(tab, local.topLeft()), local.size());
        const QRgb ground = picture.pixel(area.topLeft()) & 0xFFFFFF;
        return area.width() * area.height() - CountColor(picture, area, ground);
    };
    QWidget* logo = images[0];
    EXPECT_GT(inkIn(logo, QRect(4, 4, logo->width() - 8, logo->height() - 8)), 100);
    QWidget* plan = plans[0];
    EXPECT_GT(inkIn(plan, QRect(12, 12, plan->width() - 24, 56)), 100);
}

} // namespace
