// The tree services of the sensor and speed pages: the ancestor test, a channel sensor's
// defaults and the output speed an item inherits.
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeWalk.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

// root: Site (plain): Fan (machine): P (1-D), Box (plain): Q (1-D)
//       Pump (machine, no speed): R1 (1-D), R2 (1-D)
class TreeServices : public ::testing::Test {
protected:
    // The tree is built once for each test. The speeds are reset last, because the reset walks
    // over all nine branches and needs their pointers set.
    void SetUp() override {
        root = new CBranch(&db, nullptr, BRANCH_GENERAL);
        root->SetId(1);
        root->SetName(QStringLiteral("Root"));
        owner.reset(root);
        site = Add(root, BRANCH_GENERAL, "Site");
        fan = Add(site, BRANCH_MACHINE, "Fan");
        p = Add(fan, BRANCH_POINT_1D, "P");
        box = Add(fan, BRANCH_GENERAL, "Box");
        q = Add(box, BRANCH_POINT_1D, "Q");
        pump = Add(site, BRANCH_MACHINE, "Pump");
        r1 = Add(pump, BRANCH_POINT_1D, "R1");
        r2 = Add(pump, BRANCH_POINT_1D, "R2");
        ClearSpeeds();
    }
    // DBL_MAX stands for "no speed" and 1.0 is the neutral factor. A branch added to the fixture
    // has to join this list, or its speed leaks from one case into the next.
    void ClearSpeeds() {
        for (CBranch* b : {root, site, fan, p, box, q, pump, r1, r2}) {
            b->SetSpeedHz(DBL_MAX);
            b->SetSpeedFactor(1.0);
        }
    }
    CBranch* Add(CBranch* parent, int32_t type, const char* name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetId(nextId);
        // Id and sort id share one rising number, so siblings sort in the order of the calls. The
        // increment sits here because the id above needs the same value.
        b->SetSortId(nextId++);
        b->SetName(QString::fromUtf8(name));
        parent->InsertChildSorted(b);
        return b;
    }

    I_Db db{QStringLiteral("Services"), nullptr};
    int32_t nextId = 10;
    std::unique_ptr<CBranch> owner;
    CBranch *root, *site, *fan, *p, *box, *q, *pump, *r1, *r2;
};

} // namespace

TEST_F(TreeServices, SameOrDescendantLooksUpTheFirstItemsParentChain) {
    struct Case {
        CBranch* first;
        CBranch* second;
        bool expected;
    };
    // The order of the arguments matters: Q lies below Box, but Box does not lie below Q. P and
    // Box are siblings, so neither contains the other.
    const Case cases[] = {
        {q, q, true},    {q, box, true},  {q, fan, true},   {q, root, true},
        {box, q, false}, {p, box, false}, {r1, fan, false}, {fan, pump, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrDescendant(c.first, c.second), c.expected)
            << c.first->GetName().toStdString() << " / " << c.second->GetName().toStdString();
    EXPECT_FALSE(IsSameOrDescendant(nullptr, q));
    EXPECT_FALSE(IsSameOrDescendant(q, nullptr));
}

TEST(ChannelSensor, InitGivesTheDefaultsWithNullParameters) {
    // The fields filled here differ from the defaults expected below, so one that the call leaves
    // alone makes the test fail.
    ChannelSensorRec r;
    r.ID = 7;
    r.TreePos = 3;
    r.Channel = 2;
    r.SensorId = 12;
    r.Angle = 45;
    r.Pos = QStringLiteral("Axial");
    r.Sensor.K = 5;
    r.Sensor.Name = QStringLiteral("S");
    // Assigning a member turns the value into a JSON object. The reset has to bring it back to
    // null; an empty object would not pass.
    r.Sensor.JParams["wlid"] = 9;
    InitChannelSensor(r);
    EXPECT_EQ(r.ID, 0);
    EXPECT_EQ(r.TreePos, 0);
    EXPECT_EQ(r.Channel, 0);
    EXPECT_EQ(r.SensorId, 0);
    // An angle that is not given is DBL_MAX, not 0 as with the ids and the channel.
    EXPECT_EQ(r.Angle, DBL_MAX);
    EXPECT_TRUE(r.Pos.isEmpty());
    EXPECT_TRUE(r.Sensor.Name.isEmpty());
    EXPECT_EQ(r.Sensor.K, 100.0);
    EXPECT_EQ(r.Sensor.Q, DBL_MAX);
    EXPECT_EQ(r.Sensor.Powering, 1);
    EXPECT_EQ(r.Sensor.Unit.unit, 8);
    EXPECT_TRUE(r.Sensor.JParams.isNull());
}

TEST_F(TreeServices, InheritedOutputSpeedAndItsSource) {
    struct Case {
        const char* what;
        std::function<void()> set;
        CBranch* item;
        double speed;
        QString path;
    };
    // A factor on a branch between source and item multiplies: 25 with factor 2 on Box gives 50 at
    // Q. The item's own factor does not change an inherited 25, but its own speed is divided by
    // it: 30 with factor 3 gives 10. A machine without a speed takes the one its points agree on.
    // R1 unset and R2 at 12 gives 12, so unset points do not count as disagreement, while 12 and
    // 13 give none.
    const Case cases[] = {
        {"machine speed through a plain branch", [&] { fan->SetSpeedHz(25); }, q, 25, "Site\\Fan"},
        {"own factor divided out", [&] { fan->SetSpeedHz(25), q->SetSpeedFactor(2); }, q, 25, "Site\\Fan"},
        {"factor of the branch between", [&] { fan->SetSpeedHz(25), box->SetSpeedFactor(2); }, q, 50,
         "Site\\Fan"},
        {"own speed", [&] { fan->SetSpeedHz(25), q->SetSpeedHz(30), q->SetSpeedFactor(3); }, q, 10,
         "Site\\Fan\\Box\\Q"},
        {"zero is a speed", [&] { fan->SetSpeedHz(0); }, p, 0, "Site\\Fan"},
        {"points below agree", [&] { r1->SetSpeedHz(12), r2->SetSpeedHz(12); }, r1, 12, "Site\\Pump\\R1"},
        {"points below agree, asked from the machine", [&] { r2->SetSpeedHz(12); }, pump, 12,
         "Site\\Pump\\R2"},
        {"points below disagree", [&] { r1->SetSpeedHz(12), r2->SetSpeedHz(13); }, pump, DBL_MAX, ""},
        {"none anywhere", [] {}, q, DBL_MAX, ""},
    };
    for (const Case& c : cases) {
        // Must run before the case sets its values, since all cases share one tree.
        ClearSpeeds();
        c.set();
        // A leftover text shows whether the call really writes the path when it finds a speed.
        QString path = QStringLiteral("stale");
        // Exact comparison is fine here: the products and quotients are small whole numbers that a
        // double holds exactly.
        EXPECT_EQ(c.item->GetInheritedOutputSpeed(path), c.speed) << c.what;
        // Without a speed there is no source, so the path is compared only when one was found.
        if (c.speed != DBL_MAX) {
            EXPECT_EQ(path, c.path) << c.what;
        }
    }
}
