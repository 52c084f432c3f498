#pragma once

// The program's connections wait a second for another program's lock, not as long as a user
// does; a base class before the fixture that opens the file, so that it is set before the file
// is opened.
#include "database/sqlite/SqliteDb.h"

namespace testsupport {

class ShortLockWait {
protected:
    ShortLockWait() : m_before(CSqliteDb::GetBusyWaitMs()) { CSqliteDb::SetBusyWaitMs(1000); }
    ~ShortLockWait() { CSqliteDb::SetBusyWaitMs(m_before); }

private:
    int m_before;
};

} // namespace testsupport
