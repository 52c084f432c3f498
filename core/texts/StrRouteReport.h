#pragma once

#include "core/StrSection.h"

// Section "RouteReport": the reasons written into the report of a route transfer.
// clang-format off
#define STR_ROUTE_REPORT_TEXTS(X)                                           \
    X(machine_not_found, "machine not found")                               \
    X(measpoint_not_found, "meas. point not found")                         \
    X(machine_not_running, "machine not running")                           \
    X(unknown_instrument, "unknown instrument")                             \
    X(cant_use_meas_in_instrfmt_route, "can't use measurement in %s route") \
    X(meastypefmt_measured_already, "meas type %s is measured already")     \
    X(not_valid_instrfmt_measurement, "not valid %s measurement")           \
    X(tree_idfmt_notfound, "tree %d was not found")                         \
    X(tree_namefmt_notfound, "tree '%s' was not found")                     \
    X(cant_open_tree, "can't open tree")                                    \
    X(not_to_route_flag_set, "transfer to route flag not set")              \
    X(interval_not_expired, "route interval not expired")                   \
    X(alarm_ok, "alarm OK")                                                 \
    X(fmt_datacell_not_found, "datacell %d(%s) not found")                  \
    X(datacellcantbemeasuredinroute, "datacell can't be measured in route") \
    X(bumptestpointnotsupported, "bump test point is not supported")
// clang-format on

class strRouteReport : public CStrSection {
public:
    strRouteReport();

    STR_ROUTE_REPORT_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strRouteReport g_strRouteReport;
