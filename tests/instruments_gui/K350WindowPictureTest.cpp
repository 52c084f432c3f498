// The K350 window after a download from the simulated collector: the received route and the
// collector's analyser in the list, the route's machines, points and measurements in the
// content list, probed in the window's picture.
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/K350ContentList.h"
#include "instruments/gui/K350InstrumentWnd.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/gui/ProjectsWnd.h"

#include "controls/GraphStyleSet.h"
#include "database/DbList.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Route.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "tests/instruments/support/K350Images.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace k350_window_picture_test {

// The colour at the widget's point in a picture of the window.
QColor PixelOf(const QImage& picture, const QWidget* window, const QWidget* widget, QPoint at) {
    const QPoint p = widget->mapTo(window, at);
    const qreal ratio = picture.devicePixelRatio();
    return picture.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(K350WindowPicture, AReceivedRouteAndTheAnalyserAsTheWindowShowsThem) {
    static const bool once = [] {
        RegisterProjectContentWindows();
        g_FixedGdiSet.Init();
        return true;
    }();
    (void)once;
    testsupport::TempFolder folder;
    routetest::RoutePlant plant(folder.path());
    ASSERT_TRUE(plant.IsOpen());
    CDbList dbs(nullptr);
    plant.GiveTo(dbs);
    SetProgramDbList(&dbs);
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump 3"));
    CBranch* driveEnd = plant.AddPoint(machine, QStringLiteral("Drive end"));
    CBranch* freeEnd = plant.AddPoint(machine, QStringLiteral("Free end"));
    for (CBranch* point : {driveEnd, freeEnd})
        plant.AddCell(point, 1, QStringLiteral("Velocity"), [](CDataCell* c) {
            c->SetUnit(k220::UnitMmPerS);
            c->SetFreqMin(10);
            c->SetFreqMax(1000);
            c->SetDetectType(1);
        });

    platform::SetUsbEventSourceForTesting(-2);
    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    CK350Instrument::ResetAvailabilityProbe();
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    {
        k350test::SimK350 sim(pty, "K350-III");
        // The collector holds the route of the machine, a value on the drive end and one taken
        // off route.
        CK350Instrument builder;
        std::unique_ptr<CInstrumentRoute> made(
            builder.CreateRouteWithParams(QStringLiteral("Weekly"), RouteParams{1, 0, 2}));
        made->AddTreeItems({machine});
        auto* route = static_cast<CK350Route*>(made.get());
        std::vector<uint8_t> image;
        uint32_t estimate = 0;
        route->BuildImage(image, estimate);
        sim.SetRouteMemory(image);
        k350test::DataImageWriter writer;
        ASSERT_FALSE(route->machines.empty());
        const auto& point = route->machines.front()->points.front();
        ASSERT_FALSE(point->active.empty());
        const auto& meas = point->active.front();
        const uint8_t unitByte = uint8_t(meas->GetUnitCode());
        const uint8_t signal = meas->GetSignalType() == 255 ? 0 : meas->GetSignalType();
        writer.Value(0, signal, unitByte, meas->GetMeasCode(), 0x8000 | 45, {}, point->dbItemId);
        writer.Value(0, signal, unitByte, meas->GetMeasCode(), 0x8000 | 17, {});
        sim.SetDataMemory(writer.Image());

        CK350InstrumentWnd wnd;
        ASSERT_TRUE(wnd.CreateFrame());
        wnd.resize(820, 420);
        wnd.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
        ASSERT_TRUE(wnd.RunCommand(ID_INSTR_RECEIVE));
        CProjectList* list = wnd.GetProjectList();
        ASSERT_EQ(list->GetModel()->rowCount(), 2);
        int routeRow = -1;
        int analyserRow = -1;
        for (int row = 0; row < 2; ++row)
            (list->GetModel()->ProjectAt(row)->GetProjectType() == PROJECT_ROUTE ? routeRow : analyserRow) = row;
        ASSERT_GE(routeRow, 0);
        ASSERT_GE(analyserRow, 0);
        EXPECT_EQ(list->GetModel()->ProjectAt(routeRow)->GetName(), QStringLiteral("Weekly"));
        EXPECT_EQ(list->GetModel()->ProjectAt(routeRow)->GetStatus(), PROJECT_STATUS_MEASURED);

        // The route clicked: its content list shows the machine, opened down to the measurements.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->GetModel()->index(routeRow, 0)).center());
        auto* content = dynamic_cast<CK350ContentList*>(wnd.GetProjectsWnd()->GetShownContentWindow());
        ASSERT_NE(content, nullptr);
        ASSERT_GE(content->GetRowCount(), 1);
        content->ExpandItemFully(content->GetRowItem(0));
        QStringList rows;
        for (int row = 0; row < content->GetRowCount(); ++row)
            rows << content->GetRowItem(row)->GetName();
        QCoreApplication::processEvents();
        // The measured velocity under the drive end; a received route keeps only the
        // measurements that took values, so the free end has none.
        EXPECT_EQ(rows, QStringList({"Pump 3", "Drive end", "Velocity", "Free end"}));
        wnd.UpdateToolbar();
        EXPECT_TRUE(wnd.FindToolbarAction(ID_INSTR_STORE)->isEnabled());

        const QImage picture = wnd.grab().toImage();
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/k350-window.png"));

        // The selected route row in the highlight, at the right end of its name cell.
        const QRect name = list->visualRect(list->GetModel()->index(routeRow, 0));
        EXPECT_TRUE(Near(PixelOf(picture, &wnd, list->viewport(), QPoint(name.right() - 3, name.center().y())),
                         list->palette().color(QPalette::Active, QPalette::Highlight), 12));
        // Both rows carry the measured status icon at the centre of the status column.
        const QImage icon = CProjectList::StatusIcon(PROJECT_STATUS_MEASURED).toImage();
        const QColor iconCentre = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        for (int row : {routeRow, analyserRow}) {
            const QRect status = list->visualRect(list->GetModel()->index(row, 2));
            EXPECT_TRUE(Near(PixelOf(picture, &wnd, list->viewport(), status.center()), iconCentre, 24))
                << "row " << row;
        }
        // The content list's rows lie inside the right pane of the window.
        const platform::ui::RECT first = content->GetItemRect(0);
        const QPoint firstRow = content->viewport()->mapTo(&wnd, QPoint(first.left, first.top));
        EXPECT_GT(firstRow.x(), list->viewport()->mapTo(&wnd, QPoint(list->viewport()->width(), 0)).x());
    }
    platform::SetSerialBackend(nullptr);
    platform::SetUsbEventSourceForTesting(-1);
    SetProgramDbList(nullptr);
}

} // namespace k350_window_picture_test
