#include "app/MainFrame.h"

#include "app/ProgramIcon.h"
#include "platform/ui/App.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <ctime>

namespace {

// With ORVEX_REPORT_FIRST_PAINT set, the first paint event of a widget of the frame's window
// writes "first paint <ns>" (the monotonic clock) to standard output, so that a parent can
// time the start-up. The frame itself is covered by its children and gets none.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* frame) : QObject(frame), m_frame(frame) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_frame) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first paint %lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            deleteLater();
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget* m_frame;
};

} // namespace

CMainFrame::CMainFrame(const QString& fileArgument) : m_fileArgument(fileArgument) {}

bool CMainFrame::PreCreateWindow(FrameCreateParams& cs) {
    cs.exStyle &= ~WS_EX_CLIENTEDGE;
    cs.className = kWindowClassName;
    return true;
}

bool CMainFrame::LoadFrame(uint32_t style) {
    FrameCreateParams cs{style, WS_EX_CLIENTEDGE, {}};
    if (!PreCreateWindow(cs))
        return false;
    m_className = cs.className;
    // Only the visible bit means something here; the frame is shown by the caller.
    if (!Create(nullptr, {}, cs.style & ~platform::ui::WS_VISIBLE, 0))
        return false;
    if (!qEnvironmentVariableIsEmpty("ORVEX_REPORT_FIRST_PAINT"))
        new FirstPaintReporter(this);
    setWindowIcon(GetProgramIcon());
    setWindowTitle(platform::ui::kApplicationName);
    if (platform::ui::App* app = platform::ui::App::Instance()) {
        const QByteArray placement = app->GetProfileBinary(kPlacementSection, kPlacementEntry);
        if (placement.isEmpty() || !restoreGeometry(placement))
            resize(1024, 768);
    }
    return true;
}

bool CMainFrame::OnCopyData(uintptr_t dwData, const QByteArray& bytes) {
    (void)dwData;
    (void)bytes;
    return false;
}

void CMainFrame::OnDestroy() {
    SavePlacement();
    MdiFrame::OnDestroy();
    // The main window's end ends the program, also when it was hidden first (a restart),
    // which Qt's last-window rule would not count.
    if (platform::ui::App* app = platform::ui::App::Instance(); app && app->GetMainWnd() == this)
        QCoreApplication::exit(0);
}

void CMainFrame::SavePlacement() {
    if (m_placementSaved)
        return;
    m_placementSaved = true;
    if (platform::ui::App* app = platform::ui::App::Instance())
        app->WriteProfileBinary(kPlacementSection, kPlacementEntry, saveGeometry());
}
