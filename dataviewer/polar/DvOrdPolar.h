#pragma once

#include "dataviewer/polar/DvPolarLive.h"

#include "model/cells/PackedSamples.h"

struct DynRecordHeader;

// "graph_ord_polar": one order of an order-analysis cell, the amplitude and phase of its line
// in each record of the time window (stored) or in each live record, as a path of vectors.
class DVGraphOrdPolar : public DVGraphPolarLive {
public:
    using DVGraphPolarLive::DVGraphPolarLive;

    bool ReadJson(const Json::Value& element) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    bool ReloadFromDatabase() override;
    bool DrawOrderPath(platform::ui::Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                       int plotLineSize, const CFont* font, const ITransform& tx, const ITransform& ty,
                       const platform::ui::RECT& square, double viewX, double viewY);

    int GetOrderCode() const { return m_OrderCode; }
    int GetDisplayDetection() const { return m_Detection; }
    // The records the last database read skipped as unreadable or shorter than their header.
    int GetSkippedRecordCount() const { return m_Skipped; }

protected:
    int OnDynDataReady(uint64_t ticket) override;
    void DrawPolarLayer(platform::ui::Dc* dc, const platform::ui::RECT& square, const ITransform& tx,
                        const ITransform& ty) override;
    // The state goes into the path's place, boxed.
    void DrawPolarState(platform::ui::Dc*, const platform::ui::RECT&) override {}
    int GetGridDetection() const override { return m_Detection; }
    // The vectors' label, drawn unless the state or "No Data" takes the path's place.
    QString LatestPointText() const override;
    // An order the widget does not know reads nothing.
    bool CanRead() override;

private:
    // The live record that arrived, under the data lock.
    int ReadLiveRecord(uint64_t ticket);
    // The items into the value unit and display detection, then each one of the widget's
    // order as a value of the record's time; flagged ones are dropped, or kept as not valid.
    bool TakeItems(std::vector<OrderLineSample>& items, const DynRecordHeader& hdr,
                   const k220::PhysicalUnit& from, bool keepFlagged);

    int m_OrderCode = 0;
    int m_Detection = 0;
    int m_Skipped = 0;
};

// The order items of a record's raw data; false when the data hold fewer whole items than the
// header's count.
bool OrderItemsFromBlob(const std::vector<uint8_t>& blob, int32_t count, std::vector<OrderLineSample>& items);
