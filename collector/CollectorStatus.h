#pragma once

// The collector's status document: a JSON root of string members ("state", "db_name",
// "deadline_sec", "data_interval", "last_download", "log_file", ...) and "devices", rebuilt from
// the unit table (one object per unit name: "name", "net_id", "state", "saving_progress",
// "last_download") before every "INFO" reply. The root has one mutex, so a change never
// overlaps the write-out; the unit table has its own, always taken after the root's.
#include <json/value.h>

#include <QString>

#include <cstdint>
#include <mutex>
#include <string>

class IOnlineUnit;

// root[key] = text, under the root's mutex.
void SetStatus(const std::string& key, const QString& text);
void RemoveStatusKey(const std::string& key);
// root[key] = the number grouped by the user's thousands separator ("3,600", "3.600"):
// "data_interval" and "set_time_interval".
void SetStatusGrouped(const std::string& key, uint32_t value);

// Holds the root's mutex for a worker step that changes several members at once.
class StatusRootLock {
public:
    StatusRootLock();
    Json::Value& Root();

private:
    std::unique_lock<std::mutex> m_lock;
};
// Holds the unit table's mutex; take it after a StatusRootLock, never before.
class UnitTableLock {
public:
    UnitTableLock();
    // The unit table (UnitSnapshot): one object member per unit name.
    Json::Value& Table();

private:
    std::unique_lock<std::mutex> m_lock;
};

// object[key] = text as a UTF-8 string; the caller holds the object's lock.
void SetJsonMember(Json::Value& object, const std::string& key, const QString& text);

// UnitSnapshot[unit name][key] = text, under the unit table's mutex.
void SetUnitMember(const QString& unitName, const std::string& key, const QString& text);
void RemoveUnitMember(const QString& unitName, const std::string& key);
void SetUnitState(const IOnlineUnit* unit, const QString& text);
void SetUnitState(const QString& unitName, const QString& text);
// The sink of the units' saving-progress texts.
void SetUnitSavingProgress(const QString& unitName, const QString& text);
// Empties the unit table.
void ClearUnitSnapshot();

// root["devices"] = a copy of every unit object, in the table's member order.
void RefreshDevices();
// The "INFO" reply: RefreshDevices and the root written as styled JSON, under the root's mutex.
std::string StatusDocumentText();
// Empties the root and the unit table (a new process, or a test).
void ResetStatusDocument();
