// The axis notes a repaint computes after a range change, on a 1920-px axis: a horizontal and a
// vertical value axis, a horizontal logarithmic axis and a time axis, each after its SetRange.
// The baseline formats as many values as those four calculations left notes with FormatString
// into a vector, in the same run. Medians of 9 runs of 200 repaints. Counters: notes_ms,
// format_ms, notes (per repaint) and ratio = notes / format (goal: at most 3).
#include "BenchTiming.h"
#include "core/FormatString.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/LogarithmTransform.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <vector>

namespace {

constexpr int kRepaints = 200;
constexpr int kRuns = 9;
constexpr int kPixels = 1920;
using Clock = std::chrono::steady_clock;

void BM_AxisNotes(benchmark::State& state) {
    const QSize charSize(7, 13);
    const double day = 86400000.0;
    const double start = 9.0e11;
    std::unique_ptr<ITransform> horizontal, vertical, logarithmic, time;
    AxisNoteList horizontalNotes, verticalNotes, logNotes, timeNotes;
    CAxisNotes horizontalAxis, verticalAxis, logAxis, timeAxis;
    int notesPerRepaint = 0;

    const auto repaint = [&](int i) {
        // A slightly different range each time, as after a zoom or a pan.
        const double shift = i * 0.37;
        CreateAxisTransform(-12.5 + shift, 1234.5 + shift, 0, kPixels, horizontal, 1, 1);
        horizontalAxis.SetRange(-12.5 + shift, 1234.5 + shift, 0, charSize, horizontal.get());
        horizontalAxis.CalculateHorizontal(horizontalNotes, true);
        CreateAxisTransform(0.5 + shift, 87.25 + shift, kPixels, 0, vertical, 1, 1);
        verticalAxis.SetRange(0.5 + shift, 87.25 + shift, 0, charSize, vertical.get());
        verticalAxis.Calculate(verticalNotes, true);
        CreateAxisTransform(1 + shift, 100000, 0, kPixels, logarithmic, 2, 1);
        logAxis.SetRange(1 + shift, 100000, 0, charSize, logarithmic.get());
        logAxis.CalculateLogHorizontal(logNotes);
        CreateAxisTransform(start + shift * 1000, start + 2 * day, 0, kPixels, time, 1, 1);
        timeAxis.SetRange(start + shift * 1000, start + 2 * day, 0, charSize, time.get());
        int code = 0;
        benchmark::DoNotOptimize(timeAxis.CalculateTime(timeNotes, &code));
        return horizontalNotes.GetCount() + verticalNotes.GetCount() + logNotes.GetCount() +
               timeNotes.GetCount();
    };
    notesPerRepaint = repaint(0);

    const auto timeNotesRun = [&] {
        const auto t0 = Clock::now();
        int count = 0;
        for (int i = 0; i < kRepaints; ++i)
            count += repaint(i);
        benchmark::DoNotOptimize(count);
        return benchtime::Seconds(t0, Clock::now()) * 1000;
    };
    const auto timeFormatRun = [&] {
        const auto t0 = Clock::now();
        std::vector<QString> texts;
        for (int i = 0; i < kRepaints; ++i) {
            texts.clear();
            for (int k = 0; k < notesPerRepaint; ++k)
                texts.push_back(FormatString("%.*f", 1, 12.5 * k + i * 0.37));
            benchmark::DoNotOptimize(texts.data());
        }
        return benchtime::Seconds(t0, Clock::now()) * 1000;
    };
    timeNotesRun();
    timeFormatRun();
    for (auto _ : state) {
        std::vector<double> notesMs, formatMs;
        for (int i = 0; i < kRuns; ++i) {
            notesMs.push_back(timeNotesRun());
            formatMs.push_back(timeFormatRun());
        }
        const double notes = benchtime::Median(notesMs);
        const double format = benchtime::Median(formatMs);
        state.SetIterationTime(notes / 1000);
        state.counters["notes_ms"] = notes;
        state.counters["format_ms"] = format;
        state.counters["notes"] = notesPerRepaint;
        state.counters["ratio"] = notes / format;
    }
}
BENCHMARK(BM_AxisNotes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
