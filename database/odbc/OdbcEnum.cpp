/*
 * Reads a server's database names in two queries: a count that sizes the buffer, then the names
 * themselves.
 */
#include "database/odbc/OdbcEnum.h"

#include <vector>

ODBCEnum::~ODBCEnum() = default;

bool ODBCEnum::ListDatabases(QStringList& names) {
    names.clear();
    int32_t count = 0;
    if (!QueryRow(QStringLiteral("SELECT COUNT(*) FROM sys.Databases;"), {{&count, 4, COLTYPE_INT}}))
        return false;
    if (count > 0) {
        std::vector<QString> read(static_cast<size_t>(count));
        uint64_t rows = uint64_t(count);
        if (QueryRecords(QStringLiteral("SELECT name FROM sys.Databases;"), &rows, int(sizeof(QString)),
                         nullptr, QString(), 0, 0, {{read.data(), 0, COLTYPE_TEXT}})) {
            // Bounded by the buffer as well, so a row count above the first query's count cannot
            // read past its end.
            for (uint64_t i = 0; i < rows && i < read.size(); ++i)
                names.append(read[size_t(i)]);
        }
    }
    return true;
}
