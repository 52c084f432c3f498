#pragma once

#include "dataviewer/widgets/DVIGraph.h"

#include <cfloat>
#include <vector>

class CDataCell;

// The current date and time, taken anew at every refresh, under an optional line of text.
class DVGraphDateTime : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    int GetKindCode() const override { return 4; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // What DrawContent writes.
    QString GetShownText() const;

private:
    double m_Now = -DBL_MAX;
    QString m_Text;
};

// The newest measurement time among the cells of "cell_id", under an optional line of text.
class DVGraphMeasTime : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    int GetKindCode() const override { return 4; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    double GetDataTime() override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    QString GetShownText() const;
    double GetNewestTime() const { return m_Newest; }

private:
    void ComputeNewest();

    double m_Newest = -DBL_MAX;
    QString m_Text;
    std::vector<CDataCell*> m_Cells;
};
