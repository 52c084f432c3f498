#pragma once

#include "core/I_InfoWnd.h"
#include "database/IDbError.h"
#include "database/sqlite/SqliteDb.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <ostream>
#include <vector>

// Readable texts in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace dbtest {

// An error sink that keeps every text it is given.
class RecordingSink : public IDbError {
public:
    void OutputText(const QString& text) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Texts << text;
    }
    // A copy of its own, made under the lock: a copy that shared the list's storage would be
    // read outside it while a writer grows the list.
    QStringList Texts() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        QStringList copy = m_Texts;
        copy.detach();
        return copy;
    }
    // The texts without their local-time prefix.
    QStringList Messages() const;
    void Clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Texts.clear();
    }

private:
    mutable std::mutex m_Mutex;
    QStringList m_Texts;
};

// A progress window that records what it is shown.
class RecordingInfoWnd : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        texts << text;
        return 0;
    }
    int SetInfoValue(double percent) override {
        values << percent;
        return 0;
    }
    int SetInfoTextAndValue(const QString& text, double percent) override {
        texts << text;
        values << percent;
        return 0;
    }
    QStringList texts;
    QList<double> values;
};

// A plain SQLite connection of the test's own, to look at a file independently of the wrapper.
class RawDb {
public:
    explicit RawDb(const QString& path, bool readOnly = true);
    ~RawDb();
    sqlite3* get() const { return m_pDb; }
    // The first column of every row of a query, as text.
    QStringList Column(const QString& sql) const;
    // Every row of a query, its columns joined by "|".
    QStringList Rows(const QString& sql) const;
    bool Exec(const QString& sql) const;

private:
    sqlite3* m_pDb = nullptr;
};

// A back-end class whose SQLite connection the test reaches.
template <class Db> class WithHandle : public Db {
public:
    using Db::Db;
    sqlite3* Handle() const { return this->m_pDb; }
};

// Makes SQLite refuse each statement of the connection that does the action on the named
// object (SQLITE_PRAGMA "table_info", SQLITE_READ "sqlite_master"), as a real failure of it;
// lives as long as the connection, or until the connection's authorizer is cleared.
class SqliteRefusal {
public:
    SqliteRefusal(sqlite3* db, int action, const char* name) : m_Action(action), m_Name(name) {
        sqlite3_set_authorizer(db, &SqliteRefusal::Decide, this);
    }

private:
    static int Decide(void* self, int action, const char* a, const char*, const char*, const char*) {
        const auto* refusal = static_cast<const SqliteRefusal*>(self);
        return action == refusal->m_Action && a && refusal->m_Name.compare(a, Qt::CaseInsensitive) == 0
                   ? SQLITE_DENY
                   : SQLITE_OK;
    }
    int m_Action;
    QByteArray m_Name;
};

// What the sqlite3 tool prints for the statements on the file, trimmed.
QString SqliteTool(const QString& path, const QString& sql);
// A file with one table "t", made by the sqlite3 tool in a folder created for it.
void MakeSqliteFile(const QString& path);

// A connection wrapper on the new file "test.vxb" of the test's own folder; a derived SetUp
// calls this one first.
class SqliteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("test.vxb"));
        ASSERT_TRUE(m_Db.Create(m_Path));
    }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    CSqliteDb m_Db{&m_Sink};
    QString m_Path;
};

} // namespace dbtest
