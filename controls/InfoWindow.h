#pragma once

#include "core/I_InfoWnd.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace platform::ui {
class InputBlocker;
}

// A small captioned window with one line of text over a progress bar, for an operation that
// runs on the GUI thread. From construction to destruction it holds the mouse and takes all
// input, so nothing else can be clicked meanwhile; it never returns to the event loop and
// repaints only when a report forces it, at most every 50 ms for a text and every 100 ms
// for a share alone. GUI thread only.
class CInfoWindow : public platform::ui::Wnd<QWidget>, public I_InfoWnd {
public:
    // Shown at once, centred on the screen. centred: the text is centred on one line, else
    // drawn at the top left.
    CInfoWindow(const QString& title, const QString& text, bool centred = false);
    ~CInfoWindow() override;

    int SetInfoText(const QString& text) override;
    // The share done, 0 to 100; 0 shows no bar.
    int SetInfoValue(double percent) override;
    int SetInfoTextAndValue(const QString& text, double percent) override;
    int SetTitle(const QString& title) override;
    // A message box owned by this window. Meanwhile the box, not this window, takes input.
    int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override;

    static constexpr int kWidth = 600;
    static constexpr uint32_t kTextRefreshMs = 50;
    static constexpr uint32_t kValueRefreshMs = 100;

protected:
    void paintEvent(QPaintEvent* event) override;
    // It has no close box; it goes when the operation ends.
    bool CanClose() override { return false; }

private:
    // True when more than the interval passed since the last forced repaint; it then
    // counts from now.
    bool RefreshDue(uint32_t intervalMs);
    void Repaint();
    void HoldInput();
    void ReleaseInput();

    QString m_strText;
    double m_dPercent = 0;
    bool m_bCenter = false;
    uint32_t m_nLastRefresh = 0;
    std::unique_ptr<platform::ui::InputBlocker> m_inputBlocker;
};
