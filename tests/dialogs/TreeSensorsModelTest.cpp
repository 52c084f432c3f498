// The sensor page's data on a real plant file: the edited points' records as read back after
// reopening, the starting sensor, the common values and option lists of the cells, the
// channel list, the library lookups and the "< Various >" unit.
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"
#include "tests/dialogs/TreeDlgTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

using namespace treetest;

namespace {

// What one channel of a point is given before the file is reopened.
struct ChannelSet {
    int32_t sensorId = -1;
    double k = 100.0;
    double q = DBL_MAX;
    double angle = DBL_MAX;
    k220::PhysicalUnit unit = k220::UnitG;
    QString pos;
    int32_t type = 0;
    int32_t channel = -1; // -1: the position's own
};

ChannelSet Ch(int32_t sensorId, double k = 100.0, double q = DBL_MAX, double angle = DBL_MAX,
              k220::PhysicalUnit unit = k220::UnitG, const QString& pos = QString(), int32_t type = 0,
              int32_t channel = -1) {
    return {sensorId, k, q, angle, unit, pos, type, channel};
}

class TreeSensorsModel : public TreeDlgFixture {
protected:
    // Stores the channel of the position on the branch.
    void SetChannel(const char* branch, int position, const ChannelSet& set) {
        CBranch* b = B(branch);
        ASSERT_NE(b, nullptr) << branch;
        ChannelSensorRec block[kChannelSensorCount];
        InitChannelSensorArray6(block);
        b->GetChannelSensors(block, true);
        ChannelSensorRec& r = block[position - 1];
        r.SensorId = set.sensorId;
        r.Sensor.K = set.k;
        r.Sensor.Q = set.q;
        r.Sensor.Unit = set.unit;
        r.Sensor.Type = set.type;
        r.Angle = set.angle;
        r.Pos = set.pos;
        if (!set.pos.isEmpty())
            r.Sensor.JParams.removeMember("direction"); // the code then comes from the text
        if (set.channel >= 0)
            r.Channel = set.channel;
        ASSERT_TRUE(b->SetChannelSensors(block, false)) << branch;
    }
    // The page over the named branches after reopening, its points loaded.
    std::unique_ptr<TreeSensorsG3Dlg> Page(std::initializer_list<const char*> names, int dimension) {
        Reopen();
        std::vector<CBranch*> items;
        for (const char* name : names)
            items.push_back(B(name));
        auto page = std::make_unique<TreeSensorsG3Dlg>(m_Db.get(), nullptr, items, dimension);
        page->LoadPoints();
        return page;
    }
    CBranch* AddPoint(const char* parent, int32_t type, const char* name) {
        return Add(B(parent), type, name);
    }
};

QString Various() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

template <typename Option> QStringList Texts(const std::vector<Option>& options) {
    QStringList texts;
    for (const Option& o : options)
        texts << o.text;
    return texts;
}

} // namespace

TEST_F(TreeSensorsModel, StartingSensorSelection) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t expected; // -2: the fixture's fifth sensor
        int loaded;
    };
    const Case cases[] = {
        {"one library sensor",
         [this] {
             SetChannel("P1", 1, Ch(m_SensorIds[4]));
             SetChannel("Q1", 1, Ch(m_SensorIds[4]));
         },
         -2, 2},
        {"both user-defined",
         [this] {
             SetChannel("P1", 1, Ch(-1));
             SetChannel("Q1", 1, Ch(-1, 55.0));
         },
         SENSOR_LIST_USER, 2},
        {"library and user",
         [this] {
             SetChannel("P1", 1, Ch(m_SensorIds[4]));
             SetChannel("Q1", 1, Ch(-1));
         },
         SENSOR_LIST_VARIOUS, 2},
        {"inherited from two machines",
         [this] {
             SetChannel("Fan", 1, Ch(-1));
             SetChannel("Pump", 1, Ch(-1));
             SetChannel("P1", 1, Ch(0));
             SetChannel("Q1", 1, Ch(0));
         },
         SENSOR_VALUE_NONE, 2},
        {"not inheriting",
         [this] {
             SetChannel("P1", 1, Ch(0));
             SetChannel("Q1", 1, Ch(0));
         },
         SENSOR_VALUE_NONE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"Fan", "Pump", "P1", "Q1"})
            SetChannel(name, 1, Ch(0));
        c.set();
        auto page = Page({"P1", "Q1"}, 1);
        EXPECT_EQ(int(page->GetPoints().size()), c.loaded);
        EXPECT_EQ(page->GetStartingSensorSelection(), c.expected == -2 ? m_SensorIds[4] : c.expected);
    }
}

TEST_F(TreeSensorsModel, InheritedFromOneMachineKeepsThePointsChannels) {
    AddPoint("Fan", BRANCH_POINT_1D, "P1b");
    SetChannel("Fan", 1, Ch(-1, 42.0, 0.25, 90, k220::UnitG, QString(), 0, 7));
    SetChannel("P1", 1, Ch(0, 100.0, DBL_MAX, DBL_MAX, k220::UnitG, QString(), 0, 3));
    SetChannel("P1b", 1, Ch(0));
    auto page = Page({"P1", "P1b"}, 1);
    ASSERT_EQ(page->GetPoints().size(), 2u);
    EXPECT_EQ(page->GetStartingSensorSelection(), SENSOR_LIST_INHERITED);
    const PointSensorSettings& first = page->GetPoints()[0];
    EXPECT_EQ(first.sensorId, 0);
    EXPECT_EQ(first.inheritedSensorId, -1); // the machine's own user-defined sensor
    ASSERT_NE(first.inheritedFrom, nullptr);
    EXPECT_EQ(first.inheritedFrom->GetName(), QStringLiteral("Fan"));
    EXPECT_EQ(first.axes[0].sensitivity, 42.0);
    EXPECT_EQ(first.axes[0].offset, 0.25);
    EXPECT_EQ(first.axes[0].angle, 90);
    EXPECT_EQ(first.axes[0].channel, 3);
    double k = 0;
    EXPECT_TRUE(page->GetCommonSensitivity(0, k));
    EXPECT_EQ(k, 42.0);
    int32_t angle = 0;
    EXPECT_TRUE(page->GetCommonAngle(0, angle));
    EXPECT_EQ(angle, 90);
}

TEST_F(TreeSensorsModel, TwoAxisPointInheritingFromTwoAncestorsIsNotLoaded) {
    SetChannel("Fan", 2, Ch(-1, 11.0));
    SetChannel("Site", 3, Ch(-1, 12.0));
    SetChannel("Fan", 3, Ch(0));
    SetChannel("P2", 2, Ch(0));
    SetChannel("P2", 3, Ch(0));
    auto page = Page({"P2"}, 2);
    EXPECT_TRUE(page->GetPoints().empty());
    EXPECT_EQ(page->GetStartingSensorSelection(), SENSOR_VALUE_NONE);

    // Both axes from the machine: loaded, inherited.
    SetChannel("Fan", 3, Ch(-1, 13.0));
    page = Page({"P2"}, 2);
    ASSERT_EQ(page->GetPoints().size(), 1u);
    EXPECT_EQ(page->GetPoints()[0].axes[1].sensitivity, 13.0);
    EXPECT_EQ(page->GetStartingSensorSelection(), SENSOR_LIST_INHERITED);
}

TEST_F(TreeSensorsModel, AngleOptionsOfTwoPointsInTheirOrder) {
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, 30));
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, 60));
    auto page = Page({"P1", "Q1"}, 1);
    std::vector<IntOption> options;
    int32_t value = 0;
    EXPECT_FALSE(page->FillAngleOptions(0, options, value));
    EXPECT_EQ(Texts(options), (QStringList{Various(), g_strTreeSensorsDlg.Undef_Short, "-45", "45", "0",
                                           "-90", "90", "180", "30", "60"}));
    EXPECT_EQ(options[1].value, INT_MAX);
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);

    // Alike: only the standard options; one point is never various.
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, 30));
    for (auto names : {std::initializer_list<const char*>{"P1", "Q1"}, {"P1"}}) {
        page = Page(names, 1);
        options.clear();
        EXPECT_TRUE(page->FillAngleOptions(0, options, value));
        EXPECT_EQ(options.size(), 7u);
        EXPECT_EQ(value, 30);
    }
}

TEST_F(TreeSensorsModel, MixedPresenceMakesOnlyTheCountingRowsVarious) {
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, 45));
    SetChannel("Q1", 1, Ch(0, 100, DBL_MAX, 45));
    auto page = Page({"P1", "Q1"}, 1);
    EXPECT_TRUE(page->HasMixedSensorPresence());
    std::vector<IntOption> angles;
    int32_t value = 0;
    EXPECT_FALSE(page->FillAngleOptions(0, angles, value));
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);
    EXPECT_EQ(angles.front().text, Various());
    std::vector<TextDataOption> types;
    EXPECT_TRUE(page->FillSensorTypeOptions(types, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Texts(types), (QStringList{g_strTreeSensorsDlg.Type_Wired, g_strTreeSensorsDlg.Type_Wireless}));
    std::vector<TextDataOption> axes;
    EXPECT_TRUE(page->FillWirelessAxisOptions(0, axes, value));
    EXPECT_EQ(value, page->GetPoints()[0].axes[0].wirelessAxis);
    EXPECT_EQ(value, page->GetPoints()[1].axes[0].wirelessAxis);
    EXPECT_EQ(Texts(axes), (QStringList{"Z", "Y", "X"}));
    std::vector<TextDataOption> icp;
    EXPECT_FALSE(page->FillIcpOptions(icp, value));
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);
}

TEST_F(TreeSensorsModel, OffsetAndSensitivityLists) {
    struct Case {
        const char* what;
        double q1, q2, k1, k2;
        QStringList offsetTexts;
        double offset;
        double sensitivity;
    };
    const QString none = g_strCommon.None;
    const Case cases[] = {
        {"first set, second not", 0.5, DBL_MAX, 100, 100, {none}, 0.5, 100},
        {"first not set, second set", DBL_MAX, 0.5, 100, 100, {Various(), none, "0.5"}, -DBL_MAX, 100},
        {"different offsets", 0.5, 0.75, 100, 100, {Various(), none, "0.5", "0.75"}, -DBL_MAX, 100},
        {"different sensitivities", 0.5, 0.5, 100, 200, {none}, 0.5, -DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetChannel("P1", 1, Ch(-1, c.k1, c.q1));
        SetChannel("Q1", 1, Ch(-1, c.k2, c.q2));
        auto page = Page({"P1", "Q1"}, 1);
        std::vector<DblOption> offsets;
        double offset = 1.0;
        page->FillOffsetOptions(0, offsets, offset);
        EXPECT_EQ(Texts(offsets), c.offsetTexts);
        EXPECT_EQ(offset, c.offset);
        std::vector<DblOption> sensitivities;
        double sensitivity = 1.0;
        EXPECT_EQ(page->FillSensitivityOptions(0, sensitivities, sensitivity), c.sensitivity != -DBL_MAX);
        EXPECT_EQ(sensitivity, c.sensitivity);
        EXPECT_EQ(sensitivities.size(), c.sensitivity == -DBL_MAX ? 3u : 0u);
    }
}

TEST_F(TreeSensorsModel, DirectionTextsAndCodes) {
    SetChannel("P1", 1, Ch(-1));
    SetChannel("Q1", 1, Ch(-1));
    auto page = Page({"P1", "Q1"}, 1);
    std::vector<TextOption> texts;
    QString text;
    EXPECT_TRUE(page->FillDirectionTextOptions(0, texts, text));
    EXPECT_EQ(text, g_strCommon.None);
    EXPECT_EQ(Texts(texts),
              (QStringList{g_strCommon.None, g_strTreeSensorsDlg.Axial, g_strTreeSensorsDlg.Radial,
                           g_strTreeSensorsDlg.Horizontal, g_strTreeSensorsDlg.Vertical}));

    // A stored text that is no standard one, and the codes the texts give.
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitG, QStringLiteral("Top")));
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitG, g_strTreeSensorsDlg.Radial));
    page = Page({"P1", "Q1"}, 1);
    texts.clear();
    EXPECT_FALSE(page->FillDirectionTextOptions(0, texts, text));
    EXPECT_EQ(text, Various());
    EXPECT_EQ(Texts(texts),
              (QStringList{Various(), g_strCommon.None, g_strTreeSensorsDlg.Axial, g_strTreeSensorsDlg.Radial,
                           g_strTreeSensorsDlg.Horizontal, g_strTreeSensorsDlg.Vertical, "Top"}));
    EXPECT_EQ(page->GetPoints()[1].axes[0].directionCode, 2);
    std::vector<TextDataOption> codes;
    int32_t code = 0;
    EXPECT_FALSE(page->FillDirectionCodeOptions(0, codes, code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(codes.front().data, 1);
}

TEST_F(TreeSensorsModel, UnitsDifferOnlyByDefinedUnits) {
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::PhysicalUnit{36, 5, 5, {}, 0})); // mm/s
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitNone));
    auto page = Page({"P1", "Q1"}, 1);
    std::vector<k220::PhysicalUnit> units;
    k220::PhysicalUnit unit;
    EXPECT_TRUE(page->FillUnitOptions(0, units, unit));
    EXPECT_EQ(unit.unit, 5);
    EXPECT_EQ(units.size(), 23u); // the undefined unit and the sensor units
    EXPECT_EQ(units.front().unit, 0);

    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitG));
    page = Page({"P1", "Q1"}, 1);
    units.clear();
    EXPECT_FALSE(page->FillUnitOptions(0, units, unit));
    EXPECT_FALSE(k220::UnitsDiffer(unit, GetVariousSensorUnit()));
    EXPECT_EQ(UnitToText(units.front()), Various());
    EXPECT_EQ(units[1].unit, 0);
    // A typed free-text unit with the same text is the marker.
    EXPECT_FALSE(k220::UnitsDiffer(MakeCustomUnit(Various()), GetVariousSensorUnit()));
}

TEST_F(TreeSensorsModel, ChannelCounts) {
    auto page = Page({"P1"}, 1);
    struct Case {
        const char* what;
        std::function<void()> set;
        int count;
    };
    const Case cases[] = {
        {"offline, setting 2", [] { g_UserGlobalSettings.SetVirtualUnitMaxChannels(2); }, 4},
        {"offline, setting 10", [] { g_UserGlobalSettings.SetVirtualUnitMaxChannels(10); }, 10},
        {"online, T516 with 64 channels", [&] { MakeOnline(QString(), true); }, 64},
        {"online, T516 of 16 channels", [&] { MakeOnline(QString(), false); }, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Db->onlineUnits.clear();
        c.set();
        std::vector<TextDataOption> options;
        page->FillChannelOptions(options);
        ASSERT_EQ(int(options.size()), c.count);
        EXPECT_EQ(options.front().data, 1);
        EXPECT_EQ(options.back().data, c.count);
        EXPECT_EQ(options.back().text, QString::number(c.count));
    }
    // The point's channel 0 selects option 1.
    std::vector<TextDataOption> options;
    page->FillChannelOptions(options);
    int32_t selection = -5;
    EXPECT_TRUE(page->FillChannelSelection(0, options, selection));
    EXPECT_EQ(selection, 1);
    std::vector<TextNameOption> units;
    page->FillOnlineUnitOptions(units);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].name, QStringLiteral("NONE"));
    EXPECT_EQ(units[1].text, QStringLiteral("Unit A"));
    g_UserGlobalSettings.SetVirtualUnitMaxChannels(4);
}

TEST_F(TreeSensorsModel, LibrarySensorsByAxis) {
    auto page = Page({"P3"}, 3);
    const int32_t wired = m_SensorIds[0];     // S1: wired, Dimension 1, K 10
    const int32_t wireless = m_SensorIds[3];  // S4: wireless without "ss"
    const int32_t threeAxis = m_SensorIds[2]; // S3: wired, Dimension 3 (no axis code), K 30
    struct Case {
        int32_t id;
        double k[3];
    };
    for (const Case& c :
         {Case{wired, {10, 11, 10}}, Case{wireless, {1, 1, 1}}, Case{threeAxis, {30, 30, 30}}}) {
        for (int axis = 1; axis <= 3; ++axis) {
            double k = 0;
            EXPECT_TRUE(page->GetLibrarySensorSensitivity(c.id, axis, k));
            EXPECT_EQ(k, c.k[axis - 1]) << c.id << " axis " << axis;
        }
    }
    double untouched = 7;
    EXPECT_FALSE(page->GetLibrarySensorSensitivity(999999, 1, untouched));
    EXPECT_FALSE(page->GetLibrarySensorOffset(999999, 1, untouched));
    EXPECT_EQ(untouched, 7);
    double q = 0;
    EXPECT_TRUE(page->GetLibrarySensorOffset(wired, 2, q));
    EXPECT_EQ(q, DBL_MAX);
}
