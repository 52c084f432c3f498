#pragma once

#include <QRect>

#include <cstdint>

// The small value types and numbers the windows are described with.
namespace platform::ui {

// A rectangle whose right and bottom edges are exclusive.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static RECT FromQRect(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

// a * b / c rounded half away from zero, in 64 bits; -1 for c == 0.
inline int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (product < 0 ? -product : product);
    const int64_t divisor = c < 0 ? -int64_t(c) : c;
    const int64_t quotient = (magnitude + divisor / 2) / divisor;
    return int(negative ? -quotient : quotient);
}

// Message numbers.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_NOTIFY = 0x004E;
// Keys arrive as WM_KEYDOWN with a virtual-key code (platform/ui/VirtualKeys.h).
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_COPY = 0x0301;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// Control notification codes.
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int EN_CHANGE = 0x0300;
constexpr int LVN_ITEMCHANGED = -101;

constexpr uintptr_t MAKEWPARAM(int low, int high) {
    return uintptr_t((uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
constexpr int LOWORD(uintptr_t v) {
    return int(uint16_t(v & 0xFFFF));
}
constexpr int HIWORD(uintptr_t v) {
    return int(uint16_t((v >> 16) & 0xFFFF));
}

// Window styles.
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CHILD = 0x40000000;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// The data of WM_COPYDATA: lParam points at it for the duration of the call.
struct COPYDATASTRUCT {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// The header of WM_NOTIFY: lParam points at it for the duration of the call.
struct NMHDR {
    uintptr_t hwndFrom = 0;
    uintptr_t idFrom = 0;
    int code = 0;
};

} // namespace platform::ui
