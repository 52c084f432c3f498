/*
 * Finds and closes the window of a database through a registered finder, and formats, compares and
 * unpacks values for its callers. A close request runs from CloseDbWindow through FindDbWindow to
 * the finder, and the window found is posted an event.
 */
#include "database/DbHelpers.h"

#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "model/tree/MeasValue.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>

namespace {

std::mutex g_FinderLock;
DbWindowFinder g_Finder;

} // namespace

DbWindowMessageEvent::DbWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
    : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam) {}

QEvent::Type DbWindowMessageEvent::EventType() {
    // Registered with Qt on the first call and kept, so later events carry the same type number
    // and receivers can compare against it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void SetDbWindowFinder(DbWindowFinder finder) {
    std::lock_guard<std::mutex> guard(g_FinderLock);
    g_Finder = std::move(finder);
}

QObject* FindDbWindow(I_Db* db) {
    // The finder is copied under the lock and called after its release, so a finder that itself
    // registers another one does not deadlock on this non-recursive mutex.
    DbWindowFinder finder;
    {
        std::lock_guard<std::mutex> guard(g_FinderLock);
        finder = g_Finder;
    }
    return finder ? finder(db) : nullptr;
}

int CloseDbWindow(I_Db* db) {
    QObject* window = FindDbWindow(db);
    if (!window)
        return 0;
    // Qt's event queue takes ownership of the event. The window gets it later, from its own
    // thread's event loop, so it may still be open when this returns 1.
    QCoreApplication::postEvent(window, new DbWindowMessageEvent(DbWindowMessageEvent::kClose, 0, 0));
    return 1;
}

QString MakeTimestampText() {
    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    return MakeTimestampText(now);
}

QString MakeTimestampText(const SYSTEMTIME& t) {
    return FormatString(u"%04d%02d%02d_%02d%02d%02d", int(t.wYear), int(t.wMonth), int(t.wDay), int(t.wHour),
                        int(t.wMinute), int(t.wSecond));
}

double GetCellSpeedValue(CDataCell* /*cell*/, double storedSpeed) {
    return storedSpeed;
}

bool IsValueTimeEarlier(const MeasValue& a, const MeasValue& b) {
    // Strictly less: equal times give false both ways round, as a sort predicate must.
    return CompareFileTimes(a.time, b.time) < 0;
}

bool ReadableValueNumbers(const MeasValue& v, double& value1, double& value2) {
    // Zeroed first, so type 1 leaves value2 at 0 and a type without numbers returns false with
    // both at 0.
    value1 = 0;
    value2 = 0;
    switch (GetMeasValueType(v)) {
    case 1:
        GetMeasValueComponent(v, 0, value1);
        return true;
    case 2:
    case 3:
        GetMeasValueComponent(v, 0, value1);
        GetMeasValueComponent(v, 1, value2);
        return true;
    case 4:
        // Type 4 starts at component 1, unlike types 2 and 3: components 5, 6, 7 give 6 and 7.
        GetMeasValueComponent(v, 1, value1);
        GetMeasValueComponent(v, 2, value2);
        return true;
    default:
        return false;
    }
}
