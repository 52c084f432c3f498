#pragma once

// A file of unit rows whose types 95 and 98 are the traced test units, registered in the unit
// type table as the programs register their classes.
#include "tests/database/UnitBaseSupport.h"

#include "core/ProgramKind.h"
#include "online/units/OnlineUnitTypes.h"

namespace dbtest {

class RegisteredUnitsFileTest : public UnitRowsFileTest {
protected:
    void SetUp() override {
        UnitRowsFileTest::SetUp();
        // Once a process: the first maker of a code stays.
        RegisterOnlineUnitType(98, &MakeTracedUnit);
        RegisterOnlineUnitType(95, &MakeTracedUnit);
        RegisterOnlineUnitTypes();
    }
    void TearDown() override {
        SetRunningInCollector(false);
        UnitRowsFileTest::TearDown();
    }
};

} // namespace dbtest
