#pragma once

#include "dataviewer/tables/DvTableGrid.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include <vector>

struct MeasValue;

// Static cells as a table: a row per cell with its name, its newest value, optionally the limit
// that bounds it, and a bar from zero to the value in its zone's colour against one scale.
class DVGraphBarTbl : public DVGraphTable {
public:
    DVGraphBarTbl(DVObject* parent, const DvPlacement& placement);

    int GetKindCode() const override { return 4; }
    bool ReadJson(const Json::Value& element) override;
    // False only when the root finds no cells.
    bool ReadTableJson(const Json::Value& element);
    int UpdateData(bool force) override;
    double GetDataTime() override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    bool LoadValueFromDb(DVValueItem& row, const DvTimeInterval& interval);
    bool LoadValueLive(DVValueItem& row, const DvTimeInterval& interval);

    const std::vector<DVValueItem>& GetRows() const { return m_Rows; }
    const k220::PhysicalUnit& GetTableUnit() const { return m_Unit; }
    int GetTableDetection() const { return m_Detection; }
    bool AllCellsHaveDetectType() const { return m_AllDetect; }
    bool IsLimitColumnShown() const { return GetLimitFraction() > 0; }
    QString GetHeaderText(Column column) const override;
    QString GetCellText(int row, Column column) const override;

protected:
    int GetRowCount() const override { return int(m_Rows.size()); }
    double GetLimitFraction() const override;
    bool SkipsRowWithoutName() const override { return false; }
    bool RowAllowsBars(int row) const override;
    int GetRowState(int row) const override { return m_Rows[size_t(row)].state; }
    void DrawRowBars(platform::ui::Dc* dc, int row, const platform::ui::RECT& strip) override;
    void DrawScaleHeaderExtras(platform::ui::Dc* dc, const platform::ui::RECT& header, int x0, int x1,
                               int h0) override;

private:
    // False, with the row's state, for a unit or a detection the table does not take.
    bool TakesUnitAndDetection(DVValueItem& row, const k220::PhysicalUnit& unit) const;
    // The value of the measurement in the table's unit with its zone, or "NO DATA" when it is
    // older than the interval's span (less the grace).
    void TakeValue(DVValueItem& row, const MeasValue& m, const k220::PhysicalUnit& from,
                   const DvTimeInterval& interval, double graceMs) const;
    // The zone of the row's value, when the styles ask for it and the cell's limits evaluate.
    void EvaluateZone(DVValueItem& row) const;

    std::vector<DVValueItem> m_Rows;
    k220::PhysicalUnit m_Unit{};
    int m_Detection = 0;
    bool m_AllDetect = true;
    double m_LimitFraction = 0.05;
    QString m_NameHeader;
    QString m_ValueHeader;
    QString m_LimitHeader;
    QString m_ScaleTitle;
};
