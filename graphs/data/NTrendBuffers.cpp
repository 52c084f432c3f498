/*
 * Builds generators from a graph's listed cells, or from the trends of a generated-data source,
 * and gathers from them the data series a trend view draws. The cell buffer owns one generator per
 * static cell found, plus a pair generator when more than one cell is listed. Its collect methods
 * walk generators and their lines in list order, while the selection and paging methods move a
 * current index and a first visible line that they share. Display choices are read from and
 * written to the graph's view record, with user settings or fixed defaults replacing out-of-range
 * values. Rebuilding deletes the generators, so pointers to them must not be kept across it.
 */
#include "graphs/data/NTrendBuffers.h"

#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "database/I_Db.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DefaultDetectType.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

namespace {

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The running union of the ranges the calls give: true only when one was obtained and the
// union is bounded.
class RangeUnion {
public:
    // The first obtained range replaces the start value and later ones widen it: 2..5 followed by
    // 4..9 gives 2..9. A call that obtained nothing leaves the union alone, so a generator without
    // data cannot distort it.
    void Add(bool obtained, const CScale& range) {
        if (!obtained)
            return;
        if (!m_Any)
            m_Range = range;
        else
            m_Range.Union(range);
        m_Any = true;
    }
    bool Result(CScale& out) const {
        // Written even when the result is false; with nothing obtained the caller receives the
        // inverted start range, so the return value has to be checked before the range is used.
        out = m_Range;
        return m_Any && m_Range.from < DBL_MAX && m_Range.to > -DBL_MAX;
    }

private:
    // An inverted range stands for "nothing yet" and also fails the bounds test in Result.
    CScale m_Range{DBL_MAX, -DBL_MAX};
    bool m_Any = false;
};

// The detection type of the view, else the setting of the unit's quantity.
int DetectionTypeOf(const GraphView* view, INTrendGen* current) {
    if (view && InRange(view->ViewDetectTp, 1, 9))
        return view->ViewDetectTp;
    // Stays value-initialised when there is no current generator, and the default type is then
    // looked up for that empty unit.
    k220::PhysicalUnit unit{};
    if (current)
        current->GetAmplitudeUnit(unit, true, nullptr);
    const int type = GetDefaultDetectType(unit);
    return InRange(type, 1, 9) ? type : 1;
}

// The id of a listed cell, read under the list's lock; 0 for a missing entry.
int32_t ListedCellId(const GraphParams& params, int index) {
    // The id is copied out while the lock is held, so the entry pointer is not used after another
    // thread may have changed the list.
    QMutexLocker lock(&params.Cells.GetLock());
    const SDSDCRec* entry = params.Cells.GetAt(index);
    return entry ? entry->DataCellId : 0;
}

// A series over a cell's stored values: the one that carries the limit overlay.
bool IsStoredValueSeries(INTrendProvider* provider) {
    return dynamic_cast<CNTrendProvider*>(provider) != nullptr;
}

} // namespace

// --- Static-cell buffer ------------------------------------------------------------------

CBufferNTrendCells::CBufferNTrendCells(I_Db* db, GraphParams* params, const std::atomic<int>* cancel,
                                       int editable)
    : m_pDb(db), m_pParams(params), m_Editable(editable), m_pCancel(cancel) {
    Rebuild();
}

CBufferNTrendCells::~CBufferNTrendCells() {
    Clear();
}

// Runs from the constructor and from Reload. Without parameters or a database the buffer ends up
// empty, with no current generator, because Clear has already run by then.
void CBufferNTrendCells::Rebuild() {
    Clear();
    if (!m_pParams || !m_pDb)
        return;
    std::vector<CDataCellStatic*> statics;
    // The count is taken once, outside the per-entry lock; if the list shrinks meanwhile, a
    // missing entry comes back as id 0 instead of being dereferenced.
    const int listed = m_pParams->Cells.GetCount();
    for (int i = 0; i < listed; ++i) {
        const int32_t id = ListedCellId(*m_pParams, i);
        CDataCell* cell = m_pDb->FindCell(id);
        if (!cell || !cell->IsStatic())
            continue;
        auto* generator = new CINTrendGen_StaticDC(this, cell);
        // Generators, known modification times and cell ids are parallel vectors filled together,
        // skipped cells entering none of them. Reload and HasCellsChanged rely on equal indices,
        // so a new skip condition belongs above this point.
        m_Generators.push_back(generator);
        m_KnownModified.push_back(generator->GetCellModified());
        m_CellIds.push_back(id);
        if (auto* s = dynamic_cast<CDataCellStatic*>(cell))
            statics.push_back(s);
    }
    m_Current = m_Generators.empty() ? -1 : 0;
    // The test is on the listed count, not on the static cells found, so the pair generator can
    // exist with fewer than two cells to pair. Callers therefore check its pair count as well as
    // the pointer.
    if (listed > 1)
        m_pMulti = new CINTrendGen_MultiDC(this, statics);
}

// Resets the current index but keeps the page size and first visible line, so a reload stays near
// the same page; ClampFirstVisible later fits that line to the new total.
void CBufferNTrendCells::Clear() {
    for (CINTrendGen_StaticDC* g : m_Generators)
        delete g;
    m_Generators.clear();
    m_KnownModified.clear();
    m_CellIds.clear();
    delete m_pMulti;
    m_pMulti = nullptr;
    m_Current = -1;
}

void CBufferNTrendCells::Reload() {
    // The current cell (the relation view's horizontal one) stays current when it is still listed.
    const int32_t current =
        m_Current >= 0 && size_t(m_Current) < m_CellIds.size() ? m_CellIds[size_t(m_Current)] : 0;
    Clear();
    Rebuild();
    // Rebuild has made index 0 current, and that stands when the remembered cell is gone. Id 0
    // means there was no current cell, so the search is skipped.
    for (size_t i = 0; current != 0 && i < m_CellIds.size(); ++i)
        if (m_CellIds[i] == current)
            m_Current = int(i);
}

CINTrendGen_StaticDC* CBufferNTrendCells::GetGeneratorAt(int index) const {
    return index >= 0 && index < GetCount() ? m_Generators[size_t(index)] : nullptr;
}

CINTrendGen_StaticDC* CBufferNTrendCells::GetGenerator() const {
    return GetGeneratorAt(m_Current);
}

INTrendProvider* CBufferNTrendCells::GetGeneratorData() const {
    CINTrendGen_StaticDC* g = GetGenerator();
    return g ? g->GetMainProvider() : nullptr;
}

CDataCell* CBufferNTrendCells::GetCurrentCell() const {
    CINTrendGen_StaticDC* g = GetGenerator();
    return g ? g->GetCell() : nullptr;
}

// Stops at the last generator, unlike SelectNext, which wraps around to the first.
bool CBufferNTrendCells::HasNext() const {
    return m_Current >= 0 && m_Current < GetCount() - 1;
}

bool CBufferNTrendCells::HasPrevious() const {
    return m_Current > 0;
}

// Keeps the last page full where possible: 10 lines with a page of 4 allow a first line up to 6.
// With 3 lines the limit would be -1, so the outer max brings it to 0.
void CBufferNTrendCells::ClampFirstVisible() {
    m_FirstVisible = std::max(std::min(m_FirstVisible, GetTotalLineCount() - m_PageSize), 0);
}

// The page follows the current generator so that its line stays on it, also when the
// selection wrapped around to the other end.
void CBufferNTrendCells::FollowCurrent() {
    if (GetTotalLineCount() <= 0 || m_PageSize <= 0)
        return;
    ClampFirstVisible();
    if (m_Current >= m_FirstVisible + m_PageSize)
        m_FirstVisible = m_Current - m_PageSize + 1;
    else if (m_Current < m_FirstVisible)
        m_FirstVisible = m_Current;
}

void CBufferNTrendCells::SelectNext() {
    if (m_Generators.empty())
        return;
    m_Current = m_Current + 1 >= GetCount() || m_Current < 0 ? 0 : m_Current + 1;
    FollowCurrent();
}

void CBufferNTrendCells::SelectPrevious() {
    if (m_Generators.empty())
        return;
    m_Current = m_Current <= 0 ? GetCount() - 1 : m_Current - 1;
    FollowCurrent();
}

// Goes first to the end of the shown page and only then to the next one. With 10 lines, a page of
// 4 and a start at 0, current 1 moves to 3, then to 7 with the start at 4, then to 9 with the
// start at 6.
void CBufferNTrendCells::PageForward() {
    const int total = GetTotalLineCount();
    if (total < 2 || m_PageSize <= 0 || m_Current >= total)
        return;
    const int last = std::min(m_FirstVisible + m_PageSize - 1, total - 1);
    if (m_Current < last) {
        m_Current = last;
        return;
    }
    m_Current = std::min(last + m_PageSize, total - 1);
    m_FirstVisible = m_Current - m_PageSize + 1;
}

// Mirror of PageForward: first to the top of the shown page, then back by a page. From start 6 and
// current 9 it goes to 6, then to 2, then to 0, where the max stops the start from going negative.
void CBufferNTrendCells::PageBack() {
    if (GetTotalLineCount() < 2 || m_PageSize <= 0 || m_Current <= 0)
        return;
    if (m_FirstVisible < m_Current) {
        m_Current = m_FirstVisible;
        return;
    }
    m_FirstVisible = std::max(m_FirstVisible - m_PageSize, 0);
    m_Current = m_FirstVisible;
}

bool CBufferNTrendCells::HasPreviousPair() const {
    return m_pMulti && m_pMulti->GetCurrentPair() > 0;
}

bool CBufferNTrendCells::HasNextPair() const {
    return m_pMulti && m_pMulti->GetCurrentPair() < m_pMulti->GetPairCount() - 1;
}

// True means that a pair is selected, not that the selection moved: stepping past either end stays
// on the end pair. HasPreviousPair and HasNextPair tell whether a step would change anything.
bool CBufferNTrendCells::MovePair(int step) {
    if (!m_pMulti)
        return false;
    const int count = m_pMulti->GetPairCount();
    // Must precede the clamp, whose upper bound count - 1 would otherwise lie below 0, which
    // std::clamp does not allow.
    if (count <= 0) {
        m_pMulti->SetCurrentPair(-1);
        return false;
    }
    m_pMulti->SetCurrentPair(std::clamp(m_pMulti->GetCurrentPair() + step, 0, count - 1));
    return true;
}

bool CBufferNTrendCells::SelectPreviousPair() {
    return MovePair(-1);
}

bool CBufferNTrendCells::SelectNextPair() {
    return MovePair(1);
}

bool CBufferNTrendCells::ContainsCell(const CDataCell* cell) const {
    return std::any_of(m_Generators.begin(), m_Generators.end(),
                       [cell](const CINTrendGen_StaticDC* g) { return g->GetCell() == cell; });
}

// Leaves the switch to the generator's own MakeCurrent and does not set the index here; false when
// no generator holds the cell.
bool CBufferNTrendCells::MakeCellCurrent(const CDataCell* cell) {
    for (CINTrendGen_StaticDC* g : m_Generators) {
        if (g->GetCell() == cell) {
            g->MakeCurrent();
            return true;
        }
    }
    return false;
}

// Compares pointers only and leaves the visible page where it is, unlike SelectNext and
// SelectPrevious, which also call FollowCurrent.
bool CBufferNTrendCells::MakeGeneratorCurrent(const INTrendGen* generator) {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_Generators[size_t(i)] == generator) {
            m_Current = i;
            return true;
        }
    }
    return false;
}

int CBufferNTrendCells::GetTotalLineCount() const {
    int total = 0;
    for (CINTrendGen_StaticDC* g : m_Generators)
        total += g->GetLineCount();
    return total;
}

// Severity is -1 when no generator has a cell; the return value is true even then, so callers must
// look at the severity itself.
bool CBufferNTrendCells::GetMaxSeverity(int& severity) const {
    severity = -1;
    for (CINTrendGen_StaticDC* g : m_Generators)
        if (CDataCell* cell = g->GetCell())
            severity = std::max(severity, int(cell->GetSeverityId()));
    return true;
}

bool CBufferNTrendCells::GetValueRangeForUnit(CScale& range, const k220::PhysicalUnit& unit) const {
    RangeUnion all;
    for (CINTrendGen_StaticDC* g : m_Generators) {
        k220::PhysicalUnit own{};
        g->GetAmplitudeUnit(own, false, nullptr);
        // Ranges in different units cannot be united as plain numbers, so generators showing
        // another unit are left out. If none shows the requested unit, the result is false.
        if (!k220::UnitsEqual(own, unit))
            continue;
        CScale r;
        all.Add(g->GetAmplitudeRange(r), r);
    }
    return all.Result(range);
}

bool CBufferNTrendCells::GetTimeRange(CScale& range) const {
    RangeUnion all;
    for (CINTrendGen_StaticDC* g : m_Generators) {
        CScale r;
        all.Add(g->GetTimeRange(r), r);
    }
    return all.Result(range);
}

bool CBufferNTrendCells::GetXRange(CScale& range) const {
    RangeUnion all;
    for (CINTrendGen_StaticDC* g : m_Generators) {
        CScale r;
        all.Add(g->GetXRange(r), r);
    }
    return all.Result(range);
}

k220::PhysicalUnit CBufferNTrendCells::GetAmplitudeUnit(k220::PhysicalUnit& unit, bool keepUndefined) const {
    unit = k220::PhysicalUnit{};
    if (CINTrendGen_StaticDC* g = GetGenerator())
        g->GetAmplitudeUnit(unit, keepUndefined, nullptr);
    return unit;
}

k220::PhysicalUnit CBufferNTrendCells::GetSpeedUnit(k220::PhysicalUnit& unit, bool keepUndefined) const {
    unit = k220::PhysicalUnit{};
    if (CINTrendGen_StaticDC* g = GetGenerator())
        g->GetSpeedUnit(unit, keepUndefined);
    return unit;
}

// An undefined unit acts as a reset and reaches every generator that has a defined default unit.
// Any other unit reaches only those whose default is compatible with it, so a graph of mixed
// quantities changes only in part.
bool CBufferNTrendCells::SetAmplitudeUnit(const k220::PhysicalUnit& unit) {
    const bool reset = k220::IsUnitUndefined(unit);
    for (CINTrendGen_StaticDC* g : m_Generators) {
        k220::PhysicalUnit own{};
        g->GetDefaultAmplitudeUnit(own, true);
        if (k220::IsUnitUndefined(own))
            continue;
        if (reset || k220::AreUnitsCompatible(&unit, &own, false, false))
            g->SetAmplitudeUnit(unit);
    }
    return true;
}

bool CBufferNTrendCells::SetSpeedUnit(const k220::PhysicalUnit& unit) {
    for (CINTrendGen_StaticDC* g : m_Generators)
        g->SetSpeedUnit(unit);
    return true;
}

GraphView* CBufferNTrendCells::GetView() const {
    return m_pParams ? m_pParams->ViewParams : nullptr;
}

int CBufferNTrendCells::GetDetectionType() const {
    return DetectionTypeOf(GetView(), GetGenerator());
}

// An out-of-range type is stored as 1, which is itself valid, so GetDetectionType then returns 1
// and no longer consults the default for the unit.
void CBufferNTrendCells::SetDetectionType(int type) {
    if (GraphView* view = GetView())
        view->ViewDetectTp = InRange(type, 1, 9) ? type : 1;
}

int CBufferNTrendCells::GetGridMode() const {
    const GraphView* view = GetView();
    return view && InRange(view->Grid, 1, 4) ? view->Grid : 4;
}

void CBufferNTrendCells::SetGridMode(int mode) {
    if (GraphView* view = GetView())
        view->Grid = InRange(mode, 1, 4) ? mode : 4;
}

int CBufferNTrendCells::GetXAxisKind() const {
    const GraphView* view = GetView();
    return view && InRange(view->AxeXUnit, 1, 4) ? view->AxeXUnit : 1;
}

// Stored unchecked; GetXAxisKind does the range test and reads anything outside 1 to 4 as 1.
void CBufferNTrendCells::SetXAxisKind(int kind) {
    if (GraphView* view = GetView())
        view->AxeXUnit = kind;
}

int CBufferNTrendCells::GetPhaseType() const {
    const GraphView* view = GetView();
    return view && InRange(view->PhaseType, 1, 3) ? view->PhaseType : g_UserGlobalSettings.PhaseType;
}

void CBufferNTrendCells::SetPhaseType(int type) {
    GraphView* view = GetView();
    if (!view)
        return;
    if (!InRange(type, 1, 3)) {
        view->PhaseType = 2;
        return;
    }
    view->PhaseType = type;
    for (CINTrendGen_StaticDC* g : m_Generators)
        g->SetPhaseType(type);
}

int CBufferNTrendCells::GetLimitViewType() const {
    const GraphView* view = GetView();
    // The global qualifier is needed: inside the class the plain name finds this member instead of
    // the free function that takes the view.
    return view ? ::GetLimitViewType(view) : 0;
}

// False reports a value outside 1 to 3, but the view has still been changed, to 0. False without a
// view changes nothing.
bool CBufferNTrendCells::SetLimitViewType(int type) {
    GraphView* view = GetView();
    if (!view)
        return false;
    const bool valid = InRange(type, 1, 3);
    view->LimitViewType = valid ? type : 0;
    return valid;
}

int CBufferNTrendCells::GetDisplayMode() const {
    const GraphView* view = GetView();
    if (!view)
        return 0;
    return InRange(view->DisplayUserLabel, 0, 1) ? view->DisplayUserLabel
                                                 : g_UserGlobalSettings.DisplayUserLabel;
}

void CBufferNTrendCells::SetDisplayMode(int mode) {
    if (GraphView* view = GetView())
        view->DisplayUserLabel = mode;
}

// A view value of 1 wins outright. Otherwise the view's own value counts only while its user label
// display is 0; with any other label setting the user's global choice decides, so notes 0 with
// labels 1 gives the global setting.
int CBufferNTrendCells::GetBranchNotesMode() const {
    const GraphView* view = GetView();
    if (!view)
        return 0;
    if (view->DisplayBranchNotes == 1)
        return 1;
    if (view->DisplayUserLabel == 0)
        return view->DisplayBranchNotes;
    return g_UserGlobalSettings.DisplayBranchLabel;
}

void CBufferNTrendCells::SetBranchNotesMode(int mode) {
    if (GraphView* view = GetView())
        view->DisplayBranchNotes = mode;
}

int CBufferNTrendCells::GetLegendPosition() const {
    const GraphView* view = GetView();
    if (!view)
        return 1;
    return InRange(view->LegendPos, 1, 10) ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
}

// An invalid position is stored as 0, which GetLegendPosition takes as "not set" and replaces with
// the user setting. Passing 12 thus returns false and puts the legend back to the user's default.
bool CBufferNTrendCells::SetLegendPosition(int position) {
    GraphView* view = GetView();
    if (!view)
        return false;
    const bool valid = InRange(position, 1, 10);
    view->LegendPos = valid ? position : 0;
    return valid;
}

int CBufferNTrendCells::GetBearingShape() const {
    const GraphView* view = GetView();
    if (!view)
        return 2;
    if (view->ViewBS == 1 || view->ViewBS == 2)
        return view->ViewBS;
    return g_UserGlobalSettings.GetBearingShape(QStringLiteral("Trend_Graph_v2"), QStringLiteral("CL")) != 0
               ? 2
               : 1;
}

void CBufferNTrendCells::SetBearingShape(int shape) {
    // 0 marks the shape as not chosen, so GetBearingShape goes back to the user setting.
    if (GraphView* view = GetView())
        view->ViewBS = shape == 1 || shape == 2 ? shape : 0;
}

void CBufferNTrendCells::AdjustLimitView() {
    GraphView* view = GetView();
    CDataCell* cell = GetCurrentCell();
    if (view && cell && cell->IsStatic() && cell->HasLimitPackOfType(3))
        view->LimitViewType = 2;
}

// Works on the listed cells, not the generators, so cells that are not static count too. One cell
// of detection type 4 or 5, or two cells with equal display units, gives false; entries without a
// cell are ignored, and an empty list gives true.
bool CBufferNTrendCells::HasDistinctUnits() const {
    if (!m_pParams || !m_pDb)
        return false;
    std::vector<k220::PhysicalUnit> seen;
    const int listed = m_pParams->Cells.GetCount();
    for (int i = 0; i < listed; ++i) {
        const int32_t id = ListedCellId(*m_pParams, i);
        const CDataCell* cell = m_pDb->FindCell(id);
        if (!cell)
            continue;
        const int detect = cell->GetDetectType();
        if (detect == 4 || detect == 5)
            return false;
        const k220::PhysicalUnit unit = GetCellDisplayUnit(cell);
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, unit); }))
            return false;
        seen.push_back(unit);
    }
    return true;
}

bool CBufferNTrendCells::SelectValues(QWidget* parent) {
    return GetCount() == 1 && m_Generators.front()->SelectValues(parent);
}

void CBufferNTrendCells::GetCaption(QString& caption, QString& second) const {
    caption.clear();
    second.clear();
    if (GetCount() == 1) {
        if (const CDataCell* cell = m_Generators.front()->GetCell())
            caption = GetTreeItemPath(cell, true);
        return;
    }
    for (const CINTrendGen_StaticDC* g : m_Generators)
        if (const CDataCell* cell = g->GetCell())
            caption += cell->GetName() + QStringLiteral(", ");
    // Removes the separator left after the last name: "A, B, " becomes "A, B". The loop also ends
    // correctly on an empty caption, when no generator had a cell.
    qsizetype end = caption.size();
    while (end > 0 && (caption[end - 1] == u',' || caption[end - 1] == u' '))
        --end;
    caption.truncate(end);
}

// Meant to be called repeatedly: it reports one change per call and records the new time, so the
// same change is not reported twice. Cells after the changed one are not examined until the next
// call.
bool CBufferNTrendCells::HasCellsChanged() {
    for (size_t i = 0; i < m_Generators.size(); ++i) {
        CDataCell* cell = m_Generators[i]->GetCell();
        int changed = 0;
        if (!cell || cell->RefreshIfModifiedInDb(changed, 1) != 1)
            continue;
        const SYSTEMTIME now = cell->GetModified();
        if (CompareSystemTimes(now, m_KnownModified[i]) != 0) {
            m_KnownModified[i] = now;
            return true;
        }
    }
    return false;
}

// Needs exactly one generator, since the view record describes the whole graph and could not be
// assigned to one of several cells.
bool CBufferNTrendCells::SaveViewToCell() {
    GraphView* view = GetView();
    if (!view || GetCount() != 1)
        return false;
    CINTrendGen_StaticDC* g = m_Generators.front();
    CDataCell* cell = g->GetCell();
    if (!cell || !cell->GetGraphView())
        return false;
    // The units on show are held by the generator, so they are put into the view before the copy;
    // otherwise the cell would be saved with the view's earlier units.
    g->GetAmplitudeUnit(view->ViewUnit, true, nullptr);
    g->GetSpeedUnit(view->ViewSpeedUnit, true);
    view->CopyTo(cell->GetGraphView());
    return cell->SaveGraphView();
}

// View type 4 draws pairs of cells, so the pair generator's X range decides. Without a pair
// generator that type is judged like the others, by whether some generator's cell flag is set.
bool CBufferNTrendCells::HasViewData() {
    const GraphView* view = GetView();
    if (!view)
        return false;
    if (view->ViewType == 4 && m_pMulti) {
        CScale range;
        return m_pMulti->GetXRange(range);
    }
    return std::any_of(m_Generators.begin(), m_Generators.end(),
                       [](CINTrendGen_StaticDC* g) { return g->TestCellFlag(); });
}

// Takes the getter as a member pointer so that one loop serves the different series kinds. Lines
// for which the getter fails or gives null are skipped. With emptyFirst the output is replaced;
// without it series are appended, so several calls can fill one list.
template <class Provider>
void CBufferNTrendCells::Collect(std::vector<Provider*>& providers, bool (INTrendData::*get)(int, Provider*&),
                                 bool emptyFirst) {
    if (emptyFirst)
        providers.clear();
    for (CINTrendGen_StaticDC* g : m_Generators) {
        const int lines = g->GetLineCount();
        for (int line = 0; line < lines; ++line) {
            Provider* p = nullptr;
            if ((g->*get)(line, p) && p)
                providers.push_back(p);
        }
    }
}

// A negative page size collects every line and leaves the paging state alone; otherwise the size
// is remembered for the selection and paging methods. Both ways append to the output without
// emptying it.
void CBufferNTrendCells::CollectAmplitudeProviders(std::vector<INTrendProvider*>& providers, int pageSize) {
    if (pageSize < 0) {
        const int limitView = GetLimitViewType();
        for (CINTrendGen_StaticDC* g : m_Generators) {
            const int lines = g->GetLineCount();
            for (int line = 0; line < lines; ++line) {
                INTrendProvider* p = nullptr;
                if (!g->GetAmplitudeProvider(line, p) || !p)
                    continue;
                providers.push_back(p);
                // The limit overlay needs the series' data at once.
                if (LimitViewShowsLimits(limitView) && IsStoredValueSeries(p))
                    g->LoadLine(0, m_pCancel);
            }
        }
        return;
    }
    m_PageSize = pageSize;
    // The total may have shrunk or the page grown since the last call, so the start is fitted
    // before lines are counted against it.
    ClampFirstVisible();
    int number = 0;
    int taken = 0;
    for (CINTrendGen_StaticDC* g : m_Generators) {
        const int lines = g->GetLineCount();
        // The number runs on across generators. With generators of 2, 3 and 1 lines, a start of 1
        // and a page of 3, the second line of the first generator and the first two of the second
        // are taken. Counting in the loop header keeps it right when a line is skipped.
        for (int line = 0; line < lines; ++line, ++number) {
            if (number < m_FirstVisible)
                continue;
            if (taken >= pageSize)
                return;
            INTrendProvider* p = nullptr;
            if (g->GetAmplitudeProvider(line, p) && p) {
                providers.push_back(p);
                // Only delivered series fill the page; a line without a provider does not use up a
                // place.
                ++taken;
            }
        }
    }
}

void CBufferNTrendCells::CollectPhaseProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetPhaseProvider, false);
}

void CBufferNTrendCells::CollectSpeedProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetSpeedProvider, false);
}

void CBufferNTrendCells::CollectCoherenceProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetCoherenceProvider, true);
}

void CBufferNTrendCells::CollectPolarProviders(std::vector<IProviderPolar*>& providers) {
    Collect(providers, &INTrendData::GetPolarProvider, false);
}

void CBufferNTrendCells::CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetSpeedAmplitudeProvider, true);
}

void CBufferNTrendCells::CollectSpeedPhaseProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetSpeedPhaseProvider, true);
}

void CBufferNTrendCells::CollectGapAProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetGapAProvider, true);
}

void CBufferNTrendCells::CollectGapBProviders(std::vector<INTrendProvider*>& providers) {
    Collect(providers, &INTrendData::GetGapBProvider, true);
}

void CBufferNTrendCells::CollectCentreLineProviders(std::vector<IProviderPolar*>& providers) {
    Collect(providers, &INTrendData::GetCentreLineProvider, false);
}

void CBufferNTrendCells::CollectPairProviders(std::vector<INTrendProvider*>& providers) {
    // Pairs are prepared before they are counted; without a pair generator, or when preparation
    // fails, nothing is appended.
    if (!m_pMulti || !m_pMulti->PreparePairs())
        return;
    const int count = m_pMulti->GetPairCount();
    for (int i = 0; i < count; ++i)
        if (INTrendProvider* pair = m_pMulti->GetPair(i))
            providers.push_back(pair);
}

// --- Record buffer's generated-data buffer ---------------------------------------------

CBufferNTrendGenData::CBufferNTrendGenData(INTrendGenerator* source) : m_pSource(source) {
    // Not virtual here: a derived buffer rebuilds in its own constructor.
    CBufferNTrendGenData::Rebuild();
}

CBufferNTrendGenData::CBufferNTrendGenData() = default;

CBufferNTrendGenData::~CBufferNTrendGenData() {
    Clear();
}

// Without a source it returns false before Clear, so existing generators stay. Otherwise they are
// deleted, and generator pointers taken earlier become invalid.
bool CBufferNTrendGenData::Rebuild() {
    if (!m_pSource)
        return false;
    Clear();
    const int count = m_pSource->GetTrendCount();
    for (int i = 0; i < count; ++i)
        m_Generators.push_back(new CNTrendGen_GenData(this, m_pSource, i));
    // Clear leaves the index alone, so the selection survives a rebuild while it still fits. With
    // no trends it becomes 0 although nothing is there, which is why GetGeneratorAt checks the
    // range.
    if (m_Current < 0 || m_Current >= count)
        m_Current = 0;
    return true;
}

bool CBufferNTrendGenData::Clear() {
    for (CNTrendGen_GenData* g : m_Generators)
        delete g;
    m_Generators.clear();
    return true;
}

// Kind 0 is amplitude and 1 is phase; any other value, such as the 3 passed here, selects speed
// amplitude. True means that the collection ran, even if no series was appended.
bool CBufferNTrendGenData::Collect(std::vector<INTrendProvider*>& providers, int kind) {
    if (!m_pSource)
        return false;
    // Only the number of trends is compared, so a source that replaces its trends without changing
    // their number needs an explicit Rebuild.
    if (m_pSource->GetTrendCount() != GetCount() && !Rebuild())
        return false;
    for (CNTrendGen_GenData* g : m_Generators) {
        INTrendProvider* p = nullptr;
        const bool found = kind == 0   ? g->GetAmplitudeProvider(0, p)
                           : kind == 1 ? g->GetPhaseProvider(0, p)
                                       : g->GetSpeedAmplitudeProvider(0, p);
        if (found && p)
            providers.push_back(p);
    }
    return true;
}

bool CBufferNTrendGenData::CollectAmplitudeProviders(std::vector<INTrendProvider*>& providers) {
    return Collect(providers, 0);
}

bool CBufferNTrendGenData::CollectPhaseProviders(std::vector<INTrendProvider*>& providers) {
    return Collect(providers, 1);
}

bool CBufferNTrendGenData::CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>& providers) {
    return Collect(providers, 3);
}

bool CBufferNTrendGenData::SetCurrent(int index) {
    // Besides reporting failure, this keeps the clamp's upper bound from becoming -1. With three
    // generators an index of 9 selects 2.
    if (m_Generators.empty())
        return false;
    m_Current = std::clamp(index, 0, GetCount() - 1);
    return true;
}

CNTrendGen_GenData* CBufferNTrendGenData::GetGeneratorAt(int index) const {
    return index >= 0 && index < GetCount() ? m_Generators[size_t(index)] : nullptr;
}

int CBufferNTrendGenData::IndexOf(const INTrendGen* generator) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_Generators[size_t(i)] == generator)
            return i;
    return -1;
}

// --- Free functions -----------------------------------------------------------------------

bool CollectSeriesUnits(const std::vector<INTrendProvider*>* providers,
                        std::vector<k220::PhysicalUnit>* units) {
    if (!providers || !units)
        return false;
    for (INTrendProvider* p : *providers) {
        if (!p)
            continue;
        k220::PhysicalUnit unit{};
        p->GetUnit(unit);
        // Units already in the output count as seen too, so calls for several series lists can
        // share one output; new units follow in order of first appearance.
        if (std::none_of(units->begin(), units->end(),
                         [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, unit); }))
            units->push_back(unit);
    }
    return true;
}

// With several entries, the leading path parts common to all are removed: "A\B\C" and "A\B\D"
// become "C" and "D". A single entry keeps only its last part.
void ShortenLegendPaths(std::vector<LegendEntry>& entries) {
    const QString separator = QStringLiteral("\\");
    std::vector<std::vector<QString>> paths(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        SplitFields(entries[i].text, paths[i], separator);
    if (entries.size() == 1) {
        if (!paths[0].empty())
            entries[0].text = paths[0].back();
        return;
    }
    if (entries.size() < 2 || paths[0].size() < 2)
        return;
    size_t shared = 0;
    // Stops before the first path's last part, so that entry keeps some text even when the paths
    // are equal: two entries "A\B" both become "B".
    for (size_t pos = 0; pos + 1 < paths[0].size(); ++pos) {
        const bool all = std::all_of(paths.begin(), paths.end(), [&](const std::vector<QString>& p) {
            return pos < p.size() && p[pos] == paths[0][pos];
        });
        if (!all)
            break;
        shared = pos + 1;
    }
    if (shared == 0)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        QStringList rest;
        for (size_t pos = shared; pos < paths[i].size(); ++pos)
            rest << paths[i][pos];
        entries[i].text = rest.join(separator);
    }
}
