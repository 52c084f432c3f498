#pragma once

#include "controls/Scale.h"
#include "dataviewer/widgets/DvKeptPicture.h"
#include "dataviewer/widgets/DvLimits.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include <QFont>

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
    // The margins, the title bar, the scale, and a bar that holds the value's line whole.
    int GetMinimumHeight() override;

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
    // The horizontal scale (line, ticks and labels) from the picture kept of it, drawn anew only
    // when what it shows changed: a dashboard repaints every bar at each refresh, and the
    // scale's labels were most of a bar's drawing.
    void DrawScaleHKept(platform::ui::Dc* dc, const platform::ui::RECT& area, const platform::ui::RECT& scale,
                        const CFont* font, COLORREF color);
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
    // What the kept scale picture shows and where it goes.
    struct KeptScale {
        platform::ui::RECT area{};
        platform::ui::RECT scale{};
        double from = 0, to = 0, step = 0;
        int precision = 0;
        bool zero = false, ends = false;
        COLORREF color = 0;
        QFont font;
        QString separator;
        qreal ratio = 0;
        int bkMode = 0;
        bool operator==(const KeptScale&) const = default;
    };
    KeptScale m_KeptScale;
    DvKeptPicture m_ScalePicture;
};
