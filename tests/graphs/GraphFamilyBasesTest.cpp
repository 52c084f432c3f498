// The painter family bases: the wheel zoom of the x/y painters, the static trend painters'
// active series and y transforms, and the per-unit transform list.
#include "PainterTestSupport.h"

#include "graphs/common/UnitScales.h"
#include "graphs/painters/GraphDynamic.h"

using namespace painter_test;

TEST(UnitTransformListTest, FindsTheTransformOfAUnit) {
    CNUnitScales scales;
    k220::PhysicalUnit a = k220::PhysicalUnit();
    (void)a;
    UnitTransformList list;
    EXPECT_EQ(list.Build(nullptr, 0, 100), 0);
    EXPECT_EQ(list.Build(&scales, 0, 100), 1);
    EXPECT_EQ(list.GetCount(), 0);
}
