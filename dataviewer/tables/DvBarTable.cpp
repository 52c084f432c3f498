/*
 * Fills a table with one measured value per static cell and draws each as text and as a bar.
 * ReadTableJson builds the rows; UpdateData then settles the table's unit and detection from the
 * cells before it loads any row, because both loaders check their row against these two. Stored
 * and live values meet in TakeValue, which converts to the table's unit and then looks up the
 * alarm zone. Drawing works from the loaded rows alone, through the overrides for texts, states
 * and bars. DBL_MAX stands for "no value" and a colour of -1 for "no zone" throughout.
 */
#include "dataviewer/tables/DvBarTable.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/widgets/DvLimits.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kLastValues = 5;

// DBL_MAX is left unconverted, because scaling it could turn the "no value" mark into a number
// that passes the later checks for a value below DBL_MAX.
double MainValueIn(const MeasValue& m, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    double value = DBL_MAX;
    if (GetMeasValueComponent(m, 0, value) && value < DBL_MAX && k220::UnitsDiffer(from, to))
        ConvertUnitValue(value, from, to);
    return value;
}

} // namespace

DVGraphBarTbl::DVGraphBarTbl(DVObject* parent, const DvPlacement& placement)
    : DVGraphTable(parent, placement) {
    // Starting scale of 0 to 1 in ten steps of 0.1, held until ReadTableJson calls ReadScale.
    m_Scale = CScale(0, 1);
    m_Step = 0.1;
}

bool DVGraphBarTbl::ReadJson(const Json::Value& element) {
    return ReadWidgetJson(element, [this](const Json::Value& e) { return ReadTableJson(e); });
}

bool DVGraphBarTbl::ReadTableJson(const Json::Value& element) {
    // Cleared before the root is checked, so a failed read leaves an empty table and not the rows
    // of an earlier one.
    m_Rows.clear();
    auto* getter = dynamic_cast<DVICellGetter*>(GetRoot());
    if (!getter)
        return false;
    const Json::Value& rows = DvMember(element, dvkey::kRow);
    if (rows.isArray())
        for (const Json::Value& entry : rows) {
            if (!entry.isObject())
                continue;
            DVValueItem row;
            // A missing id is looked up as -1. A cell that is not static is treated like a missing
            // one, but its row stays with its name, so the table still shows where a source is
            // lacking.
            CDataCell* cell = getter->GetCellById(DvReadInt(entry, dvkey::kCellId).value_or(-1));
            row.cell = dynamic_cast<CDataCellStatic*>(cell) ? cell : nullptr;
            row.name = DvReadText(entry, dvkey::kName).value_or(QString());
            row.state = row.cell ? DV_STATE_UNDEFINED : DV_STATE_EMPTY_SOURCE;
            m_Rows.push_back(row);
        }
    m_NameHeader = DvReadText(element, dvkey::kColName).value_or(QString());
    m_ValueHeader = DvReadText(element, dvkey::kColValue).value_or(QString());
    m_LimitHeader = DvReadText(element, dvkey::kColLimit).value_or(QString());
    m_ScaleTitle = DvReadText(element, dvkey::kColScale).value_or(QString());
    ReadScale(element);
    m_NameFraction = ReadColumnFraction(element, dvkey::kColNameWidth);
    m_ValueFraction = ReadColumnFraction(element, dvkey::kColValueWidth);
    m_LimitFraction = ReadColumnFraction(element, dvkey::kColLimitWidth);
    return true;
}

// A fraction of 0 hides the column. The configured width stays in m_LimitFraction, so switching
// the style back on restores it.
double DVGraphBarTbl::GetLimitFraction() const {
    return GetStyleDispLimitValue() ? m_LimitFraction : 0;
}

int DVGraphBarTbl::UpdateData(bool force) {
    if (HasNewData(force)) {
        SetReadState(kReading);
        const DvTimeInterval interval = GetStyleTimeInterval();
        // The first pass fixes what the second one compares against. The unit comes from the first
        // row with a cell, the detection from the first cell whose type is not 0. With types 0, 2
        // and 3, m_Detection becomes 2 and m_AllDetect false: the third row is then refused with
        // DV_STATE_WRONG_DETECT, while the first is accepted.
        m_Unit = ::kUndefinedUnit;
        m_Detection = 0;
        m_AllDetect = true;
        bool first = true;
        for (const DVValueItem& row : m_Rows) {
            if (!row.cell)
                continue;
            if (first)
                m_Unit = GetCellUnit(row.cell, GetStyleUnitSource());
            first = false;
            const int d = row.cell->GetWidebandDetectType();
            if (m_Detection == 0)
                m_Detection = d;
            if (d == 0)
                m_AllDetect = false;
        }
        const bool live = GetStyleDataSource() == 2;
        for (DVValueItem& row : m_Rows) {
            if (!row.cell)
                row.state = DV_STATE_SOURCE_ERROR;
            else if (live)
                LoadValueLive(row, interval);
            else
                LoadValueFromDb(row, interval);
        }
        // Must follow the loading loop, since the alarm state is taken from the rows' new results.
        SetAlarmState(DvItemsAlarmState(m_Rows));
    }
    SetReadState(kReady);
    return 1;
}

double DVGraphBarTbl::GetDataTime() {
    return DvItemsDataTime(*this, m_Rows);
}

// Needs row.value and row.unit already set, as the limits are converted to the row's unit before
// the comparison. When nothing evaluates, the row keeps the DBL_MAX limit and the -1 colour its
// loader put there, which show as "-" and as the style's colour.
void DVGraphBarTbl::EvaluateZone(DVValueItem& row) const {
    if (!GetStyleDispAlarmColor() && !GetStyleDispLimitValue())
        return;
    DVLimits limits;
    if (!limits.LoadFromCell(row.cell))
        return;
    limits.ConvertToUnit(row.unit);
    double limit = DBL_MAX;
    COLORREF color = 0;
    int severity = 0;
    if (limits.EvaluateValue(row.value, limit, color, severity)) {
        row.limitValue = limit;
        row.color = int(color);
        row.severity = severity;
    }
}

bool DVGraphBarTbl::TakesUnitAndDetection(DVValueItem& row, const k220::PhysicalUnit& unit) const {
    if (!UnitsCompatible(unit, m_Unit, false)) {
        row.state = DV_STATE_WRONG_UNIT;
        return false;
    }
    // Type 0 fits a table of any detection; only a different non-zero type is refused.
    const int d = row.cell->GetWidebandDetectType();
    if (d != 0 && d != m_Detection) {
        row.state = DV_STATE_WRONG_DETECT;
        return false;
    }
    return true;
}

void DVGraphBarTbl::TakeValue(DVValueItem& row, const MeasValue& m, const k220::PhysicalUnit& from,
                              const DvTimeInterval& interval, double graceMs) const {
    row.time = GetRecordTimeMs(m);
    // Only an anchored interval limits the age. The test comes before the value is stored, so a
    // row that is too old keeps DBL_MAX and shows "-" with its "no data" state.
    if (interval.anchored && row.time < GetLocalTimeMs() + graceMs - GetIntervalSpanMs(interval)) {
        row.state = DV_STATE_NO_DATA;
        return;
    }
    row.value = MainValueIn(m, from, m_Unit);
    row.unit = m_Unit;
    EvaluateZone(row);
    row.state = DV_STATE_OK;
}

bool DVGraphBarTbl::LoadValueFromDb(DVValueItem& row, const DvTimeInterval& interval) {
    // Everything shown is reset first, so no early return can leave the previous value beside a
    // new error. DV_STATE_UNKNOWN_ERROR is also the result when the select below fails, as that
    // path sets no state of its own.
    row.value = DBL_MAX;
    row.state = DV_STATE_UNKNOWN_ERROR;
    row.color = -1;
    row.limitValue = DBL_MAX;
    row.time = DBL_MAX;
    row.unit = ::kUndefinedUnit;
    if (!row.cell) {
        row.state = DV_STATE_EMPTY_SOURCE;
        return false;
    }
    const k220::PhysicalUnit cellUnit = row.cell->GetUnit();
    if (!TakesUnitAndDetection(row, cellUnit))
        return false;
    std::vector<MeasValue> values;
    if (!row.cell->SelectStaticValues(values, kLastValues, 1, 0))
        return false;
    // An empty selection counts as a successful read: the result is true, and only the state tells
    // that there was nothing to show.
    if (values.empty()) {
        row.state = DV_STATE_NO_DATA;
        return true;
    }
    // Only the last selected value is used, which relies on the selection ending with the newest
    // one.
    TakeValue(row, values.back(), cellUnit, interval, 0);
    return true;
}

bool DVGraphBarTbl::LoadValueLive(DVValueItem& row, const DvTimeInterval& interval) {
    row.value = DBL_MAX;
    row.color = -1;
    row.limitValue = DBL_MAX;
    row.unit = ::kUndefinedUnit;
    I_Db* db = row.cell ? row.cell->GetDb() : nullptr;
    if (!db) {
        row.state = DV_STATE_EMPTY_SOURCE;
        return false;
    }
    // The first refresh starts the units' live buffers; the next one measures.
    if (!db->AreUnitsStarted()) {
        db->ResetLiveBuffersOnce();
        row.state = DV_STATE_UNKNOWN_ERROR;
        return false;
    }
    int32_t code = 0;
    MeasValue m{};
    k220::PhysicalUnit liveUnit{};
    // The measurement brings its own unit, and that one, not the cell's, is checked and converted
    // from below.
    if (!db->GetMeasureNowValue(row.cell, code, m, liveUnit, nullptr)) {
        row.state = DV_STATE_READING_FAILED;
        return false;
    }
    row.state = OnlineCodeToDataState(code);
    // With other codes the row shows the translated state and no value. The result is still true,
    // because the request itself was answered.
    if (row.state != DV_STATE_OK && row.state != DV_STATE_ICP_ERROR)
        return true;
    if (!TakesUnitAndDetection(row, liveUnit))
        return false;
    // A live value may be a minute older than the interval's span.
    TakeValue(row, m, liveUnit, interval, 60000);
    return true;
}

QString DVGraphBarTbl::GetHeaderText(Column column) const {
    switch (column) {
    case kNameColumn:
        return m_NameHeader;
    case kValueColumn:
        if (k220::IsUnitUndefined(m_Unit))
            return m_ValueHeader;
        // The detection is named only when every cell has one; otherwise 0 is passed, since the
        // label would not hold for the cells without a type.
        return m_ValueHeader + QLatin1Char('\n') +
               FormatUnitLabel(m_Unit, m_AllDetect ? m_Detection : 0, true);
    case kLimitColumn:
        return m_LimitHeader;
    }
    return {};
}

QString DVGraphBarTbl::GetCellText(int index, Column column) const {
    // The index is not checked, so callers must stay below GetRowCount.
    const DVValueItem& row = m_Rows[size_t(index)];
    switch (column) {
    case kNameColumn:
        return row.name;
    case kValueColumn:
        return row.value < DBL_MAX ? FormatNumber(row.value) : QStringLiteral("-");
    case kLimitColumn:
        return row.limitValue < DBL_MAX ? FormatNumber(row.limitValue) : QStringLiteral("-");
    }
    return {};
}

bool DVGraphBarTbl::RowAllowsBars(int index) const {
    const DVValueItem& row = m_Rows[size_t(index)];
    return row.state == DV_STATE_OK || row.state == DV_STATE_ICP_ERROR ||
           (row.state == DV_STATE_WAITING_REAL_TIME && row.value < DBL_MAX);
}

void DVGraphBarTbl::DrawRowBars(platform::ui::Dc* dc, int index, const RECT& s) {
    const DVValueItem& row = m_Rows[size_t(index)];
    if (row.state != DV_STATE_OK)
        return;
    // The bar spans from zero to the value in either direction. With zero at pixel 100, a value at
    // 40 fills 40 to 101 and one at 160 fills 100 to 161. The added pixel keeps a value of exactly
    // zero visible, as 100 to 101. Both ends are clipped to the strip, and a bar wholly outside it
    // is dropped by the test below.
    const int xv = row.value < DBL_MAX ? RoundToInt(m_Transform.Transform(row.value)) : s.left;
    const int x0 = RoundToInt(m_Transform.Transform(0));
    const int left = std::max(std::min(x0, xv), s.left);
    const int right = std::min(std::max(x0, xv) + 1, s.right);
    if (left >= right)
        return;
    FillRectColor(dc, {left, s.top + 1, right, s.bottom - 1},
                  row.color != -1 ? COLORREF(row.color) : GetStyleColor(), false);
}

void DVGraphBarTbl::DrawScaleHeaderExtras(platform::ui::Dc* dc, const RECT& r, int, int, int h0) {
    // Zero goes through the same transform as the bars, so the tick lines up with the edge they
    // start from.
    if (GetStyleAlwaysDispZeroX() && GetFont())
        DrawScaleTick(dc, r, RoundToInt(m_Transform.Transform(0)), FormatNumber(0), h0);
    DrawTextAligned(dc, m_ScaleTitle, {(r.left + r.right) / 2, r.top + h0}, GetStyleColor(), GetFont(), 2, 1,
                    false, nullptr);
}

int DVGraphBarTbl::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    DrawTable(dc, *area);
    return 1;
}
