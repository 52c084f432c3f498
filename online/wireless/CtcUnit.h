#pragma once

#include "online/units/OdqUnit.h"
#include "online/wireless/CtcCells.h"
#include "online/wireless/CtcLink.h"
#include "online/wireless/CtcParams.h"

#include <json/json.h>

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CBranch;
class CDataCell;
class I_TreeItem;

// Sensors by serial.
using CTCSensorTable = std::map<uint32_t, CTCSensorEntry>;

// The unit of one CTC wireless sensor system: it keeps the configured sensors' settings in line
// with the system, binds them to the cells of the points assigned to it, asks for readings and
// turns what the system sends into readings of its queue cells.
class CCTC_Unit : public ODQ_Unit, public CtcLink {
public:
    static constexpr int kInstrumentCode = kCtcInstrumentCode;

    CCTC_Unit(QString definitionXml, I_Db* db);
    ~CCTC_Unit() override;

    int GetUnitType() const override;
    QString GetTypeTag() const override { return QStringLiteral("##CTC"); }
    // The XML of the type parameters.
    QString BuildTypeParams() const override;
    // --- type parameters of an existing unit ---
    // The text replaces the parameters, the configured sensors and the traffic-log switch:
    // the stored definition is written from the parameters (BuildTypeParams), which would
    // otherwise put the old ones back.
    void SetTypeParams(QString typeParams) override;
    // --- end type parameters of an existing unit ---
    // The collection: connects, reads and subscribes to the system, asks for the due
    // readings, binds the cells and receives until the stop flag is set; a lost connection
    // starts it all again. Its end closes the link.
    void RunCollection() override;
    void CallRun() { RunCollection(); }
    // Connected at once, or a login with the net id and the type parameters' login.
    bool Connect() override;
    bool Disconnect() override { return CtcLink::Disconnect(); }
    bool IsConnected() const override { return CtcLink::IsConnected(); }
    // Counted once the end of the collection has handed its last messages to the cells.
    int GetQueuedValueCount() override;
    bool CheckUnitLock(QString& message) override {
        (void)message;
        return true;
    }
    // Immediate readings of the sensors of the cells (all configured sensors for no ids).
    // While the unit's own collection runs, only the requests are sent: the collection takes
    // the readings and the link stays as it is.
    bool AllDataOneValue(QString& message, const std::vector<int32_t>& cellIds) override;
    int GetLogLevel() override { return 1; }

    // The system's sensors by "GET_DYN" into the table; false when there was no usable answer.
    bool ReadSystemSensors(CTCSensorTable& sensors);
    // Settings check and, when they match and a reading is due, the request of one sensor.
    void TakeReading(uint32_t serial) override;
    // "POST_DYN_WRITE_UPDATE" of the entry's settings; false when not connected or not sent.
    bool WriteSensorConfig(uint32_t serial, CTCSensorEntry entry);
    // "Sensor %d %s" in the state note of every point that a cell of the sensor is on.
    void SetSensorStatus(uint32_t serial, const QString& text) override;
    void OnBattery(const Json::Value& data) override;
    void OnBatteries(const Json::Value& data) override;
    void OnTemperature(const Json::Value& data) override;
    void OnTemperatures(const Json::Value& data) override;
    void OnReading(const Json::Value& reading) override;

    std::vector<CCTC_DC*> FindSensorCells(uint32_t serial);
    std::vector<CCTC_DC_Battery*> FindBatteryCells(uint32_t serial);
    std::vector<CCTC_DC_Temp*> FindTemperatureCells(uint32_t serial);
    // Queue cells for the suitable cells of the unit's points below the item; false with the
    // message for a null item.
    bool BindCells(I_TreeItem* item, QString& message);
    // The configured sensors written back as the type parameters' sensor list.
    void SaveSensorsToParams();

    // Copies of the two sensor tables, and the replacement of the configured one.
    CTCSensorTable GetConfiguredSensors() const;
    void SetConfiguredSensors(const CTCSensorTable& sensors);
    CTCSensorTable GetReportedSensors() const;

    CTCTypeParams* GetTypeParams() const { return m_pTypeParams.get(); }

protected:
    bool UpdateReportedSensor(uint32_t serial, const Json::Value& data) override;

private:
    // --- type parameters of an existing unit ---
    // The configured sensors of the parameters' sensor list.
    static CTCSensorTable ConfiguredSensorsOf(const CTCTypeParams& params);
    // --- end type parameters of an existing unit ---
    // The cells of one axis get the axis member's first Samples values.
    void DeliverAxis(const Json::Value& member, const CTCReadingParams& params,
                     const std::vector<CCTC_DC*>& cells);
    // The serials of the configured sensors of the cells, all of them for no ids.
    std::vector<uint32_t> SerialsOfCells(const std::vector<int32_t>& cellIds);
    // Battery and temperature values alike.
    template <class Cell>
    void OnSingleValue(const Json::Value& data, const char* member, const std::vector<Cell*>& cells);
    bool BindPointCells(CBranch* point, uint32_t serial, const CTCSensorEntry& entry);

    std::unique_ptr<CTCTypeParams> m_pTypeParams;
    // The dialogs, MeasureNow and the receiving thread reach the tables from different threads;
    // the lock is never held while sending or receiving.
    mutable std::mutex m_SensorLock;
    // Held while the end of the collection hands what the link had read to the cells.
    std::mutex m_EndLock;
    CTCSensorTable m_ConfiguredSensors;
    CTCSensorTable m_ReportedSensors;
};

// The axis (1 X, 2 Y, 3 Z) that feeds the cell from the sensor, 0 for none: a WS200 gives Z, a
// WS300 the axis of the cell's sensor position 4 to 6, as the point's channel sensor there
// names it.
int GetCtcCellAxis(const CTCSensorEntry& entry, CDataCell* cell);
