#pragma once

// A test's database file opened and checked, and closed with its cloud worker stopped, so that
// the test can read back after reopening what the code under test wrote.
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace testdb {

// Opens `path` with the back-end made for it; the test fails when it does not open.
template <class Db> void OpenFile(std::unique_ptr<Db>& db, std::unique_ptr<Db> made, const QString& path) {
    db = std::move(made);
    ASSERT_TRUE(db->SetDatabaseFile(path));
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
}

template <class Db> void CloseFile(std::unique_ptr<Db>& db) {
    if (db) {
        db->StopCloudWorker();
        db->CloseDatabase();
    }
    db.reset();
}

// A rule another program may put into a file, for the sqlite3 tool: any other alarm state in a
// cell's row is refused, while the rest of the row is still written.
inline QString RefuseCellStatesSql() {
    return QStringLiteral(
        "CREATE TRIGGER refuse_states BEFORE UPDATE OF MaxSeverityId ON Tbl_Cell WHEN "
        "NEW.MaxSeverityId IS NOT OLD.MaxSeverityId BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}
inline QString AllowCellStatesSql() {
    return QStringLiteral("DROP TRIGGER refuse_states;");
}

} // namespace testdb
