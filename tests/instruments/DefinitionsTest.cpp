// Whole definitions on the Zemo4 Pro and the T516, compared with images written here from the
// kind's defaults and the cell's values. The two differ in the units of rule U1, the order
// analysis's resolution factor, the complex Smax unit and the speed input.
#include "analyser/DefinitionValues.h"
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/CellDisplay.h"
#include "tests/instruments/MappingPlant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace mappingtest;

namespace {

// The caller's definition with the block from offset 16 cleared over `cover` bytes.
class Image {
public:
    Image(int32_t dataType, uint32_t size, uint32_t cover) : m_Def(Plant::FreshSettings().params) {
        std::memset(m_Def.bytes + 16, 0, cover);
        i(4, dataType).i(16, int32_t(size));
    }
    // Only the data type: the caller's block stays, its size field included.
    static Image Kept(int32_t dataType) {
        Image image(dataType, 0, 0);
        image.i(16, int32_t(Plant::FreshSettings().params.ParameterBlockSize()));
        return image;
    }
    Image& b(uint32_t at, int v) { return Put(at, uint8_t(v)); }
    Image& i(uint32_t at, int32_t v) { return Put(at, v); }
    Image& f(uint32_t at, float v) { return Put(at, v); }
    Image& d(uint32_t at, double v) { return Put(at, v); }
    Image& u(uint32_t at, const k220::PhysicalUnit& v) { return Put(at, v); }
    Image& w(uint32_t at, int32_t code) {
        return Put(at, k220::WindowDefinition{20, code, 0.0f, 0.0f, 100.0f});
    }
    const k220::MeasDefinition& Def() const { return m_Def; }

private:
    template <typename T> Image& Put(uint32_t at, const T& v) {
        m_Def.Set<T>(at, v);
        return *this;
    }
    k220::MeasDefinition m_Def;
};

const k220::PhysicalUnit kMmPerS{36, 5, 5, {}, 0};
const k220::PhysicalUnit kG{36, 8, 4, {}, 0};
const k220::PhysicalUnit kMicrometre{36, 2, 6, {}, 0};
const k220::PhysicalUnit kPascal{36, 20, 4, {}, 0};
const k220::PhysicalUnit kMillivolt{36, 12, 5, {}, 0};
const k220::PhysicalUnit kRpm{36, 14, 4, {}, 0};

bool Online(int32_t instrument) {
    return instrument == 7;
}

k220::PhysicalUnit U1(const CDataCell* c, int32_t instrument) {
    return Online(instrument) ? c->GetUnit() : c->GetViewUnit(true);
}

// The Smax block: samples counted from the unclamped maximum, the given rate kept below 100000.
Image SmaxImage(const CDataCell* c, int32_t instrument, int32_t dataType) {
    const float fmax = c->GetFreqMax();
    const float rate = c->GetSamplingFreq();
    Image image(dataType, 84, 84);
    image.b(24, 0).b(25, 1).i(28, SamplesForDuration(fmax, c->GetDuration(), rate)).b(32, 1);
    image.u(36, U1(c, instrument)).i(88, 1).f(96, std::min(fmax, 12800.0f));
    if (rate > 0.0f && rate < 100000.0f)
        image.f(92, rate);
    return image;
}

struct KindCase {
    const char* cell;
    // Before the run: values that make the two instruments differ or move fields off their
    // defaults (undone afterwards).
    std::function<void(CDataCell*)> prepare;
    std::function<Image(const CDataCell*, int32_t)> image;
    // The settings' detection code, 0 when the kind sets none: the acceleration cells take the
    // "DetectType_Acc" setting 3 (peak-to-peak, code 2), amplitude and phase its default 1 (RMS).
    int32_t amplitude;
    // The instruments of the two that accept the kind.
    std::vector<int32_t> instruments = {2, 7};
};

} // namespace

TEST(Definitions, WholeImagesOnZemo4ProAndT516) {
    auto acc = [](CDataCell* c) { c->SetUnit(k220::UnitMPerS2); };
    const KindCase cases[] = {
        {"T1", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(1, 88, 88)
                 .f(24, c->GetFreqMin())
                 .b(40, 1)
                 .u(44, U1(c, in))
                 .i(92, 1)
                 .f(100, c->GetFreqMax())
                 .i(36, SamplesForDuration(c->GetFreqMax(), c->GetDuration(), 0.0))
                 .i(20, 0);
         },
         0},
        {"T4", [](CDataCell* c) { c->SetUnit(k220::UnitVolt); },
         [](const CDataCell* c, int32_t in) { return Image(15, 56, 56).b(21, 1).u(24, U1(c, in)).i(68, 1); },
         0},
        {"Speed-3", [](CDataCell* c) { c->SetUnit(k220::UnitHz); },
         [](const CDataCell* c, int32_t in) {
             return Image(6, 56, 56).b(20, Online(in) ? 3 : 0).b(21, 1).u(24, U1(c, in)).i(68, 1);
         },
         0},
        {"T7", acc,
         [](const CDataCell* c, int32_t in) {
             k220::PhysicalUnit unit = U1(c, in);
             if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(c->GetUnit()))
                 unit = GetCellDisplayUnit(c);
             return Image(4, 124, 124)
                 .f(20, c->GetFreqMin())
                 .f(24, 1600.0f)
                 .i(32, 1600)
                 .b(36, 1)
                 .w(40, 0)
                 .u(60, unit)
                 .f(104, 6400.0f)
                 .b(109, 1)
                 .w(112, 0)
                 .i(132, 1);
         },
         2},
        {"T9", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(2, 76, 76)
                 .f(20, c->GetFreqMin())
                 .i(32, SamplesForDuration(c->GetFreqMax(), c->GetDuration(), 0.0))
                 .b(36, 1)
                 .u(40, U1(c, in))
                 .i(80, 1)
                 .f(88, c->GetFreqMax());
         },
         0},
        {"T13", [](CDataCell* c) { c->SetUnit(k220::UnitMPerS2), c->SetResolutionFactor(8); },
         [](const CDataCell* c, int32_t in) {
             return Image(9, 72, 72)
                 .i(20, 3)
                 .b(25, 1)
                 .i(28, 8)
                 .b(32, 0)
                 .b(33, 10)
                 .u(36, Online(in) ? c->GetUnit() : c->GetViewUnit(true))
                 .i(76, 1)
                 .i(80, Online(in) ? 4 : 8)
                 .f(84, c->GetTrackFreqMax());
         },
         2},
        {"T14", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(10, 96, 96)
                 .i(20, 3)
                 .b(25, 1)
                 .u(28, U1(c, in))
                 .i(72, 1)
                 .f(76, 1.0f)
                 .i(80, c->GetResolutionFactor())
                 .f(104, c->GetTrackFreqMax());
         },
         3},
        {"2D-T34", acc,
         [](const CDataCell* c, int32_t in) {
             const float fmax = c->GetFreqMax();
             return Image(33, 84, 84)
                 .b(24, 0)
                 .b(25, 1)
                 .i(28, SamplesForDuration(fmax, c->GetDuration(), fmax <= 102400 ? 0.0 : 65536.0))
                 .b(32, 1)
                 .u(36, Online(in) ? c->GetUnit() : c->GetViewUnit(true))
                 .i(88, 1)
                 .f(96, std::min(fmax, 12800.0f));
         },
         0},
        {"T29", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(29, 92, 92)
                 .b(21, 1)
                 .u(24, U1(c, in))
                 .i(64, 400)
                 .f(68, SnapMaxOrder(c->GetOrders()))
                 .f(72, c->GetFreqMax())
                 .i(76, 256)
                 .i(80, 1)
                 .w(84, 0);
         },
         2},
        {"T33", nullptr,
         [](const CDataCell*, int32_t) { return Image(20, 68, 68).i(40, 1).u(44, kPascal).i(80, 1); }, 0},
        {"T23", nullptr,
         [](const CDataCell* c, int32_t) {
             return Image(23, 28, 28)
                 .i(24, 5)
                 .f(28, 10.0f)
                 .f(32, float(const_cast<CDataCell*>(c)->GetLimitLevel()))
                 .f(36, 500.0f)
                 .f(40, float(const_cast<CDataCell*>(c)->GetLimitLevelAcc()));
         },
         0},
        {"T2", acc,
         [](const CDataCell* c, int32_t in) {
             int32_t detect = 0;
             MapCellDetectCode(c->GetEnvDetectType(), detect);
             const float fmax = c->GetEnvFreqMax();
             const int32_t component = c->GetSignalComponent();
             return Image(12, 80, 80)
                 .i(20, detect)
                 .f(24, c->GetEnvFreqMin())
                 .f(28, fmax)
                 .i(36, SamplesForDuration(fmax, c->GetDuration(), k220::SampleRateForBand(fmax, 0.0)))
                 .u(40, U1(c, in))
                 .b(76, 1)
                 .i(88, 1)
                 .i(92, component == 1 || component == 2 ? component : 0);
         },
         0},
        {"T8", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(13, 96, 96)
                 .f(20, c->GetEnvFreqMin())
                 .f(24, c->GetEnvFreqMax())
                 .f(32, float(SnapToFrequencyGrid(c->GetBandRange())))
                 .i(40, mapping::SnapLines(c->GetLines()))
                 .w(44, 0)
                 .u(64, U1(c, in))
                 .b(100, 1)
                 .b(101, QuantiseOverlap(c->GetOverlap()))
                 .i(108, 1);
         },
         2},
        {"T10", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(14, 56, 56)
                 .f(20, c->GetEnvFreqMin())
                 .f(24, c->GetEnvFreqMax())
                 .i(32, SamplesForDuration(c->GetEnvFreqMax(), c->GetDuration(), 0.0))
                 .u(36, U1(c, in));
         },
         0},
        {"2D-T12", [](CDataCell* c) { c->SetUnit(k220::UnitMillimetre); },
         [](const CDataCell* c, int32_t in) {
             const float fmax = c->GetFreqMax();
             const float rate = c->GetSamplingFreq();
             Image image(3, 76, 76);
             image.b(24, 0).b(25, 1).i(28, SamplesForDuration(fmax, c->GetDuration(), rate)).b(32, 1);
             image.u(36, U1(c, in)).i(80, 1).f(88, std::min(fmax, 12800.0f));
             if (rate > 0.0f && rate < 100000.0f)
                 image.f(84, rate);
             return image;
         },
         0},
        {"2D-T17", nullptr,
         [](const CDataCell* c, int32_t) {
             return Image(16, 48, 48).b(20, 0).b(21, 1).b(22, 1).u(24, c->GetUnit()).i(60, 1);
         },
         0},
        {"2D-T18", nullptr,
         [](const CDataCell* c, int32_t) {
             const double v = c->GetFrequencyValue();
             const int32_t code = c->GetResolutionCode();
             return Image(24, 40, 40)
                 .b(20, 0)
                 .b(21, 1)
                 .b(22, 1)
                 .b(23, code >= 1 && code <= 5 ? code - 1 : 0)
                 .d(24, v > 0 ? v : 0.0)
                 .i(32, 1)
                 .f(36, v < 0 ? float(-v) : 1.0f)
                 .i(40, c->GetResolutionFactor())
                 .f(48, std::min(c->GetTrackFreqMax(), 6400.0f));
         },
         0},
        {"2D-T27", acc,
         [](const CDataCell* c, int32_t in) {
             const int32_t set = c->GetOrderSet();
             return Image(28, 68, 68)
                 .b(20, 0)
                 .b(21, 1)
                 .b(22, 1)
                 .i(24, 8)
                 .b(28, set == 1 || set == 3 ? 1 : 0)
                 .b(29, set <= 2 ? 5 : 10)
                 .u(32, U1(c, in))
                 .i(72, 1)
                 .i(76, 4)
                 .f(80, std::min(c->GetTrackFreqMax(), 6400.0f));
         },
         2},
        {"T47", acc,
         [](const CDataCell* c, int32_t in) {
             k220::PhysicalUnit unit = U1(c, in);
             if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(c->GetUnit()))
                 unit = GetCellDisplayUnit(c);
             return Image(22, 84, 84)
                 .f(20, c->GetFreqMin())
                 .f(24, mapping::SnapRange(c->GetBandRange()))
                 .i(32, mapping::SnapLines(c->GetLines()))
                 .b(36, 1)
                 .b(37, QuantiseOverlap(c->GetOverlap()))
                 .w(40, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .u(60, unit)
                 .i(96, 1);
         },
         2},
        {"T48", acc,
         [](const CDataCell* c, int32_t) {
             return Image(53, 60, 60)
                 .f(20, c->GetVfdFreqMin())
                 .f(24, c->GetVfdFreqMax())
                 .u(32, c->GetUnit())
                 .i(72, 1);
         },
         0},
        {"T26", nullptr, [](const CDataCell*, int32_t) { return Image::Kept(27); }, 0},
        {"2D-T5", acc, [](const CDataCell* c, int32_t in) { return SmaxImage(c, in, 17); }, 0},
        {"T30", nullptr,
         [](const CDataCell* c, int32_t) {
             static const int32_t ranges[] = {-1, 1, 0, 4, 3, 2, 5, 6, 7, 8};
             return Image(19, 68, 68)
                 .i(24, c->GetOctaveResolution() - 1)
                 .i(28, ranges[c->GetOctaveRange()])
                 .i(32, c->GetFreqWeighting())
                 .i(36, c->GetOctaveAverageType() == 1 ? 0 : 1)
                 .i(40, 1)
                 .u(44, c->GetUnit())
                 .i(80, 1);
         },
         0},
        {"T49", acc,
         [](const CDataCell* c, int32_t in) {
             k220::PhysicalUnit unit = U1(c, in);
             if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(c->GetUnit()))
                 unit = GetCellDisplayUnit(c);
             return Image(54, 124, 124)
                 .f(20, c->GetFreqMin())
                 .f(24, mapping::SnapRange(c->GetBandRange()))
                 .i(32, mapping::SnapLines(c->GetLines()))
                 .b(36, 1)
                 .w(40, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .u(60, unit)
                 .f(104, 6400.0f)
                 .b(109, 1)
                 .w(112, 0)
                 .i(132, 1);
         },
         2},
        {"2D-T50", acc,
         [](const CDataCell* c, int32_t in) {
             k220::PhysicalUnit unit = U1(c, in);
             if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(c->GetUnit()))
                 unit = GetCellDisplayUnit(c);
             return Image(4, 124, 124)
                 .f(20, c->GetFreqMin())
                 .f(24, mapping::SnapRange(c->GetBandRange()))
                 .b(28, 0)
                 .i(32, mapping::SnapLines(c->GetLines()))
                 .b(36, 1)
                 .w(40, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .u(60, unit)
                 .f(104, 6400.0f)
                 .b(108, 1)
                 .b(109, 1)
                 .w(112, MakeWindowDefinition(c->GetWindowType(1)).code)
                 .i(132, 1);
         },
         2},
        {"T36", acc,
         [](const CDataCell* c, int32_t in) {
             k220::PhysicalUnit unit = U1(c, in);
             if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(c->GetUnit()))
                 unit = GetCellDisplayUnit(c);
             return Image(35, 124, 124)
                 .f(20, c->GetFreqMin())
                 .f(24, mapping::SnapRange(c->GetBandRange()))
                 .i(32, mapping::SnapLines(c->GetLines()))
                 .b(36, 1)
                 .w(40, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .u(60, unit)
                 .f(104, 6400.0f)
                 .b(109, 1)
                 .w(112, 0)
                 .i(132, 1)
                 .i(384, 4)
                 .i(392, c->GetAccumDuration());
         },
         2},
        {"T39", [](CDataCell* c) { c->SetUnit(k220::UnitMPerS2), c->SetResolutionFactor(8); },
         [](const CDataCell* c, int32_t in) {
             const int32_t set = c->GetOrderSet();
             return Image(35, 72, 72)
                 .i(20, 3)
                 .b(25, 1)
                 .i(28, 8)
                 .b(32, set == 1 || set == 3 ? 1 : 0)
                 .b(33, set <= 2 ? 5 : 10)
                 .u(36, Online(in) ? c->GetUnit() : c->GetViewUnit(true))
                 .i(76, 1)
                 .i(80, Online(in) ? 4 : 8)
                 .f(84, std::min(c->GetTrackFreqMax(), 6400.0f))
                 .i(384, 9)
                 .i(392, c->GetAccumDuration());
         },
         2},
        {"Dens-10", acc,
         [](const CDataCell* c, int32_t in) {
             int32_t detect = 0;
             MapCellDetectCode(c->GetDetectType(), detect);
             return Image(34, 88, 88)
                 .i(20, detect)
                 .f(24, c->GetFreqMin())
                 .b(40, 1)
                 .u(44, U1(c, in))
                 .i(92, 1)
                 .f(100, c->GetFreqMax())
                 .i(36, SamplesForDuration(c->GetFreqMax(), c->GetDuration(), c->GetSamplingFreq()))
                 .i(384, 1)
                 .i(392, 3600)
                 .i(396, 10)
                 .i(400, 20);
         },
         0},
        {"T44", acc,
         [](const CDataCell* c, int32_t in) {
             int32_t count = 2;
             const double n = double(int64_t(c->GetDuration() * c->GetVornicFs()));
             while (count < n && count < 16777216)
                 count *= 2;
             return Image(47, 60, 60)
                 .f(20, c->GetEnvFreqMin())
                 .f(24, c->GetVornicFs())
                 .i(32, count)
                 .u(36, U1(c, in));
         },
         0},
        {"T45", acc,
         [](const CDataCell* c, int32_t) {
             return Image(49, 88, 88)
                 .f(20, c->GetEnvFreqMin())
                 .f(24, c->GetVornicFs())
                 .u(32, c->GetUnit())
                 .i(68, mapping::SnapLines(c->GetLines()))
                 .b(72, QuantiseOverlap(c->GetOverlap()))
                 .w(76, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .i(100, 1);
         },
         0},
        {"T3", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(1, 88, 88)
                 .i(8, 1000)
                 .f(24, 10.0f)
                 .i(36, 4096)
                 .b(40, 1)
                 .u(44, U1(c, in))
                 .i(92, 1)
                 .f(100, 1000.0f);
         },
         0},
        {"T37", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(35, 96, 96)
                 .f(20, c->GetEnvFreqMin())
                 .f(24, c->GetEnvFreqMax())
                 .f(32, float(SnapToFrequencyGrid(c->GetBandRange())))
                 .i(40, mapping::SnapLines(c->GetLines()))
                 .w(44, 0)
                 .u(64, U1(c, in))
                 .b(100, 1)
                 .i(108, 1)
                 .i(384, 13)
                 .i(392, c->GetAccumDuration());
         },
         2},
        {"T38", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(35, 92, 92)
                 .b(21, 1)
                 .u(24, U1(c, in))
                 .i(64, std::min(mapping::SnapLines(c->GetLines()), 25600))
                 .f(68, SnapMaxOrder(c->GetOrders()))
                 .f(72, c->GetFreqMax())
                 .i(76, 256)
                 .i(80, 1)
                 .w(84, 0)
                 .i(384, 29)
                 .i(392, c->GetAccumDuration());
         },
         2},
        {"T40", acc,
         [](const CDataCell* c, int32_t in) {
             int32_t detect = 0;
             MapCellDetectCode(c->GetEnvDetectType(), detect);
             const float fmax = c->GetEnvFreqMax();
             const int32_t component = c->GetSignalComponent();
             return Image(34, 80, 80)
                 .i(20, detect)
                 .f(24, c->GetEnvFreqMin())
                 .f(28, fmax)
                 .i(36, SamplesForDuration(fmax, c->GetDuration(), k220::SampleRateForBand(fmax, 0.0)))
                 .u(40, U1(c, in))
                 .b(76, 1)
                 .i(88, 1)
                 .i(92, component == 1 || component == 2 ? component : 0)
                 .i(384, 12)
                 .i(392, c->GetAccumDuration())
                 .i(396, c->GetDensInterval())
                 .i(400, c->GetDensBandsPerInterval());
         },
         0},
        {"T41", [](CDataCell* c) { c->SetSpeedChannel(2); },
         [](const CDataCell* c, int32_t in) {
             return Image(34, 56, 56)
                 .b(20, Online(in) ? 2 : 0)
                 .b(21, 1)
                 .u(24, U1(c, in))
                 .i(68, 1)
                 .i(384, 6)
                 .i(392, c->GetAccumDuration())
                 .i(396, c->GetDensInterval())
                 .i(400, c->GetDensBandsPerInterval());
         },
         0},
        {"T43", [](CDataCell* c) { c->SetUnit(k220::UnitVolt); },
         [](const CDataCell* c, int32_t in) {
             return Image(34, 56, 56)
                 .b(21, 1)
                 .u(24, U1(c, in))
                 .i(68, 1)
                 .i(384, 15)
                 .i(392, c->GetAccumDuration())
                 .i(396, c->GetDensInterval())
                 .i(400, c->GetDensBandsPerInterval());
         },
         0},
        // The recording's block has no size and covers offsets 16 to 91; the T516 refuses it.
        {"T16",
         [](CDataCell* c) {
             // Off the defaults: another rate, the DC enable of channel 3 and the AC enable of
             // channel 4 (which the Zemo4 Pro keeps).
             c->SetRecordFs(32768);
             CDataCell::SetChannelFlag(c, 2, 2, true);
             CDataCell::SetChannelFlag(c, 3, 1, true);
         },
         [](const CDataCell* c, int32_t) {
             MeasParamBlock block{};
             c->GetMeasParamBlock(block);
             Image image(25, 0, 76);
             image.i(20, 40).i(24, c->GetRecordFs()).i(28, 1).i(32, 4).i(36, 4).i(40, 1);
             for (uint32_t ch = 0; ch < 4; ++ch)
                 image.b(44 + ch, block[4 + 2 * ch]).b(48 + ch, block[5 + 2 * ch]);
             // The point's sensor on channel 0 is AC-coupled, as a new point's first sensor is:
             // only its AC enable is turned on.
             ChannelSensorRec sensor;
             EXPECT_TRUE(c->GetMeasPoint()->GetChannelSensor(1, sensor));
             EXPECT_EQ(sensor.Channel, 0);
             EXPECT_EQ(sensor.Sensor.Input, 1);
             image.b(44, 1);
             return image.f(64, float(double(c->GetDuration()) / 60.0)).f(72, 1.0f);
         },
         0,
         {2}},
        // Only the online units take binary inputs.
        {"T20",
         [](CDataCell* c) { c->SetBinaryInput(5); },
         [](const CDataCell* c, int32_t) { return Image(18, 8, 8).b(20, c->GetBinaryInput()); },
         0,
         {7}},
        {"2D-T42", acc,
         [](const CDataCell* c, int32_t in) {
             return SmaxImage(c, in, 34)
                 .i(384, 17)
                 .i(392, c->GetAccumDuration())
                 .i(396, c->GetDensInterval())
                 .i(400, c->GetDensBandsPerInterval());
         },
         0},
        // No defaults: every field the response does not name keeps the caller's value.
        {"2D-T22",
         [](CDataCell* c) {
             c->SetFrfResultType(3);
             c->SetWindowType(5, 0);
             c->SetWindowType(1, 1);
             c->SetOverlap(60.0f);
             c->SetLines(3000);
             c->SetBandRange(1000.0f);
         },
         [](const CDataCell* c, int32_t) {
             static const int32_t results[] = {0, 0, 1, 2, 3};
             const int32_t result = c->GetFrfResultType();
             const int32_t averages = c->GetAveragesCount();
             return Image::Kept(11)
                 .b(20, 0)
                 .b(21, 1)
                 .f(24, float(SnapToFrequencyGrid(c->GetBandRange())))
                 .i(28, mapping::SnapLines(c->GetLines()))
                 .b(32, averages > 0 ? std::min(averages, 255) : 1)
                 .b(33, QuantiseOverlap(c->GetOverlap()))
                 .i(36, result >= 0 && result <= 4 ? results[result] : 0)
                 .w(40, MakeWindowDefinition(c->GetWindowType(0)).code)
                 .w(60, MakeWindowDefinition(c->GetWindowType(1)).code)
                 .i(80, averages > 0 ? averages : 1);
         },
         0},
        {"Vornic-10", acc,
         [](const CDataCell* c, int32_t in) {
             return Image(7, 60, 60).f(20, c->GetFreqMin()).f(24, 1024.0f).i(32, 16384).u(36, U1(c, in));
         },
         0},
    };
    Plant& plant = Plant::Get();
    for (const KindCase& k : cases) {
        CDataCell* cell = plant.Cell(QString::fromLatin1(k.cell));
        ASSERT_NE(cell, nullptr) << k.cell;
        MeasParamBlock saved{};
        ASSERT_TRUE(cell->GetMeasParamBlock(saved));
        if (k.prepare)
            k.prepare(cell);
        for (int32_t instrument : k.instruments) {
            SCOPED_TRACE(::testing::Message() << k.cell << " on " << instrument);
            k220::MeasSetupSection2 settings = Plant::FreshSettings();
            TransferMessageList messages;
            ASSERT_TRUE(BuildMeasDefinition(cell, settings, instrument, messages));
            const k220::MeasDefinition expected = k.image(cell, instrument).Def();
            for (uint32_t at = 0; at < k220::MeasDefinitionSize; ++at)
                EXPECT_EQ(int(settings.params.bytes[at]), int(expected.bytes[at])) << "byte " << at;
            EXPECT_EQ(settings.settings.s12, uint32_t(k.amplitude)) << "amplitude detection";
        }
        cell->SetMeasParamBlock(saved);
    }
}
