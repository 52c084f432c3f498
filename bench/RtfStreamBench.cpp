// Loading a rich text box: (a) StreamRtfIn of a 2 MB RTF (10,000 paragraphs of mixed runs in
// four faces, sizes and colours, with letters outside ASCII) into a QTextEdit; (b) setHtml of
// the same document as HTML into the document of another QTextEdit. Each is the median of 5
// runs, run alternately; thread CPU time, so other load on the machine does not count.
// Counters: rtf_ms, html_ms, rtf_mb and their ratio (goal: at most 3).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "core/gui/RtfText.h"
#include "dialogs/RichEditDlg.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

constexpr int kParagraphs = 10000;
constexpr int kRuns = 5;

// The document both forms are made from.
void FillDocument(QTextDocument& document) {
    const QString faces[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans"};
    const QColor colors[] = {QColor(0, 0, 0), QColor(200, 0, 0), QColor(0, 120, 0), QColor(0, 0, 180)};
    const QString words[] = {QStringLiteral("Bearing outer race "), QStringLiteral("vibration velocity "),
                             QStringLiteral("Ložisko č. %1 "), QStringLiteral("gear mesh at 44.22 x n ")};
    QTextCursor cursor(&document);
    for (int p = 0; p < kParagraphs; ++p) {
        if (p > 0)
            cursor.insertBlock();
        for (int r = 0; r < 5; ++r) {
            const int k = (p + r) % 4;
            QTextCharFormat format;
            format.setFontFamilies({faces[k]});
            format.setFontPointSize(8 + 2 * ((p + 3 * r) % 4));
            format.setForeground(colors[(p * 3 + r) % 4]);
            format.setFontWeight(r % 2 ? QFont::Bold : QFont::Normal);
            format.setFontItalic(r == 2);
            format.setFontUnderline(r == 4 && p % 3 == 0);
            const QString& word = words[(k + r) % 4];
            cursor.insertText((word.contains(QLatin1String("%1")) ? word.arg(p) : word) + QString::number(r),
                              format);
        }
    }
}

double Ms(double seconds) {
    return seconds * 1000;
}

double LoadRtf(const QString& rtf) {
    QTextEdit edit;
    edit.resize(640, 480);
    const double start = benchtime::ThreadCpuSeconds();
    StreamRtfIn(&edit, rtf);
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(edit.document()->characterCount());
    return Ms(end - start);
}

double LoadHtml(const QString& html) {
    QTextEdit edit;
    edit.resize(640, 480);
    const double start = benchtime::ThreadCpuSeconds();
    edit.document()->setHtml(html);
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(edit.document()->characterCount());
    return Ms(end - start);
}

void BM_StreamRtfInAgainstSetHtml(benchmark::State& state) {
    QTextDocument document;
    FillDocument(document);
    const QByteArray bytes = WriteRtf(document);
    const QString rtf = QString::fromLatin1(bytes);
    const QString html = document.toHtml();
    // The two forms hold the same text.
    QTextEdit check;
    StreamRtfIn(&check, rtf);
    if (check.toPlainText() != document.toPlainText()) {
        state.SkipWithError("the RTF does not give the document back");
        return;
    }
    LoadRtf(rtf);
    LoadHtml(html);
    for (auto _ : state) {
        std::vector<double> rtfMs, htmlMs;
        for (int i = 0; i < kRuns; ++i) {
            rtfMs.push_back(LoadRtf(rtf));
            htmlMs.push_back(LoadHtml(html));
        }
        const double a = benchtime::Median(rtfMs), b = benchtime::Median(htmlMs);
        state.SetIterationTime(a / 1000);
        state.counters["rtf_ms"] = a;
        state.counters["html_ms"] = b;
        state.counters["rtf_mb"] = bytes.size() / 1e6;
        state.counters["ratio"] = a / b;
    }
}
BENCHMARK(BM_StreamRtfInAgainstSetHtml)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
