// The data cell dialog as the user sees it for one stored spectrum: its Properties page and its
// Route page, saved as pictures and probed at the rows and the tab they should show.
#include "CellDlgTestSupport.h"
#include "CellParamsRowsSupport.h"

#include "dialogs/cell/CellDlgPage.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/cell/DataCellParams.h"
#include "dialogs/cell/DataCellRoute.h"

#include <QTabBar>

namespace {

class CellDlgPictureTest : public celldlg_test::CellDlgFixture {};

bool IsInk(QRgb pixel) {
    return qGray(pixel) < 110;
}

// Dark (text) pixels of the picture inside the widget's rectangle, given in its coordinates.
int InkIn(const QImage& picture, QWidget* dialog, QWidget* widget, const QRect& rect) {
    const QRect area(widget->mapTo(dialog, rect.topLeft()), rect.size());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.rect().contains(x, y) && IsInk(picture.pixel(x, y)))
                ++ink;
    return ink;
}

// The label and the value cells of a row, in the list viewport's coordinates.
QRect CellRect(CPropLB* list, int row, int column) {
    const QModelIndex index = list->model()->index(row, column);
    return list->visualRect(index);
}

QImage Grab(CDataCellDlg& dlg, const QString& name) {
    paramstest::Settle();
    QImage picture = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    return picture;
}

} // namespace

TEST_F(CellDlgPictureTest, PropertiesAndRouteOfOneStoredSpectrum) {
    const cUserGlobalSettings saved = g_UserGlobalSettings;
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    g_UserGlobalSettings.FreqPrec = 5;
    RegisterCellDlgPages();
    const CellPageCreator savedRoute = FindCellDlgPageCreator(CellPageKind::Route);
    RegisterCellDlgPage(CellPageKind::Route, CreateCellRoutePage);
    CDataCell* spectrum = Stored(7);
    ASSERT_NE(spectrum, nullptr);
    auto dlg = Show({spectrum});
    dlg->resize(dlg->sizeHint().expandedTo(dlg->size()));
    QTabBar* tabs = dlg->GetTabs()->GetTabBar();
    ASSERT_GE(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Properties");
    EXPECT_EQ(tabs->tabText(1), "Route");

    // Properties: the rows of a spectrum, each label and value drawn in its cells.
    auto* params = dynamic_cast<CDataCellParams*>(dlg->GetPage(CellPageKind::Params));
    ASSERT_NE(params, nullptr);
    CPropLB* list = params->propList;
    ASSERT_NE(list, nullptr);
    const QImage properties = Grab(*dlg, "cell-dialog-properties");
    for (const QString& label : {QStringLiteral("Quantity"), QStringLiteral("Range[Hz]"),
                                 QStringLiteral("Lines"), QStringLiteral("Avg")}) {
        const int row = paramstest::RowOf(list, label);
        ASSERT_GE(row, 0) << label.toStdString();
        EXPECT_GT(InkIn(properties, dlg.get(), list->viewport(), CellRect(list, row, 0)), 10)
            << label.toStdString();
        EXPECT_GT(InkIn(properties, dlg.get(), list->viewport(), CellRect(list, row, 1)), 10)
            << label.toStdString();
    }
    // Below the last row the list is empty.
    const QRect last = CellRect(list, list->GetRowCount() - 1, 0);
    const QRect below(last.left(), last.bottom() + 4, last.width(), last.height());
    if (below.bottom() < list->viewport()->height()) {
        EXPECT_EQ(InkIn(properties, dlg.get(), list->viewport(), below), 0);
    }
    // The current tab's title is drawn in the tab.
    EXPECT_GT(InkIn(properties, dlg.get(), tabs, tabs->tabRect(0)), 10);

    // Route: its rows in the same way, once its tab is chosen.
    dlg->GetTabs()->SelectPageByTitle(QStringLiteral("Route"));
    auto* route = dynamic_cast<CDataCellRoute*>(dlg->GetPage(CellPageKind::Route));
    ASSERT_NE(route, nullptr);
    CPropLB* routeList = route->GetPropList();
    ASSERT_NE(routeList, nullptr);
    ASSERT_GT(routeList->GetRowCount(), 0);
    const QImage routePicture = Grab(*dlg, "cell-dialog-route");
    EXPECT_TRUE(routeList->isVisible());
    EXPECT_FALSE(list->isVisible());
    for (int row = 0; row < routeList->GetRowCount(); ++row)
        EXPECT_GT(InkIn(routePicture, dlg.get(), routeList->viewport(), CellRect(routeList, row, 0)), 10)
            << row;
    EXPECT_GT(InkIn(routePicture, dlg.get(), tabs, tabs->tabRect(tabs->currentIndex())), 10);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Route");
    dlg.reset();
    RegisterCellDlgPage(CellPageKind::Route, savedRoute);
    g_UserGlobalSettings = saved;
}
