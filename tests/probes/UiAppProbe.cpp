// A program on the toolkit's application object, for the single-instance tests.
//
//     ui_app_probe hold LOCK SERVER   takes the lock (exit 3 when another holds it), makes
//                                     its main window, listens, prints "ready", then one
//                                     line a hand-over or window event it sees
//     ui_app_probe copy SERVER DWDATA TEXT   sends TEXT (UTF-16LE) with dwData
//     ui_app_probe front SERVER              asks the holder to come to the front
// The senders print "not-running", "answered" or "no-answer".
#include "platform/ui/App.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace platform::ui;

namespace {

void Say(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class ProbeWindow : public Wnd<QWidget> {
protected:
    bool OnCopyData(uintptr_t dwData, const QByteArray& bytes) override {
        Say("copydata " + QByteArray::number(qulonglong(dwData)) + " " + bytes.toHex());
        return true;
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Say("paint");
        if (event->type() == QEvent::WindowStateChange)
            Say(isMinimized() ? "minimised" : "restored");
        return Wnd<QWidget>::event(event);
    }
};

class ProbeApp : public App {
public:
    ProbeApp(QString lock, QString server) : m_lock(std::move(lock)), m_server(std::move(server)) {}
    int m_exit = 0;

protected:
    bool InitInstance() override {
        if (!TryTakeInstanceLock(m_lock)) {
            m_exit = 3;
            return false;
        }
        CreateGuiApplication();
        m_window = std::make_unique<ProbeWindow>();
        m_window->Create(nullptr, {0, 0, 200, 100}, WS_VISIBLE, 0);
        SetMainWnd(m_window.get());
        if (!StartHandOverServer(m_server)) {
            m_exit = 4;
            return false;
        }
        Say("ready");
        return true;
    }
    int ExitInstance() override {
        m_window.reset();
        return m_exit;
    }

private:
    QString m_lock;
    QString m_server;
    // Made once the QApplication exists.
    std::unique_ptr<ProbeWindow> m_window;
};

const char* Text(App::HandOver result) {
    switch (result) {
    case App::HandOver::NotRunning:
        return "not-running";
    case App::HandOver::Answered:
        return "answered";
    default:
        return "no-answer";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ProbeApp app(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
        return app.Run(argc, argv);
    }
    if (argc == 5 && std::strcmp(argv[1], "copy") == 0) {
        const QString text = QString::fromUtf8(argv[4]);
        const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        Say(Text(App::SendCopyDataToRunningInstance(QString::fromUtf8(argv[2]),
                                                    uint32_t(std::strtoul(argv[3], nullptr, 10)), bytes)));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "front") == 0) {
        Say(Text(App::BringRunningInstanceToFront(QString::fromUtf8(argv[2]))));
        return 0;
    }
    std::fprintf(stderr, "usage: ui_app_probe hold LOCK SERVER | copy SERVER DWDATA TEXT | front SERVER\n");
    return 1;
}
