// The OPC DA unit's construction from its definition and settings, its settings hooks and
// the two variants.
#include "online/opcda/OpcDaUnit.h"

#include "core/ProgramKind.h"

COpcDA_Unit::COpcDA_Unit(const QString& definitionXml, I_Db* db, int unitType, int instrumentCode)
    : ODQ_Unit(definitionXml, db, instrumentCode), m_pTypeParams(std::make_unique<OPCDATypeParams>()) {
    if (OnlineStruct* definition = GetDefinition()) {
        if (definition->Type != unitType)
            definition->Type = unitType;
        m_pTypeParams->FromText(definition->TypeParams);
    }
    ReadOpcDaSettings(m_Settings, GetOpcDaSettingsPath());
    SetQueueLimitMiB(m_Settings.QueueLimitMB);
    ReportOpcDaSettings(this, m_Settings);
    // The main program never writes the diagnostic log.
    if (IsRunningInCollector())
        OpenDiagLog();
}

bool COpcDA_Unit::IsLogEnabled() {
    return m_Settings.Diag == 1;
}

int COpcDA_Unit::GetConnectDelaySec() {
    return m_Settings.ConnectionToutSec;
}

int COpcDA_Unit::GetBrowseMode() {
    return m_Settings.Browser == 1 ? 1 : 0;
}

int COpcDA_Unit::GetWatchdogTimeout() {
    return m_Settings.WD_sec_timeout;
}

QString COpcDA_Unit::BuildTypeParams() const {
    return m_pTypeParams->ToText();
}

// --- type parameters of an existing unit ---
void COpcDA_Unit::SetTypeParams(QString typeParams) {
    {
        // Connect reads the instance under this lock.
        std::lock_guard lock(UnitLock);
        if (m_pTypeParams) {
            // As a new unit reads them: the defaults, then what the text gives.
            OPCDATypeParams read;
            read.FromText(typeParams);
            read.CopyTo(m_pTypeParams.get());
        }
    }
    ODQ_Unit::SetTypeParams(std::move(typeParams));
}

void COpcDA_Unit::SetInstance(const QString& instance) {
    std::lock_guard lock(UnitLock);
    if (m_pTypeParams)
        m_pTypeParams->Instance = instance;
}
// --- end type parameters of an existing unit ---

COpcDA_DAZ_Unit::COpcDA_DAZ_Unit(const QString& definitionXml, I_Db* db)
    : COpcDA_Unit(definitionXml, db, OnlineUnitType::Daz6000OpcDa, kOpcDaDazInstrumentCode) {}

COpcDA_DAZ_Unit::~COpcDA_DAZ_Unit() {
    StopBeforeDestruction();
}

int COpcDA_DAZ_Unit::GetUnitType() const {
    return OnlineUnitType::Daz6000OpcDa;
}

COpcDA_GENERIC_Unit::COpcDA_GENERIC_Unit(const QString& definitionXml, I_Db* db)
    : COpcDA_Unit(definitionXml, db, OnlineUnitType::GenericOpcDa, kOpcDaGenericInstrumentCode) {}

COpcDA_GENERIC_Unit::~COpcDA_GENERIC_Unit() {
    StopBeforeDestruction();
}

int COpcDA_GENERIC_Unit::GetUnitType() const {
    return OnlineUnitType::GenericOpcDa;
}
