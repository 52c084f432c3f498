#include "tools/gui/tremory/CvShowCtrl.h"

#include "controls/AxisTransform.h"
#include "controls/DlgItemUtils.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/ImageGeometry.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace platform::ui;

namespace Tremory {

namespace {

constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr COLORREF kEmptyColour = Rgb(180, 180, 180);
constexpr COLORREF kProgressColour = Rgb(40, 125, 205);
constexpr int kProgressRows = 7;

} // namespace

BEGIN_MESSAGE_MAP(CvShowCtrl, platform::ui::Wnd<QWidget>)
ON_MESSAGE(CvShowCtrl::WM_TM_INTERVAL, OnInterval)
ON_MESSAGE(CvShowCtrl::WM_TM_STOPPED, OnStopped)
END_MESSAGE_MAP()

CvShowCtrl::CvShowCtrl() {
    // No face of the spec on the system: fontconfig substitutes one; none at all draws no texts.
    if (!CreateFontFromSpec(m_pFont, FontSpec{QStringLiteral("Calibri"), 18, QStringLiteral("normal")}))
        m_pFont = nullptr;
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

CvShowCtrl::~CvShowCtrl() {
    Release();
    DeleteGdiObjectPtr(m_pFont);
}

void CvShowCtrl::CreateControl(QWidget* dialog, int placeholderId) {
    RECT rect;
    if (!dialog || !GetDialogItemRect(dialog, placeholderId, rect) ||
        !Create(dialog, rect, WS_CHILD | WS_VISIBLE, placeholderId))
        throw OrvexException(0, QStringLiteral("#Create CvShowCtrl failed!"));
    setGeometry(rect.ToQRect());
    if (QWidget* placeholder = dialog->findChild<QWidget*>(QString::number(placeholderId));
        placeholder && placeholder != this)
        placeholder->hide();
    m_pButton = new QPushButton(m_ButtonText, this);
    m_pButton->setObjectName(QString::number(kButtonId));
    m_pButton->setGeometry(0, 0, 100, 30);
    if (m_pFont)
        m_pButton->setFont(m_pFont->GetQFont());
    QObject::connect(m_pButton, &QPushButton::clicked, this, [this] {
        if (m_ButtonHandler)
            m_ButtonHandler();
    });
    PlaceButton();
    m_pButton->setVisible(m_bButtonVisible);
    m_bCreated = true;
}

void CvShowCtrl::Release() {
    if (m_Reader)
        m_Reader->Release();
    m_Reader.reset();
    m_Frame.release();
}

bool CvShowCtrl::ReadFrame(cv::Mat& frame) {
    return m_Reader && m_Reader->Read(frame) && !frame.empty();
}

int CvShowCtrl::GetFrameCount() const {
    return m_Reader ? int(m_Reader->Get(kCapFrameCount)) : 0;
}

int CvShowCtrl::GetPosition() const {
    return m_Reader ? int(m_Reader->Get(kCapPosFrames)) : 0;
}

bool CvShowCtrl::SetSource(const QString& path) {
    m_bLoaded = false;
    m_Source = path;
    m_bEnded = false;
    Release();
    if (!m_bCreated)
        throw OrvexException(0, QStringLiteral("#SetSource failed! First call CreateControl()."));
    if (path.isEmpty()) {
        KillTimer(kFrameTimer);
        m_bPlaying = false;
        m_bPlayRequested = false;
        update();
        return true;
    }
    QString error;
    m_Reader = CreateVideoReader(error);
    if (!m_Reader) {
        update();
        throw OrvexException(0, QStringLiteral("#SetSource failed! Failed open video file.") +
                                    (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
    }
    if (!m_Reader->Open(path.toStdString(), kVideoApiFfmpeg)) {
        Release();
        update();
        throw OrvexException(0, QStringLiteral("#SetSource failed! Failed open video file."));
    }
    if (!m_Reader->IsOpened()) {
        Release();
        update();
        throw OrvexException(0, QStringLiteral("#SetSource failed! Video file is not opened."));
    }
    const int count = GetFrameCount();
    if (count < 3) {
        Release();
        update();
        return false;
    }
    m_dFps = m_Reader->Get(kCapFps);
    m_nSelStart = 0;
    m_nSelEnd = count - 1;
    m_Reader->Set(kCapPosFrames, 0);
    cv::Mat frame;
    if (ReadFrame(frame))
        FitFrame(frame);
    m_Frame = frame;
    m_dProgress = 0;
    m_bLoaded = true;
    ShowButton(false);
    update();
    return true;
}

void CvShowCtrl::SetDropHandler(std::function<void(const QStringList&)> handler) {
    m_DropHandler = std::move(handler);
    setAcceptDrops(true);
}

void CvShowCtrl::SetButton(bool visible, std::function<void()> handler, const QString& caption) {
    m_ButtonText = caption;
    m_ButtonHandler = std::move(handler);
    if (m_pButton)
        m_pButton->setText(caption);
    ShowButton(visible);
}

void CvShowCtrl::ShowButton(bool visible) {
    m_bButtonVisible = visible;
    if (m_pButton)
        m_pButton->setVisible(visible);
}

bool CvShowCtrl::SetSelection(int start, int end) {
    const int count = GetFrameCount();
    if (start < 0 || end < 0 || start >= count || end >= count || end < start)
        return false;
    m_nSelStart = start;
    m_nSelEnd = end;
    m_Reader->Set(kCapPosFrames, start);
    cv::Mat frame;
    if (ReadFrame(frame)) {
        FitFrame(frame);
        m_Frame = frame;
    }
    m_dProgress = double(start) / double(count);
    update();
    return true;
}

void CvShowCtrl::StartPlayback() {
    if (!m_bLoaded)
        return;
    m_bEnded = false;
    m_dFps = m_Reader->Get(kCapFps);
    if (GetPosition() >= m_nSelEnd && m_Reader->IsOpened())
        m_Reader->Set(kCapPosFrames, m_nSelStart);
    m_bPlayRequested = true;
    // A rate below one frame a second plays one frame a second.
    const int rate = std::max(1, int(m_dFps));
    PostMessage(WM_TM_INTERVAL, uintptr_t(1000 / rate), 0);
}

void CvShowCtrl::StopPlayback() {
    m_bPlayRequested = false;
    PostMessage(WM_TM_INTERVAL, 0, 0);
}

void CvShowCtrl::TogglePlayback() {
    if (m_bPlaying)
        StopPlayback();
    else
        StartPlayback();
}

intptr_t CvShowCtrl::OnInterval(uintptr_t interval, intptr_t) {
    if (interval > 0) {
        m_nInterval = int(interval);
        SetTimer(kFrameTimer, m_nInterval);
        m_bPlaying = true;
    } else {
        KillTimer(kFrameTimer);
        m_bPlaying = false;
        PostMessage(WM_TM_STOPPED, 0, 0);
    }
    return 0;
}

intptr_t CvShowCtrl::OnStopped(uintptr_t, intptr_t) {
    if (m_bPlayRequested)
        StartPlayback();
    return 0;
}

void CvShowCtrl::OnTimer(uintptr_t id) {
    if (id != kFrameTimer)
        return;
    if (m_bLoaded) {
        bool read = false;
        if (m_Reader && m_Reader->IsOpened()) {
            cv::Mat frame;
            read = ReadFrame(frame);
            if (read) {
                FitFrame(frame);
                m_Frame = frame;
            }
        }
        const int position = GetPosition();
        const int count = GetFrameCount();
        m_dProgress = count > 0 ? double(position) / double(count) : 0;
        if (!read)
            m_bEnded = true;
        if (position >= count || position > m_nSelEnd || !read)
            PostMessage(WM_TM_INTERVAL, 0, 0);
    }
    update();
}

void CvShowCtrl::FitFrame(cv::Mat& frame) {
    if (frame.empty())
        return;
    if (frame.channels() == 1)
        cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
    if (frame.depth() != CV_8U)
        frame.convertTo(frame, CV_8U);
    const int w = frame.cols;
    const int h = frame.rows;
    const QRect client = rect();
    if (w != client.width() || h != client.height()) {
        const QRect fitted = FitRectKeepAspect(client, QRect(0, 0, w, h));
        if (w <= 0 || h <= 0 || fitted.width() <= 0 || fitted.height() <= 0) {
            frame = cv::Mat::zeros(std::max(h, 1), std::max(w, 1), frame.type());
            return;
        }
        m_Display = fitted;
        m_FrameRect = QRect(0, 0, w, h);
        cv::Mat scaled;
        cv::resize(frame, scaled, cv::Size(fitted.width(), fitted.height()), 0, 0, cv::INTER_LINEAR);
        cv::Mat boxed = cv::Mat::zeros(client.height(), client.width(), frame.type());
        scaled.copyTo(boxed(cv::Rect(fitted.x(), fitted.y(), fitted.width(), fitted.height())));
        frame = boxed;
    } else {
        m_Display = client;
        m_FrameRect = QRect(0, 0, w, h);
    }
    if (frame.cols % 4 != 0) {
        cv::Mat padded;
        cv::copyMakeBorder(frame, padded, 0, 0, 0, 4 - frame.cols % 4, cv::BORDER_CONSTANT,
                           cv::Scalar::all(0));
        frame = padded;
    }
}

void CvShowCtrl::RefitToWindow() {
    if (!m_bLoaded || !m_Reader)
        return;
    const int p = GetPosition();
    if (p < 0 || p >= GetFrameCount())
        return;
    cv::Mat frame;
    const bool read = ReadFrame(frame);
    m_Reader->Set(kCapPosFrames, p);
    if (read) {
        FitFrame(frame);
        m_Frame = frame;
    }
    m_dProgress = double(m_nSelStart) / double(GetFrameCount());
    update();
}

void CvShowCtrl::SetEmptyText(const QString& text) {
    m_EmptyText = text;
    update();
}

void CvShowCtrl::SetShowInformation(bool show) {
    m_bShowInfo = show;
    update();
}

QPoint CvShowCtrl::ClientToFrame(const QPoint& point) const {
    const CLinearTransform x(m_Display.left(), m_Display.left() + m_Display.width(), m_FrameRect.left(),
                             m_FrameRect.left() + m_FrameRect.width());
    const CLinearTransform y(m_Display.top(), m_Display.top() + m_Display.height(), m_FrameRect.top(),
                             m_FrameRect.top() + m_FrameRect.height());
    return {RoundToInt(x.Transform(point.x())), RoundToInt(y.Transform(point.y()))};
}

void CvShowCtrl::PlaceButton() {
    if (!m_pButton)
        return;
    m_pButton->move((width() - m_pButton->width()) / 2, height() / 2 - m_pButton->height() / 2 + 60);
}

void CvShowCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bCreated)
        PlaceButton();
}

void CvShowCtrl::paintEvent(QPaintEvent*) {
    // Qt's backing store stands for the memory bitmap: the picture reaches the screen at once.
    QPainter painter(this);
    Dc dc(painter);
    const int w = width();
    const int h = height();
    const RECT client{0, 0, w, h};
    if (!m_bLoaded || m_Frame.empty()) {
        FillRectColor(&dc, client, kEmptyColour, false);
        if (m_pFont)
            DrawTextCentredWrapped(&dc, m_EmptyText, client, Rgb(0, 0, 0), m_pFont, 0);
        return;
    }
    const QImage image(m_Frame.data, m_Frame.cols, m_Frame.rows, int(m_Frame.step), QImage::Format_BGR888);
    painter.drawImage(0, 0, image);
    if (m_bShowInfo && m_pFont) {
        const QString info = QStringLiteral("%1x%2 (%3fps)")
                                 .arg(m_FrameRect.width())
                                 .arg(m_FrameRect.height())
                                 .arg(RoundToInt(m_dFps));
        DrawTextAligned(&dc, info, POINT{client.left + 4, client.top}, Rgb(255, 255, 255), m_pFont, 1, 1,
                        false, nullptr);
    }
    const int length = int(w * m_dProgress);
    for (int row = h - kProgressRows; row < h; ++row)
        DrawLineSegment(&dc, POINT{0, row}, POINT{length, row}, kProgressColour, true, 1, 0);
    if (m_bEnded) {
        DrawLineSegment(&dc, POINT{0, 0}, POINT{w - 1, h - 1}, kProgressColour, true, 1, 0);
        DrawLineSegment(&dc, POINT{w - 1, 0}, POINT{0, h - 1}, kProgressColour, true, 1, 0);
    }
}

void CvShowCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowContextMenu();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        grabMouse();
        TogglePlayback();
    }
}

void CvShowCtrl::mouseReleaseEvent(QMouseEvent* event) {
    (void)event;
    releaseMouse();
}

void CvShowCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bLoaded)
        return;
    m_Mouse = event->position().toPoint();
    update();
}

void CvShowCtrl::keyPressEvent(QKeyEvent* event) {
    (void)event;
    m_Mouse = mapFromGlobal(QCursor::pos());
    m_bKeyHeld = true;
    update();
}

void CvShowCtrl::keyReleaseEvent(QKeyEvent* event) {
    (void)event;
    m_Mouse = mapFromGlobal(QCursor::pos());
    m_bKeyHeld = false;
    update();
}

void CvShowCtrl::ShowContextMenu() {
    if (ChooseIndexFromPopupMenu(QStringList{g_strCommon.Close}, this) == 0)
        SetSource(QString());
}

void CvShowCtrl::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CvShowCtrl::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    if (m_DropHandler)
        m_DropHandler(paths);
}

} // namespace Tremory
