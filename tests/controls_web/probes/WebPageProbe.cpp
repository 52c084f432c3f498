// A program on the toolkit's application object that shows a web page in a window of its own
// beside its main window, as the assistant does, and ends as the programs do: when its main
// window goes.
//
//     web_page_probe exit FILE   prints "loaded" once the page has loaded, starts a program
//                                (itself with "child FILE") as the programs start others (a
//                                browser, the tray program), then closes its main window
//     web_page_probe wait FILE   the same, but waits after the start; SIGTERM closes the main
//                                window
//     web_page_probe child FILE  writes its process id into FILE and sleeps 30 s
//     web_page_probe gl          after its main window's first paint prints "before page" and
//                                whether an OpenGL driver is mapped (1 or 0), then shows the
//                                page; once it has loaded prints "dark" and the count of its dark
//                                pixels, "after page" and the driver's mapping again, and ends
#include "controls/web/SimpleBrowser.h"
#include "controls/web/WebEngineApi.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/App.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

using namespace platform::ui;

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Whether an OpenGL driver is mapped into the process (the dispatch libraries that Qt GUI
// links are not one).
bool DriverMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = maps.readAll();
    return text.contains("_mesa.so") || text.contains("/dri/");
}

// The main window: its end ends the program, as the main frame's does.
class MainWindow : public Wnd<QWidget> {
public:
    std::function<void()> firstPaint;

protected:
    bool event(QEvent* event) override {
        const bool done = Wnd<QWidget>::event(event);
        if (event->type() == QEvent::Paint && firstPaint)
            QTimer::singleShot(0, this, std::exchange(firstPaint, nullptr));
        return done;
    }
    void OnDestroy() override {
        Wnd<QWidget>::OnDestroy();
        QCoreApplication::exit(0);
    }
};

class ProbeApp : public App {
public:
    ProbeApp(bool exitWhenLoaded, QString childFile, bool graphics = false)
        : m_exitWhenLoaded(exitWhenLoaded), m_childFile(std::move(childFile)), m_graphics(graphics) {}

protected:
    bool InitInstance() override {
        CreateGuiApplication();
        m_main = std::make_unique<MainWindow>();
        m_main->Create(nullptr, {0, 0, 200, 100}, WS_VISIBLE, 0);
        SetMainWnd(m_main.get());
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            ::signal(SIGTERM, OnSignal);
            m_signals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
            QObject::connect(m_signals.get(), &QSocketNotifier::activated, m_signals.get(),
                             [this] { m_main->DestroyWindow(); });
        }
        if (m_graphics) {
            m_main->firstPaint = [this] {
                std::printf("before page %d\n", int(DriverMapped()));
                std::fflush(stdout);
                ShowPage();
            };
            return true;
        }
        return ShowPage();
    }

    // A window of its own that deletes itself when closed, with a page in it.
    bool ShowPage() {
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(400, 300);
        webengine::ViewSetup setup;
        setup.loadFinished = [this, window](bool ok) {
            if (m_graphics) {
                // What the page shows once the engine has drawn it.
                QTimer::singleShot(1000, window, [this, window] {
                    QWidget* view = window->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
                    const QImage picture = (view ? view : window)->grab().toImage();
                    int dark = 0;
                    for (int y = 0; y < picture.height(); ++y)
                        for (int x = 0; x < picture.width(); ++x)
                            dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
                    std::printf("dark %d\nafter page %d\n", dark, int(DriverMapped()));
                    std::fflush(stdout);
                    m_main->DestroyWindow();
                });
                return;
            }
            Say(ok ? "loaded" : "load failed");
            if (!platform::GetShellLauncher().StartDetached(QCoreApplication::applicationFilePath(),
                                                            {QStringLiteral("child"), m_childFile}))
                Say("not started");
            if (m_exitWhenLoaded)
                QTimer::singleShot(500, m_main.get(), [this] { m_main->DestroyWindow(); });
        };
        webengine::IWebView* view = CreateWebView(window, setup);
        if (!view) {
            Say("no web engine");
            return false;
        }
        view->Widget()->resize(400, 300);
        window->show();
        if (m_graphics) {
            // A black box of 200 x 100 on white.
            view->SetHtml(QStringLiteral("<html><body style='background: white'>"
                                         "<div style='background: black; width: 200px; height: 100px'></div>"
                                         "</body></html>"));
            return true;
        }
        // A page whose script keeps its renderer busy once it has loaded, as a page that draws
        // or polls does.
        view->SetHtml(QStringLiteral("<html><body><h1>Page</h1><script>"
                                     "window.onload = () => setTimeout(() => { for (;;) {} }, 100);"
                                     "</script></body></html>"));
        return true;
    }
    int ExitInstance() override {
        m_signals.reset();
        m_main.reset();
        return App::ExitInstance();
    }

private:
    bool m_exitWhenLoaded;
    QString m_childFile;
    bool m_graphics;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<QSocketNotifier> m_signals;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "child") == 0) {
        if (std::FILE* file = std::fopen(argv[2], "w")) {
            std::fprintf(file, "%d\n", int(::getpid()));
            std::fclose(file);
        }
        ::sleep(30);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "gl") == 0) {
        PrepareWebEngine();
        ProbeApp app(false, QString(), true);
        return app.Run(argc, argv);
    }
    if (argc != 3 || (std::strcmp(argv[1], "exit") != 0 && std::strcmp(argv[1], "wait") != 0)) {
        std::fprintf(stderr, "usage: web_page_probe exit FILE | wait FILE | child FILE | gl\n");
        return 1;
    }
    PrepareWebEngine();
    ProbeApp app(std::strcmp(argv[1], "exit") == 0, QString::fromLocal8Bit(argv[2]));
    return app.Run(argc, argv);
}
