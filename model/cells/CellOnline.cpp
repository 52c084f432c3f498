// The online settings of a cell: its OPC tag and line, the peak filter, the saving control,
// the relay, the quantifier and the cloud switch. Some answers depend on the kind of online
// unit that collects the cell's measuring point.
#include "core/FormatString.h"
#include "database/IOnlineUnit.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The kinds of cell whose values an online unit publishes under a tag of their own.
bool PublishesTag(const CDataCell& cell) {
    return cell.IsSingleValue() || cell.IsDelvan() || cell.IsAPS() || cell.IsOrderType();
}

// T516 and T600 units name their tags after the cell's custom name.
bool NamesTags(const IOnlineUnit& unit) {
    const int type = unit.GetUnitType();
    return type == OnlineUnitType::T516 || type == OnlineUnitType::T600;
}

bool IsOpcDa(int type) {
    return type == OnlineUnitType::Daz6000OpcDa || type == OnlineUnitType::GenericOpcDa;
}

bool IsOpcUa(int type) {
    return type == OnlineUnitType::OstrelOpcUa || type == OnlineUnitType::GenericOpcUa;
}

// Every cell has parameters with a relay element from its construction; null only for
// parameters that could not be made.
const XmlRelay* RelayOf(const CDataCell& cell) {
    const XmlCellParams* params = cell.GetParams();
    return params ? params->Relay : nullptr;
}

} // namespace

bool CDataCell::GetCustomOpcName(QString& name) const {
    const XmlCellParams* params = GetParams();
    if (!params || !PublishesTag(*this))
        return false;
    const IOnlineUnit* unit = GetPointSensor();
    if (!unit)
        return false;
    name = params->CustomOpcName;
    return NamesTags(*unit);
}

bool CDataCell::SetCustomOpcName(const QString& name) {
    XmlCellParams* params = GetParams();
    const IOnlineUnit* unit = GetPointSensor();
    if (!params || !unit || !NamesTags(*unit))
        return false;
    params->CustomOpcName = name;
    return true;
}

bool CDataCell::GetOpcTagName(QString& name) const {
    name.clear();
    const XmlCellParams* params = GetParams();
    if (!params || !PublishesTag(*this) || !GetPointSensor() || params->CustomOpcName.isEmpty())
        return false;
    name = FormatString(u"%03d_%s", GetId(), params->CustomOpcName);
    return true;
}

bool CDataCell::GetOpcScale(double& factor, double& offset) const {
    const XmlCellParams* params = GetParams();
    if (!params || params->OpcLines.GetCount() != 1)
        return false;
    factor = params->OPC_K;
    offset = params->OPC_Q;
    return true;
}

bool CDataCell::GetSingleOpcLineName(QString& line) const {
    const XmlCellParams* params = GetParams();
    if (!params || params->OpcLines.GetCount() != 1)
        return false;
    const XmlOpcLine* only = params->OpcLines.GetAt(0);
    if (!only || only->Type != 1)
        return false;
    line = only->Line;
    return true;
}

bool CDataCell::GetOpcDaFilter(int32_t& filter, int32_t& timeoutSec) const {
    const XmlCellParams* params = GetParams();
    const IOnlineUnit* unit = GetPointSensor();
    if (!params || !unit)
        return false;
    const int type = unit->GetUnitType();
    if (!IsOpcDa(type) && !(IsOpcUa(type) && g_UserGlobalSettings.IsOpcPeakRemoveOnUa()))
        return false;
    filter = params->OPCDAFilter;
    timeoutSec = params->OPCDAFilter_toutsec;
    return true;
}

// Code 2 removes peaks; 1, the default, and every other code leave the readings alone.
bool CDataCell::GetOpcPeakFilter(bool& enabled, int32_t& timeoutSec) const {
    int32_t filter = 0;
    if (!GetOpcDaFilter(filter, timeoutSec))
        return false;
    enabled = filter == 2;
    return true;
}

void CDataCell::GetQuantifierTypes(std::vector<int32_t>& types) const {
    types.clear();
    if (HasQuantifier())
        types = {1, 2};
}

bool CDataCell::GetSavingControl(int32_t& controlCellId, double& from, double& to, int32_t& saveType,
                                 int32_t& alarm) const {
    const XmlCellParams* params = GetParams();
    if (!params)
        return false;
    controlCellId = params->CtrlCellId;
    from = params->CtrlFrom;
    to = params->CtrlTo;
    saveType = params->CtrlSaveType;
    alarm = params->CtrlAlarm;
    return true;
}

int32_t CDataCell::GetRelayToAlarmDelay() const {
    const XmlRelay* relay = RelayOf(*this);
    return relay ? relay->sec_ToAlarm : 0;
}

int32_t CDataCell::GetRelayToDealarmDelay() const {
    const XmlRelay* relay = RelayOf(*this);
    return relay ? relay->sec_ToDealarm : 0;
}

bool CDataCell::IsRelayLatched() const {
    const XmlRelay* relay = RelayOf(*this);
    return relay && relay->Latch == 1;
}

int32_t CDataCell::GetRelayLogicalFunction() const {
    const XmlRelay* relay = RelayOf(*this);
    return relay ? relay->LogicalFunction : 0;
}

bool CDataCell::IsRelayLowerStateZero() const {
    const XmlRelay* relay = RelayOf(*this);
    return relay && relay->LowerState == 0;
}

int32_t CDataCell::GetRegulatorQuantifierType() const {
    const XmlCellParams* params = GetParams();
    if (!HasQuantifier() || !params || !params->Regulator)
        return 0;
    const int32_t type = params->Regulator->QuantifierType;
    return type != 0 ? type : GetDefaultQuantifierType();
}

int32_t CDataCell::GetCloudExportState() const {
    const XmlCellParams* params = GetParams();
    if (!params || (params->Cloud != 1 && params->Cloud != 2))
        return 0;
    return CanDescribeMeasurement() ? params->Cloud : 5;
}
