#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstring>

// Members of the peers' replies are looked up only in objects: a reply of another shape reads
// as missing instead of making the library throw on a collection thread.
inline const Json::Value& WirelessMember(const Json::Value& value, const char* key) {
    if (!value.isObject())
        return Json::Value::nullSingleton();
    const Json::Value* member = value.find(key, key + std::strlen(key));
    return member ? *member : Json::Value::nullSingleton();
}

// An int member; false, out untouched, when missing or of another kind.
inline bool WirelessIntMember(const Json::Value& value, const char* key, int32_t& out) {
    const Json::Value& m = WirelessMember(value, key);
    if (!m.isInt())
        return false;
    out = m.asInt();
    return true;
}
