// The drawn frame of the graph windows: border, caption band with its text and the red close
// box, the caption's mouse handling (close, drag, border resize, standard size), and the two
// image outputs every window has, "Save As Image" and "Print".
#include "graphs/base/GraphWnd.h"

#include "controls/GraphStyleSet.h"
#include "controls/WndSizeDlg.h"
#include "core/StringUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphClipboard.h"
#include "platform/ui/Dc.h"
#include "platform/ui/HitTestCodes.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr int kTitleGap = 5;
constexpr int kMaxProposedNameLength = 100;
constexpr int kSmallestStandardSize = 100;
constexpr int kFlagsWholeWindow = 1;

// The frame's fixed colours and the caption's drawing resources.
QColor FrameColor(bool focused) {
    return focused ? QColor(133, 182, 246) : QColor(221, 231, 245);
}
QColor FramePenColor(bool focused) {
    return focused ? QColor(98, 146, 214) : QColor(190, 203, 222);
}
QColor CloseBoxColor() {
    return QColor(199, 81, 81);
}
QColor CloseCrossColor() {
    return QColor(255, 255, 255);
}
QColor CaptionTextColor() {
    return QColor(0, 0, 0);
}

QPrinter* AskForPrinter(QWidget* owner) {
    // One printer for the program, so the next "Print" starts with the choices made.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    QPrintDialog dialog(printer, owner);
    return dialog.exec() == QDialog::Accepted ? printer : nullptr;
}

// Never null, because SetPrinterProvider puts AskForPrinter back when it is given null; GetPrinter
// and PrintGraph therefore call it unchecked.
IGraphWnd::PrinterProvider g_printerProvider = &AskForPrinter;

bool IsVerticalEdge(int hit) {
    return hit == HTTOP || hit == HTBOTTOM;
}
bool IsHorizontalEdge(int hit) {
    return hit == HTLEFT || hit == HTRIGHT;
}

Qt::CursorShape EdgeCursor(int hit) {
    if (IsHorizontalEdge(hit))
        return Qt::SizeHorCursor;
    if (IsVerticalEdge(hit))
        return Qt::SizeVerCursor;
    if (hit == HTTOPLEFT || hit == HTBOTTOMRIGHT)
        return Qt::SizeFDiagCursor;
    return Qt::SizeBDiagCursor;
}

POINT ToPoint(const QPoint& p) {
    return POINT{p.x(), p.y()};
}

} // namespace

void IGraphWnd::SetPrinterProvider(PrinterProvider provider) {
    g_printerProvider = provider ? provider : &AskForPrinter;
}

QPrinter* IGraphWnd::GetPrinter(QWidget* owner) {
    return g_printerProvider(owner);
}

// --- Geometry ----------------------------------------------------------------------------------

QRect IGraphWnd::GetCaptionBandRect() const {
    // The band lies above the client area. In a normal window it starts at the top edge and stops
    // one border width above the client; maximized in the page it starts one border width down and
    // reaches the client.
    const int b = GetBorderWidth();
    const int clientTop = GetClientOrigin().y();
    const int top = maximizedInPage ? b : 0;
    const int bottom = maximizedInPage ? clientTop : clientTop - b;
    // QRect counts both corner points as inside, so the last column and row are taken off again.
    // With width 400, border 4 and client top 28, the corners (0, 0) and (396, 24) become a band
    // of 396 by 24 pixels.
    return QRect(QPoint(0, top), QPoint(width() - b, bottom)).adjusted(0, 0, -1, -1);
}

QRect IGraphWnd::GetCloseBoxRect() const {
    const QRect band = GetCaptionBandRect();
    // right() is the last column inside the band, hence the plus one: the box ends exactly where
    // the band ends.
    return QRect(band.right() + 1 - kCloseBoxWidth, band.top(), kCloseBoxWidth, band.height());
}

QRect IGraphWnd::GetCaptionTextRect() const {
    const int b = GetBorderWidth();
    RECT text{b, b, width() - kCloseBoxWidth - 2 * b, GetClientOrigin().y()};
    if (maximizedInPage) {
        text.left += b / 2;
        text.top += b / 2;
    }
    return text.ToQRect();
}

// --- Painting ----------------------------------------------------------------------------------

void IGraphWnd::PaintBackgroundAndFrame() {
    {
        // This painter must be gone before OnNcPaint opens its own, since Qt allows one active
        // painter on a widget at a time; the block ends it.
        QPainter p(this);
        const RECT client = GetClientRect();
        p.fillRect(ClientToWidget(QRect(0, 0, client.Width(), client.Height())),
                   platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    }
    OnNcPaint();
}

void IGraphWnd::OnNcPaint() {
    const QRegion margins = QRegion(rect()) - ClientToWidget(GetClientRect().ToQRect());
    // Outside a paint event the request is a repaint of the margins.
    if (!testAttribute(Qt::WA_WState_InPaintEvent)) {
        update(margins);
        return;
    }
    QPainter painter(this);
    // The rectangle below covers the whole window, so without this clip it would paint over the
    // client area.
    painter.setClipRegion(margins);
    Dc dc(painter);
    const bool focused = HasFocus();
    const QBrush oldBrush = dc.SelectBrush(QBrush(FrameColor(focused)));
    const QPen oldPen = dc.SelectPen(QPen(FramePenColor(focused), 1));
    dc.Rectangle(RECT{0, 0, width(), height()});

    const RECT box = RECT::FromQRect(GetCloseBoxRect());
    dc.SelectBrush(QBrush(CloseBoxColor()));
    dc.Rectangle(box);
    dc.SelectPen(QPen(CloseCrossColor(), 2));
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    const int h = int(0.2 * (box.bottom - box.top));
    dc.MoveTo(cx - h, cy - h);
    dc.LineTo(cx + h, cy + h);
    dc.MoveTo(cx + h, cy - h);
    dc.LineTo(cx - h, cy + h);

    DrawCaptionText(painter);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// The candidates go from the fullest to the shortest. A user caption replaces title and subtitle;
// when the chosen text is too wide, the title alone takes its place, and after that the title with
// its start cut off. With room for eight characters, "Spectrum 12" ends as "...um 12". The cutting
// stops at the bare "...", so the loop ends even for a width of zero.
QString IGraphWnd::FitCaptionText(const QString& title, const QString& subtitle, const QString& user,
                                  int width, const std::function<int(const QString&)>& measure) {
    QString text;
    if (!title.isEmpty())
        text = subtitle.isEmpty() ? title : title + QString(kTitleGap, QLatin1Char(' ')) + subtitle;
    if (!user.isEmpty())
        text = user;
    const auto wider = [&](const QString& t) { return measure(t) > width; };
    if (!text.isEmpty() && wider(text)) {
        text = title;
        if (!text.isEmpty() && wider(text))
            text = QStringLiteral("...") + title;
    }
    // The title loses its first characters after the "..." until it fits; a box too narrow
    // even for that keeps what is left.
    while (text.size() >= 4 && wider(text))
        text.remove(3, 1);
    return text;
}

void IGraphWnd::DrawCaptionText(QPainter& painter) {
    Dc dc(painter);
    // The font has to be selected before the text is fitted, because the measuring lambda takes
    // its widths from this Dc.
    const QFont oldFont = dc.SelectFont(GetCaptionFont());
    const QColor oldColor = dc.SetTextColor(CaptionTextColor());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    RECT box = RECT::FromQRect(GetCaptionTextRect());
    const QString text = FitCaptionText(titleText, subtitleText, userCaption, box.right - box.left,
                                        [&dc](const QString& t) { return dc.GetTextExtent(t).width(); });
    dc.DrawText(text, box, DT_VCENTER);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectFont(oldFont);
}

// --- The caption and border under the mouse ------------------------------------------------

int IGraphWnd::NcHitTest(const QPoint& point) const {
    if (!rect().contains(point))
        return HTNOWHERE;
    if (ClientToWidget(GetClientRect().ToQRect()).contains(point))
        return HTCLIENT;
    // Tested before the borders because the box reaches up to the top edge of a normal window;
    // tested later, its top rows would answer as a resize border.
    if (GetCloseBoxRect().contains(point))
        return HTCLOSE;
    // A window maximized in its page has no resize borders: its margin outside the close box
    // answers as caption.
    if (!maximizedInPage) {
        const int b = GetBorderWidth();
        const bool left = point.x() < b;
        const bool right = point.x() >= width() - b;
        const bool top = point.y() < b;
        const bool bottom = point.y() >= height() - b;
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        // The caption band starts at column 0, so the left border beside it drags the window
        // instead of resizing it. With border 4 and a band 24 high, (2, 10) is caption and (2, 40)
        // is HTLEFT.
        if (left && !GetCaptionBandRect().contains(point))
            return HTLEFT;
        if (right && !GetCaptionBandRect().contains(point))
            return HTRIGHT;
    }
    return HTCAPTION;
}

void IGraphWnd::OnNcLButtonDown(int hitTest, POINT screenPoint) {
    const QPoint point = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    if (GetCloseBoxRect().contains(point)) {
        // Closing can destroy this object, so the method returns without touching a member again.
        SendMessage(WM_CLOSE);
        return;
    }
    if (hitTest != HTCLOSE)
        NotifyOwnerTab();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void IGraphWnd::OnNcRButtonDown(int hitTest, POINT screenPoint) {
    (void)hitTest;
    (void)screenPoint;
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    if (!settings.ShowGrpReszWndDlg) {
        resize(settings.GrpReszWndWidth, settings.GrpReszWndHeight);
        return;
    }
    // The dialog raises the proposed size to 150 and starts with "Dont ask again" cleared.
    WndSizeDlg dialog(settings.GrpReszWndWidth, settings.GrpReszWndHeight, 1, this);
    if (dialog.DoModal() != IDOK)
        return;
    if (dialog.GetWidth() < kSmallestStandardSize || dialog.GetHeight() < kSmallestStandardSize) {
        platform::ui::ShowMessageBox(this, QStringLiteral("Too small"), g_strCommon.Warning,
                                     MB_OK | MB_ICONWARNING);
        return;
    }
    // The settings change only from here on, after the size has been accepted, so a cancelled
    // dialog or a side under 100 leaves the stored size and the question as they were.
    resize(dialog.GetWidth(), dialog.GetHeight());
    settings.GrpReszWndWidth = dialog.GetWidth();
    settings.GrpReszWndHeight = dialog.GetHeight();
    settings.ShowGrpReszWndDlg = dialog.GetAskAgain();
}

void IGraphWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int hit = NcHitTest(point);
    if (hit == HTCLIENT || hit == HTNOWHERE) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const POINT screen = ToPoint(event->globalPosition().toPoint());
    if (event->button() == Qt::RightButton) {
        OnNcRButtonDown(hit, screen);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Watches the window across the call, which may delete it; reading a member afterwards would
    // then touch freed memory. A press on the close box starts no drag even if the window is still
    // there.
    QPointer<QWidget> alive(this);
    OnNcLButtonDown(hit, screen);
    if (!alive || !GetSafeHwnd() || hit == HTCLOSE)
        return;
    // The system's part: the caption drags the window, a border resizes it.
    m_ncDragMode = hit;
    // Each move is worked out from this screen position and the geometry at the press, not from
    // the previous move, so clamped steps do not add up to a drift and the window moving under the
    // mouse does not disturb the result.
    m_ncDragStart = event->globalPosition().toPoint();
    m_ncDragGeometry = geometry();
    if (hit != HTCAPTION)
        setCursor(EdgeCursor(hit));
}

void IGraphWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_ncDragMode) {
        // The edge cursors over the border.
        const int hit = NcHitTest(event->position().toPoint());
        // Relies on the border codes forming one unbroken run from HTLEFT to HTBOTTOMRIGHT.
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            setCursor(EdgeCursor(hit));
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    QWidget* parent = parentWidget();
    QPoint mouse = event->globalPosition().toPoint();
    if (parent) {
        // The mouse stays inside the parent's client area while it drags.
        const QPoint inParent = parent->mapFromGlobal(mouse);
        // std::clamp needs an upper bound that is not below the lower one, so a parent of zero
        // size gets the range 0 to 0.
        const QPoint clamped(std::clamp(inParent.x(), 0, std::max(0, parent->width() - 1)),
                             std::clamp(inParent.y(), 0, std::max(0, parent->height() - 1)));
        mouse = parent->mapToGlobal(clamped);
    }
    const QPoint delta = mouse - m_ncDragStart;
    if (m_ncDragMode == HTCAPTION) {
        move(m_ncDragGeometry.topLeft() + delta);
        return;
    }
    const QSize least = minimumSize();
    int left = m_ncDragGeometry.left(), top = m_ncDragGeometry.top();
    int right = m_ncDragGeometry.left() + m_ncDragGeometry.width();
    int bottom = m_ncDragGeometry.top() + m_ncDragGeometry.height();
    // The opposite edge stays put and the dragged one stops at the minimum size. With left 100,
    // right 400 and a minimum width of 120, a drag of 250 to the right gives min(350, 280) = 280,
    // which leaves a width of 120.
    if (TouchesLeft(m_ncDragMode))
        left = std::min(left + delta.x(), right - least.width());
    if (TouchesRight(m_ncDragMode))
        right = std::max(right + delta.x(), left + least.width());
    if (TouchesTop(m_ncDragMode))
        top = std::min(top + delta.y(), bottom - least.height());
    if (TouchesBottom(m_ncDragMode))
        bottom = std::max(bottom + delta.y(), top + least.height());
    setGeometry(left, top, right - left, bottom - top);
}

void IGraphWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_ncDragMode) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_ncDragMode = 0;
    // The end of the move or resize.
    SaveRelativeRect();
}

void IGraphWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    const int hit = NcHitTest(event->position().toPoint());
    if (hit != HTCAPTION || event->button() != Qt::LeftButton) {
        // Qt sends a double click in place of the second press, and the base class hands it to
        // mousePressEvent, so a quick second click on a border or the close box still counts as a
        // press.
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    OnNcLButtonDblClk();
}

// --- Image output ------------------------------------------------------------------------------

QImage IGraphWnd::PaintClientImage() {
    const RECT client = GetClientRect();
    QImage image(client.right, client.bottom, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Dc dc(painter);
    QString text;
    screenOutput = 0;
    PaintTo(&dc, client, client, text, kFlagsWholeWindow);
    screenOutput = 1;
    return image;
}

bool IGraphWnd::SaveImageAs() {
    // The worker must not be drawing into the painters' images while they are rendered.
    FinishPendingUpdate();
    // With the caption's title above it, as the clipboard copy has it.
    const GraphStyleSet& style = g_GraphStyleSet;
    // Rendered before the dialog opens, so the file shows the graph as it was when the command was
    // given.
    const QImage image = AddGraphPictureTitle(PaintClientImage(), GraphPictureTitle(*this), &style.fntAxis,
                                              style.clrAxis, style.clrBackground);

    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    QString name = title;
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // A long title keeps its end: of 130 characters the last 100 remain, with an underscore in
    // front to mark the cut, 101 in all.
    if (name.size() > kMaxProposedNameLength)
        name = QLatin1Char('_') + name.right(kMaxProposedNameLength);
    name = MakeValidFileName(name, false, false, false);

    QString path;
    // When the dialog returns false nothing is written, yet the result is true; false is kept for
    // an empty path or a failed write.
    if (!ShowSaveFileDialogForType(this, name, QStringLiteral("png"),
                                   QStringLiteral("Image files (*.png;) | *.png; ||"), path))
        return true;
    if (path.isEmpty()) {
        ShowMessageBox(g_strCommon.msgFilePathNoExist, QString(), MB_OK);
        return false;
    }
    // A failed write (a read-only folder, a full disk) is reported, not passed off as done,
    // and leaves no partial file.
    QSaveFile file(path);
    // The PNG stays in the file's buffer until the flush, which is where a full disk shows.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.flush() || !file.commit()) {
        // QSaveFile writes to a temporary file and renames it on commit, so after a failed write a
        // file already at the path keeps its old contents.
        platform::ui::ShowMessageBox(this, path, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Returns 1 on every path, printed or not, so the result does not tell the caller whether a page
// came out.
int IGraphWnd::PrintGraph() {
    FinishPendingUpdate();
    QPrinter* printer = g_printerProvider(this);
    if (!printer)
        return 1;
    const int pageWidth = printer->width();
    const RECT client = GetClientRect();
    // The client width is a divisor below, for the target height and the title's scale.
    if (client.right <= 0 || pageWidth <= 0)
        return 1;
    printer->setDocName(g_strCommon.Graph);
    // The graph fills the page width and keeps the window's proportions: a client of 800 by 600 on
    // a page 4800 wide gets a height of 3600. The product is formed in 64 bits so that it cannot
    // overflow an int.
    const RECT target{0, 0, pageWidth, int(int64_t(client.bottom) * pageWidth / client.right)};
    QPainter painter;
    if (!painter.begin(printer))
        return 1;
    {
        // The caption's title above the graph, in the proportions of the window on the screen.
        const GraphStyleSet& style = g_GraphStyleSet;
        const QString title = GraphPictureTitle(*this);
        const int band = GraphPictureTitleBand(title, &style.fntAxis);
        const double scale = double(pageWidth) / client.right;
        if (band > 0) {
            painter.save();
            // The title is laid out in screen pixels and enlarged by the painter, whereas PaintTo
            // gets a target already in printer pixels. The scale must therefore be undone before
            // the graph is drawn, or it would be enlarged twice.
            painter.scale(scale, scale);
            Dc dc(painter);
            DrawGraphPictureTitle(&dc, title, client.right, band, &style.fntAxis, style.clrAxis,
                                  style.clrBackground);
            painter.restore();
            // Comes after the restore so that the shift counts in printer pixels; rounding up
            // keeps the graph off the title's last partial row. A band of 20 at scale 6 moves the
            // graph down by 120.
            painter.translate(0, std::ceil(band * scale));
        }
        Dc dc(painter);
        QString text;
        const int previous = screenOutput;
        screenOutput = 0;
        PaintTo(&dc, target, target, text, kFlagsWholeWindow);
        screenOutput = previous;
    }
    if (!painter.end())
        printer->abort();
    return 1;
}
