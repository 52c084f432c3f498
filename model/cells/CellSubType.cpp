// Subtypes: their stored form, the renewal of their guids and their application to a cell.
#include "model/cells/CellSubType.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"

#include <QMutexLocker>

XmlRoutePar::XmlRoutePar() : XML_Node(QStringLiteral("XmlRoutePar")) {
    XmlRoutePar::DeclareItems();
}

void XmlRoutePar::DeclareItems() {
    XmlAddInt(*this, "ToRoute", ToRoute, 1);
    XmlAddInt(*this, "IntType", IntType, 1);
    XmlAddInt(*this, "IntSize", IntSize, 0);
    XmlAddInt(*this, "Entry", Entry, 2);
}

XmlSubtypePar::XmlSubtypePar() : XML_Node(QStringLiteral("XmlSubtypePar")) {
    XmlSubtypePar::DeclareItems();
}

void XmlSubtypePar::DeclareItems() {
    XmlAddChild(*this, "LimitPacks", LimitPacks);
    XmlAddChild(*this, "Bands", Bands);
    XmlAddChild(*this, "Route", Route);
    XmlAddInt(*this, "UseInOnline", UseInOnline, 1);
    XmlAddChild(*this, "Loops", Loops);
    XmlAddChild(*this, "Relays", Relays);
}

bool RenewSubtypeGuids(XmlSubtypePar* set) {
    if (!set)
        return false;
    auto& packs = set->LimitPacks->limVect;
    auto& bands = set->Bands->BandVect;
    QMutexLocker packLock(&packs.GetLock());
    QMutexLocker bandLock(&bands.GetLock());
    for (int i = 0; i < packs.GetCount(); ++i)
        packs.GetAt(i)->guid = CreateGuidString();
    for (int b = 0; b < bands.GetCount(); ++b) {
        BandXml* band = bands.GetAt(b);
        const QString renewed = CreateGuidString();
        for (int i = 0; i < packs.GetCount(); ++i)
            if (packs.GetAt(i)->bandGuid == band->guid)
                packs.GetAt(i)->bandGuid = renewed;
        band->guid = renewed;
    }
    return true;
}

bool CDataCell::ApplySubtype(int32_t subtypeId) {
    I_Db* db = GetDb();
    QString text;
    if (!db || !db->ReadSubTypeXmlParams(subtypeId, &text))
        return false;
    XmlSubtypePar set;
    try {
        set.FromText(text);
    } catch (const XmlException&) {
        // A text the reader gives up on is not applied halfway.
        return false;
    }
    RenewSubtypeGuids(&set);
    SetLimitPacks(*set.LimitPacks);
    SetBandsXml(*set.Bands);
    m_ToRoute = set.Route->ToRoute;
    m_IntervalType = set.Route->IntType;
    m_Interval = set.Route->IntSize;
    m_RouteEntry = set.Route->Entry;
    SetEnableInOnline(set.UseInOnline);
    return true;
}
