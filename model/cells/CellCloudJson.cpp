// The measurement definitions and readings a cell sends to the cloud workspace. Every
// member name and text is part of the service's wire format.
#include "model/cells/CellCloudJson.h"

#include "core/StringUtils.h"
#include "database/I_Db.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellUnits.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/MeasValue.h"
#include "model/tree/MeasValueJson.h"
#include "settings/UserGlobalSettings.h"

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Six hours; used for cells that have no regulator of their own.
constexpr int32_t kDefaultSaveIntervalSec = 21600;
// Reading times count in steps of 100 ns; this turns their differences into seconds.
constexpr int64_t kTicksPerSecond = 10000000;

// The cloud's name of a cell type; null for the types the cloud does not know.
const char* CloudMeasureType(int32_t dataType) {
    // A type missing here gets no measureType member and sends no readings. GetParametersJson
    // switches over the same numbers, so a new type usually needs a case in both.
    switch (dataType) {
    case 1:
        return "overall";
    case 2:
        return "overallDmd";
    case 4:
        return "dc";
    case 6:
        return "speed";
    case 14:
        return "amplphase";
    case 48:
        return "vfdbearing";
    default:
        return nullptr;
    }
}

std::string SignalComponentToJsonText(int32_t component) {
    switch (component) {
    case 0:
        return "both";
    case 1:
        return "ac";
    case 2:
        return "dc";
    default:
        return {};
    }
}

// The limits the cloud is sent: those of the first pack when it is a machine-group or a
// threshold pack.
bool GetCloudLimitSource(const CDataCell& cell, I_Db* db, LimitThresholdSet& out) {
    // Only the first pack decides; a usable pack behind it is not looked at. Threshold packs are
    // collected in the cell's measured unit, the one GetParametersJson names as "unit".
    std::vector<LimitsPackPtr> packs;
    cell.GetLimitPacks(packs, true);
    if (packs.empty() || !packs.front())
        return false;
    switch (packs.front()->type) {
    case LIMIT_PACK_MACHINE_GROUP:
        return cell.GetMachineGroupLimits(out);
    case LIMIT_PACK_THRESHOLD:
        return CollectPackThresholds(packs.front().get(), cell.GetUnit(), 0, &out, db);
    default:
        return false;
    }
}

int32_t GetSaveIntervalSec(const CDataCell& cell) {
    // The clone belongs to this function and is freed on return.
    const std::unique_ptr<XmlRegulator> regulator(cell.CloneOwnRegulator());
    return regulator ? regulator->saveIntervalSec : kDefaultSaveIntervalSec;
}

} // namespace

std::string AverageTypeToJsonText(int32_t averaging) {
    switch (averaging) {
    case 0:
        return "unknown";
    case 1:
        return "linear";
    case 2:
        return "peakhold";
    case 3:
        return "min";
    case 4:
        return "max";
    case 5:
        return "median";
    case 6:
        return "timesynchro";
    default:
        return {};
    }
}

std::string DetectTypeToJsonText(int32_t detection) {
    // Numbers without a case, 0 and 7 among them, give an empty text; the member is then still
    // written, as "".
    switch (detection) {
    case 1:
        return "rms";
    case 2:
        return "true0P";
    case 3:
        return "truepp";
    case 4:
        return "crest";
    case 5:
        return "kurtosis";
    case 6:
        return "avg";
    case 8:
        return "scaled0p";
    case 9:
        return "scaledpp";
    default:
        return {};
    }
}

void WriteAveragingJson(int32_t averaging, int32_t count, Json::Value& object) {
    object["averageType"] = AverageTypeToJsonText(averaging);
    // At least one average is reported: 0 and 1 both give 1, while 5 stays 5.
    object["averagesCount"] = count < 2 ? 1 : count;
}

void CDataCell::WriteMeasurementNodeJson(Json::Value& node) {
    node["type"] = "measurement";
    node["name"] = CStringToUtf8(GetName());
    node["sortOrder"] = GetSortId();
    node["orvexId"] = GetId();
    // One value serves all three parts: the getters here reset it to an empty object before
    // filling it, and the assignment to the node copies it.
    Json::Value part;
    GetSavingConditionsJson(part);
    node["savingConditions"] = part;
    GetParametersJson(part);
    node["parameters"] = part;
    GetLimitsJson(part);
    node["limits"] = part;
}

bool CDataCell::GetMeasurementJson(Json::Value& out) {
    out = Json::Value();
    WriteMeasurementNodeJson(out);
    if (const char* type = CloudMeasureType(GetDataType()))
        out["measureType"] = type;
    return true;
}

bool CDataCellStatic::GetMeasurementJson(Json::Value& out) {
    // Has to come first, since the base method clears out and would wipe a measureKind set
    // earlier.
    CDataCell::GetMeasurementJson(out);
    out["measureKind"] = "static";
    return true;
}

bool CDataCell::GetSavingConditionsJson(Json::Value& out) {
    // An explicit object makes the member appear as {} and not as null.
    out = Json::Value(Json::objectValue);
    return true;
}

bool CDataCell::GetParametersJson(Json::Value& out) {
    out = Json::Value(Json::objectValue);
    out["unit"] = GetCloudUnitName(GetUnit());
    // Types without a case send the unit alone.
    switch (GetDataType()) {
    case 1:
        out["trigControl"] = GetTrigControl() == 2;
        out["trigCount"] = GetTrigCount();
        out["freqMinHz"] = double(GetFreqMin());
        out["freqMaxHz"] = double(GetFreqMax());
        // The stored seconds: the service reads this member as they are.
        out["durationMs"] = double(GetDuration());
        out["detectType"] = DetectTypeToJsonText(GetDetectType());
        WriteAveragingJson(GetValueAverageType(), GetAveragesCount(), out);
        break;
    case 2:
        // Type 2 takes its band and detection from the Env settings, where type 1 uses the plain
        // ones.
        out["freqMinHz"] = double(GetEnvFreqMin());
        out["freqMaxHz"] = double(GetEnvFreqMax());
        out["durationMs"] = double(GetDuration());
        out["detectType"] = DetectTypeToJsonText(GetEnvDetectType());
        out["signalComponent"] = SignalComponentToJsonText(GetSignalComponent());
        WriteAveragingJson(GetValueAverageType(), GetAveragesCount(), out);
        break;
    case 4:
    case 6:
        WriteAveragingJson(GetValueAverageType(), GetAveragesCount(), out);
        break;
    case 14:
        out["freqMaxHz"] = double(GetTrackFreqMax());
        // Any value other than 1 is sent as "order".
        out["frequencyType"] = GetFrequencyType() == 1 ? "frequency" : "order";
        out["frequencyValue"] = GetFrequencyValue();
        out["resolutionFactor"] = GetResolutionFactor();
        // Type 14 averages by its Spec setting; the other types here use the value average.
        WriteAveragingJson(GetSpecAverageType(), GetAveragesCount(), out);
        break;
    case 48:
        out["freqMinHz"] = double(GetVfdFreqMin());
        out["freqMaxHz"] = double(GetVfdFreqMax());
        WriteAveragingJson(GetValueAverageType(), GetAveragesCount(), out);
        break;
    default:
        break;
    }
    return true;
}

bool CDataCell::GetLimitsJson(Json::Value& out) {
    out = Json::Value(Json::objectValue);
    return true;
}

bool CDataCellStatic::GetLimitsJson(Json::Value& out) {
    // Set before the checks, so every early return below still delivers a valid, empty object.
    // Missing limits are no error: the result is true and "items" is absent.
    out = Json::Value(Json::objectValue);
    if (!IsSingleValue() || !m_pDb)
        return true;
    const std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
    // With a single level, first and last would be the same and "ok" could not be told from
    // "danger".
    if (levels.size() < 2)
        return true;
    LimitThresholdSet limits;
    // n thresholds divide the scale into n + 1 zones, each with one level id. The size check keeps
    // levelIds[i] in range for the loop, which runs up to and including n.
    if (!GetCloudLimitSource(*this, m_pDb, limits) || limits.thresholds.empty() ||
        limits.levelIds.size() != limits.thresholds.size() + 1)
        return true;
    const size_t n = limits.thresholds.size();
    Json::Value items(Json::arrayValue);
    // Zone i lies between thresholds i - 1 and i; the lowest has no "min", the highest no "max".
    // Thresholds 2, 5 and 8 with the levels ok, warning, warning, danger give three items: ok up
    // to 2, warning from 2 to 8, danger from 8.
    for (size_t i = 0; i <= n; ++i) {
        const int32_t id = limits.levelIds[i];
        Json::Value item(Json::objectValue);
        item["level"] = id == levels.front().Id ? "ok" : id == levels.back().Id ? "danger" : "warning";
        if (i > 0)
            item["min"] = limits.thresholds[i - 1];
        if (i < n)
            item["max"] = limits.thresholds[i];
        // Several middle levels all read "warning", so neighbouring zones can share a text; they
        // become one item that keeps its "min" and takes the later "max".
        if (!items.empty() && items[items.size() - 1]["level"] == item["level"]) {
            // The service takes the merged item's "max" as it comes, a null one included.
            items[items.size() - 1]["max"] = item.get("max", Json::Value());
            continue;
        }
        items.append(item);
    }
    out["items"] = items;
    return true;
}

bool CDataCell::GetValuesJson(int32_t maxCount, Json::Value& out) {
    (void)maxCount;
    (void)out;
    return false;
}

bool CDataCellCloudStatic::GetValuesJson(int32_t maxCount, Json::Value& out) {
    const int32_t type = GetDataType();
    std::vector<MeasValue> values;
    // These early returns leave out untouched.
    if (!CloudMeasureType(type) || !GetReportValues(values))
        return false;
    const int64_t interval = GetSaveIntervalSec(*this);
    const int32_t keepAll = g_UserGlobalSettings.GetCloudDeleteMaxCount();
    // With a limit of 100, 99 values are all taken, while 100 or more are thinned to the save
    // interval.
    const bool takeEvery = int64_t(values.size()) < int64_t(keepAll);
    std::deque<Json::Value> queue;
    // Points into values, which must not change while the loop runs.
    const MeasValue* lastTaken = nullptr;
    for (const MeasValue& v : values) {
        if (lastTaken && !takeEvery) {
            // Measured from the last reading taken, not from the neighbour: hourly values at an
            // interval of 21600 s leave those at 0, 6 and 12 hours. The absolute difference works
            // for either time order, and part seconds are cut off.
            const int64_t seconds = std::llabs(int64_t(v.time) - int64_t(lastTaken->time)) / kTicksPerSecond;
            if (seconds < interval)
                continue;
        }
        lastTaken = &v;
        Json::Value reading;
        if (type == 14)
            MakeAmplitudePhaseReadingJson(reading, v);
        else
            MakeValueReadingJson(reading, v);
        queue.push_back(std::move(reading));
        // Drops the oldest entry in list order, so the last maxCount readings remain: of five
        // taken with maxCount 3, the final three. A maxCount of 0 empties the queue and the method
        // returns false.
        if (int64_t(queue.size()) > int64_t(maxCount))
            queue.pop_front();
    }
    out = Json::Value(Json::arrayValue);
    for (Json::Value& reading : queue)
        out.append(std::move(reading));
    return !out.empty();
}
