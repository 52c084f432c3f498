// The channel table of the point settings from a point's channel sensors.
#include "instruments/analysers/mapping/ChannelSensorSetup.h"
#include "model/tree/SensorSettings.h"
#include "tests/instruments/MappingPlant.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using namespace mappingtest;

namespace {

// A wired sensor (type 0) whose three sensitivities and three offsets all differ, so a result
// shows which axis it was taken from. The numbers are exact in float, which allows equality checks
// after the conversion. Dimension is left to the tests that depend on it.
ChannelSensorRec WiredSensor(int32_t channel, int32_t input) {
    ChannelSensorRec rec;
    rec.TreePos = 1;
    rec.Channel = channel;
    rec.SensorId = 0;
    rec.Sensor.Type = 0;
    // 0 feeds both the AC and the DC part of the channel, 1 the AC part alone, 2 the DC part
    // alone, as the table in AxisByDimensionAndCouplingParts shows.
    rec.Sensor.Input = input;
    rec.Sensor.K = 10.0;
    rec.Sensor.K2 = 20.0;
    rec.Sensor.K3 = 30.0;
    rec.Sensor.Q = 1.5;
    rec.Sensor.Q2 = 2.5;
    rec.Sensor.Q3 = 3.5;
    rec.Sensor.Powering = 1;
    rec.Sensor.Unit = k220::UnitMmPerS;
    // Comes back as the range of the AC and DC setups.
    rec.Angle = 45.0;
    return rec;
}

// Tests also call this for a second, untouched object to compare with, so a slot that was not
// written can be recognised whatever its initial values are.
k220::MeasSetupSection1 FreshPointSettings() {
    k220::MeasSetupSection1 settings;
    k220::InitMeasSetupSection1(settings);
    return settings;
}

// Compares raw bytes, which suits a plain structure; any padding would take part in the comparison
// too.
bool SameUnit(const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Each block of settings holds four channels, so channel 5 is block 5 / 4 = 1, slot 5 % 4 = 1.
// With a count of 1 the sensor goes to slot 1 of the sole block; with 2 it goes to slot 1 of the
// second block, which the call appends to the chain.
TEST(ChannelSetup, ModuleAndIndexOfTheChannel) {
    const ChannelSensorRec sensor = WiredSensor(5, 1);
    const k220::ChannelSetup untouched = FreshPointSettings().channelSetups[1];
    k220::MeasSetupSection1 one = FreshPointSettings();
    QString message;
    EXPECT_TRUE(ApplyChannelSensor(sensor, 1, nullptr, one, 1, 7, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(one.channelSetups[1].sensitivity, 10.0f);
    EXPECT_EQ(k220::CollectSection1Chain(&one).size(), 1u);

    k220::MeasSetupSection1 two = FreshPointSettings();
    EXPECT_TRUE(ApplyChannelSensor(sensor, 1, nullptr, two, 2, 7, message));
    // ASSERT, because the second block is dereferenced below.
    ASSERT_EQ(k220::CollectSection1Chain(&two).size(), 2u);
    // Slot 1 of the first block must keep its initial value: the sensor belongs to the second
    // block and must not be written to both.
    EXPECT_EQ(two.channelSetups[1].sensitivity, untouched.sensitivity);
    EXPECT_EQ(k220::GetChainedSection1(&two, 1)->channelSetups[1].sensitivity, 10.0f);

    // A longer chain is never shortened.
    k220::MeasSetupSection1 three = FreshPointSettings();
    k220::SetSection1ChainLength(three, 3);
    EXPECT_TRUE(ApplyChannelSensor(sensor, 1, nullptr, three, 2, 7, message));
    EXPECT_EQ(k220::CollectSection1Chain(&three).size(), 3u);
}

// Key 5 selects the second axis. A sensor of dimension 0 has one set of values, so K = 10 and Q =
// 1.5 apply; dimensions 1 and 2 use K2 = 20 and Q2 = 2.5.
TEST(ChannelSetup, AxisByDimensionAndCouplingParts) {
    struct Case {
        int32_t dimension;
        int32_t input;
        bool offset;
        float sensitivity;
        bool ac, dc;
        float dcOffset;
        // 1 where the sensor feeds both parts and has an offset, 255 in the other rows.
        int selector;
    };
    const Case cases[] = {
        {0, 0, true, 10.0f, true, true, 1.5f, 1},     {1, 0, true, 20.0f, true, true, 2.5f, 1},
        {2, 0, true, 20.0f, true, true, 2.5f, 1},     {1, 0, false, 20.0f, true, true, 0.0f, 255},
        {1, 1, true, 20.0f, true, false, 0.0f, 255},  {1, 2, true, 20.0f, false, true, 2.5f, 255},
        {2, 2, false, 20.0f, false, true, 0.0f, 255},
    };
    const k220::MeasSetupSection1 fresh = FreshPointSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dimension " << c.dimension << " input " << c.input);
        ChannelSensorRec sensor = WiredSensor(1, c.input);
        sensor.Sensor.Dimension = c.dimension;
        // DBL_MAX marks an offset that was not entered. It must arrive as 0, since it does not fit
        // into the float of the channel setup.
        if (!c.offset)
            sensor.Sensor.Q = sensor.Sensor.Q2 = sensor.Sensor.Q3 = DBL_MAX;
        k220::MeasSetupSection1 settings = FreshPointSettings();
        QString message;
        // Key 5: the Y sensor of a 3D point.
        EXPECT_TRUE(ApplyChannelSensor(sensor, 5, nullptr, settings, 1, 7, message));
        const k220::ChannelSetup& ac = settings.channelSetups[1];
        const k220::DcChannelSetup& dc = settings.dcChannelSetups[1];
        if (c.ac) {
            EXPECT_EQ(ac.active, 1);
            EXPECT_EQ(ac.sensitivity, c.sensitivity);
            EXPECT_EQ(ac.range, 45.0f);
            EXPECT_TRUE(SameUnit(ac.unit, k220::UnitMmPerS));
            // The position code follows the key: key 5 gives 4 here, key 4 gives 3 in
            // WirelessSensors.
            EXPECT_EQ(ac.optionA, 4u);
        } else {
            // A part the sensor does not feed must equal the fresh one as a whole, not just in its
            // sensitivity.
            EXPECT_TRUE(k220::ChannelSetupEquals(ac, fresh.channelSetups[1]));
        }
        EXPECT_EQ(int(ac.selector), c.selector);
        if (c.dc) {
            EXPECT_EQ(dc.gain, c.sensitivity);
            EXPECT_EQ(dc.offset, c.dcOffset);
            EXPECT_EQ(dc.range, 45.0f);
            EXPECT_TRUE(SameUnit(dc.unit, k220::UnitMmPerS));
            EXPECT_EQ(dc.option, 4u);
        } else {
            EXPECT_TRUE(k220::DcChannelSetupEquals(dc, fresh.dcChannelSetups[1]));
        }
    }
}

// The settling time belongs to the settings as a whole, not to a channel, so a later sensor must
// not lower what an earlier one needs. The branch Settle brings 1000; then 700 is set by hand and
// must survive the sensor of P1.
TEST(ChannelSetup, SettlingOnlyRises) {
    Plant& plant = Plant::Get();
    const ChannelSensorRec sensor = WiredSensor(0, 0);
    k220::MeasSetupSection1 settings = FreshPointSettings();
    QString message;
    EXPECT_TRUE(
        ApplyChannelSensor(sensor, 1, plant.Branch(QStringLiteral("Settle")), settings, 1, 7, message));
    EXPECT_EQ(settings.setting2, 1000u);
    settings.setting2 = 700;
    EXPECT_TRUE(ApplyChannelSensor(sensor, 1, plant.Branch(QStringLiteral("P1")), settings, 1, 7, message));
    EXPECT_EQ(settings.setting2, 700u);
}

TEST(ChannelSetup, WirelessSensors) {
    Plant& plant = Plant::Get();
    CBranch* point = plant.Branch(QStringLiteral("Wireless"));
    ASSERT_NE(point, nullptr);
    ChannelSensorRec stored;
    ASSERT_TRUE(point->GetChannelSensor(1, stored));
    ASSERT_EQ(stored.Sensor.Type, 1);
    // Differs from the neutral factor 1, so the table below can tell whether the sensitivity was
    // used.
    stored.Sensor.K = 8.0;
    const k220::MeasSetupSection1 fresh = FreshPointSettings();

    // Not on the Zemo4 Pro: settling and position codes only.
    {
        k220::MeasSetupSection1 settings = FreshPointSettings();
        settings.setting2 = 0;
        ChannelSensorRec sensor = stored;
        sensor.Sensor.Settling = 300;
        // Input 0 addresses both parts, so the DC position code can be checked along with the AC
        // one.
        sensor.Sensor.Input = 0;
        QString message;
        // A refusal does not mean untouched settings: the position codes are written although the
        // call returns false, while sensitivity and the built-in mark stay as they were.
        EXPECT_FALSE(ApplyChannelSensor(sensor, 4, point, settings, 1, 2, message));
        EXPECT_EQ(message, QStringLiteral("Wireless supported only on Zemo5"));
        EXPECT_EQ(settings.channelSetups[0].sensitivity, fresh.channelSetups[0].sensitivity);
        EXPECT_EQ(settings.channelSetups[0].builtInSensor, 0u);
        EXPECT_EQ(settings.channelSetups[0].optionA, 3u);
        EXPECT_EQ(settings.dcChannelSetups[0].option, 3u);
    }
    // Which axis and factor a wireless sensor gets. Key 1 takes the axis from the parameters, code
    // 1 for the stored 1 and code 2 when none is stored. Keys 2 and 3 give 2 and 1 although the
    // same 1 is stored, and key 9 gives 0.
    struct Case {
        int32_t key;
        bool axisSet;
        // With the flag the factor is the sensor's K of 8, without it 1. Key 9 stays at 1 even
        // with the flag.
        bool ss;
        uint32_t axisCode;
        float factor;
        // An empty text means the call must succeed.
        const char* message;
    };
    const Case cases[] = {
        {1, true, true, 1, 8.0f, ""},
        {1, false, true, 2, 8.0f, ""},
        {1, true, false, 1, 1.0f, ""},
        {2, true, true, 2, 8.0f, "Wireless - 2D point not supported"},
        {3, true, false, 1, 1.0f, "Wireless - 2D point not supported"},
        {9, true, true, 0, 1.0f, "Wireless - 9 ?  point type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " axis " << c.axisSet << " ss " << c.ss);
        ChannelSensorRec sensor = stored;
        // Starts from an empty object that replaces the stored parameters, so an absent axis or
        // flag is really absent.
        Json::Value params(Json::objectValue);
        if (c.axisSet)
            params["wlaxis"] = 1u;
        if (c.ss)
            params["ss"] = true;
        params["wlid"] = 77u;
        sensor.Sensor.JParams = params;
        k220::MeasSetupSection1 settings = FreshPointSettings();
        QString message;
        EXPECT_EQ(ApplyChannelSensor(sensor, c.key, point, settings, 1, 16, message), *c.message == 0);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        const k220::ChannelSetup& ac = settings.channelSetups[0];
        // Checked for the refused keys too: the sensor mark, its id and the unit are written even
        // when the call reports an unsupported point.
        EXPECT_EQ(ac.builtInSensor, 1u);
        EXPECT_EQ(ac.optionB, 77u);
        EXPECT_EQ(ac.sensorType, c.axisCode);
        EXPECT_EQ(ac.calibration, c.factor);
        EXPECT_TRUE(SameUnit(ac.unit, k220::UnitG));
        // The stored sensor is AC-coupled: the DC part is not touched.
        EXPECT_TRUE(k220::DcChannelSetupEquals(settings.dcChannelSetups[0], fresh.dcChannelSetups[0]));
    }
}

// A wired sensor uses the second and third values as far as its dimension reaches: dimension 1 has
// K2 for axis 1 but falls back to K for axis 2, and dimension 3 falls back to K as well. A type 1
// sensor picks by axis whatever its dimension, but its sensitivity is 1 unless the flag is set;
// the offset does not depend on the flag.
TEST(ChannelSetup, SensitivityAndOffsetByAxis) {
    struct Case {
        int32_t type, dimension;
        bool ss;
        int32_t axis;
        double sensitivity, offset;
    };
    const Case cases[] = {
        {0, 0, false, 0, 10, 1.5}, {0, 0, false, 1, 10, 1.5}, {0, 0, false, 2, 10, 1.5},
        {0, 1, false, 0, 10, 1.5}, {0, 1, false, 1, 20, 2.5}, {0, 1, false, 2, 10, 1.5},
        {0, 2, false, 0, 10, 1.5}, {0, 2, false, 1, 20, 2.5}, {0, 2, false, 2, 30, 3.5},
        {0, 3, false, 2, 10, 1.5}, {1, 0, false, 2, 1, 3.5},  {1, 0, true, 2, 30, 3.5},
        {1, 1, true, 1, 20, 2.5},
    };
    for (const Case& c : cases) {
        ChannelSensorRec sensor = WiredSensor(0, 0);
        sensor.Sensor.Type = c.type;
        sensor.Sensor.Dimension = c.dimension;
        if (c.ss)
            SetSensorSsFlag(sensor.Sensor);
        EXPECT_EQ(GetSensorSensitivity(sensor.Sensor, c.axis), c.sensitivity)
            << c.type << c.dimension << c.axis;
        EXPECT_EQ(GetSensorOffset(sensor.Sensor, c.axis), c.offset) << c.type << c.dimension << c.axis;
    }
}

// A name keeps at most 127 bytes. With two-byte letters 63 fit, 63 * 2 = 126, since a 64th would
// need 128.
TEST(ChannelSetup, SensorNamesFromTheLibrary) {
    Plant& plant = Plant::Get();
    CBranch* point = plant.Branch(QStringLiteral("P1"));
    struct Case {
        int32_t sensorId;
        qsizetype bytes;
    };
    // The two-byte letters are cut before a letter would be split: 126 bytes.
    for (const Case& c : {Case{plant.LongNameSensorId(), 127}, Case{plant.TwoByteNameSensorId(), 126}}) {
        ChannelSensorRec sensor = WiredSensor(2, 0);
        sensor.SensorId = c.sensorId;
        k220::MeasSetupSection1 settings = FreshPointSettings();
        QString message;
        EXPECT_TRUE(ApplyChannelSensor(sensor, 1, point, settings, 1, 7, message));
        // The length is counted up to the first zero byte, so the size check also covers where the
        // name is terminated.
        const QByteArray ac(settings.channelSetups[2].name);
        const QByteArray dc(settings.dcChannelSetups[2].name);
        EXPECT_EQ(ac.size(), c.bytes);
        EXPECT_EQ(dc, ac);
        // Bytes that end in half a letter would decode to the replacement character and not encode
        // back to the same bytes.
        EXPECT_TRUE(QString::fromUtf8(ac).toUtf8() == ac);
        EXPECT_FALSE(QString::fromUtf8(ac).contains(QChar::ReplacementCharacter));
    }
    ChannelSensorRec unknown = WiredSensor(2, 0);
    unknown.SensorId = 999999;
    k220::MeasSetupSection1 settings = FreshPointSettings();
    // A recognisable text, so that clearing the name would be noticed. An id the library does not
    // know leaves the name alone and is no error.
    std::strcpy(settings.channelSetups[2].name, "kept");
    QString message;
    EXPECT_TRUE(ApplyChannelSensor(unknown, 1, point, settings, 1, 7, message));
    EXPECT_STREQ(settings.channelSetups[2].name, "kept");
}

TEST(ChannelSetup, FilledSettingsReadBackEqual) {
    Plant& plant = Plant::Get();
    CBranch* point = plant.Branch(QStringLiteral("P3"));
    ChannelSensorRec block[6];
    ASSERT_TRUE(point->GetChannelSensors(block, false));
    k220::MeasSetupSection1 settings = FreshPointSettings();
    // Keys 4 to 6 are the three axes of a 3D point; the block counts from 0, so key 4 is block[3].
    for (int32_t key = 4; key <= 6; ++key) {
        QString message;
        EXPECT_TRUE(ApplyChannelSensor(block[key - 1], key, point, settings, 2, 16, message));
    }
    // Channel 6 is slot 2 of the second block (6 = 4 + 2). It makes the chain two long, so the
    // file has to carry a chained block as well.
    ChannelSensorRec far = WiredSensor(6, 0);
    QString message;
    EXPECT_TRUE(ApplyChannelSensor(far, 1, point, settings, 2, 16, message));

    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("point.bin"));
    {
        // The writer lives in an inner scope and is destroyed before the same file is opened for
        // reading.
        k220::StreamFile out;
        ASSERT_TRUE(out.Create(path));
        ASSERT_TRUE(k220::WriteMeasSetupSection1(settings, out));
    }
    k220::StreamFile in;
    ASSERT_TRUE(in.OpenRead(path));
    k220::MeasSetupSection1 back;
    k220::InitMeasSetupSection1(back);
    ASSERT_TRUE(k220::ReadMeasSetupSection1(back, in));
    EXPECT_TRUE(k220::MeasSetupSection1Equal(settings, back));
    EXPECT_EQ(k220::CollectSection1Chain(&back).size(), 2u);
    // The full 127 bytes must survive the file, with nothing cut at the end.
    EXPECT_EQ(QByteArray(back.channelSetups[0].name).size(), 127);
}
