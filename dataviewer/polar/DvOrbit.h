#pragma once

#include "dataviewer/polar/DvPolarLive.h"

#include "model/cells/PackedSamples.h"

struct DynRecordHeader;

// "graph_orbit": the newest orbit record of an orbit cell, stored or live, as one path of shaft
// positions in the polar square with the bearing clearance outline.
class DVGraphOrbit : public DVGraphPolarLive {
public:
    using DVGraphPolarLive::DVGraphPolarLive;

    bool ReadJson(const Json::Value& element) override;

    bool ReloadFromDatabase() override;
    int ReadRequestedRecord();
    void ApplyProbeAngles();
    bool ConvertToDisplayUnit();

    double GetDcOffsetA() const { return m_DcA; }
    double GetDcOffsetB() const { return m_DcB; }
    bool IsBearingBoxEnabled() const { return m_BearingEnabled != 0; }
    // Centre x, centre y, width and height in the value unit.
    void GetBearingBox(double box[4]) const;
    COLORREF GetBearingColor() const { return m_BearingColor; }
    int GetBearingLineSize() const { return m_BearingLineSize; }

protected:
    int OnDynDataReady(uint64_t ticket) override;
    void DrawPolarLayer(platform::ui::Dc* dc, const platform::ui::RECT& square, const ITransform& tx,
                        const ITransform& ty) override;
    std::vector<platform::ui::POINT> LayerCurve(const ITransform& tx, const ITransform& ty) const override {
        return XYCurve(tx, ty);
    }
    void DrawPolarState(platform::ui::Dc* dc, const platform::ui::RECT& square) override;

private:
    // The samples as values, then probe angles, bearing box, display unit and views; the
    // state stays as set when the record gave no samples or did not convert.
    void TakeSamples(const std::vector<OrbitSample>& samples, double interval,
                     const k220::PhysicalUnit& unit);

    double m_DcA = 0, m_DcB = 0;
    int m_BearingEnabled = 0;
    double m_BearingX = 0, m_BearingY = 0, m_BearingW = 0, m_BearingH = 0;
    COLORREF m_BearingColor = 0xFFFFFF;
    int m_BearingLineSize = 1;
};
