#pragma once

#include "core/CodeTexts.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/SignalFunctions.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpecLineMath.h"
#include "graphs/data/TimeLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/tree/WindowBandwidth.h"
#include "settings/UserGlobalSettings.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The FFT size for n samples: n itself when it is a power of two, else the largest power of
// two below it; 0 for none.
inline int SpectrumFftSize(int n) {
    if (n < 1)
        return 0;
    int size = 1;
    while (size <= n / 2)
        size *= 2;
    return size;
}

// The amplitude spectrum of the analysis samples of a time line, computed on demand and kept
// until Reset. Nothing stores it; a change of the line's samples reaches it only through Reset.
template <class TLine> class CSpecCalc : public IProviderSpecLine {
public:
    explicit CSpecCalc(TLine* line) : m_pLine(line) {}
    ~CSpecCalc() override {
        Reset();
        DeleteLabels();
    }
    CSpecCalc(const CSpecCalc&) = delete;
    CSpecCalc& operator=(const CSpecCalc&) = delete;

    int GetKind() override { return 2; }

    bool GetXRange(CScale& scale) override {
        if (m_Resolution < 0 && !Compute())
            return false;
        scale.SetRange(0.0, (static_cast<double>(m_LineCount) - 1.0) * m_Resolution);
        return true;
    }
    bool GetYRange(CScale& scale) override {
        if (m_Maximum < 0 && !Compute())
            return false;
        scale.SetRange(0.0, m_Maximum);
        return true;
    }
    bool SnapX(const CScale& scale, double& x) override {
        double spacing = 0.0;
        GetXSpacing(spacing);
        x = SnapToLineSpacing(x, spacing, scale.GetFrom(), scale.GetMax());
        return true;
    }
    bool GetXSpacing(double& spacing) override {
        if (m_Resolution < 0 && !Compute())
            return false;
        spacing = m_Resolution;
        return true;
    }
    bool GetXStart(double& start) override {
        start = 0.0;
        return true;
    }
    bool GetValues(std::vector<float>& values) override {
        if (m_Lines.empty() && !Compute())
            return false;
        values = m_Lines;
        return true;
    }
    QString GetXUnitText() override {
        if (k220::IsUnitUndefined(m_XUnit) && !Compute())
            return QString();
        return UnitToText(m_XUnit);
    }
    QString GetYAxisText() override {
        const QString lineText = m_pLine ? m_pLine->GetYAxisText() : QString();
        return QStringLiteral("%1 (%2, %3)")
            .arg(lineText, GetDetectionTextEx(m_DetectionType, 0), GetFftWindowText(m_WindowType));
    }
    double GetValueAt(double x) override {
        if (m_Lines.empty() && !Compute())
            return 0.0;
        double spacing = 0.0;
        if (!GetXSpacing(spacing) || !(spacing > 0.0))
            return 0.0;
        // Clamped in double first: an unbounded or NaN position is no line.
        const double q = x / spacing;
        if (!(q >= 0.0) || q >= static_cast<double>(m_LineCount))
            return 0.0;
        const auto index = static_cast<uint32_t>(q);
        return index < m_LineCount ? m_Lines[index] : 0.0;
    }
    double GetMarkerValue(ICCursor* marker) override {
        return marker ? GetValueAt(marker->GetPosition()) : 0.0;
    }
    bool GetZValue(double& z) override { return m_pLine && m_pLine->GetZValue(z); }
    QString GetLegendText(bool noMilliseconds) override {
        return m_pLine ? m_pLine->GetLegendText(noMilliseconds) : QString();
    }
    QString GetTimeText() override { return m_pLine ? m_pLine->GetTimeText() : QString(); }
    CDataCell* GetDataCell() override { return m_pLine ? m_pLine->GetDataCell() : nullptr; }
    bool GetDbReference(double& reference) override {
        reference = 1.0;
        return true;
    }
    QString GetValueUnitText() override { return GetYAxisText(); }
    double GetSpeedInUnit(const k220::PhysicalUnit& unit) override {
        (void)unit;
        return DBL_MAX;
    }
    bool RebuildLabels(int code) override {
        (void)code;
        DeleteLabels();
        return true;
    }
    std::vector<CMovableLabel*>* GetLabelList() override { return &m_Labels; }
    double GetWindowNoiseBandwidth() override { return ::GetWindowNoiseBandwidth(m_WindowType); }

    // A hook on the first N samples before the transform; spacing in seconds.
    virtual void PrepareSamples(float* samples, int count, double spacingSeconds) {
        (void)samples;
        (void)count;
        (void)spacingSeconds;
    }

    bool Compute() {
        Reset();
        if (!m_pLine)
            return false;
        std::vector<float> samples;
        double spacingMs = 0.0;
        if (!m_pLine->GetAnalysisSamples(samples, spacingMs) || samples.empty() || !(spacingMs > 0.0) ||
            !std::isfinite(spacingMs))
            return false;
        const int n = SpectrumFftSize(static_cast<int>(samples.size()));
        const k220::PhysicalUnit xUnit = g_UserGlobalSettings.Frequency;
        double factor = 1.0;
        double offset = 0.0;
        if (!k220::GetUnitConversion(k220::UnitHz, xUnit, factor, offset))
            return false;
        PrepareSamples(samples.data(), n, spacingMs / 1000.0);
        float* lines = nullptr;
        int count = 0;
        double spacingHz = 0.0;
        if (!ComputeAmplitudeSpectrum(samples.data(), n, 1000.0 / spacingMs, m_WindowType == 2,
                                      m_DetectionType, lines, count, spacingHz) ||
            !lines || count < 1) {
            std::free(lines);
            Reset();
            return false;
        }
        m_Lines.assign(lines, lines + count);
        std::free(lines);
        m_LineCount = static_cast<uint32_t>(count);
        m_Resolution = spacingHz * factor + offset;
        double maximum = 0.0;
        for (float v : m_Lines)
            if (v > maximum)
                maximum = v;
        m_Maximum = maximum;
        m_XUnit = xUnit;
        return true;
    }
    void Reset() {
        m_Lines.clear();
        m_Lines.shrink_to_fit();
        m_LineCount = UINT32_MAX;
        m_Resolution = -1.0;
        m_Maximum = -1.0;
        m_XUnit = k220::PhysicalUnit{};
    }

    bool IsComputed() const { return m_Resolution >= 0; }
    void SetWindowType(int32_t type) { m_WindowType = type; }
    void SetDetectionType(int32_t type) { m_DetectionType = type; }

protected:
    void DeleteLabels() {
        for (CMovableLabel* label : m_Labels)
            delete label;
        m_Labels.clear();
    }

    TLine* m_pLine;                    // borrowed
    std::vector<float> m_Lines;        // empty while not computed
    uint32_t m_LineCount = UINT32_MAX; // all bits while not computed
    double m_Resolution = -1.0;        // line spacing in the x unit
    double m_Maximum = -1.0;
    k220::PhysicalUnit m_XUnit;           // undefined while not computed
    int32_t m_WindowType = 2;             // Hanning
    int32_t m_DetectionType = 1;          // RMS
    std::vector<CMovableLabel*> m_Labels; // owned; empty in this use
};

// The spectrum of a time line's analysis samples, owned by the line.
class CSpecLineCalc : public CSpecCalc<CTimeRecLine> {
public:
    explicit CSpecLineCalc(CTimeRecLine* line) : CSpecCalc<CTimeRecLine>(line) {}
    ~CSpecLineCalc() override;
};

// The time buffer's hook: resets the spectrum computed from the line, when it has one.
void ResetTimeLineSpectrum(IProviderTimeLine* line);
