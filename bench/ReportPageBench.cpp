// A report of 20,000 table rows (some 4 MB) added to a report page until the page has loaded
// it, and one grab of the page. Baseline in the same iterations: a bare web view loading the
// same page from a file, grabbed once. Goal: at most 1.3 x.
#include "BenchRatio.h"
#include "controls/web/SimpleBrowser.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLTab.h"
#include "reports/ReportPage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <chrono>
#include <clocale>
#include <memory>

namespace {

// Holds what both sides of the comparison need: the table as a fragment for the report tab, the
// same table inside a full page on disk for the bare view, and the two widgets, shown at equal
// size. AddToPage and BareView each clear their widget off the clock, then time one load and one
// grab. The benchmark creates the fixture when it first runs, because widgets need the application
// object, and main destroys it before that object goes.
struct Fixture {
    Fixture() {
        QString rows = QStringLiteral("\n<table width = \"99%\">");
        // Forty points per machine give machines 0 to 499. Row 1234 is machine 30, point 34, with
        // the value 237 / 7 = 33.857.
        for (int i = 0; i < 20000; ++i)
            rows +=
                QStringLiteral(
                    "<tr><td>Machine %1 / point %2 / overall velocity</td><td style=\"text-align:center\">"
                    "%3</td><td>mm/s</td><td bgcolor=\"#FFFF00\">11/30/2026 14:05:07</td>"
                    "<td>%4 %5 %6</td></tr>")
                    .arg(i / 40)
                    .arg(i % 40)
                    .arg(double(i % 997) / 7.0, 0, 'f', 3)
                    .arg(QStringLiteral("note text of the reading"), QStringLiteral("with a few more words"),
                         QStringLiteral("to fill the row"));
        fragment = rows + QStringLiteral("\n</table>");
        QString page = BuildReportPageTemplate();
        page.insert(page.indexOf(QStringLiteral("</body>")), fragment);
        file = dir.filePath(QStringLiteral("page.html"));
        QFile out(file);
        ok = dir.isValid() && out.open(QIODevice::WriteOnly) && out.write(page.toUtf8()) > 0;
        out.close();
        tab = std::make_unique<HTMLTab>(QStringLiteral("Report"), nullptr);
        tab->resize(1000, 800);
        tab->show();
        view = std::make_unique<QWebEngineView>();
        view->resize(1000, 800);
        view->show();
        ok = ok && tab->GetEditor() && tab->GetEditor()->WaitUntilReady(60);
    }
    // Declared first and so destroyed last, after the view that loads its page from here.
    QTemporaryDir dir;
    QString fragment;
    QString file;
    std::unique_ptr<HTMLTab> tab;
    std::unique_ptr<QWebEngineView> view;
    bool ok = false;
};

double AddToPage(Fixture& f) {
    // The reset and the wait for it come before the clock starts, so only adding, loading and
    // grabbing are timed.
    f.tab->ResetPage();
    f.tab->GetEditor()->WaitUntilReady(60);
    const auto start = std::chrono::steady_clock::now();
    f.tab->AddReport(f.fragment);
    f.tab->GetEditor()->WaitUntilReady(60);
    benchmark::DoNotOptimize(f.tab->grab());
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

double BareView(Fixture& f) {
    f.view->setHtml(QString());
    {
        // The empty page must finish loading first, or its loadFinished could end the timed loop
        // below. Leaving this block also drops the connection and the 60 s timer tied to this
        // loop.
        QEventLoop loop;
        QObject::connect(f.view.get(), &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    // Connected before load() so that the signal cannot be missed; the timer bounds the wait at 60
    // s.
    QObject::connect(f.view.get(), &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    f.view->load(QUrl::fromLocalFile(f.file));
    loop.exec();
    benchmark::DoNotOptimize(f.view->grab());
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

// Made on first use and gone before the application object.
std::unique_ptr<Fixture> g_fixture;

void BM_ReportPageAddReport(benchmark::State& state) {
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    benchtime::MedianRatio(state, *g_fixture, &AddToPage, &BareView, "report page, 20,000 rows", 1.3);
}
BENCHMARK(BM_ReportPageAddReport)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWebEngine();
    QApplication app(argc, argv);
    // On Unix QApplication takes the locale from the environment, so the decimal point is restored
    // after it.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a global the fixture would otherwise outlive app, a local of main, and destroy its
    // widgets too late.
    g_fixture.reset();
    return 0;
}
