#pragma once

#include "online/units/OdqUnit.h"
#include "online/wireless/HttpClient.h"
#include "platform/WinTime.h"

#include <json/json.h>

#include <QString>

#include <cstdint>
#include <map>
#include <string>

// One sensor as the unit and the gateway describe it.
struct NimbetSensorConfig {
    std::string Uuid;
    std::string Name;
    int32_t SampleRate = 25600;  // Hz
    int32_t TraceLen = 32768;    // samples per trace
    int32_t WakeupInterval = 60; // seconds between measurements
};

// Sensors by the CRC-32 of their uuid, the wireless id that ties measuring points to them.
using NimbetSensorTable = std::map<uint32_t, NimbetSensorConfig>;
// Responses by uuid.
using SensorResponses = std::map<std::string, HttpResponse>;

// The key of a sensor: the standard CRC-32 of the uuid's bytes.
uint32_t Crc32OfText(const std::string& text);

// A gateway time stamp "YYYY-MM-DDTHH:MM:SS" with "Z" or a "+hh[:]mm"/"-hh[:]mm" offset, as
// UTC. False without a designator right after the seconds (a fraction counts as none), or
// with a signed offset lacking its minutes.
bool ParseGatewayTime(const std::string& text, SYSTEMTIME& utc);

// The unit of one Nimbet gateway: its network id is the gateway's base URL.
class Nimbet_Unit : public ODQ_Unit, public HttpClient {
public:
    static constexpr int kInstrumentCode = 18;

    Nimbet_Unit(QString definitionXml, I_Db* db);
    ~Nimbet_Unit() override;

    int GetUnitType() const override;
    QString GetTypeTag() const override { return QStringLiteral("##NIMBET"); }
    QString BuildTypeParams() const override;
    // --- type parameters of an existing unit ---
    // The text replaces the sensor table as well: the stored definition is written from the
    // table (BuildTypeParams), which would otherwise put the old sensors back.
    void SetTypeParams(QString typeParams) override;
    // --- end type parameters of an existing unit ---
    // The collection thread: binds the cells, writes the sensors' settings, then polls the
    // gateway every GetPollIntervalMs() until the stop flag is set.
    void RunCollection() override;
    // The pause between two polls of the gateway: 10 s. Process-wide; tests set it short.
    static void SetPollIntervalMs(int ms);
    static int GetPollIntervalMs();
    bool Connect() override;
    bool Disconnect() override { return true; }
    bool CheckUnitLock(QString& message) override {
        (void)message;
        return true;
    }
    bool IsConnected() const override { return LastRequestOk.load(); }
    int GetLogLevel() override { return 1; }
    std::string GetBaseUrl() override;

    void LoadSensorsFromParams(const Json::Value& sensors);
    // The gateway's sensors into the table; sensors new to the unit join Sensors. True when
    // the gateway answered 200, whatever the body.
    bool ReadGatewaySensors(NimbetSensorTable& table);
    // Empties the sensor's cache and, when that answered 202, writes its settings; true when
    // the write answered 200. noAnswer, when given, tells that a request got no response at
    // all (the gateway is gone, not refusing): asking it for the next sensor would wait again.
    bool ConfigureSensor(const NimbetSensorConfig& sensor, bool* noAnswer = nullptr);
    // The resource ("measurement/latest", "cache/latest") of every sensor, fetched in
    // parallel; returns after every request has ended.
    SensorResponses FetchForSensors(const std::string& resource, NimbetSensorTable sensors);

    // The type parameters as read, with "sensors" rewritten by BuildTypeParams.
    mutable Json::Value TypeParams;
    NimbetSensorTable Sensors;

private:
    // --- type parameters of an existing unit ---
    // TypeParams and Sensors from a type-parameter text; null for an empty or unparsable one.
    void ReadTypeParams(const QString& params);
    // --- end type parameters of an existing unit ---
    // One pass of the collection; false when the gateway could not be reached.
    bool CollectOnce();
    HttpResponse FetchSensorResource(const std::string& resource, const std::string& uuid);
};
