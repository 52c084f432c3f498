// The time box: one point in time on one line, its font fitted to the box.
#include "graphs/tabs/TabTime.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrPageItems.h"
#include "graphs/tabs/TimeEditDlg.h"
#include "platform/ui/Dc.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

using namespace platform::ui;

namespace {

// The font of a description with lfWidth as its average character width.
QFont FontOf(const LOGFONTW& logFont) {
    // Stretches the font so that its average character is lfWidth wide. With a natural average of
    // 8, an lfWidth of 12 or -12 gives a stretch of 150; the sign is dropped because Draw works
    // with negative sizes. The clamp keeps to the range 1 to 4000 that QFont::setStretch accepts,
    // and a width of 0 leaves the font unstretched.
    QFont font = QFontFromLogFont(logFont);
    if (logFont.lfWidth != 0) {
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(int(100.0 * std::abs(logFont.lfWidth) / average), 1, 4000));
    }
    return font;
}

} // namespace

CTabTime::CTabTime(const RECT& rect, CTab* owner) : CTabFrameWnd(rect, owner), time(GetLocalFileTime()) {}

void CTabTime::SetCurrentTime() {
    time = GetLocalFileTime();
    update();
}

void CTabTime::SetTime(uint64_t fileTime) {
    time = fileTime;
    update();
}

QString CTabTime::GetDisplayText() const {
    return QStringLiteral(" %1 ").arg(FormatFileTime(time));
}

// Fits the text in two passes: a trial font sized from the box is measured, then its width and
// height are scaled by the ratio of box to measured text.
void CTabTime::Draw(Dc* dc, const RECT& rect) {
    dc->FillRect(rect, QBrush(Qt::white));
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return;
    const QPaintDevice* device = dc->Painter().device();
    const int dpiX = device ? device->logicalDpiX() : 96;
    const int dpiY = device ? device->logicalDpiY() : 96;
    const QString text = GetDisplayText();

    LOGFONTW logFont{};
    FillDefaultLogFont(logFont);
    logFont.lfWidth = -MulDiv(w, dpiX, 96);
    logFont.lfHeight = -MulDiv(h, dpiY, 96);
    const QFont first = FontOf(logFont);
    // Measured for the device being drawn on, since the same font has other pixel sizes on a
    // printer.
    const QFontMetrics metrics(first, const_cast<QPaintDevice*>(device));
    const int textWidth = std::max(1, metrics.horizontalAdvance(text));
    const int textHeight = std::max(1, metrics.height() - metrics.leading());
    // At 96 dpi a box 200 wide starts with lfWidth -200; if the text then measures 4000, this
    // gives -10 + 2 = -8, slightly narrower than the exact fit.
    logFont.lfWidth = MulDiv(logFont.lfWidth, w, textWidth) + 2;
    // Both values are normally negative, so min picks the larger size: of -8 and -32 it takes -32.
    // The height is thus not smaller than the character width.
    logFont.lfHeight = std::min(logFont.lfWidth, MulDiv(logFont.lfHeight, h, textHeight));

    const QFont previous = dc->SelectFont(FontOf(logFont));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(Qt::black);
    RECT box = rect;
    dc->DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc->SelectFont(previous);
}

int CTabTime::Edit() {
    TimeEditDlg dialog(this);
    FileTimeToSystemTimeValue(time, dialog.time);
    if (dialog.DoModal() == IDOK) {
        // A zero from the conversion counts as no valid date, and the box keeps its old time.
        if (const uint64_t chosen = SystemTimeToFileTimeValue(dialog.time))
            time = chosen;
    }
    // The box is redrawn whatever the answer.
    return 1;
}

void CTabTime::BuildContextMenu(CSubMenu& menu) {
    menu.AppendItem(g_strPageItems.SetTime, kCmdEdit);
    menu.AppendItem(g_strPageItems.ActualTime, kCmdActualTime);
    menu.AppendItem(g_strPageItems.Close, kCmdClose);
}

int CTabTime::OnBoxCommand(int id) {
    if (id != kCmdActualTime)
        return 0;
    SetCurrentTime();
    return 1;
}

// Seven unpadded numbers with single spaces, such as "2024 3 5 9 7 0 250"; the day of the week is
// not stored.
QString CTabTime::FormatStoredTime(uint64_t fileTime) {
    SYSTEMTIME st{};
    FileTimeToSystemTimeValue(fileTime, st);
    return QString::asprintf("%d %d %d %d %d %d %d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                             st.wSecond, st.wMilliseconds);
}

// Reads back what FormatStoredTime writes. fileTime is assigned only on success, so a caller's
// value survives a bad text.
bool CTabTime::ParseStoredTime(const QString& text, uint64_t& fileTime) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 7)
        return false;
    int values[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // The fields are 16 bits wide; without this check 65537 would wrap to 1 and pass as a
        // valid number.
        if (!ok || values[i] < 0 || values[i] > 0xFFFF)
            return false;
    }
    SYSTEMTIME st{};
    st.wYear = uint16_t(values[0]);
    st.wMonth = uint16_t(values[1]);
    st.wDay = uint16_t(values[2]);
    st.wHour = uint16_t(values[3]);
    st.wMinute = uint16_t(values[4]);
    st.wSecond = uint16_t(values[5]);
    st.wMilliseconds = uint16_t(values[6]);
    const uint64_t value = SystemTimeToFileTimeValue(st);
    if (!value)
        return false;
    fileTime = value;
    return true;
}
