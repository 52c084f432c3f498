// The main program's start-up against a bare Qt program, each in child processes: (a) Orvex
// as its main runs it, from a temporary installation root (the program, its web engine module,
// which the start does not load, and its files) with a prepared cfg.ini (not the
// first run, no information window), with the sample database to restore and the accounts
// loaded, up to its main frame's first paint, which comes while the database opens; (b) this program
// run with "--bare-window": a QApplication with a QMainWindow of the frame's size, up to
// its first paint. Each run is timed from just before the child's start to the monotonic
// time the child prints at that paint; the result is the median of 15 runs of each, run
// alternately. Counters: app_ms, bare_ms and their ratio (goal: at most 3).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include <signal.h>

namespace {

constexpr int kRuns = 15;
const QString kInstallRoot = QStringLiteral(ORVEX_INSTALL_ROOT);
// The frame's size when it has no saved placement.
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;

long long MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The first paint event of a widget of the window, reported as Orvex's frame reports it
// with ORVEX_REPORT_FIRST_PAINT.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            std::printf("first paint %lld\n", MonotonicNs());
            std::fflush(stdout);
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget* m_window;
};

int RunBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaintReporter reporter(&window);
    window.resize(kFrameWidth, kFrameHeight);
    window.show();
    return app.exec();
}

// The installation root, home and runtime folders the children run in.
class Installation {
public:
    Installation() {
        const QString base = m_dir.path();
        m_root = base + QStringLiteral("/root");
        for (const QString& dir :
             {m_root + "/lng", m_root + "/data", m_root + "/userdata", base + "/home/.config",
              base + "/home/.local/share", base + "/home/.cache", base + "/runtime"})
            QDir().mkpath(dir);
        QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_ok = QFile::copy(kInstallRoot + "/Orvex", m_root + "/Orvex") &&
               QFile::copy(kInstallRoot + "/" ORVEX_WEB_MODULE_FILE, m_root + "/" ORVEX_WEB_MODULE_FILE) &&
               QFile::copy(kInstallRoot + "/lng/eng.lng", m_root + "/lng/eng.lng") &&
               QFile::copy(kInstallRoot + "/data/demoDbBckp.dat", m_root + "/data/demoDbBckp.dat") &&
               QFile::copy(kInstallRoot + "/data/dbIniBckp.ini", m_root + "/data/dbIniBckp.ini") &&
               Write(m_root + "/paths.ini", "[Paths]\r\nData=./userdata\r\n") &&
               Write(m_root + "/userdata/cfg.ini", "[Other_v2]\r\nInfoDlgOnStartup=0\r\n");
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", base + "/home");
        m_env.insert("XDG_CONFIG_HOME", base + "/home/.config");
        m_env.insert("XDG_DATA_HOME", base + "/home/.local/share");
        m_env.insert("XDG_CACHE_HOME", base + "/home/.cache");
        m_env.insert("XDG_RUNTIME_DIR", base + "/runtime");
        // ORVEX_STARTUP_PLATFORM=xcb (with a DISPLAY) measures both on a real X server.
        m_env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("ORVEX_STARTUP_PLATFORM", "offscreen"));
        m_env.insert("ORVEX_REPORT_FIRST_PAINT", "1");
    }

    bool ok() const { return m_ok && m_dir.isValid(); }
    QString program() const { return m_root + "/Orvex"; }
    const QProcessEnvironment& environment() const { return m_env; }

private:
    static bool Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
    QString m_root;
    QProcessEnvironment m_env;
    bool m_ok = false;
};

// Milliseconds from just before the start to the child's first paint; the child is then
// ended with SIGTERM (Orvex runs its exit sequence). None when it did not paint in 30 s.
std::optional<double> TimeToFirstPaint(const Installation& installation, const QString& program,
                                       const QStringList& arguments) {
    QProcess child;
    child.setProcessEnvironment(installation.environment());
    const long long start = MonotonicNs();
    child.start(program, arguments);
    std::optional<double> result;
    QByteArray output;
    const long long deadline = start + 30000000000LL;
    while (!result && MonotonicNs() < deadline && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(50);
        output += child.readAllStandardOutput();
        const qsizetype at = output.indexOf("first paint ");
        const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
        if (end > at)
            result = double(output.mid(at + 12, end - at - 12).toLongLong() - start) / 1e6;
    }
    if (child.state() != QProcess::NotRunning) {
        ::kill(pid_t(child.processId()), SIGTERM);
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished(5000);
        }
    }
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    const Installation installation;
    if (!installation.ok()) {
        state.SkipWithError("the installation root could not be made");
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList bare{QStringLiteral("--bare-window")};
    // One run of each first: the first start creates the data folders and fills caches.
    if (!TimeToFirstPaint(installation, installation.program(), {}) ||
        !TimeToFirstPaint(installation, self, bare)) {
        state.SkipWithError("a child did not paint");
        return;
    }
    for (auto _ : state) {
        std::vector<double> app, plain;
        for (int i = 0; i < kRuns; ++i) {
            const auto a = TimeToFirstPaint(installation, installation.program(), {});
            const auto b = TimeToFirstPaint(installation, self, bare);
            if (!a || !b) {
                state.SkipWithError("a child did not paint");
                return;
            }
            app.push_back(*a);
            plain.push_back(*b);
        }
        const double appMs = Median(app);
        const double bareMs = Median(plain);
        state.SetIterationTime(appMs / 1000);
        state.counters["app_ms"] = appMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = appMs / bareMs;
    }
}
BENCHMARK(BM_StartupToFirstPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--bare-window") == 0)
        return RunBareWindow(argc, argv);
    // The children are watched through Qt's process machinery. On an X server this program
    // stays connected to it, as a desktop's own clients are: a server that loses its last
    // client resets itself, and the next child's start would wait for that reset.
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariable("ORVEX_STARTUP_PLATFORM") == QLatin1String("xcb")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
