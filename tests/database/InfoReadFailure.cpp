// The step of a SQLite statement, taken in front of the library's own: a read of the
// information text fails while a test asks for it.
#include "InfoReadFailure.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include <dlfcn.h>

namespace {

std::atomic<int> g_FailInfoReads{0};

} // namespace

namespace dbtest {

FailedInfoTextReads::FailedInfoTextReads() {
    ++g_FailInfoReads;
}

FailedInfoTextReads::~FailedInfoTextReads() {
    --g_FailInfoReads;
}

} // namespace dbtest

extern "C" int sqlite3_step(sqlite3_stmt* statement) {
    using Step = int (*)(sqlite3_stmt*);
    static const auto real = reinterpret_cast<Step>(::dlsym(RTLD_NEXT, "sqlite3_step"));
    if (g_FailInfoReads.load() > 0) {
        static constexpr char kRead[] = "SELECT XmlInfo FROM Tbl_Info";
        const char* sql = sqlite3_sql(statement);
        if (sql && std::strncmp(sql, kRead, sizeof(kRead) - 1) == 0)
            return SQLITE_ERROR;
    }
    return real(statement);
}
