#pragma once

// The settings of the OPC DA units: da.cfg, shared by every OPC DA unit of the installation,
// and the type parameters of one unit.

#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

class IOnlineUnit;

// The section "OPC_param" of da.cfg, in the order of the file's keys.
struct OpcDaSettings {
    int32_t PoolingIntervalmSec = 500;
    int32_t RequestedUpdateRate = 1000;
    int32_t QueueLimitMB = 20;
    int32_t LogLevel = 0;
    int32_t InitDelaySec = 10;
    int32_t TimeFromOPC = 1;
    int32_t WD_sec_timeout = -1;
    int32_t ConnectionToutSec = 10;
    int32_t ErrDisconnectToutSec = 7; // used as milliseconds
    int32_t Browser = 0;
    int32_t Diag = 0;
    int32_t DiagMBMax = 500;
};

// The program folder + "da.cfg".
QString GetOpcDaSettingsPath();
// Every field from the file, or its default for a missing key or file.
void ReadOpcDaSettings(OpcDaSettings& settings, const QString& path);
// The twelve start-up messages of a unit, one LogUnitMessage each.
void ReportOpcDaSettings(const IOnlineUnit* unit, const OpcDaSettings& settings);

// The type parameters of one OPC DA unit.
class OPCDATypeParams : public XML_Node {
public:
    OPCDATypeParams();
    void DeclareItems() override;

    QString Instance; // the server's ProgID
    int32_t Type = 0; // 0 a DAZ 6000 system, else a general server (the DataLoader files)
};
