// Opening a Data Viewer tab: a layout of 400 widgets (text, empty and date-time in turn) in 20
// horizontal layouts inside one vertical layout, on a 1600 x 1000 page, offscreen.
// (a) CreateDvTab, LoadFile and one grab of the page; (b) the same file parsed with jsoncpp,
// 400 bare QWidgets made at the same rectangles in a window of the same size, and one grab.
// Each is the median of 9 runs, run in turn, after one warm-up, in the thread's CPU time (the
// machine may be busy with other work). Counters: tab_ms, bare_ms and ratio = tab / bare
// (goal: at most 2.5).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"

#include "dataviewer/layout/DvTab.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 20;
constexpr int kColumns = 20;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kRuns = 9;
constexpr double kGoal = 2.5;

std::string LayoutText() {
    static const char* const kinds[] = {R"({"class": "graph_text", "text": "P)",
                                        R"({"class": "graph_empty", "text": "E)",
                                        R"({"class": "graph_date_time", "title": "T)"};
    std::ostringstream out;
    out << R"({"type": "layout", "name": "Bench", "version": "0.2", "graph_prop": {"border_size": 1},)"
        << R"( "content": [{"class": "layout_vertical", "spacing": 2, "content": [)";
    for (int r = 0; r < kRows; ++r) {
        out << (r ? "," : "") << R"({"class": "layout_horizontal", "spacing": 2, "content": [)";
        for (int c = 0; c < kColumns; ++c) {
            const int n = r * kColumns + c;
            out << (c ? "," : "") << kinds[n % 3] << n << R"("})";
        }
        out << "]}";
    }
    out << "]}]}";
    return out.str();
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QWidget window;
    CGraphPane* pane = nullptr;
    // The widgets' rectangles in the page, as the tab placed them.
    std::vector<QRect> rects;
    QRect page;
    bool ok = false;

    Fixture() {
        path = dir.filePath(QStringLiteral("bench.json"));
        QFile file(path);
        const std::string text = LayoutText();
        ok = file.open(QIODevice::WriteOnly) &&
             file.write(text.data(), qint64(text.size())) == qint64(text.size());
        file.close();
        window.resize(kWidth, kHeight + 40);
        pane = new CGraphPane(&window, nullptr, nullptr);
        pane->setGeometry(window.rect());
        window.show();
    }
};

void CollectRects(DVObject* node, QWidget* page, std::vector<QRect>& out) {
    std::vector<DVObject*> all;
    node->CollectDescendants(all);
    for (DVObject* n : all)
        if (n->IsGraph())
            if (auto* w = dynamic_cast<QWidget*>(n))
                out.push_back(QRect(w->mapTo(page, QPoint(0, 0)), w->size()));
}

double OpenTab(Fixture& f, bool keepRects) {
    const double start = benchtime::ThreadCpuSeconds();
    QString error;
    std::unique_ptr<CTab> tab(CreateDvTab(f.path, f.pane, error));
    auto* layoutTab = dynamic_cast<DvLayoutTab*>(tab.get());
    if (!layoutTab)
        return 0;
    layoutTab->LoadFile(f.path);
    const QPixmap picture = layoutTab->grab();
    const double ms = (benchtime::ThreadCpuSeconds() - start) * 1000;
    if (keepRects) {
        f.page = layoutTab->rect();
        f.rects.clear();
        if (layoutTab->GetRootElement())
            CollectRects(layoutTab->GetRootElement(), layoutTab, f.rects);
    }
    (void)picture;
    return ms;
}

double BareWidgets(Fixture& f) {
    const double start = benchtime::ThreadCpuSeconds();
    QFile file(f.path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // Kept past the time, as the tab keeps the document it shows until it closes.
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors);
    auto page = std::make_unique<QWidget>(f.pane->GetTabCtrl());
    page->setGeometry(f.page);
    for (const QRect& r : f.rects) {
        auto* w = new QWidget(page.get());
        w->setGeometry(r);
    }
    page->show();
    const QPixmap picture = page->grab();
    const double ms = (benchtime::ThreadCpuSeconds() - start) * 1000;
    (void)picture;
    return ms;
}

void BM_DvLayoutOpenAgainstBareWidgets(benchmark::State& state) {
    Fixture f;
    if (!f.ok) {
        state.SkipWithError("the layout file could not be written");
        return;
    }
    OpenTab(f, true);
    if (f.rects.size() != size_t(kRows * kColumns)) {
        state.SkipWithError("the tab did not place 400 widgets");
        return;
    }
    BareWidgets(f);
    for (auto _ : state) {
        std::vector<double> tabMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            tabMs.push_back(OpenTab(f, false));
            bareMs.push_back(BareWidgets(f));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const double tab = benchtime::Median(tabMs);
        const double bare = benchtime::Median(bareMs);
        state.SetIterationTime(tab / 1000);
        state.counters["tab_ms"] = tab;
        state.counters["bare_ms"] = bare;
        state.counters["ratio"] = tab / bare;
        std::printf("DvLayoutOpen: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n", tab / bare, kGoal,
                    tab, bare);
        benchtime::HoldsGoal(state, "DvLayoutOpen", tab / bare, kGoal);
    }
}
BENCHMARK(BM_DvLayoutOpenAgainstBareWidgets)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
