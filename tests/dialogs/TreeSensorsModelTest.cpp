// The sensor page's data on a real plant file: the edited points' records as read back after
// reopening, the starting sensor, the common values and option lists of the cells, the
// channel list, the library lookups and the "< Various >" unit.
#include "controls/PropertyItems.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "dialogs/tree/TreeSensorsG3Dlg.h"
#include "tests/dialogs/TreeDlgTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cfloat>
#include <climits>

using namespace treetest;

namespace {

// What one channel of a point is given before the file is reopened.
struct ChannelSet {
    // DBL_MAX in the offset and angle means "not set", which is different from 0. The sensor id is
    // -1 for a user-defined sensor and 0 for none.
    int32_t sensorId = -1;
    double k = 100.0;
    double q = DBL_MAX;
    double angle = DBL_MAX;
    k220::PhysicalUnit unit = k220::UnitG;
    QString pos;
    int32_t type = 0;
    int32_t channel = -1; // -1: the position's own
};

// The braces fill the fields by position, so parameter order and field order must stay the same.
// The defaults repeat those of ChannelSet and have to be changed together with them.
ChannelSet Ch(int32_t sensorId, double k = 100.0, double q = DBL_MAX, double angle = DBL_MAX,
              k220::PhysicalUnit unit = k220::UnitG, const QString& pos = QString(), int32_t type = 0,
              int32_t channel = -1) {
    return {sensorId, k, q, angle, unit, pos, type, channel};
}

// Tests store channels on the branches first and then ask for a page, which reopens the file. What
// the page loads has therefore gone through the file once.
class TreeSensorsModel : public TreeDlgFixture {
protected:
    // Stores the channel of the position on the branch.
    void SetChannel(const char* branch, int position, const ChannelSet& set) {
        // Position counts from 1. The whole block is read, one record changed and the block
        // written back, so the other positions of the branch keep what earlier calls gave them.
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
        // A negative channel leaves the one just read from the branch in place, so a test names a
        // channel only where its value matters.
        if (set.channel >= 0)
            r.Channel = set.channel;
        ASSERT_TRUE(b->SetChannelSensors(block, false)) << branch;
    }
    // The page over the named branches after reopening, its points loaded.
    std::unique_ptr<TreeSensorsG3Dlg> Page(std::initializer_list<const char*> names, int dimension) {
        // The file is reopened before the branches are looked up and the database pointer is
        // taken, so the page works on the reopened data.
        Reopen();
        std::vector<CBranch*> items;
        for (const char* name : names)
            items.push_back(B(name));
        // The page gets no parent dialog, and only LoadPoints is called, so the tests on it check
        // the data without a built grid.
        auto page = std::make_unique<TreeSensorsG3Dlg>(m_Db.get(), nullptr, items, dimension);
        page->LoadPoints();
        return page;
    }
    CBranch* AddPoint(const char* parent, int32_t type, const char* name) {
        return Add(B(parent), type, name);
    }
};

// The text is put together from the common word here, so the tests compare the page's marker with
// a separately built one.
QString Various() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

// Works for each option type that has a text member and keeps the order, so comparing the result
// checks the sequence of the options as well as their presence.
template <typename Option> QStringList TreeSensorsModelTexts(const std::vector<Option>& options) {
    QStringList texts;
    for (const Option& o : options)
        texts << o.text;
    return texts;
}

} // namespace

// The starting choice depends on the kind of sensor and not on its values: two user-defined
// sensors with sensitivities 100 and 55 still start as the user sensor, whereas a library and a
// user sensor together are various.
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
        // The cases share one file, so points and machines are cleared first. Otherwise the
        // sensors that "inherited from two machines" puts on Fan and Pump would still be inherited
        // in "not inheriting".
        for (const char* name : {"Fan", "Pump", "P1", "Q1"})
            SetChannel(name, 1, Ch(0));
        c.set();
        auto page = Page({"P1", "Q1"}, 1);
        // Both points are loaded even when they inherit from different machines. Only a point
        // whose own axes have different sources is left out, as a later test shows.
        EXPECT_EQ(int(page->GetPoints().size()), c.loaded);
        EXPECT_EQ(page->GetStartingSensorSelection(), c.expected == -2 ? m_SensorIds[4] : c.expected);
    }
}

// A point without a sensor takes sensitivity, offset and angle from its machine but keeps its own
// channel.
TEST_F(TreeSensorsModel, InheritedFromOneMachineKeepsThePointsChannels) {
    AddPoint("Fan", BRANCH_POINT_1D, "P1b");
    // Fan gets channel 7 and P1 channel 3, and P1 also has its own sensitivity 100 against Fan's
    // 42. The checks below can thus tell which source each value came from.
    SetChannel("Fan", 1, Ch(-1, 42.0, 0.25, 90, k220::UnitG, QString(), 0, 7));
    SetChannel("P1", 1, Ch(0, 100.0, DBL_MAX, DBL_MAX, k220::UnitG, QString(), 0, 3));
    SetChannel("P1b", 1, Ch(0));
    auto page = Page({"P1", "P1b"}, 1);
    ASSERT_EQ(page->GetPoints().size(), 2u);
    EXPECT_EQ(page->GetStartingSensorSelection(), SENSOR_LIST_INHERITED);
    const PointSensorSettings& first = page->GetPoints()[0];
    // The point's own id stays 0 while the machine's id is kept in a separate field, so inheriting
    // does not turn into owning a sensor.
    EXPECT_EQ(first.sensorId, 0);
    EXPECT_EQ(first.inheritedSensorId, -1); // the machine's own user-defined sensor
    ASSERT_NE(first.inheritedFrom, nullptr);
    EXPECT_EQ(first.inheritedFrom->GetName(), QStringLiteral("Fan"));
    EXPECT_EQ(first.axes[0].sensitivity, 42.0);
    EXPECT_EQ(first.axes[0].offset, 0.25);
    EXPECT_EQ(first.axes[0].angle, 90);
    EXPECT_EQ(first.axes[0].channel, 3);
    double k = 0;
    // The common-value and option methods count axes from 0, unlike the methods that read a cell,
    // such as GetAngleValue, which count from 1.
    EXPECT_TRUE(page->GetCommonSensitivity(0, k));
    EXPECT_EQ(k, 42.0);
    int32_t angle = 0;
    EXPECT_TRUE(page->GetCommonAngle(0, angle));
    EXPECT_EQ(angle, 90);
}

TEST_F(TreeSensorsModel, TwoAxisPointInheritingFromTwoAncestorsIsNotLoaded) {
    SetChannel("Fan", 2, Ch(-1, 11.0));
    SetChannel("Site", 3, Ch(-1, 12.0));
    // Fan has nothing at position 3, so the search for the second axis goes on up to Site, while
    // the first axis already ends at Fan.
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
    // The false result says that the points have no common value. The list then begins with the
    // marker, followed by the undefined entry, the standard angles and last the points' own angles
    // in point order, 30 before 60.
    EXPECT_FALSE(page->FillAngleOptions(0, options, value));
    EXPECT_EQ(TreeSensorsModelTexts(options), (QStringList{Various(), g_strTreeSensorsDlg.Undef_Short, "-45", "45", "0",
                                           "-90", "90", "180", "30", "60"}));
    // The undefined angle has the value INT_MAX in the integer options, whereas the record holds
    // DBL_MAX for it.
    EXPECT_EQ(options[1].value, INT_MAX);
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);

    // Alike: only the standard options; one point is never various.
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, 30));
    // Two points that agree and one point alone must give the same answer. The common angle 30 is
    // returned as the value but is not added to the seven standard entries, although it is none of
    // them.
    for (auto names : {std::initializer_list<const char*>{"P1", "Q1"}, {"P1"}}) {
        page = Page(names, 1);
        options.clear();
        EXPECT_TRUE(page->FillAngleOptions(0, options, value));
        EXPECT_EQ(options.size(), 7u);
        EXPECT_EQ(value, 30);
    }
}

// One point has a sensor and the other has none. That alone makes angle and ICP various, although
// both points store the angle 45, while type and wireless axis are still compared by their values.
TEST_F(TreeSensorsModel, MixedPresenceMakesOnlyTheCountingRowsVarious) {
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, 45));
    SetChannel("Q1", 1, Ch(0, 100, DBL_MAX, 45));
    auto page = Page({"P1", "Q1"}, 1);
    EXPECT_TRUE(page->HasMixedSensorPresence());
    std::vector<IntOption> angles;
    int32_t value = 0;
    // Equal angles would normally give a common value; here the false result comes only from the
    // mixed presence.
    EXPECT_FALSE(page->FillAngleOptions(0, angles, value));
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);
    EXPECT_EQ(angles.front().text, Various());
    std::vector<TextDataOption> types;
    EXPECT_TRUE(page->FillSensorTypeOptions(types, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(TreeSensorsModelTexts(types), (QStringList{g_strTreeSensorsDlg.Type_Wired, g_strTreeSensorsDlg.Type_Wireless}));
    std::vector<TextDataOption> axes;
    EXPECT_TRUE(page->FillWirelessAxisOptions(0, axes, value));
    // The common axis must match each of the two points, not just the first one loaded.
    EXPECT_EQ(value, page->GetPoints()[0].axes[0].wirelessAxis);
    EXPECT_EQ(value, page->GetPoints()[1].axes[0].wirelessAxis);
    EXPECT_EQ(TreeSensorsModelTexts(axes), (QStringList{"Z", "Y", "X"}));
    std::vector<TextDataOption> icp;
    EXPECT_FALSE(page->FillIcpOptions(icp, value));
    EXPECT_EQ(value, SENSOR_VALUE_VARIOUS);
}

// For doubles, -DBL_MAX is the various value and DBL_MAX means not set, so the two must not be
// mixed up.
TEST_F(TreeSensorsModel, OffsetAndSensitivityLists) {
    struct Case {
        const char* what;
        double q1, q2, k1, k2;
        QStringList offsetTexts;
        double offset;
        double sensitivity;
    };
    const QString none = g_strCommon.None;
    // The order of the points matters for offsets. With 0.5 first and an unset second point, 0.5
    // counts as common; with the unset point first, the same pair is various and 0.5 joins the
    // list.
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
        // The start value 1.0 is none of the expected results, so an offset that was not written
        // would be noticed.
        double offset = 1.0;
        page->FillOffsetOptions(0, offsets, offset);
        EXPECT_EQ(TreeSensorsModelTexts(offsets), c.offsetTexts);
        EXPECT_EQ(offset, c.offset);
        std::vector<DblOption> sensitivities;
        double sensitivity = 1.0;
        EXPECT_EQ(page->FillSensitivityOptions(0, sensitivities, sensitivity), c.sensitivity != -DBL_MAX);
        EXPECT_EQ(sensitivity, c.sensitivity);
        // Sensitivities are offered for choice only when they differ: 100 and 200 give three
        // options, and equal values leave the list empty.
        EXPECT_EQ(sensitivities.size(), c.sensitivity == -DBL_MAX ? 3u : 0u);
    }
}

TEST_F(TreeSensorsModel, DirectionTextsAndCodes) {
    SetChannel("P1", 1, Ch(-1));
    SetChannel("Q1", 1, Ch(-1));
    auto page = Page({"P1", "Q1"}, 1);
    std::vector<TextOption> texts;
    QString text;
    // Neither point stores a direction text, and the empty text is shown as the none entry, which
    // counts as a common value.
    EXPECT_TRUE(page->FillDirectionTextOptions(0, texts, text));
    EXPECT_EQ(text, g_strCommon.None);
    EXPECT_EQ(TreeSensorsModelTexts(texts),
              (QStringList{g_strCommon.None, g_strTreeSensorsDlg.Axial, g_strTreeSensorsDlg.Radial,
                           g_strTreeSensorsDlg.Horizontal, g_strTreeSensorsDlg.Vertical}));

    // A stored text that is no standard one, and the codes the texts give.
    SetChannel("P1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitG, QStringLiteral("Top")));
    SetChannel("Q1", 1, Ch(-1, 100, DBL_MAX, DBL_MAX, k220::UnitG, g_strTreeSensorsDlg.Radial));
    page = Page({"P1", "Q1"}, 1);
    texts.clear();
    EXPECT_FALSE(page->FillDirectionTextOptions(0, texts, text));
    EXPECT_EQ(text, Various());
    EXPECT_EQ(TreeSensorsModelTexts(texts),
              (QStringList{Various(), g_strCommon.None, g_strTreeSensorsDlg.Axial, g_strTreeSensorsDlg.Radial,
                           g_strTreeSensorsDlg.Horizontal, g_strTreeSensorsDlg.Vertical, "Top"}));
    // SetChannel removed the stored code when it was given a text, so the 2 has been derived from
    // Radial.
    EXPECT_EQ(page->GetPoints()[1].axes[0].directionCode, 2);
    std::vector<TextDataOption> codes;
    int32_t code = 0;
    EXPECT_FALSE(page->FillDirectionCodeOptions(0, codes, code));
    // Code 1 is the various marker among the direction codes and stands first in the list, so it
    // is not read as a real direction.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(codes.front().data, 1);
}

// A unit that is not defined does not count as different. Together with mm/s it leaves mm/s as the
// common unit, whereas mm/s and g have none.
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
    // The marker now takes the first place, which moves the undefined unit from index 0 to index
    // 1.
    EXPECT_EQ(units[1].unit, 0);
    // A typed free-text unit with the same text is the marker.
    EXPECT_FALSE(k220::UnitsDiffer(MakeCustomUnit(Various()), GetVariousSensorUnit()));
}

TEST_F(TreeSensorsModel, ChannelCounts) {
    // One page serves all cases, so the channel list has to follow the current setting and online
    // state at the time of the call and not those at construction.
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
        // The units of an earlier online case are removed, so each case counts only the channels
        // it sets up itself.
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
    // This relies on the last case having left the file online with one unit, which is listed
    // after the NONE entry.
    std::vector<TextNameOption> units;
    page->FillOnlineUnitOptions(units);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].name, QStringLiteral("NONE"));
    EXPECT_EQ(units[1].text, QStringLiteral("Unit A"));
    // The setting is global and outlives the test, so it does not stay at the 10 that the second
    // case gave it.
    g_UserGlobalSettings.SetVirtualUnitMaxChannels(4);
}

// The sensitivity of a library sensor depends on the axis asked for, and axes count from 1 here.
TEST_F(TreeSensorsModel, LibrarySensorsByAxis) {
    auto page = Page({"P3"}, 3);
    const int32_t wired = m_SensorIds[0];     // S1: wired, Dimension 1, K 10
    const int32_t wireless = m_SensorIds[3];  // S4: wireless without "ss"
    const int32_t threeAxis = m_SensorIds[2]; // S3: wired, Dimension 3 (no axis code), K 30
    struct Case {
        int32_t id;
        double k[3];
    };
    // S1 gives 10, 11 and 10, so its second axis differs. The wireless sensor gives 1 and the
    // three-axis sensor 30 on each axis.
    for (const Case& c :
         {Case{wired, {10, 11, 10}}, Case{wireless, {1, 1, 1}}, Case{threeAxis, {30, 30, 30}}}) {
        for (int axis = 1; axis <= 3; ++axis) {
            double k = 0;
            EXPECT_TRUE(page->GetLibrarySensorSensitivity(c.id, axis, k));
            EXPECT_EQ(k, c.k[axis - 1]) << c.id << " axis " << axis;
        }
    }
    // An unknown id returns false and must leave the caller's variable alone, so the 7 has to
    // survive both calls.
    double untouched = 7;
    EXPECT_FALSE(page->GetLibrarySensorSensitivity(999999, 1, untouched));
    EXPECT_FALSE(page->GetLibrarySensorOffset(999999, 1, untouched));
    EXPECT_EQ(untouched, 7);
    double q = 0;
    EXPECT_TRUE(page->GetLibrarySensorOffset(wired, 2, q));
    // A known sensor without an offset is still a success: the call returns true and hands back
    // DBL_MAX for "not set".
    EXPECT_EQ(q, DBL_MAX);
}

// --- The built grid ---

namespace {

// The row numbers of the grid in screen order.
std::vector<int> RowNumbers(const TreeSensorsG3Dlg& page) {
    // The numbers identify the rows and are not their places on screen, so a sequence such as 7,
    // 15, 11 is a normal result. A page without a grid gives an empty list.
    std::vector<int> numbers;
    if (page.GetGrid())
        for (const PropertyGridRow* row : page.GetGrid()->Rows())
            numbers.push_back(row->m_index);
    return numbers;
}

QStringList TreeSensorsModelHeaders(const CPropertyGridMultiColCtrl* grid) {
    QStringList headers;
    for (int c = 0; c < grid->GetHeaderItemCount(); ++c)
        headers << grid->RowModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headers;
}

// Clicks the real Cancel button, so the dialog ends the way it does for a user who leaves without
// OK.
void TreeSensorsModelPressCancel(CTreeDlg& dlg) {
    QTest::mouseClick(modaltest::Item<QPushButton>(&dlg, platform::ui::IDCANCEL), Qt::LeftButton);
}

} // namespace

// Adds the built grid to the data tests. The page stands alone here, so rows that need the parent
// dialog, such as the channel row, are not in it.
class TreeSensorsGrid : public TreeSensorsModel {
protected:
    // The page over the items after reopening, built on its own (no parent dialog).
    std::unique_ptr<TreeSensorsG3Dlg> Built(std::initializer_list<const char*> names, int dimension) {
        Reopen();
        std::vector<CBranch*> items;
        for (const char* name : names)
            items.push_back(B(name));
        auto page = std::make_unique<TreeSensorsG3Dlg>(m_Db.get(), nullptr, items, dimension);
        // The fixed size gives the grid a known width, against which the column shares can be
        // measured.
        page->resize(700, 320);
        page->Create(nullptr);
        return page;
    }
    template <typename T> T* Item(TreeSensorsG3Dlg& page, const char* name) {
        // Null is returned for an unknown name and also for an item of another type, so a test
        // should check the pointer before it uses it.
        return dynamic_cast<T*>(page.GetGrid()->FindItemByName(QString::fromLatin1(name)));
    }
};

TEST_F(TreeSensorsGrid, ColumnsAndRowsOfEachDimension) {
    struct Case {
        const char* point;
        int dimension;
        QStringList headers;
        // The shares of each case add up to 1, the blank last column taking the rest: 0.28 + 0.15
        // + 0.15 + 0.42 for two axes.
        std::vector<double> shares;
        // The two-axis page lacks rows 1, 13 and 14, which the other two have. Row 2 appears in
        // none of the lists, because it comes only with the parent dialog.
        std::vector<int> rows;
    };
    const QString blank = QStringLiteral(" ");
    const Case cases[] = {
        {"P1", 1, {"Property", "1D", blank}, {0.28, 0.15, 0.57}, {0, 1, 3, 4, 5, 6, 7, 15, 11, 12, 13, 14}},
        {"P2", 2, {"Property", "A", "B", blank}, {0.28, 0.15, 0.15, 0.42}, {0, 3, 4, 5, 6, 7, 15, 11, 12}},
        {"P3",
         3,
         {"Property", "X", "Y", "Z", blank},
         {0.28, 0.15, 0.15, 0.15, 0.27},
         {0, 1, 3, 4, 5, 6, 7, 15, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // Each dimension has its own positions in the block: one axis uses 1, two axes use 2 and
        // 3, and three axes use 4 to 6.
        const int first = c.dimension == 1 ? 1 : c.dimension == 2 ? 2 : 4;
        for (int axis = 0; axis < c.dimension; ++axis)
            SetChannel(c.point, first + axis, Ch(-1, 100.0 + axis, 0.0, 45.0 * axis));
        auto page = Built({c.point}, c.dimension);
        ASSERT_NE(page->GetGrid(), nullptr);
        const CPropertyGridMultiColCtrl* grid = page->GetGrid();
        EXPECT_EQ(TreeSensorsModelHeaders(grid), c.headers);
        // The room for a vertical scroll bar is not shared out among the columns, so it is taken
        // off first. The tolerance of three pixels below allows for rounding.
        const int width = grid->width() - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (size_t col = 0; col < c.shares.size(); ++col)
            EXPECT_NEAR(grid->GetColumnWidth(int(col)), c.shares[col] * width, 3.0) << "column " << col;
        EXPECT_EQ(RowNumbers(*page), c.rows);
        // Cells beyond the dimension do not exist.
        for (int axis = 1; axis <= 3; ++axis) {
            const QString name = QStringLiteral("SSENSIT_EDIT_%1").arg(axis);
            EXPECT_EQ(grid->FindItemByName(name) != nullptr, axis <= c.dimension) << axis;
        }
        // The separate text for the second axis is needed only where one sensor choice spans
        // several axes.
        EXPECT_EQ(grid->FindItemByName(QStringLiteral("SLIST_STAT_2")) != nullptr, c.dimension > 1);
        treetest::SavePicture(page.get(), QStringLiteral("tree-sensors-grid-%1d").arg(c.dimension));
    }
}

// These rows depend on the dialog, the online state and a setting, so the page is taken from a
// running dialog. A plain branch gets neither row 2 nor the online rows, even with the file
// online.
TEST_F(TreeSensorsGrid, RowsThatDependOnTheDialog) {
    struct Case {
        const char* what;
        const char* item;
        bool online;
        int peakRep;
        std::vector<int> present;
        std::vector<int> absent;
    };
    const Case cases[] = {
        {"offline point", "P3", false, 0, {2}, {8, 9, 10}},
        {"online point", "P3", true, 0, {2, 9, 10}, {8}},
        {"plain branch, online", "Deep", true, 0, {}, {2, 9, 10}},
        {"direction texts shown", "P3", false, 1, {8, 2}, {9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        if (c.online)
            MakeOnline(QString());
        else
            m_Db->SetOnlineDatabase(0); // an earlier case left the file online
        g_UserGlobalSettings.DispSpecPeakRep = c.peakRep;
        std::vector<int> rows;
        Run({B(c.item)}, 0, [&](CTreeDlg& dlg) {
            // Without the sensor page the row list stays empty and the check after the dialog
            // fails. Cancel is pressed in either case, so the dialog does not stay open.
            if (TreeSensorsG3Dlg* page = dlg.GetSensorPage(3)) {
                rows = RowNumbers(*page);
            }
            TreeSensorsModelPressCancel(dlg);
        });
        // The setting is put back before the next assertion, since a failed assertion leaves the
        // test and would carry the setting into later ones.
        g_UserGlobalSettings.DispSpecPeakRep = 0;
        ASSERT_FALSE(rows.empty());
        for (int n : c.present)
            EXPECT_NE(std::find(rows.begin(), rows.end(), n), rows.end()) << "row " << n;
        for (int n : c.absent)
            EXPECT_EQ(std::find(rows.begin(), rows.end(), n), rows.end()) << "row " << n;
        if (c.peakRep) {
            // The direction-text row is expected directly after the direction-code row in screen
            // order, whatever their numbers are.
            const auto ex = std::find(rows.begin(), rows.end(), int(ROW_DIRECT_EX));
            ASSERT_NE(ex + 1, rows.end());
            EXPECT_EQ(*(ex + 1), int(ROW_DIRECT));
        }
    }
}

TEST_F(TreeSensorsGrid, SensorListOfATwoAxisPageAndTheInheritedSource) {
    const int32_t chosen = m_SensorIds[2]; // S3: Dimension 3, not offered otherwise
    SetChannel("P2", 2, Ch(chosen));
    SetChannel("P2", 3, Ch(chosen));
    auto page = Built({"P2"}, 2);
    auto* list = Item<CComboTextDataProperty>(*page, "SLIST_COMBO_1");
    ASSERT_NE(list, nullptr);
    // S3 is in the list only because the point already uses it, so the present choice stays
    // visible. The other entries are the sensors offered for two axes, after none and user.
    EXPECT_EQ(TreeSensorsModelTexts(list->m_options),
              (QStringList{g_strTreeSensorsDlg.SensorNone, g_strTreeSensorsDlg.SensorUser, "S1", "S2", "S3",
                           "S5", "S7", "S10", "S11"}));
    int32_t value = 0;
    EXPECT_TRUE(page->GetSensorListValue(value));
    EXPECT_EQ(value, chosen);

    // Two points inheriting from their machine: "< Inherited >" and the machine's path.
    AddPoint("Fan", BRANCH_POINT_1D, "P1b");
    SetChannel("Fan", 1, Ch(-1, 42.0));
    SetChannel("P1", 1, Ch(0));
    SetChannel("P1b", 1, Ch(0));
    page = Built({"P1", "P1b"}, 1);
    EXPECT_TRUE(page->GetSensorListValue(value));
    EXPECT_EQ(value, SENSOR_LIST_INHERITED);
    auto* source = Item<CStaticProperty>(*page, "SLIST_INHER_STAT");
    ASSERT_NE(source, nullptr);
    // Only the end of the path is compared, so whatever stands above Site does not matter.
    EXPECT_TRUE(source->m_text.endsWith(QStringLiteral("Site\\Fan"))) << source->m_text.toStdString();

    // Two user-defined sensors that differ: "< Various >" offered, "< User >" chosen.
    SetChannel("P1", 1, Ch(-1, 10.0));
    SetChannel("Q1", 1, Ch(-1, 20.0));
    page = Built({"P1", "Q1"}, 1);
    list = Item<CComboTextDataProperty>(*page, "SLIST_COMBO_1");
    ASSERT_NE(list, nullptr);
    // The sensitivities 10 and 20 differ, which is enough for the marker to be offered first. Both
    // ids are -1, though, so the selection is still the user sensor.
    EXPECT_EQ(list->m_options.front().data, SENSOR_LIST_VARIOUS);
    EXPECT_TRUE(page->GetSensorListValue(value));
    EXPECT_EQ(value, SENSOR_LIST_USER);
}

TEST_F(TreeSensorsGrid, CellsReadBack) {
    SetChannel("P3", 4, Ch(-1, 100, 0.5, 30));
    SetChannel("P3", 5, Ch(-1));
    SetChannel("P3", 6, Ch(-1));
    auto page = Built({"P3"}, 3);

    // Direction codes: the various marker gives nothing, 4 and above read as 0.
    auto* code = Item<CComboTextDataProperty>(*page, "SDIRECT_EX_COMBO_1");
    ASSERT_NE(code, nullptr);
    struct CodeCase {
        int32_t data;
        bool read;
        int32_t out;
    };
    // The start value of the output is -9. Code 1 returns false and leaves it, 4 and -1 are read
    // as 0, and 2 and 3 come through unchanged.
    for (const CodeCase& c : {CodeCase{1, false, -9}, CodeCase{4, true, 0}, CodeCase{-1, true, 0},
                              CodeCase{2, true, 2}, CodeCase{3, true, 3}}) {
        // SelectValue returns the number of options when the value is not among them. Such a code
        // is then added and selected, so that the reader can be tried with codes the list does not
        // offer.
        if (code->SelectValue(c.data) == int(code->m_options.size())) {
            code->m_options.push_back({QStringLiteral("?"), c.data});
            code->SelectValue(c.data);
        }
        int32_t out = -9;
        EXPECT_EQ(page->GetDirectionCodeValue(1, out), c.read) << c.data;
        EXPECT_EQ(out, c.out) << c.data;
    }

    // Direction text rows exist only with their setting; with it, "< None >" reads as empty.
    int32_t n = 0;
    QString text;
    EXPECT_FALSE(page->GetDirectionTextValue(1, text));
    g_UserGlobalSettings.DispSpecPeakRep = 1;
    page = Built({"P3"}, 3);
    // The setting matters only while the grid is being built, so it can be put back at once and
    // the direction-text row stays.
    g_UserGlobalSettings.DispSpecPeakRep = 0;
    auto* direction = Item<CComboTextProperty>(*page, "SDIRECT_COMBO_1");
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->GetText(), g_strCommon.None);
    // The stale text shows that the none entry really clears the caller's string and does not just
    // leave it as it was.
    text = QStringLiteral("stale");
    EXPECT_TRUE(page->GetDirectionTextValue(1, text));
    EXPECT_TRUE(text.isEmpty());
    direction->SetText(g_strTreeSensorsDlg.Axial);
    EXPECT_TRUE(page->GetDirectionTextValue(1, text));
    EXPECT_EQ(text, g_strTreeSensorsDlg.Axial);
    direction->SetText(GetSensorVariousText());
    EXPECT_FALSE(page->GetDirectionTextValue(1, text));

    // A free-text unit with the "< Various >" text is the marker; another is a unit.
    auto* unit = Item<CComboUnitProperty>(*page, "SUNIT_COMBO_2");
    ASSERT_NE(unit, nullptr);
    unit->m_options.push_back(MakeCustomUnit(Various()));
    unit->m_selected = int32_t(unit->m_options.size()) - 1;
    // The unit starts as Hz. The marker must return false without touching it, which the
    // comparison after the call checks.
    k220::PhysicalUnit read = k220::UnitHz;
    EXPECT_FALSE(page->GetUnitValue(2, read));
    EXPECT_EQ(read.unit, k220::UnitHz.unit);
    // The option is replaced in place, so the selected index set above still points to it and now
    // reads as a real unit.
    unit->m_options.back() = MakeCustomUnit(QStringLiteral("bar"));
    EXPECT_TRUE(page->GetUnitValue(2, read));
    EXPECT_EQ(UnitToText(read), QStringLiteral("bar"));

    // The stored angle and offset, and cells beyond the axes or names.
    double angle = 0;
    EXPECT_TRUE(page->GetAngleValue(1, angle));
    EXPECT_EQ(angle, 30.0);
    EXPECT_TRUE(page->GetAngleValue(2, angle));
    EXPECT_EQ(angle, DBL_MAX); // not set
    double offset = 0;
    EXPECT_TRUE(page->GetOffsetValue(1, offset));
    EXPECT_EQ(offset, 0.5);
    // Cells exist for axes 1 to 3 only, so axis 4 here and axis 0 in the next check are refused.
    EXPECT_FALSE(page->GetOffsetValue(4, offset));
    EXPECT_FALSE(page->GetSensitivityValue(0, offset));
    EXPECT_FALSE(page->GetOnlineUnitValue(text)); // offline: no online-unit row
    EXPECT_FALSE(page->GetChannelValue(1, n));    // no parent dialog: no channel row
}

// The rows follow two things: the sensor choice passed in and the type read from the grid's cell.
// A type that is not exactly wired enables the wireless rows.
TEST_F(TreeSensorsGrid, VariousSensorTypeCountsAsNotWired) {
    SetChannel("P3", 4, Ch(-1));
    SetChannel("P3", 5, Ch(-1));
    SetChannel("P3", 6, Ch(-1));
    auto page = Built({"P3"}, 3);
    auto* type = Item<CComboTextDataProperty>(*page, "TYPE_COMBO_1");
    ASSERT_NE(type, nullptr);
    // A single point has no reason to offer a various type, so the test adds the option itself
    // before it selects it.
    type->m_options.insert(type->m_options.begin(), {GetSensorVariousText(), SENSOR_TYPE_VARIOUS});
    type->SelectValue(SENSOR_TYPE_VARIOUS);
    struct Case {
        int32_t list;
        bool wiredRows;
        bool wirelessRows;
    };
    // With the user sensor, the various type switches the wireless rows on and the wired ones off.
    // Without a sensor both groups are off, whatever the type is.
    for (const Case& c : {Case{SENSOR_LIST_USER, false, true}, Case{SENSOR_VALUE_NONE, false, false}}) {
        page->UpdateRowEnabling(c.list);
        for (int row : {ROW_UNIT, ROW_ICP, ROW_ANGLE, ROW_INPUT})
            EXPECT_EQ(page->GetGrid()->FindRow(row)->m_enabled, c.wiredRows ? 1 : 0)
                << c.list << " row " << row;
        for (int row : {ROW_WLID, ROW_WLAXIS})
            EXPECT_EQ(page->GetGrid()->FindRow(row)->m_enabled, c.wirelessRows ? 1 : 0)
                << c.list << " row " << row;
        // The direction row needs only a sensor, whether wired or wireless, so it does not follow
        // the type.
        EXPECT_EQ(page->GetGrid()->FindRow(ROW_DIRECT_EX)->m_enabled, c.list != SENSOR_VALUE_NONE ? 1 : 0);
    }
    // Wired again: the wired rows come back, the wireless ones go.
    type->SelectValue(0);
    page->UpdateRowEnabling(SENSOR_LIST_USER);
    EXPECT_EQ(page->GetGrid()->FindRow(ROW_UNIT)->m_enabled, 1);
    EXPECT_EQ(page->GetGrid()->FindRow(ROW_WLID)->m_enabled, 0);
}
