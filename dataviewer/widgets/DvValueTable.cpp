/*
 * A table that fetches the newest value of each row's cell and shows all values in one common
 * unit. ReadJson takes that unit and the detection from the first row; rows that do not fit them
 * get an error state and show "-". UpdateData reloads from the live reading for style data source
 * 2 and from the database otherwise, and both ways pass through TakesRow and Evaluate. DrawContent
 * only lays out what the last reload left in the rows, where DBL_MAX stands for no value and
 * colour -1 for no zone colour.
 */
#include "dataviewer/widgets/DvValueTable.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/widgets/DvLimits.h"
#include "model/cells/BandQueries.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>

#include <algorithm>

using platform::ui::RECT;

namespace {

constexpr uint32_t kLastValues = 5;

// Works on its own copy of the value and leaves it unchanged when the units are the same.
double ConvertedInto(double value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    if (k220::UnitsDiffer(from, to))
        ConvertUnitValue(value, from, to);
    return value;
}

} // namespace

bool DVGraphValueTable::ReadJson(const Json::Value& element) {
    if (!BeginReadJson(element))
        return false;
    m_Header = DvReadText(element, dvkey::kHeader).value_or(QString());
    // The unit and detection are reset along with the rows, so an element without a row array
    // gives an empty table with nothing left from an earlier read.
    m_Rows.clear();
    m_TableUnit = k220::PhysicalUnit{};
    m_TableDetection = 0;
    const Json::Value& rows = DvMember(element, dvkey::kRow);
    if (!rows.isArray())
        return true;
    auto* getter = dynamic_cast<DVICellGetter*>(GetRoot());
    if (!getter)
        return false;
    const int unitSource = GetStyleUnitSource();
    for (const Json::Value& entry : rows) {
        if (!entry.isObject())
            continue;
        DVValueItem row;
        row.name = DvReadText(entry, dvkey::kName).value_or(QString());
        const Json::Value& id = DvMember(entry, dvkey::kCellId);
        // A missing or non-integer id is looked up as 0. The row is kept even when no cell is
        // found, so its name still appears, with "-" as its value.
        CDataCell* cell = getter->GetCellById(id.isInt() ? id.asInt() : 0);
        // The cast only tests for a static cell; the row stores the plain pointer, or null for
        // another kind of cell.
        row.cell = dynamic_cast<CDataCellStatic*>(cell) ? cell : nullptr;
        row.state = DV_STATE_INITIALIZATION;
        // Has to come before the push_back, since the empty vector is what marks the first row.
        // Entries that are not objects were skipped above and do not count as first.
        if (m_Rows.empty()) {
            m_TableUnit = GetCellUnit(row.cell, unitSource);
            m_TableDetection = GetStaticCellDetect(row.cell, unitSource);
        }
        m_Rows.push_back(row);
    }
    return true;
}

int DVGraphValueTable::UpdateData(bool force) {
    if (HasNewData(force)) {
        SetReadState(kReading);
        update();
        if (GetStyleDataSource() == 2)
            ReloadRealTime();
        else
            ReloadFromDatabase();
        // Taken after the reload because it reads the severities and colours that the reload
        // writes into the rows.
        SetAlarmState(DvItemsAlarmState(m_Rows));
    }
    SetReadState(kReady);
    return 1;
}

double DVGraphValueTable::GetDataTime() {
    return DvItemsDataTime(*this, m_Rows);
}

// The limits are converted into the row's unit before comparing, so row.value and row.unit must
// both be set before this is called.
bool DVGraphValueTable::Evaluate(const DVValueItem& row, double& limit, COLORREF& color, int& severity) {
    DVLimits limits;
    if (!limits.LoadFromCell(row.cell) || !limits.ConvertToUnit(row.unit))
        return false;
    return limits.EvaluateValue(row.value, limit, color, severity);
}

// The value is set to DBL_MAX before any check, so a row that fails here or at a later step of the
// reload shows "-" and not its previous value.
bool DVGraphValueTable::TakesRow(DVValueItem& row) const {
    row.value = DBL_MAX;
    if (!row.cell) {
        row.state = DV_STATE_EMPTY_SOURCE;
        return false;
    }
    if (GetStaticCellDetect(row.cell, GetStyleUnitSource()) != m_TableDetection) {
        row.state = DV_STATE_WRONG_DETECT;
        return false;
    }
    return true;
}

int DVGraphValueTable::ReloadFromDatabase() {
    for (DVValueItem& row : m_Rows) {
        if (!TakesRow(row))
            continue;
        const k220::PhysicalUnit cellUnit = row.cell->GetUnit();
        // Checked before the database is asked, so no select is spent on a row whose value could
        // not be converted.
        if (!UnitsCompatible(cellUnit, m_TableUnit, false)) {
            row.state = DV_STATE_WRONG_UNIT;
            continue;
        }
        std::vector<MeasValue> values;
        // Exactly one record is expected; a failed select and an empty result end in the same
        // state.
        if (!row.cell->SelectStaticValues(values, kLastValues, 1, 0) || values.size() != 1) {
            row.state = DV_STATE_UNKNOWN_ERROR;
            continue;
        }
        double value = DBL_MAX;
        GetMeasValueComponent(values[0], 0, value);
        // The DBL_MAX marker must not be converted: a factor of 0.001 would make it about 1.8e305,
        // which is below DBL_MAX and would be printed as a number.
        row.value = value < DBL_MAX ? ConvertedInto(value, cellUnit, m_TableUnit) : value;
        row.time = GetRecordTimeMs(values[0]);
        row.unit = m_TableUnit;
        row.state = DV_STATE_OK;
        double limit = DBL_MAX;
        COLORREF color = COLORREF(-1);
        int severity = 0;
        // The start values mean "nothing found". A zone is taken over when it brings a colour or a
        // limit; an evaluation that leaves both at their start values does not touch the row.
        if (Evaluate(row, limit, color, severity) && (int(color) != -1 || limit != DBL_MAX)) {
            row.color = int(color);
            row.limitValue = limit;
            row.severity = severity;
        }
    }
    return 1;
}

int DVGraphValueTable::ReloadRealTime() {
    const DvTimeInterval interval = GetStyleTimeInterval();
    // Shared by all rows of this reload, so that DvStartLiveReading can tell a first failure from
    // a repeated one.
    bool liveTried = false;
    for (DVValueItem& row : m_Rows) {
        if (!TakesRow(row))
            continue;
        I_Db* db = row.cell->GetDb();
        if (!db) {
            row.state = DV_STATE_UNKNOWN_ERROR;
            continue;
        }
        if (const DvLiveStart live = DvStartLiveReading(db, liveTried); live != DvLiveStart::Started) {
            row.state = live == DvLiveStart::FailedBefore ? DV_STATE_UNKNOWN_ERROR : DV_STATE_NO_DATA;
            continue;
        }
        int32_t code = 0;
        MeasValue record{};
        k220::PhysicalUnit unit{};
        if (!db->GetMeasureNowValue(row.cell, code, record, unit, nullptr)) {
            row.state = DV_STATE_UNKNOWN_ERROR;
            continue;
        }
        if (!UnitsCompatible(unit, m_TableUnit, false)) {
            row.state = DV_STATE_WRONG_UNIT;
            continue;
        }
        row.state = OnlineCodeToDataState(code);
        // An ICP error still carries a value, so such a row goes on to be converted and evaluated,
        // and GetValueText marks it.
        if (row.state != DV_STATE_OK && row.state != DV_STATE_ICP_ERROR)
            continue;
        // Age is tested only for an anchored interval. With a span of 600000 ms, a record passes
        // while it is at most 540000 ms old, since 60000 ms are added to the current time.
        if (interval.anchored &&
            GetLocalTimeMs() + 60000 - GetIntervalSpanMs(interval) > GetRecordTimeMs(record)) {
            row.state = DV_STATE_NO_DATA;
            continue;
        }
        double value = DBL_MAX;
        GetMeasValueComponent(record, 0, value);
        row.value = value < DBL_MAX ? ConvertedInto(value, unit, m_TableUnit) : value;
        row.unit = m_TableUnit;
        double limit = DBL_MAX;
        COLORREF color = COLORREF(-1);
        int severity = 0;
        if (Evaluate(row, limit, color, severity) && (int(color) != -1 || limit != DBL_MAX)) {
            row.color = int(color);
            row.limitValue = limit;
            row.severity = severity;
        }
    }
    return 1;
}

QString DVGraphValueTable::GetValueText(const DVValueItem& row) const {
    // The mark is added whether or not there is a value, giving for example "12.5 (ICP Err)" or "-
    // (ICP Err)".
    QString text = row.value >= DBL_MAX ? QStringLiteral("-") : FormatNumber(row.value);
    if (row.state == DV_STATE_ICP_ERROR)
        text += QStringLiteral(" (ICP Err)");
    return text;
}

QString DVGraphValueTable::GetUnitText() const {
    return k220::IsUnitUndefined(m_TableUnit) ? QString()
                                              : FormatUnitLabel(m_TableUnit, m_TableDetection, true);
}

int DVGraphValueTable::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    const CFont* font = GetFont();
    const COLORREF color = GetStyleColor();
    const int bh = GetFontBodyHeight(dc, font);
    // The value column is as wide as its widest text, and the unit counts too because it stands in
    // the header above the same column.
    int maxW = 0;
    for (const DVValueItem& row : m_Rows)
        maxW = std::max(maxW, MeasureTextWidth(dc, font, GetValueText(row), 0));
    const QString unitText = GetUnitText();
    maxW = std::max(maxW, MeasureTextWidth(dc, font, unitText, 0));
    const int fh = GetFontHeight(dc, font);
    const int headerH = int(fh * GetStyleHdrHeightCoef());
    // In an area 100 high with a header of 20, five rows of 20 do not fit; each then gets 80 / 5 =
    // 16, provided the font height is no more than 16.
    int rowH = int(fh * GetStyleRowHeightCoef());
    // An area too short for the rows at the style's spacing brings them closer, down to the
    // font's height, so that the last ones stay whole.
    if (const int rows = int(m_Rows.size()); rows > 0 && headerH + rows * rowH > area->bottom - area->top)
        rowH = std::max(fh, std::min(rowH, (area->bottom - area->top - headerH) / rows));
    // Computed from the final row height, so rows that were brought closer also get narrower side
    // padding.
    const int pad = int((rowH - bh) * 0.5);
    const int valueW = maxW + 2 * pad;
    const int w = area->right - area->left;
    const RECT header{area->left, area->top, area->right, area->top + headerH};
    FillRectColor(dc, header, GetStyleHdrBgColor(), false);
    DrawRectOutlines(dc, header, GetStyleBorderColor(), false, GetStyleBorderSize());
    const int nameLeft = area->left + pad;
    // The limits to w keep both columns inside the area. If the value column wants 80 of a width
    // of 60, it takes all 60 and the name column shrinks to nothing.
    const int nameRight = area->left + std::max(0, w - valueW);
    const int valueLeft = area->right - std::min(w, valueW);
    DrawTextInRect(dc, m_Header, {nameLeft, header.top, nameRight, header.bottom}, color, font, 0, 1, 2, true,
                   nullptr);
    DrawTextCentredInRect(dc, unitText, {valueLeft, header.top, area->right, header.bottom}, color, font, 0);
    platform::ui::DcStateGuard guard(*dc);
    dc->Painter().setClipRect(QRect(area->left, area->top, w, area->bottom - area->top));
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const DVValueItem& row = m_Rows[i];
        // With a header bottom of 20, rows of 16 and a font height of 14, the fifth row starts at
        // 84. Its text ends at 84 + 15 = 99, so it is still drawn in an area ending at 100.
        const int top = header.bottom + int(i) * rowH;
        // A row whose text, centred in it, cannot be whole is left out.
        if (top + (rowH + fh) / 2 > area->bottom)
            break;
        DrawTextInRect(dc, row.name, {nameLeft, top, nameRight, top + rowH}, color, font, 0, 1, 2, true,
                       nullptr);
        // The zone colour applies to the value alone; the name keeps the style's colour.
        DrawTextCentredInRect(dc, GetValueText(row), {valueLeft, top, area->right, top + rowH},
                              row.color != -1 ? COLORREF(row.color) : color, font, 0);
    }
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}
