/*
 * Shows a modal picture window with the version and build date written over it, either as a splash
 * screen that a timer closes or as an About window that waits for a click. OnInitDialog loads the
 * pictures, sizes the window and composes the text once; paintEvent then draws what was prepared.
 * The version reader and the picture names are shared by the whole process, so a replacement must
 * be in place before a dialog is initialised to have an effect on it.
 */
#include "app/InfoDlg.h"

#include "core/DateTimeText.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ImageGeometry.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrInfoDlg.h"
#include "platform/WinTime.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ScreenFit.h"
#include "settings/UserGlobalSettings.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cstdio>
#include <cstring>

using namespace platform::ui;

namespace {

constexpr uintptr_t kCloseTimer = 1;

constexpr DialogTemplate kTemplate{"", 0, 320, 128, "MS Shell Dlg", 8, {}};

// The logo's corner, counted from the picture's bottom right in its own pixels.
constexpr int kLogoOffsetX = 245;
constexpr int kLogoOffsetY = 115;

CInfoDlg::VersionReader g_versionReader = nullptr;

// The static is built at the first call, so the names exist whenever they are asked for.
CInfoDlg::PictureNames& PictureNamesInForce() {
    static CInfoDlg::PictureNames names = CInfoDlg::DefaultPictureNames();
    return names;
}

bool ReadVersion(const QString& path, uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& revision) {
    return (g_versionReader ? g_versionReader : &GetFileVersionNumbers)(path, major, minor, build, revision);
}

// Measures the wrapped text in the box and draws it vertically centred there.
void DrawTextCentredInBox(Dc& dc, const QString& text, const RECT& box) {
    // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so it works on a
    // copy. A text 30 high in a box 100 high starts 35 below the box's top; in a box only 20 high
    // it starts 5 above it, which DT_NOCLIP lets show.
    RECT needed = box;
    dc.DrawText(text, needed, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    RECT placed = box;
    placed.top = box.top + (box.Height() - needed.Height()) / 2;
    placed.bottom = placed.top + needed.Height();
    dc.DrawText(text, placed, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
}

} // namespace

CInfoDlg::CInfoDlg(int closeAfterMs, QWidget* parent)
    : Dialog(&kTemplate, parent), m_nCloseAfter(closeAfterMs) {}

CInfoDlg::~CInfoDlg() = default;

CInfoDlg::VersionReader CInfoDlg::SetVersionReader(VersionReader reader) {
    // The default reader is named when none was set, so the result is not null and can be handed
    // back later.
    VersionReader previous = g_versionReader ? g_versionReader : &GetFileVersionNumbers;
    g_versionReader = reader;
    return previous;
}

CInfoDlg::PictureNames CInfoDlg::DefaultPictureNames() {
    return {QStringLiteral("IDB_ABOUT"), QStringLiteral("IDB_ABOUT_MARINE"),
            QStringLiteral("IDB_PARTNER_LOGO")};
}

CInfoDlg::PictureNames CInfoDlg::SetPictureNames(const PictureNames& names) {
    PictureNames previous = PictureNamesInForce();
    PictureNamesInForce() = names;
    return previous;
}

QString CInfoDlg::FormatBuildDate(const char* date, const char* time) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date || !time)
        return QString();
    char month[4] = {};
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // %d skips blanks, so a padded day as in "Jan  5" reads as 5. A longer month such as "June 5"
    // fails: %3s takes "Jun" and the number then meets the "e".
    if (std::sscanf(date, "%3s %d %d", month, &day, &year) != 3 ||
        std::sscanf(time, "%d:%d:%d", &hour, &minute, &second) != 3)
        return QString();
    int monthNumber = 0;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(month, kMonths[i]) == 0)
            monthNumber = i + 1;
    if (monthNumber == 0 || year < 0 || year > 0xFFFF || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return QString();
    SYSTEMTIME st;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(monthNumber);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    FILETIME ft;
    // In the unsigned 16-bit field a day of -1 has become 65535, so the signed value is what gets
    // tested here.
    if (day < 1 || !platform::SystemTimeToFileTime(st, ft))
        return QString();
    return FormatFileTimeDate(platform::FileTimeToTicks(ft));
}

bool CInfoDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (IsSplash()) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        SetTimer(kCloseTimer, m_nCloseAfter);
    }
    SetWindowText(g_strInfoDlg.Dlg_Title);

    const PictureNames& names = PictureNamesInForce();
    // Only the background is required. The result of loading the logo is ignored, while a missing
    // background ends the dialog before any text is composed.
    if (g_UserGlobalSettings.lgo == 1)
        LoadBitmapFromResource(names.logo, QStringLiteral("PNG"), m_pLogo);
    if (!LoadBitmapFromResource(g_UserGlobalSettings.MarineVer ? names.marine : names.standard,
                                QStringLiteral("PNG"), m_pBackground)) {
        EndDialog(IDCANCEL);
        return true;
    }

    int width = 0;
    int height = 0;
    if (FitSizeKeepAspect(m_nLargestSide, m_nLargestSide, m_pBackground->width(), m_pBackground->height(),
                          width, height)) {
        setFixedSize(width, height);
        platform::ui::CentreInWorkArea(this);
    }
    update();

    // Both macros are fixed when this source file is compiled, so the text tells its last
    // compilation, not that of the whole program.
    m_strBuildDate = FormatBuildDate(__DATE__, __TIME__);

    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    m_strInfo.clear();
    if (ReadVersion(GetModuleFilePath(), major, minor, build, revision)) {
        m_strInfo = g_strInfoDlg.Version + QLatin1Char(' ');
        m_strInfo += revision != 0
                         ? FormatString("%d.%d.%d.%d", int(major), int(minor), int(build), int(revision))
                         : FormatString("%d.%d.%d", int(major), int(minor), int(build));
        if (!m_strBuildDate.isEmpty())
            m_strInfo += QStringLiteral("  (") + m_strBuildDate + QLatin1Char(')');
    }
    return true;
}

QRect CInfoDlg::GetTextRect() const {
    const QRect client = rect();
    const int left = client.left() + int(client.width() * m_dTextLeft);
    // QRect::bottom() is the last row inside, hence the + 1. In a client area of 864 by 400 the
    // box starts at x 341 and y 400 - 107 = 293.
    const int top = client.bottom() + 1 - int(client.height() * m_dTextHeight);
    return QRect(QPoint(left, top), QPoint(client.right(), client.bottom()));
}

void CInfoDlg::paintEvent(QPaintEvent* event) {
    if (!m_pBackground) {
        Dialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect client = rect();
    painter.drawImage(client, *m_pBackground, m_pBackground->rect());

    if (m_pLogo) {
        // The corner is given in the picture's own pixels; the picture is drawn scaled.
        const double scale = double(client.width()) / m_pBackground->width();
        // With the background drawn at half size, the corner lies 122 pixels from the right edge
        // and 57 from the bottom. The logo's size does not follow the scale.
        const QPoint corner(client.width() - int(kLogoOffsetX * scale),
                            client.height() - int(kLogoOffsetY * scale));
        const QSize size = m_pLogo->width() > m_pLogo->height() ? QSize(135, 105) : m_pLogo->size();
        painter.drawImage(QRect(corner, size), *m_pLogo, m_pLogo->rect());
    }

    Dc dc(painter);
    LOGFONTW font;
    font.lfHeight = -12;
    font.lfWeight = 400;
    platform::SetLogFontFaceName(font, QStringLiteral("Arial"));
    dc.SelectFont(font);
    dc.SetTextColor(Qt::black);
    dc.SetBkMode(TRANSPARENT);
    DrawTextCentredInBox(dc, m_strInfo, RECT::FromQRect(GetTextRect()));
}

void CInfoDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Close();
        return;
    }
    Dialog::mousePressEvent(event);
}

void CInfoDlg::OnTimer(uintptr_t id) {
    if (id == kCloseTimer)
        Close();
}

void CInfoDlg::Close() {
    // The timer and the left click both end here, so the timer is stopped before the dialog ends.
    KillTimer(kCloseTimer);
    EndDialog(IDCANCEL);
}

void ShowInfoDialog(int closeAfterMs) {
    CInfoDlg dialog(closeAfterMs);
    dialog.DoModal();
}
