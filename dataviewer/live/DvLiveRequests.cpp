/*
 * Asks live units for one fresh result per cell and brings each answer back to the widget that
 * asked. Registering a listener yields a ticket; the unit's callback posts that ticket to the
 * widget's window, and the notify method finds the request by it, frees the slot and then calls
 * the ready handler. One class holds a single request, the other a locked list with one entry per
 * cell. Both hook the database's end, so that no request keeps a pointer to a database that is
 * gone.
 */
#include "dataviewer/live/DvLiveRequests.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <algorithm>
#include <cmath>

using platform::ui::HWnd;

namespace {

// The window of the widget a request is part of.
template <class Request> HWnd WindowOf(const Request* request) {
    // A cross-cast: the request classes do not derive from WndBase, so it succeeds only when the
    // complete object is also a window.
    const auto* window = dynamic_cast<const platform::ui::WndBase*>(request);
    return window ? window->GetSafeHwnd() : HWnd();
}

// A listener that only posts the answer's ticket to the window: it runs on the unit's thread.
MeasureNowCallback PostTo(HWnd window, uint32_t message) {
    // Captures the window handle by value and not the request, which may be destroyed before the
    // answer comes.
    return [window, message](uint64_t ticket) { platform::ui::PostMsg(window, message, uintptr_t(ticket), 0); };
}

} // namespace

DvLiveStart DvStartLiveReading(I_Db* db, bool& liveTried) {
    if (db->AreUnitsStarted())
        return DvLiveStart::Started;
    if (liveTried)
        return DvLiveStart::FailedBefore;
    // The outcome is read back from the database's state below.
    db->ResetLiveBuffersOnce();
    liveTried = true;
    return db->AreUnitsStarted() ? DvLiveStart::Started : DvLiveStart::NotStarted;
}

double DvLiveThrottle::GetThrottledTime(double seconds) {
    const double now = GetLocalTimeMs();
    // With 2 seconds and 10000 kept, 11500 still returns 10000, while 12000 is kept and returned.
    // The absolute difference also moves it on after the clock is set back far enough.
    if (m_Time >= DBL_MAX || std::fabs(now - m_Time) >= seconds * 1000)
        m_Time = now;
    return m_Time;
}

// ======== DVIDynDatReqst ========

DVIDynDatReqst::~DVIDynDatReqst() { CancelRequest(); }

int DVIDynDatReqst::OnDynDataReady(uint64_t) { return 0; }

// Leaves the listener registered, so a caller that wants it removed must do that first, while the
// ticket and database are still known.
void DVIDynDatReqst::Clear() {
    if (m_pDb && m_GoneHook)
        m_pDb->RemoveGoneHook(m_GoneHook);
    m_GoneHook = 0;
    m_Ticket = 0;
    m_pDb = nullptr;
    m_Pending = 0;
    m_RequestTime = 0;
}

bool DVIDynDatReqst::RequestDynData(CDataCell* cell) {
    if (!cell)
        return false;
    // The hook belongs to the previous database, so it goes before m_pDb is overwritten.
    if (m_pDb && m_GoneHook)
        m_pDb->RemoveGoneHook(m_GoneHook);
    m_GoneHook = 0;
    m_pDb = cell->GetDb();
    const HWnd window = WindowOf(this);
    if (!m_pDb || !window) {
        Clear();
        return false;
    }
    m_Pending = 1;
    m_RequestTime = 0;
    uint64_t ticket = 0;
    if (!m_pDb->RegisterMeasureNowListener(cell, PostTo(window, kMsgDvDynDataNotify), ticket)) {
        Clear();
        return false;
    }
    m_Ticket = ticket;
    m_RequestTime = GetLocalTimeMs();
    // Its cell's listeners go with the database: nothing is left to remove.
    m_GoneHook = m_pDb->AddGoneHook([this] {
        // Both are zeroed before Clear so that it does not call RemoveGoneHook on the database
        // that is going.
        m_GoneHook = 0;
        m_pDb = nullptr;
        Clear();
    });
    return true;
}

void DVIDynDatReqst::OnDynDataNotify(uint64_t ticket) {
    if (!m_Pending || ticket != m_Ticket)
        return;
    // Idle before the handler runs: it may request again, and a later Clear would wipe that new
    // request.
    Clear();
    OnDynDataReady(ticket);
}

void DVIDynDatReqst::CancelRequest() {
    if (m_pDb && m_Pending)
        m_pDb->RemoveMeasureNowListener(m_Ticket);
    Clear();
}

bool DVIDynDatReqst::IsRequestOverdue(double ms) const {
    if (m_RequestTime <= 0)
        return false;
    return std::fabs(GetLocalTimeMs() - m_RequestTime) > ms;
}

// ======== DVIDynDatMultiReqst ========

DVIDynDatMultiReqst::~DVIDynDatMultiReqst() { CancelAllRequests(); }

void DVIDynDatMultiReqst::OnCellDataReady(CDataCell*) {}

bool DVIDynDatMultiReqst::RequestCellData(CDataCell* cell) {
    std::lock_guard guard(m_Lock);
    if (!cell)
        return false;
    if (std::any_of(m_Requests.begin(), m_Requests.end(), [cell](const Entry& e) { return e.cell == cell; }))
        return false;
    I_Db* db = cell->GetDb();
    const HWnd window = WindowOf(this);
    if (!db || !window)
        return false;
    uint64_t ticket = 0;
    if (!db->RegisterMeasureNowListener(cell, PostTo(window, kMsgDvCellDataNotify), ticket))
        return false;
    m_Requests.push_back({ticket, cell, db, true});
    // Later cells of the same database share its hook, which stays after their answers until the
    // database goes or everything is cancelled.
    if (!m_GoneHooks.count(db))
        m_GoneHooks[db] = db->AddGoneHook([this, db] { DropRequestsOf(db); });
    return true;
}

void DVIDynDatMultiReqst::DropRequestsOf(I_Db* db) {
    std::lock_guard guard(m_Lock);
    m_GoneHooks.erase(db);
    std::erase_if(m_Requests, [db](const Entry& e) { return e.db == db; });
}

void DVIDynDatMultiReqst::OnCellDataNotify(uint64_t ticket) {
    std::lock_guard guard(m_Lock);
    const auto found =
        std::find_if(m_Requests.begin(), m_Requests.end(), [ticket](const Entry& e) { return e.ticket == ticket; });
    if (found == m_Requests.end())
        return;
    // Copied out because the erase invalidates the iterator. The entry goes before the handler
    // runs, else a new request for the same cell would be refused as a duplicate.
    CDataCell* cell = found->cell;
    m_Requests.erase(found);
    OnCellDataReady(cell);
}

bool DVIDynDatMultiReqst::IsCellPending(const CDataCell* cell) const {
    std::lock_guard guard(m_Lock);
    if (!cell)
        return false;
    const auto found =
        std::find_if(m_Requests.begin(), m_Requests.end(), [cell](const Entry& e) { return e.cell == cell; });
    return found != m_Requests.end() && found->pending;
}

void DVIDynDatMultiReqst::CancelAllRequests() {
    std::lock_guard guard(m_Lock);
    for (const Entry& e : m_Requests)
        e.db->RemoveMeasureNowListener(e.ticket);
    m_Requests.clear();
    // The hooks capture this, so they must not outlive the object.
    for (const auto& [db, hook] : m_GoneHooks)
        db->RemoveGoneHook(hook);
    m_GoneHooks.clear();
}

size_t DVIDynDatMultiReqst::GetRequestCount() const {
    std::lock_guard guard(m_Lock);
    return m_Requests.size();
}
