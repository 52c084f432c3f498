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
#include "controls/web/SimpleBrowser.h"
#include "controls/web/WebEngineApi.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/App.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

// The main window: its end ends the program, as the main frame's does.
class MainWindow : public Wnd<QWidget> {
protected:
    void OnDestroy() override {
        Wnd<QWidget>::OnDestroy();
        QCoreApplication::exit(0);
    }
};

class ProbeApp : public App {
public:
    ProbeApp(bool exitWhenLoaded, QString childFile)
        : m_exitWhenLoaded(exitWhenLoaded), m_childFile(std::move(childFile)) {}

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
        // A window of its own that deletes itself when closed, with a page in it.
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(400, 300);
        webengine::ViewSetup setup;
        setup.loadFinished = [this](bool ok) {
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
    if (argc != 3 || (std::strcmp(argv[1], "exit") != 0 && std::strcmp(argv[1], "wait") != 0)) {
        std::fprintf(stderr, "usage: web_page_probe exit FILE | wait FILE | child FILE\n");
        return 1;
    }
    PrepareWebEngine();
    ProbeApp app(std::strcmp(argv[1], "exit") == 0, QString::fromLocal8Bit(argv[2]));
    return app.Run(argc, argv);
}
