#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class I_Db;
class IDbError;

// Groups of back-ends, in the order in which the list offers them.
enum class DbPrototypeGroup {
    Always,        // offered first and always (the SQLite back-end)
    WhenAvailable, // offered when the back-end is available
    SqlServer,     // offered when SQL Server is allowed and the back-end is available
};

// Makes a back-end object with a name and an error sink.
using DbPrototypeFactory = std::function<I_Db*(const QString& name, IDbError* sink)>;

// Adds a back-end to the prototypes that every database list made afterwards holds. The
// SQLite back-end is always registered.
void RegisterDbPrototype(DbPrototypeGroup group, DbPrototypeFactory factory);

// The program's one list, which the application owns; the window-free engines that find a
// database by its name's hash read only this. Null until the application (or a test) sets it.
class CDbList;
void SetProgramDbList(CDbList* list);
CDbList* GetProgramDbList();

// The configured databases of db.ini in the data folder: one back-end object per database
// section, created by the section's "Type", and the default database.
class CDbList {
public:
    // The sink is given to every database object the list creates; not owned, may be null.
    explicit CDbList(IDbError* sink);
    ~CDbList();
    CDbList(const CDbList&) = delete;
    CDbList& operator=(const CDbList&) = delete;

    // Fills the offered prototypes: SQLite first, then the available ones, then, when allowed,
    // the SQL Server ones that are available. Gives the number offered.
    int BuildPrototypeList(bool allowSqlServer);
    // Reads db.ini (creating it when missing, upgrading version 1) and gives the number of
    // databases; result 1, 2 for a file of a newer version, which is not read, or 0 when the
    // old location's db.ini could not be copied whole (nothing is kept, the next load copies again).
    int Load(int& result);
    // Adds the databases of db.ini of back-ends that list server databases, not yet listed.
    void AddServerDatabases();
    // Adds the databases of db.ini not yet listed, and reads the default's name again.
    void Reload();
    // Adds the databases of db.ini not yet listed.
    void ReloadFromIni() { AddUnlisted(false); }

    // By "Type", exactly; by type id.
    I_Db* FindPrototype(const QString& type) const;
    I_Db* FindPrototypeById(int id) const;
    // Names compare lower-cased.
    I_Db* FindByName(const QString& name) const;
    I_Db* GetDefault() const;
    std::vector<I_Db*> GetAll() const { return m_Databases; }
    // The database whose name, or name and one blank, hashes to the number.
    I_Db* FindByNameHash(uint32_t hash) const;
    bool IsNameUnused(const QString& name) const;
    // A listed database is stored in the file (the same file through any link).
    bool HoldsDatabaseFile(const QString& path) const;

    // The list takes ownership of what it adds.
    void Add(I_Db* db);
    // Unless a database of that lower-cased name and driver is listed; true when added.
    bool AddUnique(I_Db* db);
    // A database opened outside the list joins it, unless the object, a database of that
    // lower-cased name and driver, or one on the same stored database is listed; true when
    // added.
    bool AddOpened(I_Db* db);
    // Takes the database out of the list without deleting it.
    void Remove(I_Db* db);
    // Writes "DefaultDB" of "General" unless it names the database already.
    bool StoreDefault(I_Db* db);
    // Deletes every section but "General" that holds no key; true when db.ini exists.
    bool RemoveEmptySections();

    const QString& GetDefaultName() const { return m_DefaultName; }
    const std::vector<I_Db*>& GetOffered() const { return m_Offered; }
    // The sink the list's databases report through; may be null.
    IDbError* GetErrorSink() const { return m_pErr; }

private:
    // The object, or a database of its lower-cased name and driver, is listed.
    bool HoldsNameOf(I_Db* db) const;
    void DeleteDatabases();
    // The sections of db.ini not yet listed; only those of back-ends that list server
    // databases when asked.
    void AddUnlisted(bool serverListsOnly);

    std::vector<I_Db*> m_Offered;   // into m_Prototypes
    std::vector<I_Db*> m_Databases; // owned
    QString m_DefaultName;
    struct Prototype {
        DbPrototypeGroup group;
        std::unique_ptr<I_Db> db;
    };
    std::vector<Prototype> m_Prototypes;
    IDbError* m_pErr = nullptr;
};
