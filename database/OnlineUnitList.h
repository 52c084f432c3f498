#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class I_Db;
class IOnlineUnit;

// Makes the unit that a stored definition text describes, or null for a type it does not
// know. The online units register one; the type table lives with them.
using OnlineUnitFactory = std::function<IOnlineUnit*(const QString& definitionXml, I_Db* db)>;

// The online units of one database, in load order, then in order of addition. The list owns
// its units; a worker that must outlive a reload or the closing of the database keeps its unit
// alive through ShareUnit.
class COnlineUnitList {
public:
    struct UnitListEntry {
        int32_t storedId = -1; // row id in Tbl_OnlineUnits; -1 while not stored
        std::shared_ptr<IOnlineUnit> unit;
        int32_t deleted = 0; // 1 while a deletion waits to be saved
    };

    explicit COnlineUnitList(I_Db* db) : m_pDb(db) {}
    ~COnlineUnitList();
    COnlineUnitList(const COnlineUnitList&) = delete;
    COnlineUnitList& operator=(const COnlineUnitList&) = delete;

    // Replaces the factory of every list; null removes it, and no unit is created then.
    static void SetUnitFactory(OnlineUnitFactory factory);
    // Null for an empty text, a null database or a type the factory does not know.
    static IOnlineUnit* CreateUnit(const QString& definitionXml, I_Db* db);

    // Stops the threads of every unit, then deletes them.
    void DeleteAllUnits();
    // Reads the stored definitions and creates their units; false when a read failed or a
    // definition gave no unit (the others are loaded).
    bool LoadUnits();
    // The unit stays in the list, and is found by FindUnit, until the deletion is saved.
    bool MarkDeleted(const QString& guid);
    bool RemoveUnit(const QString& guid) { return MarkDeleted(guid); }
    // Changes the unit with the guid (its type stays; it is disconnected when its NetId
    // changes), or adds a new unit, with a new guid for an empty one. False without a
    // database or when no unit could be made.
    bool AddOrUpdateUnit(const QString& guid, const QString& name, int type, const QString& netId, int enable,
                         int currentValuesAvailable, const QString& comment, int rdpPort,
                         const QString& typeParams);
    // Stores the deletions and the definitions of every unit, all or nothing; false when a
    // deletion or a definition could not be stored: then nothing is, the entries stay as they
    // were (a new definition unstored, id -1, a deletion marked) and the next call tries them
    // again. Its waits for other connections' locks are bounded (InfoSaveBound); a failure is
    // logged, its driver records too, and LastSaveFailure says why.
    bool SaveAll();
    enum class SaveFailure { None, Busy, Failed, Lost };
    SaveFailure LastSaveFailure() const { return m_LastSaveFailure; }
    // What a user is told when the last save failed: that another workstation is saving when it
    // waited out another connection's lock, else that the database was not written.
    QString UnitsNotSavedText() const;
    // False when the last save failed on a lost connection whose loss the user was told already.
    bool UnitsNotSavedToTell() const { return m_bNotSavedToTell; }
    bool SaveUnits() { return SaveAll(); }
    // New units of the type from the stored definitions, owned by the caller; reading stops at
    // the first definition that gives no unit.
    std::vector<std::unique_ptr<IOnlineUnit>> CreateStoredUnitsOfType(int type) const;

    // Exact, case-sensitive comparisons; marked units are found too.
    IOnlineUnit* FindUnit(const QString& guid) const;
    IOnlineUnit* FindUnitByName(const QString& name) const;
    bool GetUnitName(const QString& guid, QString& name) const;
    // Units not marked deleted, of the type or of all types for 0.
    int CountUnits(int type) const;
    bool GetUnits(std::vector<IOnlineUnit*>* units, int type) const;
    // Empty for a type outside 1 to 9.
    std::vector<IOnlineUnit*> GetUnitsOfType(int type) const;
    std::vector<IOnlineUnit*> GetAllUnits() const;
    std::vector<IOnlineUnit*> ListUnits() const { return GetAllUnits(); }
    bool CollectAllUnits(std::vector<IOnlineUnit*>* units) const;

    // Every unit, marked ones included, kept alive by the caller.
    std::vector<std::shared_ptr<IOnlineUnit>> ShareAllUnits() const;
    // The list's unit behind the pointer, null when it is not one of the list.
    std::shared_ptr<IOnlineUnit> ShareUnit(const IOnlineUnit* unit) const;
    std::vector<UnitListEntry> GetEntries() const;
    I_Db* GetDatabase() const { return m_pDb; }

private:
    void CollectLive(std::vector<IOnlineUnit*>& units, int type) const;

    I_Db* m_pDb = nullptr; // not owned
    // The cloud client looks units up beside the thread that owns the database.
    mutable std::mutex m_Lock;
    std::vector<UnitListEntry> m_Entries;
    SaveFailure m_LastSaveFailure = SaveFailure::None;
    bool m_bNotSavedToTell = true;
    QString m_LostClosedText;
};
