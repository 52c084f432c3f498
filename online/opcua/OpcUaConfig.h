#pragma once

#include <QString>

#include <cstdint>

class IOnlineUnit;

// The tuning of an OPC UA unit, read from the ini files of the program folder: the shared
// "ostrel.cfg" at construction and the unit's own "ua_<name>.cfg" at its first connect. The
// program only reads these files.
struct OPCUASettings {
    // OPC_subscription
    double requestedPublishingInterval = 1000.0; // ms
    uint32_t requestedLifetimeCount = 10000;
    uint32_t requestedMaxKeepAliveCount = 10;
    uint32_t maxNotificationsPerPublish = 0;
    uint8_t publishingEnabled = 1;
    uint8_t priority = 0;
    // OPC_connection
    uint32_t timeout = 5000;                   // ms, the client's request time-out
    uint32_t secureChannelLifeTime = 86400000; // ms
    // OPC_param
    int32_t PoolingIntervalmSec = 1000;
    int32_t QueueLimitMB = 20;
    int32_t LogLevel = 0;
    uint8_t IgnoreQuality = 0;
    int32_t RecvDataToutSec = 30;
    int32_t LogUARead = 0;
    uint32_t TotalIterateTimeoutMs = 10000;
    uint32_t IterToutMs = 200;
    uint32_t BadReadsSkip = 5;
    uint32_t MaxBatchSize = 10000;

    // Every key of the file into the record; a key the file lacks (or a missing file) gives
    // the default, not the value held before.
    static void Load(OPCUASettings& settings, const QString& path);
    void Load(const QString& path) { Load(*this, path); }

    // The settings dump, one unit message a line.
    void Dump(const IOnlineUnit* unit) const;
};

// The shared settings file of every OPC UA unit of the installation.
QString GetOstrelConfigPath();
// The unit's own settings file; empty for a name that holds "/" (it would name a file outside
// the program folder).
QString GetUnitConfigPath(const QString& unitName);
