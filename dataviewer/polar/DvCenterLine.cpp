/*
 * Turns the gap readings of two probes into shaft positions and draws them as a path, over the
 * bearing outline when one is known. ReadJson has to find two different probe angles, since both
 * reload paths stop without them. Each reload then brings its values into m_ValueUnit, reads the
 * gap references in the same unit, applies the probe geometry, and last fills m_Values and calls
 * UpdateViews. With m_IsCentreLine set, the references and their time are also kept in members,
 * which limit the stored values by age and feed the grid text.
 */
#include "dataviewer/polar/DvCenterLine.h"

#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"

#include "controls/DrawPrimitivesToolkitShapes.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "platform/ui/Dc.h"

#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

bool DVGraphCenterLine::ReadJson(const Json::Value& element) {
    if (!ReadPolarJson(element, m_IsCentreLine ? IsCellOf<CDataCellCL> : IsCellOf<CDataCellEccentricity_DA>))
        return false;
    // DBL_MAX marks the angles as unknown, and both reload paths test for it; resetting here keeps
    // a failed read from leaving old angles in use.
    m_AngleA = m_AngleB = DBL_MAX;
    m_BearingEnabled = 0;
    if (m_pCell) {
        m_ValueUnit = GetCellUnit(m_pCell, GetStyleUnitSource());
        // The box is asked for in m_ValueUnit, so that unit has to be set first; on failure the
        // outline is switched off.
        if (!GetBearingRect(m_pCell, m_ValueUnit, &m_BearingEnabled, &m_BearingX, &m_BearingY, &m_BearingW,
                            &m_BearingH))
            m_BearingEnabled = 0;
        double a = 0, b = 0;
        // Two probes at the same angle measure one direction and cannot give a position in the
        // plane, so 45 and 45 is refused just as missing angles are.
        if (GetProbeAngles(m_pCell, &a, &b) && a != b) {
            m_AngleA = a;
            m_AngleB = b;
        } else {
            m_State = DV_STATE_SENSOR_POS_ERROR;
        }
    } else {
        m_State = DV_STATE_SOURCE_ERROR;
        m_ValueUnit = k220::PhysicalUnit{};
    }
    const Json::Value& bearing = DvMember(element, dvkey::kBearingShape);
    m_BearingColor = DvJsonGetColor(bearing, dvkey::kColor, GetStyleColor());
    m_BearingLineSize = DvReadInt(bearing, dvkey::kLineSize).value_or(GetStylePlotLineSize());
    m_ShowGapRef = m_IsCentreLine && DvReadBool(element, dvkey::kDispGapRef).value_or(false);
    ReadScaleModeStyle();
    return true;
}

int DVGraphCenterLine::UpdateData(bool force) {
    return ReloadBySource(
        force, [this] { ReloadFromDatabase(); }, [this] { ReloadRealTime(); });
}

double DVGraphCenterLine::GetDataTime() {
    if (GetStyleDataSource() == 2)
        return GetLocalTimeMs();
    return GetCellModifiedTime();
}

// The eccentricity case passes the references straight to the caller and leaves the members alone.
// The centre line clears the members first, so after an early failure no old reference remains,
// then keeps the references with their time for DropValuesBefore and the grid text.
bool DVGraphCenterLine::ReadGapReferences(double& gapA, double& gapB) {
    gapA = gapB = 0;
    if (!m_IsCentreLine)
        return GetGapReferenceValues(m_pCell, &gapA, &gapB, m_ValueUnit);
    m_GapA = m_GapB = 0;
    m_GapTime = 0;
    if (!GetGapReference(m_pCell, &m_GapA, &m_GapB, m_ValueUnit, &m_GapTime))
        return false;
    gapA = m_GapA;
    gapB = m_GapB;
    return true;
}

int DVGraphCenterLine::ReloadFromDatabase() {
    m_State = DV_STATE_UNDEFINED;
    if (!m_pCell) {
        m_State = DV_STATE_EMPTY_SOURCE;
        return 1;
    }
    if (m_AngleA >= DBL_MAX || m_AngleB >= DBL_MAX) {
        m_State = DV_STATE_SENSOR_POS_ERROR;
        return 1;
    }
    m_Values.clear();
    const DvTimeInterval interval = GetStyleTimeInterval();
    std::vector<MeasValue> list;
    if (!m_pCell->SelectStaticValues(list, uint32_t(interval.kind), interval.count,
                                     interval.anchored ? 1 : 0)) {
        m_State = DV_STATE_UNKNOWN_ERROR;
        return 0;
    }
    if (list.empty()) {
        m_State = DV_STATE_NO_DATA;
        return 1;
    }
    if (!ConvertValuesUnit(list, m_pCell->GetUnit(), m_ValueUnit)) {
        m_State = DV_STATE_WRONG_UNIT;
        return 0;
    }
    double gapA = 0, gapB = 0;
    if (!ReadGapReferences(gapA, gapB)) {
        m_State = DV_STATE_WRONG_UNIT;
        return 0;
    }
    if (m_IsCentreLine) {
        // m_GapTime was refreshed by ReadGapReferences just above. Every value may be older than
        // the reference, hence the second test for an empty list.
        DropValuesBefore(list, m_GapTime);
        if (list.empty()) {
            m_State = DV_STATE_BEFORE_GAP_REF;
            return 1;
        }
    }
    ProbeValuesToXY(list, gapA, gapB, m_AngleA, m_AngleB);
    m_Values = std::move(list);
    UpdateViews();
    m_State = DV_STATE_OK;
    return 1;
}

int DVGraphCenterLine::ReloadRealTime() {
    // The trim comes before the checks, so old values leave the window even when no new one
    // arrives.
    const double end = TrimToLiveWindow();
    if (!m_pCell) {
        m_State = DV_STATE_EMPTY_SOURCE;
        return 1;
    }
    if (m_AngleA >= DBL_MAX || m_AngleB >= DBL_MAX) {
        m_State = DV_STATE_SENSOR_POS_ERROR;
        return 1;
    }
    MeasValue record{};
    k220::PhysicalUnit unit{};
    if (!ReadLiveValue(record, unit))
        return 1;
    if (!m_Values.empty() && GetRecordTimeMs(m_Values.back()) == GetRecordTimeMs(record))
        m_Values.pop_back();
    if (!ConvertValueUnit(record, unit, m_ValueUnit)) {
        m_State = DV_STATE_WRONG_UNIT;
        return 0;
    }
    // The cell is brought up to date with the database before its gap references are read, so a
    // reference changed there counts for this value.
    if (m_IsCentreLine) {
        int changed = 0;
        m_pCell->RefreshIfModifiedInDb(changed, 0);
    }
    double gapA = 0, gapB = 0;
    if (!ReadGapReferences(gapA, gapB)) {
        m_State = DV_STATE_WRONG_UNIT;
        return 0;
    }
    if (m_IsCentreLine && m_Values.empty() && end < m_GapTime) {
        m_State = DV_STATE_BEFORE_GAP_REF;
        return 0;
    }
    // Only the new record goes through the geometry: the values already held are positions, and a
    // second pass would treat them as gaps.
    ProbeValueToXY(record, gapA, gapB, m_AngleA, m_AngleB);
    m_Values.push_back(record);
    UpdateViews();
    return 1;
}

PolarGapText DVGraphCenterLine::GetGridGapText() const {
    if (!m_IsCentreLine)
        return {};
    return PolarGapText{m_ShowGapRef, m_GapA, m_GapB, m_GapTime};
}

void DVGraphCenterLine::DrawPolarLayer(Dc* dc, const RECT& square, const ITransform& tx,
                                       const ITransform& ty) {
    if (m_BearingEnabled)
        DrawBearingShape(dc, square, m_BearingX, m_BearingY, m_BearingW, m_BearingH, m_BearingColor,
                         m_BearingLineSize, &tx, &ty);
    // Drawn after the bearing shape so that the path lies on top.
    DrawShaftPath(dc, GetStyleColor(), GetStylePlotColor(), GetStylePlotBackgroundColor(),
                  GetStylePlotLineSize(), GetFont(), tx, ty, square);
}

bool DVGraphCenterLine::DrawShaftPath(Dc* dc, COLORREF color, COLORREF plotColor, COLORREF plotBackground,
                                      int plotLineSize, const CFont* font, const ITransform& tx,
                                      const ITransform& ty, const RECT& square) {
    if (!dc || !font)
        return false;
    if (m_Values.empty())
        return true;
    const std::vector<POINT> points = XYCurve(tx, ty);
    {
        // The guard ends with this block, so the clip holds for the path and not for the label
        // drawn next.
        platform::ui::ClipRegionGuard disc(dc, square, true);
        DrawPolyline(dc, points, color, plotLineSize);
    }
    m_LastLatestLabel = DrawLatestPointLabel(dc, font, square, points.back(), plotColor, plotBackground,
                                             LatestPointText(), m_GridTextBoxes);
    return true;
}

QString DVGraphCenterLine::LatestPointText() const {
    if (m_Values.empty())
        return {};
    double x = 0, y = 0;
    GetMeasValueComponent(m_Values.back(), 0, x);
    GetMeasValueComponent(m_Values.back(), 1, y);
    const int precision = GetStyleNumberPrecision();
    return QStringLiteral("[") + FormatValueText(x, precision) + QStringLiteral("; ") +
           FormatValueText(y, precision) + QLatin1Char(']');
}
