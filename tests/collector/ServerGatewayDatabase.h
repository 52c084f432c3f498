#pragma once

// A database on the private MariaDB server for the real collector: a machine with a gateway
// unit's point and its battery cell, and db.ini naming it as an older entry holds it (the
// password in clear).
#include "collector/CollectorHarness.h"
#include "database_server/ServerDbSupport.h"

#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/server/DB_MySql.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <functional>

namespace collectortest {

// The database made through the back-end; prepare(db, cell) runs before it is closed. The
// battery cell's id and the back-end's type key.
inline void MakeGatewayServerDatabase(int port, const QString& database, const QString& peerUrl,
                                      IDbError* sink,
                                      const std::function<void(DB_MySql&, CDataCell*)>& prepare,
                                      int32_t& cellId, QString& typeKey) {
    auto db = servertest::ServerDbObject(port, database, sink);
    ASSERT_TRUE(db->CreateOnServer() && db->CreateNewSchema(nullptr) && db->InitNewDatabase());
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr));
    typeKey = db->GetTypeKey();
    COnlineUnitList* list = db->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    const QString guid = QStringLiteral("3e0b5c6d-0000-4000-8000-000000000001");
    ASSERT_TRUE(list->AddOrUpdateUnit(guid, QStringLiteral("Line A"), OnlineUnitType::Nimbet, peerUrl, 1, 0,
                                      QString(), 0, kSensorParams));
    auto* rootItem = dynamic_cast<CBranch*>(db->GetTreeRoot());
    auto* machine = new CBranch(db.get(), rootItem, BRANCH_MACHINE);
    machine->SetName(QStringLiteral("Pump"));
    ASSERT_TRUE(db->StoreBranch(machine));
    rootItem->InsertChildSorted(machine);
    auto* point = new CBranch(db.get(), machine, BRANCH_POINT_3D);
    point->SetName(QStringLiteral("Line A"));
    point->SetOnlineInstrumentGuid(guid);
    ASSERT_TRUE(db->StoreBranch(point));
    point->SetWirelessIdOfAll(Crc32OfText("sensor-1"));
    ASSERT_TRUE(point->SaveChannelSensors());
    machine->InsertChildSorted(point);
    auto* cell = new CDataCellDC(db.get(), point);
    cell->SetName(QStringLiteral("Battery"));
    cell->SetUnit(k220::UnitVolt);
    point->InsertChildSorted(cell);
    ASSERT_TRUE(db->AddCell(cell));
    prepare(*db, cell);
    cellId = cell->GetId();
    ASSERT_TRUE(list->SaveAll());
    ASSERT_TRUE(db->CloseDatabase());
}

// db.ini with the one entry "Plant" on the server database, its password in clear.
inline void WriteServerDbIni(int port, const QString& database, const QString& typeKey) {
    const QString password = QString::fromLatin1(odbctest::MariaDbServer::kPassword);
    QDir().mkpath(QFileInfo(GetDbIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(
        GetDbIniPath(),
        Utf16Ini({QStringLiteral("[General]"), QStringLiteral("Version=2"), QStringLiteral("[Plant]"),
                  QStringLiteral("Type=") + typeKey, QStringLiteral("Dbase=Plant"),
                  QStringLiteral("SQLDbName=") + database, QStringLiteral("User=root"),
                  QStringLiteral("Server=127.0.0.1:%1").arg(port), QStringLiteral("Passsword=") + password,
                  QStringLiteral("Mode=stopped")})));
}

} // namespace collectortest
