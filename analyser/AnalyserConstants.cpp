/*
 * Supplies the analyser library with its fixed choice lists and the names of the speed-source
 * kinds. The number arrays are wrapped as pointer-and-length views and gathered into one record at
 * compile time, which callers read by reference through an accessor. The views point into the
 * static arrays here, so they stay valid as long as the program runs.
 */
#include "analyser/AnalyserConstants.h"

namespace k220 {

namespace {

constexpr float List1[] = {196608, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64};
constexpr float List2[] = {196608, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64, 0};
constexpr float List3[] = {25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
// List3 with 90000 put in front, a value outside the halving steps.
constexpr float List4[] = {90000, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
constexpr float List5[] = {90000, 25600, 12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
constexpr float List6[] = {12800, 6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
// Doubles at each step: 64 times 2^17 is 8388608, which gives 18 entries. List8 does the same from
// 25 to 3276800.
constexpr int32_t List7[] = {64,    128,   256,    512,    1024,   2048,    4096,    8192,    16384,
                             32768, 65536, 131072, 262144, 524288, 1048576, 2097152, 4194304, 8388608};
constexpr int32_t List8[] = {25,    50,    100,   200,    400,    800,    1600,   3200,    6400,
                             12800, 25600, 51200, 102400, 204800, 409600, 819200, 1638400, 3276800};
constexpr int32_t List9[] = {25, 50, 100, 200, 400, 800, 1600, 3200, 6400, 12800, 25600};
constexpr float List10[] = {6.25f, 12.5f, 25, 50, 100, 200, 400, 800, 1600, 3200, 6400};
constexpr float List11[] = {8192, 4096, 2048, 1024, 512, 256, 128, 64};
constexpr float List12[] = {6400, 3200, 1600, 800, 400, 200, 100, 50, 25};
constexpr float List13[] = {10, 1, 0};
constexpr int32_t List14[] = {4, 6};
constexpr int32_t List15[] = {10};

// N comes from the array type, so the length cannot drift from the values. The pointer left null
// tells a reader that the list is of the other type.
template <size_t N> constexpr CapabilityList Floats(const float (&values)[N]) {
    return {values, nullptr, N};
}
template <size_t N> constexpr CapabilityList Ints(const int32_t (&values)[N]) {
    return {nullptr, values, N};
}

constexpr AnalyserCapabilities MakeCapabilities() {
    AnalyserCapabilities c;
    // Position is the key: List1 becomes lists[0] and List15 lists[14], so reordering changes what
    // an index means. An entry too many does not compile, while one too few would leave an empty
    // list at the end.
    const CapabilityList lists[CapabilityListCount] = {
        Floats(List1),  Floats(List2),  Floats(List3),  Floats(List4), Floats(List5),
        Floats(List6),  Ints(List7),    Ints(List8),    Ints(List9),   Floats(List10),
        Floats(List11), Floats(List12), Floats(List13), Ints(List14),  Ints(List15)};
    for (int32_t i = 0; i < CapabilityListCount; ++i)
        c.lists[i] = lists[i];
    return c;
}

// constinit makes the compiler reject any run-time initialisation, so static initialisers of other
// units can already read the record.
constinit const AnalyserCapabilities g_capabilities = MakeCapabilities();

} // namespace

const std::map<int32_t, std::string>& SpeedSourceKindNames() {
    // Built on the first call, which also makes it usable during static initialisation.
    static const std::map<int32_t, std::string> names = {{0, "common"},
                                                         {1, "no speed"},
                                                         {2, "dc"},
                                                         {3, "value"},
                                                         {4, "ac signal"},
                                                         {5, "spectrum"},
                                                         {6, "spectrum with line freq"},
                                                         {7, "tacho"},
                                                         {8, "server"}};
    return names;
}

const AnalyserCapabilities& GetAnalyserCapabilities() {
    return g_capabilities;
}

} // namespace k220
