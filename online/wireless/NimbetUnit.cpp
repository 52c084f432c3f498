/*
 * Runs one gateway on its collection thread: it ties the cells of the measuring points to the
 * unit's sensors, brings the gateway's sensor settings in line with the unit's, then polls for new
 * readings until the stop flag is set. Sensors, the table keyed by the CRC-32 of the uuid, links
 * the stored type parameters, the gateway's list and the wireless ids of the points. CollectOnce
 * copies what it needs from that table under UnitLock and works on the copies afterwards. Readings
 * are requested in parallel and decoded back on the collection thread.
 */
#include "online/wireless/NimbetUnit.h"

#include "core/Crc32.h"
#include "core/JsonUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "model/tree/Branch.h"
#include "online/wireless/NimbetCells.h"
#include "online/wireless/WirelessJson.h"
#include "settings/UserGlobalSettings.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool StringMember(const Json::Value& value, const char* key, std::string& out) {
    const Json::Value& m = WirelessMember(value, key);
    if (!m.isString())
        return false;
    out = m.asString();
    return true;
}

Json::Value SensorsToJson(const NimbetSensorTable& sensors) {
    // Starts as null and becomes an array with the first append, so an empty table is written as
    // null, which LoadSensorsFromParams reads back as no sensors.
    Json::Value array(Json::nullValue);
    for (const auto& [key, s] : sensors) {
        (void)key;
        Json::Value item(Json::objectValue);
        item["uuid"] = s.Uuid;
        item["name"] = s.Name;
        item["fs"] = s.SampleRate;
        item["cnt"] = s.TraceLen;
        item["wks"] = s.WakeupInterval;
        array.append(item);
    }
    return array;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads exactly count decimal digits; a sign or a blank is refused. pos and out change only on
// success: "07" runs through 0 to 7 and moves pos by 2.
bool ReadDigits(const std::string& text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size())
        return false;
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    pos += count;
    out = v;
    return true;
}

bool ReadSeparator(const std::string& text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

uint32_t Crc32OfText(const std::string& text) {
    return Crc32(text.data(), uint32_t(text.size()));
}

// Walks the text with one position that the helpers move on, then turns the local time into UTC
// through 100 ns ticks. utc is written as the last step, so a refused text leaves it as it was.
bool ParseGatewayTime(const std::string& text, SYSTEMTIME& utc) {
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, pos, 4, year) || !ReadSeparator(text, pos, '-') ||
        !ReadDigits(text, pos, 2, month) || !ReadSeparator(text, pos, '-') ||
        !ReadDigits(text, pos, 2, day) || !ReadSeparator(text, pos, 'T') || !ReadDigits(text, pos, 2, hour) ||
        !ReadSeparator(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !ReadSeparator(text, pos, ':') || !ReadDigits(text, pos, 2, second))
        return false;
    if (pos >= text.size())
        return false;
    int64_t offsetSec = 0;
    const char designator = text[pos++];
    if (designator == '+' || designator == '-') {
        int oh = 0, om = 0;
        if (!ReadDigits(text, pos, 2, oh))
            return false;
        // The result is ignored because the colon is optional: "+0530" and "+05:30" both give
        // 19800 s.
        ReadSeparator(text, pos, ':');
        if (!ReadDigits(text, pos, 2, om))
            return false;
        offsetSec = (int64_t(oh) * 3600 + int64_t(om) * 60) * (designator == '+' ? 1 : -1);
    } else if (designator != 'Z') {
        return false;
    }
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    FILETIME ft;
    if (!platform::SystemTimeToFileTime(st, ft))
        return false;
    // UTC is the local time minus its offset: 12:00 at +02:00 loses 7200 s and becomes 10:00. A
    // negative offset wraps in the unsigned cast, and subtracting the wrapped value adds the
    // amount, so one line serves both signs.
    const uint64_t ticks = platform::FileTimeToTicks(ft) - uint64_t(offsetSec * 10000000);
    SYSTEMTIME out{};
    if (!platform::FileTimeToSystemTime(platform::TicksToFileTime(ticks), out))
        return false;
    // Cleared so that equal instants give equal fields, whichever offset they were written with;
    // CollectOnce tells a new measurement from a seen one by comparing these times.
    out.wMilliseconds = 0;
    out.wDayOfWeek = 0;
    utc = out;
    return true;
}

Nimbet_Unit::Nimbet_Unit(QString definitionXml, I_Db* db)
    : ODQ_Unit(std::move(definitionXml), db, kInstrumentCode) {
    ReadTypeParams(GetDefinition() ? GetDefinition()->TypeParams : QString());
}

// --- type parameters of an existing unit ---
void Nimbet_Unit::ReadTypeParams(const QString& params) {
    if (params.isEmpty() || !JsonParseText(params, &TypeParams))
        TypeParams = Json::Value();
    // Checked first because JsonCpp's operator[] with a name accepts only an object or null. On
    // null it turns the value into an object.
    if (TypeParams.isObject() || TypeParams.isNull()) {
        const Json::Value& sensors = TypeParams["sensors"]; // a missing member is added as null
        LoadSensorsFromParams(sensors);
    }
}

void Nimbet_Unit::SetTypeParams(QString typeParams) {
    {
        // The binding of a running collection reads the table under this lock.
        std::lock_guard lock(UnitLock);
        ReadTypeParams(typeParams);
    }
    ODQ_Unit::SetTypeParams(std::move(typeParams));
}
// --- end type parameters of an existing unit ---

Nimbet_Unit::~Nimbet_Unit() {
    // Done here and not left to the base class: a running collection uses this class's members and
    // overrides, which are gone once this destructor has finished.
    StopThreads();
}

int Nimbet_Unit::GetUnitType() const {
    return OnlineUnitType::Nimbet;
}

void Nimbet_Unit::LoadSensorsFromParams(const Json::Value& sensors) {
    // The old table goes even when "sensors" is missing or not an array. A number that is missing
    // becomes 0, not the default of NimbetSensorConfig, and of two entries with the same uuid the
    // later one stays.
    Sensors.clear();
    if (!sensors.isArray())
        return;
    for (const Json::Value& item : sensors) {
        NimbetSensorConfig s;
        StringMember(item, "uuid", s.Uuid);
        StringMember(item, "name", s.Name);
        s.SampleRate = s.TraceLen = s.WakeupInterval = 0;
        WirelessIntMember(item, "fs", s.SampleRate);
        WirelessIntMember(item, "cnt", s.TraceLen);
        WirelessIntMember(item, "wks", s.WakeupInterval);
        Sensors[Crc32OfText(s.Uuid)] = s;
    }
}

QString Nimbet_Unit::BuildTypeParams() const {
    // Just "sensors" is replaced; other members read from the stored text are kept and written out
    // again. A value that cannot hold members gives way to an empty object first.
    if (!TypeParams.isObject() && !TypeParams.isNull())
        TypeParams = Json::Value(Json::objectValue);
    TypeParams["sensors"] = SensorsToJson(Sensors);
    return JsonValueToStyledText(TypeParams);
}

std::string Nimbet_Unit::GetBaseUrl() {
    return GetNetId().toUtf8().toStdString();
}

bool Nimbet_Unit::Connect() {
    Get("/");
    return LastRequestOk.load();
}

bool Nimbet_Unit::ReadGatewaySensors(NimbetSensorTable& table) {
    const HttpResponse r = Get("/device/all/header");
    if (r.Status != 200)
        return false;
    Json::Value root;
    if (JsonParseUtf8(r.Body, &root)) {
        const Json::Value& headers = WirelessMember(root, "headers");
        if (headers.isArray()) {
            for (const Json::Value& item : headers) {
                NimbetSensorConfig s;
                if (StringMember(item, "uuid", s.Uuid) && StringMember(item, "blename", s.Name) &&
                    WirelessIntMember(item, "sample_rate", s.SampleRate) &&
                    WirelessIntMember(item, "trace_len", s.TraceLen) &&
                    WirelessIntMember(item, "wakeup_interval", s.WakeupInterval))
                    table[Crc32OfText(s.Uuid)] = s;
            }
        }
    }
    // emplace leaves a known key alone, so the gateway's values do not overwrite the settings held
    // for the unit; a sensor new to the unit comes in with the gateway's values.
    for (const auto& [key, s] : table)
        Sensors.emplace(key, s);
    return true;
}

bool Nimbet_Unit::ConfigureSensor(const NimbetSensorConfig& sensor, bool* noAnswer) {
    const std::string device = "/device/" + EncodePathSegment(sensor.Uuid);
    // A status of 0 stands for no response and is told apart from a refusal, here and after the
    // write. Unless the cache was emptied, the new settings are not sent.
    const int32_t emptied = Request(device + "/cache/all", "DELETE", std::string(), {}).Status;
    if (emptied != 202) {
        if (noAnswer)
            *noAnswer = emptied == 0;
        return false;
    }
    const std::string query = "&mode=2&sample_rate=" + std::to_string(sensor.SampleRate) +
                              "&trace_len=" + std::to_string(sensor.TraceLen) +
                              "&wakeup_interval=" + std::to_string(sensor.WakeupInterval);
    const int32_t written = Request(device + "/configure?" + query, "PUT", std::string(), {}).Status;
    if (noAnswer)
        *noAnswer = written == 0;
    return written == 200;
}

HttpResponse Nimbet_Unit::FetchSensorResource(const std::string& resource, const std::string& uuid) {
    return Get("/device/" + EncodePathSegment(uuid) + "/" + resource);
}

// The tasks write to responses and lock, which live in this call, so the function may not return
// before they have ended. The mutex covers just the store into the map, not the request, so the
// requests do run side by side.
SensorResponses Nimbet_Unit::FetchForSensors(const std::string& resource, NimbetSensorTable sensors) {
    SensorResponses responses;
    std::mutex lock;
    std::vector<std::future<void>> tasks;
    tasks.reserve(sensors.size());
    // A thread per request: a shared pool would queue the blocking requests behind each other.
    for (const auto& [key, s] : sensors) {
        (void)key;
        const std::string uuid = s.Uuid;
        tasks.push_back(std::async(std::launch::async, [this, &responses, &lock, resource, uuid] {
            HttpResponse r = FetchSensorResource(resource, uuid);
            std::lock_guard guard(lock);
            responses[uuid] = std::move(r);
        }));
    }
    if (tasks.empty())
        return responses;
    const int64_t start = SteadyMs();
    const int64_t timeoutSec = g_UserGlobalSettings.GetNimbetTimeoutSec();
    while (StopFlag().load() == 0) {
        // Each look waits at most 100 ms, but ends as soon as every task is ready, so a round
        // lasts the slowest request rather than the next multiple of 100 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        int ready = 0;
        for (const std::future<void>& t : tasks)
            if (t.wait_until(deadline) == std::future_status::ready)
                ++ready;
        // Whole seconds are compared: with a limit of 30 the message comes once 31 s have passed.
        // The limit ends the watching, not the requests.
        if ((SteadyMs() - start) / 1000 > timeoutSec) {
            LogUnitMessage(this, QStringLiteral("!! %d/%d of tasks is not ready TOUT"), ready,
                           int(tasks.size()));
            break;
        }
        if (ready == int(tasks.size()))
            break;
    }
    // Reached after a time-out or a stop as well: the tasks still hold references to the locals
    // above.
    for (std::future<void>& t : tasks)
        t.wait();
    return responses;
}

namespace {
std::atomic<int> g_PollIntervalMs{10000};
} // namespace

void Nimbet_Unit::SetPollIntervalMs(int ms) {
    // At least 1 ms, so a zero or negative value cannot take the pause out of the polling loop.
    g_PollIntervalMs = std::max(1, ms);
}

int Nimbet_Unit::GetPollIntervalMs() {
    return g_PollIntervalMs;
}

void Nimbet_Unit::RunCollection() {
    while (StopFlag().load() == 0) {
        // A gateway that does not answer is tried again after a wait of 1000 ms. Once connected,
        // CollectOnce stays in its own polling loop until the stop flag is set, so the cells are
        // not bound anew between polls.
        if (!IsConnected() && !Connect()) {
            WaitForStop(1000);
            continue;
        }
        CollectOnce();
    }
}

bool Nimbet_Unit::CollectOnce() {
    NimbetSensorTable bound;
    std::map<uint32_t, std::vector<CBranch*>> pointsOfKey;
    std::map<CBranch*, std::vector<CNimbet_Cell*>> cellsOfPoint;
    {
        // The table and the cell list are held together while the cells are made anew. Other code
        // that needs both locks has to take them in this order, or the two threads could deadlock.
        std::lock_guard unitLock(UnitLock);
        std::lock_guard listLock(CellListLock);
        DeleteCells();
        std::vector<CBranch*> points;
        auto* root = m_pDb ? dynamic_cast<CBranch*>(m_pDb->GetTreeRoot()) : nullptr;
        if (root)
            root->FindByInstrumentGuid(GetGuid(), points);
        QString text = FormatString(QStringLiteral("Found %d points : ("), int(points.size()));
        std::vector<ODQ_Cell*> made;
        for (CBranch* point : points) {
            const uint32_t key = point->GetFirstSensorWirelessId();
            const auto sensor = Sensors.find(key);
            if (sensor == Sensors.end()) {
                text += FormatString(QStringLiteral("!! %d, "), point->GetId());
                continue;
            }
            text += FormatString(QStringLiteral("%d, "), point->GetId());
            // A copy, so a later SetTypeParams does not reach the running collection. Several
            // points may carry the same wireless id: the sensor is then asked once and its reading
            // goes to the cells of all of them.
            bound[key] = sensor->second;
            pointsOfKey[key].push_back(point);
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            for (CDataCell* cell : cells) {
                if (CNimbet_Cell* queueCell = BindNimbetCell(this, cell)) {
                    queueCell->AsQueueCell()->LoadSavingConditions();
                    AppendCell(queueCell->AsQueueCell());
                    cellsOfPoint[point].push_back(queueCell);
                }
            }
        }
        text += QStringLiteral(")");
        LogUnitMessage(this, text);
        RestoreQueuedValues();
    }

    LogUnitMessage(this, QStringLiteral("Setting up sensors"));
    NimbetSensorTable gateway;
    // A failed read skips the setup, not the collection: polling starts with the settings the
    // sensors have.
    if (ReadGatewaySensors(gateway)) {
        // A gateway that did not answer for one sensor is not asked again for the next: each
        // ask would wait the request time-out.
        bool gone = false;
        QStringList notAsked;
        for (const auto& [key, sensor] : bound) {
            // Prepared all the same: the stop's save takes what the cells hold.
            if (StopFlag().load() != 0)
                break;
            const auto there = gateway.find(key);
            if (there == gateway.end()) {
                LogUnitMessage(this, QStringLiteral("Sensor %s is not available"),
                               QString::fromStdString(sensor.Name));
                continue;
            }
            // Equal settings are not written again, since ConfigureSensor empties the sensor's
            // cache and the readings waiting there would be lost.
            if (there->second.SampleRate == sensor.SampleRate && there->second.TraceLen == sensor.TraceLen &&
                there->second.WakeupInterval == sensor.WakeupInterval)
                continue;
            if (gone) {
                notAsked << QString::fromStdString(sensor.Name);
                continue;
            }
            const bool ok = ConfigureSensor(sensor, &gone);
            LogUnitMessage(this,
                           QStringLiteral("Setting up sensor %s (%d Hz, %d samples, %d wakeup[s]) - %s"),
                           QString::fromStdString(sensor.Name), sensor.SampleRate, sensor.TraceLen,
                           sensor.WakeupInterval, ok ? QStringLiteral("Ok") : QStringLiteral("Failed"));
        }
        if (!notAsked.isEmpty())
            LogUnitMessage(this, QStringLiteral("The gateway did not answer; sensors not set up: %s"),
                           notAsked.join(QStringLiteral(", ")));
    }
    LogUnitMessage(this, QStringLiteral("Sensors set..."));
    SetPrepared();
    std::map<std::string, SYSTEMTIME> lastTimes;
    LogUnitMessage(this, QStringLiteral("MeasLoop started"));

    while (StopFlag().load() == 0) {
        WaitForStop(GetPollIntervalMs());
        if (StopFlag().load() != 0)
            break;
        NimbetSensorTable fresh;
        std::map<std::string, SYSTEMTIME> freshTimes;
        // The first question is when each sensor last measured. Only sensors whose time differs
        // from the last one seen are then asked for the whole reading, so an unchanged trace is
        // not transferred again.
        for (const auto& [uuid, response] : FetchForSensors("measurement/latest", bound)) {
            Json::Value root;
            if (response.Status != 200 || !JsonParseUtf8(response.Body, &root))
                continue;
            SYSTEMTIME time{};
            const Json::Value& text = WirelessMember(root, "time");
            // A missing or unreadable time becomes the zero time and is compared like another: the
            // first one counts as new, the next one, once a reading was fetched for the first, as
            // seen.
            if (!text.isString() || !ParseGatewayTime(text.asString(), time))
                time = SYSTEMTIME{};
            const auto last = lastTimes.find(uuid);
            if (last != lastTimes.end() && CompareSystemTimes(last->second, time) == 0)
                continue;
            // --- a measurement counts as seen once its reading has come ---
            freshTimes[uuid] = time;
            // --- end a measurement counts as seen once its reading has come ---
            const auto sensor = bound.find(Crc32OfText(uuid));
            if (sensor != bound.end())
                fresh[sensor->first] = sensor->second;
        }
        if (fresh.empty())
            continue;
        // Responses come back by uuid while the points are kept by key, so the CRC is formed anew.
        // One reading may feed several points, and a cell that does not decode it is passed over.
        for (const auto& [uuid, response] : FetchForSensors("cache/latest", fresh)) {
            Json::Value root;
            if (response.Status != 200 || !JsonParseUtf8(response.Body, &root))
                continue;
            // --- a measurement counts as seen once its reading has come ---
            // Not before: a gateway lost between the two requests would leave the reading
            // marked as seen, and it would never be fetched again.
            lastTimes[uuid] = freshTimes[uuid];
            // --- end a measurement counts as seen once its reading has come ---
            for (CBranch* point : pointsOfKey[Crc32OfText(uuid)])
                for (CNimbet_Cell* cell : cellsOfPoint[point])
                    if (cell->Decode(root))
                        cell->AsQueueCell()->ProcessLatest();
        }
    }
    return true;
}
