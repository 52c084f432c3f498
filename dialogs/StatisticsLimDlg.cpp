#include "dialogs/StatisticsLimDlg.h"

#include "controls/AxisTransform.h"
#include "controls/DlgItemUtils.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTrends.h"
#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrLimits.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using namespace platform::ui;

// --- CNumEdit ---

CNumEdit::CNumEdit(int mode, QWidget* parent) : Wnd<QLineEdit>(parent), m_mode(mode) {
    // The user's own edits only: text put in by code is not checked.
    connect(this, &QLineEdit::textEdited, this, [this] { OnUpdate(); });
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (!typed.isEmpty()) {
        const char16_t c = typed.front().unicode();
        if (c != 8 && c != 9 && c != 10 && c != 13 && c != 27) {
            const int start = hasSelectedText() ? selectionStart() : cursorPosition();
            const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
            m_savedSelection = (uint32_t(start) & 0xFFFF) | (uint32_t(end) << 16);
            m_lastValid = text();
        }
    }
    Wnd<QLineEdit>::keyPressEvent(event);
}

bool CNumEdit::IsValid(const QString& text) const {
    if (text.trimmed().isEmpty())
        return m_mode == 0 || m_mode == 1;
    if (m_mode == 0) {
        int32_t i = 0;
        return ParseIntText(text, i);
    }
    double d = 0;
    return m_mode == 1 && ParseDoubleText(text, d);
}

void CNumEdit::OnUpdate() {
    if (m_restoring)
        return;
    const QString now = text();
    if (IsValid(now)) {
        m_lastValid = now;
        return;
    }
    m_restoring = true;
    setText(m_lastValid);
    m_restoring = false;
    const int start = int(m_savedSelection & 0xFFFF);
    const int end = int(m_savedSelection >> 16);
    if (end > start)
        setSelection(start, end - start);
    else
        setCursorPosition(start);
}

// --- CLimitInfo ---

CLimitInfo::CLimitInfo(QWidget* owner, QWidget* parent) : Wnd<QWidget>(parent), m_owner(owner) {}

void CLimitInfo::SetTexts(const QString& warning, const QString& danger, const QString& unit, COLORREF lower,
                          COLORREF middle, COLORREF upper) {
    m_warning = warning;
    m_danger = danger;
    m_unit = unit;
    m_lower = lower;
    m_middle = middle;
    m_upper = upper;
    update();
}

void CLimitInfo::BandBorders(int top, int bottom, int& y1, int& y2) {
    const int t = (bottom - top) / 3;
    y1 = bottom - t;
    y2 = y1 - t;
}

void CLimitInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    const RECT client{0, 0, width(), height()};
    FillRectWithColor(&dc, client, GetSysColor(COLOR_BTNFACE));
    if (!m_owner)
        return;
    const QFont font = m_owner->font();
    QSize extent;
    MeasureTextExtent(&dc, &font, QStringLiteral("300 000"), extent);
    const int h = extent.height();
    RECT plot = client;
    plot.left += extent.width(); // room for the limit numbers

    FillRectWithColor(&dc, plot, g_GraphStyleSet.clrBackground);
    int y1 = 0, y2 = 0;
    BandBorders(plot.top, plot.bottom, y1, y2);
    FillRectWithColor(&dc, RECT{plot.left, y1, plot.right, plot.bottom}, m_lower);
    FillRectWithColor(&dc, RECT{plot.left, y2, plot.right, y1}, m_middle);
    FillRectWithColor(&dc, RECT{plot.left, plot.top, plot.right, y2}, m_upper);

    const QPen pen = MakeGdiPen(PS_SOLID, 1, g_GraphStyleSet.clrAxis);
    DrawHorizontalLine(&dc, plot, y1, &pen);
    DrawHorizontalLine(&dc, plot, y2, &pen);
    DrawHorizontalLine(&dc, plot, plot.bottom - 1, &pen);
    DrawVerticalLine(&dc, plot, plot.left, &pen);

    dc.SelectFont(font);
    dc.SetTextColor(ColorFromRef(g_GraphStyleSet.clrAxis));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc.TextOut(plot.left - h / 2, y1 + h / 2, m_warning);
    dc.TextOut(plot.left - h / 2, y2 + h / 2, m_danger);
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(ColorFromRef(g_GraphStyleSet.clrBackground));
    dc.TextOut(plot.right - h / 2, plot.top + h / 2, m_unit);

    DrawLimitInfoExampleTrend(dc, plot);
}

void CLimitInfo::DrawLimitInfoExampleTrend(Dc& dc, const RECT& plot) {
    // A fixed illustration: three points in the lowest band, then up through the middle one
    // into the highest.
    static constexpr double kPoints[7][2] = {{1, 1},   {1.5, 1.3}, {2, 1.2}, {2.5, 2.5},
                                             {3, 2.6}, {4, 4},     {5, 4.2}};
    NTrendPoint points[7] = {};
    for (int i = 0; i < 7; ++i) {
        points[i].x = points[i].z = kPoints[i][0];
        points[i].y = kPoints[i][1];
        points[i].severity = -1;
        points[i].speed = points[i].surfaceSpeed = DBL_MAX;
    }
    const CLinearTransform tx(0.8, 5.2, plot.left, plot.right);
    const CLinearTransform ty(0.8, 5.2, plot.bottom, plot.top);
    QPen line = g_GraphStyleSet.penSignal.Get();
    line.setWidth(g_GraphStyleSet.signalWidth);
    // The markers take the style set's marker fill (the default marker colour).
    DrawTrendLineWithMarkers(&dc, &tx, &ty, &plot, points, 7, &line, 0, 6, 5, true, 1, false, true);
}

// --- StatisticsLimDlg ---

namespace {

constexpr int IDC_WARNING_CAPTION = 1883;
constexpr int IDC_WARNING = 1884;
constexpr int IDC_DANGER_CAPTION = 1885;
constexpr int IDC_DANGER = 1886;
constexpr int IDC_PICTURE_FRAME = 1893;
constexpr int IDC_MEDIAN = 1880;
constexpr int IDC_VARIANCE = 1877;
constexpr int IDC_RANGE = 1881;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems[] = {
    {IDC_WARNING_CAPTION, ControlKind::Static, kShown | SS_LEFT, 7, 8, 55, 8, "Warning"},
    {IDC_WARNING, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 18, 55, 14, ""},
    {IDC_DANGER_CAPTION, ControlKind::Static, kShown | SS_LEFT, 72, 8, 55, 8, "Danger"},
    {IDC_DANGER, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 72, 18, 55, 14, ""},
    {IDC_PICTURE_FRAME, ControlKind::Static, kShown | SS_ETCHEDFRAME, 7, 41, 203, 100, ""},
    {IDC_MEDIAN, ControlKind::Static, kShown | SS_LEFT, 7, 150, 166, 8, "Median: \?\?\?"},
    {IDC_VARIANCE, ControlKind::Static, kShown | SS_LEFT, 7, 166, 166, 8, "Variance (o): \?\?\?"},
    {IDC_RANGE, ControlKind::Static, kShown | SS_LEFT, 7, 182, 166, 8, "Range (min,max): (\?\?\?; \?\?\?)"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 106, 204, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 160, 204, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate682{"Limits by Statistics", 0, 217, 225, "MS Shell Dlg", 8, kItems};

QString Number(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

CNumEdit* TakeOverEdit(QWidget* dialog, int id) {
    QWidget* templateEdit = dialog->findChild<QWidget*>(QString::number(id));
    return ReplaceDialogControl(templateEdit, new CNumEdit(1));
}

} // namespace

StatisticsLimDlg::StatisticsLimDlg(double variance, double median, double minimum, double maximum,
                                   double warning, double danger, const k220::PhysicalUnit& unit,
                                   COLORREF level1, COLORREF level2, COLORREF level4, QWidget* parent)
    : Dialog(&kTemplate682, parent), m_unitText(k220::IsUnitUndefined(unit) ? QString() : UnitToText(unit)),
      m_warning(warning), m_danger(danger), m_median(median), m_variance(variance), m_minimum(minimum),
      m_maximum(maximum), m_level1(level1), m_level2(level2), m_level4(level4) {}

StatisticsLimDlg::~StatisticsLimDlg() = default;

BEGIN_MESSAGE_MAP(StatisticsLimDlg, Dialog)
ON_EN_CHANGE(IDC_WARNING, OnEditChange)
ON_EN_CHANGE(IDC_DANGER, OnEditChange)
END_MESSAGE_MAP()

bool StatisticsLimDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_warningEdit = TakeOverEdit(this, IDC_WARNING);
    m_dangerEdit = TakeOverEdit(this, IDC_DANGER);

    SetWindowText(g_strCommon.SetLimByStats);
    const QString unit = QStringLiteral(" [") + m_unitText + u']';
    SetDialogItemText(this, IDC_WARNING_CAPTION, g_strDb.Alert_def_Warning + unit + u':');
    SetDialogItemText(this, IDC_DANGER_CAPTION, g_strDb.Alert_def_Danger + unit + u':');
    SetDialogItemText(this, IDOK, g_strCommon.Apply);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    const QString unitTail = u' ' + unit;
    SetDialogItemText(this, IDC_MEDIAN,
                      g_strHTML_Protocol.Stat_Median + QStringLiteral(": ") + Number(m_median) + unitTail);
    SetDialogItemText(this, IDC_VARIANCE,
                      g_strHTML_Protocol.Stat_Var + QStringLiteral("(\u03C3\u00B2): ") + Number(m_variance) +
                          unitTail);
    SetDialogItemText(this, IDC_RANGE,
                      g_strHTML_Protocol.ModRangeMinMax + QStringLiteral(": (") + Number(m_minimum) +
                          QStringLiteral("; ") + Number(m_maximum) + u')' + unitTail);

    const QString warning = Number(m_warning);
    const QString danger = Number(m_danger);
    if (m_warningEdit)
        m_warningEdit->setText(warning);
    if (m_dangerEdit)
        m_dangerEdit->setText(danger);

    RECT frame;
    if (GetDialogItemRect(this, IDC_PICTURE_FRAME, frame)) {
        m_picture = new CLimitInfo(this, this);
        m_picture->setGeometry(frame.ToQRect());
        m_picture->show();
        m_picture->raise();
        m_picture->SetTexts(warning, danger, m_unitText, m_level1, m_level2, m_level4);
    }
    for (CNumEdit* edit : {m_warningEdit, m_dangerEdit})
        if (edit)
            edit->installEventFilter(this);

    if (m_warningEdit) {
        m_warningEdit->setFocus(Qt::OtherFocusReason);
        m_warningEdit->selectAll();
    }
    return false;
}

bool StatisticsLimDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == m_warningEdit || watched == m_dangerEdit))
        RefreshPicture();
    return Dialog::eventFilter(watched, event);
}

void StatisticsLimDlg::OnEditChange() {
    KillTimer(kRefreshTimer);
    SetTimer(kRefreshTimer, kRefreshMs);
}

void StatisticsLimDlg::OnTimer(uintptr_t id) {
    if (id == kRefreshTimer)
        RefreshPicture();
}

void StatisticsLimDlg::RefreshPicture() {
    if (!m_picture || !m_warningEdit || !m_dangerEdit)
        return;
    m_picture->SetTexts(m_warningEdit->text(), m_dangerEdit->text(), m_unitText, m_level1, m_level2,
                        m_level4);
}

void StatisticsLimDlg::OnOK() {
    const double warning = m_warningEdit ? TextToDouble(m_warningEdit->text()) : m_warning;
    const double danger = m_dangerEdit ? TextToDouble(m_dangerEdit->text()) : m_danger;
    if (warning >= danger) {
        ShowMessageBox(this, g_strLimits.WarLesDanMsg, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_warning = warning;
    m_danger = danger;
    EndDialog(IDOK);
}
