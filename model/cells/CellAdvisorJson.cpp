// The node of a data cell in the machine description the condition advisor hands its
// language model: what the cell measures and its latest data.
#include "model/cells/CellAdvisorJson.h"

#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellTexts.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <vector>

namespace {

// The most static values the advisor is given, the newest ones.
constexpr size_t kAdvisorValueCount = 20;

// Record and value times are local program times: written as they are stored.
std::string AdvisorTimeText(uint64_t ticks) {
    return CStringToUtf8(FormatFileTimeStrftime(QString::fromUtf16(kAdvisorTimePattern), ticks));
}

// The answer for "no data": an object with an empty "amplitude" array. Plain cells give it as it
// is, and spectrum cells fall back to it.
void WriteBaseRecordJson(Json::Value& out) {
    out = Json::Value(Json::objectValue);
    out["amplitude"] = Json::Value(Json::arrayValue);
}

// The chosen record of a spectrum; false when there is none to give.
bool WriteSpectrumRecordJson(CDataCell& cell, I_Db* db, Json::Value& out,
                             const AdvisorRecordSelection& selection) {
    // Record data goes out only with the CSV setting on, map mode chosen and a database at hand.
    // Every return of false comes before out is written, so the caller can fill in its fallback
    // without clearing anything.
    if (!g_UserGlobalSettings.IsAdvisorCsv() || selection.mode != AdvisorRecordSelection::kUseMap || !db)
        return false;
    int recordId = 0;
    // The map is keyed by the cell's address, so it must have been built from the same cell
    // objects that are written here. An id from the map is used as it is; the last record's id
    // must be above 0.
    if (const auto it = selection.records.find(&cell); it != selection.records.end())
        recordId = it->second;
    else if (!cell.GetLastDynRecordId(recordId) || recordId <= 0)
        return false;
    DynRecordHeader hdr;
    std::vector<DynSample> items;
    if (!db->LoadSpecRecord(&cell, recordId, hdr, items))
        return false;
    out = Json::Value(Json::objectValue);
    out["date_time"] = AdvisorTimeText(hdr.Time);
    // An invalid speed leaves the key out, so a reader can tell an unknown speed from a measured
    // 0.
    if (IsValidNonNegative(hdr.Speed))
        out["speed_hz"] = hdr.Speed;
    out["linestep_hz"] = hdr.DataStep;
    Json::Value lines(Json::arrayValue);
    // Only the line values are listed; their spacing is given once, as "linestep_hz".
    for (const DynSample& item : items)
        lines.append(double(item.value));
    out["lines"] = lines;
    return true;
}

// The newest static values, oldest first; an empty array when there are none or they cannot
// be read.
void WriteStaticValuesJson(CDataCellStatic& cell, Json::Value& out) {
    out = Json::Value(Json::arrayValue);
    std::vector<MeasValue> values;
    if (!cell.GetReportValues(values))
        return;
    // Skips the older values: of 25 values the first 5 are passed over and indices 5 to 24
    // written, while 12 values are all written.
    const size_t first = values.size() > kAdvisorValueCount ? values.size() - kAdvisorValueCount : 0;
    for (size_t i = first; i < values.size(); ++i) {
        const MeasValue& v = values[i];
        Json::Value item(Json::objectValue);
        item["date_time"] = AdvisorTimeText(v.time);
        double amplitude = 0.0;
        GetMeasValueComponent(v, 0, amplitude);
        item["amplitude"] = amplitude;
        // As with spectra, a value without a speed has no "speed_hz" key.
        if (HasMeasValueSpeed(v))
            item["speed_hz"] = v.speed;
        out.append(item);
    }
}

} // namespace

// Writes the type name and unit for every cell, then the settings that belong to its data type.
// The frequency keys differ by type: 8 gives the envelope filter's limits and a range, 7 a lower
// limit and a range, 1 and 9 a lower and an upper limit. Code that reads this JSON must look at
// the type before expecting a key.
bool CDataCell::GetMeasurementInfoJson(Json::Value& out) {
    out = Json::Value(Json::objectValue);
    const int32_t type = GetDataType();
    out["measurement_type"] = CStringToUtf8(GetMeasurementTypeName(type));
    out["unit"] = CStringToUtf8(UnitToText(GetUnit()));
    switch (type) {
    case 8:
        out["freq_min"] = double(GetEnvFreqMin());
        out["freq_max"] = double(GetEnvFreqMax());
        out["freq_unit"] = "Hz";
        out["band_range"] = double(GetBandRange());
        out["band_range_unit"] = "Hz";
        out["lines"] = GetLines();
        out["window_type"] = CStringToUtf8(GetFftWindowText(GetWindowType(0)));
        break;
    case 7:
        out["band_min"] = double(GetFreqMin());
        out["band_range"] = double(GetBandRange());
        out["band_unit"] = "Hz";
        out["lines"] = GetLines();
        out["window_type"] = CStringToUtf8(GetFftWindowText(GetWindowType(0)));
        break;
    case 1:
    case 9:
        out["band_min"] = double(GetFreqMin());
        out["band_max"] = double(GetFreqMax());
        out["band_unit"] = "Hz";
        out["length"] = double(GetDuration());
        // A time waveform has no detection type of its own.
        out["detect_type"] = CStringToUtf8(GetDetectionText(type == 9 ? 0 : GetDetectType()));
        break;
    // Other types are described by their name and unit alone, which still counts as success.
    default:
        break;
    }
    return true;
}

bool CDataCell::GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection) {
    (void)selection;
    WriteBaseRecordJson(out);
    return true;
}

// Gives an array of values where the other two versions give an object. The selection plays no
// part, so the newest values are written whatever its mode.
bool CDataCellStatic::GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection) {
    (void)selection;
    WriteStaticValuesJson(*this, out);
    return true;
}

// A spectrum that cannot be given is not an error: the empty record takes its place and the result
// stays true.
bool CDataCellSpecType::GetRecordJson(Json::Value& out, const AdvisorRecordSelection& selection) {
    if (!WriteSpectrumRecordJson(*this, GetDb(), out, selection))
        WriteBaseRecordJson(out);
    return true;
}

// Builds the cell's node from two parts, "params" from GetMeasurementInfoJson and "data" from
// GetRecordJson. The shape of "data" follows the class of the cell: an empty record, an array of
// static values, or a spectrum record with its lines.
void CDataCell::ToAdvisorJson(Json::Value& out, const AdvisorRecordSelection& selection) {
    out = Json::Value(Json::objectValue);
    out["name"] = CStringToUtf8(GetName());
    out["tree_item_type"] = "measurement";
    Json::Value params;
    GetMeasurementInfoJson(params);
    out["params"] = params;
    Json::Value data;
    GetRecordJson(data, selection);
    out["data"] = data;
}
