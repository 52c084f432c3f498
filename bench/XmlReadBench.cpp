// Reading a flat node of 1k, 10k and 100k items (ints, doubles and texts in turn) from its
// stored text, against QXmlStreamReader tokenising the same text in the same iterations
// (the two alternate which runs first). Each size reports the ratio of the medians, so the
// growth from size to size shows whether reading stays linear; once with the node's
// readers on the thread pool, as they run, and once all in the calling thread.
#include "BenchTiming.h"
#include "core/ParallelFor.h"
#include "core/XmlNode.h"

#include <benchmark/benchmark.h>

#include <QThreadPool>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class FlatNode : public XML_Node {
public:
    explicit FlatNode(int n) : XML_Node(QStringLiteral("FlatNode")), ints(n), doubles(n), texts(n) {
        for (int k = 0; k < n; ++k) {
            const QString name = QStringLiteral("Item%1").arg(k);
            switch (k % 3) {
            case 0:
                ints[k] = k * 7;
                AddItem(name, &ints[k], 4, XmlIntToText, XmlTextToInt);
                break;
            case 1:
                doubles[k] = k * 0.37;
                AddItem(name, &doubles[k], 8, XmlDoubleToText, XmlTextToDouble);
                break;
            default:
                texts[k] = QStringLiteral("text value %1").arg(k);
                AddItem(name, &texts[k], 0, XmlStringToText, XmlTextToString);
            }
        }
    }
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<QString> texts;
};

// Every token of the text, touching each element name and character run.
qsizetype StreamReadAll(const QString& text) {
    QXmlStreamReader reader(text);
    qsizetype seen = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            seen += reader.name().size();
            break;
        case QXmlStreamReader::Characters:
            seen += reader.text().size();
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? -1 : seen;
}

using benchtime::Seconds;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void ReadFlatNode(benchmark::State& state) {
    const int n = int(state.range(0));
    FlatNode source(n);
    const QString text = source.ToText();
    FlatNode target(n);
    std::fill(target.ints.begin(), target.ints.end(), 0);
    std::fill(target.doubles.begin(), target.doubles.end(), 0.0);
    std::fill(target.texts.begin(), target.texts.end(), QString());
    if (StreamReadAll(text) < 0) {
        state.SkipWithError("QXmlStreamReader rejects the node text");
        return;
    }
    std::vector<double> ours, stream;
    bool oursFirst = true;
    for (auto _ : state) {
        double node = 0, plain = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = Clock::now();
            if (oursFirst == (pass == 0)) {
                target.FromText(text);
                node = Seconds(t0, Clock::now());
            } else {
                benchmark::DoNotOptimize(StreamReadAll(text));
                plain = Seconds(t0, Clock::now());
            }
        }
        oursFirst = !oursFirst;
        ours.push_back(node);
        stream.push_back(plain);
        state.SetIterationTime(node);
    }
    if (target.ToText() != text)
        state.SkipWithError("the node read back differs from its source");
    const double medianOurs = Median(ours), medianStream = Median(stream);
    state.counters["ratio_to_QXmlStreamReader"] = medianOurs / medianStream;
    state.counters["node_ms"] = medianOurs * 1e3;
    state.counters["stream_ms"] = medianStream * 1e3;
    state.counters["node_ns_per_item"] = medianOurs * 1e9 / n;
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
void BM_ReadFlatNode(benchmark::State& state) {
    ReadFlatNode(state);
}
BENCHMARK(BM_ReadFlatNode)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with every reader in the calling thread: a node of many items hands its
// readers to the pool, QXmlStreamReader has only the one thread.
void BM_ReadFlatNodeOneThread(benchmark::State& state) {
    QThreadPool* pool = ParallelDefaultPool();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(0);
    ReadFlatNode(state);
    pool->setMaxThreadCount(threads);
}
BENCHMARK(BM_ReadFlatNodeOneThread)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
