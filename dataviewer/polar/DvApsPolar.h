#pragma once

#include "dataviewer/polar/DvPolarFunc.h"

// "graph_aps_polar": the stored or live amplitude-phase values of an APS cell as vectors in
// the polar square, joined in time order, the newest valid one marked and labelled.
class DVGraphAPSPolar : public DVGraphPolar {
public:
    using DVGraphPolar::DVGraphPolar;

    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    double GetDataTime() override;

    int ReloadRealTime();
    int GetDisplayDetection() const { return m_Detection; }

protected:
    void DrawPolarLayer(platform::ui::Dc* dc, const platform::ui::RECT& square, const ITransform& tx,
                        const ITransform& ty) override;
    void DrawPolarState(platform::ui::Dc* dc, const platform::ui::RECT& square) override;
    int GetGridDetection() const override { return m_Detection; }
    QString LatestPointText() const override { return VectorLabelText(); }

private:
    void ReloadFromDatabase();
    // The amplitude from the unit and RMS into the display unit and detection.
    bool ConvertToDisplay(MeasValue& v, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) const;

    int m_Detection = 0;
};
