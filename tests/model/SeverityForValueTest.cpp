// The zone lookup of limit packs and the packs' own lifetime.
#include "model/alarms/LimitThresholds.h"
#include "model/cells/LimitPacks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<LimitsPack> SeverityForValuePack(const std::vector<double>& limits, const std::vector<int32_t>& ids) {
    auto pack = std::make_unique<LimitsPack>();
    pack->type = 4;
    for (double v : limits)
        pack->limits.Add(new SDS_DOUBLE(v));
    for (int32_t id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

TEST(SeverityForValue, AValueOnALimitBelongsToTheZoneAboveIt) {
    const auto pack = SeverityForValuePack({2.0, 5.0}, {1, 2, 4});
    struct Case {
        double value;
        int32_t id;
    } const cases[] = {{1.9, 1}, {2.0, 2}, {4.99, 2}, {5.0, 4}, {1e9, 4}, {-1e9, 1}};
    for (const Case& c : cases) {
        int32_t id = -7;
        EXPECT_TRUE(FindSeverityForValue(*pack, c.value, id)) << c.value;
        EXPECT_EQ(id, c.id) << c.value;
        id = -7;
        EXPECT_TRUE(FindSeverityForValue({2.0, 5.0}, {1, 2, 4}, c.value, id)) << c.value;
        EXPECT_EQ(id, c.id) << c.value;
    }
}

TEST(SeverityForValue, IdsThatAreNotOneMoreThanTheLimitsGiveNoZone) {
    int32_t id = 0;
    EXPECT_FALSE(FindSeverityForValue(*SeverityForValuePack({2.0, 5.0}, {1, 2}), 3.0, id));
    EXPECT_FALSE(FindSeverityForValue(*SeverityForValuePack({2.0, 5.0}, {1, 2, 4, 5}), 3.0, id));
    EXPECT_FALSE(FindSeverityForValue(*SeverityForValuePack({}, {}), 3.0, id));
    // Without limit values the one id is the level of every value.
    EXPECT_TRUE(FindSeverityForValue(*SeverityForValuePack({}, {6}), -3.0, id));
    EXPECT_EQ(id, 6);
}

// Under the address sanitizer: a pack frees its values and ids, also after a copy of its XML.
TEST(SeverityForValue, APackWithValuesIsFreedCleanly) {
    auto pack = SeverityForValuePack({1.0, 2.0, 3.0}, {1, 2, 3, 4});
    auto copy = std::make_unique<LimitsPack>();
    copy->FromText(pack->ToText());
    EXPECT_EQ(copy->limits.GetCount(), 3);
    EXPECT_EQ(copy->alarmId.GetCount(), 4);
    pack.reset();
    copy->limits.RemoveAt(1);
    EXPECT_EQ(copy->limits.GetCount(), 2);
    copy.reset();
}

} // namespace
