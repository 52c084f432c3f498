/*
 * Checks a codec that stores columns of floats as blocks of small codes and joins such blocks into
 * blobs. A packer splits a sample array into a count piece, a ZDS0 block for each float field and
 * a flag piece; bit 0 of the flags then tells the unpacker whether it gets such a blob or plain
 * items. The tests climb these layers, from exact bytes and a separate decoding formula over piece
 * blobs to whole sample arrays. Damaged input is tried at each layer and must be refused with the
 * output left empty.
 */
#include "model/cells/Zds0Codec.h"
#include "model/cells/PackedSamples.h"
#include "support/TestSupport.h"
#include "support/ThreadSanitizerBuild.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Zds0CodecPack(std::vector<float> values, int exponent, int width = 8) {
    Bytes block;
    EXPECT_EQ(PackZds0Floats(values.data(), values.size(), width, exponent, block), Zds0Result::Ok);
    return block;
}

std::vector<float> Unpack(const Bytes& block) {
    std::vector<float> values;
    EXPECT_EQ(UnpackZds0Floats(block.data(), block.size(), values), Zds0Result::Ok);
    return values;
}

// The decoding formula, step by step in the precisions it names.
float Decoded(uint32_t r, int w, int e, float min, float max) {
    // Without negative values the codes span 0 to the maximum, not minimum to maximum: at width 8
    // and maximum 4, code 64 is 64 / 255 · 4 = 1.00392. The minimum only picks the branch, so
    // limits of 2 and 9 still decode code 0 to 0.
    if (min >= 0) {
        if (!(max > 0))
            return 0;
        // The quotient is formed in float and the power in double, then rounded to float before
        // the product. The tests compare exactly, so moving a cast can change the last bits.
        const float q = float(r) / float((1 << w) - 1);
        return max * float(std::pow(double(q), double(e)));
    }
    // With a negative minimum the middle code stands for 0. At width 8, codes 129 to 255 rise to
    // the maximum in 127 steps, and codes 0 to 127 lead from the minimum towards 0. With limits -2
    // and 4, code 160 is 32 / 127 · 4 = 1.00787.
    const int mid = 1 << (w - 1);
    if (w > 1 && int(r) > mid) {
        const float diff = float(r) - float(mid);
        return max * float(std::pow(double(diff) / double(mid - 1), double(e)));
    }
    const float q = float(r) / float(mid);
    return min * float(std::pow(1.0 - double(q), double(e)));
}

// A block of every code of the width, in order.
Bytes EveryCodeBlock(int w, int e, float min, float max) {
    // PackZds0Floats chooses its codes from values, so this block is put together by hand: magic,
    // minimum, maximum and count in little-endian order, a byte for width and exponent, then the
    // codes from byte 17 on.
    const uint32_t count = 1u << w;
    Bytes block = {0x5A, 0x44, 0x53, 0x30};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block.push_back(uint8_t(v >> (8 * i)));
    };
    uint32_t bits;
    std::memcpy(&bits, &min, 4);
    put(bits);
    std::memcpy(&bits, &max, 4);
    put(bits);
    put(count);
    // Width and exponent are stored less 1 in four bits each, the width in the low half, so both
    // can run from 1 to 16. Width 8 with exponent 8 gives 0x77.
    block.push_back(uint8_t((w - 1) | (e - 1) << 4));
    // A code is added above the bits still held, and whole bytes leave from the bottom. At most 7
    // bits are held before a code, so 64 bits are ample even at width 16.
    uint64_t acc = 0;
    int held = 0;
    for (uint32_t r = 0; r < count; ++r) {
        acc |= uint64_t(r) << held;
        held += w;
        while (held >= 8) {
            block.push_back(uint8_t(acc));
            acc >>= 8;
            held -= 8;
        }
    }
    // Width 1 needs this: its two codes take 2 bits, and zeros fill the rest of the byte.
    if (held > 0)
        block.push_back(uint8_t(acc));
    return block;
}

Bytes Join(std::vector<Bytes> pieces) {
    std::vector<std::span<const uint8_t>> views(pieces.begin(), pieces.end());
    Bytes blob;
    EXPECT_TRUE(JoinBlobPieces(views, blob));
    return blob;
}

std::vector<Bytes> Split(const Bytes& blob) {
    std::vector<Bytes> pieces;
    EXPECT_TRUE(SplitBlobPieces(blob.data(), blob.size(), pieces));
    return pieces;
}

Bytes CountPiece(int32_t n) {
    Bytes b(4);
    std::memcpy(b.data(), &n, 4);
    return b;
}

} // namespace

TEST(Zds0, BlocksAreByteExact) {
    // 1 of 4 is 63.75 of 255 steps and becomes code 64, or 0x40. The byte 0x07 before the codes
    // means width 8 and exponent 1.
    const Bytes block = Zds0CodecPack({0, 1, 4}, 1);
    EXPECT_EQ(block, (Bytes{0x5A, 0x44, 0x53, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x80, 0x40, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x40, 0xFF}));
    std::vector<float> back = Unpack(block);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], 0);
    EXPECT_NEAR(back[1], 1.00392, 1e-5);
    EXPECT_EQ(back[1], Decoded(64, 8, 1, 0, 4));
    EXPECT_EQ(back[2], 4);

    // The minimum of -2 moves 0 to code 128, and 1 becomes 128 + 127 / 4 = 159.75, rounded to 160.
    const Bytes signedBlock = Zds0CodecPack({-2, 0, 1, 4}, 1);
    EXPECT_EQ(Bytes(signedBlock.begin() + 4, signedBlock.begin() + 12),
              (Bytes{0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x80, 0x40}));
    EXPECT_EQ(Bytes(signedBlock.begin() + 17, signedBlock.end()), (Bytes{0, 128, 160, 255}));
    back = Unpack(signedBlock);
    EXPECT_EQ(back[0], -2);
    EXPECT_EQ(back[1], 0);
    EXPECT_NEAR(back[2], 1.00787, 1e-5);
    EXPECT_EQ(back[3], 4);

    // At exponent 8 the code follows the eighth root: 255 · (1 / 4)^(1 / 8) = 214.4 gives 214,
    // which decodes to 4 · (214 / 255)^8 = 0.98412. Small values get far more codes this way than
    // at exponent 1.
    const Bytes root = Zds0CodecPack({0, 1, 4}, 8);
    EXPECT_EQ(root[16], 0x77);
    EXPECT_EQ(Bytes(root.begin() + 17, root.end()), (Bytes{0, 214, 255}));
    EXPECT_NEAR(Unpack(root)[1], 0.98412, 1e-5);

    // No values still make a whole header of 17 bytes, with both limits and the count at 0.
    const Bytes empty = Zds0CodecPack({}, 1);
    EXPECT_EQ(empty, (Bytes{0x5A, 0x44, 0x53, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07}));
    EXPECT_TRUE(Unpack(empty).empty());

    const Bytes zeros = Zds0CodecPack({0, 0, 0}, 8);
    EXPECT_EQ(Bytes(zeros.begin() + 17, zeros.end()), (Bytes{0, 0, 0}));
    EXPECT_EQ(Unpack(zeros), (std::vector<float>{0, 0, 0}));

    // Maximum 0: zeros take the middle code and come back as 0, the lowest value code 0.
    const Bytes negative = Zds0CodecPack({0, -1, -3}, 1);
    // -1 lies at 128 · (1 - 1 / 3) = 85.3 on the way from the minimum to 0, hence code 85.
    EXPECT_EQ(Bytes(negative.begin() + 17, negative.end()), (Bytes{128, 85, 0}));
    back = Unpack(negative);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[2], -3);

    // Other widths pack least significant bit first: 3-bit codes 0, 7, 3 after the nibbles.
    const Bytes narrow = Zds0CodecPack({0, 7, 3}, 1, 3);
    EXPECT_EQ(narrow[16], 0x02);
    // 0 + 7 · 8 + 3 · 64 = 248 = 0xF8 fills the first byte. The ninth bit, the top one of code 3,
    // is 0 and needs a second byte.
    EXPECT_EQ(Bytes(narrow.begin() + 17, narrow.end()), (Bytes{0xF8, 0x00}));
    EXPECT_EQ(Unpack(narrow), (std::vector<float>{0, 7, Decoded(3, 3, 1, 0, 7)}));
}

// Every code of a block decodes to exactly what the formula gives, table or not.
TEST(Zds0, EveryCodeDecodesByTheFormula) {
    struct Case {
        int w;
        int e;
        float min;
        float max;
    };
    // The rows reach both sign branches, a maximum of 0, a minimum above 0, the end widths 1 and
    // 16, and codes that cross byte borders at widths 5 and 12.
    for (const Case& c :
         {Case{8, 8, -3.5f, 5.25f}, Case{8, 1, 0, 4}, Case{8, 1, -2, 0}, Case{12, 3, -1, 1e6f},
          Case{16, 16, 0, 0.5f}, Case{1, 2, -1, 1}, Case{5, 7, 2, 9}}) {
        SCOPED_TRACE(testing::Message() << "width " << c.w << " exponent " << c.e);
        const std::vector<float> values = Unpack(EveryCodeBlock(c.w, c.e, c.min, c.max));
        ASSERT_EQ(values.size(), size_t(1) << c.w);
        for (uint32_t r = 0; r < values.size(); ++r)
            ASSERT_EQ(values[r], Decoded(r, c.w, c.e, c.min, c.max)) << "code " << r;
    }
}

TEST(Zds0, MalformedBlocksAreRefused) {
    const Bytes good = Zds0CodecPack({0, 1, 4}, 1);
    // Overwrites bytes of a good block, where the minimum starts at 4, the maximum at 8, the count
    // at 12 and the codes at 17.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    struct Case {
        const char* what;
        Bytes block;
        Zds0Result result;
    };
    // A cut inside the magic, the limits or the count is ShortInt, but once those 16 bytes are
    // there, a missing width byte or code is ShortBits. A count of 4 fails because only three
    // one-byte codes follow.
    const Case cases[] = {
        {"3 bytes", Bytes(good.begin(), good.begin() + 3), Zds0Result::ShortInt},
        {"bad magic", with(0, {'Z', 'D', 'S', '1'}), Zds0Result::BadMagic},
        {"no maximum", Bytes(good.begin(), good.begin() + 10), Zds0Result::ShortInt},
        {"no count", Bytes(good.begin(), good.begin() + 15), Zds0Result::ShortInt},
        {"16 bytes", Bytes(good.begin(), good.begin() + 16), Zds0Result::ShortBits},
        {"codes cut", Bytes(good.begin(), good.end() - 1), Zds0Result::ShortBits},
        {"count too large", with(12, {4}), Zds0Result::ShortBits},
        {"NaN minimum", with(4, {0x00, 0x00, 0xC0, 0x7F}), Zds0Result::InvalidLimits},
        {"infinite maximum", with(8, {0x00, 0x00, 0x80, 0x7F}), Zds0Result::InvalidLimits},
    };
    for (const Case& c : cases) {
        std::vector<float> values = {1, 2};
        EXPECT_EQ(UnpackZds0Floats(c.block.data(), c.block.size(), values), c.result) << c.what;
        EXPECT_TRUE(values.empty()) << c.what;
    }
    Bytes block;
    const float values[] = {1, 2};
    EXPECT_EQ(PackZds0Floats(values, 2, 17, 1, block), Zds0Result::BadArgument);
    EXPECT_EQ(PackZds0Floats(values, 2, 8, 0, block), Zds0Result::BadArgument);
}

namespace {

// Runs in the forked child of the death test.
int UnpackHugeCountUnderLimit() {
    // The exit codes tell the failures apart: 2 when the limit cannot be set, 3 when it does not
    // take hold, 4 for a block and 5 for a blob.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // The first number in statm is the size of the address space in pages. The limit lies 512 MiB
    // above it, so small allocations still work while one of 8 GiB does not.
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0)
        return 2;
    // ThreadSanitizer's allocator ends the process where a refused allocation would throw: the
    // probe cannot run there, and an allocation the limit refuses fails the test by that end.
    if (!testsupport::ThreadSanitizerBuild) {
        bool limited = false;
        try {
            // 2^31 floats are 8 GiB. The probe must throw, or the checks below would prove
            // nothing.
            std::vector<float> probe(size_t(1) << 31);
        } catch (const std::bad_alloc&) {
            limited = true;
        }
        if (!limited)
            return 3;
    }
    int result = 0;
    for (const uint8_t nibbles : {0x07, 0x0F}) { // widths 8 and 16
        // The count bytes 0, 0, 0, 0x80 are 2^31. At width 8 that asks for 2^34 bits, which would
        // wrap to 0 in 32 bits and seem to fit the three code bytes, so the size has to be
        // reckoned in a wider type.
        Bytes block = {0x5A, 0x44, 0x53, 0x30, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x80, nibbles, 1, 2, 3};
        std::vector<float> values;
        if (UnpackZds0Floats(block.data(), block.size(), values) != Zds0Result::ShortBits || !values.empty())
            result = 4;
    }
    // A blob claiming 2^31 - 1 pieces is refused as it runs short, too.
    const Bytes blob = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 9};
    std::vector<Bytes> pieces;
    if (SplitBlobPieces(blob.data(), blob.size(), pieces) || !pieces.empty())
        result = 5;
    return result;
}

} // namespace

// A 20-byte block that claims 2^31 codes would need 8 GiB: it is refused from its size
// alone, which the child shows under an address-space limit that such an allocation breaks.
TEST(Zds0, HugeCountIsRefusedBeforeAnythingIsAllocated) {
    if (testsupport::SanitizerBuild)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    // The limit is set in the child alone and ends with it. _Exit leaves without running the exit
    // handlers inherited from the test process.
    EXPECT_EXIT(std::_Exit(UnpackHugeCountUnderLimit()), testing::ExitedWithCode(0), "");
}

TEST(Zds0, PieceBlobs) {
    const Bytes blob = Join({{1, 2, 3}, {}, {9}});
    // The piece count comes first, then each piece as a 4-byte length and its bytes. The empty
    // piece is its length alone, the four zeros after 1, 2, 3.
    EXPECT_EQ(blob, (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 1, 0, 0, 0, 9}));
    std::vector<Bytes> pieces = {{7}};
    ASSERT_TRUE(SplitBlobPieces(blob.data(), blob.size(), pieces));
    EXPECT_EQ(pieces, (std::vector<Bytes>{{1, 2, 3}, {}, {9}}));
    // Lengths that end between two pieces must fail as well, since the count in front promises
    // three.
    for (size_t cut = 0; cut < blob.size(); ++cut) {
        EXPECT_FALSE(SplitBlobPieces(blob.data(), cut, pieces)) << cut;
        EXPECT_TRUE(pieces.empty());
    }
    const Bytes negativeLength = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(SplitBlobPieces(negativeLength.data(), negativeLength.size(), pieces));
    const Bytes none = {0, 0, 0, 0};
    EXPECT_TRUE(SplitBlobPieces(none.data(), none.size(), pieces));
    EXPECT_TRUE(pieces.empty());
}

namespace {

template <class Item> void ExpectFlags(const std::vector<Item>& in, const std::vector<Item>& out) {
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i].flag, in[i].flag) << i;
}

// Within half a code step of a width-8 exponent-1 column, or of the root law near its top.
void Zds0CodecExpectNear(float decoded, float original, float range, int exponent) {
    // At exponent 8 the curve is steepest at its top, with slope 8, so one code of 255 is worth up
    // to range · 8 / 255 there: 0.5 for a range of 16.
    const float step = exponent == 1 ? range / 127 : range * 8 / 255;
    EXPECT_NEAR(decoded, original, step) << original;
}

} // namespace

TEST(Zds0, EveryPackerRoundTrips) {
    const int n = 257;
    std::vector<DynSample> dyn(n);
    std::vector<PhaseSample> phase(n);
    std::vector<SpecTripleSample> triple(n);
    std::vector<OrbitSample> orbit(n);
    std::vector<FRespSample> fresp(n);
    for (int i = 0; i < n; ++i) {
        const float a = float(i) / 16;
        const float p = float(i * 7 % 400) - 20; // -20 .. 379 degrees
        // 37 is odd, so the first 256 items carry 256 different flags and cover each byte value.
        const uint8_t flag = uint8_t(i * 37);
        dyn[i] = {std::sin(a) * 3, flag};
        phase[i] = {a, p, flag};
        triple[i] = {a, a / 2, a / 4, p, flag};
        orbit[i] = {std::cos(a), std::sin(a) * 2, flag};
        fresp[i] = {a, p, float(i) / n, flag};
    }
    // Runs one packer and its unpacker through both forms. The flags go from 0x40 to 0x41, as
    // packing sets bit 0 and keeps the other bits. Unpacking needs those new flags; with 0 it
    // takes the bytes as the items' raw memory.
    auto check = [&](auto pack, auto unpack, const auto& items, auto compare) {
        int32_t flags = 0x40;
        Bytes blob;
        ASSERT_EQ(pack(items.data(), items.size(), flags, blob), Zds0Result::Ok);
        EXPECT_EQ(flags, 0x41);
        std::remove_cvref_t<decltype(items)> back;
        ASSERT_EQ(unpack(blob.data(), blob.size(), flags, back), Zds0Result::Ok);
        ExpectFlags(items, back);
        for (size_t i = 0; i < items.size(); ++i)
            compare(items[i], back[i]);
        // The plain form reads back byte for byte.
        std::remove_cvref_t<decltype(items)> plain;
        ASSERT_EQ(
            unpack(reinterpret_cast<const uint8_t*>(items.data()), items.size() * sizeof items[0], 0, plain),
            Zds0Result::Ok);
        EXPECT_EQ(std::memcmp(plain.data(), items.data(), items.size() * sizeof items[0]), 0);
    };
    // Phases come back folded into one turn, so the difference is measured around the circle: -20
    // returns as about 340, d is then near 360 or just past it, and the smaller way round is near
    // 0. The tolerance of 400 / 127 is about 3.15 degrees.
    auto folded = [](float original, float decoded) {
        EXPECT_GE(decoded, 0);
        EXPECT_LT(decoded, 360);
        const float d = std::fmod(std::fabs(decoded - original), 360.0f);
        EXPECT_LE(std::min(d, 360 - d), 400.0f / 127) << original;
    };
    const float maxA = float(n - 1) / 16;
    check(PackDynSamples, UnpackDynSamples, dyn,
          [](const DynSample& a, const DynSample& b) { Zds0CodecExpectNear(b.value, a.value, 6, 8); });
    check(PackTimeSamples, UnpackTimeSamples, dyn,
          [](const DynSample& a, const DynSample& b) { Zds0CodecExpectNear(b.value, a.value, 6, 8); });
    check(PackSpecPhaseSamples, UnpackSpecPhaseSamples, phase,
          [&](const PhaseSample& a, const PhaseSample& b) {
              Zds0CodecExpectNear(b.amplitude, a.amplitude, maxA, 8);
              folded(a.phase, b.phase);
          });
    check(PackSpecTripleSamples, UnpackSpecTripleSamples, triple,
          [&](const SpecTripleSample& a, const SpecTripleSample& b) {
              Zds0CodecExpectNear(b.amplitude, a.amplitude, maxA, 8);
              Zds0CodecExpectNear(b.amplitude2, a.amplitude2, maxA / 2, 8);
              Zds0CodecExpectNear(b.amplitude3, a.amplitude3, maxA / 4, 8);
              folded(a.phase, b.phase);
          });
    check(PackOrbitSamples, UnpackOrbitSamples, orbit, [](const OrbitSample& a, const OrbitSample& b) {
        Zds0CodecExpectNear(b.x, a.x, 2, 1);
        Zds0CodecExpectNear(b.y, a.y, 4, 1);
    });
    check(PackFRespSamples, UnpackFRespSamples, fresp, [&](const FRespSample& a, const FRespSample& b) {
        Zds0CodecExpectNear(b.amplitude, a.amplitude, maxA, 8);
        folded(a.phase, b.phase);
        Zds0CodecExpectNear(b.coherence, a.coherence, 1, 1);
    });

    // The column of a packed blob holds exactly the block of its field.
    int32_t flags = 0;
    Bytes blob;
    ASSERT_EQ(PackSpecPhaseSamples(phase.data(), n, flags, blob), Zds0Result::Ok);
    const std::vector<Bytes> pieces = Split(blob);
    // The pieces are count, amplitude, phase and flags. Form 0 below reads items with a single
    // value, whose blob has three pieces, so it refuses these four.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], CountPiece(n));
    std::vector<float> amplitudes;
    for (const PhaseSample& s : phase)
        amplitudes.push_back(testsupport::Unpacked(s.amplitude));
    EXPECT_EQ(pieces[1], Zds0CodecPack(amplitudes, 8));
    EXPECT_EQ(pieces[2][16], 0x07); // phase at exponent 1
    EXPECT_EQ(pieces[3].size(), size_t(n));

    // The three spectrum forms read the packed blobs of their kinds.
    std::vector<PhaseSample> form1;
    EXPECT_EQ(UnpackValueBlockForm1(blob.data(), blob.size(), form1), Zds0Result::Ok);
    EXPECT_EQ(form1.size(), size_t(n));
    std::vector<DynSample> form0;
    EXPECT_EQ(UnpackValueBlockForm0(blob.data(), blob.size(), form0), Zds0Result::BadPieceCount);
}

TEST(Zds0, TimeSamplesChooseTheirExponent) {
    // Piece 1 is the value column and its byte 16 holds width and exponent. No items, or nothing
    // but zeros, give exponent 1; a single other value, even 1e-30, gives exponent 8.
    auto exponentNibbles = [](const std::vector<DynSample>& items) {
        int32_t flags = 0;
        Bytes blob;
        EXPECT_EQ(PackTimeSamples(items.data(), items.size(), flags, blob), Zds0Result::Ok);
        return Split(blob)[1][16];
    };
    EXPECT_EQ(exponentNibbles({{0, 1}, {0, 2}}), 0x07);
    EXPECT_EQ(exponentNibbles({}), 0x07);
    EXPECT_EQ(exponentNibbles({{0, 1}, {-0.5f, 2}}), 0x77);
    EXPECT_EQ(exponentNibbles({{1e-30f, 0}}), 0x77);
}

TEST(Zds0, NonFiniteValuesLeaveThePackedMarkClear) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const float v : bad) {
        SCOPED_TRACE(v);
        std::vector<DynSample> dyn = {{1, 0}, {v, 0}};
        // Another bit is set and the blob holds a byte, so the checks after the calls show that a
        // failure leaves the flags alone and empties the blob.
        int32_t flags = 0x10;
        Bytes blob = {1};
        EXPECT_EQ(PackTimeSamples(dyn.data(), dyn.size(), flags, blob), Zds0Result::NonFinite);
        EXPECT_EQ(PackDynSamples(dyn.data(), dyn.size(), flags, blob), Zds0Result::NonFinite);
        // Here the bad value is in the second column, behind an amplitude column that packs well;
        // nothing of that one may remain in the blob.
        std::vector<PhaseSample> phase = {{1, v, 0}};
        EXPECT_EQ(PackSpecPhaseSamples(phase.data(), phase.size(), flags, blob), Zds0Result::NonFinite);
        std::vector<OrbitSample> orbit = {{0, v, 0}};
        EXPECT_EQ(PackOrbitSamples(orbit.data(), orbit.size(), flags, blob), Zds0Result::NonFinite);
        EXPECT_EQ(flags, 0x10);
        EXPECT_TRUE(blob.empty());
        Bytes block;
        EXPECT_EQ(PackZds0Floats(&v, 1, 8, 1, block), Zds0Result::NonFinite);
    }
}

TEST(Zds0, MalformedBlobsAreRefused) {
    const Bytes col = Zds0CodecPack({1, 2}, 8);
    const Bytes shortCol = Zds0CodecPack({1}, 8);
    const Bytes flags2 = {0, 1};
    const Bytes good = Join({CountPiece(2), col, flags2});
    struct Case {
        const char* what;
        Bytes blob;
        Zds0Result result;
    };
    // A DynSample blob has exactly three pieces. Its column and its flag piece must both agree
    // with the count, and an error inside the block comes through as the block's own result, such
    // as BadMagic.
    const Case cases[] = {
        {"two pieces", Join({CountPiece(2), col}), Zds0Result::BadPieceCount},
        {"four pieces", Join({CountPiece(2), col, col, flags2}), Zds0Result::BadPieceCount},
        {"count of 2 bytes", Join({{2, 0}, col, flags2}), Zds0Result::BadCountPiece},
        {"negative count", Join({CountPiece(-1), col, flags2}), Zds0Result::BadCountPiece},
        {"flag piece too long", Join({CountPiece(2), col, {0, 1, 2}}), Zds0Result::CountMismatch},
        {"column too short", Join({CountPiece(2), shortCol, flags2}), Zds0Result::CountMismatch},
        {"column not ZDS0", Join({CountPiece(2), {1, 2, 3, 4, 5}, flags2}), Zds0Result::BadMagic},
        {"cut blob", Bytes(good.begin(), good.end() - 1), Zds0Result::BadBlob},
    };
    for (const Case& c : cases) {
        std::vector<DynSample> items = {{1, 1}};
        EXPECT_EQ(UnpackDynSamples(c.blob.data(), c.blob.size(), 1, items), c.result) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
    }
    std::vector<DynSample> items;
    EXPECT_EQ(UnpackDynSamples(good.data(), good.size(), 1, items), Zds0Result::Ok);
    EXPECT_EQ(items.size(), 2u);
    // Plain: whole items only.
    const Bytes plain(11, 0);
    // A plain DynSample takes 5 bytes, a float and a flag without padding, so 11 bytes are refused
    // and 10 give two items. A PhaseSample takes 9, so 10 are refused there.
    EXPECT_EQ(UnpackDynSamples(plain.data(), plain.size(), 0, items), Zds0Result::BadPlainLength);
    EXPECT_EQ(UnpackDynSamples(plain.data(), 10, 0, items), Zds0Result::Ok);
    EXPECT_EQ(items.size(), 2u);
    std::vector<PhaseSample> phases;
    EXPECT_EQ(UnpackSpecPhaseSamples(plain.data(), 10, 0, phases), Zds0Result::BadPlainLength);
}
