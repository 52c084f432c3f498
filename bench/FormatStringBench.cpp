// A typical log line through FormatString against the C library's snprintf turned into a
// QString, and against QString::arg.
#include "core/FormatString.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const QString kName = QStringLiteral("Pump 3 / motor bearing DE");
}

static void BM_Baseline_SnprintfToQString(benchmark::State& state) {
    // Converted once outside the loop, so the baseline does not pay for the UTF-8 form of the
    // name.
    const QByteArray name = kName.toUtf8();
    for (auto _ : state) {
        char buf[256];
        // snprintf returns the length written, which spares fromUtf8 a search for the end. The
        // text is far shorter than the buffer.
        const int n = std::snprintf(buf, sizeof(buf), "%s: %d values, %.2f mm/s, 0x%08X", name.constData(),
                                    4096, 3.14159, 0xBEEFu);
        benchmark::DoNotOptimize(QString::fromUtf8(buf, n));
    }
}
BENCHMARK(BM_Baseline_SnprintfToQString);

static void BM_QStringArg(benchmark::State& state) {
    // Each arg call fills the lowest place marker left and returns a new string. The last one pads
    // to eight digits with zeros, giving 0x0000beef.
    for (auto _ : state)
        benchmark::DoNotOptimize(QStringLiteral("%1: %2 values, %3 mm/s, 0x%4")
                                     .arg(kName)
                                     .arg(4096)
                                     .arg(3.14159, 0, 'f', 2)
                                     .arg(0xBEEFu, 8, 16, QChar(u'0')));
}
BENCHMARK(BM_QStringArg);

static void BM_FormatString(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FormatString("%s: %d values, %.2f mm/s, 0x%08X", kName, 4096, 3.14159, 0xBEEFu));
}
BENCHMARK(BM_FormatString);

static void BM_FormatStdString(benchmark::State& state) {
    // The std::string is made before the loop, so only the formatting is measured.
    const std::string name = kName.toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FormatStdString("%s: %d values, %.2f mm/s, 0x%08X", name, 4096, 3.14159, 0xBEEFu));
}
BENCHMARK(BM_FormatStdString);
