#pragma once

#include <json/json.h>

#include <QString>

#include <cstdint>

class CDataCell;
class CZemo4ProInstrument;
class CZemo4InstrumentRoute;
class I_InfoWnd;

namespace k220 {
struct MeasSetup;
}

// Writes the route folder an analyser loads: "script" with one setup record per route item,
// "scriptex" with the bearings, tree paths and limits, and the marker "script.orvex" that
// says the folder is a finished route. The folder is rebuilt from nothing. 1 when everything
// was written, 0 otherwise (the reason in the instrument's messages).
int32_t WriteRouteScript(CZemo4ProInstrument* instrument, CZemo4InstrumentRoute* route, const QString& folder,
                         I_InfoWnd* progress, double fromPercent, double toPercent);

// Takes the limits the route sent for the measurement back into a cell that has none of its
// own (no pack, or a first pack of type 1), and saves the cell; true when it was changed.
bool ApplyScriptLimits(const Json::Value& scriptex, const k220::MeasSetup& setup, CDataCell* cell);
