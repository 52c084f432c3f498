/*
 * Feeds an orbit window with one measurement at a time: the active record is the whole display
 * list, and the orbit curve and time lines A and B are taken from it. The record vectors are built
 * in the constructor and handed to QueueVectors in the destructor. View choices are kept in the
 * GraphView, and the getters for view type, offset and bearing shape fall back to a program
 * setting or a fixed value when nothing valid is stored. A change of record order sorts the
 * vectors and then collects the shown records again.
 */
#include "graphs/data/BufferOrbit.h"

#include "graphs/data/OrbitProviders.h"
#include "settings/UserGlobalSettings.h"

#include <new>

// --- CRecOrbitVector ---

CRecOrbitVector::CRecOrbitVector(CBuffer_Orbit* buffer, CDataCellOrbit* cell, int cellPosition)
    : CSparseRecVector(buffer, cell, cellPosition) {}

CRecOrbitVector::~CRecOrbitVector() {
    Clear();
}

CRecOrbit* CRecOrbitVector::NewRecord(const RecordIndexEntry& entry) {
    try {
        return new CRecOrbit(this, entry.Position, entry.Header);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a null record for the caller to handle; other exceptions
        // pass through.
        return nullptr;
    }
}

void CRecOrbitVector::Sort() {
    SortByRecordOrder(false);
}

CDataCellOrbit* CRecOrbitVector::GetOrbitCell() const {
    return static_cast<CDataCellOrbit*>(m_pCell);
}

// --- CBuffer_Orbit ---

CBuffer_Orbit::CBuffer_Orbit(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                             QWidget* window)
    : CBuffer_Dyn(db, params, stop, window), m_pCursor(cursor) {
    BuildRecordVectors();
}

CBuffer_Orbit::~CBuffer_Orbit() {
    QueueVectors();
}

void CBuffer_Orbit::CreateOrbitRecordVectors() {
    RebuildRecordVectors();
}

// The list holds one record or none, and false means none. A bearing rectangle that fails to load
// does not change the result.
bool CBuffer_Orbit::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    if (CRecOrbit* record = GetActiveRecord()) {
        m_Shown.push_back(record);
        if (CProviderCellOrbit* orbit = record->GetOrbitProvider())
            orbit->LoadBearingRect();
    }
    return !m_Shown.empty();
}

namespace {
// The getter comes as a member pointer, so one body serves the orbit and both lines. On failure
// out keeps its contents; on success one provider is appended, since the vector is not cleared
// first.
template <class P>
bool AppendShown(CBuffer_Orbit* buffer, std::vector<P*>& out, P* (CRecOrbit::*get)() const) {
    if (!buffer->CollectShownRecords())
        return false;
    P* provider = (buffer->GetDisplayList().front()->*get)();
    if (!provider)
        return false;
    out.push_back(provider);
    return true;
}

int32_t* ViewItem(GraphView* view, int32_t GraphView::*item) {
    return view ? &(view->*item) : nullptr;
}

// Stores value when it is in [lo, hi], else 0.
void StoreInRange(GraphView* view, int32_t GraphView::*item, int value, int lo, int hi) {
    // Zero is refused by the getters for view type, offset and bearing shape, so storing it brings
    // their fallback back: SetViewType(7) stores 0, and GetViewType then returns the program
    // setting.
    if (int32_t* p = ViewItem(view, item))
        *p = value >= lo && value <= hi ? value : 0;
}
} // namespace

bool CBuffer_Orbit::GetShownOrbitProviders(std::vector<CProviderCellOrbit*>& providers) {
    return AppendShown(this, providers, &CRecOrbit::GetOrbitProvider);
}

bool CBuffer_Orbit::GetShownLineA(std::vector<COrbitTimeLine*>& lines) {
    return AppendShown(this, lines, &CRecOrbit::GetLineA);
}

bool CBuffer_Orbit::GetShownLineB(std::vector<COrbitTimeLine*>& lines) {
    return AppendShown(this, lines, &CRecOrbit::GetLineB);
}

int CBuffer_Orbit::GetViewType() {
    const GraphView* view = GetGraphView();
    if (view && view->ViewType >= 1 && view->ViewType <= 5)
        return view->ViewType;
    return g_UserGlobalSettings.OrbitViewType;
}

void CBuffer_Orbit::SetViewType(int type) {
    StoreInRange(GetGraphView(), &GraphView::ViewType, type, 1, 5);
}

int CBuffer_Orbit::GetViewOffset() {
    const GraphView* view = GetGraphView();
    if (view && (view->ViewOffset == 1 || view->ViewOffset == 2))
        return view->ViewOffset;
    return 2;
}

void CBuffer_Orbit::SetViewOffset(int offset) {
    StoreInRange(GetGraphView(), &GraphView::ViewOffset, offset, 1, 2);
}

int CBuffer_Orbit::GetBearingShapeMode() {
    const GraphView* view = GetGraphView();
    if (view && (view->ViewBS == 1 || view->ViewBS == 2))
        return view->ViewBS;
    return g_UserGlobalSettings.GetBearingShape(QStringLiteral("Dyn_Graph_v2"), QStringLiteral("Orbit")) != 0
               ? 2
               : 1;
}

void CBuffer_Orbit::SetBearingShapeMode(int mode) {
    StoreInRange(GetGraphView(), &GraphView::ViewBS, mode, 1, 2);
}

int CBuffer_Orbit::GetRecordOrderKind() {
    return ::GetRecordOrderKind(GetGraphView(), false);
}

void CBuffer_Orbit::SetRecordOrderKind(int kind) {
    StoreInRange(GetGraphView(), &GraphView::WaterfallAxeZ, kind, 1, 3);
    ResortOrbitRecordVectors();
}

void CBuffer_Orbit::SetRecordOrderDirection(int direction) {
    StoreInRange(GetGraphView(), &GraphView::OrderType, direction, 1, 2);
    ResortOrbitRecordVectors();
}

void CBuffer_Orbit::ResortOrbitRecordVectors() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CRecOrbitVector* vector : m_Vectors)
        vector->SortOrbitRecordIndex();
    // Collecting comes after the sort and under the same lock, so no other holder of the lock sees
    // sorted vectors with an old list.
    CollectShownRecords();
}
