#pragma once

#include "core/XmlItemVect.h"
#include "database/DbRecords.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class I_Db;
class CDataCell;
class CBranch;

// One machine's place in the user's order of a route.
class idsrt : public XML_Node {
public:
    idsrt();
    void DeclareItems() override;

    int32_t id;  // the machine's tree id
    int32_t srt; // its position
};

// The parameters stored with a route: how its machines are ordered.
class RouteParamsXml : public XML_Node {
public:
    RouteParamsXml();
    void DeclareItems() override;

    int32_t RouteSrt; // 0 tree order, 1 the sort list
    XML_ItemVect<idsrt> sort;
};

// A route: a named, ordered list of data cells of one database, the tour a portable
// instrument walks. The database's route list owns the stored routes.
class CRoute {
public:
    // Built from a stored row after the database's cells are loaded. Cells that are gone or
    // no longer go to routes are dropped; the record's ids are brought up to date in place,
    // and the row is stored again unless the database is open for viewing only.
    CRoute(I_Db* db, RouteRec& rec);
    virtual ~CRoute() = default;
    CRoute(const CRoute&) = delete;
    CRoute& operator=(const CRoute&) = delete;

    // The stored form, with the parameter XML written afresh. Always true.
    bool ToRecord(RouteRec& rec) const;
    void FillRecord(RouteRec& rec) const { ToRecord(rec); }
    // Inserts a new route (the database's list takes it) or updates a stored one.
    bool Save();
    // Deletes the row and the route itself; true, deleting nothing, for a route not stored.
    bool Delete();

    // False, and nothing added, for a cell already listed or one that must not go to routes.
    bool AddItem(CDataCell* cell);
    bool RemoveItem(CDataCell* cell);
    bool ContainsItem(const CDataCell* cell) const;
    bool ContainsMachine(const CBranch* machine) const;
    bool ContainsMeasPoint(const CBranch* point) const;
    // The items' measuring points in route order, each once.
    void GetMeasPoints(std::vector<CBranch*>& points) const;

    // The machine's position in the user's order; -1 without one.
    int LookupIntMapValue(int machineId) const;
    void SetSortValue(int machineId, int position) { m_SortMap[machineId] = position; }
    void EraseSortValue(int machineId) { m_SortMap.erase(machineId); }

    I_Db* GetDb() const { return m_pDb; }
    int32_t GetDbId() const { return m_DbId; }
    void SetDbId(int32_t id) { m_DbId = id; }
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name; }
    const QString& GetGuid() const { return m_Guid; }
    const std::vector<CDataCell*>& GetItems() const { return m_Items; }
    int GetSortMode() const { return m_nSortMode; }
    void SetSortMode(int mode) { m_nSortMode = mode; }
    const std::map<int, int>& GetSortMap() const { return m_SortMap; }
    int32_t GetListIndex() const { return m_ListIndex; }
    void SetListIndex(int32_t index) { m_ListIndex = index; }

private:
    friend std::unique_ptr<CRoute> CreateNewRoute(I_Db* db, const QString& name);
    CRoute(I_Db* db, const QString& name, const QString& guid);

    I_Db* m_pDb = nullptr;
    int32_t m_DbId = -1; // -1 until stored
    QString m_Name;
    std::vector<CDataCell*> m_Items;
    QString m_Guid;
    int m_nSortMode = 0;
    std::map<int, int> m_SortMap;
    int32_t m_ListIndex = -1;
};

// A new route of the database with that name, no cells and a new GUID; Save stores it, and
// the database's list owns it from then on.
std::unique_ptr<CRoute> CreateNewRoute(I_Db* db, const QString& name);
