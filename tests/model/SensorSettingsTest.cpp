// Sensor settings with their JSON members, the block of six channel sensors and the sensor
// description texts.
#include "model/tree/SensorSettings.h"

#include "core/JsonUtils.h"
#include "core/LocaleTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "model/tree/SensorText.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The other
// members keep their defaults.
SensorRec WithJson(const char* json) {
    SensorRec s;
    EXPECT_TRUE(JsonParseText(QString::fromUtf8(json), &s.JParams));
    return s;
}

TEST(SensorSettings, JsonMembersReadAsTheirRulesSay) {
    // Starts at a value no direction has here, so the 0 expected for "sideways" must have been
    // written by the call. An unknown text still counts as a direction; a missing member, a number
    // or a non-object does not.
    int32_t code = -1;
    EXPECT_TRUE(GetSensorDirection(WithJson(R"({"direction": "sideways"})"), code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(GetSensorDirection(WithJson(R"({"direction": "axial"})"), code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(GetSensorDirection(WithJson(R"({})"), code));
    EXPECT_FALSE(GetSensorDirection(WithJson(R"({"direction": 2})"), code));
    EXPECT_FALSE(GetSensorDirection(WithJson(R"([1])"), code));

    // Axis 0 reads "wlaxis", axis 1 "wlax2" and axis 2 "wlax3". Numbers above 2 come back as 2, so
    // 7 gives 2, while a missing or unusable member gives the axis's own index.
    const SensorRec axes = WithJson(R"({"wlax2": 7, "wlaxis": -1})");
    EXPECT_EQ(GetSensorWirelessAxis(axes, 1), 2u);
    EXPECT_EQ(GetSensorWirelessAxis(axes, 2), 2u); // missing
    EXPECT_EQ(GetSensorWirelessAxis(axes, 0), 0u); // not an unsigned integer
    // An axis outside 0 to 2 reads "wlaxis", as axis 0 does.
    EXPECT_EQ(GetSensorWirelessAxis(WithJson(R"({"wlaxis": 1})"), 9), 1u);
    EXPECT_EQ(GetSensorWirelessAxis(WithJson(R"({"wlax3": 1e30})"), 2), 2u);
    EXPECT_EQ(GetSensorWirelessAxis(WithJson(R"({"wlax2": 18446744073709551615})"), 1), 2u);

    // One past the 32-bit range gives 0, while the largest 32-bit value is returned whole. A
    // number written as text is not converted.
    EXPECT_EQ(GetSensorWirelessId(WithJson(R"({"wlid": 4294967296})")), 0u);
    EXPECT_EQ(GetSensorWirelessId(WithJson(R"({"wlid": 4294967295})")), 4294967295u);
    EXPECT_EQ(GetSensorWirelessId(WithJson(R"({"wlid": "5"})")), 0u);

    EXPECT_FALSE(GetSensorSsFlag(WithJson(R"({})")));
    EXPECT_TRUE(GetSensorSsFlag(WithJson(R"({"ss": 3})")));
    EXPECT_FALSE(GetSensorSsFlag(WithJson(R"({"ss": 0})")));
    EXPECT_FALSE(GetSensorSsFlag(WithJson(R"({"ss": false})")));

    // The parameters start as a JSON string, which cannot hold members, so the setters have to
    // turn it into an object and then keep each other's entries.
    SensorRec s = WithJson(R"("not an object")");
    SetSensorDirection(s, 2);
    SetSensorComment(s, QStringLiteral("left bearing"));
    SetSensorWirelessId(s, 5120);
    // Stores 1 for axis 2. A missing entry would read as 2, so getting 1 back shows that it was
    // stored.
    SetSensorWirelessAxis(s, 2, 1);
    SetSensorSsFlag(s);
    EXPECT_TRUE(GetSensorDirection(s, code));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(GetSensorComment(s), QStringLiteral("left bearing"));
    EXPECT_EQ(GetSensorWirelessId(s), 5120u);
    EXPECT_EQ(GetSensorWirelessAxis(s, 2), 1u);
    EXPECT_TRUE(GetSensorSsFlag(s));
    // A code without a direction text is stored as "undef", not rejected.
    SetSensorDirection(s, 7);
    EXPECT_EQ(s.JParams["direction"].asString(), "undef");
}

TEST(SensorSettings, ResetKeepsOtherMembersAndTheDimensionFollowsTheType) {
    SensorRec s = WithJson(R"({"wlid": 5, "direction": "radial"})");
    s.Id = 4;
    s.Name = QStringLiteral("ACC");
    s.Type = 1;
    s.K3 = 1;
    s.Q2 = 3;
    s.Powering = 0;
    s.Unit = k220::UnitMPerS2;
    s.Settling = 9;
    // Resets the plain members and the direction but leaves the other JSON entries, which is why
    // the wireless id 5 is still there afterwards.
    ResetSensorSettings(s);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.Name, QString());
    EXPECT_EQ(s.Type, 0);
    EXPECT_EQ(s.K3, 100.0);
    EXPECT_EQ(s.Q2, DBL_MAX);
    EXPECT_EQ(s.Powering, 1);
    EXPECT_TRUE(k220::UnitsEqual(s.Unit, k220::UnitG));
    EXPECT_EQ(s.Settling, 0);
    EXPECT_EQ(GetSensorWirelessId(s), 5u);
    EXPECT_EQ(s.JParams["direction"].asString(), "undef");
    SensorRec fresh;
    // Starting from a JSON null, the reset must create the object itself and put exactly one
    // member in it.
    fresh.JParams = Json::Value();
    ResetSensorSettings(fresh);
    EXPECT_EQ(fresh.JParams.size(), 1u);

    // Type 1 reports dimension 2, which means three axes, whatever is stored in Dimension. Type 0
    // reports the stored value.
    s.Type = 1;
    s.Dimension = 0;
    EXPECT_EQ(GetSensorDimension(s), 2);
    s.Type = 0;
    s.Dimension = 1;
    EXPECT_EQ(GetSensorDimension(s), 1);
}

TEST(SensorSettings, AxisSensitivityByTypeDimensionAndTheSsFlag) {
    // The three sensitivities differ, so each expected number tells which one was used. A two-axis
    // sensor asked for its third axis falls back to K, hence 10, 20, 10.
    struct Case {
        int32_t type;
        int32_t dimension;
        const char* json;
        double axis0, axis1, axis2;
    };
    // K 10, K2 20, K3 30 throughout.
    const Case cases[] = {
        {0, 0, "{}", 10, 10, 10}, // one axis: always K
        {0, 1, "{}", 10, 20, 10}, // A, B
        {0, 2, "{}", 10, 20, 30}, // X, Y, Z
        {0, 7, "{}", 10, 10, 10}, // an unknown dimension reads as one axis
        {1, 0, "{}", 1, 1, 1},    // wireless before its sensitivities were given
        {1, 0, R"({"ss": false})", 1, 1, 1},
        {1, 0, R"({"ss": true})", 10, 20, 30},  // wireless counts as three axes
        {0, 2, R"({"ss": false})", 10, 20, 30}, // the flag means nothing to a wired sensor
    };
    for (const Case& c : cases) {
        SensorRec s = WithJson(c.json);
        s.Type = c.type;
        s.Dimension = c.dimension;
        s.K = 10;
        s.K2 = 20;
        s.K3 = 30;
        EXPECT_EQ(GetAxisSensitivity(s, 0), c.axis0) << c.type << "/" << c.dimension << " " << c.json;
        EXPECT_EQ(GetAxisSensitivity(s, 1), c.axis1) << c.type << "/" << c.dimension << " " << c.json;
        EXPECT_EQ(GetAxisSensitivity(s, 2), c.axis2) << c.type << "/" << c.dimension << " " << c.json;
    }
}

TEST(SensorText, IcpAndInputTexts) {
    // Only 1 reads as "On"; 2 and -1 show that other nonzero values do not.
    const std::pair<int32_t, const char*> icp[] = {{1, "On"}, {0, "Off"}, {2, "Off"}, {-1, "Off"}};
    for (const auto& [powering, text] : icp)
        EXPECT_EQ(GetIcpText(powering), QString::fromUtf8(text)) << powering;
    const std::pair<int32_t, const char*> inputs[] = {
        {0, "AC+DC Gap"}, {1, "AC"}, {2, "DC"}, {3, "AC+DC Gap"}};
    for (const auto& [input, text] : inputs)
        EXPECT_EQ(GetSensorInputText(input), QString::fromUtf8(text)) << input;
}

TEST(SensorSettings, TheBlockOfSixAndItsPositions) {
    ChannelSensorRec block[kChannelSensorCount];
    // Two slots' worth of old data in one record, an id and a position text, show that the
    // initialisation clears what was there.
    block[3].SensorId = 8;
    block[3].Pos = QStringLiteral("DE");
    InitChannelSensorArray6(block);
    // The channel numbers restart at positions 1, 2 and 4, which gives groups of one, two and
    // three channels.
    const int32_t channels[] = {0, 0, 1, 0, 1, 2};
    for (int i = 0; i < kChannelSensorCount; ++i) {
        EXPECT_EQ(block[i].TreePos, i + 1);
        EXPECT_EQ(block[i].Channel, channels[i]);
        EXPECT_EQ(block[i].SensorId, 0);
        EXPECT_EQ(block[i].Angle, DBL_MAX);
        EXPECT_EQ(block[i].Pos, QString());
        EXPECT_EQ(block[i].Sensor.K, 100.0);
    }
    // Positions count from 1, so position p is the element p - 1. Both neighbours of the range, 0
    // and 7, must give null, and so must the largest unsigned value and a null block.
    for (uint32_t pos = 0; pos <= 7; ++pos) {
        ChannelSensorRec* slot = GetChannelSensorSlot(block, pos);
        if (pos >= 1 && pos <= 6)
            EXPECT_EQ(slot, &block[pos - 1]) << pos;
        else
            EXPECT_EQ(slot, nullptr) << pos;
    }
    EXPECT_EQ(GetChannelSensorSlot(block, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(GetChannelSensorSlot(static_cast<ChannelSensorRec*>(nullptr), 1), nullptr);
}

// A wired one-axis sensor of the sensitivity, offset and unit.
SensorRec Wired(double k, double q, int32_t dimension = 0, int32_t powering = 0,
                k220::PhysicalUnit unit = k220::UnitG) {
    // Type is not set here, so the sensor is wired by the record's default.
    SensorRec s;
    s.K = k;
    s.Q = q;
    s.Dimension = dimension;
    s.Powering = powering;
    s.Unit = unit;
    return s;
}

TEST(SensorText, DescriptionsUnderEnglishAndGermanSeparators) {
    struct Case {
        SensorRec sensor;
        const char* english;
        const char* german;
    };
    // Sensitivity, offset and powering are filled in on purpose: for a wireless sensor the text
    // must show only the id and the comment.
    SensorRec wireless = Wired(5, 3, 2, 1);
    wireless.Type = 1;
    SetSensorWirelessId(wireless, 5120);
    SetSensorComment(wireless, QStringLiteral("left bearing"));
    SensorRec bare = wireless;
    // Without JSON members the id reads as 0, and the brackets vanish along with the comment.
    bare.JParams = Json::Value(Json::objectValue);
    SensorRec other;
    other.Type = 5;
    k220::PhysicalUnit free = MakeCustomUnit(QStringLiteral("mm/s2"));
    // An offset of DBL_MAX is left out, and one of 0 is printed with a minus because only positive
    // offsets get the plus. Two- and three-axis sensors show "2D" or "3D" in place of the number
    // and drop the offset. An unknown dimension leaves just the powering text with its leading
    // space.
    const Case cases[] = {
        {Wired(100, DBL_MAX), "100 mV/g", "100 mV/g"},
        {Wired(100, 12), "100 mV/g + 12 mV", "100 mV/g + 12 mV"},
        {Wired(100, -12.5), "100 mV/g - 12.5 mV", "100 mV/g - 12,5 mV"},
        {Wired(100, 0), "100 mV/g - 0.0 mV", "100 mV/g - 0,0 mV"},
        {Wired(0.5, DBL_MAX), "0.5 mV/g", "0,5 mV/g"},
        {Wired(12345678, DBL_MAX), "12.345678e+06 mV/g", "12,345678e+06 mV/g"},
        {Wired(1000, DBL_MAX, 0, 1), "1,000 mV/g ICP", "1.000 mV/g ICP"},
        {Wired(100, 5, 1, 1), "2D mV/g ICP", "2D mV/g ICP"},
        {Wired(100, 5, 2, 0), "3D mV/g", "3D mV/g"},
        {Wired(100, 5, 7, 1), " ICP", " ICP"},
        {Wired(100, DBL_MAX, 0, 0, free), "100 mV/mm/s2", "100 mV/mm/s2"},
        {wireless, "ID 5120 (left bearing)", "ID 5120 (left bearing)"},
        {bare, "ID 0", "ID 0"},
        {other, "Sensor 5", "Sensor 5"},
    };
    {
        // The inner braces end the English settings before the German ones are set, so the two
        // never overlap.
        ScopedRegionalSettings english(EnglishSettings());
        for (const Case& c : cases)
            EXPECT_EQ(GetSensorDescriptionText(c.sensor), QString::fromUtf8(c.english)) << c.english;
    }
    ScopedRegionalSettings german(GermanSettings());
    for (const Case& c : cases)
        EXPECT_EQ(GetSensorDescriptionText(c.sensor), QString::fromUtf8(c.german)) << c.german;
}

} // namespace
