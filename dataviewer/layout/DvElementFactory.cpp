/*
 * Turns a layout entry into a new element object: the text of its "class" member picks a row in a
 * shared table, and the constructor in that row is called with the parent and the placement read
 * from the same entry. The table is one function-local static, searched by CreateDvLayoutElement
 * and changed by RegisterDvElementClass. DVILayout calls back in here for the entries of its own
 * content, so nested layouts are built level by level. Changes to the rows take no lock, so
 * registering and creating belong on one thread.
 */
#include "dataviewer/layout/DvElementFactory.h"

#include "dataviewer/layout/DvArrange.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvLayouts.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/polar/DvApsPolar.h"
#include "dataviewer/polar/DvCenterLine.h"
#include "dataviewer/polar/DvOrbit.h"
#include "dataviewer/polar/DvOrdPolar.h"
#include "dataviewer/records/DvGraphSpec.h"
#include "dataviewer/records/DvGraphTime.h"
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/tables/DvOrderTable.h"
#include "dataviewer/tables/DvOrderTableCtrl.h"
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/trends/DvGraphTrend.h"
#include "dataviewer/widgets/DvBarWidget.h"
#include "dataviewer/widgets/DvImageWidget.h"
#include "dataviewer/widgets/DvTextWidgets.h"
#include "dataviewer/widgets/DvTimeWidgets.h"
#include "dataviewer/widgets/DvValueTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "dataviewer/widgets/DvZoomCtrl.h"

#include <utility>

namespace {

// Wraps the construction of T for a table row; T must derive from DVObject and take these two
// arguments, or the row does not compile. The new object comes back as a bare pointer that the
// caller has to own, as DVILayout does with its unique_ptr.
template <class T> DvElementConstructor Make() {
    return
        [](DVObject* parent, const DvPlacement& placement) -> DVObject* { return new T(parent, placement); };
}

// The classes by their "class" text; the widget families add their rows.
std::vector<std::pair<std::string, DvElementConstructor>>& Table() {
    // Built at the first call, so a registration made while static objects are still being
    // constructed already finds these rows.
    static std::vector<std::pair<std::string, DvElementConstructor>> rows{
        {"layout_horizontal", Make<DVLayoutHor>()},
        {"layout_horizontal_ratio", Make<DVLayoutHor_Ratio>()},
        {"layout_vertical", Make<DVLayoutVert>()},
        {"layout_position", Make<DVLayoutPos>()},
        {"graph_empty", Make<DVGraphEmpty>()},
        {"graph_date_time", Make<DVGraphDateTime>()},
        {"graph_text", Make<DVGraphText>()},
        {"graph_meas_time", Make<DVGraphMeasTime>()},
        {"graph_image", Make<DVGraphImage>()},
        {"graph_value", Make<DVGraphValue>()},
        {"graph_one_value", Make<DVGraphOneValue>()},
        {"graph_alarm", Make<DVGraphAlarm>()},
        {"graph_alarm_text", Make<DVGraphAlarmText>()},
        {"graph_value_tbl", Make<DVGraphValueTable>()},
        // records
        {"graph_spec", Make<DVGraphSpec>()},
        {"graph_time", Make<DVGraphTime>()},
        // polar
        {"graph_center_line", Make<DVGraphCenterLine>()},
        {"graph_eccentricity", Make<DVGraphEccentricity>()},
        {"graph_aps_polar", Make<DVGraphAPSPolar>()},
        {"graph_orbit", Make<DVGraphOrbit>()},
        {"graph_ord_polar", Make<DVGraphOrdPolar>()},
        // The trends and their zoom.
        {"graph_trend", Make<DVGraphTrend>()},
        {"graph_ord_trend", Make<DVGraphOrdTrend>()},
        {"graph_zoom_ctrl", Make<DVGraphZoomCtrl>()},
        // bars and tables
        {"graph_bar", Make<DVGraphBar>()},
        {"graph_ord_tbl", Make<DVGraphOrdTbl>()},
        {"graph_ord_tbl_ctrl", Make<DVGraphOrdTblCtrl>()},
        {"graph_bar_tbl", Make<DVGraphBarTbl>()},
    };
    return rows;
}

} // namespace

// A name already in the table keeps its row and gets the new constructor, so names stay unique and
// the last registration wins.
void RegisterDvElementClass(const std::string& className, DvElementConstructor construct) {
    for (auto& row : Table())
        if (row.first == className) {
            row.second = std::move(construct);
            return;
        }
    Table().emplace_back(className, std::move(construct));
}

DVObject* CreateDvLayoutElement(const Json::Value& element, DVObject* parent) {
    if (!parent || !element.isObject())
        return nullptr;
    // The class and the placement in one walk over the element's members.
    using namespace dvkey;
    // Names and keys are matched by position alone: a change to one list needs the same change in
    // the other.
    const auto [name, width, height, x, y, align, valign] =
        DvMembers(element, {kClass, kWidth, kHeight, kX, kY, kAlign, kValign});
    // Tested before asString, which would turn a number into text and throws for an array or an
    // object.
    if (!name->isString())
        return nullptr;
    const std::string className = name->asString();
    // A row with an empty constructor gives null, because calling an empty std::function throws.
    for (const auto& row : Table())
        if (row.first == className)
            return row.second ? row.second(parent, PlacementOf(*width, *height, *x, *y, *align, *valign))
                              : nullptr;
    return nullptr;
}
