/*
 * Shows one orbit record at a time, replacing m_Values on each load instead of adding to them. A
 * stored load takes the last entry of the record index, a live one copies the samples out of the
 * payload; both end in TakeSamples, which applies probe angles, bearing box and display unit in
 * that order. m_State travels along, and TakeSamples changes it only when the record is empty or
 * does not convert. ReadJson and the live callback both take m_DataLock.
 */
#include "dataviewer/polar/DvOrbit.h"

#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/Dc.h"

#include <algorithm>
#include <cstring>
#include <memory>

using platform::ui::Dc;
using platform::ui::RECT;

bool DVGraphOrbit::ReadJson(const Json::Value& element) {
    std::lock_guard lock(m_DataLock);
    if (!ReadPolarJson(element, IsCellOf<CDataCellOrbit>))
        return false;
    m_State = m_pCell ? DV_STATE_UNDEFINED : DV_STATE_SOURCE_ERROR;
    m_BearingEnabled = 0;
    const Json::Value& bearing = DvMember(element, dvkey::kBearingShape);
    m_BearingColor = DvJsonGetColor(bearing, dvkey::kColor, GetStyleColor());
    m_BearingLineSize = DvReadInt(bearing, dvkey::kLineSize).value_or(GetStylePlotLineSize());
    const Json::Value& offset = DvMember(element, dvkey::kOffset);
    m_DcA = DvReadDouble(offset, dvkey::kDcA).value_or(0);
    m_DcB = DvReadDouble(offset, dvkey::kDcB).value_or(0);
    ReadScaleModeStyle();
    return true;
}

// Appends to m_Values, so the caller has to clear it first. Times count from the start of the
// record: with an interval of 0.5, samples 0, 1 and 2 get 0, 0.5 and 1.
void DVGraphOrbit::TakeSamples(const std::vector<OrbitSample>& samples, double interval,
                               const k220::PhysicalUnit& unit) {
    m_Values.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 3);
        SetRecordTimeMs(v, double(i) * interval);
        SetMeasValueComponent(v, 0, samples[i].x);
        SetMeasValueComponent(v, 1, samples[i].y);
        m_Values.push_back(v);
    }
    m_ValueUnit = unit;
    if (samples.empty())
        m_State = DV_STATE_NO_DATA;
    // The offsets m_DcA and m_DcB are added here, while the values are still in the record's unit;
    // after the unit conversion the same numbers would mean another amount.
    ApplyProbeAngles();
    // Asked for in the record's unit, so that ConvertToDisplayUnit can convert box and values
    // together.
    if (!GetBearingRect(m_pCell, m_ValueUnit, &m_BearingEnabled, &m_BearingX, &m_BearingY, &m_BearingW,
                        &m_BearingH))
        m_BearingEnabled = 0;
    ConvertToDisplayUnit();
    UpdateViews();
}

bool DVGraphOrbit::ReloadFromDatabase() {
    m_State = DV_STATE_UNDEFINED;
    m_Values.clear();
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pCell);
    if (!cell) {
        m_State = DV_STATE_SOURCE_ERROR;
        return true;
    }
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, nullptr, 0, 0) || count == 0 || !index) {
        m_State = DV_STATE_NO_DATA;
        return true;
    }
    DynRecordHeader hdr{};
    std::vector<OrbitSample> samples;
    // The reader refuses a record whose data hold fewer samples than its header says.
    if (!cell->LoadOrbitRecord(index[count - 1].Id, hdr, samples)) {
        m_State = DV_STATE_EMPTY_SOURCE;
        return true;
    }
    TakeSamples(samples, hdr.DataStep, cell->GetUnit());
    // Only an untouched state becomes OK; no data or a wrong unit found by TakeSamples stays.
    if (m_State == DV_STATE_UNDEFINED)
        m_State = DV_STATE_OK;
    return true;
}

int DVGraphOrbit::OnDynDataReady(uint64_t) {
    int result = 0;
    {
        std::lock_guard lock(m_DataLock);
        result = ReadRequestedRecord();
    }
    RequestRoomWhenWider();
    return result;
}

// Takes no lock itself: OnDynDataReady holds m_DataLock for this call and releases it before
// RequestRoomWhenWider.
int DVGraphOrbit::ReadRequestedRecord() {
    m_State = DV_STATE_UNDEFINED;
    m_Values.clear();
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pCell);
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db) {
        m_State = DV_STATE_SOURCE_ERROR;
        return 1;
    }
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, nullptr, 0, 0) || count == 0) {
        m_State = DV_STATE_NO_DATA;
        return 1;
    }
    int32_t code = 0;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    // The reader refuses a payload shorter than the header's count.
    if (!db->GetMeasureNowOrbit(cell, code, hdr, unit, payload)) {
        m_State = DV_STATE_READING_FAILED;
        return 1;
    }
    m_State = OnlineCodeToDataState(code);
    // DV_STATE_ICP_ERROR still delivers samples, which are taken over while m_State keeps the
    // error.
    if (m_State != DV_STATE_OK && m_State != DV_STATE_ICP_ERROR)
        return 1;
    // The samples are the whole items the payload holds, never more than the header's count.
    const size_t n = std::min(payload.size() / sizeof(OrbitSample), size_t(std::max(hdr.ItemCount, 0)));
    // A negative header count is raised to 0 before the cast, so it ends here instead of wrapping
    // to a huge size. With room for 10 samples and a count of 8, n is 8.
    if (n == 0) {
        m_State = DV_STATE_NO_DATA;
        return 0;
    }
    std::vector<OrbitSample> samples(n);
    std::memcpy(samples.data(), payload.data(), n * sizeof(OrbitSample));
    TakeSamples(samples, hdr.DataStep, unit);
    return 1;
}

// Turns probe pairs into x and y in place, so a second call on the same values would turn them
// twice. Without two different angles the pairs stay as read and the offsets are not added.
void DVGraphOrbit::ApplyProbeAngles() {
    double a = 0, b = 0;
    if (!GetProbeAngles(m_pCell, &a, &b) || a == b)
        return;
    for (MeasValue& v : m_Values) {
        double pa = 0, pb = 0;
        GetMeasValueComponent(v, 0, pa);
        GetMeasValueComponent(v, 1, pb);
        double x = 0, y = 0;
        ProbesToXY(pa + m_DcA, pb + m_DcB, a, b, &x, &y);
        SetMeasValueComponent(v, 0, x);
        SetMeasValueComponent(v, 1, y);
    }
}

bool DVGraphOrbit::ConvertToDisplayUnit() {
    const k220::PhysicalUnit unit = GetCellUnit(m_pCell, GetStyleUnitSource());
    if (k220::UnitsEqual(unit, m_ValueUnit))
        return true;
    double k = 1, o = 0;
    // The conversion is looked up before anything changes, so on failure values, box and
    // m_ValueUnit still agree with each other.
    if (!k220::GetUnitConversion(m_ValueUnit, unit, k, o)) {
        m_State = DV_STATE_WRONG_UNIT;
        return false;
    }
    ConvertValuesUnit(m_Values, m_ValueUnit, unit);
    for (double* v : {&m_BearingX, &m_BearingY, &m_BearingW, &m_BearingH})
        *v = k * *v + o;
    m_ValueUnit = unit;
    return true;
}

void DVGraphOrbit::GetBearingBox(double box[4]) const {
    box[0] = m_BearingX;
    box[1] = m_BearingY;
    box[2] = m_BearingW;
    box[3] = m_BearingH;
}

void DVGraphOrbit::DrawPolarLayer(Dc* dc, const RECT& square, const ITransform& tx, const ITransform& ty) {
    // The outline does not depend on the samples and is drawn even when the list is empty.
    if (m_BearingEnabled)
        DrawBearingShape(dc, square, m_BearingX, m_BearingY, m_BearingW, m_BearingH, m_BearingColor,
                         m_BearingLineSize, &tx, &ty);
    if (m_Values.empty())
        return;
    DrawPolyline(dc, XYCurve(tx, ty), GetStyleColor(), GetStylePlotLineSize());
}

void DVGraphOrbit::DrawPolarState(Dc* dc, const RECT& square) {
    // The waiting text shows only for the first seconds of a request.
    if (m_State == DV_STATE_WAITING_REAL_TIME && IsRequestOverdue(3000))
        return;
    DrawStateText(dc, square, m_State);
}
