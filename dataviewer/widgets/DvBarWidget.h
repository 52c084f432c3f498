#pragma once

#include "controls/Scale.h"
#include "dataviewer/widgets/DvLimits.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include <vector>

class CLinearTransform;

// One cell's newest value as a bar against a value scale, horizontal or vertical, with the
// cell's limits marked on the scale and the zone's colour as the fill when asked. It reports
// its most severe zone upward; a click can select its cell in the database tree.
class DVGraphBar : public DVGraphValue {
public:
    DVGraphBar(DVObject* parent, const DvPlacement& placement);

    bool ReadJson(const Json::Value& element) override;
    int ReloadFromDatabase() override;
    int ReloadRealTime() override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    const CScale& GetScale() const { return m_Scale; }
    double GetStep() const { return m_Step; }
    double GetOrigin() const { return m_Origin; }
    bool IsVertical() const { return m_Vertical; }
    const std::vector<DVLimitLine>& GetLimitLines() const { return m_LimitLines; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The limits of the one item's cell in the item's unit.
    void RefreshLimitLines();
    // A single click selects the cell in the tree, a double click shows it in the graphs.
    void OnClickCell(bool doubleClick);
    bool IsDrawable(const DVValueItem& item) const;
    COLORREF FillColor(const DVValueItem& item) const;
    QString ValueText(const DVValueItem& item, const QString& unitSeparator) const;
    int DrawHorizontal(platform::ui::Dc* dc, const platform::ui::RECT& area);
    int DrawVertical(platform::ui::Dc* dc, const platform::ui::RECT& area);

    CScale m_Scale{0, 1};
    double m_Origin = 0;
    double m_Step = 0.1;
    bool m_ShowTime = true;
    bool m_ShowValue = true;
    bool m_Vertical = true;
    bool m_ShowUnit = true;
    std::vector<DVLimitLine> m_LimitLines;
    bool m_ScaleMaxByLimit = false;
    int m_LimitIndex = 1;
    double m_LimitFactor = 1.0;
};
