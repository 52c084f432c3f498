// The density window over the compressor casing's overall velocity in the build's sample
// database, in its waterfall view with the settings of a first start (the newest record first).
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "controls/AxisNote.h"
#include "controls/GraphStyleSet.h"
#include "graphs/density/GraphDensity.h"
#include "graphs/density/GraphDensityWaterfall.h"
#include "graphs/density/GraphWnd_Density.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingDensityWnd = timefamily_test::RecordingWnd<GraphWnd_Density>;

class SamplePlantDensityWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingDensityWnd> {};

// At the sizes a 1024 x 700 window gives it (its child maximised, beside the tree pane, at a
// child's first size): the front record stands on the vertical axis, nothing of the records
// left of it; every label of the logarithmic percent axis reads as its note says ("0.2" .. "5"
// below 10) and is drawn whole beside the axis; the "%" title lies whole inside the picture.
TEST_F(SamplePlantDensityWndTest, TheWaterfallsRecordsStandRightOfItsPercentAxis) {
    auto* cell = dynamic_cast<CDataCell*>(
        Item({"Air handling", "Compressor C1", "Casing DE H", "Overall velocity density"}));
    ASSERT_NE(cell, nullptr);
    for (const QSize size : {QSize(1000, 540), QSize(740, 540), QSize(600, 380)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        RecordingDensityWnd* w = ShowWindow(params, m_Db.get(), QRect(QPoint(0, 0), size));
        Command(GraphWnd_Density::ID_VIEW_WATERFALL);
        CGraphDensityWaterfall* painter = w->waterfallPainter;
        ASSERT_NE(painter, nullptr);
        Idle();
        graphwnd_test::SaveArtefact(w->grab().toImage(),
                                    QStringLiteral("graphs-density-sample-plant-waterfall-%1x%2.png")
                                        .arg(size.width())
                                        .arg(size.height()));
        QImage picture = painter_test::DisplayImage(*painter);
        const RecordLayoutList& layout = painter->GetRecordLayout();
        ASSERT_GT(layout.Count(), 2);
        ASSERT_EQ(painter->GetYKind(), 2);
        const platform::ui::RECT front = layout.Entries().front().rect;
        const QRect plot = painter->GetArea().GetGraphRect();
        EXPECT_EQ(front.left, plot.left());
        EXPECT_NEAR(front.bottom, plot.bottom(), 1);

        // Nothing of any record's outline left of the axis line.
        const QColor signal = painter_test::ToQColor(painter_test::kSignal);
        EXPECT_FALSE(painter_test::AnyColorIn(picture, QRect(0, 0, front.left, picture.height()), signal))
            << "a record drawn over the axis at " << front.left;

        // The labels as the painter forms them, each with its ink inside its box beside the axis.
        AxisNoteList xNotes, yNotes;
        CScale xs, ys;
        painter->GetXScale(&xs);
        painter->GetYScale(&ys);
        QImage scratch(picture.size(), QImage::Format_RGB32);
        QStringList small;
        {
            QPainter p(&scratch);
            platform::ui::Dc dc(p);
            density_draw::CalculateDensityNotes(&dc, &xs, &ys, layout.Entries().front().transformX.get(),
                                                layout.Entries().front().transformY.get(),
                                                painter->GetXKind(), painter->GetYKind(), xNotes, yNotes,
                                                painter->GetArea());
        }
        const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
        for (const AxisNote& note : yNotes.notes) {
            if (!note.isVisible)
                continue;
            SCOPED_TRACE(note.text.toStdString());
            if (ys.from <= 0.2 && note.position < front.bottom - 2 && note.text.toDouble() < 10)
                small << note.text;
            const int h = metrics.height();
            const QRect box(front.left - int(0.75 * h) - metrics.horizontalAdvance(note.text) - 2,
                            note.position - h / 2, metrics.horizontalAdvance(note.text) + 3, h);
            EXPECT_GE(box.left(), 0);
            const QRect ink = painter_test::InkBox(picture, box);
            ASSERT_FALSE(ink.isEmpty()) << "no label at " << note.position;
            // The ink's faint edges are not counted.
            EXPECT_GE(ink.width(), metrics.tightBoundingRect(note.text).width() - 3) << "the label is cut";
            EXPECT_FALSE(painter_test::AnyColorIn(picture, box, signal)) << "a record over the label";
        }
        EXPECT_EQ(small, (QStringList{"0.2", "0.5", "1", "2", "5"}));

        // The y title centred on the axis above the front record, whole below the picture's top.
        const QRect percent = metrics.tightBoundingRect(QStringLiteral("%"));
        const QRect ink = painter_test::InkBox(
            picture, QRect(front.left - percent.width(), 0, 2 * percent.width() + 1, front.top - 1));
        ASSERT_FALSE(ink.isEmpty()) << "no title above the axis";
        EXPECT_GT(ink.top(), 0) << "the title is cut at the top";
        EXPECT_GE(ink.height(), percent.height() - 1) << "the title is cut";
        CloseWindows();
    }
}

} // namespace
