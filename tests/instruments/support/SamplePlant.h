#pragma once

// A copy of the sample database the build made, opened as the program's one database, with
// its weekly pump route. The including test defines ORVEX_INSTALL_ROOT.
#include "database/DbList.h"
#include "database/Route.h"
#include "database/sqlite/DB_SQLite.h"

#include <QFile>
#include <QString>

#include <memory>

namespace sampletest {

class SamplePlant {
public:
    // The copy goes into the folder.
    explicit SamplePlant(const QString& folder) : m_list(nullptr) {
        m_path = folder + QStringLiteral("/sample.vxb");
        if (!QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), m_path))
            return;
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        std::unique_ptr<DB_SQLite> db = OpenAgain();
        if (!db)
            return;
        m_db = db.get();
        if (!m_list.AddOpened(db.release())) {
            m_db = nullptr;
            return;
        }
        SetProgramDbList(&m_list);
        for (const auto& route : m_db->GetRoutes())
            if (route->GetName() == QStringLiteral("Pump station weekly"))
                m_weekly = route.get();
    }
    ~SamplePlant() { SetProgramDbList(nullptr); }
    SamplePlant(const SamplePlant&) = delete;
    SamplePlant& operator=(const SamplePlant&) = delete;

    DB_SQLite* Db() const { return m_db; }
    // A fresh object on the copy.
    std::unique_ptr<DB_SQLite> OpenAgain() const {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Sample"), nullptr);
        db->SetDatabaseFile(m_path);
        int code = 1;
        if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
            return nullptr;
        return db;
    }
    // Null when the copy could not be opened or has no such route.
    CRoute* Weekly() const { return m_weekly; }

private:
    QString m_path;
    CDbList m_list;
    DB_SQLite* m_db = nullptr;
    CRoute* m_weekly = nullptr;
};

} // namespace sampletest
