#pragma once

#include "platform/WinTime.h"

#include <QEvent>
#include <QString>

#include <cstdint>
#include <functional>

class CDataCell;
class I_Db;
class QObject;
struct MeasValue;

// Small helpers that the back-ends and the layers above share.

// The close request a database window is posted when its database must go (a lost server
// connection): the window message number and its two parameters, as every posted message.
class DbWindowMessageEvent : public QEvent {
public:
    static constexpr uint32_t kClose = 0x0010;

    DbWindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);
    static QEvent::Type EventType();

    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The window that shows a database, or null; the main program registers the finder.
using DbWindowFinder = std::function<QObject*(I_Db* db)>;
void SetDbWindowFinder(DbWindowFinder finder);
// The registered finder's window of the database, or null (no finder, no window).
QObject* FindDbWindow(I_Db* db);
// Posts the window of the database a close request; 1 when posted, 0 when no window shows it.
int CloseDbWindow(I_Db* db);

// The local time as "%04d%02d%02d_%02d%02d%02d" (20240131_235959), no milliseconds: the
// suffix of new partition databases.
QString MakeTimestampText();
QString MakeTimestampText(const SYSTEMTIME& localTime);

// The speed of a record or static value wherever it is shown or evaluated: the stored one.
double GetCellSpeedValue(CDataCell* cell, double storedSpeed);

// The sort order of static values: a's time before b's, at millisecond resolution.
bool IsValueTimeEarlier(const MeasValue& a, const MeasValue& b);

// The two numbers a static value shows in the readable-values table; false for a value with
// nothing to show, which gets no row.
bool ReadableValueNumbers(const MeasValue& v, double& value1, double& value2);
