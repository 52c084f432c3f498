#pragma once

#include "dataviewer/live/DvLiveRequests.h"
#include "dataviewer/tables/DvTableGrid.h"
#include "dataviewer/widgets/DvDataState.h"

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cfloat>
#include <mutex>
#include <vector>

class CDataCell;
struct OrderLineSample;
struct DvTimeInterval;

// One configured order: its code and the name shown in headers and on the control's buttons.
struct DVOrderDef {
    int code = 0;
    QString name;
};

// One row of the order table: the values of its cell's newest order record, one per value code.
struct DVOrdTblRow {
    CDataCell* cell = nullptr;
    QString name;
    std::vector<double> values;
    double recordTime = DBL_MAX;
    DVDataState state = DV_STATE_UNDEFINED;
};

// Order-analysis cells as a table: the amplitude at the selected order of the running speed (or
// the sum, or the rest) as a number and a bar, or with "all" one thin bar per configured order
// in the palette's colours. The order-table control changes the selection of every table.
class DVGraphOrdTbl : public DVGraphTable, public DVIDynDatMultiReqst {
public:
    DVGraphOrdTbl(DVObject* parent, const DvPlacement& placement);
    ~DVGraphOrdTbl() override;

    int GetKindCode() const override { return 4; }
    bool ReadJson(const Json::Value& element) override;
    // False only when the root finds no cells.
    bool ReadTableJson(const Json::Value& element);
    int UpdateData(bool force) override;
    double GetDataTime() override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    void BuildValueCodes();
    // The position among the value codes of the selected order ("all" as "sum"); -1 for none.
    int GetSelectedValuePos() const;
    QString GetValueHeaderText() const;
    // The selected order's code; 0 when the index lies outside the orders.
    int GetSelectedCode() const;
    // The value of a code over the record's items.
    double GetOrderValue(const OrderLineSample* items, int count, int code) const;

    const std::vector<DVOrderDef>& GetOrders() const { return m_Orders; }
    int GetSelectedIndex() const { return m_SelectedIndex; }
    void SetSelectedIndex(int index) { m_SelectedIndex = index; }
    const std::vector<int>& GetValueCodes() const { return m_ValueCodes; }
    const std::vector<DVOrdTblRow>& GetRows() const { return m_Rows; }
    const k220::PhysicalUnit& GetTableUnit() const { return m_Unit; }
    int GetTableDetection() const { return m_Detection; }
    QString GetHeaderText(Column column) const override;
    QString GetCellText(int row, Column column) const override;

protected:
    void OnCellDataReady(CDataCell* cell) override;
    int GetRowCount() const override { return int(m_Rows.size()); }
    bool SkipsRowWithoutName() const override { return true; }
    bool RowAllowsBars(int row) const override;
    int GetRowState(int row) const override { return m_Rows[size_t(row)].state; }
    void DrawRowBars(platform::ui::Dc* dc, int row, const platform::ui::RECT& strip) override;
    void DrawScaleHeaderExtras(platform::ui::Dc* dc, const platform::ui::RECT& header, int x0, int x1,
                               int h0) override;

private:
    bool LoadOrderValuesFromDb(DVOrdTblRow& row, const DvTimeInterval& interval);
    bool LoadOrderValuesLive(DVOrdTblRow& row, const DvTimeInterval& interval);
    // The items' values by the value codes; the row is then OK.
    void TakeValues(DVOrdTblRow& row, const std::vector<OrderLineSample>& items) const;
    int BarPixel(double value, const platform::ui::RECT& strip) const;
    COLORREF PaletteColor(int index, const std::vector<COLORREF>& palette) const;

    std::vector<DVOrdTblRow> m_Rows;
    std::vector<int> m_ValueCodes;
    k220::PhysicalUnit m_Unit{};
    int m_Detection = 1;
    std::vector<DVOrderDef> m_Orders;
    int m_SelectedIndex = 0;
    bool m_ShowTime = false;
    QString m_NameHeader;
    // The rows between the paint and the live answers.
    mutable std::mutex m_DataLock;
};
