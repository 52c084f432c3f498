#pragma once

// The columns of the catalogue rows (sensors, limit groups and levels, cell bands) as one row of
// a read or write, shared by the back-ends.
#include "database/DbRecords.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "model/cells/CellBinaries.h"
#include "database/sqlite/SqliteDb.h"

#include <functional>
#include <memory>
#include <vector>

// The fourteen stored members of a sensor after Id, in the order of the column lists, with the
// Id first for a read.
inline SqlBindingList SensorBindings(SensorRec& s, bool withId) {
    const SqlBinding members[] = {
        {&s.Name, 0, COLTYPE_TEXT},     {&s.Type, 4, COLTYPE_INT},
        {&s.Dimension, 4, COLTYPE_INT}, {&s.K, 8, COLTYPE_DOUBLE},
        {&s.K2, 8, COLTYPE_DOUBLE},     {&s.K3, 8, COLTYPE_DOUBLE},
        {&s.Q, 8, COLTYPE_DOUBLE},      {&s.Q2, 8, COLTYPE_DOUBLE},
        {&s.Q3, 8, COLTYPE_DOUBLE},     {&s.Unit, sizeof(s.Unit), COLTYPE_BLOB},
        {&s.Powering, 4, COLTYPE_INT},  {&s.Input, 4, COLTYPE_INT},
        {&s.Settling, 4, COLTYPE_INT},  {&s.JParams, 0, COLTYPE_JSON},
    };
    SqlBindingList list;
    int n = 0;
    if (withId)
        list[n++] = {&s.Id, 4, COLTYPE_INT};
    for (const SqlBinding& b : members)
        list[n++] = b;
    return list;
}

// The columns of a limit group read, in the order of LimitGroupBindings with its Id.
inline constexpr const char* kLimitGroupColumns =
    "ID, Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, L2Val, "
    "L1Val, H1Val, H2Val, H3Val, LimitsValid, ChangeType, DataCellId, "
    "LimitGType, DetectType, LimitDetectTp";

// The stored members after Id, in the order of the column lists; with the Id for a read, which
// takes the stored byte, any value, into LimitsValidBits (a bool must only ever hold 0 or 1).
inline SqlBindingList LimitGroupBindings(LimitGroupRec& g, bool withId) {
    const SqlBinding members[] = {
        {&g.Name, 0, COLTYPE_TEXT},
        {&g.BandId, 4, COLTYPE_INT},
        {&g.StateId, 4, COLTYPE_INT},
        {&g.UnitId, sizeof(g.UnitId), COLTYPE_BLOB},
        {&g.OneLastValId, 8, COLTYPE_DOUBLE},
        {&g.LastValCnt, 4, COLTYPE_INT},
        {&g.L3Val, 8, COLTYPE_DOUBLE},
        {&g.L2Val, 8, COLTYPE_DOUBLE},
        {&g.L1Val, 8, COLTYPE_DOUBLE},
        {&g.H1Val, 8, COLTYPE_DOUBLE},
        {&g.H2Val, 8, COLTYPE_DOUBLE},
        {&g.H3Val, 8, COLTYPE_DOUBLE},
        {withId ? static_cast<void*>(&g.LimitsValidBits) : static_cast<void*>(&g.LimitsValid), 1,
         COLTYPE_BLOB},
        {&g.ChangeType, 4, COLTYPE_INT},
        {&g.DataCellId, 4, COLTYPE_INT},
        {&g.LimitGType, 4, COLTYPE_INT},
        {&g.DetectType, 4, COLTYPE_INT},
        {&g.LimitDetectTp, 4, COLTYPE_INT},
    };
    SqlBindingList list;
    int n = 0;
    if (withId)
        list[n++] = {&g.Id, 4, COLTYPE_INT};
    for (const SqlBinding& b : members)
        list[n++] = b;
    return list;
}

// The stored byte may be any value: legacy groups keep one use bit per threshold in it.
inline void NormalizeLimitsValid(std::vector<LimitGroupRec>& groups, size_t from) {
    for (size_t i = from; i < groups.size(); ++i)
        groups[i].LimitsValid = groups[i].LimitsValidBits != 0;
}

// A limit level's columns after ID: "LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1,
// H1ToH2, H2ToH3, H3Up", with the group id given.
inline SqlBindingList LimitLevelBindings(LimitLevelRec& l, int32_t* groupId, bool withId) {
    const SqlBinding members[] = {
        {groupId, 4, COLTYPE_INT},   {&l.AlertType, 4, COLTYPE_INT}, {&l.L3DownEnable, 4, COLTYPE_INT},
        {&l.L3ToL2, 4, COLTYPE_INT}, {&l.L2ToL1, 4, COLTYPE_INT},    {&l.L1ToH1, 4, COLTYPE_INT},
        {&l.H1ToH2, 4, COLTYPE_INT}, {&l.H2ToH3, 4, COLTYPE_INT},    {&l.H3Up, 4, COLTYPE_INT}};
    SqlBindingList list;
    int n = 0;
    if (withId)
        list[n++] = {&l.Id, 4, COLTYPE_INT};
    for (const SqlBinding& b : members)
        list[n++] = b;
    return list;
}

// "ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch" of a cell band.
inline SqlBindingList CellBandBindings(CellBandRec& b) {
    return {{&b.Id, 4, COLTYPE_INT},       {&b.CellId, 4, COLTYPE_INT},  {&b.Name, 0, COLTYPE_TEXT},
            {&b.EvalType, 4, COLTYPE_INT}, {&b.FMin, 8, COLTYPE_DOUBLE}, {&b.FMax, 8, COLTYPE_DOUBLE},
            {&b.UnitType, 4, COLTYPE_INT}, {&b.IsBranch, 4, COLTYPE_INT}};
}

// The stored XML of a selection's items and position.
inline QString TreeSelectionXml(const TreeSelection& sel) {
    XmlItIdVec node;
    for (const TreeItemRef& ref : sel.Items) {
        auto* item = new XmlTItemId;
        item->IsBranch = ref.IsBranch ? 1 : 0;
        item->Id = ref.Id;
        node.ItIdVec.Add(item);
    }
    node._sort = sel.Order;
    return node.ToText();
}

// The items and the position of a stored selection XML; false when it holds no position. A
// damaged text gives what was read before the fault.
inline bool ReadTreeSelectionXml(const QString& text, TreeSelection& sel) {
    XmlItIdVec node;
    try {
        node.FromText(text);
    } catch (const XmlException&) {
    }
    for (int k = 0; k < node.ItIdVec.GetCount(); ++k) {
        const XmlTItemId* ref = node.ItIdVec.GetAt(k);
        sel.Items.push_back(TreeItemRef{ref->Id, ref->IsBranch != 0});
    }
    if (node._sort < 0)
        return false;
    sel.Order = node._sort;
    return true;
}

// A text column with its id, the shape of several catalogue rows.
struct IdTextsRow {
    int32_t Id = 0;
    QString Name;
    QString Text;
};

inline SqlBindingList IdTextsBindings(IdTextsRow& r) {
    return {{&r.Id, 4, COLTYPE_INT}, {&r.Name, 0, COLTYPE_TEXT}, {&r.Text, 0, COLTYPE_TEXT}};
}

// The selections of "ID, Name, XmlData" rows in name order, new objects into list. A selection
// stored without a position gets its place in name order, saved at once.
inline void TakeTreeSelections(const std::vector<IdTextsRow>& rows, std::vector<TreeSelection*>& list,
                               const std::function<bool(TreeSelection*)>& save) {
    for (size_t i = 0; i < rows.size(); ++i) {
        auto sel = std::make_unique<TreeSelection>();
        sel->Id = rows[i].Id;
        sel->Name = rows[i].Name;
        if (!ReadTreeSelectionXml(rows[i].Text, *sel)) {
            sel->Order = int32_t(i) + 1;
            save(sel.get());
        }
        list.push_back(sel.release());
    }
}

// A picture is stored as the PNG encoding of what it decodes to; bytes that are no picture
// (reported) and empty bytes are stored as NULL. The address to bind, null for NULL.
inline void* StoredImageBytes(I_Db& db, tImage& image) {
    if (!image.Bytes.isEmpty()) {
        QByteArray png;
        if (!PictureToPng(image.Bytes, png))
            db.ReportUndecodedPicture(image.Name);
        image.Bytes = png;
    }
    return image.Bytes.isEmpty() ? nullptr : image.Bytes.data();
}
