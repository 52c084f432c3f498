#pragma once

#include "platform/ui/Wnd.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CDataCell;
class I_Db;

// The one-shot live requests of the real-time widgets: a request registers a listener with the
// cell, which the cell's unit answers once with its next result. The listener runs on the
// unit's thread and only posts the ticket to the widget's window; the notification runs from
// that message on the GUI thread, and a message for a window gone by then is dropped.

// The messages the answers arrive by: wParam the ticket.
constexpr uint32_t kMsgDvDynDataNotify = 0x722;
constexpr uint32_t kMsgDvCellDataNotify = 0x723;

// Live reading for one refresh of a widget's cells: started already, or started now by the
// first cell that finds it stopped; once that failed, the later cells do not try again.
enum class DvLiveStart { Started, NotStarted, FailedBefore };
DvLiveStart DvStartLiveReading(I_Db* db, bool& liveTried);

// Paces a widget's data time in real-time mode.
class DvLiveThrottle {
public:
    // The current program time when none is kept or the kept one is seconds or more away from
    // it (which is then kept); else the kept one.
    double GetThrottledTime(double seconds);
    // The next GetThrottledTime moves on.
    void ResetThrottle() { m_Time = DBL_MAX; }

private:
    double m_Time = DBL_MAX;
};

// One outstanding request for one cell; it is dropped when its database goes.
class DVIDynDatReqst {
public:
    DVIDynDatReqst() = default;
    DVIDynDatReqst(const DVIDynDatReqst&) = delete;
    DVIDynDatReqst& operator=(const DVIDynDatReqst&) = delete;
    // Removes the listener.
    virtual ~DVIDynDatReqst();

    // False, idle, for no cell, a cell without database, no window to answer, or a cell whose
    // unit is missing, disabled or not connected. A request while one is outstanding replaces
    // its ticket; the old answer then no longer matches.
    bool RequestDynData(CDataCell* cell);
    // The answer: nothing for another ticket; else the request is idle and OnDynDataReady runs.
    void OnDynDataNotify(uint64_t ticket);
    void CancelRequest();
    // False before a request was registered; else whether it is more than ms old.
    bool IsRequestOverdue(double ms) const;
    double GetThrottledTime(double seconds) { return m_Throttle.GetThrottledTime(seconds); }
    void ResetThrottle() { m_Throttle.ResetThrottle(); }

    uint64_t GetTicket() const { return m_Ticket; }
    bool IsPending() const { return m_Pending != 0; }
    I_Db* GetRequestDb() const { return m_pDb; }
    double GetRequestTime() const { return m_RequestTime; }

protected:
    // The requested result has arrived; on the GUI thread.
    virtual int OnDynDataReady(uint64_t ticket);

private:
    // Idle again, and no longer told when the database goes.
    void Clear();

    uint64_t m_Ticket = 0;
    I_Db* m_pDb = nullptr;
    uint64_t m_GoneHook = 0; // of m_pDb: the request drops itself when the database goes
    int m_Pending = 0;
    double m_RequestTime = 0;
    DvLiveThrottle m_Throttle;
};

// One outstanding request for each of several cells; the requests on the cells of a database
// that goes are dropped with it.
class DVIDynDatMultiReqst {
public:
    DVIDynDatMultiReqst() = default;
    DVIDynDatMultiReqst(const DVIDynDatMultiReqst&) = delete;
    DVIDynDatMultiReqst& operator=(const DVIDynDatMultiReqst&) = delete;
    // Removes every listener.
    virtual ~DVIDynDatMultiReqst();

    // False for no cell, a cell already waiting, no database, no window to answer, or a cell
    // whose unit is missing, disabled or not connected.
    bool RequestCellData(CDataCell* cell);
    // The answer: the entry goes and OnCellDataReady runs, under the list lock; nothing for an
    // unknown ticket.
    void OnCellDataNotify(uint64_t ticket);
    bool IsCellPending(const CDataCell* cell) const;
    void CancelAllRequests();
    size_t GetRequestCount() const;
    double GetThrottledTime(double seconds) { return m_Throttle.GetThrottledTime(seconds); }
    void ResetThrottle() { m_Throttle.ResetThrottle(); }

protected:
    // The requested result of the cell has arrived; on the GUI thread.
    virtual void OnCellDataReady(CDataCell* cell);

private:
    struct Entry {
        uint64_t ticket = 0;
        CDataCell* cell = nullptr;
        I_Db* db = nullptr; // the cell's
        bool pending = true;
    };
    // The entries of the database go with its cells.
    void DropRequestsOf(I_Db* db);

    // Recursive, as the handler may ask again for its cell.
    mutable std::recursive_mutex m_Lock;
    std::vector<Entry> m_Requests;
    std::map<I_Db*, uint64_t> m_GoneHooks; // one for each database asked
    DvLiveThrottle m_Throttle;
};
