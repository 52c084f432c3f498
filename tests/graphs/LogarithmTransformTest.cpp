// The axis transforms behind a painter's transform slot: the logarithmic mappings, the factory
// with its type codes, the slot and list deletions, and that mapping a value or a colour takes
// no allocation (the painters call them per point from their update workers).
#include "graphs/common/LogarithmTransform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts the allocations of this thread while a test asks for it.
thread_local bool t_countAllocations = false;
// Turning the flag off leaves the count standing, so a test sets it to 0 itself before it starts
// to count.
thread_local int t_allocations = 0;

// Counts its destructions, to show which slot operations delete the old transform.
struct CountingTransform : ITransform {
    // The count lives outside the object because it is read after the object is gone; the int must
    // outlive every transform that points to it.
    explicit CountingTransform(int* deletions) : m_deletions(deletions) {}
    ~CountingTransform() override { ++*m_deletions; }
    double TransformOther(double x) const override { return x; }
    double InverseTransform(double y) const override { return y; }
    // Differs from each type the tests expect of a factory-made transform, so a slot that kept its
    // old one would show.
    int GetType() const override { return 99; }
    int* m_deletions;
};

} // namespace

// Every plain form is replaced, so that each allocation is freed by its own kind: a form left
// to the runtime (under the address sanitizer, its own allocator) would be freed here by free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The throwing form and both array forms end up here, so one allocation counts once whichever
    // form was called.
    if (t_countAllocations)
        ++t_allocations;
    // malloc(0) may return null, which the throwing form would take for a failure, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* p = operator new(size, std::nothrow))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The size is not needed: free finds the block from its pointer alone.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

TEST(LogarithmTransformTest, TransformsByTypeCode) {
    // a and b are the ends of the source range, c and d those of the target. With (0, 10) to (300,
    // 100), 2.5 maps to 300 - 2.5 * 20 = 250; with (1, 1000) to (0, 300) a decade takes 100
    // pixels, so 10 maps to 100.
    struct Case {
        const char* name;
        int type;
        double a, b, c, d, floorValue;
        double value, pixel;
        // A separate input for the inverse, since a floored value does not come back: -5 maps to
        // pixel 0, and pixel 0 gives 1.
        double target, back;
        // Not always the code asked for: type 3 yields a transform that reports 1.
        int expectedType;
    } const cases[] = {
        {"linear over an empty source", 1, 5, 5, 100, 300, 1, 42, 200, 7, 5, 1},
        {"linear, target downwards", 1, 5, 5, 300, 100, 1, 42, 400, 7, 5, 1},
        {"linear (0, 10) to (300, 100)", 1, 0, 10, 300, 100, 1, 2.5, 250, 250, 2.5, 1},
        {"linear, no clamping", 1, 0, 10, 300, 100, 1, 20, -100, -100, 20, 1},
        {"type 3 is linear", 3, 0, 10, 300, 100, 1, 2.5, 250, 250, 2.5, 1},
        {"logarithmic", 2, 1, 1000, 0, 300, 1, 10, 100, 100, 10, 2},
        {"logarithmic, 200 px back", 2, 1, 1000, 0, 300, 1, 1000, 300, 200, 100, 2},
        {"logarithmic, 0 takes the floor", 2, 1, 1000, 0, 300, 1, 0, 0, 0, 1, 2},
        {"logarithmic, -5 takes the floor", 2, 1, 1000, 0, 300, 1, -5, 0, 0, 1, 2},
        {"logarithmic, floor 10", 2, 1, 1000, 0, 300, 10, -5, 100, 300, 1000, 2},
        {"logarithmic from 0", 2, 0, 1000, 0, 300, 1, 10, 0, 150, 0, 2},
        {"logarithmic to below 0", 2, 1, -1000, 0, 300, 1, 10, 0, 150, 0, 2},
        {"logarithmic, floor 0", 2, 1, 1000, 0, 300, 0, 10, 0, 150, 0, 2},
        {"bi-logarithmic", 4, 1, 1000, 0, 300, 1, 10, 100, 100, 10, 4},
        {"bi-logarithmic from 0", 4, 0, 1000, 0, 300, 1, 10, 0, 150, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransform> slot;
        // A failed ASSERT leaves the whole test, so the slot is not dereferenced when empty; the
        // later cases then do not run.
        ASSERT_TRUE(CreateAxisTransform(c.a, c.b, c.c, c.d, slot, c.type, c.floorValue));
        ASSERT_TRUE(slot);
        EXPECT_NEAR(slot->Transform(c.value), c.pixel, 1e-9);
        EXPECT_NEAR(slot->InverseTransform(c.target), c.back, 1e-9);
        EXPECT_EQ(slot->GetType(), c.expectedType);
    }
}

// The count runs on through the whole test, so each expected number includes the deletions before
// it.
TEST(LogarithmTransformTest, SlotsDeleteTheirOldTransform) {
    int deletions = 0;
    std::unique_ptr<ITransform> slot = std::make_unique<CountingTransform>(&deletions);
    EXPECT_TRUE(CreateAxisTransform(0, 1, 0, 100, slot, 3, 1));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(slot->GetType(), 1);

    slot = std::make_unique<CountingTransform>(&deletions);
    // An unknown code still costs the slot its old transform: the call fails and leaves the slot
    // empty.
    EXPECT_FALSE(CreateAxisTransform(0, 1, 0, 100, slot, 5, 1));
    EXPECT_EQ(deletions, 2);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(CreateAxisTransform(0, 1, 0, 100, slot, 0, 1));
    EXPECT_FALSE(slot);

    slot = std::make_unique<CountingTransform>(&deletions);
    DeleteAxisTransform(slot);
    EXPECT_EQ(deletions, 3);
    EXPECT_FALSE(slot);
    // Deleting an already empty slot must do nothing.
    DeleteAxisTransform(slot);

    // The raw-pointer slot of older callers.
    ITransform* raw = new CountingTransform(&deletions);
    EXPECT_TRUE(CreateAxisTransform(1, 100, 0, 10, &raw, 2, 1));
    EXPECT_EQ(deletions, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_NE(dynamic_cast<CLogarithmTransform*>(raw), nullptr);
    // The count cannot show this deletion, as the transform replaced is not a CountingTransform;
    // the test checks that raw is null before it is reused.
    EXPECT_FALSE(CreateAxisTransform(1, 100, 0, 10, &raw, 7, 1));
    EXPECT_EQ(raw, nullptr);
    raw = new CountingTransform(&deletions);
    DeleteAxisTransform(&raw);
    EXPECT_EQ(deletions, 5);
    EXPECT_EQ(raw, nullptr);
    DeleteAxisTransform(&raw);
    DeleteAxisTransform(static_cast<ITransform**>(nullptr));

    std::vector<std::unique_ptr<ITransform>> list;
    list.push_back(std::make_unique<CountingTransform>(&deletions));
    list.push_back(nullptr);
    list.push_back(std::make_unique<CountingTransform>(&deletions));
    // The null entry between the two transforms is passed over: 5 + 2 = 7 deletions.
    DeleteAxisTransforms(list);
    EXPECT_EQ(deletions, 7);
    EXPECT_TRUE(list.empty());
}

// The transforms and the palette are set up before counting starts, so only the mapping calls are
// measured.
TEST(LogarithmTransformTest, MappingAllocatesNothing) {
    std::unique_ptr<ITransform> linear, logarithmic;
    ASSERT_TRUE(CreateAxisTransform(0, 10, 300, 100, linear, 1, 1));
    ASSERT_TRUE(CreateAxisTransform(1, 1000, 0, 300, logarithmic, 2, 1));
    CColorTransform colours;
    ASSERT_TRUE(colours.SetPalette({0xFF, 0xFF00, 0xFF0000, 0xFFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF}, 0, 1000));
    double sum = 0;
    t_allocations = 0;
    t_countAllocations = true;
    // The range runs past both ends of the palette's 0 to 1000 and includes values of 0 and below,
    // which have no logarithm.
    for (int i = -10; i < 1100; ++i) {
        sum += linear->Transform(i) + linear->InverseTransform(i);
        sum += logarithmic->Transform(i) + logarithmic->InverseTransform(i);
        sum += colours.GetColor(i);
    }
    // Counting stops before the checks, so that allocations made by the test framework are not
    // included.
    t_countAllocations = false;
    EXPECT_EQ(t_allocations, 0);
    EXPECT_NE(sum, 0);
    // The counter itself works.
    t_countAllocations = true;
    // The count is still 0 here, so one allocation must bring it to 1; otherwise the zero above
    // would prove nothing.
    auto probe = std::make_unique<int>(1);
    t_countAllocations = false;
    EXPECT_EQ(t_allocations, 1);
}
