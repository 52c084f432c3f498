#pragma once

#include "graphs/data/NTrendCombined.h"
#include "graphs/data/ProviderPolar.h"

// The amplitude-phase polar series: the pairs (amplitude, phase) as X-Y points of a polar plot.
// Serves the N-trend windows and the polar windows; either base deletes the whole object.
class CAPNTrendPolarProvider : public CNTrendProvider_Combined, public IProviderPolar {
public:
    CAPNTrendPolarProvider(INTrendGen* generator, INTrendProvider* amplitude, INTrendProvider* phase);
    ~CAPNTrendPolarProvider() override;

    int GetKind() override { return 10; }
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    bool FindPointAtTime(double time, NTrendPoint& point) override;
    bool GetPointAtTime(double time, std::pair<double, double>& zy) override;
    bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform, int x,
                             int y, double& time) override;
    bool FindNearestByValue(const CScale* range, double z, double y, double& time) override;
    bool GetCentre(double& x, double& y) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    QString GetCellPathText(QString& text) override;
    // The name of the static cell.
    QString GetLegendText(QString& text, QWidget* window) override;
    QString GetLegendText() override;
    bool Build() override;

    // The polar side.
    bool RebuildLabels() override { return true; }
    QString GetUnitText(QString& text) override;
    QString GetUnitText() override;
    QString GetTimeUnitText() override { return QString(); }
    QString GetInfoText(QString& text) override;
    QString GetInfoText() override { return QString(); }
    QString GetConfirmText() override { return QString(); }
    QString GetCaptionText() override { return QString(); }
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) override;
    int SaveLabels() override;
    bool SaveLabels(int a, int b) override;
    bool GetOrderLimit(double& limit) override;
};

// The shaft centre line: the gap changes of probes A and B as X-Y positions of the shaft.
class CCLNTrendPolarProvider : public CAPNTrendPolarProvider {
public:
    CCLNTrendPolarProvider(INTrendGen* generator, INTrendProvider* gapA, INTrendProvider* gapB);
    // The stored-value selection shows both gaps, "a/b".
    StoredValueForm GetStoredValueForm() override { return StoredValueForm::FirstSlashSecond; }

    // Widened to the bearing shape when it is shown.
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool Build() override;
    virtual bool GetOrigin(double& x, double& y);
    virtual void ProbesToXY(double a, double b, double& x, double& y);
    virtual bool GetBearingBounds(double& left, double& bottom, double& right, double& top);
    virtual bool LoadBearingRect();

    bool GetSensorAngles(double& a, double& b) override;
    bool GetBearingRect(double& x, double& y, double& width, double& height) override;
    bool HasBearingRect() override;
    bool ShowBearingShape() override;
    int GetRotationDirection() override;

    // The probe angles in degrees; DBL_MAX until known.
    void SetSensorAngles(double a, double b) {
        m_AngleA = a;
        m_AngleB = b;
    }

protected:
    // The cosines and sines of the probe angles and of their difference.
    struct ProbeAxes {
        double cosA, cosB, sinA, sinB, sinDifference;
        void ToXY(double a, double b, double& x, double& y) const;
    };
    ProbeAxes GetProbeAxes();

    double m_AngleA;
    double m_AngleB;
    int m_BearingEnabled = 0;
    k220::PhysicalUnit m_BearingUnit;
    double m_BearingX;
    double m_BearingY;
    double m_BearingWidth;
    double m_BearingHeight;
};
