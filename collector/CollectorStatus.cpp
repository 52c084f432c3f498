#include "collector/CollectorStatus.h"

#include "core/NumberText.h"
#include "database/IOnlineUnit.h"

#include <json/writer.h>

namespace {

std::mutex g_rootMutex;
std::mutex g_unitMutex;
Json::Value g_root(Json::objectValue);
Json::Value g_units(Json::objectValue);

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// With the root's mutex held.
void RefreshDevicesLocked() {
    Json::Value devices(Json::arrayValue);
    {
        std::lock_guard lock(g_unitMutex);
        for (const std::string& name : g_units.getMemberNames())
            devices.append(g_units[name]);
    }
    g_root["devices"] = std::move(devices);
}

} // namespace

void SetStatus(const std::string& key, const QString& text) {
    std::lock_guard lock(g_rootMutex);
    g_root[key] = Utf8(text);
}

void SetStatusGrouped(const std::string& key, uint32_t value) {
    SetStatus(key, FormatUIntGrouped(value));
}

void RemoveStatusKey(const std::string& key) {
    std::lock_guard lock(g_rootMutex);
    g_root.removeMember(key);
}

StatusRootLock::StatusRootLock() : m_lock(g_rootMutex) {}

Json::Value& StatusRootLock::Root() {
    return g_root;
}

UnitTableLock::UnitTableLock() : m_lock(g_unitMutex) {}

Json::Value& UnitTableLock::Table() {
    return g_units;
}

void SetJsonMember(Json::Value& object, const std::string& key, const QString& text) {
    object[key] = Utf8(text);
}

void SetUnitMember(const QString& unitName, const std::string& key, const QString& text) {
    std::lock_guard lock(g_unitMutex);
    g_units[Utf8(unitName)][key] = Utf8(text);
}

void RemoveUnitMember(const QString& unitName, const std::string& key) {
    std::lock_guard lock(g_unitMutex);
    Json::Value& unit = g_units[Utf8(unitName)];
    if (unit.isObject())
        unit.removeMember(key);
}

void SetUnitState(const QString& unitName, const QString& text) {
    SetUnitMember(unitName, "state", text);
}

void SetUnitState(const IOnlineUnit* unit, const QString& text) {
    if (unit)
        SetUnitState(unit->GetName(), text);
}

void SetUnitSavingProgress(const QString& unitName, const QString& text) {
    SetUnitMember(unitName, "saving_progress", text);
}

void ClearUnitSnapshot() {
    std::lock_guard lock(g_unitMutex);
    g_units = Json::Value(Json::objectValue);
}

void RefreshDevices() {
    std::lock_guard lock(g_rootMutex);
    RefreshDevicesLocked();
}

std::string StatusDocumentText() {
    std::lock_guard lock(g_rootMutex);
    RefreshDevicesLocked();
    return g_root.toStyledString();
}

void ResetStatusDocument() {
    std::lock_guard rootLock(g_rootMutex);
    std::lock_guard unitLock(g_unitMutex);
    g_root = Json::Value(Json::objectValue);
    g_units = Json::Value(Json::objectValue);
}
