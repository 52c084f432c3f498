#include "controls/InfoWindow.h"

#include "controls/GraphStyleSet.h"
#include "platform/ui/App.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Milliseconds of a monotonic clock, kept to 32 bits as the tick count is.
uint32_t TickCountMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QFont InterfaceFont() {
    return g_FixedGdiSet.fntUi.value_or(QApplication::font());
}

QScreen* ScreenToCentreOn() {
    if (platform::ui::App* app = platform::ui::App::Instance())
        if (QWidget* main = app->GetMainWnd())
            if (QScreen* screen = main->screen())
                return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

CInfoWindow::CInfoWindow(const QString& title, const QString& text, bool centred)
    : Wnd<QWidget>(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_strText(text),
      m_bCenter(centred) {
    // The window manager adds the caption and the frame around this client area.
    const int textHeight =
        QFontMetrics(InterfaceFont()).size(Qt::TextSingleLine, QStringLiteral("X")).height();
    setFixedSize(kWidth, textHeight + 8);
    Create(nullptr, {}, 0, 0);
    m_nLastRefresh = TickCountMs();

    setWindowTitle(title);
    show();
    // Centred with its frame, which is known once it is shown.
    if (QScreen* screen = ScreenToCentreOn())
        platform::ui::CentreInWorkArea(this, screen->availableGeometry());
    HoldInput();
    platform::ui::PumpPaintMessages(this);
}

CInfoWindow::~CInfoWindow() {
    ReleaseInput();
    DestroyWindow();
}

void CInfoWindow::HoldInput() {
    m_inputBlocker = std::make_unique<platform::ui::InputBlocker>(this);
    grabMouse();
}

void CInfoWindow::ReleaseInput() {
    releaseMouse();
    m_inputBlocker.reset();
}

bool CInfoWindow::RefreshDue(uint32_t intervalMs) {
    const uint32_t now = TickCountMs();
    if (uint32_t(now - m_nLastRefresh) <= intervalMs)
        return false;
    m_nLastRefresh = now;
    return true;
}

void CInfoWindow::Repaint() {
    update();
    platform::ui::PumpPaintMessages(this);
}

int CInfoWindow::SetInfoText(const QString& text) {
    m_strText = text;
    if (RefreshDue(kTextRefreshMs))
        Repaint();
    return 0;
}

int CInfoWindow::SetInfoValue(double percent) {
    m_dPercent = percent;
    if (RefreshDue(kValueRefreshMs))
        Repaint();
    return 0;
}

int CInfoWindow::SetInfoTextAndValue(const QString& text, double percent) {
    m_strText = text;
    m_dPercent = percent;
    if (RefreshDue(kTextRefreshMs))
        Repaint();
    return 0;
}

int CInfoWindow::SetTitle(const QString& title) {
    setWindowTitle(title);
    return 0;
}

int CInfoWindow::ShowMessageBox(const QString& text, const QString& caption, uint32_t style) {
    // Held input would keep the box from being answered.
    ReleaseInput();
    const int result = platform::ui::ShowMessageBox(this, text, caption, style);
    HoldInput();
    return result;
}

void CInfoWindow::paintEvent(QPaintEvent*) {
    using namespace platform::ui;
    QPainter painter(this);
    Dc dc(painter);
    const RECT client = RECT::FromQRect(rect());
    // Past 100 the bar is full; an undefined share shows none.
    const double percent = std::isnan(m_dPercent) ? 0 : std::clamp(m_dPercent, 0.0, 100.0);
    if (percent == 0) {
        dc.FillSolidRect(client, Qt::white);
    } else {
        const int split = int(percent / 100 * client.Width());
        dc.FillSolidRect({client.left, client.top, split, client.bottom}, QColor(200, 200, 200));
        dc.FillSolidRect({split, client.top, client.right, client.bottom}, Qt::white);
    }
    dc.SetBkMode(TRANSPARENT);
    const QFont previous = dc.SelectFont(InterfaceFont());
    if (m_bCenter) {
        RECT box{client.left + 5, client.top + 5, client.right - 5, client.bottom - 5};
        dc.DrawText(m_strText, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        // Drawn from the point, as far as it goes.
        RECT box{5, 5, client.right, client.bottom};
        dc.DrawText(m_strText, box, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    dc.SelectFont(previous);
}
