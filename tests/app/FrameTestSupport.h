#pragma once

// What the frame tests share: a setting changed for a scope, an instrument window,
// and a real database file opened in a folder.
#include "app/accounts/UserAccounts.h"
#include "controls/ChildFrame.h"
#include "database/sqlite/DB_SQLite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <memory>

namespace frametest {

struct ScopedSetting {
    int32_t& field;
    int32_t saved;
    ScopedSetting(int32_t& f, int32_t value) : field(f), saved(f) { field = value; }
    ~ScopedSetting() { field = saved; }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;
};

class CInstrumentFrame : public CMyChildFrame {
public:
    int GetWindowKind() const override { return kInstrumentWindow; }
};

// A new database "<folder>/<name>.vxb" with its default content, connected; online when asked.
inline std::unique_ptr<DB_SQLite> OpenNewDatabase(const QString& folder, const QString& name, bool online) {
    std::unique_ptr<DB_SQLite> db(
        DB_SQLite::CreateDatabaseAt(name, folder + QLatin1Char('/') + name + ".vxb"));
    int code = 0;
    EXPECT_TRUE(db && db->Connect(&code, nullptr)) << name.toStdString();
    if (db && online)
        db->SetOnlineDatabase(1);
    return db;
}

// The accounts of a fresh data folder: the built-in ones, switched off.
struct Accounts {
    testsupport::TempFolder folder;
    Accounts() {
        g_UserAccounts = CUserAccounts();
        g_UserAccounts.Load(folder.path());
    }
    ~Accounts() { g_UserAccounts = CUserAccounts(); }
    void On(const char* user) {
        g_UserAccounts.SetAccountsOn(true);
        g_UserAccounts.SetLoggedUser(user ? g_UserAccounts.FindAccount(QString::fromLatin1(user)) : nullptr);
    }
};

} // namespace frametest
