#pragma once

#include "database/DbRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

// A route of the database as the program keeps it: the stored row's values and its place in
// the database's route list. The parameters text is kept exactly as read, so that storing the
// route again writes it back byte for byte.
class CRoute {
public:
    CRoute() = default;
    explicit CRoute(const RouteRec& rec);

    // Fills the record from the route (the cell count from the list).
    void FillRecord(RouteRec& rec) const;

    int32_t GetDbId() const { return m_DbId; }
    void SetDbId(int32_t id) { m_DbId = id; }
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name; }
    const QString& GetGuid() const { return m_Guid; }
    void SetGuid(const QString& guid) { m_Guid = guid; }
    const std::vector<int32_t>& GetCellIds() const { return m_CellIds; }
    void SetCellIds(std::vector<int32_t> ids) { m_CellIds = std::move(ids); }
    const QString& GetParamsText() const { return m_Params; }
    void SetParamsText(const QString& text) { m_Params = text; }
    int32_t GetListIndex() const { return m_ListIndex; }
    void SetListIndex(int32_t index) { m_ListIndex = index; }

private:
    int32_t m_DbId = -1; // -1 until stored
    QString m_Name;
    QString m_Guid;
    std::vector<int32_t> m_CellIds;
    QString m_Params;
    int32_t m_ListIndex = -1;
};
