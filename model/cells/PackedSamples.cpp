/*
 * Converts arrays of measurement samples to and from a column-wise packed blob. Small tables
 * describe the float fields of each sample type, and two templates do the work for all of them, so
 * the public functions mainly choose a table. Packing stores the sample count, one compressed
 * block per float field, then the flag bytes, and marks the result in the caller's flags.
 * Unpacking reads that mark to choose between the packed layout and a plain array of structures,
 * so flags and bytes must be kept together.
 */
#include "model/cells/PackedSamples.h"

#include "core/BlobList.h"
#include "core/NumericUtils.h"
#include "model/tree/MeasValue.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <span>

namespace {

// A float field by its offset: the items are packed, so no aligned member access.
template <class Item> struct Field {
    size_t offset;
    // Used only when packing; UnpackItems never reads it, so blocks packed with different
    // exponents go through the same unpacking code.
    int exponent;
    bool phase; // folded into [0, 360) when unpacked
};

template <class Item> float GetField(const Item& item, size_t offset) {
    // Copying the bytes avoids binding a float pointer or reference to an address that may be
    // unaligned.
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(&item) + offset, sizeof f);
    return f;
}

template <class Item> void SetField(Item& item, size_t offset, float f) {
    std::memcpy(reinterpret_cast<uint8_t*>(&item) + offset, &f, sizeof f);
}

template <class Item, size_t N> using Fields = std::array<Field<Item>, N>;

// The order of entries in these tables is the order of blocks in the blob. Reordering one would
// make blobs already stored load into the wrong fields. The phase and orbit tables both give four
// pieces, so the piece count cannot tell these kinds apart; the caller has to know which one it
// holds.
constexpr Fields<DynSample, 1> kDynFields{{{offsetof(DynSample, value), 8, false}}};
constexpr Fields<PhaseSample, 2> kPhaseFields{
    {{offsetof(PhaseSample, amplitude), 8, false}, {offsetof(PhaseSample, phase), 1, true}}};
constexpr Fields<SpecTripleSample, 4> kTripleFields{{{offsetof(SpecTripleSample, amplitude), 8, false},
                                                     {offsetof(SpecTripleSample, amplitude2), 8, false},
                                                     {offsetof(SpecTripleSample, amplitude3), 8, false},
                                                     {offsetof(SpecTripleSample, phase), 1, true}}};
constexpr Fields<OrbitSample, 2> kOrbitFields{
    {{offsetof(OrbitSample, x), 1, false}, {offsetof(OrbitSample, y), 1, false}}};
constexpr Fields<FRespSample, 3> kFRespFields{{{offsetof(FRespSample, amplitude), 8, false},
                                               {offsetof(FRespSample, phase), 1, true},
                                               {offsetof(FRespSample, coherence), 1, false}}};

// The count is stored as a signed 32-bit integer and a negative one is refused on reading, so a
// larger array could not be represented.
constexpr size_t kMaxSamples = size_t(std::numeric_limits<int32_t>::max());

// Builds N + 2 pieces. Two phase samples, for example, give four: the count 2 in four bytes, the
// amplitude block, the phase block and two flag bytes. On failure the blob is left empty and the
// flags unchanged.
template <class Item, size_t N>
Zds0Result PackItems(const Item* items, size_t count, const Fields<Item, N>& fields,
                     const int (&exponents)[N], int32_t& flags, std::vector<uint8_t>& blob) {
    blob.clear();
    if (count > kMaxSamples || (count > 0 && items == nullptr))
        return Zds0Result::BadArgument;
    try {
        uint8_t countBytes[4];
        const int32_t count32 = int32_t(count);
        std::memcpy(countBytes, &count32, 4);
        std::vector<float> column(count);
        std::array<std::vector<uint8_t>, N> blocks;
        for (size_t f = 0; f < N; ++f) {
            // Gathers one field of all samples into a contiguous column, the input the float
            // packer takes. The buffer is reused for each field.
            for (size_t i = 0; i < count; ++i)
                column[i] = GetField(items[i], fields[f].offset);
            const Zds0Result result = PackZds0Floats(column.data(), count, 8, exponents[f], blocks[f]);
            if (result != Zds0Result::Ok)
                return result;
        }
        column = {};
        std::vector<uint8_t> flagBytes(count);
        for (size_t i = 0; i < count; ++i)
            flagBytes[i] = items[i].flag;
        // The spans own nothing; the count bytes, blocks and flag bytes they point to must stay
        // alive and unresized until the blob is written.
        std::array<std::span<const uint8_t>, N + 2> pieces;
        pieces[0] = countBytes;
        for (size_t f = 0; f < N; ++f)
            pieces[f + 1] = blocks[f];
        pieces[N + 1] = flagBytes;
        if (!WriteBlobList(pieces, blob))
            return Zds0Result::NoMemory;
    } catch (const std::bad_alloc&) {
        blob.clear();
        return Zds0Result::NoMemory;
    }
    // Set last, so the flags announce a packed blob only once one has been written completely.
    SetPackedFlag(true, flags);
    return Zds0Result::Ok;
}

// Takes the exponents from the table; the longer overload lets a caller choose them by the data
// instead.
template <class Item, size_t N>
Zds0Result PackItems(const Item* items, size_t count, const Fields<Item, N>& fields, int32_t& flags,
                     std::vector<uint8_t>& blob) {
    int exponents[N];
    for (size_t f = 0; f < N; ++f)
        exponents[f] = fields[f].exponent;
    return PackItems(items, count, fields, exponents, flags, blob);
}

// Reverses PackItems, or copies a plain array when the packed flag is clear. Whichever error is
// returned, the items are empty.
template <class Item, size_t N>
Zds0Result UnpackItems(const uint8_t* bytes, size_t length, int32_t flags, const Fields<Item, N>& fields,
                       std::vector<Item>& items) {
    items.clear();
    if (!IsPackedFlag(flags)) {
        // A plain array must hold whole structures; zero length is valid and gives no items, even
        // with a null pointer.
        if (length % sizeof(Item) != 0 || (length > 0 && bytes == nullptr))
            return Zds0Result::BadPlainLength;
        try {
            items.resize(length / sizeof(Item));
        } catch (const std::bad_alloc&) {
            return Zds0Result::NoMemory;
        }
        if (length > 0)
            std::memcpy(items.data(), bytes, length);
        return Zds0Result::Ok;
    }
    try {
        std::vector<std::span<const uint8_t>> pieces;
        if (!ParseBlobListViews(bytes, length, pieces))
            return Zds0Result::BadBlob;
        // One piece per field plus the count and the flags: a triple sample with four fields needs
        // six.
        if (pieces.size() != N + 2)
            return Zds0Result::BadPieceCount;
        if (pieces[0].size() != 4)
            return Zds0Result::BadCountPiece;
        int32_t count = 0;
        std::memcpy(&count, pieces[0].data(), 4);
        if (count < 0)
            return Zds0Result::BadCountPiece;
        // There is one flag byte per sample, so its length must equal the stored count. This also
        // limits the count to the bytes present before anything is sized by it.
        if (pieces[N + 1].size() != size_t(count))
            return Zds0Result::CountMismatch;
        // All columns are decoded and their lengths checked before the items are resized, so a bad
        // later column cannot leave half-filled samples behind.
        std::array<std::vector<float>, N> columns;
        for (size_t f = 0; f < N; ++f) {
            const Zds0Result result =
                UnpackZds0Floats(pieces[f + 1].data(), pieces[f + 1].size(), columns[f]);
            if (result != Zds0Result::Ok)
                return result;
            if (columns[f].size() != size_t(count))
                return Zds0Result::CountMismatch;
        }
        items.resize(size_t(count));
        const uint8_t* flagBytes = pieces[N + 1].data();
        for (size_t i = 0; i < size_t(count); ++i)
            items[i].flag = flagBytes[i];
        for (size_t f = 0; f < N; ++f) {
            const float* column = columns[f].data();
            const size_t offset = fields[f].offset;
            if (fields[f].phase) {
                // Folding happens only on this packed path; phases from a plain array are returned
                // as stored.
                for (size_t i = 0; i < size_t(count); ++i)
                    SetField(items[i], offset, float(NormalizeAngle360(double(column[i]))));
            } else {
                for (size_t i = 0; i < size_t(count); ++i)
                    SetField(items[i], offset, column[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        items.clear();
        return Zds0Result::NoMemory;
    }
    return Zds0Result::Ok;
}

// |peak| / RMS, 0 for an RMS of 0.
double CrestFactor(const DynSample* items, size_t count) {
    double peak = 0;
    double sumSquares = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = items[i].value;
        // NaN fails this comparison and never becomes the peak, but it does enter the sum of
        // squares, so the RMS and the returned ratio become NaN.
        if (std::fabs(v) > std::fabs(peak))
            peak = v;
        sumSquares += v * v;
    }
    // An empty array gets an RMS of 0 here instead of dividing by zero.
    const double rms = count > 0 ? std::sqrt(sumSquares / double(count)) : 0.0;
    return rms == 0 ? 0.0 : std::fabs(peak) / rms;
}

} // namespace

Zds0Result PackDynSamples(const DynSample* items, size_t count, int32_t& flags, std::vector<uint8_t>& blob) {
    return PackItems(items, count, kDynFields, flags, blob);
}

Zds0Result UnpackDynSamples(const uint8_t* bytes, size_t length, int32_t flags,
                            std::vector<DynSample>& items) {
    return UnpackItems(bytes, length, flags, kDynFields, items);
}

Zds0Result PackTimeSamples(const DynSample* items, size_t count, int32_t& flags, std::vector<uint8_t>& blob) {
    // Checked here as well because CrestFactor reads the items before PackItems can test the
    // pointer.
    if (count > 0 && items == nullptr)
        return Zds0Result::BadArgument;
    // A crest factor that is not a number (!(x > 0)) takes exponent 1 as well.
    const int exponents[1] = {CrestFactor(items, count) > 0 ? 8 : 1};
    // Samples 3 and -4 give an RMS of about 3.54 and a crest factor of about 1.13, so exponent 8.
    // An empty or all-zero array gives 0 and takes exponent 1.
    return PackItems(items, count, kDynFields, exponents, flags, blob);
}

Zds0Result UnpackTimeSamples(const uint8_t* bytes, size_t length, int32_t flags,
                             std::vector<DynSample>& items) {
    // Needs no hint about the exponent chosen when packing, so the table for dynamic samples
    // serves here too.
    return UnpackItems(bytes, length, flags, kDynFields, items);
}

Zds0Result PackSpecPhaseSamples(const PhaseSample* items, size_t count, int32_t& flags,
                                std::vector<uint8_t>& blob) {
    return PackItems(items, count, kPhaseFields, flags, blob);
}

Zds0Result UnpackSpecPhaseSamples(const uint8_t* bytes, size_t length, int32_t flags,
                                  std::vector<PhaseSample>& items) {
    return UnpackItems(bytes, length, flags, kPhaseFields, items);
}

Zds0Result PackSpecTripleSamples(const SpecTripleSample* items, size_t count, int32_t& flags,
                                 std::vector<uint8_t>& blob) {
    return PackItems(items, count, kTripleFields, flags, blob);
}

Zds0Result UnpackSpecTripleSamples(const uint8_t* bytes, size_t length, int32_t flags,
                                   std::vector<SpecTripleSample>& items) {
    return UnpackItems(bytes, length, flags, kTripleFields, items);
}

Zds0Result PackOrbitSamples(const OrbitSample* items, size_t count, int32_t& flags,
                            std::vector<uint8_t>& blob) {
    // Neither orbit field is marked as a phase, so x and y keep their sign and size when unpacked,
    // without folding.
    return PackItems(items, count, kOrbitFields, flags, blob);
}

Zds0Result UnpackOrbitSamples(const uint8_t* bytes, size_t length, int32_t flags,
                              std::vector<OrbitSample>& items) {
    return UnpackItems(bytes, length, flags, kOrbitFields, items);
}

Zds0Result PackFRespSamples(const FRespSample* items, size_t count, int32_t& flags,
                            std::vector<uint8_t>& blob) {
    return PackItems(items, count, kFRespFields, flags, blob);
}

Zds0Result UnpackFRespSamples(const uint8_t* bytes, size_t length, int32_t flags,
                              std::vector<FRespSample>& items) {
    // Only the phase column is folded; amplitude and coherence are stored back exactly as the
    // float unpacker delivers them.
    return UnpackItems(bytes, length, flags, kFRespFields, items);
}
