// The sample plant's records through a layout of ours: pump P2's envelope spectrum with its
// bearing's outer-race line, an acceleration waveform with its spectrum, and compressor C1's
// orbit, centre line, run-up order vectors and 1x amplitude-phase values.
#include "dataviewer/polar/DvApsPolar.h"
#include "dataviewer/polar/DvCenterLine.h"
#include "dataviewer/polar/DvOrbit.h"
#include "dataviewer/polar/DvOrdPolar.h"
#include "dataviewer/records/DvGraphSpec.h"
#include "dataviewer/records/DvGraphTime.h"
#include "dataviewer/records/DvRecordPlot.h"

#include "database/DbRecords.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvPolarTestSupport.h"
#include "tests/dataviewer/DvTabSupport.h"

#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace dvtab;

namespace {

class Sink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

constexpr double kBpfoOrders = 3.58; // the pump bearing's outer-race defect frequency
constexpr QRgb kPlotFill = 0xFFFFFFE0;
constexpr QRgb kMarker = 0xFFC80000;

template <class T> T* WidgetOf(DVObject* root) {
    std::vector<DVObject*> nodes;
    root->CollectDescendants(nodes);
    for (DVObject* node : nodes)
        if (auto* w = dynamic_cast<T*>(node))
            return w;
    return nullptr;
}

// The bounding box of the plot fill within the rectangle.
QRect FillBox(const QImage& image, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixel(x, y) == kPlotFill)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(DvPlantRecords, TheSamplePlantsRecordsAndVectors) {
    testsupport::TempFolder folder;
    const QString dbPath = folder.file(QStringLiteral("plant.vxb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), dbPath));
    ASSERT_TRUE(QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_DV_DATA_DIR "/plant-records.json"),
                            folder.file(QStringLiteral("plant-records.json"))));

    SetSchemaPauseFunction([](int) {});
    Sink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    int code = 1;
    ASSERT_TRUE(db.SetDatabaseFile(dbPath));
    ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
    TestTreeHost host;
    host.tree.root = db.GetTreeRoot();
    // The sample's centre-line cell reads the journal's two probes, as its orbit cell does: the
    // sensors at 45 and 135 degrees, at the two-probe point's positions 2 and 3.
    CDataCell* centreLine = db.FindCell(78);
    ASSERT_NE(centreLine, nullptr);
    EXPECT_EQ(centreLine->GetName(), QStringLiteral("Shaft centre line"));
    EXPECT_EQ(centreLine->GetSensorPosition(0), 2);
    EXPECT_EQ(centreLine->GetSensorPosition(1), 3);
    RegisterDataViewerPages();
    {
        QWidget window;
        window.resize(1200, 720);
        auto* pane = new CGraphPane(&window, &db, nullptr);
        pane->SetTreeHost(&host);
        pane->setGeometry(window.rect());
        window.show();
        QApplication::processEvents();
        auto* tab = dynamic_cast<DvLayoutTab*>(pane->GetTabCtrl()->CreateLayoutPage(
            folder.file(QStringLiteral("plant-records.json")), -1, true));
        ASSERT_NE(tab, nullptr);
        pane->GetTabCtrl()->ActivatePage(tab);
        DVObject* root = tab->GetRootElement();
        ASSERT_NE(root, nullptr);
        auto* spec = WidgetOf<DVGraphSpec>(root);
        auto* time = WidgetOf<DVGraphTime>(root);
        auto* orbit = WidgetOf<DVGraphOrbit>(root);
        auto* line = WidgetOf<DVGraphCenterLine>(root);
        auto* order = WidgetOf<DVGraphOrdPolar>(root);
        auto* aps = WidgetOf<DVGraphAPSPolar>(root);
        ASSERT_TRUE(spec && time && orbit && line && order && aps);
        // The tab reads its widgets when it is shown.
        auto allRead = [&] {
            return spec->GetDataState() == DV_STATE_OK && time->GetData().spectrum.state == DV_STATE_OK &&
                   orbit->GetDataState() == DV_STATE_OK && line->GetDataState() == DV_STATE_OK &&
                   order->GetDataState() == DV_STATE_OK && aps->GetDataState() == DV_STATE_OK;
        };
        (void)QTest::qWaitFor(allRead, 10000);
        EXPECT_EQ(spec->GetDataState(), DV_STATE_OK);
        EXPECT_EQ(time->GetData().signal.state, DV_STATE_OK);
        EXPECT_EQ(time->GetData().spectrum.state, DV_STATE_OK);
        EXPECT_EQ(orbit->GetDataState(), DV_STATE_OK);
        EXPECT_EQ(line->GetDataState(), DV_STATE_OK);
        EXPECT_EQ(order->GetDataState(), DV_STATE_OK);
        EXPECT_EQ(aps->GetDataState(), DV_STATE_OK);
        ASSERT_TRUE(allRead());
        QApplication::processEvents();
        const QImage picture = tab->grab().toImage().convertToFormat(QImage::Format_RGB32);
        dvtest::SaveArtefact(tab, QStringLiteral("plant-records"));

        // The envelope spectrum's highest line lies at the outer-race frequency of the pump's
        // running speed, and so does the curve's highest pixel.
        auto* cell = dynamic_cast<CDataCellDynamic*>(spec->GetCell());
        ASSERT_NE(cell, nullptr);
        int id = 0;
        DynRecordHeader hdr{};
        ASSERT_TRUE(cell->GetLastRecordId(id));
        ASSERT_TRUE(cell->ReadDynRecordHeader(id, hdr));
        const std::vector<double>& lines = spec->GetLines();
        ASSERT_FALSE(lines.empty());
        const size_t peak = size_t(std::max_element(lines.begin(), lines.end()) - lines.begin());
        const double bpfo = kBpfoOrders * hdr.Speed;
        const CScale axis = spec->GetFrequencyAxis();
        const QRect area(spec->mapTo(tab, QPoint(0, 0)), spec->size());
        const QRect plot = FillBox(picture, area);
        ASSERT_FALSE(plot.isEmpty());
        const double hzPerColumn = (axis.GetMax() - axis.GetFrom()) / (plot.width() - 1);
        EXPECT_NEAR(spec->GetStartFrequency() + double(peak) * spec->GetLineSpacing(), bpfo, hzPerColumn);
        // Below the description's box in the plot's upper corner.
        int top = plot.bottom(), topColumn = -1;
        for (int x = plot.left(); x <= plot.right(); ++x)
            for (int y = plot.top() + plot.height() / 5; y < top; ++y)
                if (qGray(picture.pixel(x, y)) < 100) {
                    top = y;
                    topColumn = x;
                    break;
                }
        const double bpfoColumn = plot.left() + (bpfo - axis.GetFrom()) / hzPerColumn;
        EXPECT_NEAR(topColumn, bpfoColumn, 1.5);

        // The waveform in its two halves, its spectrum computed.
        EXPECT_EQ(time->GetData().displayType, 2);
        EXPECT_EQ(time->GetData().signal.samples.size(), 4096u);
        const QRect timeArea(time->mapTo(tab, QPoint(0, 0)), time->size());
        const QRect upper = FillBox(picture, timeArea.adjusted(0, 0, 0, -timeArea.height() / 2));
        const QRect lower = FillBox(picture, timeArea.adjusted(0, timeArea.height() / 2, 0, 0));
        EXPECT_FALSE(upper.isEmpty());
        EXPECT_FALSE(lower.isEmpty());

        // Compressor C1: the orbit record's samples, the centre line's values, a vector of
        // the run-up's first order from each record of its day, the 1x values.
        EXPECT_EQ(orbit->GetValues().size(), 512u);
        EXPECT_FALSE(line->GetValues().empty());
        EXPECT_EQ(order->GetOrderCode(), 3);
        EXPECT_EQ(order->GetValues().size(), 17u);
        EXPECT_FALSE(aps->GetValues().empty());
        // The newest positions and vectors carry their markers in the plot colour.
        for (DVGraphPolar* w : std::initializer_list<DVGraphPolar*>{line, order, aps}) {
            const MeasValue& newest = w->GetValues().back();
            double xy[2] = {0, 0};
            if (GetMeasValueType(newest) == 2) {
                ASSERT_TRUE(GetMeasValueXY(newest, xy));
            } else {
                GetMeasValueComponent(newest, 0, xy[0]);
                GetMeasValueComponent(newest, 1, xy[1]);
            }
            const QPoint at = w->mapTo(tab, dvtest::PolarPixelOf(*w, xy[0], xy[1]));
            EXPECT_TRUE(dvtest::ColourNear(picture, at.x(), at.y(), kMarker)) << at.x() << "," << at.y();
        }
        // Each polar square's disc in the plot background: most of it, whatever curve and texts
        // cross it (the centre line's path fills much of its own).
        for (DVGraphPolar* w : std::initializer_list<DVGraphPolar*>{orbit, line, order, aps}) {
            const RECT& s = w->GetLastSquare();
            const QPoint centre((s.left + s.right) / 2, (s.top + s.bottom) / 2);
            const int radius = (s.right - s.left) * 2 / 5;
            int inDisc = 0, filled = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > radius * radius)
                        continue;
                    ++inDisc;
                    filled += picture.pixel(w->mapTo(tab, centre + QPoint(dx, dy))) == kPlotFill ? 1 : 0;
                }
            EXPECT_GT(filled, inDisc * 3 / 4)
                << w->mapTo(tab, centre).x() << "," << w->mapTo(tab, centre).y();
        }
    }
    SetLayoutPageFactory({});
    db.StopCloudWorker();
    db.CloseDatabase();
    SetSchemaPauseFunction(nullptr);
}

} // namespace

namespace {

// What a polar widget shows, probed in its own picture: its title's light ink in the title bar,
// the grey ink of the top axis label right of the square's centre, and the plot colour's ink of
// the newest point's marker and label.
struct PolarProbe {
    QRect title;
    QRect topLabel;
    QRect newest;
    int centre = 0;
};

bool Grey(QColor c) {
    return c.red() < 245 && std::abs(c.red() - c.green()) < 12 && c.blue() >= c.red() - 30 &&
           c.blue() <= c.red() + 20;
}

QRect InkBox(const QImage& picture, const QRect& within, const std::function<bool(QColor)>& ink) {
    QRect box;
    const QRect r = within & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ink(picture.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

PolarProbe ProbePolar(DVGraphPolar* widget) {
    auto* w = dynamic_cast<QWidget*>(widget);
    w->repaint();
    const QImage picture = w->grab().toImage();
    PolarProbe probe;
    const QRgb bar = picture.pixel(picture.width() - 3, 1);
    int titleBottom = 1;
    while (titleBottom < picture.height() && picture.pixel(picture.width() - 3, titleBottom) == bar)
        ++titleBottom;
    probe.title = InkBox(picture, QRect(1, 1, picture.width() - 2, titleBottom - 1),
                         [](QColor c) { return c.lightness() > 128; });
    const RECT& s = widget->GetLastSquare();
    probe.centre = (s.left + s.right) / 2;
    const int line = QFontMetrics(widget->GetFont()->GetQFont()).height();
    // Inside the widget's border line.
    probe.topLabel =
        InkBox(picture, QRect(probe.centre + 2, s.top, picture.width() - 4 - probe.centre, 2 * line), Grey);
    probe.newest = InkBox(picture, QRect(0, titleBottom, picture.width(), picture.height()),
                          [](QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; });
    return probe;
}

std::vector<DVGraphPolar*> PolarRow(DvLayoutTab* tab) {
    DVObject* root = tab->GetRootElement();
    return {WidgetOf<DVGraphOrbit>(root), WidgetOf<DVGraphCenterLine>(root), WidgetOf<DVGraphOrdPolar>(root),
            WidgetOf<DVGraphAPSPolar>(root)};
}

bool PolarRowRead(const std::vector<DVGraphPolar*>& row) {
    for (DVGraphPolar* w : row)
        if (!w || w->GetDataState() != DV_STATE_OK || w->GetReadState() != DVIGraph::kReady)
            return false;
    return true;
}

// The panes a 1024 x 700 window leaves beside the tree pane at its half and collapsed: the
// polar row's titles, axis labels and newest points' labels are as whole as in a roomy window,
// clear of the widgets' right edges; what the tab cannot hold across is reached by its scroll
// bar.
TEST(DvPlantRecords, ThePolarRowKeepsItsTitlesAndLabelsWholeBesideTheTreePane) {
    std::vector<PolarProbe> roomy;
    {
        SamplePlant plant;
        plant.Open({"plant-records.json"}, 1200, 720);
        DvLayoutTab* tab = plant.OpenTab("plant-records.json");
        ASSERT_NE(tab, nullptr);
        const std::vector<DVGraphPolar*> row = PolarRow(tab);
        EXPECT_WITHIN_MS(10000, PolarRowRead(row));
        for (DVGraphPolar* w : row)
            roomy.push_back(ProbePolar(w));
        for (const PolarProbe& probe : roomy) {
            ASSERT_FALSE(probe.title.isEmpty());
            ASSERT_FALSE(probe.topLabel.isEmpty());
        }
    }
    for (const int paneWidth : {500, 959}) {
        SCOPED_TRACE(paneWidth);
        SamplePlant plant;
        plant.Open({"plant-records.json"}, paneWidth, 534);
        DvLayoutTab* tab = plant.OpenTab("plant-records.json");
        ASSERT_NE(tab, nullptr);
        const std::vector<DVGraphPolar*> row = PolarRow(tab);
        EXPECT_WITHIN_MS(10000, PolarRowRead(row));
        QApplication::processEvents();
        dvtest::SaveArtefact(tab, QStringLiteral("plant-records-%1x534").arg(paneWidth));
        for (size_t i = 0; i < row.size(); ++i) {
            auto* w = dynamic_cast<QWidget*>(row[i]);
            SCOPED_TRACE(row[i]->GetStyleTitle().toStdString());
            dvtest::SaveArtefact(w, QStringLiteral("plant-records-%1x534-polar-%2").arg(paneWidth).arg(i));
            const PolarProbe probe = ProbePolar(row[i]);
            EXPECT_GE(probe.title.width(), roomy[i].title.width() - 1) << "the title is cut";
            EXPECT_LT(probe.title.right(), w->width() - 3) << "the title reaches the right edge";
            EXPECT_GE(probe.topLabel.right() - probe.centre, roomy[i].topLabel.right() - roomy[i].centre - 1)
                << "the axis label is cut";
            EXPECT_LT(probe.topLabel.right(), w->width() - 3) << "the axis label reaches the right edge";
            if (roomy[i].newest.isEmpty())
                continue;
            EXPECT_GE(probe.newest.width(), roomy[i].newest.width() - 1) << "the newest point's label is cut";
            EXPECT_GT(probe.newest.left(), 1);
            EXPECT_LT(probe.newest.right(), w->width() - 2) << "the newest point's label reaches the edge";
        }
        // What lies right of the tab is reached with its scroll bar at its end.
        QScrollBar* across = ShownTabScrollBar(tab, Qt::Horizontal);
        const auto rightmost = [&] {
            int right = 0;
            for (DVGraphPolar* w : row) {
                auto* widget = dynamic_cast<QWidget*>(w);
                right = std::max(right, widget->mapTo(tab, QPoint(widget->width(), 0)).x());
            }
            return right;
        };
        if (rightmost() <= tab->width())
            continue;
        ASSERT_NE(across, nullptr) << "widgets right of the tab and no scroll bar";
        across->setValue(across->maximum());
        QApplication::processEvents();
        dvtest::SaveArtefact(tab, QStringLiteral("plant-records-%1x534-scrolled").arg(paneWidth));
        EXPECT_LE(rightmost(), tab->width());
    }
}

// A spectrum too narrow for its description's box and its record time on one row puts the time
// below the box, drawn whole there; a wide one keeps both on the top row.
TEST(DvPlantRecords, TheSpectrumsTimeStaysClearOfItsDescription) {
    for (const int width : {260, 320, 700}) {
        SCOPED_TRACE(width);
        SamplePlant plant;
        plant.Open({}, width, 300);
        QFile layout(plant.folder.file(QStringLiteral("spectrum.json")));
        ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
        layout.write(R"json({"type": "layout", "name": "Spectrum", "version": "0.2", "hot_reload": false,
            "graph_prop": {"border_size": 1, "margin": 2, "color": "RGB(0,0,160)",
                           "plot_background_color": "RGB(255,255,224)", "disp_data_source": false},
            "content": [{"class": "layout_vertical", "content": [
                {"class": "graph_spec", "title": "Pump DE H, envelope", "cell_id": 38,
                 "description": "Pump P2", "scale": {"min": 0, "max": 0.5}}]}]})json");
        layout.close();
        DvLayoutTab* tab = plant.OpenTab("spectrum.json");
        ASSERT_NE(tab, nullptr);
        auto* spec = WidgetOf<DVGraphSpec>(tab->GetRootElement());
        ASSERT_NE(spec, nullptr);
        EXPECT_WITHIN_MS(10000, spec->GetDataState() == DV_STATE_OK);
        auto* w = dynamic_cast<QWidget*>(spec);
        w->repaint();
        const QImage picture = w->grab().toImage();
        dvtest::SaveArtefact(w, QStringLiteral("plant-spectrum-%1-legend").arg(width));
        const RECT& l = spec->GetLastPlaces().legend;
        const RECT& t = spec->GetLastPlaces().time;
        const QRect legend(l.left, l.top, l.right - l.left, l.bottom - l.top);
        const QRect time(t.left, t.top, t.right - t.left, t.bottom - t.top);
        ASSERT_FALSE(legend.isEmpty());
        ASSERT_FALSE(time.isEmpty());
        EXPECT_FALSE(legend.intersects(time)) << "the description's box over the time";
        EXPECT_TRUE(picture.rect().contains(time));
        // The box's white fill stands out of the time's box, and the time's ink is in it.
        EXPECT_TRUE(picture.pixelColor(legend.center()) == Qt::white);
        EXPECT_TRUE(InkBox(picture, time, [](QColor c) { return c == Qt::white; }).isEmpty());
        const QRect ink = InkBox(picture, time, [](QColor c) { return qGray(c.rgb()) < 100; });
        EXPECT_GE(ink.width(), time.width() * 3 / 4) << "the time is not drawn whole";
        if (width == 700) {
            EXPECT_LT(time.top(), legend.bottom()) << "a wide plot keeps the time on its top row";
        }
    }
}

// The panes a 1024 x 700 window leaves beside the tree pane: the acceleration's record time
// lies outside its waveform's plot, which the trace fills; no pixel of the orbit's curve lies in
// its centre text's box; the centre line's newest value keeps clear of its axis labels.
TEST(DvPlantRecords, TheRecordsTextsStayClearOfTheirCurves) {
    const auto curveInk = [](QColor c) { return c.blue() > 110 && c.red() < 60 && c.green() < 60; };
    for (const QSize pane :
         {QSize(959, 534), QSize(959, 560), QSize(500, 534), QSize(700, 560), QSize(1019, 640)}) {
        SCOPED_TRACE(pane.width() * 10000 + pane.height());
        SamplePlant plant;
        plant.Open({"plant-records.json"}, pane.width(), pane.height());
        DvLayoutTab* tab = plant.OpenTab("plant-records.json");
        ASSERT_NE(tab, nullptr);
        DVObject* root = tab->GetRootElement();
        auto* time = WidgetOf<DVGraphTime>(root);
        auto* orbit = WidgetOf<DVGraphOrbit>(root);
        auto* line = WidgetOf<DVGraphCenterLine>(root);
        ASSERT_TRUE(time && orbit && line);
        EXPECT_WITHIN_MS(10000, time->GetData().signal.state == DV_STATE_OK &&
                                    orbit->GetDataState() == DV_STATE_OK &&
                                    line->GetDataState() == DV_STATE_OK);
        const auto picture = [](QWidget* w) {
            w->repaint();
            return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto rect = [](const RECT& r) {
            return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        };

        auto* timeWidget = dynamic_cast<QWidget*>(time);
        const QImage timePicture = picture(timeWidget);
        dvtest::SaveArtefact(timeWidget,
                             QStringLiteral("plant-records-%1x%2-time").arg(pane.width()).arg(pane.height()));
        const QRect stamp = rect(time->GetLastSignalPlaces().time);
        ASSERT_FALSE(stamp.isEmpty());
        const QRect waveform =
            FillBox(timePicture, QRect(0, 0, timePicture.width(), timePicture.height() / 2));
        ASSERT_FALSE(waveform.isEmpty());
        EXPECT_FALSE(stamp.intersects(waveform)) << "the record time lies in the waveform's plot";
        EXPECT_FALSE(InkBox(timePicture, stamp, curveInk).isEmpty()) << "the record time is not drawn";
        // No line of the spectrum stands into its record time, which keeps above the plot's axis.
        const QRect spectrumTime = rect(time->GetLastSpectrumPlaces().time);
        ASSERT_FALSE(spectrumTime.isEmpty());
        const QRect spectrum = FillBox(
            timePicture, QRect(0, timePicture.height() / 2, timePicture.width(), timePicture.height() / 2));
        ASSERT_FALSE(spectrum.isEmpty());
        const DVTimeSignalData::Spectrum& lines = time->GetData().spectrum;
        const double fFrom = lines.frequencyRange.GetFrom(), fTo = lines.frequencyRange.GetMax();
        const double vFrom = lines.valueRange.GetFrom(), vTo = lines.valueRange.GetMax();
        ASSERT_TRUE(fTo > fFrom && vTo > vFrom);
        for (size_t i = 0; i < lines.amplitudes.size(); ++i) {
            const double f = lines.firstLine + double(i) * lines.lineSpacing;
            const int x = spectrum.left() + int(std::lround((f - fFrom) / (fTo - fFrom) * spectrum.width()));
            if (x < spectrum.left() || x > spectrum.right() || x < spectrumTime.left() - 1 ||
                x > spectrumTime.right() + 1)
                continue;
            const double top =
                spectrum.bottom() - (lines.amplitudes[i] - vFrom) / (vTo - vFrom) * spectrum.height();
            EXPECT_GT(top, spectrumTime.bottom()) << "the line at " << f << " Hz runs through the time";
        }
        EXPECT_LT(spectrumTime.bottom(), spectrum.bottom()) << "the time lies on the frequency axis";
        EXPECT_TRUE(timePicture.rect().contains(spectrumTime));
        EXPECT_FALSE(InkBox(timePicture, spectrumTime, curveInk).isEmpty()) << "the spectrum's time is not drawn";

        auto* orbitWidget = dynamic_cast<QWidget*>(orbit);
        const QImage orbitPicture = picture(orbitWidget);
        dvtest::SaveArtefact(
            orbitWidget, QStringLiteral("plant-records-%1x%2-orbit").arg(pane.width()).arg(pane.height()));
        ASSERT_GE(orbit->GetLastGridTextBoxes().size(), 3u) << "no centre text";
        const QRect centre = rect(orbit->GetLastGridTextBoxes().front());
        EXPECT_TRUE(InkBox(orbitPicture, centre, curveInk).isEmpty())
            << "the orbit runs through its centre text";
        EXPECT_FALSE(InkBox(orbitPicture, centre, Grey).isEmpty()) << "the centre text is not drawn";
        // Nor through its axis labels, which keep clear of each other.
        const std::vector<RECT>& orbitTexts = orbit->GetLastGridTextBoxes();
        for (size_t i = 1; i < orbitTexts.size(); ++i) {
            const QRect label = rect(orbitTexts[i]);
            EXPECT_TRUE(InkBox(orbitPicture, label, curveInk).isEmpty())
                << "the orbit runs through the label at " << label.left() << "," << label.top();
            EXPECT_FALSE(InkBox(orbitPicture, label, Grey).isEmpty()) << "the label is not drawn";
            for (size_t k = 0; k < i; ++k)
                EXPECT_FALSE(label.intersects(rect(orbitTexts[k]))) << i << " meets " << k;
        }

        auto* lineWidget = dynamic_cast<QWidget*>(line);
        picture(lineWidget);
        dvtest::SaveArtefact(
            lineWidget,
            QStringLiteral("plant-records-%1x%2-centre-line").arg(pane.width()).arg(pane.height()));
        const QRect newest = rect(line->GetLastLatestLabel());
        ASSERT_FALSE(newest.isEmpty());
        for (const RECT& r : line->GetLastGridTextBoxes())
            EXPECT_FALSE(newest.adjusted(-1, -1, 1, 1).intersects(rect(r)))
                << "the newest value meets the label at " << r.left << "," << r.top;

        // The run-up's newest vector's label keeps clear of the ring labels.
        auto* runUp = WidgetOf<DVGraphOrdPolar>(root);
        ASSERT_NE(runUp, nullptr);
        EXPECT_WITHIN_MS(10000, runUp->GetDataState() == DV_STATE_OK &&
                                    runUp->GetReadState() == DVIGraph::kReady);
        auto* runUpWidget = dynamic_cast<QWidget*>(runUp);
        picture(runUpWidget);
        dvtest::SaveArtefact(runUpWidget,
                             QStringLiteral("plant-records-%1x%2-run-up").arg(pane.width()).arg(pane.height()));
        const QRect vector = rect(runUp->GetLastLatestLabel());
        ASSERT_FALSE(vector.isEmpty());
        for (const RECT& r : runUp->GetLastGridTextBoxes())
            EXPECT_FALSE(vector.adjusted(-1, -1, 1, 1).intersects(rect(r)))
                << "the newest vector's label meets the label at " << r.left << "," << r.top;
    }
}

} // namespace
