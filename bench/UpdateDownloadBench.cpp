// A 64 MiB download from the fake update server over HTTPS on loopback: (a) through the
// download dialog's worker with its progress updates, the dialog run modally offscreen;
// (b) a bare libcurl easy transfer of the same URL into a file. Each is the median of 5
// runs, run alternately. Counters: dialog_ms, bare_ms and their ratio (goal: at most 1.2).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/update/UpdateDialogs.h"
#include "core/CurlLibrary.h"
#include "support/UpdateServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Finds what the dialog adds to a plain transfer by fetching the same body both ways, in turn,
// into the same file. BM_UpdateDownload owns the server, the folder and the data, while
// DialogDownload and BareDownload each time one transfer and return milliseconds. A failed
// transfer is reported on stderr and its time still enters the median, so read the counters
// together with that output.
constexpr int kRuns = 5;
constexpr qsizetype kSize = 64 << 20;
using Clock = std::chrono::steady_clock;

// libcurl expects the number of bytes taken and aborts the transfer on any other result. fwrite
// returns whole elements, hence the multiplication by size.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

double BareDownload(const QString& url, const QString& target) {
    const CurlApi* api = Curl();
    const auto start = Clock::now();
    FILE* file = std::fopen(target.toLocal8Bit().constData(), "wb");
    CURL* curl = api->easy_init();
    const QByteArray address = url.toUtf8();
    api->easy_setopt(curl, CURLOPT_URL, address.constData());
    // The server's certificate is checked against the file this variable names, so it must be set
    // before the call.
    api->easy_setopt(curl, CURLOPT_CAINFO, std::getenv("SSL_CERT_FILE"));
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(file));
    const CURLcode code = api->easy_perform(curl);
    api->easy_cleanup(curl);
    // Closed before the clock stops, so flushing the last buffered bytes counts as part of the
    // download.
    std::fclose(file);
    const auto end = Clock::now();
    if (code != CURLE_OK)
        std::fprintf(stderr, "bare download failed: %d\n", int(code));
    return benchtime::Seconds(start, end) * 1000;
}

double DialogDownload(const QString& url, const QString& target) {
    const auto start = Clock::now();
    DownloadProgressDlg dialog(QStringLiteral("Download"), url, target);
    dialog.DoModal();
    const auto end = Clock::now();
    // State 2 is the one value accepted as a finished download.
    if (dialog.m_state != 2)
        std::fprintf(stderr, "dialog download failed: %d\n", int(dialog.m_state));
    return benchtime::Seconds(start, end) * 1000;
}

void BM_UpdateDownload(benchmark::State& state) {
    testsupport::UpdateServer server;
    testsupport::TempFolder folder;
    QByteArray data(kSize, Qt::Uninitialized);
    // 31 and 253 share no factor, so the bytes run through 253 different values before repeating:
    // 0, 31, 62 and so on, with 26 at index 9.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 % 253);
    server.Put("big.bin", data);
    const QString url = server.Url("/big.bin");
    const QString target = folder.file("big.bin");
    // One untimed run of each, so first-use costs do not fall into the medians.
    DialogDownload(url, target);
    BareDownload(url, target);
    for (auto _ : state) {
        std::vector<double> dialog, bare;
        for (int i = 0; i < kRuns; ++i) {
            dialog.push_back(DialogDownload(url, target));
            bare.push_back(BareDownload(url, target));
        }
        const double dialogMs = benchtime::Median(dialog);
        const double bareMs = benchtime::Median(bare);
        // Manual time is given in seconds and is the dialog's median, not the length of the ten
        // downloads.
        state.SetIterationTime(dialogMs / 1000);
        state.counters["dialog_ms"] = dialogMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = dialogMs / bareMs;
    }
}
BENCHMARK(BM_UpdateDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
