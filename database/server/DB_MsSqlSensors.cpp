// The server back-end's bearing library, the bearings of tree items and their channel sensors.
#include "database/SensorRows.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/server/ServerRowList.h"
#include "model/tree/Branch.h"

#include <array>

namespace {

const QStringList& BearingColumns() {
    static const QStringList columns{QStringLiteral("Name"), QStringLiteral("NB"),   QStringLiteral("BD"),
                                     QStringLiteral("PD"),   QStringLiteral("CA"),   QStringLiteral("FTF"),
                                     QStringLiteral("BSF"),  QStringLiteral("BPFO"), QStringLiteral("BPFI"),
                                     QStringLiteral("Ver")};
    return columns;
}

} // namespace

bool DB_MsSql_2008::ReadBearings() {
    std::vector<BearingRec> rows;
    if (!ReadList<BearingRec>(
            *this, Tbl_Bearings.name,
            QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY Id ASC;")
                .arg(BearingColumns().join(QStringLiteral(", ")), Tbl_Bearings.name),
            [](BearingRec& b) {
                return BearingValueBindings(b, 1, {{&b.Id, 4, COLTYPE_INT}});
            },
            rows))
        return false;
    // An empty table is an empty library: its last bearing was deleted.
    m_Bearings = std::move(rows);
    m_bBearingsRead = true;
    return true;
}

bool DB_MsSql_2008::SaveBearing(BearingRec& b) {
    return InsertOrUpdateRow(Tbl_Bearings.name, BearingColumns(), BearingValueBindings(b, 0), b.Id);
}

bool DB_MsSql_2008::DeleteBearing(const int* id) {
    return id && DeleteRowById(Tbl_Bearings.name, *id);
}

bool DB_MsSql_2008::ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list) {
    if (!item)
        return false;
    const QString where = QStringLiteral(" WHERE TreeId = %1").arg(item->GetId());
    std::vector<BearingRec> rows;
    // An item without bearings reads as false, as on a file.
    if (!ReadList<BearingRec>(
            *this, Tbl_Tree_Bearings.name + where,
            QStringLiteral("SELECT ID, TreeId, %1, Fixed FROM %2%3 ORDER BY Name ASC, ID ASC;")
                .arg(BearingColumns().join(QStringLiteral(", ")), Tbl_Tree_Bearings.name, where),
            [](BearingRec& b) {
                SqlBindingList list =
                    BearingValueBindings(b, 2, {{&b.Id, 4, COLTYPE_INT}, {&b.TreeId, 4, COLTYPE_INT}});
                list[12] = {&b.Fixed, 4, COLTYPE_INT};
                return list;
            },
            rows) ||
        rows.empty())
        return false;
    list = std::move(rows);
    return true;
}

bool DB_MsSql_2008::SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list) {
    if (!item)
        return false;
    int32_t treeId = item->GetId();
    QStringList columns{QStringLiteral("TreeId")};
    columns << BearingColumns() << QStringLiteral("Fixed");
    for (BearingRec& entry : list) {
        BearingRec b = entry;
        SqlBindingList bindings = BearingValueBindings(b, 1, {{&treeId, 4, COLTYPE_INT}});
        bindings[11] = {&b.Fixed, 4, COLTYPE_INT};
        if (!InsertOrUpdateRow(Tbl_Tree_Bearings.name, columns, bindings, b.Id))
            return false;
        if (entry.Id <= 0) {
            entry.Id = b.Id;
            entry.TreeId = treeId;
        }
    }
    return true;
}

bool DB_MsSql_2008::DeleteTreeBearing(I_DB_TreeItem*, const int* id) {
    return id && DeleteRowById(Tbl_Tree_Bearings.name, *id);
}

// --- Channel sensors of tree items ---

bool DB_MsSql_2008::DetachSensorFromTree() {
    return Exec(QStringLiteral("UPDATE %1 SET SensorId = -1 WHERE SensorId = %2;")
                    .arg(Tbl_Tree_Sensors.name)
                    .arg(kPlaceholderSensor));
}

bool DB_MsSql_2008::ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block) {
    if (!block)
        return false;
    ResetChannelSensors6(block);
    if (!item)
        return false;
    const QString where = QStringLiteral(" WHERE TreeId = %1").arg(item->GetId());
    std::vector<ChannelSensorRec> rows;
    if (!ReadList<ChannelSensorRec>(
            *this, Tbl_Tree_Sensors.name + where,
            QStringLiteral("SELECT ID, TreePos, Channel, SensorId, %1, K, Q, Unit, Powering, Pos, Angle, %2, "
                           "Settling, JParams FROM %3%4 ORDER BY ID;")
                .arg(Col(QStringLiteral("Type")), Col(QStringLiteral("Input")), Tbl_Tree_Sensors.name, where),
            &ChannelSensorRowBindings, rows) ||
        rows.empty())
        return false;
    PlaceChannelSensorRows(rows, block);
    return true;
}

bool DB_MsSql_2008::SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block) {
    if (!item || !block)
        return false;
    int32_t treeId = item->GetId();
    std::array<ChannelSensorRec, kChannelSensorCount> stored;
    const bool hasRows = ReadTreeSensors(item, stored.data());
    const QStringList values{
        QStringLiteral("Channel"),  QStringLiteral("SensorId"), QStringLiteral("Type"),
        QStringLiteral("K"),        QStringLiteral("Q"),        QStringLiteral("Unit"),
        QStringLiteral("Powering"), QStringLiteral("Pos"),      QStringLiteral("Angle"),
        QStringLiteral("Input"),    QStringLiteral("Settling"), QStringLiteral("JParams")};
    const bool saved =
        SaveChannelSensorRows(block, hasRows ? stored.data() : nullptr,
                              [&](ChannelSensorRec& rec, int32_t& position, int32_t& rowId, bool update) {
                                  SqlBindingList bindings;
                                  QStringList columns{QStringLiteral("TreeId")};
                                  bindings[0] = {&treeId, 4, COLTYPE_INT};
                                  ChannelSensorValueBindings(rec, bindings, 1);
                                  columns << values;
                                  if (!update) {
                                      columns << QStringLiteral("TreePos");
                                      bindings[int(columns.size()) - 1] = {&position, 4, COLTYPE_INT};
                                  }
                                  return InsertOrUpdateRow(Tbl_Tree_Sensors.name, columns, bindings, rowId);
                              });
    if (!saved)
        return false;
    if (auto* branch = dynamic_cast<CBranch*>(item))
        branch->SetChannelSensors(block, true);
    return true;
}
