/*
 * Follows one order of an order cell over time as polar vectors. TakeItems converts the lines of a
 * dynamic record and keeps those whose code equals m_OrderCode. A database reload rebuilds
 * m_Values from the records inside the time interval, while a live record is added to what the
 * trimmed window still holds. CanRead reports a wrong order while the code is 0. ReadJson,
 * ReadLiveRecord and DrawContent each take m_DataLock, so drawing does not overlap with the other
 * two.
 */
#include "dataviewer/polar/DvOrdPolar.h"

#include "dataviewer/layout/DvElementStyle.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"

#include "controls/DrawPrimitivesToolkitText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/ValueArrayConversion.h"
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <cstring>
#include <memory>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

// Copies the items out of a raw record, refusing a negative count or one larger than the bytes
// allow. With room for 2 items, a count of 3 gives false and an empty list; a count of 1 gives one
// item and ignores the rest.
bool OrderItemsFromBlob(const std::vector<uint8_t>& blob, int32_t count,
                        std::vector<OrderLineSample>& items) {
    items.clear();
    // The product is formed in 64 bits, so a large count cannot wrap round and pass the test.
    if (count < 0 || uint64_t(count) * sizeof(OrderLineSample) > blob.size())
        return false;
    items.resize(size_t(count));
    // An empty blob may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(items.data(), blob.data(), size_t(count) * sizeof(OrderLineSample));
    return true;
}

bool DVGraphOrdPolar::ReadJson(const Json::Value& element) {
    std::lock_guard lock(m_DataLock);
    if (!ReadPolarJson(element, IsCellOf<CDataCellOrder>))
        return false;
    m_ValueUnit = k220::PhysicalUnit{};
    m_Detection = 0;
    if (m_pCell) {
        m_ValueUnit = GetCellUnit(m_pCell, GetStyleUnitSource());
        m_Detection = GetCellViewDetect(m_pCell, GetStyleUnitSource());
    }
    m_OrderCode = OrderValueToCode(DvReadDouble(element, dvkey::kOrder).value_or(0));
    ReadScaleModeStyle();
    return true;
}

bool DVGraphOrdPolar::CanRead() {
    if (m_OrderCode != 0)
        return true;
    m_State = DV_STATE_WRONG_ORD;
    return false;
}

// Appends the lines of the chosen order to m_Values, all with the record's time. On a failed
// conversion it returns before adding anything. keepFlagged decides whether lines marked invalid
// are added with their valid mark off, as the live read asks, or left out, as the database read
// asks.
bool DVGraphOrdPolar::TakeItems(std::vector<OrderLineSample>& items, const DynRecordHeader& hdr,
                                const k220::PhysicalUnit& from, bool keepFlagged) {
    if (!ConvertOrderLines(items.data(), int(items.size()), from, 1, m_ValueUnit, m_Detection, hdr.Speed,
                           hdr.Flags[5] != 0))
        return false;
    const double time = FileTimeToMs(hdr.Time);
    for (const OrderLineSample& item : items) {
        // Codes are compared, not the floating-point orders; m_OrderCode was made by the same
        // function.
        if (OrderValueToCode(item.order) != m_OrderCode)
            continue;
        // Bit 0 set means invalid, whatever the other bits say: flag 2 is valid, flag 3 is not.
        const bool valid = (item.flag & 1) == 0;
        if (!valid && !keepFlagged)
            continue;
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 2);
        SetMeasValueMain(v, item.amplitude);
        SetMeasValueSecond(v, item.phase);
        SetRecordTimeMs(v, time);
        SetMeasValueValid(v, valid);
        m_Values.push_back(v);
    }
    return true;
}

bool DVGraphOrdPolar::ReloadFromDatabase() {
    m_Values.clear();
    m_State = DV_STATE_UNDEFINED;
    m_Skipped = 0;
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pCell);
    if (!cell) {
        m_State = DV_STATE_SOURCE_ERROR;
        return true;
    }
    const DvTimeInterval interval = GetStyleTimeInterval();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, nullptr, 0, 0)) {
        m_State = DV_STATE_READING_FAILED;
        return true;
    }
    // The window ends now when anchored, otherwise at the cell's last measurement. Both bounds
    // count: with an end of 10000 ms and a span of 4000, records from 6000 to 10000 are taken.
    const double end = interval.anchored ? GetLocalTimeMs() : SystemTimeToMs(cell->GetLastMeasured());
    const double from = end - GetIntervalSpanMs(interval);
    std::vector<int32_t> ids;
    for (uint64_t i = 0; i < count; ++i) {
        const double t = FileTimeToMs(index[i].Header.Time);
        if (t >= from && t <= end)
            ids.push_back(index[i].Id);
    }
    // The ids are enough from here, so the index is freed before the records' data are loaded.
    index.reset();
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    for (int32_t id : ids) {
        DynRecordHeader hdr{};
        std::vector<uint8_t> blob;
        std::vector<OrderLineSample> items;
        // The raw data are not checked by the reader: a record cut short is skipped.
        if (!cell->LoadDynRecordBlob(id, hdr, blob) || !OrderItemsFromBlob(blob, hdr.ItemCount, items)) {
            ++m_Skipped;
            continue;
        }
        if (!TakeItems(items, hdr, cellUnit, false)) {
            m_State = DV_STATE_WRONG_UNIT;
            return false;
        }
    }
    UpdateViews();
    if (m_Values.empty())
        m_State = DV_STATE_NO_DATA;
    else if (m_State == DV_STATE_UNDEFINED)
        m_State = DV_STATE_OK;
    return true;
}

int DVGraphOrdPolar::OnDynDataReady(uint64_t ticket) {
    const int result = ReadLiveRecord(ticket);
    RequestRoomWhenWider();
    return result;
}

int DVGraphOrdPolar::ReadLiveRecord(uint64_t) {
    std::lock_guard lock(m_DataLock);
    I_Db* db = m_pCell ? m_pCell->GetDb() : nullptr;
    if (!db) {
        m_State = DV_STATE_SOURCE_ERROR;
        return 1;
    }
    // Trimmed before the read, so old values leave even when the read fails.
    TrimToLiveWindow();
    int32_t code = 0;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    // The reader refuses a payload shorter than the header's count.
    if (!db->GetMeasureNowOrder(m_pCell, code, hdr, unit, payload)) {
        m_State = DV_STATE_READING_FAILED;
        return 1;
    }
    const DVDataState d = OnlineCodeToDataState(code);
    if (d != DV_STATE_OK && d != DV_STATE_ICP_ERROR) {
        m_State = d;
        return 1;
    }
    // The items are the whole ones the payload holds, never more than the header's count.
    std::vector<OrderLineSample> items(
        std::min(payload.size() / sizeof(OrderLineSample), size_t(std::max(hdr.ItemCount, 0))));
    if (!items.empty())
        std::memcpy(items.data(), payload.data(), items.size() * sizeof(OrderLineSample));
    if (items.empty()) {
        m_State = DV_STATE_NO_DATA;
        return 1;
    }
    if (!TakeItems(items, hdr, unit, true)) {
        m_State = DV_STATE_WRONG_UNIT;
        return 1;
    }
    UpdateViews();
    // Values from earlier records count too, so a record without the chosen order still gives OK
    // while the window holds others.
    m_State = m_Values.empty() ? DV_STATE_NO_DATA : DV_STATE_OK;
    return 1;
}

int DVGraphOrdPolar::DrawContent(Dc* dc, const RECT* area) {
    if (!dc || !area)
        return 0;
    // Held for the whole draw so that a live record cannot change m_Values in the middle of it.
    std::lock_guard lock(m_DataLock);
    DVGraphPolarLive::DrawContent(dc, area);
    platform::ui::ClipRegionGuard clip(dc, *area);
    DrawDataSourceBadge(dc, *area, 3, 1);
    return 1;
}

void DVGraphOrdPolar::DrawPolarLayer(Dc* dc, const RECT& square, const ITransform& tx, const ITransform& ty) {
    const PolarView& view = GetLastView();
    DrawOrderPath(dc, GetStyleColor(), GetStylePlotColor(), GetStylePlotBackgroundColor(),
                  GetStylePlotLineSize(), GetFont(), tx, ty, square, view.x, view.y);
}

QString DVGraphOrdPolar::LatestPointText() const {
    // In other states DrawOrderPath shows the state's text instead of vectors, so there is no
    // point to label.
    return m_State == DV_STATE_OK || m_State == DV_STATE_ICP_ERROR ? VectorLabelText() : QString();
}

bool DVGraphOrdPolar::DrawOrderPath(Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                                    int plotLineSize, const CFont* font, const ITransform& tx,
                                    const ITransform& ty, const RECT& square, double viewX, double viewY) {
    if (!dc || !font)
        return false;
    const POINT centre{(square.left + square.right) / 2, (square.top + square.bottom) / 2};
    // The state comes before the check for an empty list, so a wrong unit with no values shows its
    // own text and not the no-data text.
    if (m_State != DV_STATE_OK && m_State != DV_STATE_ICP_ERROR) {
        DrawBoxedLabel(dc, GetDataStateText(m_State), centre, color, GetElementBackgroundColor(this), font);
        return true;
    }
    if (m_Values.empty()) {
        DrawBoxedLabel(dc, g_strCommon.NoData, centre, color, GetElementBackgroundColor(this), font);
        return true;
    }
    return DrawVectorPath(dc, color, plotColor, plotBackground, plotLineSize, font, tx, ty, square, viewX,
                          viewY);
}
