#pragma once

// A real .vxb file with the default content for the sensor and failure filter dialogs: made,
// opened, closed and opened again by a fresh object, and read with the sqlite3 tool.
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QWidget>

#include <memory>

namespace dlgtest {

class QuietSink : public IDbError {
public:
    void OutputText(const QString& text) override { last = text; }
    QString last;
};

class DbFile {
public:
    explicit DbFile(const QString& name) {
        SetSchemaPauseFunction([](int) {});
        path = m_Dir.file(name + QStringLiteral(".vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
        EXPECT_NE(made, nullptr);
        made.reset();
        Open();
    }
    ~DbFile() {
        db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    void Reopen() {
        EXPECT_TRUE(db->CloseDatabase());
        db.reset();
        Open();
    }
    // What the sqlite3 tool prints for the statements, trimmed.
    QString Sql(const QString& sql) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, sql});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString path;
    std::unique_ptr<DB_SQLite> db;

private:
    void Open() {
        db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(db->SetDatabaseFile(path));
        int code = 1;
        ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    }

    testsupport::TempFolder m_Dir;
    QuietSink m_Sink;
};

inline void SaveArtefact(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
}

} // namespace dlgtest
