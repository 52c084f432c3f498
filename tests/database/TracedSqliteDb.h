#pragma once

#include "DbTestSupport.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"

#include <QStringList>

#include <sqlite3.h>

namespace dbtest {

// The SQLite back-end with a statement trace on its own connection and its kept lists in reach.
class TracedSqliteDb : public DB_SQLite {
public:
    explicit TracedSqliteDb(IDbError* sink) : DB_SQLite(QStringLiteral("Test"), sink) {}
    // As the back-ends do: the cloud worker never runs against a half-destroyed object.
    ~TracedSqliteDb() override { StopCloudWorker(); }

    // Records the text of every statement run from now on (trigger programs left out).
    void StartTrace() {
        statements.clear();
        expandedSelects.clear();
        expandedStatements.clear();
        sqlite3_trace_v2(m_pDb, SQLITE_TRACE_STMT, &TracedSqliteDb::OnTrace, this);
    }
    void StopTrace() { sqlite3_trace_v2(m_pDb, 0, nullptr, nullptr); }
    // The traced statements that start with the text.
    QStringList StatementsStartingWith(const QString& start) const {
        QStringList found;
        for (const QString& s : statements) {
            if (s.trimmed().startsWith(start, Qt::CaseInsensitive))
                found << s;
        }
        return found;
    }

    const std::vector<SeverityRec>& Severities() const { return m_Severities; }
    const std::vector<SensorRec>& Sensors() const { return m_Sensors; }
    const std::vector<SubTypeRec>& SubTypes() const { return m_SubTypes; }
    const std::vector<std::shared_ptr<Protocol>>& TabTemplates() const { return m_TabTemplates; }

    QStringList statements;
    // The traced queries with their bound parameters written in.
    QStringList expandedSelects;
    // Every traced statement so.
    QStringList expandedStatements;

private:
    static int OnTrace(unsigned, void* ctx, void* p, void* x) {
        const QString sql = QString::fromUtf8(static_cast<const char*>(x));
        if (sql.startsWith(QLatin1String("--")))
            return 0;
        auto* self = static_cast<TracedSqliteDb*>(ctx);
        self->statements << sql;
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        const QString full = QString::fromUtf8(expanded ? expanded : static_cast<const char*>(x));
        sqlite3_free(expanded);
        self->expandedStatements << full;
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            self->expandedSelects << full;
        return 0;
    }
};

// A new file with the whole schema, in the test's own folder.
class SchemaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        ASSERT_TRUE(m_Db.Create(m_Path));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Sink.Clear();
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }
    // The sqlite3 tool's output for statements on the file.
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
    TracedSqliteDb m_Db{&m_Sink};
    QString m_Path;
};

} // namespace dbtest
