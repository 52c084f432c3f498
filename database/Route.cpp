/*
 * Keeps a route in memory and converts it to and from its stored record. Loading resolves the
 * record's cell ids to cell pointers through the database, so the cells must be there first;
 * ToRecord goes the other way and writes the ids from those pointers. The machine order travels as
 * XML and is held in a map from machine id to position. The route holds its cells and database by
 * plain pointer and frees neither.
 */
#include "database/Route.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <QMutexLocker>

#include <algorithm>

idsrt::idsrt() : XML_Node(QStringLiteral("idsrt")) {
    idsrt::DeclareItems();
}

void idsrt::DeclareItems() {
    XmlAddInt(*this, "id", id, 0);
    XmlAddInt(*this, "srt", srt, 0);
}

RouteParamsXml::RouteParamsXml() : XML_Node(QStringLiteral("RouteParamsXml")) {
    RouteParamsXml::DeclareItems();
}

void RouteParamsXml::DeclareItems() {
    XmlAddInt(*this, "RouteSrt", RouteSrt, 0);
    XmlAddList(*this, "sort", sort);
}

CRoute::CRoute(I_Db* db, const QString& name, const QString& guid) : m_pDb(db), m_Name(name), m_Guid(guid) {}

CRoute::CRoute(I_Db* db, RouteRec& rec) : m_pDb(db), m_DbId(rec.Id), m_Name(rec.Name), m_Guid(rec.Guid) {
    // The shorter of the list and the stored count wins, and a negative count reads as 0: five ids
    // with a count of 3 give 3.
    const size_t listed = std::min(rec.CellList.size(), size_t(std::max(rec.CellCount, 0)));
    size_t kept = 0;
    for (size_t i = 0; i < listed; ++i) {
        CDataCell* cell = db ? db->FindCell(rec.CellList[i]) : nullptr;
        if (!cell || cell->GetToRoute() != 1)
            continue;
        m_Items.push_back(cell);
        // Kept ids move to the front in place: 4, 9, 12 without cell 9 becomes 4, 12. As kept
        // never passes i, no unread id is overwritten.
        rec.CellList[kept++] = rec.CellList[i];
    }

    RouteParamsXml params;
    try {
        params.FromText(rec.Params);
    } catch (const XmlException&) {
        // Unreadable parameters cost the route its machine order, not its cells.
        params.RouteSrt = 0;
    }
    m_nSortMode = params.RouteSrt;
    if (m_nSortMode == 1) {
        QMutexLocker lock(&params.sort.GetLock());
        for (int i = 0; i < params.sort.GetCount(); ++i)
            m_SortMap[params.sort[i]->id] = params.sort[i]->srt;
    }

    // Storing comes last because a record made from this route takes its items, sort mode and sort
    // map.
    if (kept < listed) {
        rec.CellList.resize(kept);
        rec.CellCount = int32_t(kept);
        // A database open for viewing only is not written to; the route in memory is short.
        if (db && !db->IsViewOnly())
            db->StoreRoute(this);
    }
}

std::unique_ptr<CRoute> CreateNewRoute(I_Db* db, const QString& name) {
    return std::unique_ptr<CRoute>(new CRoute(db, name, CreateGuidString()));
}

bool CRoute::ToRecord(RouteRec& rec) const {
    rec.Id = m_DbId;
    rec.Name = m_Name;
    rec.Guid = m_Guid;
    rec.CellList.clear();
    for (const CDataCell* cell : m_Items)
        rec.CellList.push_back(cell->GetId());
    rec.CellCount = int32_t(rec.CellList.size());
    RouteParamsXml params;
    params.RouteSrt = m_nSortMode;
    // The positions go into the XML in mode 1 only, just as the constructor reads them in that
    // mode only.
    if (m_nSortMode == 1) {
        for (const auto& [id, position] : m_SortMap) {
            auto* entry = new idsrt;
            entry->id = id;
            entry->srt = position;
            params.sort.Add(entry);
        }
    }
    rec.Params = params.ToText();
    return true;
}

bool CRoute::Save() {
    return m_pDb && m_pDb->StoreRoute(this);
}

bool CRoute::Delete() {
    if (m_DbId == -1)
        return true;
    return m_pDb && m_pDb->RemoveRoute(this);
}

bool CRoute::AddItem(CDataCell* cell) {
    if (!cell || ContainsItem(cell) || cell->GetToRoute() == 2)
        return false;
    m_Items.push_back(cell);
    return true;
}

bool CRoute::RemoveItem(CDataCell* cell) {
    const auto it = std::find(m_Items.begin(), m_Items.end(), cell);
    if (it == m_Items.end())
        return false;
    m_Items.erase(it);
    return true;
}

bool CRoute::ContainsItem(const CDataCell* cell) const {
    return std::find(m_Items.begin(), m_Items.end(), cell) != m_Items.end();
}

bool CRoute::ContainsMachine(const CBranch* machine) const {
    return std::any_of(m_Items.begin(), m_Items.end(),
                       [machine](const CDataCell* cell) { return cell->GetMachine() == machine; });
}

bool CRoute::ContainsMeasPoint(const CBranch* point) const {
    return std::any_of(m_Items.begin(), m_Items.end(),
                       [point](const CDataCell* cell) { return cell->GetMeasPoint() == point; });
}

void CRoute::GetMeasPoints(std::vector<CBranch*>& points) const {
    points.clear();
    for (const CDataCell* cell : m_Items) {
        // Cells without a point are skipped. Points A, B, A come out as A, B.
        CBranch* point = cell->GetMeasPoint();
        if (point && std::find(points.begin(), points.end(), point) == points.end())
            points.push_back(point);
    }
}

int CRoute::LookupIntMapValue(int machineId) const {
    // Zero can be a stored position, so absence is told by -1.
    const auto it = m_SortMap.find(machineId);
    return it == m_SortMap.end() ? -1 : it->second;
}
