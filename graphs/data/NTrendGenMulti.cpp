/*
 * Supplies trend graphs from two sources: a list of static cells plotted against the buffer's
 * current cell, and one series of a record buffer. For the first, LoadLine fills an amplitude
 * series per cell and PreparePairs joins the current cell's series with each of the others. The
 * second asks its source for values, units, texts and colours and builds amplitude, phase and
 * speed series from them. In both, combined series borrow the plain ones, which must therefore be
 * created earlier and destroyed later.
 */
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendPolar.h"
#include "graphs/data/NTrendProviders.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

using k220::PhysicalUnit;

// ---- the X-Y view of several cells ----

CINTrendGen_MultiDC::CINTrendGen_MultiDC(CBufferNTrendCells* buffer, std::vector<CDataCellStatic*>& cells)
    : m_pBuffer(buffer), m_Cells(std::move(cells)) {
    cells.clear();
    // Series i carries i as its line number, which ReadValues uses as an index into m_Cells. Both
    // lists must keep the same length and order; several methods refuse to work when the lengths
    // differ.
    for (size_t i = 0; i < m_Cells.size(); ++i)
        m_Ampl.push_back(std::make_unique<CNTrendProvider_Ampl>(this, int(i)));
}

CINTrendGen_MultiDC::~CINTrendGen_MultiDC() {
    // The pairs refer to the amplitude series.
    m_Pairs.clear();
    m_Ampl.clear();
}

namespace {
CDataCell* CurrentCellOf(CBufferNTrendCells* buffer) {
    CINTrendGen_StaticDC* current = buffer ? buffer->GetGenerator() : nullptr;
    return current ? current->GetCell() : nullptr;
}
} // namespace

// Counts the cells other than the current one, since each becomes one curve over it: three cells
// with the current one among them give 2.
int CINTrendGen_MultiDC::GetLineCount() {
    CDataCell* current = CurrentCellOf(m_pBuffer);
    if (!current || m_Cells.empty())
        return 0;
    int count = 0;
    for (CDataCellStatic* cell : m_Cells) {
        if (cell && static_cast<CDataCell*>(cell) != current)
            ++count;
    }
    return count;
}

bool CINTrendGen_MultiDC::IsActive(INTrendProvider* series) {
    return series && m_CurrentPair >= 0 && m_CurrentPair < GetPairCount() &&
           series == static_cast<INTrendProvider*>(m_Pairs[size_t(m_CurrentPair)].get());
}

// Joins the ranges of all cells: 10 to 50 and 30 to 90 give 10 to 90. One series without a range
// turns the whole result into 0 to 1 with false.
bool CINTrendGen_MultiDC::GetTimeRange(CScale& scale) {
    double from = DBL_MAX;
    double to = -DBL_MAX;
    bool all = true;
    for (const std::unique_ptr<CNTrendProvider_Ampl>& series : m_Ampl) {
        CScale range;
        // A cell without values gives no range: an unbounded time axis would show nothing.
        if (!series || !series->GetXRange(range)) {
            all = false;
            break;
        }
        from = std::min(from, range.GetFrom());
        to = std::max(to, range.GetMax());
    }
    if (!all || !(from < DBL_MAX) || !(to > -DBL_MAX)) {
        scale.SetRange(0, 1);
        return false;
    }
    scale.SetRange(from, to);
    return true;
}

bool CINTrendGen_MultiDC::GetXRange(CScale& scale) {
    for (const std::unique_ptr<CNTrendProvider_Combined>& pair : m_Pairs) {
        if (!pair->GetXRange(scale))
            return false;
    }
    return true;
}

PhysicalUnit CINTrendGen_MultiDC::GetDefaultAmplitudeUnit(PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = k220::UnitMPerS2;
    return unit;
}

PhysicalUnit CINTrendGen_MultiDC::GetDefaultSpeedUnit(PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = k220::UnitHz;
    return unit;
}

PhysicalUnit CINTrendGen_MultiDC::GetSpeedUnit(PhysicalUnit& unit, bool keepUndefined) {
    (void)keepUndefined;
    unit = k220::UnitHz;
    return unit;
}

// Finds the asking series by address and takes the display unit of the cell at the same index. A
// pair is not in that list and gets the default-constructed unit.
PhysicalUnit CINTrendGen_MultiDC::GetAmplitudeUnit(PhysicalUnit& unit, bool keepUndefined,
                                                   INTrendProvider* asking) {
    (void)keepUndefined;
    unit = PhysicalUnit{};
    if (!asking || m_Ampl.size() != m_Cells.size())
        return unit;
    for (size_t i = 0; i < m_Ampl.size(); ++i) {
        if (static_cast<INTrendProvider*>(m_Ampl[i].get()) == asking) {
            unit = GetCellDisplayUnit(m_Cells[i]);
            break;
        }
    }
    return unit;
}

// The line is an index into m_Cells with the current cell included, unlike the lines GetLineCount
// counts. On failure the vector is left empty, so callers never see half-converted values.
bool CINTrendGen_MultiDC::ReadValues(int line, std::vector<MeasValue>& values, int kind) {
    (void)kind;
    values.clear();
    if (line < 0 || size_t(line) >= m_Cells.size() || m_Cells.size() != m_Ampl.size() || !m_pBuffer ||
        !m_Cells[size_t(line)])
        return false;
    CDataCellStatic* cell = m_Cells[size_t(line)];
    if (!ReadNTrendCellValues(cell, values, nullptr)) {
        values.clear();
        return false;
    }
    double factor = 1;
    double offset = 0;
    const PhysicalUnit shown = GetCellDisplayUnit(cell);
    if (!k220::UnitsEqual(cell->GetUnit(), shown) &&
        !k220::GetUnitConversion(cell->GetUnit(), shown, factor, offset)) {
        // A phase-shift cell without a conversion keeps its stored numbers; any other cell fails.
        // Factor and offset are set again in case the failed call has written to them.
        if (!cell->IsPhaseShift()) {
            values.clear();
            return false;
        }
        factor = 1;
        offset = 0;
    }
    for (MeasValue& rec : values) {
        double v = 0;
        if (IsMeasValueMainType(rec) && GetMeasValueComponent(rec, 0, v))
            SetMeasValueMain(rec, v * factor + offset);
    }
    return true;
}

// The line is ignored, because each pair needs the points of two cells. Loading stops at the first
// cell that can't be read; the series before it are already rebuilt by then.
bool CINTrendGen_MultiDC::LoadLine(int line, const std::atomic<int>* cancel) {
    (void)line;
    (void)cancel;
    for (size_t i = 0; i < m_Ampl.size(); ++i) {
        std::vector<MeasValue> values;
        if (!ReadValues(int(i), values, 0))
            return false;
        m_Ampl[i]->Build(values);
    }
    return true;
}

// True only when every cell passes; a null entry counts as a failure, an empty list as success.
bool CINTrendGen_MultiDC::TestCellFlag() {
    for (CDataCellStatic* cell : m_Cells) {
        if (!cell || !cell->TestFlagRecursive())
            return false;
    }
    return true;
}

// The index is tested on each call because PreparePairs can empty the pair list and leave
// m_CurrentPair as it was; the answer is then null.
INTrendProvider* CINTrendGen_MultiDC::GetMainProvider() {
    return (m_CurrentPair >= 0 && m_CurrentPair < GetPairCount()) ? m_Pairs[size_t(m_CurrentPair)].get()
                                                                  : nullptr;
}

// Kinds 1 to 4 are taken from the view; any other value, or no view, gives 1. Without a buffer the
// answer is 0.
int CINTrendGen_MultiDC::GetXAxisKind() {
    if (!m_pBuffer)
        return 0;
    const GraphView* view = m_pBuffer->GetView();
    return (view && view->AxeXUnit >= 1 && view->AxeXUnit <= 4) ? view->AxeXUnit : 1;
}

I_Db* CINTrendGen_MultiDC::GetDatabase() const {
    return (!m_Cells.empty() && m_Cells.front()) ? m_Cells.front()->GetDb() : nullptr;
}

CNTrendProvider_Combined* CINTrendGen_MultiDC::GetPair(int index) const {
    return (index >= 0 && index < GetPairCount()) ? m_Pairs[size_t(index)].get() : nullptr;
}

CNTrendProvider_Ampl* CINTrendGen_MultiDC::GetCellSeries(int index) const {
    return (index >= 0 && size_t(index) < m_Ampl.size()) ? m_Ampl[size_t(index)].get() : nullptr;
}

// Builds the pairs around the cell that is current now, so a change of the current cell needs
// another call. Old pairs are dropped first, and a false result therefore leaves none.
bool CINTrendGen_MultiDC::PreparePairs() {
    m_Pairs.clear();
    CDataCell* current = CurrentCellOf(m_pBuffer);
    if (!current || m_Cells.empty() || m_Cells.size() != m_Ampl.size())
        return false;
    CNTrendProvider_Ampl* first = nullptr;
    for (size_t i = 0; i < m_Cells.size(); ++i) {
        if (static_cast<CDataCell*>(m_Cells[i]) == current)
            first = m_Ampl[i].get();
    }
    if (!first)
        return false;
    for (const std::unique_ptr<CNTrendProvider_Ampl>& other : m_Ampl) {
        // The current cell's series is passed first and so supplies the X values. Mode 1
        // interpolates, so the two cells need not have been measured at the same times.
        if (other && other.get() != first)
            m_Pairs.push_back(std::make_unique<CNTrendProvider_Combined>(this, first, other.get(), 1));
    }
    if (m_Pairs.empty())
        return false;
    // Index 3 with two pairs becomes 1, a negative index 0. The empty list is ruled out above, as
    // the clamp's upper bound would otherwise be -1.
    m_CurrentPair = std::clamp(m_CurrentPair, 0, GetPairCount() - 1);
    return true;
}

// ---- one series of a record buffer ----

CNTrendGen_GenData::CNTrendGen_GenData(CBufferNTrendGenData* buffer, INTrendGenerator* source, int series)
    : m_pBuffer(buffer), m_Series(series), m_pSource(source) {
    m_pAmpl = std::make_unique<CNTrendProvider_Ampl>(this, series);
    m_pPhase = std::make_unique<CNTrendProvider_Phase>(this, series);
    m_pSpeed = std::make_unique<CNTrendProvider_Speed>(this, series);
    // Takes the raw pointers of the speed and amplitude series, so both must exist by now. Speed
    // is first and goes on the X axis; mode 0 pairs points of the same measurement.
    m_pSpeedAmpl = std::make_unique<CNTrendProvider_Combined>(this, m_pSpeed.get(), m_pAmpl.get(), 0);
}

CNTrendGen_GenData::~CNTrendGen_GenData() {
    m_pSpeedAmpl.reset();
    m_pAmpl.reset();
    m_pPhase.reset();
    m_pSpeed.reset();
}

int CNTrendGen_GenData::GetLineCount() {
    return m_pAmpl ? 1 : 0;
}

namespace {
template <class Series> bool OfferLine0(int line, Series* series, INTrendProvider*& out) {
    out = (line == 0) ? series : nullptr;
    return out != nullptr;
}
// The five range queries below answer 0 to 1 with true, whatever points are loaded.
bool UnitRange(CScale& scale) {
    scale.SetRange(0, 1);
    return true;
}
} // namespace

bool CNTrendGen_GenData::GetAmplitudeProvider(int line, INTrendProvider*& provider) {
    return OfferLine0(line, m_pAmpl.get(), provider);
}
bool CNTrendGen_GenData::GetPhaseProvider(int line, INTrendProvider*& provider) {
    return OfferLine0(line, m_pPhase.get(), provider);
}
bool CNTrendGen_GenData::GetSpeedProvider(int line, INTrendProvider*& provider) {
    return OfferLine0(line, m_pSpeed.get(), provider);
}
bool CNTrendGen_GenData::GetSpeedAmplitudeProvider(int line, INTrendProvider*& provider) {
    return OfferLine0(line, m_pSpeedAmpl.get(), provider);
}

// Activity belongs to the generator: when the buffer's current index leads here, all its series
// count as active, whichever one is asked about.
bool CNTrendGen_GenData::IsActive(INTrendProvider* series) {
    (void)series;
    if (!m_pBuffer)
        return false;
    const int current = m_pBuffer->GetCurrentIndex();
    return current >= 0 && current < m_pBuffer->GetCount() && m_pBuffer->GetGeneratorAt(current) == this;
}

bool CNTrendGen_GenData::GetTimeRange(CScale& scale) {
    return UnitRange(scale);
}
bool CNTrendGen_GenData::GetXRange(CScale& scale) {
    return UnitRange(scale);
}
bool CNTrendGen_GenData::GetAmplitudeRange(CScale& scale) {
    return UnitRange(scale);
}
bool CNTrendGen_GenData::GetPhaseRange(CScale& scale) {
    return UnitRange(scale);
}
bool CNTrendGen_GenData::GetSpeedRange(CScale& scale) {
    return UnitRange(scale);
}

PhysicalUnit CNTrendGen_GenData::GetDefaultAmplitudeUnit(PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = PhysicalUnit{};
    if (m_pSource)
        m_pSource->GetTrendUnit(unit, nullptr);
    return unit;
}

PhysicalUnit CNTrendGen_GenData::GetDefaultSpeedUnit(PhysicalUnit& unit, bool flag) {
    (void)flag;
    unit = PhysicalUnit{};
    return unit;
}

PhysicalUnit CNTrendGen_GenData::GetAmplitudeUnit(PhysicalUnit& unit, bool keepUndefined,
                                                  INTrendProvider* asking) {
    (void)keepUndefined;
    unit = PhysicalUnit{};
    if (m_pSource)
        m_pSource->GetTrendUnit(unit, asking);
    return unit;
}

PhysicalUnit CNTrendGen_GenData::GetSpeedUnit(PhysicalUnit& unit, bool keepUndefined) {
    (void)keepUndefined;
    unit = g_UserGlobalSettings.Speed;
    return unit;
}

int CNTrendGen_GenData::GetPhaseType(bool keepZero) {
    (void)keepZero;
    return m_pSource ? m_pSource->GetTrendPhaseType() : 0;
}

bool CNTrendGen_GenData::ReadValues(int line, std::vector<MeasValue>& values, int kind) {
    values.clear();
    return m_pSource && m_pSource->ReadTrendValues(line, values, kind);
}

// Fills the plain series for m_Series, whatever line is passed. Kinds 0, 1 and 2 request
// amplitudes, phases and speeds. A failed read or build ends the load at once, after earlier
// series may have been rebuilt.
bool CNTrendGen_GenData::LoadLine(int line, const std::atomic<int>* cancel) {
    (void)line;
    (void)cancel;
    const auto load = [&](CNTrendProvider* series, int kind) {
        std::vector<MeasValue> values;
        if (!ReadValues(m_Series, values, kind))
            return false;
        return series->Build(values);
    };
    // Uses m_pSource without a test, so it may run only after a successful read, which proves
    // there is a source. Missing colours do not fail the load.
    const auto colour = [&] {
        std::vector<COLORREF> colours;
        if (m_pSource->ReadTrendColours(m_Series, colours, 0))
            m_pAmpl->SetPointColours(colours);
    };
    std::vector<MeasValue> amplitude, phase;
    if (m_pAmpl && m_pPhase && m_pSource && m_pSource->ReadTrendValuePair(m_Series, amplitude, phase)) {
        // Both at once, in one pass over the source's records.
        if (!m_pAmpl->Build(amplitude))
            return false;
        colour();
        if (!m_pPhase->Build(phase))
            return false;
    } else {
        // Without a joint read, each kind is fetched separately into a vector of its own.
        if (m_pAmpl) {
            if (!load(m_pAmpl.get(), 0))
                return false;
            colour();
        }
        if (m_pPhase && !load(m_pPhase.get(), 1))
            return false;
    }
    if (m_pSpeed && !load(m_pSpeed.get(), 2))
        return false;
    return true;
}

// The buffer's source chooses: 1 is phase, 2 speed, 3 amplitude over speed; anything else, or no
// source, means amplitude.
INTrendProvider* CNTrendGen_GenData::GetMainProvider() {
    if (!m_pBuffer)
        return nullptr;
    INTrendGenerator* source = m_pBuffer->GetSource();
    switch (source ? source->GetTrendMainKind() : 0) {
    case 1:
        return m_pPhase.get();
    case 2:
        return m_pSpeed.get();
    case 3:
        return m_pSpeedAmpl.get();
    default:
        return m_pAmpl.get();
    }
}

// The requested series is ignored, since GetMainProvider takes its choice from the source; only
// the generator becomes current.
void CNTrendGen_GenData::ActivateProvider(INTrendProvider* provider) {
    (void)provider;
    MakeCurrent();
}

void CNTrendGen_GenData::MakeCurrent() {
    if (!m_pBuffer)
        return;
    // A generator the buffer does not list gets a negative index and changes nothing.
    const int index = m_pBuffer->IndexOf(this);
    if (index >= 0)
        m_pBuffer->SetCurrent(index);
}

QString CNTrendGen_GenData::GetLegendText(QString& text, INTrendProvider* asking, QWidget* window) {
    text.clear();
    if (asking && m_pSource)
        m_pSource->GetTrendLegendText(text, asking, window);
    return text;
}

QString CNTrendGen_GenData::GetValueAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
    text.clear();
    if (m_pSource)
        m_pSource->GetTrendAxisText(text, asking, window);
    return text;
}

int CNTrendGen_GenData::GetXAxisKind() {
    INTrendGenerator* source = m_pBuffer ? m_pBuffer->GetSource() : nullptr;
    return source ? source->GetTrendXAxisKind() : 0;
}

bool CNTrendGen_GenData::GetLineColor(int line, COLORREF& colour, INTrendProvider* asking) {
    (void)line;
    (void)asking;
    // The generator draws one series, so its only line is that series.
    return m_pSource && m_pSource->GetTrendColor(m_Series, colour);
}

I_Db* CNTrendGen_GenData::GetDatabase() const {
    return m_pSource ? m_pSource->GetTrendDatabase() : nullptr;
}
