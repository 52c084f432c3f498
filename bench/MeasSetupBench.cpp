// Writing and reading 20,000 measurement setups (measuring points with a chain of two sections
// and a speed source, measurements with full sections) through a memory stream, against a
// baseline that moves the same bytes with StreamMem Write and Read of each field's width,
// without defaults or block bookkeeping; the ratios are reported as counters.
#include "BenchTiming.h"
#include "analyser/MeasSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace k220;

// The count is even, so the alternation in the fixture gives 10,000 setups of each kind.
constexpr int SetupCount = 20000;

using benchtime::Seconds;

// The number also goes into the second section's setting2, so the setups differ at the head and
// deep in the chain and are not one image repeated.
MeasSetup PointSetup(uint32_t number) {
    MeasSetup s;
    s.number = number;
    std::strcpy(s.name, "Motor DE horizontal");
    s.body.kind = MeasPoint;
    MeasSetupSection1& p = s.body.point;
    std::strcpy(p.channelSetups[0].name, "Accelerometer 100 mV/g");
    auto spectrum = std::make_unique<SpeedSourceSpectrumParam>();
    spectrum->channel = 1;
    p.speedSource = std::move(spectrum);
    // The chain has to be lengthened before p.next is dereferenced below. A length of 2 means p
    // itself and the one section behind it.
    SetSection1ChainLength(p, 2);
    p.next->setting2 = number;
    p.bumpTest = std::make_unique<BumpTestRecord>();
    return s;
}

MeasSetup MeasurementSetup(uint32_t number) {
    MeasSetup s;
    s.number = number;
    std::strcpy(s.name, "Velocity 10-1000 Hz");
    s.body.kind = Measurement;
    MeasSetupSection2& m = s.body.measurement;
    m.params = DefaultSpectrumDefinition();
    m.settings.items = {1, 2, 3, 4};
    m.optionFlag = 1;
    m.hasExtension = 1;
    m.extension.listA = {1.0, 2.0, 3.0};
    m.extension.listB = {4.0};
    // The stamp is filled first because stampA and stampB are then built as copies of it; built
    // earlier, they would hold a record that was not yet filled in.
    FillStampedRecord(m.stamp, platform::TicksToFileTime(number), 1.0, 2.0, 3.0, 4.0, 1);
    m.stampA = std::make_unique<StampedRecord>(m.stamp);
    m.stampB = std::make_unique<StampedRecord>(m.stamp);
    auto dc = std::make_unique<SpeedSourceDcParam>();
    dc->channel = 2;
    m.speedSource = std::move(dc);
    // The flag and the list are set together; the two entries keep their default contents.
    s.hasList = 1;
    s.list.items.resize(2);
    return s;
}

// A memory stream that notes the width of every write, so that the baseline moves the same
// fields.
class WidthRecorder : public StreamMem {
public:
    // The override sees the fields because WriteMeasSetup writes through the virtual Write. The
    // width is noted in call order before the bytes are passed on, and the baselines depend on
    // that order when they walk the image.
    bool Write(const void* source, uint32_t n) override {
        widths.push_back(n);
        return StreamMem::Write(source, n);
    }
    std::vector<uint32_t> widths;
};

// Everything both benchmarks share: the setups, their serialised bytes, and the widths of the
// writes that made those bytes, in the same order.
struct Fixture {
    std::vector<MeasSetup> setups;
    std::vector<uint8_t> image;
    std::vector<uint32_t> widths;

    Fixture() {
        setups.reserve(SetupCount);
        uint64_t size = 0;
        for (int i = 0; i < SetupCount; ++i) {
            setups.push_back(i % 2 == 0 ? PointSetup(uint32_t(i)) : MeasurementSetup(uint32_t(i)));
            // The sizes are summed first because the stream is attached to a buffer that must
            // already have its full length. Attach takes a 32-bit length, so the total has to stay
            // below 4 GiB if the count is raised.
            size += MeasSetupSize(setups.back());
        }
        image.resize(size);
        WidthRecorder recorder;
        recorder.Attach(image.data(), uint32_t(image.size()));
        for (const MeasSetup& s : setups)
            WriteMeasSetup(s, recorder);
        widths = std::move(recorder.widths);
    }
};

// The fixture is built on the first call and then kept, so its construction runs outside both
// timing loops. It is const because the two benchmarks share it.
const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void BM_WriteMeasSetups(benchmark::State& state) {
    const Fixture& f = Data();
    std::vector<uint8_t> out(f.image.size());
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // A new stream is attached in each iteration, so writing starts at the beginning of the
        // buffer again. Its setup counts in the timed part, as it does for the plain stream.
        StreamMem mem;
        mem.Attach(out.data(), uint32_t(out.size()));
        for (const MeasSetup& s : f.setups)
            benchmark::DoNotOptimize(WriteMeasSetup(s, mem));
        auto t1 = Clock::now();
        StreamMem plain;
        plain.Attach(out.data(), uint32_t(out.size()));
        const uint8_t* from = f.image.data();
        // Both pointers move by the recorded widths: widths of 4, 2 and 8 would take the bytes at
        // offsets 0, 4 and 6.
        for (const uint32_t w : f.widths) {
            benchmark::DoNotOptimize(plain.Write(from, w));
            from += w;
        }
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        // Only the setup writer's time is reported as the iteration time; the baseline's goes into
        // the counter alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    // This is a ratio of summed times, so a slow iteration weighs in fully: 2, 2 and 5 ms against
    // 1, 1 and 1 ms gives 3, where medians would give 2.
    state.counters["ratio_to_field_writes"] = ours / baseline;
    state.SetBytesProcessed(int64_t(state.iterations() * f.image.size()));
}
BENCHMARK(BM_WriteMeasSetups)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadMeasSetups(benchmark::State& state) {
    const Fixture& f = Data();
    // The stream reads from a copy, so the shared const image is not handed to it.
    std::vector<uint8_t> in(f.image);
    std::vector<uint8_t> sink(f.image.size());
    double ours = 0, baseline = 0;
    // One object takes every read. As the kinds alternate, each read meets the state left by a
    // setup of the other kind, and the cost of replacing that state is part of the measurement.
    MeasSetup setup;
    for (auto _ : state) {
        auto t0 = Clock::now();
        StreamMem mem;
        mem.Attach(in.data(), uint32_t(in.size()));
        for (int i = 0; i < SetupCount; ++i) {
            benchmark::DoNotOptimize(ReadMeasSetup(setup, mem));
            benchmark::DoNotOptimize(setup.number);
        }
        auto t1 = Clock::now();
        StreamMem plain;
        plain.Attach(in.data(), uint32_t(in.size()));
        uint8_t* to = sink.data();
        for (const uint32_t w : f.widths) {
            benchmark::DoNotOptimize(plain.Read(to, w));
            to += w;
        }
        benchmark::DoNotOptimize(sink.data());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_field_reads"] = ours / baseline;
    state.SetBytesProcessed(int64_t(state.iterations() * f.image.size()));
}
BENCHMARK(BM_ReadMeasSetups)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
