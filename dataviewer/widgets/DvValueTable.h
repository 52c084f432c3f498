#pragma once

#include "dataviewer/widgets/DvValueWidgets.h"

// A table of named rows, each the newest value of one cell, under a header row with the title
// and the unit of the first row's cell, which every row shares.
class DVGraphValueTable : public DVIGraph {
public:
    using DVIGraph::DVIGraph;

    int GetKindCode() const override { return 4; }
    // False when there are rows but the root finds no cells.
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    double GetDataTime() override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    int ReloadFromDatabase();
    int ReloadRealTime();

    const QString& GetHeader() const { return m_Header; }
    const std::vector<DVValueItem>& GetRows() const { return m_Rows; }
    const k220::PhysicalUnit& GetTableUnit() const { return m_TableUnit; }
    int GetTableDetection() const { return m_TableDetection; }
    // The value column's text of the row and the header's unit text.
    QString GetValueText(const DVValueItem& row) const;
    QString GetUnitText() const;

private:
    // The steps every reload takes first: false, with the row's state, for no cell or another
    // detection than the table's.
    bool TakesRow(DVValueItem& row) const;
    // The zone of the row's value by its cell's limits; true when the cell's limits evaluate.
    static bool Evaluate(const DVValueItem& row, double& limit, COLORREF& color, int& severity);

    QString m_Header;
    std::vector<DVValueItem> m_Rows;
    k220::PhysicalUnit m_TableUnit{};
    int m_TableDetection = 0;
};
