#include "online/units/OnlineUnitTypes.h"

#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
// --- OPC DA units ---
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/SimulatedOpcDaServer.h"
// --- end OPC DA units ---
// --- OPC UA units ---
#include "online/opcua/OpcUaUnit.h"
// --- end OPC UA units ---
#include "online/t516/T516Unit.h"
// --- CTC ---
#include "online/wireless/CtcUnit.h"
// --- end CTC ---
#include "online/wireless/NimbetUnit.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_TableLock;
std::map<int, OnlineUnitMaker> g_Table;

// 3 and 10 are stored definitions of units no class stands for; codes above 9 are free for
// the units of the tests.
bool IsUnitTypeCode(int code) {
    return code >= 1 && code != 3 && code != 10;
}

} // namespace

bool RegisterOnlineUnitType(int typeCode, OnlineUnitMaker maker) {
    if (!IsUnitTypeCode(typeCode) || !maker)
        return false;
    std::lock_guard lock(g_TableLock);
    return g_Table.emplace(typeCode, std::move(maker)).second;
}

IOnlineUnit* CreateRegisteredOnlineUnit(const QString& definitionXml, I_Db* db) {
    if (definitionXml.isEmpty() || !db)
        return nullptr;
    const int type = ReadOnlineUnitType(definitionXml);
    OnlineUnitMaker maker;
    {
        std::lock_guard lock(g_TableLock);
        const auto it = g_Table.find(type);
        if (it == g_Table.end())
            return nullptr;
        maker = it->second;
    }
    return maker(definitionXml, db);
}

void RegisterOnlineUnitTypes() {
    // The unit classes register here as they are built.
    RegisterOnlineUnitType(OnlineUnitType::T516, [](const QString& definitionXml, I_Db* db) -> IOnlineUnit* {
        return new CT516_Unit(definitionXml, db, 7);
    });
    RegisterOnlineUnitType(OnlineUnitType::T600, [](const QString& definitionXml, I_Db* db) -> IOnlineUnit* {
        return new CT600_Unit(definitionXml, db, 10);
    });
    RegisterOnlineUnitType(OnlineUnitType::Nimbet, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new Nimbet_Unit(xml, db);
    });
    // --- OPC DA units ---
    RegisterOnlineUnitType(OnlineUnitType::Daz6000OpcDa, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new COpcDA_DAZ_Unit(xml, db);
    });
    RegisterOnlineUnitType(OnlineUnitType::GenericOpcDa, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new COpcDA_GENERIC_Unit(xml, db);
    });
    // There is no OPC DA server on this platform: the simulated one stands for it.
    SimulatedOpcDaServer::Default();
    // --- end OPC DA units ---
    // --- OPC UA units ---
    RegisterOnlineUnitType(OnlineUnitType::OstrelOpcUa, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new COPCUA_Unit_Ostrel(xml, db);
    });
    RegisterOnlineUnitType(OnlineUnitType::GenericOpcUa, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new COPCUA_Unit_GENERIC(xml, db);
    });
    // --- end OPC UA units ---
    // --- CTC ---
    RegisterOnlineUnitType(OnlineUnitType::Ctc, [](const QString& xml, I_Db* db) -> IOnlineUnit* {
        return new CCTC_Unit(xml, db);
    });
    // --- end CTC ---
    COnlineUnitList::SetUnitFactory(&CreateRegisteredOnlineUnit);
}
