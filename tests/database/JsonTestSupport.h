#pragma once

// Expected JSON written out in a test, compared member by member with what the code gives,
// and the local times the described records carry.
#include "core/ProgramTime.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace dbtest {

// FILETIME ticks of a local time.
inline uint64_t LocalTicks(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    return SystemTimeToFileTimeValue(st);
}

inline Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors;
    return v;
}

inline std::string JsonText(const Json::Value& v) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    return Json::writeString(builder, v);
}

// Member by member, so that a failure names the path that differs. An integer ("1") and a
// number ("1.0") differ, signed and unsigned integers do not; null differs from a missing member.
inline void ExpectSameJson(const Json::Value& got, const Json::Value& expected,
                           const std::string& path = "$") {
    if (expected.isNumeric() && got.isNumeric()) {
        EXPECT_EQ(got.type() == Json::realValue, expected.type() == Json::realValue)
            << path << " integer or not";
        EXPECT_EQ(got.asDouble(), expected.asDouble()) << path;
        return;
    }
    ASSERT_EQ(got.type(), expected.type())
        << path << "\n got: " << JsonText(got) << "\n expected: " << JsonText(expected);
    if (expected.isObject()) {
        EXPECT_EQ(got.getMemberNames(), expected.getMemberNames()) << path << "\n got: " << JsonText(got);
        for (const std::string& name : expected.getMemberNames())
            if (got.isMember(name))
                ExpectSameJson(got[name], expected[name], path + "." + name);
    } else if (expected.isArray()) {
        ASSERT_EQ(got.size(), expected.size()) << path << "\n got: " << JsonText(got);
        for (Json::ArrayIndex i = 0; i < expected.size(); ++i)
            ExpectSameJson(got[i], expected[i], path + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(got, expected) << path;
    }
}

} // namespace dbtest
