#include "DbTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace dbtest {

QStringList RecordingSink::Messages() const {
    static const QRegularExpression prefix(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - "));
    QStringList out;
    for (QString t : Texts())
        out << t.remove(prefix);
    return out;
}

RawDb::RawDb(const QString& path, bool readOnly) {
    sqlite3_open_v2(path.toUtf8().constData(), &m_pDb,
                    readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
}

RawDb::~RawDb() {
    sqlite3_close(m_pDb);
}

QStringList RawDb::Rows(const QString& sql) const {
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return {QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_pDb)))};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return out;
}

QStringList RawDb::Column(const QString& sql) const {
    QStringList out;
    for (const QString& row : Rows(sql))
        out << row.section(QLatin1Char('|'), 0, 0);
    return out;
}

bool RawDb::Exec(const QString& sql) const {
    return sqlite3_exec(m_pDb, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString SqliteTool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void MakeSqliteFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(SqliteTool(path, QStringLiteral("CREATE TABLE t(x); SELECT 'made';")), QStringLiteral("made"));
}

} // namespace dbtest
