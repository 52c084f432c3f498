#include "database/Route.h"

CRoute::CRoute(const RouteRec& rec)
    : m_DbId(rec.Id), m_Name(rec.Name), m_Guid(rec.Guid), m_CellIds(rec.CellList), m_Params(rec.Params) {}

void CRoute::FillRecord(RouteRec& rec) const {
    rec.Id = m_DbId;
    rec.Name = m_Name;
    rec.Guid = m_Guid;
    rec.CellList = m_CellIds;
    rec.CellCount = int32_t(m_CellIds.size());
    rec.Params = m_Params;
}
