#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QColor;

// The notification-area icon as the tray window uses it. The real one is a QSystemTrayIcon;
// tests put a recording one in its place (SetTrayIconFactory).
struct TrayIconData {
    QIcon icon;
    QString tip;
    bool balloon = false;
    QString balloonText;
    QString balloonTitle;
    int balloonTimeoutMs = 0;
};

class ITrayIcon {
public:
    // The icon's callback events, as the window's tray handler takes them.
    static constexpr uint32_t kDoubleClick = 0x0203; // WM_LBUTTONDBLCLK
    static constexpr uint32_t kContextMenu = 0x0205; // WM_RBUTTONUP

    virtual ~ITrayIcon() = default;
    // False when the icon can't be shown (no notification area).
    virtual bool Add(const TrayIconData& data) = 0;
    virtual bool Modify(const TrayIconData& data) = 0;
    virtual void Remove() = 0;
    // Set by the window: called with kDoubleClick or kContextMenu.
    std::function<void(uint32_t)> onNotify;
};

using TrayIconFactory = std::function<std::unique_ptr<ITrayIcon>()>;
// Replaces the maker of the icon (an empty factory restores the real one).
void SetTrayIconFactory(TrayIconFactory factory);
std::unique_ptr<ITrayIcon> CreateTrayIcon();

// The four status icons: a white pulse line on a disc of the colour, 16 to 256 pixels.
QIcon DrawStatusIcon(const QColor& disc);
enum StatusIconIndex { kIconBlue = 0, kIconGreen = 1, kIconOrange = 2, kIconRed = 3 };
QIcon StatusIcon(int index);
// Image index of a severity class: 1 green, 2 blue, 3 orange, anything else red.
int SeverityImageIndex(int severity);
