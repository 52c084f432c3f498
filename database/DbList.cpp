/*
 * Keeps the databases configured in db.ini as back-end objects made by registered factories. The
 * constructor makes one nameless prototype per registration, BuildPrototypeList picks those on
 * offer, and Load, Reload and AddServerDatabases match a section's Type against the offered ones
 * to create its database. BuildPrototypeList therefore has to run first, or no section finds a
 * prototype. Databases are raw pointers that the list deletes, while the offered pointers refer
 * into m_Prototypes. The registry has a lock and the program's list pointer is atomic, but the
 * list's own members have no lock.
 */
#include "database/DbList.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "database/I_Db.h"
#include "database/server/DB_DM8.h"
#include "database/server/DB_MySql.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

const QString kGeneral = QStringLiteral("General");

struct Registration {
    DbPrototypeGroup group;
    DbPrototypeFactory factory;
};

// Hold this across every use of the reference that Registry() returns, since a push_back may move
// the entries.
std::mutex g_RegistryLock;

// The local static is built on first use, so a registration made during static initialisation
// elsewhere still lands behind the built-in entries.
std::vector<Registration>& Registry() {
    static std::vector<Registration> registry = {
        {DbPrototypeGroup::Always,
         [](const QString& name, IDbError* sink) -> I_Db* { return new DB_SQLite(name, sink); }},
        // --- server back-ends, in their offer order ---
        {DbPrototypeGroup::WhenAvailable, [](const QString& n, IDbError* s) -> I_Db* { return new DB_MySql(n, s); }},
        {DbPrototypeGroup::WhenAvailable, [](const QString& n, IDbError* s) -> I_Db* { return new DB_MySql_8(n, s); }},
        {DbPrototypeGroup::WhenAvailable, [](const QString& n, IDbError* s) -> I_Db* { return new DB_DM8(n, s); }},
        {DbPrototypeGroup::SqlServer, [](const QString& n, IDbError* s) -> I_Db* { return new DB_MsSql_2000(n, s); }},
        {DbPrototypeGroup::SqlServer, [](const QString& n, IDbError* s) -> I_Db* { return new DB_MsSql_2008(n, s); }},
        {DbPrototypeGroup::SqlServer, [](const QString& n, IDbError* s) -> I_Db* { return new DB_MsSql_2012(n, s); }},
        {DbPrototypeGroup::SqlServer,
         [](const QString& n, IDbError* s) -> I_Db* { return new DB_MsSql_Odbc17(n, s); }},
        // --- end server back-ends ---
    };
    return registry;
}

} // namespace

void RegisterDbPrototype(DbPrototypeGroup group, DbPrototypeFactory factory) {
    std::lock_guard<std::mutex> guard(g_RegistryLock);
    Registry().push_back({group, std::move(factory)});
}

namespace {
std::atomic<CDbList*> g_programDbList{nullptr};
} // namespace

void SetProgramDbList(CDbList* list) {
    g_programDbList.store(list);
}

CDbList* GetProgramDbList() {
    return g_programDbList.load();
}

CDbList::CDbList(IDbError* sink) : m_pErr(sink) {
    // The factories run under this non-recursive lock, so a factory must not call
    // RegisterDbPrototype.
    std::lock_guard<std::mutex> guard(g_RegistryLock);
    for (const Registration& r : Registry())
        m_Prototypes.push_back({r.group, std::unique_ptr<I_Db>(r.factory(QString(), sink))});
    // The register flows of a prototype add what they make to this list.
    for (const Prototype& p : m_Prototypes)
        p.db->SetOwnerList(this);
}

CDbList::~CDbList() {
    DeleteDatabases();
}

void CDbList::DeleteDatabases() {
    for (I_Db* db : m_Databases)
        delete db;
    m_Databases.clear();
}

// Within a group the registration order holds. With SQL Server allowed and only DB_DM8 and
// DB_MsSql_2012 available, the offer is SQLite, DM8, 2012 and the result 3. The pointers stay
// valid as long as the list, because m_Prototypes is filled only in the constructor.
int CDbList::BuildPrototypeList(bool allowSqlServer) {
    m_Offered.clear();
    for (DbPrototypeGroup group :
         {DbPrototypeGroup::Always, DbPrototypeGroup::WhenAvailable, DbPrototypeGroup::SqlServer}) {
        if (group == DbPrototypeGroup::SqlServer && !allowSqlServer)
            continue;
        for (const Prototype& p : m_Prototypes) {
            if (p.group == group && (group == DbPrototypeGroup::Always || p.db->IsBackendAvailable()))
                m_Offered.push_back(p.db.get());
        }
    }
    return int(m_Offered.size());
}

// The present databases are deleted before anything is read, so pointers handed out earlier dangle
// after this call, and results 0 and 2 leave the list empty.
int CDbList::Load(int& result) {
    DeleteDatabases();
    CreateFolderPath(GetDataFolder());
    CreateFolderPath(GetDatabaseFolder());

    const QString path = GetDbIniPath();
    if (!FileExists(path)) {
        const QString legacy = GetLegacyDbIniPath();
        if (FileExists(legacy)) {
            // A cut copy would be taken for the whole list from then on.
            if (!CopyFileComplete(legacy, path)) {
                result = 0;
                return 0;
            }
        } else {
            CreateUnicodeTextFile(path);
        }
    }

    // A file without the key, such as one just created, reads as version 1, is cleaned of empty
    // sections and marked 2, so the next load skips this step. A file marked 3 is left as it is.
    const int version = platform::GetPrivateProfileInt(kGeneral, QStringLiteral("Version"), 1, path);
    if (version < 2) {
        RemoveEmptySections();
        platform::WritePrivateProfileString(kGeneral, QStringLiteral("Version"), QStringLiteral("2"), path,
                                            platform::ProfileEncoding::Utf16LE);
    } else if (version > 2) {
        result = 2;
        return 0;
    }

    for (const QString& section : platform::GetPrivateProfileSectionNames(path)) {
        if (section.compare(kGeneral, Qt::CaseInsensitive) == 0) {
            m_DefaultName =
                platform::GetPrivateProfileString(kGeneral, QStringLiteral("DefaultDB"), QString(), path);
            continue;
        }
        const QString type =
            platform::GetPrivateProfileString(section, QStringLiteral("Type"), QString(), path);
        I_Db* prototype = FindPrototype(type);
        // A section whose type is not on offer is passed over but stays in db.ini, so it can
        // appear once its back-end is offered.
        if (!prototype)
            continue;
        std::unique_ptr<I_Db> db(prototype->NewInstance(section, m_pErr));
        db->LoadConfig();
        // The availability is asked of the configured object, after LoadConfig; an unavailable one
        // is deleted at the end of the pass because it is not released.
        if (db->IsBackendAvailable()) {
            db->SetOwnerList(this);
            m_Databases.push_back(db.release());
        }
    }
    result = 1;
    return int(m_Databases.size());
}

void CDbList::AddServerDatabases() {
    AddUnlisted(true);
}

void CDbList::Reload() {
    const QString path = GetDbIniPath();
    if (!FileExists(path))
        return;
    m_DefaultName = platform::GetPrivateProfileString(kGeneral, QStringLiteral("DefaultDB"), QString(), path);
    AddUnlisted(false);
}

// Existing objects are kept, so pointers to them stay valid, unlike with Load. A listed database
// whose section has gone from db.ini also stays.
void CDbList::AddUnlisted(bool serverListsOnly) {
    const QString path = GetDbIniPath();
    for (const QString& section : platform::GetPrivateProfileSectionNames(path)) {
        if (section.compare(kGeneral, Qt::CaseInsensitive) == 0)
            continue;
        const QString type =
            platform::GetPrivateProfileString(section, QStringLiteral("Type"), QString(), path);
        I_Db* prototype = FindPrototype(type);
        if (!prototype || (serverListsOnly && !prototype->SupportsDatabaseList()) || FindByName(section))
            continue;
        std::unique_ptr<I_Db> db(prototype->NewInstance(section, m_pErr));
        db->LoadConfig();
        // For server lists the database joins even when its back-end reports itself unavailable.
        if (!serverListsOnly && !db->IsBackendAvailable())
            continue;
        Add(db.release());
    }
}

I_Db* CDbList::FindPrototype(const QString& type) const {
    for (I_Db* p : m_Offered) {
        if (p->GetTypeKey() == type)
            return p;
    }
    return nullptr;
}

I_Db* CDbList::FindPrototypeById(int id) const {
    for (I_Db* p : m_Offered) {
        if (p->GetTypeId() == id)
            return p;
    }
    return nullptr;
}

I_Db* CDbList::FindByName(const QString& name) const {
    const QString lower = name.toLower();
    for (I_Db* db : m_Databases) {
        if (db->GetName().toLower() == lower)
            return db;
    }
    return nullptr;
}

I_Db* CDbList::GetDefault() const {
    return FindByName(m_DefaultName);
}

// The first match in list order wins.
I_Db* CDbList::FindByNameHash(uint32_t hash) const {
    for (I_Db* db : m_Databases) {
        if (db->GetNameHash() == hash || db->GetNameHashWithBlank() == hash)
            return db;
    }
    return nullptr;
}

bool CDbList::IsNameUnused(const QString& name) const {
    const uint32_t hash = HashText(name);
    return std::none_of(m_Databases.begin(), m_Databases.end(),
                        [hash](I_Db* db) { return db->GetNameHash() == hash; });
}

// Compares the object's address only, so a second object of the same name is accepted; AddUnique
// and AddOpened check names.
void CDbList::Add(I_Db* db) {
    if (std::find(m_Databases.begin(), m_Databases.end(), db) == m_Databases.end()) {
        db->SetOwnerList(this);
        m_Databases.push_back(db);
    }
}

bool CDbList::AddUnique(I_Db* db) {
    if (HoldsNameOf(db))
        return false;
    db->SetOwnerList(this);
    m_Databases.push_back(db);
    return true;
}

// On false the caller still owns the object. HoldsNameOf has already ruled out the object itself,
// so the Add below does append it.
bool CDbList::AddOpened(I_Db* db) {
    if (!db || HoldsNameOf(db))
        return false;
    for (I_Db* listed : m_Databases)
        if (listed->IsSameDatabase(db))
            return false;
    Add(db);
    return true;
}

bool CDbList::HoldsDatabaseFile(const QString& path) const {
    const QString identity = DB_SQLite::StorageIdentityOfFile(path);
    // An empty identity would otherwise match any listed database whose own identity is empty.
    if (identity.isEmpty())
        return false;
    for (I_Db* listed : m_Databases)
        if (listed->GetStorageIdentity() == identity)
            return true;
    return false;
}

// "Plant" and "plant" collide only when their driver names are equal too. The object must not be
// null.
bool CDbList::HoldsNameOf(I_Db* db) const {
    const QString lower = db->GetName().toLower();
    for (I_Db* listed : m_Databases) {
        if (listed == db ||
            (listed->GetName().toLower() == lower && listed->GetDriverName() == db->GetDriverName()))
            return true;
    }
    return false;
}

// Ownership passes to the caller. The back pointer is cleared only if it names this list, so an
// object that has since joined another list keeps its owner.
void CDbList::Remove(I_Db* db) {
    auto it = std::find(m_Databases.begin(), m_Databases.end(), db);
    if (it != m_Databases.end())
        m_Databases.erase(it);
    if (db && db->GetOwnerList() == this)
        db->SetOwnerList(nullptr);
}

// Null clears the default by writing an empty name. The comparison here is case-sensitive, so a
// change from "plant" to "Plant" is written, although GetDefault finds either.
bool CDbList::StoreDefault(I_Db* db) {
    const QString name = db ? db->GetName() : QString();
    if (db && name == m_DefaultName)
        return true;
    m_DefaultName = name;
    return platform::WritePrivateProfileString(kGeneral, QStringLiteral("DefaultDB"), name, GetDbIniPath(),
                                               platform::ProfileEncoding::Utf16LE);
}

bool CDbList::RemoveEmptySections() {
    const QString path = GetDbIniPath();
    if (!FileExists(path))
        return false;
    for (const QString& section : platform::GetPrivateProfileSectionNames(path)) {
        if (section.compare(kGeneral, Qt::CaseInsensitive) != 0 &&
            platform::GetPrivateProfileKeyNames(section, path).isEmpty())
            platform::DeletePrivateProfileSection(section, path);
    }
    return true;
}
