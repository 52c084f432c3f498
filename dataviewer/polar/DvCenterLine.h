#pragma once

#include "dataviewer/polar/DvPolarFunc.h"

#include <cfloat>

// The shaft centre line of a centre-line cell, or the eccentricity path of an eccentricity
// cell: the static gap readings of two probes as shaft positions in the bearing clearance.
// The twins differ in their cell class and in what they do with the gap references.
class DVGraphCenterLine : public DVGraphPolar {
public:
    DVGraphCenterLine(DVObject* parent, const DvPlacement& placement)
        : DVGraphCenterLine(parent, placement, true) {}

    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    double GetDataTime() override;

    int ReloadFromDatabase();
    int ReloadRealTime();

    double GetProbeAngleA() const { return m_AngleA; }
    double GetProbeAngleB() const { return m_AngleB; }
    bool IsGapReferenceShown() const { return m_ShowGapRef; }
    double GetGapReferenceTime() const { return m_GapTime; }
    COLORREF GetBearingColor() const { return m_BearingColor; }
    int GetBearingLineSize() const { return m_BearingLineSize; }

protected:
    DVGraphCenterLine(DVObject* parent, const DvPlacement& placement, bool centreLine)
        : DVGraphPolar(parent, placement), m_IsCentreLine(centreLine) {}
    void DrawPolarLayer(platform::ui::Dc* dc, const platform::ui::RECT& square, const ITransform& tx,
                        const ITransform& ty) override;
    std::vector<platform::ui::POINT> LayerCurve(const ITransform& tx, const ITransform& ty) const override {
        return XYCurve(tx, ty);
    }
    PolarGapText GetGridGapText() const override;
    // The newest value's position, "[x; y]".
    QString LatestPointText() const override;
    // The path through every value, clipped to the disc, and the newest value's label.
    bool DrawShaftPath(platform::ui::Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                       int plotLineSize, const CFont* font, const ITransform& tx, const ITransform& ty,
                       const platform::ui::RECT& square);

private:
    // The gap references in the value unit: the centre line keeps them with their time.
    bool ReadGapReferences(double& gapA, double& gapB);

    const bool m_IsCentreLine;
    bool m_ShowGapRef = false;
    int m_BearingEnabled = 0;
    double m_BearingX = 0, m_BearingY = 0, m_BearingW = 0, m_BearingH = 0;
    COLORREF m_BearingColor = 0xFFFFFF;
    int m_BearingLineSize = 1;
    double m_AngleA = DBL_MAX, m_AngleB = DBL_MAX;
    double m_GapA = DBL_MAX, m_GapB = DBL_MAX, m_GapTime = -DBL_MAX;
};

class DVGraphEccentricity : public DVGraphCenterLine {
public:
    DVGraphEccentricity(DVObject* parent, const DvPlacement& placement)
        : DVGraphCenterLine(parent, placement, false) {}
};
