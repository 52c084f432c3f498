// The online dialog tests fill the unit type table once at the start, as the programs do.
#include "online/units/OnlineUnitTypes.h"

#include <gtest/gtest.h>

namespace {

class UnitTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterOnlineUnitTypes(); }
};

// An object of the test executable itself, so the linker keeps it.
[[maybe_unused]] ::testing::Environment* const g_UnitTypes =
    ::testing::AddGlobalTestEnvironment(new UnitTypesEnvironment);

} // namespace
