#include "core/ProgramVersion.h"

#include <gtest/gtest.h>

TEST(ProgramVersion, NumberIsFormedFromTheFourParts) {
    const ProgramFileVersion v = GetProgramFileVersion();
    EXPECT_EQ(GetProgramVersionNumber(), v.major * 1000000 + v.minor * 10000 + v.build * 100 + v.revision);
    EXPECT_GE(GetProgramVersionNumber(), 1);
    EXPECT_EQ(GetProgramVersionText(),
              QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision));
}
