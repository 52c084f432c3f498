// A database's db.ini section saved while another process takes the file's lock: the section
// read back from the file is the old one or the new one, whole, never missing or cut.
#include "core/ProgramFolders.h"
#include "database/server/DB_MySql.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "support/FileLockHolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// The lock of db.ini taken by another process right after this process next replaces the file,
// so that the hold begins inside the save, between its writes.
std::atomic<bool> g_holdAfterNextReplace{false};
QByteArray g_heldPath;
std::unique_ptr<testsupport::FileLockHolder> g_holder;

} // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    const int error = errno;
    if (result == 0 && g_heldPath == to && g_holdAfterNextReplace.exchange(false))
        g_holder = std::make_unique<testsupport::FileLockHolder>(QFile::decodeName(to));
    errno = error;
    return result;
}

namespace {

// The section's lines as the file on disk holds them now (UTF-16LE with its BOM).
QStringList SectionOnDisk(const QString& section) {
    const QByteArray bytes = testsupport::ReadBytes(GetDbIniPath());
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QStringList lines, found;
    bool inside = false;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (line.startsWith(u'['))
            inside = line == u'[' + section + u']';
        else if (inside)
            found << line;
    }
    return found;
}

struct BackEnd {
    const char* name;
    std::function<std::unique_ptr<I_Db>()> make;
    QStringList written; // the section SaveConfig writes, after its "Type" line
};

class DbIniSectionSave : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetDbIniPath());
        g_heldPath = QFile::encodeName(GetDbIniPath());
    }
    void TearDown() override {
        g_holdAfterNextReplace = false;
        g_holder.reset();
        QFile::remove(GetDbIniPath());
    }
};

TEST_F(DbIniSectionSave, AHoldBeginningInsideTheSaveLeavesTheSectionWhole) {
    const QString file = QStringLiteral("/data/plant.vxb");
    const std::vector<BackEnd> backEnds{
        {"file",
         [&] {
             auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), nullptr);
             db->SetFilePath(file);
             return db;
         },
         {QStringLiteral("Dbase=Plant"), QStringLiteral("DbFile=") + file}},
        {"server",
         [] {
             auto db = std::make_unique<DB_MySql>(QStringLiteral("Plant"), nullptr);
             db->SetServer(QStringLiteral("db:3306"));
             db->SetServerDatabase(QStringLiteral("plant_db"));
             db->SetUser(QStringLiteral("orvex"));
             return db;
         },
         {QStringLiteral("Dbase=Plant"), QStringLiteral("SQLDbName=plant_db"), QStringLiteral("User=orvex"),
          QStringLiteral("Server=db:3306"), QStringLiteral("Passsword="), QStringLiteral("Trusted=false"),
          QStringLiteral("Encrypt=false"), QStringLiteral("TrustCert=false"),
          QStringLiteral("OpenLast=false")}},
    };
    const QStringList old{QStringLiteral("Type=old"), QStringLiteral("Dbase=Plant"),
                          QStringLiteral("DbFile=/old/plant.vxb")};
    struct Hold {
        const char* when;
        bool fromTheStart;
    };
    for (const BackEnd& backEnd : backEnds) {
        for (const Hold hold : {Hold{"after the save's first write", false}, Hold{"from the start", true}}) {
            SCOPED_TRACE(std::string(backEnd.name) + ", held " + hold.when);
            QFile::remove(GetDbIniPath());
            ASSERT_TRUE(platform::WritePrivateProfileSection(QStringLiteral("Plant"), old, GetDbIniPath(),
                                                             platform::ProfileEncoding::Utf16LE));
            ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Other"), QStringLiteral("Type"),
                                                            QStringLiteral("SQLite"), GetDbIniPath()));
            std::unique_ptr<I_Db> db = backEnd.make();
            const QStringList written =
                QStringList{QStringLiteral("Type=") + db->GetTypeKey()} + backEnd.written;
            if (hold.fromTheStart)
                g_holder = std::make_unique<testsupport::FileLockHolder>(GetDbIniPath());
            else
                g_holdAfterNextReplace = true;
            errno = 0;
            const bool saved = db->SaveConfig();
            const int error = errno;
            ASSERT_TRUE(g_holder && g_holder->held());
            g_holder.reset();
            g_holdAfterNextReplace = false;

            const QStringList section = SectionOnDisk(QStringLiteral("Plant"));
            EXPECT_EQ(section, saved ? written : old) << section.join(u'|').toStdString();
            EXPECT_EQ(SectionOnDisk(QStringLiteral("Other")), QStringList{QStringLiteral("Type=SQLite")});
            if (hold.fromTheStart) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(error, EWOULDBLOCK);
            } else {
                EXPECT_TRUE(saved);
            }
        }
    }
}

} // namespace
