/*
 * Checks that the default detection type of a unit comes from one of three global settings, chosen
 * by the quantity the unit measures, and is 0 for the units here that belong to none of the three.
 */
#include "model/cells/DefaultDetectType.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultDetectType, FollowsTheSettingOfTheUnitsQuantity) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    // Copies, not references, so the shared settings can be put back at the end.
    const auto saved = std::make_tuple(s.DetectType_Disp, s.DetectType_Vel, s.DetectType_Acc);
    s.DetectType_Disp = 3;
    s.DetectType_Vel = 2;
    s.DetectType_Acc = 1;
    EXPECT_EQ(GetDefaultDetectType(k220::UnitMicrometre), 3);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitMil), 3);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitIps), 2);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitG), 1);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitMPerS2), 1);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitNone), 0);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitHz), 0);
    EXPECT_EQ(GetDefaultDetectType(k220::UnitUser), 0);
    std::tie(s.DetectType_Disp, s.DetectType_Vel, s.DetectType_Acc) = saved;
}

} // namespace
