/*
 * Supplies all trend series of one data cell, the cell's data type deciding which exist. LoadLine
 * reads the records once through ReadValues, which converts them to the shown unit and detection
 * type, keeps only the selected times and hands the same records to each plain series. Polar,
 * centre-line and speed-based series are made from pointers to the plain ones and are not filled
 * there. The view settings, selected times and cancel flag come from the buffer, which may be
 * null; most methods then use a default.
 */
#include "core/CodeTexts.h"
#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendPolar.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/StatDataSelDlg.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DefaultDetectType.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <set>

using k220::PhysicalUnit;

namespace {
int ProgramPhaseType() {
    return g_UserGlobalSettings.PhaseType;
}

// Lowers from / raises to by the range; false when the series has none.
bool Widen(bool got, const CScale& range, double& from, double& to) {
    if (!got)
        return false;
    from = std::min(from, range.GetFrom());
    to = std::max(to, range.GetMax());
    return true;
}

// Reversed bounds mean that no range was collected, and the caller's scale stays untouched.
bool HandOut(double from, double to, CScale& scale) {
    if (from > to)
        return false;
    // Only the auto-fit flag of this scale is used. It is copied after SetRange, so it holds
    // whatever that call does to the flag.
    const CScale empty(DBL_MAX, -DBL_MAX);
    scale.SetRange(from, to);
    scale.SetAutoFit(empty.IsAutoFit());
    return true;
}
} // namespace

// Reads by one of three routes: at the interval from the global settings when its kind is 1 to 8,
// otherwise in full through the cell's report interface, or in full from the database when a
// cancel flag is given. The interval route does not look at the flag.
bool ReadNTrendCellValues(CDataCell* cell, std::vector<MeasValue>& values, const std::atomic<int>* cancel) {
    values.clear();
    if (!cell)
        return false;
    const int32_t kind = g_UserGlobalSettings.DispTimeIntType;
    if (kind >= 1 && kind <= 8)
        return cell->SelectStaticValues(values, uint32_t(kind), g_UserGlobalSettings.DispTimeIntSize, 0);
    auto* reader = dynamic_cast<IReportStaticDataIf*>(cell);
    if (!reader)
        return false;
    if (!cancel)
        return reader->GetReportValues(values);
    // The same full read, polling the flag between stored blocks.
    I_Db* db = cell->GetDb();
    // This route goes past the cell straight to its database, so the cell must have one and be
    // stored in it.
    if (!db || !cell->IsStored())
        return false;
    return db->ReadAllStaticValues(cell, values, nullptr, 0, 100, cancel);
}

// The cell is used at once and must not be null; the buffer may be.
CINTrendGen_StaticDC::CINTrendGen_StaticDC(CBufferNTrendCells* buffer, CDataCell* cell)
    : m_pCell(cell), m_pBuffer(buffer) {
    m_CellModified = cell->GetModified();
    // Kinds count from 1 while the array counts from 0, so entry 0 carries kind 1.
    for (int k = 0; k < kLabelKinds; ++k) {
        m_LabelOwners[size_t(k)].generator = this;
        m_LabelOwners[size_t(k)].kind = k + 1;
    }
    if (k220::IsUnitUndefined(cell->GetViewUnit(true)))
        m_AmplUnit = GetCellDisplayUnit(cell);
    else
        m_AmplUnit = cell->GetViewUnit(false);
    m_SpeedUnit = cell->GetViewSpeedUnit(false);
    m_PhaseType = GetDefaultPhaseType();

    const int type = cell->GetDataType();
    m_pAmpl = std::make_unique<CNTrendProvider_Ampl>(this, 0);
    // Type 14 or 34 ends up with amplitude, phase and speed plus the polar and both speed-based
    // series; type 18 has amplitude, phase, polar and coherence; type 5 has amplitude and speed
    // without phase.
    if (HasPhase()) {
        m_pPhase = std::make_unique<CNTrendProvider_Phase>(this, 0);
        m_pPolar = std::make_unique<CAPNTrendPolarProvider>(this, m_pAmpl.get(), m_pPhase.get());
    }
    // These type lists must agree with HasSpeed, HasCentreLine and HasCoherence, or a series would
    // be made and never offered, or offered while null.
    if (type == 5 || type == 14 || type == 34) {
        m_pSpeed = std::make_unique<CNTrendProvider_Speed>(this, 0);
        m_pSpeedAmpl = std::make_unique<CNTrendProvider_Combined>(this, m_pSpeed.get(), m_pAmpl.get(), 0);
        if (HasPhase())
            m_pSpeedPhase =
                std::make_unique<CNTrendProvider_Combined>(this, m_pSpeed.get(), m_pPhase.get(), 0);
    }
    if (type == 17 || type == 28) {
        m_pGapA = std::make_unique<CNTrendProvider_DC_A>(this, 0);
        m_pGapB = std::make_unique<CNTrendProvider_DC_B>(this, 0);
        m_pCentreLine = std::make_unique<CCLNTrendPolarProvider>(this, m_pGapA.get(), m_pGapB.get());
    }
    if (type == 18)
        m_pCoherence = std::make_unique<CNTrendProvider_Coherence>(this, 0);
    // Amplitude is the one series made for every data type, so it can always be the first main
    // series.
    m_pMain = m_pAmpl.get();
}

CINTrendGen_StaticDC::~CINTrendGen_StaticDC() {
    // The combined series refer to the plain ones: they go first.
    m_pMain = nullptr;
    m_pSpeedAmpl.reset();
    m_pSpeedPhase.reset();
    m_pPolar.reset();
    m_pCentreLine.reset();
    m_pAmpl.reset();
    m_pPhase.reset();
    m_pSpeed.reset();
    m_pGapA.reset();
    m_pGapB.reset();
    m_pCoherence.reset();
    ClearLabelLists();
    m_pLimit.reset();
}

bool CINTrendGen_StaticDC::HasPhase() {
    const int t = m_pCell->GetDataType();
    return t == 14 || t == 18 || t == 34;
}

bool CINTrendGen_StaticDC::HasSpeed() {
    const int t = m_pCell->GetDataType();
    return t == 5 || t == 14 || t == 34;
}

bool CINTrendGen_StaticDC::HasCentreLine() {
    const int t = m_pCell->GetDataType();
    return t == 17 || t == 28;
}

bool CINTrendGen_StaticDC::HasCoherence() {
    return m_pCell->GetDataType() == 18;
}

namespace {
template <class Series, class Out> bool Offer(int line, bool condition, Series* series, Out*& out) {
    out = nullptr;
    if (line != 0 || !condition || !series)
        return false;
    out = series;
    return true;
}
} // namespace

bool CINTrendGen_StaticDC::GetAmplitudeProvider(int line, INTrendProvider*& provider) {
    return Offer(line, true, m_pAmpl.get(), provider);
}
bool CINTrendGen_StaticDC::GetPhaseProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasPhase(), m_pPhase.get(), provider);
}
bool CINTrendGen_StaticDC::GetSpeedProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasSpeed(), m_pSpeed.get(), provider);
}
bool CINTrendGen_StaticDC::GetCoherenceProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasCoherence(), m_pCoherence.get(), provider);
}
bool CINTrendGen_StaticDC::GetPolarProvider(int line, IProviderPolar*& provider) {
    return Offer(line, HasPhase(), static_cast<IProviderPolar*>(m_pPolar.get()), provider);
}
bool CINTrendGen_StaticDC::GetSpeedAmplitudeProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasSpeed(), m_pSpeedAmpl.get(), provider);
}
bool CINTrendGen_StaticDC::GetSpeedPhaseProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasSpeed() && HasPhase(), m_pSpeedPhase.get(), provider);
}
bool CINTrendGen_StaticDC::GetGapAProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasCentreLine(), m_pGapA.get(), provider);
}
bool CINTrendGen_StaticDC::GetGapBProvider(int line, INTrendProvider*& provider) {
    return Offer(line, HasCentreLine(), m_pGapB.get(), provider);
}
bool CINTrendGen_StaticDC::GetCentreLineProvider(int line, IProviderPolar*& provider) {
    return Offer(line, HasCentreLine(), static_cast<IProviderPolar*>(m_pCentreLine.get()), provider);
}

// All series of the buffer's current generator count as active, whichever one is asked about.
bool CINTrendGen_StaticDC::IsActive(INTrendProvider* series) {
    (void)series;
    return m_pBuffer && m_pBuffer->GetGenerator() == this;
}

// Joins the ranges of amplitude, phase and speed. A missing series is skipped, but an existing one
// that reports no range ends the loop; what was gathered before it still counts.
bool CINTrendGen_StaticDC::CollectRange(CScale& scale, bool xAxis) {
    double from = DBL_MAX;
    double to = -DBL_MAX;
    for (INTrendProvider* series :
         {static_cast<INTrendProvider*>(m_pAmpl.get()), static_cast<INTrendProvider*>(m_pPhase.get()),
          static_cast<INTrendProvider*>(m_pSpeed.get())}) {
        if (!series)
            continue;
        CScale range;
        const bool got = xAxis ? series->GetXRange(range) : series->GetTimeRange(range);
        if (!got)
            break;
        // A series whose build computes no such range (the phase series' times) still holds
        // the unbounded default: it would stretch the axis over every representable time.
        if (!range.IsUnbounded())
            Widen(true, range, from, to);
    }
    return HandOut(from, to, scale);
}

// A null series or one without a range leaves the start values reversed, which HandOut reports as
// false.
bool CINTrendGen_StaticDC::ValueRange(INTrendProvider* series, CScale& scale) {
    double from = DBL_MAX;
    double to = -DBL_MAX;
    CScale range;
    if (series)
        Widen(series->GetYRange(range), range, from, to);
    return HandOut(from, to, scale);
}

bool CINTrendGen_StaticDC::GetTimeRange(CScale& scale) {
    return CollectRange(scale, false);
}
bool CINTrendGen_StaticDC::GetXRange(CScale& scale) {
    return CollectRange(scale, true);
}
bool CINTrendGen_StaticDC::GetAmplitudeRange(CScale& scale) {
    return ValueRange(m_pAmpl.get(), scale);
}
bool CINTrendGen_StaticDC::GetPhaseRange(CScale& scale) {
    return ValueRange(m_pPhase.get(), scale);
}
bool CINTrendGen_StaticDC::GetSpeedRange(CScale& scale) {
    return ValueRange(m_pSpeed.get(), scale);
}

PhysicalUnit CINTrendGen_StaticDC::GetDefaultAmplitudeUnit(PhysicalUnit& unit, bool flag) {
    if (flag || k220::IsUnitUndefined(m_pCell->GetViewUnit(true)))
        unit = GetCellDisplayUnit(m_pCell);
    else
        unit = m_pCell->GetViewUnit(false);
    return unit;
}

// A phase type of 1 to 3 in the view wins, then the global setting. Without a buffer, only an APS
// cell gets the global setting; others get 0, which GetPhaseType later replaces unless asked to
// keep it.
int CINTrendGen_StaticDC::GetDefaultPhaseType() {
    if (m_pBuffer) {
        const GraphView* view = m_pBuffer->GetView();
        if (view && view->PhaseType >= 1 && view->PhaseType <= 3)
            return view->PhaseType;
        return ProgramPhaseType();
    }
    return m_pCell->IsAPS() ? ProgramPhaseType() : 0;
}

PhysicalUnit CINTrendGen_StaticDC::GetDefaultSpeedUnit(PhysicalUnit& unit, bool flag) {
    if (flag || k220::IsUnitUndefined(m_pCell->GetViewSpeedUnit(true)))
        unit = g_UserGlobalSettings.Speed;
    else
        unit = m_pCell->GetViewSpeedUnit(false);
    return unit;
}

// With the flag the answer is 1; otherwise a negative view type is raised to 0.
int CINTrendGen_StaticDC::GetDefaultDetectionType(bool flag) {
    if (flag)
        return 1;
    return std::max(0, int(m_pCell->GetViewType(false)));
}

// Only stores the unit. Values take it up when ReadValues next converts them, so points already
// built keep the old unit until another load.
bool CINTrendGen_StaticDC::SetAmplitudeUnit(const PhysicalUnit& unit) {
    m_AmplUnit = unit;
    return true;
}
bool CINTrendGen_StaticDC::SetSpeedUnit(const PhysicalUnit& unit) {
    m_SpeedUnit = unit;
    return true;
}
bool CINTrendGen_StaticDC::SetPhaseType(int type) {
    m_PhaseType = type;
    return true;
}

// The type is kept in the buffer's view, not in this generator, so all generators of that buffer
// share it. Values outside 1 to 9 are stored as 1.
bool CINTrendGen_StaticDC::SetDetectionType(int type) {
    if (m_pBuffer) {
        if (GraphView* view = m_pBuffer->GetView())
            view->ViewDetectTp = (type >= 1 && type <= 9) ? type : 1;
    }
    return true;
}

// An undefined unit is replaced by the cell's display unit, unless the caller wants to learn that
// none was chosen.
PhysicalUnit CINTrendGen_StaticDC::GetAmplitudeUnit(PhysicalUnit& unit, bool keepUndefined,
                                                    INTrendProvider* asking) {
    (void)asking;
    unit = m_AmplUnit;
    if (k220::IsUnitUndefined(unit) && !keepUndefined)
        unit = GetCellDisplayUnit(m_pCell);
    return unit;
}

PhysicalUnit CINTrendGen_StaticDC::GetSpeedUnit(PhysicalUnit& unit, bool keepUndefined) {
    unit = m_SpeedUnit;
    if (k220::IsUnitUndefined(unit) && !keepUndefined)
        unit = g_UserGlobalSettings.Speed;
    return unit;
}

int CINTrendGen_StaticDC::GetPhaseType(bool keepZero) {
    return (m_PhaseType != 0 || keepZero) ? m_PhaseType : ProgramPhaseType();
}

// Takes the view's type when it is 1 to 9, then one that suits the amplitude unit of the buffer's
// current generator, then 1. Asking the current generator instead of this one gives all curves of
// the buffer the same type.
int CINTrendGen_StaticDC::GetDetectionType() {
    if (!m_pBuffer)
        return 1;
    if (const GraphView* view = m_pBuffer->GetView()) {
        if (view->ViewDetectTp >= 1 && view->ViewDetectTp <= 9)
            return view->ViewDetectTp;
    }
    PhysicalUnit unit;
    if (CINTrendGen_StaticDC* current = m_pBuffer->GetGenerator())
        current->GetAmplitudeUnit(unit, true, nullptr);
    const int type = GetDefaultDetectTypeForUnit(unit);
    return (type >= 1 && type <= 9) ? type : 1;
}

int CINTrendGen_StaticDC::GetCellDetectType() const {
    return m_pCell->GetDetectType();
}

I_Db* CINTrendGen_StaticDC::GetDatabase() const {
    return m_pCell->GetDb();
}

// Reads the records and converts them in place, first to the shown unit, then to the detection
// type. On failure the vector is left empty.
bool CINTrendGen_StaticDC::ReadValues(int line, std::vector<MeasValue>& values, int kind) {
    (void)kind;
    values.clear();
    if (line != 0)
        return false;
    if (!ReadNTrendCellValues(m_pCell, values, m_pBuffer ? m_pBuffer->GetCancelFlag() : nullptr)) {
        values.clear();
        return false;
    }
    double factor = 1;
    double offset = 0;
    PhysicalUnit shown;
    GetAmplitudeUnit(shown, false, nullptr);
    const PhysicalUnit stored = m_pCell->GetUnit();
    if (!k220::UnitsEqual(stored, shown) && !k220::GetUnitConversion(stored, shown, factor, offset)) {
        // Phase-shift cells without a conversion are shown with their stored numbers; other cells
        // fail, as their values would stand under the wrong unit.
        if (!m_pCell->IsPhaseShift()) {
            values.clear();
            return false;
        }
        factor = 1;
        offset = 0;
    }
    double detection = 1;
    if (m_pCell->IsAPS()) {
        const int type = GetDetectionType();
        // Only APS cells are scaled by detection type: a value of 10 becomes about 14.14 for type
        // 2 and 28.28 for type 3, and stays 10 for the others.
        detection = type == 2 ? std::sqrt(2.0) : type == 3 ? 2 * std::sqrt(2.0) : 1;
    }
    // Values shown as stored need no pass over them (for a long trend a good part of its read).
    if (factor == 1 && offset == 0 && detection == 1)
        return true;
    // The offset belongs to the unit and is added before the detection factor. With factor 2,
    // offset 1 and type 2, 3 becomes 7 and then about 9.9.
    const auto convert = [&](double v) { return (v * factor + offset) * detection; };
    const bool centreLine = HasCentreLine();
    for (MeasValue& rec : values) {
        if (centreLine) {
            // Both gaps are converted once each: the main value is gap A itself.
            for (int component : {0, 1}) {
                double v = 0;
                if (GetMeasValueComponent(rec, component, v))
                    SetMeasValueComponent(rec, component, convert(v));
            }
        } else if (IsMeasValueMainType(rec)) {
            // A record with a range has both ends converted, any other its main value.
            if (HasMeasValueRange(rec)) {
                SetMeasValueRangeMin(rec, convert(GetMeasValueRangeMin(rec)));
                SetMeasValueRangeMax(rec, convert(GetMeasValueRangeMax(rec)));
            } else {
                double v = 0;
                GetMeasValueComponent(rec, 0, v);
                SetMeasValueMain(rec, convert(v));
            }
        }
    }
    return true;
}

// The cancel argument is not used: ReadValues takes the flag from the buffer. An empty list of
// selected times means that all values are kept.
bool CINTrendGen_StaticDC::LoadLine(int line, const std::atomic<int>* cancel) {
    (void)cancel;
    std::vector<MeasValue> values;
    if (!m_pCell || line != 0 || !ReadValues(line, values, 0))
        return false;
    if (m_pBuffer && !m_pBuffer->GetSelectedTimes().empty()) {
        // Times are compared as exact doubles, so the list must hold results of FileTimeToMs, as
        // SelectValues fills it. The set spares a search through the whole list for each record.
        const std::set<double> wanted(m_pBuffer->GetSelectedTimes().begin(),
                                      m_pBuffer->GetSelectedTimes().end());
        std::erase_if(values, [&](const MeasValue& rec) { return !wanted.count(FileTimeToMs(rec.time)); });
    }
    // Each series picks its part from the same records; those the data type does not have are null
    // and skipped.
    for (CNTrendProvider* series :
         {m_pAmpl.get(), m_pPhase.get(), m_pSpeed.get(), m_pGapA.get(), m_pGapB.get(), m_pCoherence.get()}) {
        if (series)
            series->Build(values);
    }
    BuildLabels();
    return true;
}

bool CINTrendGen_StaticDC::TestCellFlag() {
    return m_pCell->TestFlagRecursive();
}

bool CINTrendGen_StaticDC::GetRollerDiameter(double& mm) {
    CBranch* point = m_pCell->GetMeasPoint();
    // Accepts diameters above 0 and up to 1e7; written this way, the test rejects NaN as well. The
    // output is written only on success.
    double value = 0;
    if (!point || !point->GetRollerDiameter(value) || !(value > 0 && value <= 1e7))
        return false;
    mm = value;
    return true;
}

INTrendProvider* CINTrendGen_StaticDC::GetMainProvider() {
    return m_pMain;
}

// The main series is set before the generator becomes current, so code reached through MakeCurrent
// already finds the new one.
void CINTrendGen_StaticDC::ActivateProvider(INTrendProvider* provider) {
    m_pMain = provider;
    MakeCurrent();
}

void CINTrendGen_StaticDC::MakeCurrent() {
    if (m_pBuffer)
        m_pBuffer->MakeGeneratorCurrent(this);
}

QString CINTrendGen_StaticDC::GetLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
    (void)asking;
    (void)window;
    text.clear();
    if (!m_pCell)
        return text;
    text = GetTreeItemPath(m_pCell, true);
    if (g_UserGlobalSettings.ShowLegendUnits) {
        PhysicalUnit unit;
        GetAmplitudeUnit(unit, false, nullptr);
        text += QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
    }
    return text;
}

QString CINTrendGen_StaticDC::GetValueAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
    // The amplitudes' detection goes with their unit text.
    (void)asking;
    (void)window;
    text.clear();
    return text;
}

int CINTrendGen_StaticDC::GetXAxisKind() {
    if (!m_pBuffer)
        return 0;
    const GraphView* view = m_pBuffer->GetView();
    return (view && view->AxeXUnit >= 1 && view->AxeXUnit <= 4) ? view->AxeXUnit : 1;
}

bool CINTrendGen_StaticDC::SelectValues(QWidget* parent) {
    std::vector<MeasValue> values;
    if (!m_pBuffer || !ReadValues(0, values, 0))
        return false;
    // A reference to the buffer's own list: the choice made below is what LoadLine filters by. An
    // empty list is first filled with every time, so that all values start out selected.
    std::vector<double>& times = m_pBuffer->GetSelectedTimes();
    if (times.empty()) {
        for (const MeasValue& rec : values)
            times.push_back(FileTimeToMs(rec.time));
    }
    // An installed hook takes the place of the dialog and receives the same values and times.
    if (const StoredValueSelectionHook& hook = GetStoredValueSelectionHook())
        return hook(parent, values, times);
    CStatDataSelDlg dialog(parent, values.data(), values.size(), &times, GetMainProvider());
    return dialog.DoModal() == platform::ui::IDOK;
}

// Cells that are not static have no confirm time here and give 0 with ms untouched.
int CINTrendGen_StaticDC::GetConfirmTime(double& ms) {
    if (!dynamic_cast<CDataCellStatic*>(m_pCell))
        return 0;
    return m_Confirm.Get(m_pCell, ms);
}

// The overlay becomes editable only if the buffer allows editing too. False means that there is no
// overlay, not that editing was refused.
bool CINTrendGen_StaticDC::SetLimitEditable(bool editable) {
    if (!m_pLimit)
        return false;
    m_pLimit->m_Editable = (editable && m_pBuffer && m_pBuffer->GetEditable()) ? 1 : 0;
    return true;
}

// Takes ownership and destroys the previous overlay. SetLimitEditable acts on the overlay present
// at its call, so it must be called again after this.
void CINTrendGen_StaticDC::SetLimitOverlay(std::unique_ptr<CMovableTrendLimit> overlay) {
    m_pLimit = std::move(overlay);
}
