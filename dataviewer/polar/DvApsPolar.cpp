/*
 * Plots the amplitude and phase readings of one cell as polar vectors, from stored values or from
 * live ones taken one at a time. ReadJson fixes the display unit and detection; UpdateData then
 * hands ReloadBySource one callback for each kind of source. Both reload paths bring amplitudes
 * from RMS into display terms, fill m_Values, keep m_ValueUnit in step and call UpdateViews.
 * Drawing works from that state: DrawPolarLayer for the vectors, DrawPolarState for a text when
 * m_State or an empty list calls for one.
 */
#include "dataviewer/polar/DvApsPolar.h"

#include "dataviewer/layout/DvElementStyle.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/live/DvLiveRequests.h"

#include "controls/DrawPrimitivesToolkitText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/ValueArrayConversion.h"

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

bool DVGraphAPSPolar::ReadJson(const Json::Value& element) {
    if (!ReadPolarJson(element, IsCellOf<CDataCellAPS>))
        return false;
    // Cleared first so that a second read without a cell does not keep the former cell's unit and
    // detection.
    m_ValueUnit = k220::PhysicalUnit{};
    m_Detection = 0;
    if (m_pCell) {
        m_ValueUnit = GetCellUnit(m_pCell, GetStyleUnitSource());
        m_Detection = GetCellViewType(m_pCell, GetStyleUnitSource());
    } else {
        m_State = DV_STATE_SOURCE_ERROR;
    }
    ReadScaleModeStyle();
    return true;
}

double DVGraphAPSPolar::GetDataTime() {
    if (GetStyleDataSource() == 2)
        return GetLocalTimeMs();
    return GetCellModifiedTime();
}

int DVGraphAPSPolar::UpdateData(bool force) {
    return ReloadBySource(
        force,
        [this] {
            // ReloadFromDatabase uses m_pCell without testing it, so the test has to come first;
            // ReloadRealTime does its own.
            if (!m_pCell)
                m_State = DV_STATE_SOURCE_ERROR;
            else
                ReloadFromDatabase();
        },
        [this] { ReloadRealTime(); });
}

bool DVGraphAPSPolar::ConvertToDisplay(MeasValue& v, const k220::PhysicalUnit& from,
                                       const k220::PhysicalUnit& to) const {
    double amplitude = 0;
    GetMeasValueComponent(v, 0, amplitude);
    // A detection outside RMS, peak and peak-to-peak still takes the unit's conversion.
    const bool converted = ConvertAmplitude(amplitude, from, to, 1, m_Detection);
    // Only the amplitude is written back; the phase stays as read.
    SetMeasValueMain(v, amplitude);
    return converted;
}

void DVGraphAPSPolar::ReloadFromDatabase() {
    m_Values.clear();
    const DvTimeInterval interval = GetStyleTimeInterval();
    std::vector<MeasValue> list;
    if (!m_pCell->SelectStaticValues(list, uint32_t(interval.kind), interval.count,
                                     interval.anchored ? 1 : 0)) {
        m_State = DV_STATE_UNKNOWN_ERROR;
        return;
    }
    if (list.empty()) {
        m_State = DV_STATE_NO_DATA;
        return;
    }
    // Stored amplitudes are RMS.
    const k220::PhysicalUnit cellUnit = m_pCell->GetUnit();
    const k220::PhysicalUnit unit = GetCellUnit(m_pCell, GetStyleUnitSource());
    // Detection 1 is RMS, the form ConvertToDisplay converts from, so equal units still need the
    // loop when another detection is shown.
    if (k220::UnitsDiffer(cellUnit, unit) || m_Detection != 1) {
        // Checked once for the whole list, because the loop does not look at the result of
        // ConvertToDisplay.
        if (!UnitsCompatible(cellUnit, unit, false)) {
            m_State = DV_STATE_WRONG_UNIT;
            return;
        }
        for (MeasValue& v : list)
            ConvertToDisplay(v, cellUnit, unit);
    }
    m_ValueUnit = unit;
    m_Values = std::move(list);
    UpdateViews();
    m_State = DV_STATE_OK;
}

int DVGraphAPSPolar::ReloadRealTime() {
    TrimToLiveWindow();
    if (!m_pCell) {
        m_State = DV_STATE_SOURCE_ERROR;
        return 1;
    }
    MeasValue record{};
    k220::PhysicalUnit unit{};
    if (!ReadLiveValue(record, unit))
        return 1;
    const k220::PhysicalUnit display = GetCellUnit(m_pCell, GetStyleUnitSource());
    if (k220::UnitsDiffer(unit, display) || m_Detection != 1) {
        if (!UnitsCompatible(unit, display, false)) {
            m_State = DV_STATE_WRONG_UNIT;
            return 0;
        }
        ConvertToDisplay(record, unit, display);
    }
    m_ValueUnit = display;
    // A live value read twice keeps its time and replaces the last entry: with entries at 1000 and
    // 2000 ms, a record at 2000 still leaves two entries, one at 3000 makes three.
    if (!m_Values.empty() && GetRecordTimeMs(m_Values.back()) == GetRecordTimeMs(record))
        m_Values.pop_back();
    m_Values.push_back(record);
    UpdateViews();
    return 1;
}

void DVGraphAPSPolar::DrawPolarLayer(Dc* dc, const RECT& square, const ITransform& tx, const ITransform& ty) {
    const PolarView& view = GetLastView();
    DrawVectorPath(dc, GetStyleColor(), GetStylePlotColor(), GetStylePlotBackgroundColor(),
                   GetStylePlotLineSize(), GetFont(), tx, ty, square, view.x, view.y);
}

void DVGraphAPSPolar::DrawPolarState(Dc* dc, const RECT& square) {
    if (m_State != DV_STATE_OK) {
        DrawBoxedLabel(dc, GetDataStateText(m_State),
                       POINT{(square.left + square.right) / 2, (square.top + square.bottom) / 2},
                       GetStyleColor(), GetElementBackgroundColor(this), GetFont());
    } else if (m_Values.empty()) {
        DrawTextCentredInRect(dc, g_strCommon.NoData, square, GetStyleColor(), GetFont(), 0);
    }
}
