/*
 * Shows order-analysis records as rows, with one stored value per configured order. Each row's
 * values run parallel to m_ValueCodes, so a new selection only picks another position and needs no
 * reload. Stored records are read inside UpdateData; live ones are only requested there and arrive
 * later in OnCellDataReady. Both ways convert the record's items to the table's unit and detection
 * and end in TakeValues. OnCellDataReady and DrawContent take m_DataLock, so an answer cannot
 * change the rows in the middle of a paint.
 */
#include "dataviewer/tables/DvOrderTable.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/DateTimeText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/ValueArrayConversion.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::ui::RECT;

namespace {

// Codes with a meaning of their own: the sum of all items, the sum of the items whose order is not
// listed, and the "all" view, which has no value itself. Codes 2 to 12 each select a single order
// in GetOrderValue.
constexpr int kCodeSum = 1;
constexpr int kCodeRest = 13;
constexpr int kCodeAll = 14;

// The items of a record's bytes; false for fewer whole items than the count (or a negative one).
bool ItemsOf(const std::vector<uint8_t>& bytes, int32_t count, std::vector<OrderLineSample>& items) {
    items.clear();
    // The byte size is divided, not the count multiplied, so a huge count from a damaged record
    // cannot overflow the test. Bytes beyond the counted items are ignored.
    if (count < 0 || bytes.size() / sizeof(OrderLineSample) < size_t(count))
        return false;
    items.resize(size_t(count));
    // The copy is skipped for zero items because the pointers of empty vectors may be null, which
    // memcpy does not allow.
    if (count > 0)
        std::memcpy(items.data(), bytes.data(), size_t(count) * sizeof(OrderLineSample));
    return true;
}

std::vector<QString> TextsOf(const Json::Value& element, const char* key) {
    std::vector<QString> texts;
    const Json::Value& list = DvMember(element, key);
    if (list.isArray())
        for (const Json::Value& entry : list)
            texts.push_back(entry.isString() ? QString::fromStdString(entry.asString()) : QString());
    // An entry that is not a string became an empty text instead of being dropped, so orders and
    // names read from two lists still pair up by position.
    return texts;
}

} // namespace

DVGraphOrdTbl::DVGraphOrdTbl(DVObject* parent, const DvPlacement& placement)
    : DVGraphTable(parent, placement) {}

DVGraphOrdTbl::~DVGraphOrdTbl() {
    // Has to run before the members go: a late answer would call OnCellDataReady on rows and a
    // mutex that no longer exist.
    CancelAllRequests();
}

bool DVGraphOrdTbl::ReadJson(const Json::Value& element) {
    return ReadWidgetJson(element, [this](const Json::Value& e) { return ReadTableJson(e); });
}

bool DVGraphOrdTbl::ReadTableJson(const Json::Value& element) {
    m_Rows.clear();
    m_ValueCodes.clear();
    m_Orders.clear();
    auto* getter = dynamic_cast<DVICellGetter*>(GetRoot());
    if (!getter)
        return false;
    m_Unit = ::kUndefinedUnit;
    m_Detection = 1;
    const int unitSource = GetStyleUnitSource();
    const Json::Value& rows = DvMember(element, dvkey::kRow);
    if (rows.isArray())
        for (const Json::Value& entry : rows) {
            if (!entry.isObject())
                continue;
            DVOrdTblRow row;
            CDataCell* cell = getter->GetCellById(DvReadInt(entry, dvkey::kCellId).value_or(-1));
            row.cell = dynamic_cast<CDataCellOrder*>(cell) ? cell : nullptr;
            row.name = DvReadText(entry, dvkey::kName).value_or(QString());
            row.state = row.cell ? DV_STATE_UNDEFINED : DV_STATE_SOURCE_ERROR;
            // The first cell that yields a defined unit sets unit and detection for the whole
            // table. While the unit is still undefined, the next cell gets its turn, so a leading
            // cell without a unit does not decide.
            if (row.cell && k220::UnitsEqual(m_Unit, ::kUndefinedUnit)) {
                m_Unit = GetCellUnit(row.cell, unitSource);
                m_Detection = GetCellViewDetect(row.cell, unitSource);
            }
            m_Rows.push_back(row);
        }
    m_NameHeader = DvReadText(element, dvkey::kColName).value_or(QString());
    ReadScale(element);
    const std::vector<QString> orders = TextsOf(element, dvkey::kOrder);
    const std::vector<QString> names = TextsOf(element, dvkey::kOrderName);
    // A name list shorter than the orders leaves the missing names empty.
    for (size_t i = 0; i < orders.size(); ++i)
        m_Orders.push_back({ReadOrderCode(orders[i]), i < names.size() ? names[i] : QString()});
    // Needs m_Orders complete, as the value codes are derived from it.
    BuildValueCodes();
    m_NameFraction = ReadColumnFraction(element, dvkey::kColNameWidth);
    m_ValueFraction = ReadColumnFraction(element, dvkey::kColValueWidth);
    m_ShowTime = DvReadBool(element, dvkey::kDispTime).value_or(false);
    return true;
}

// Leaves out "all", which is a way of drawing and not a value: orders 14, 1, 2, 13 give the codes
// 1, 2, 13. Rows loaded before a change of these codes no longer match them by position and have
// to be loaded again.
void DVGraphOrdTbl::BuildValueCodes() {
    m_ValueCodes.clear();
    for (const DVOrderDef& order : m_Orders)
        if (order.code != kCodeAll)
            m_ValueCodes.push_back(order.code);
}

int DVGraphOrdTbl::GetSelectedCode() const {
    if (m_SelectedIndex < 0 || size_t(m_SelectedIndex) >= m_Orders.size())
        return 0;
    return m_Orders[size_t(m_SelectedIndex)].code;
}

int DVGraphOrdTbl::GetSelectedValuePos() const {
    int code = GetSelectedCode();
    // The value column has room for one number, so "all" shows the sum there. If no sum is
    // configured the position is -1 and the column shows "-".
    if (code == kCodeAll)
        code = kCodeSum;
    return FindIntIndex(m_ValueCodes, code);
}

QString DVGraphOrdTbl::GetValueHeaderText() const {
    const QString label = FormatUnitLabel(m_Unit, m_Detection, true);
    // Under "all" the column holds the sum, so the header carries the sum's name above the unit.
    // For a single order the unit stands alone, because the scale header already names the order.
    if (GetSelectedCode() == kCodeAll)
        for (const DVOrderDef& order : m_Orders)
            if (order.code == kCodeSum)
                return order.name + QLatin1Char('\n') + label;
    return label;
}

double DVGraphOrdTbl::GetOrderValue(const OrderLineSample* items, int count, int code) const {
    double v = DBL_MAX;
    if (!items)
        return v;
    if (code == kCodeSum) {
        v = 0;
        for (int i = 0; i < count; ++i)
            v += GetFloatField0(&items[i]);
    } else if (code >= 2 && code <= 12) {
        for (int i = 0; i < count; ++i)
            if (OrderValueToCode(GetFloatField4(&items[i])) == code)
                return GetFloatField0(&items[i]);
    } else if (code == kCodeRest) {
        v = 0;
        // The rest depends on m_ValueCodes, so these must be up to date before any value is
        // computed.
        for (int i = 0; i < count; ++i)
            if (FindIntIndex(m_ValueCodes, OrderValueToCode(GetFloatField4(&items[i]))) == -1)
                v += GetFloatField0(&items[i]);
    }
    return v;
}

int DVGraphOrdTbl::UpdateData(bool force) {
    if (HasNewData(force)) {
        SetReadState(kReading);
        if (GetStyleDataSource() == 2) {
            for (DVOrdTblRow& row : m_Rows) {
                if (!row.cell) {
                    row.state = DV_STATE_SOURCE_ERROR;
                    continue;
                }
                // A cell with an open request is not asked again; its row keeps what it shows
                // until the answer comes.
                if (IsCellPending(row.cell))
                    continue;
                I_Db* db = row.cell->GetDb();
                if (!db) {
                    row.state = DV_STATE_UNKNOWN_ERROR;
                    continue;
                }
                bool causedReset = false;
                if (!db->AreUnitsStarted()) {
                    db->ResetLiveBuffersOnce();
                    // Checked a second time because the reset may have started the units at once,
                    // in which case the request can go out in this same pass.
                    if (!db->AreUnitsStarted()) {
                        row.state = DV_STATE_NO_DATA;
                        continue;
                    }
                    causedReset = true;
                }
                if (RequestCellData(row.cell)) {
                    // Only a row that never had a result is marked as waiting. One that already
                    // shows values keeps its state, so it does not flip to "waiting" at each
                    // refresh.
                    if (row.state == DV_STATE_UNDEFINED)
                        row.state = DV_STATE_WAITING_REAL_TIME;
                } else {
                    // The throttle is reset only for a refusal right after this row's own start of
                    // the units; a refusal while they were already running leaves it alone.
                    if (causedReset)
                        ResetThrottle();
                    row.state = DV_STATE_READING_FAILED;
                }
            }
        } else {
            const DvTimeInterval interval = GetStyleTimeInterval();
            // Before the loop, because TakeValues stores one value per code in exactly this order.
            BuildValueCodes();
            for (DVOrdTblRow& row : m_Rows) {
                // A fallback that the branches below replace.
                row.state = DV_STATE_UNKNOWN_ERROR;
                if (!row.cell)
                    row.state = DV_STATE_SOURCE_ERROR;
                else
                    LoadOrderValuesFromDb(row, interval);
            }
        }
    }
    SetReadState(kReady);
    return 1;
}

double DVGraphOrdTbl::GetDataTime() {
    // Live values have no stored modification time to compare, so the time comes from the throttle
    // at the style's reload interval.
    if (GetStyleDataSource() == 2)
        return GetThrottledTime(GetStyleRtRldIntDynSec());
    double newest = -DBL_MAX;
    for (const DVOrdTblRow& row : m_Rows) {
        double t = 0;
        if (row.cell && row.cell->ReadModifiedTime(t))
            newest = std::max(newest, t);
    }
    // Stays at -DBL_MAX when no cell can report a time.
    return newest;
}

void DVGraphOrdTbl::OnCellDataReady(CDataCell* cell) {
    std::lock_guard guard(m_DataLock);
    const DvTimeInterval interval = GetStyleTimeInterval();
    // Does not stop at the first match, since several rows may show the same cell and one answer
    // serves them all.
    for (DVOrdTblRow& row : m_Rows)
        if (row.cell == cell)
            LoadOrderValuesLive(row, interval);
    update();
}

// Appends, so the loader must have cleared row.values first, and the items must already be in the
// table's unit. Entry i then belongs to m_ValueCodes[i].
void DVGraphOrdTbl::TakeValues(DVOrdTblRow& row, const std::vector<OrderLineSample>& items) const {
    for (int code : m_ValueCodes)
        row.values.push_back(GetOrderValue(items.data(), int(items.size()), code));
    row.state = DV_STATE_OK;
}

bool DVGraphOrdTbl::LoadOrderValuesFromDb(DVOrdTblRow& row, const DvTimeInterval& interval) {
    row.values.clear();
    auto* cell = dynamic_cast<CDataCellDynamic*>(row.cell);
    // The cell is used without a check here; UpdateData calls this only for rows that have one.
    const k220::PhysicalUnit cellUnit = row.cell->GetUnit();
    if (!UnitsCompatible(cellUnit, m_Unit, true)) {
        row.state = DV_STATE_WRONG_UNIT;
        return false;
    }
    int id = 0;
    if (!cell || !cell->GetLastRecordId(id)) {
        row.state = DV_STATE_UNKNOWN_ERROR;
        return false;
    }
    DynRecordHeader header{};
    std::vector<uint8_t> blob;
    std::vector<OrderLineSample> items;
    // A record cut short or damaged is refused as a failed read.
    if (!cell->LoadDynRecordBlob(id, header, blob) || !ItemsOf(blob, header.ItemCount, items)) {
        row.state = DV_STATE_NO_DATA;
        return false;
    }
    row.recordTime = GetRecordTimeMs(header);
    // Converts the items in place, so the values taken from them below are in the table's unit and
    // detection.
    if (!ConvertOrderLines(items.data(), int(items.size()), cellUnit, 1, m_Unit, m_Detection, header.Speed,
                           header.Flags[5] != 0)) {
        row.state = DV_STATE_WRONG_UNIT;
        return false;
    }
    // With a span of one hour, a record 61 minutes old is refused and one 59 minutes old is taken.
    // The record time is already stored, so a refused row can still show how old its record is.
    if (interval.anchored && GetLocalTimeMs() - GetIntervalSpanMs(interval) > row.recordTime) {
        row.state = DV_STATE_NO_DATA;
        return false;
    }
    TakeValues(row, items);
    return true;
}

bool DVGraphOrdTbl::LoadOrderValuesLive(DVOrdTblRow& row, const DvTimeInterval& interval) {
    row.values.clear();
    if (!row.cell) {
        row.state = DV_STATE_SOURCE_ERROR;
        return false;
    }
    I_Db* db = row.cell->GetDb();
    if (!db) {
        row.state = DV_STATE_READING_FAILED;
        return false;
    }
    int32_t code = 0;
    DynRecordHeader header{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    if (!db->GetMeasureNowOrder(row.cell, code, header, unit, payload)) {
        row.state = DV_STATE_READING_FAILED;
        return false;
    }
    const DVDataState s = OnlineCodeToDataState(code);
    // Any other code ends here with the values cleared and the translated state shown; true means
    // only that the request was answered.
    if (s != DV_STATE_OK && s != DV_STATE_ICP_ERROR) {
        row.state = s;
        return true;
    }
    // The number of items comes from the payload's size and not from the header. An incomplete
    // item at the end is dropped by the division.
    std::vector<OrderLineSample> items(payload.size() / sizeof(OrderLineSample));
    if (!items.empty())
        std::memcpy(items.data(), payload.data(), items.size() * sizeof(OrderLineSample));
    row.recordTime = GetRecordTimeMs(header);
    if (!ConvertOrderLines(items.data(), int(items.size()), unit, 1, m_Unit, m_Detection, header.Speed,
                           header.Flags[5] != 0)) {
        row.state = DV_STATE_WRONG_UNIT;
        return false;
    }
    if (interval.anchored && GetLocalTimeMs() + 60000 - GetIntervalSpanMs(interval) > row.recordTime) {
        row.state = DV_STATE_NO_DATA;
        return true;
    }
    TakeValues(row, items);
    return true;
}

QString DVGraphOrdTbl::GetHeaderText(Column column) const {
    return column == kNameColumn ? m_NameHeader : GetValueHeaderText();
}

QString DVGraphOrdTbl::GetCellText(int index, Column column) const {
    const DVOrdTblRow& row = m_Rows[size_t(index)];
    if (column == kNameColumn)
        return row.name;
    const int p = GetSelectedValuePos();
    // Shows "-" in three cases: the selection has no position, the row holds fewer values because
    // its last load failed, or the value itself is DBL_MAX.
    QString text = p >= 0 && size_t(p) < row.values.size() && row.values[size_t(p)] < DBL_MAX
                       ? FormatNumber(row.values[size_t(p)])
                       : QStringLiteral("-");
    if (m_ShowTime && row.recordTime < DBL_MAX)
        text += QLatin1Char('\n') + FormatMsTime(row.recordTime, false);
    return text;
}

bool DVGraphOrdTbl::RowAllowsBars(int index) const {
    const DVOrdTblRow& row = m_Rows[size_t(index)];
    // A waiting row counts as long as it still holds the values of an earlier answer.
    return row.state == DV_STATE_OK || row.state == DV_STATE_ICP_ERROR ||
           (row.state == DV_STATE_WAITING_REAL_TIME && !row.values.empty());
}

int DVGraphOrdTbl::BarPixel(double value, const RECT& strip) const {
    // A missing value maps to the strip's left edge, which makes a bar of no width that the fill
    // in DrawRowBars skips.
    return value < DBL_MAX ? RoundToInt(m_Transform.Transform(value)) : strip.left;
}

COLORREF DVGraphOrdTbl::PaletteColor(int index, const std::vector<COLORREF>& palette) const {
    // A palette shorter than the list of codes falls back to the style's colour.
    return index >= 0 && size_t(index) < palette.size() ? palette[size_t(index)] : GetStyleColor();
}

void DVGraphOrdTbl::DrawRowBars(platform::ui::Dc* dc, int index, const RECT& s) {
    const DVOrdTblRow& row = m_Rows[size_t(index)];
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    // A value left of the scale start draws nothing: its bar would end before it begins.
    const auto fill = [&](int top, int bottom, double value, int j) {
        const int right = std::min(s.right, BarPixel(value, s));
        if (right > s.left && bottom > top)
            FillRectColor(dc, {s.left, top, right, bottom}, PaletteColor(j, palette), false);
    };
    if (GetSelectedCode() == kCodeAll) {
        const int n = int(row.values.size());
        if (n == 0)
            return;
        // Shares the strip's height among the bars with one free pixel above each. A strip from 0
        // to 20 with three values gives o = 16/3, about 5.33, and the bars 1 to 6, 7 to 12 and 13
        // to 19. The last bar always ends one pixel above the bottom, so it takes up the rounding.
        const double o = double(s.bottom - s.top - n - 1) / n;
        int r = s.top;
        for (int j = 0; j < n; ++j) {
            const int b = j == n - 1 ? s.bottom - 1 : RoundToInt(r + 1 + o);
            fill(r + 1, b, row.values[size_t(j)], j);
            r = b;
        }
        return;
    }
    const int p = GetSelectedValuePos();
    if (p < 0 || size_t(p) >= row.values.size())
        return;
    // The position also picks the colour, so an order looks the same alone as it does among all
    // the bars.
    fill(s.top + 1, s.bottom - 1, row.values[size_t(p)], p);
}

void DVGraphOrdTbl::DrawScaleHeaderExtras(platform::ui::Dc* dc, const RECT& r, int x0, int x1, int h0) {
    const CFont* font = GetFont();
    const std::vector<COLORREF> palette = GetStyleColorPalette();
    const int sel = GetSelectedCode();
    if (sel != kCodeAll) {
        // The index is tested again because an order inside the list may itself have code 0; such
        // an order still shows its name.
        QString text = sel == 0 && (m_SelectedIndex < 0 || size_t(m_SelectedIndex) >= m_Orders.size())
                           ? QStringLiteral("empty order_view")
                           : m_Orders[size_t(m_SelectedIndex)].name;
        text += QStringLiteral("  ") + FormatUnitLabel(m_Unit, m_Detection, true);
        const int p = GetSelectedValuePos();
        const COLORREF color = p >= 0 && size_t(p) < palette.size() ? palette[size_t(p)] : GetStyleColor();
        DrawTextAligned(dc, text, {(r.left + r.right) / 2, r.top + h0}, color, font, 2, 1, false, nullptr);
        return;
    }
    const int n = int(m_ValueCodes.size());
    for (int j = 0; j < n; ++j) {
        // One name alone is placed by the left-edge rule.
        int x = RoundToInt(x0 + j * double(x1 - x0) / (n - 1));
        QString name;
        for (const DVOrderDef& order : m_Orders)
            if (order.code == m_ValueCodes[size_t(j)]) {
                name = order.name;
                break;
            }
        // A name without its own palette colour is left out, although its bar is still drawn in
        // the style's colour.
        if (name.isEmpty() || size_t(j) >= palette.size())
            continue;
        const int w = MeasureTextWidth(dc, font, name, 0) / 2;
        // The outer names are pushed inwards where they would cross the header's edge. With the
        // edge at 0, a half width of 30 and a centre at 20, the centre moves to 35 and the text
        // runs from 5 to 65.
        if (j == 0) {
            if (x - w <= r.left + 2)
                x = r.left + w + 5;
        } else if (j == n - 1 && x + w >= r.right - 2) {
            x = r.right - w - 5;
        }
        DrawTextAligned(dc, name, {x, r.top + h0}, palette[size_t(j)], font, 2, 1, false, nullptr);
    }
}

int DVGraphOrdTbl::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    // Held for the whole paint. The mutex is not recursive, so the row and header overrides used
    // while drawing must not lock it again.
    std::lock_guard guard(m_DataLock);
    DrawTable(dc, *area);
    return 1;
}
