/*
 * Apart from the unit text, a trend provider's answers here come from its generator, which is
 * handed the provider; without a generator they are false, null or empty and activation does
 * nothing. The polar search instead scans a point list fetched on each call.
 */
#include "graphs/data/ProviderPolar.h"

#include "core/PhysicalUnitUtils.h"
#include "graphs/data/TrendGenerators.h"

#include <cfloat>
#include <cmath>

bool INTrendProvider::GetLineColor(COLORREF& colour) {
    return m_pGenerator && m_pGenerator->GetLineColor(m_Line, colour, this);
}

QString INTrendProvider::GetUnitText(QString& text) {
    k220::PhysicalUnit unit;
    GetUnit(unit);
    text = k220::IsUnitUndefined(unit) ? QString() : UnitToText(unit);
    return text;
}

QString INTrendProvider::GetInfoText(QString& text) {
    // Cleared first, so the caller's old text does not survive when there is no generator.
    text.clear();
    if (m_pGenerator)
        m_pGenerator->GetInfoText(text, this);
    return text;
}

QString INTrendProvider::GetValueAxisText(QString& text, QWidget* window) {
    text.clear();
    if (m_pGenerator)
        m_pGenerator->GetValueAxisText(text, this, window);
    return text;
}

QString INTrendProvider::GetLegendText(QString& text, QWidget* window) {
    text.clear();
    if (m_pGenerator)
        m_pGenerator->GetLegendText(text, this, window);
    return text;
}

bool INTrendProvider::SaveLabels(int a, int b) {
    return m_pGenerator && m_pGenerator->SaveLabels(this, a, b);
}

std::vector<CMovableLabel*>* INTrendProvider::GetLabelList(int a, int b) {
    return m_pGenerator ? m_pGenerator->GetLabelList(this, a, b) : nullptr;
}

bool IProviderPolar::FindNearestPoint(double x, double y, NTrendPoint& point) {
    std::vector<NTrendPoint> points;
    if (!GetPolarPoints(points, nullptr) || points.empty())
        return false;
    double best = DBL_MAX;
    for (const NTrendPoint& candidate : points) {
        const double distance = std::hypot(candidate.z - x, candidate.y - y);
        // With <= the last of equally near points wins: for distances 5, 3, 3 the third is
        // returned. A NaN or infinite distance fails the test, so a list of only such points
        // leaves point untouched and gives false.
        if (distance <= best) {
            best = distance;
            point = candidate;
        }
    }
    return best < DBL_MAX;
}

bool INTrendProvider::IsActiveSeries() {
    return m_pGenerator && m_pGenerator->IsActive(this) && m_pGenerator->GetMainProvider() == this;
}

void INTrendProvider::MakeActiveSeries() {
    if (m_pGenerator)
        m_pGenerator->ActivateProvider(this);
}
