/*
 * Runs a CTC unit over its websocket link: it reads which sensors the system has, brings their
 * settings in line with the configured ones, asks for readings and passes what arrives to the
 * queue cells. RunCollection does this on the collection thread, where DispatchMessage leads back
 * into the handlers here; AllDataOneValue asks for readings on request, beside a running
 * collection or on a link it opens itself. The configured and the reported sensor tables are
 * shared between threads under m_SensorLock, the cells under UnitLock. Where locks are nested,
 * UnitLock comes first, then CellListLock, then m_SensorLock, so do not take UnitLock while
 * holding m_SensorLock.
 */
#include "online/wireless/CtcUnit.h"

#include "core/DbSecrets.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrOnline.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "online/wireless/WirelessJson.h"

#include <QMutexLocker>

#include <set>
#include <thread>

namespace {

// The greatest frequency a CTC sensor's cells may ask for.
constexpr float kCtcMaxFrequency = 10000.0f;

// Tells TakeReading whether a sensor must be written before it is read. Coupling and the two state
// fields are not compared, so a difference in them alone causes no write.
bool SameSettings(const CTCSensorEntry& a, const CTCSensorEntry& b) {
    return a.Serial == b.Serial && a.PartNum == b.PartNum && a.ReadInterval == b.ReadInterval &&
           a.GRange == b.GRange && a.FreqMode == b.FreqMode && a.Samples == b.Samples;
}

uint32_t SerialOrZero(const Json::Value& data) {
    const Json::Value& m = WirelessMember(data, "Serial");
    return m.isUInt() ? m.asUInt() : 0;
}

// Local time, like the times that ParseCtcTime gives for received values, so events and values
// share one clock.
uint64_t LocalNowTicks() {
    SYSTEMTIME st{};
    platform::GetLocalTime(st);
    FILETIME ft{};
    platform::SystemTimeToFileTime(st, ft);
    return platform::FileTimeToTicks(ft);
}

// The queue cell of one data cell below a point of the sensor, or null when the cell does not
// suit the sensor.
CCTC_DC* MakeCtcCell(ODQ_Unit* unit, uint32_t serial, const CTCSensorEntry& entry, CDataCell* cell) {
    const k220::PhysicalUnit u = cell->GetUnit();
    switch (cell->GetDataType()) {
    case 1: {
        if (!UnitsCompatible(k220::UnitG, u, true) || cell->GetDetectType() != 1 ||
            cell->GetFreqMax() > kCtcMaxFrequency)
            return nullptr;
        // Axis 0 means that the sensor has no axis for this cell, and no queue cell is made.
        const int axis = GetCtcCellAxis(entry, cell);
        return axis ? new CCTC_DC_Wb(unit, serial, axis, cell) : nullptr;
    }
    // The cell's unit decides between battery and temperature. Both are made with axis 0, which
    // keeps them out of the X, Y and Z delivery in OnReading.
    case 4:
        if (CanConvertUnits(u, k220::UnitPercent))
            return new CCTC_DC_Battery(unit, serial, 0, cell);
        if (CanConvertUnits(u, k220::UnitCelsius))
            return new CCTC_DC_Temp(unit, serial, 0, cell);
        return nullptr;
    case 7: {
        if (!UnitsCompatible(k220::UnitG, u, true) || cell->GetBandRange() > kCtcMaxFrequency)
            return nullptr;
        const int axis = GetCtcCellAxis(entry, cell);
        return axis ? new CCTC_DC_Spec(unit, serial, axis, cell) : nullptr;
    }
    case 9:
        if (!CanConvertUnits(k220::UnitG, u))
            return nullptr;
        return new CCTC_DC_Time(unit, serial, GetCtcCellAxis(entry, cell), cell);
    default:
        return nullptr;
    }
}

} // namespace

// Gives 1, 2 or 3 for X, Y or Z and 0 for no axis. A WS200 has one axis, which counts as Z
// whatever the cell's position; a WS300 needs a position from 4 to 6; other part numbers give 0.
int GetCtcCellAxis(const CTCSensorEntry& entry, CDataCell* cell) {
    if (entry.PartNum == CtcPartWs200)
        return 3;
    if (entry.PartNum != CtcPartWs300 || !cell)
        return 0;
    const int32_t position = cell->GetSensorPosition(0);
    if (position < 4 || position > 6)
        return 0;
    CBranch* point = cell->GetMeasPoint();
    if (point && point->GetType() == BRANCH_POINT_3D) {
        ChannelSensorRec sensor;
        if (point->GetChannelSensor(position, sensor)) {
            // An axis set for the channel takes precedence over the position. With position 6 and
            // a stored axis of 0 the result is 1 (X); when the stored value is above 2, the
            // position decides and the result is 3 (Z).
            const uint32_t h = GetSensorWirelessAxis(sensor.Sensor, position - 4);
            if (h <= 2)
                return int(h) + 1;
        }
    }
    return position - 3;
}

CCTC_Unit::CCTC_Unit(QString definitionXml, I_Db* db)
    : ODQ_Unit(std::move(definitionXml), db, kInstrumentCode), CtcLink(static_cast<IOnlineUnit&>(*this)),
      m_pTypeParams(std::make_unique<CTCTypeParams>()) {
    // Without stored parameters the defaults of CTCTypeParams stay in force.
    if (GetDefinition() && !GetDefinition()->TypeParams.isEmpty())
        m_pTypeParams->FromText(GetDefinition()->TypeParams);
    SetTrafficLog(m_pTypeParams->LogComm != 0);
    m_ConfiguredSensors = ConfiguredSensorsOf(*m_pTypeParams);
}

// --- type parameters of an existing unit ---
CTCSensorTable CCTC_Unit::ConfiguredSensorsOf(const CTCTypeParams& params) {
    CTCSensorTable table;
    // Held for the whole copy, because ReadSensorsXml can replace the list under the same lock.
    QMutexLocker listLock(&params.Sensors.GetLock());
    for (int i = 0; i < params.Sensors.GetCount(); ++i) {
        const CTCSensor* s = params.Sensors[i];
        // The signed serial becomes the unsigned key: a sensor left at the default -1 is filed
        // under 4294967295. SaveSensorsToParams casts it back.
        CTCSensorEntry e(uint32_t(s->Serial));
        e.Coupling = s->Coupling;
        e.PartNum = s->PartNum;
        e.ReadInterval = s->ReadInterval;
        e.GRange = s->GMode;
        e.FreqMode = s->FreqMode;
        e.Samples = s->Samples;
        table[e.Serial] = e; // a repeated serial: the later sensor
    }
    return table;
}

void CCTC_Unit::SetTypeParams(QString typeParams) {
    // As a new unit reads them: the defaults, then what the text gives.
    CTCTypeParams read;
    if (!typeParams.isEmpty())
        read.FromText(typeParams);
    read.CopyTo(m_pTypeParams.get()); // under the parameters' own lock
    SetTrafficLog(read.LogComm != 0);
    // Built from the local copy before m_SensorLock is taken, so the list's lock and the table's
    // lock are not held together.
    CTCSensorTable configured = ConfiguredSensorsOf(read);
    {
        std::lock_guard lock(m_SensorLock);
        // A running collection keeps the reading state of the sensors that stay.
        for (auto& [serial, entry] : configured)
            if (const auto kept = m_ConfiguredSensors.find(serial); kept != m_ConfiguredSensors.end())
                entry.ReadingState = kept->second.ReadingState;
        m_ConfiguredSensors = std::move(configured);
    }
    // Comes last because the text is moved away here and can't be read afterwards.
    ODQ_Unit::SetTypeParams(std::move(typeParams));
}
// --- end type parameters of an existing unit ---

CCTC_Unit::~CCTC_Unit() {
    // The threads have to end first: the collection thread uses the link and calls handlers of
    // this class, which must still exist while it runs.
    StopThreads();
    // A link still open, e.g. one that MeasureNow opened for ids without a sensor.
    CtcLink::Disconnect();
}

int CCTC_Unit::GetUnitType() const {
    return OnlineUnitType::Ctc;
}

QString CCTC_Unit::BuildTypeParams() const {
    // Stored in the database: under the database's key, which every workstation of it can hold.
    CTCTypeParams& params = *m_pTypeParams;
    // The key has to be chosen before ToText, since the password's converter works with
    // PasswordKeyId.
    params.PasswordKeyId = SecretKeyToWrite(params.Password, params.PasswordKeyId, params.PasswordUnread);
    return params.ToText();
}

// An open link is kept as it is, so calling this again does not start a second session.
bool CCTC_Unit::Connect() {
    if (IsConnected())
        return true;
    if (m_pTypeParams->IsPasswordOfAnotherKey()) {
        // An empty password in place of the unread one would only be refused by the system.
        RefuseLoginOfOtherKey();
        return false;
    }
    return ConnectAndLogin(GetNetId(), m_pTypeParams->Login, m_pTypeParams->Password);
}

// Returns a copy, so callers can walk the table without holding the lock.
CTCSensorTable CCTC_Unit::GetConfiguredSensors() const {
    std::lock_guard lock(m_SensorLock);
    return m_ConfiguredSensors;
}

// Replaces the entries whole, reading states included, whereas SetTypeParams carries those over.
void CCTC_Unit::SetConfiguredSensors(const CTCSensorTable& sensors) {
    std::lock_guard lock(m_SensorLock);
    m_ConfiguredSensors = sensors;
}

CTCSensorTable CCTC_Unit::GetReportedSensors() const {
    std::lock_guard lock(m_SensorLock);
    return m_ReportedSensors;
}

bool CCTC_Unit::UpdateReportedSensor(uint32_t serial, const Json::Value& data) {
    std::lock_guard lock(m_SensorLock);
    // Looked up with find, so a serial that the system has not reported does not create an entry.
    const auto it = m_ReportedSensors.find(serial);
    if (it == m_ReportedSensors.end())
        return false;
    it->second.UpdateFromConfigJson(data);
    return true;
}

void CCTC_Unit::RunCollection() {
    {
        // The exchange uses the flag up, so it counts for one collection. When it was set, all
        // configured sensors start at 2 and TakeReading asks them for a reading; otherwise they
        // start at 1 and no reading is requested.
        const int due = SkipOldDataFlag.exchange(0) != 0 ? 2 : 1;
        std::lock_guard lock(m_SensorLock);
        for (auto& [serial, entry] : m_ConfiguredSensors) {
            (void)serial;
            entry.ReadingState = due;
        }
    }
    // One pass of this loop serves one connection. After a lost link the sensors are read, the
    // subscription is sent and the cells are bound again, because settings or the tree may have
    // changed meanwhile.
    while (StopFlag().load() == 0) {
        if (!IsConnected() && !Connect()) {
            // Keeps an unreachable system from being tried in a tight loop, while a stop request
            // can still end the wait.
            WaitForStop(1000);
            continue;
        }
        CTCSensorTable reported;
        if (!ReadSystemSensors(reported)) {
            LogUnitMessage(this, QStringLiteral("Err get unit sensors"));
            Disconnect();
            continue;
        }
        {
            // The table must be filled before the TakeReading calls below, which look the serials
            // up in it.
            std::lock_guard lock(m_SensorLock);
            m_ReportedSensors = reported;
        }
        if (!SendMessage("POST_SUB_CHANGES", std::string())) {
            Disconnect();
            continue;
        }
        // Walks the local copy because TakeReading locks m_SensorLock itself.
        for (const auto& [serial, entry] : reported) {
            (void)entry;
            TakeReading(serial);
        }
        {
            // Both locks cover the deletion and the rebuilding together, so FindSensorCells, which
            // takes UnitLock, can't see a partly filled list.
            std::lock_guard unitLock(UnitLock);
            std::lock_guard listLock(CellListLock);
            DeleteCells();
            QString message;
            // BindCells fails only when there is no tree root. Connecting again would not bring
            // one, so the collection ends instead of going round the loop.
            if (!BindCells(m_pDb ? m_pDb->GetTreeRoot() : nullptr, message)) {
                LogUnitMessage(this, message);
                Disconnect();
                return;
            }
            RestoreQueuedValues();
            QString text = FormatString(QStringLiteral("Found Points %d cells ("), int(Cells.size()));
            for (ODQ_Cell* cell : Cells)
                text += FormatString(QStringLiteral("%d, "),
                                     cell->GetDataCell() ? cell->GetDataCell()->GetId() : 0);
            text += QStringLiteral(")");
            LogUnitMessage(this, text);
        }
        SetPrepared();
        while (StopFlag().load() == 0) {
            Json::Value message;
            if (ReceiveMessage(message, -1)) {
                DispatchMessage(message);
                continue;
            }
            // ReceiveMessage also returns false for a text that is not JSON or for the stop flag,
            // with the link still open; then the inner loop goes on or ends by its own condition.
            // A closed link goes back to the outer loop to be set up again.
            if (!IsConnected())
                break;
            std::this_thread::yield();
        }
    }
    // Nothing reads the link once the collection has ended, and the system goes on pushing:
    // it would queue unread for as long as nobody joins this thread. The next collection
    // logs in anew. What the link had read by then goes to the cells, for the stop's saves to
    // store or count as lost.
    std::lock_guard ending(m_EndLock);
    // The link is already closed when these are dispatched: values still reach the cells, but a
    // message that leads to TakeReading can't send anything.
    for (const Json::Value& message : DisconnectTakingReceived())
        DispatchMessage(message);
}

// Waits for the end of a closing collection, so the count includes values from the messages it
// dispatches last.
int CCTC_Unit::GetQueuedValueCount() {
    std::lock_guard ending(m_EndLock);
    return ODQ_Unit::GetQueuedValueCount();
}

bool CCTC_Unit::ReadSystemSensors(CTCSensorTable& sensors) {
    sensors.clear();
    Json::Value answer;
    // Request takes the next message as the answer, whatever its type. This has to run before
    // POST_SUB_CHANGES, as in RunCollection, or a pushed message could be taken for the sensor
    // list.
    if (!Request("GET_DYN", std::string(), answer))
        return false;
    const Json::Value& data = WirelessMember(answer, "Data");
    // An empty array is a success that gives no sensors; a missing or different "Data" is a
    // failure.
    if (!data.isArray())
        return false;
    for (const Json::Value& item : data) {
        CTCSensorEntry entry;
        entry.ConnectionState = 0;
        entry.ReadingState = 0;
        entry.FromSystemJson(item);
        // For a repeated serial the later object wins. One without a usable serial is filed under
        // 0.
        sensors[entry.Serial] = entry;
    }
    return true;
}

// Moves one sensor a step on: a write if its settings differ, a reading if they match and one is
// due. It does nothing unless the sensor is configured, reported and connected. The decision is
// made under the lock and the sending after it, because a send may wait for seconds.
void CCTC_Unit::TakeReading(uint32_t serial) {
    CTCSensorEntry configured;
    bool same = false, due = false;
    {
        std::lock_guard lock(m_SensorLock);
        const auto reported = m_ReportedSensors.find(serial);
        const auto mine = m_ConfiguredSensors.find(serial);
        if (reported == m_ReportedSensors.end() || mine == m_ConfiguredSensors.end() ||
            reported->second.ConnectionState != 1)
            return;
        configured = mine->second;
        same = SameSettings(reported->second, configured);
        // The due mark is cleared only when the settings match. A sensor at 2 with different
        // settings is written first and stays at 2, so the next call after the confirmed write
        // requests the reading; a further call finds 1 and requests nothing.
        if (same) {
            due = configured.ReadingState == 2;
            mine->second.ReadingState = 1;
        }
    }
    // A write is confirmed by the system, which brings the sensor here again.
    if (!same)
        WriteSensorConfig(serial, configured);
    else if (due && !SendMessage("TAKE_DYN_READING", FormatCtcTakeReadingData(serial)))
        LogUnitMessage(this, QStringLiteral("Take Reading :%d"), serial);
}

// True means that the message was written to the link, not that the sensor has taken the settings.
bool CCTC_Unit::WriteSensorConfig(uint32_t serial, CTCSensorEntry entry) {
    if (!IsConnected())
        return false;
    return SendMessage("POST_DYN_WRITE_UPDATE", FormatCtcWriteUpdateData(serial, entry));
}

// No ids means all configured sensors. The set removes repeats: if cells 10 and 11 both sit on
// configured serial 500 and cell 12 on one that is not configured, the result is just 500. Unknown
// cells and cells without a point are skipped, so the result can be empty although ids were given.
std::vector<uint32_t> CCTC_Unit::SerialsOfCells(const std::vector<int32_t>& cellIds) {
    std::set<uint32_t> serials;
    const CTCSensorTable configured = GetConfiguredSensors();
    if (cellIds.empty()) {
        for (const auto& [serial, entry] : configured) {
            (void)entry;
            serials.insert(serial);
        }
    }
    for (int32_t id : cellIds) {
        CDataCell* cell = m_pDb ? m_pDb->FindCell(id) : nullptr;
        CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
        if (!point)
            continue;
        const uint32_t serial = point->GetFirstSensorWirelessId();
        if (configured.count(serial))
            serials.insert(serial);
    }
    return {serials.begin(), serials.end()};
}

bool CCTC_Unit::AllDataOneValue(QString& message, const std::vector<int32_t>& cellIds) {
    // With the unit's own collection running, its thread receives on the link: the readings
    // asked for here are left to it, and the link to it.
    const bool collecting = IsCollectionThreadRunning();
    // While a collection runs, a closed link is an error here and is not reopened, since
    // reconnecting belongs to the collection thread. Otherwise this call connects by itself.
    if (collecting ? !IsConnected() : !IsConnected() && !Connect()) {
        message = m_pTypeParams->IsPasswordOfAnotherKey() ? RefuseLoginOfOtherKey()
                                                          : QString(g_strOnline.Unit_NotConnected);
        return false;
    }
    const std::vector<uint32_t> serials = SerialsOfCells(cellIds);
    if (serials.empty())
        return true;
    if (!collecting && !SendMessage("POST_SUB_CHANGES", std::string())) {
        Disconnect();
        message = QString(g_strOnline.Unit_ErrSendingCommand) + QStringLiteral(" POST_SUB_CHANGES");
        return false;
    }
    for (uint32_t serial : serials) {
        // No Disconnect is needed on failure, because a failed send has closed the link.
        if (!SendMessage("TAKE_DYN_READING", FormatCtcTakeReadingData(serial))) {
            message += FormatString(QStringLiteral("Err sending message to %d"), serial);
            return false;
        }
    }
    if (collecting)
        return true;
    Json::Value received;
    // Reads until 500 ms pass without a message or the link fails. Only "NOT_ERR" messages are
    // looked at; other types are passed over without being dispatched to the cells.
    while (ReceiveMessage(received, 500)) {
        const Json::Value& type = WirelessMember(received, "Type");
        if (!type.isString() || type.asString() != "NOT_ERR")
            continue;
        const Json::Value& error = WirelessMember(WirelessMember(received, "Data"), "Error");
        // A notice without an error ends the wait; those with a text are gathered, one line per
        // error.
        if (error.isNull())
            break;
        const QString text = error.isString() ? QString::fromStdString(error.asString()) : QString();
        message += FormatString(QStringLiteral("Error: '%s'"), text) + QStringLiteral("\r\n");
    }
    SendMessage("POST_UNSUB_CHANGES", std::string());
    Disconnect();
    // Errors reported by the system do not turn the result to false; the caller finds them in
    // message.
    return true;
}

// The pointers outlive the lock taken here but not the next DeleteCells. RunCollection deletes
// cells on the same thread that dispatches its messages, so its handlers don't have them replaced
// midway.
std::vector<CCTC_DC*> CCTC_Unit::FindSensorCells(uint32_t serial) {
    std::vector<CCTC_DC*> found;
    std::lock_guard lock(UnitLock);
    for (ODQ_Cell* cell : Cells)
        if (auto* ctc = dynamic_cast<CCTC_DC*>(cell); ctc && ctc->Serial == serial)
            found.push_back(ctc);
    return found;
}

std::vector<CCTC_DC_Battery*> CCTC_Unit::FindBatteryCells(uint32_t serial) {
    std::vector<CCTC_DC_Battery*> found;
    for (CCTC_DC* cell : FindSensorCells(serial))
        if (auto* battery = dynamic_cast<CCTC_DC_Battery*>(cell))
            found.push_back(battery);
    return found;
}

std::vector<CCTC_DC_Temp*> CCTC_Unit::FindTemperatureCells(uint32_t serial) {
    std::vector<CCTC_DC_Temp*> found;
    for (CCTC_DC* cell : FindSensorCells(serial))
        if (auto* temperature = dynamic_cast<CCTC_DC_Temp*>(cell))
            found.push_back(temperature);
    return found;
}

// Shared by battery and temperature: "Batt" 87 sets 87.0 with the message's own time on all the
// cells given. Nothing is set when the time or the member can't be read, or when the value is -1,
// which counts as none. SetValue has to come before ProcessLatest, which works on the value just
// set.
template <class Cell>
void CCTC_Unit::OnSingleValue(const Json::Value& data, const char* member, const std::vector<Cell*>& cells) {
    SYSTEMTIME time{};
    int32_t value = -1;
    if (cells.empty() || !ParseCtcTime(data, time) || !WirelessIntMember(data, member, value) || value == -1)
        return;
    for (Cell* cell : cells) {
        cell->SetValue(double(value), time);
        cell->ProcessLatest();
    }
}

void CCTC_Unit::OnBattery(const Json::Value& data) {
    OnSingleValue(data, "Batt", FindBatteryCells(SerialOrZero(data)));
}

void CCTC_Unit::OnTemperature(const Json::Value& data) {
    OnSingleValue(data, "Temp", FindTemperatureCells(SerialOrZero(data)));
}

// The items carry their own serial and time, so one that can't be used does not hold up the rest.
void CCTC_Unit::OnBatteries(const Json::Value& data) {
    if (data.isArray())
        for (const Json::Value& item : data)
            OnBattery(item);
}

void CCTC_Unit::OnTemperatures(const Json::Value& data) {
    if (data.isArray())
        for (const Json::Value& item : data)
            OnTemperature(item);
}

void CCTC_Unit::OnReading(const Json::Value& reading) {
    const Json::Value& serialMember = WirelessMember(reading, "Serial");
    if (serialMember.isNull())
        return;
    int32_t serial = 0;
    if (serialMember.isString()) {
        if (!ParseIntText(QString::fromStdString(serialMember.asString()), serial))
            return;
    } else if (serialMember.isInt()) {
        serial = serialMember.asInt();
    } else if (serialMember.isUInt()) {
        // A serial above the signed range survives the detour: 3000000000 becomes -1294967296 here
        // and 3000000000 again in the cast for FindSensorCells.
        serial = int32_t(serialMember.asUInt());
    } else if (serialMember.isNumeric()) {
        const double d = serialMember.asDouble();
        // The range is checked first because converting a double that does not fit is undefined in
        // C++. A fraction is cut off, so 12.7 gives 12; a number out of range gives 0.
        serial = d > double(INT32_MIN) - 1 && d < double(INT32_MAX) + 1 ? int32_t(d) : 0;
    }
    const std::vector<CCTC_DC*> cells = FindSensorCells(uint32_t(serial));
    if (cells.empty())
        return;
    CTCReadingParams params;
    const Json::Value& samples = WirelessMember(reading, "Samples");
    // A reading that lacks one of these is dropped whole, as the cells can't decode samples
    // without them. A negative "Samples" fails the unsigned test.
    if (!WirelessIntMember(reading, "ReadPeriod", params.ReadPeriod) || !samples.isUInt() ||
        !WirelessIntMember(reading, "Fs", params.Fs) || !ParseCtcTime(reading, params.Time))
        return;
    params.Samples = samples.asUInt();
    static const char* const kAxes[] = {"X", "Y", "Z"};
    // Axes 1 to 3 pick "X", "Y" and "Z", matching the numbers of GetCtcCellAxis. For a WS200 the
    // acceleration cells all have axis 3, so just "Z" is used.
    for (int axis = 1; axis <= 3; ++axis) {
        std::vector<CCTC_DC*> ofAxis;
        for (CCTC_DC* cell : cells)
            if (cell->Axis == axis)
                ofAxis.push_back(cell);
        DeliverAxis(WirelessMember(reading, kAxes[axis - 1]), params, ofAxis);
    }
}

void CCTC_Unit::DeliverAxis(const Json::Value& member, const CTCReadingParams& params,
                            const std::vector<CCTC_DC*>& cells) {
    // Too few samples discard the axis: with "Samples" at 12800, an array of 12799 gives nothing
    // and one of 12801 is used up to the first 12800. The check also comes before the buffer is
    // allocated, so a large "Samples" without the data to match reserves no memory.
    if (cells.empty() || !member.isArray() || member.size() < params.Samples)
        return;
    std::vector<float> buffer(params.Samples);
    for (Json::ArrayIndex i = 0; i < params.Samples; ++i) {
        const Json::Value& v = member[i];
        // An element that is not a number becomes 0 instead of being left out, so the samples
        // after it keep their place in time.
        buffer[i] = v.isNumeric() ? v.asFloat() : 0.0f;
    }
    // The cells share one buffer, and those whose Decode refuses it are not processed.
    for (CCTC_DC* cell : cells)
        if (cell->Decode(params, buffer))
            cell->AsQueueCell()->ProcessLatest();
}

void CCTC_Unit::SetSensorStatus(uint32_t serial, const QString& text) {
    const QString note = FormatString(QStringLiteral("Sensor %d %s"), serial, text);
    // Taken once, so the events of all the sensor's cells carry the same time; they are saved
    // together after the loop.
    const uint64_t now = LocalNowTicks();
    for (CCTC_DC* cell : FindSensorCells(serial))
        AddPointEvent(cell->AsQueueCell()->GetDataCell(), now, note);
    SavePointEvents();
}

bool CCTC_Unit::BindPointCells(CBranch* point, uint32_t serial, const CTCSensorEntry& entry) {
    std::vector<CDataCell*> cells;
    point->CollectCells(cells);
    for (CDataCell* cell : cells) {
        // Cells that don't suit the sensor give null and are skipped without an error. The others
        // get their saving conditions before they join the list.
        if (CCTC_DC* queueCell = MakeCtcCell(this, serial, entry, cell)) {
            queueCell->AsQueueCell()->LoadSavingConditions();
            AppendCell(queueCell->AsQueueCell());
        }
    }
    return true;
}

// Walks the tree downwards and makes queue cells for the measuring points assigned to this unit.
// It appends to the cell list without locking, so the caller must hold UnitLock and CellListLock,
// as RunCollection does.
bool CCTC_Unit::BindCells(I_TreeItem* item, QString& message) {
    if (!item) {
        message = QStringLiteral("Err pBranch");
        return false;
    }
    auto* branch = dynamic_cast<CBranch*>(item);
    if (branch && branch->IsMeasPoint()) {
        // A point of another instrument is not an error, but the walk does not go on below it.
        if (branch->GetOnlineInstrumentGuid() != GetGuid())
            return true;
        const uint32_t serial = branch->GetFirstSensorWirelessId();
        CTCSensorEntry entry;
        bool configured = false;
        {
            // The entry is copied out, so m_SensorLock is free again before the cells are built.
            std::lock_guard lock(m_SensorLock);
            const auto it = m_ConfiguredSensors.find(serial);
            if (it != m_ConfiguredSensors.end()) {
                entry = it->second;
                configured = true;
            }
        }
        if (configured)
            BindPointCells(branch, serial, entry);
    }
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        I_TreeItem* child = item->GetChild(i);
        if (dynamic_cast<CBranch*>(child) && !BindCells(child, message))
            return false;
    }
    return true;
}

// Rebuilds the stored list from the configured table, in memory only; BuildTypeParams turns it
// into text. The nickname is not part of the table, so the new sensors have it empty.
void CCTC_Unit::SaveSensorsToParams() {
    const CTCSensorTable configured = GetConfiguredSensors();
    XML_ItemVect<CTCSensor>& list = m_pTypeParams->Sensors;
    list.RemoveAll();
    for (const auto& [serial, entry] : configured) {
        auto* s = new CTCSensor();
        s->Serial = int32_t(serial);
        s->PartNum = entry.PartNum;
        s->Coupling = entry.Coupling;
        s->GMode = entry.GRange;
        s->FreqMode = entry.FreqMode;
        s->Samples = entry.Samples;
        s->ReadInterval = entry.ReadInterval;
        // The sensor is filled before the lock is taken, which then covers just the adding.
        QMutexLocker lock(&list.GetLock());
        list.Add(s);
    }
}
