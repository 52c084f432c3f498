/*
 * Shows a video in a widget, plays a selected frame range and lets the user mark a frequency
 * point, a crop rectangle and stabilisation points on the picture. CreateControl must run before
 * SetSource, which opens the reader and shows the first frame. Playback runs on messages the
 * control posts to itself: they start or stop a timer, and its ticks read frames. FitFrame scales
 * a frame to the window and records the picture's place in m_Display and its original size in
 * m_FrameRect. Marks are kept in window pixels, and the getters use these two rectangles to turn
 * them into frame pixels.
 */
#include "tools/gui/tremory/CvShowCtrl.h"

#include "controls/AxisTransform.h"
#include "controls/DlgItemUtils.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/ImageGeometry.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "core/gui/KeyState.h"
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

// Red sits in the lowest byte and blue in the third: Rgb(40, 125, 205) gives 0xCD7D28.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr COLORREF kEmptyColour = Rgb(180, 180, 180);
constexpr COLORREF kProgressColour = Rgb(40, 125, 205);
constexpr int kProgressRows = 7;

} // namespace

// The control posts both messages to itself, so the timer and m_bPlaying change when the message
// is handled, not inside StartPlayback or StopPlayback.
BEGIN_MESSAGE_MAP(CvShowCtrl, platform::ui::Wnd<QWidget>)
ON_MESSAGE(CvShowCtrl::WM_TM_INTERVAL, OnInterval)
ON_MESSAGE(CvShowCtrl::WM_TM_STOPPED, OnStopped)
END_MESSAGE_MAP()

CvShowCtrl::CvShowCtrl() {
    // The named face may be missing: fontconfig substitutes one; with no font at all no text is drawn.
    if (!CreateFontFromSpec(m_pFont, FontSpec{QStringLiteral("Calibri"), 18, QStringLiteral("normal")}))
        m_pFont = nullptr;
    // Key events reach a widget only while it has the focus, and the hints in PaintMarks depend on
    // them.
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, Qt sends move events only while a button is down, and the marker under the
    // cursor would not follow the mouse.
    setMouseTracking(true);
}

CvShowCtrl::~CvShowCtrl() {
    Release();
    DeleteGdiObjectPtr(m_pFont);
}

// Takes over the place and the id of a dialog item and hides the placeholder widget. Throws when
// the dialog is null, the item has no rectangle or the window cannot be created. m_bCreated is set
// last, so SetSource refuses to work until the button exists too.
void CvShowCtrl::CreateControl(QWidget* dialog, int placeholderId) {
    RECT rect;
    if (!dialog || !GetDialogItemRect(dialog, placeholderId, rect) ||
        !Create(dialog, rect, WS_CHILD | WS_VISIBLE, placeholderId))
        throw OrvexException(0, QStringLiteral("Create CvShowCtrl failed!"));
    setGeometry(rect.ToQRect());
    // The comparison with this keeps the control from hiding itself, should the search by name
    // return it.
    if (QWidget* placeholder = dialog->findChild<QWidget*>(QString::number(placeholderId));
        placeholder && placeholder != this)
        placeholder->hide();
    // Text and visibility come from members, so a SetButton call made before this point still
    // takes effect. The button is a child of this widget, and Qt deletes it with its parent.
    m_pButton = new QPushButton(m_ButtonText, this);
    m_pButton->setObjectName(QString::number(kButtonId));
    m_pButton->setGeometry(0, 0, 100, 30);
    if (m_pFont)
        m_pButton->setFont(m_pFont->GetQFont());
    // The handler is looked up at the click, so a later SetButton can replace it without a new
    // connection.
    QObject::connect(m_pButton, &QPushButton::clicked, this, [this] {
        if (m_ButtonHandler)
            m_ButtonHandler();
    });
    PlaceButton();
    m_pButton->setVisible(m_bButtonVisible);
    m_bCreated = true;
}

// Closes the reader and drops the picture, but leaves m_bLoaded, the marks and the timer to the
// caller. Afterwards GetFrameCount and GetPosition return 0.
void CvShowCtrl::Release() {
    if (m_Reader)
        m_Reader->Release();
    m_Reader.reset();
    m_Frame.release();
}

// False means no reader, a failed read or an empty frame. A successful read moves the reader on,
// so a caller that wants to stay on the frame must seek back, as RefitToWindow does.
bool CvShowCtrl::ReadFrame(cv::Mat& frame) {
    return m_Reader && m_Reader->Read(frame) && !frame.empty();
}

// Returning 0 without a reader lets SetSelection refuse every range before it touches m_Reader.
int CvShowCtrl::GetFrameCount() const {
    return m_Reader ? int(m_Reader->Get(kCapFrameCount)) : 0;
}

int CvShowCtrl::GetPosition() const {
    return m_Reader ? int(m_Reader->Get(kCapPosFrames)) : 0;
}

// Drops the old video first, so a failure leaves the control in its empty state with m_bLoaded
// false. An empty path closes the video and returns true. A video that cannot be opened throws,
// while one with fewer than three frames only returns false.
bool CvShowCtrl::SetSource(const QString& path) {
    m_bLoaded = false;
    m_Source = path;
    m_bEnded = false;
    // Crop and stabilisation belong to the video; the frequency point stays.
    m_StabPoints.clear();
    // A corner at (-1, -1) stands for "not set".
    m_CropFirst = m_CropSecond = QPoint(-1, -1);
    m_CropRect = {};
    m_bCropFinished = false;
    Release();
    if (!m_bCreated)
        throw OrvexException(0, QStringLiteral("SetSource failed! First call CreateControl()."));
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
        throw OrvexException(0, QStringLiteral("SetSource failed! Failed open video file.") +
                                    (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
    }
    if (!m_Reader->Open(path.toStdString(), kVideoApiFfmpeg)) {
        Release();
        update();
        throw OrvexException(0, QStringLiteral("SetSource failed! Failed open video file."));
    }
    if (!m_Reader->IsOpened()) {
        Release();
        update();
        throw OrvexException(0, QStringLiteral("SetSource failed! Video file is not opened."));
    }
    const int count = GetFrameCount();
    if (count < 3) {
        Release();
        update();
        return false;
    }
    m_dFps = m_Reader->Get(kCapFps);
    m_nSelStart = 0;
    // Both ends of the selection are inclusive: a video of 300 frames starts with 0 to 299.
    m_nSelEnd = count - 1;
    m_Reader->Set(kCapPosFrames, 0);
    cv::Mat frame;
    if (ReadFrame(frame))
        FitFrame(frame);
    // The frame is stored even when the read failed; it is then empty, and paintEvent shows the
    // empty text instead.
    m_Frame = frame;
    // Has to follow FitFrame, which sets the two rectangles the scale is computed from.
    UpdateMarkerRadius();
    m_dProgress = 0;
    m_bLoaded = true;
    ShowButton(false);
    update();
    return true;
}

// The widget accepts drops only once a handler has been set through here.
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

// Accepts an inclusive range inside the video and shows its first frame. Anything else returns
// false and changes nothing. With start 50 of 200 frames the progress becomes 0.25.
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

// Records the wish to play in m_bPlayRequested; m_bPlaying follows once OnInterval has started the
// timer.
void CvShowCtrl::StartPlayback() {
    if (!m_bLoaded)
        return;
    m_bEnded = false;
    m_dFps = m_Reader->Get(kCapFps);
    // At or past the end of the selection, playback begins again at its start. This seek is also
    // what makes the repeat after OnStopped work.
    if (GetPosition() >= m_nSelEnd && m_Reader->IsOpened())
        m_Reader->Set(kCapPosFrames, m_nSelStart);
    m_bPlayRequested = true;
    // A rate below one frame a second plays one frame a second.
    const int rate = std::max(1, int(m_dFps));
    // The interval is in whole milliseconds: 25 fps gives 40, and 29.97 is cut to 29 and gives 34.
    PostMessage(WM_TM_INTERVAL, uintptr_t(1000 / rate), 0);
}

// Clearing the request first is what tells OnStopped that this stop is final and not the end of a
// pass.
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

// A positive value sets or changes the frame timer, and zero ends it. The stop is then announced
// by a second message, so OnStopped decides about a restart after the timer is gone.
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

// Repeats the selection: when OnTimer reaches the end, the request is still set and playback
// starts anew. After StopPlayback it is cleared and nothing happens.
intptr_t CvShowCtrl::OnStopped(uintptr_t, intptr_t) {
    if (m_bPlayRequested)
        StartPlayback();
    return 0;
}

// Shows one frame per tick and posts the stop when the range is used up or a read fails.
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
        // The count is 0 without a reader, so the test avoids a division by zero.
        m_dProgress = count > 0 ? double(position) / double(count) : 0;
        if (!read)
            m_bEnded = true;
        // After a read the position names the next frame. With a selection of 10 to 20, frame 20
        // is shown, the position becomes 21 and the stop is posted.
        if (position >= count || position > m_nSelEnd || !read)
            PostMessage(WM_TM_INTERVAL, 0, 0);
    }
    update();
}

// Turns the frame into 8-bit BGR at window size, with black around the scaled picture. It also
// sets m_Display and m_FrameRect, on which all conversions of marks rest, so marks placed earlier
// must go through MapMarks when the window size changes.
void CvShowCtrl::FitFrame(cv::Mat& frame) {
    if (frame.empty())
        return;
    if (frame.channels() == 1)
        cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4)
        cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
    // Converts without scaling, so a 16-bit value above 255 becomes 255.
    if (frame.depth() != CV_8U)
        frame.convertTo(frame, CV_8U);
    const int w = frame.cols;
    const int h = frame.rows;
    const QRect client = rect();
    if (w != client.width() || h != client.height()) {
        const QRect fitted = FitRectKeepAspect(client, QRect(0, 0, w, h));
        // With no room to draw, the frame turns black at its own size, and the two rectangles keep
        // their last values for the marks.
        if (w <= 0 || h <= 0 || fitted.width() <= 0 || fitted.height() <= 0) {
            frame = cv::Mat::zeros(std::max(h, 1), std::max(w, 1), frame.type());
            return;
        }
        m_Display = fitted;
        m_FrameRect = QRect(0, 0, w, h);
        cv::Mat scaled;
        cv::resize(frame, scaled, cv::Size(fitted.width(), fitted.height()), 0, 0, cv::INTER_LINEAR);
        cv::Mat boxed = cv::Mat::zeros(client.height(), client.width(), frame.type());
        // The target region has the same size and type as the scaled picture, so copyTo writes
        // into boxed and allocates nothing new.
        scaled.copyTo(boxed(cv::Rect(fitted.x(), fitted.y(), fitted.width(), fitted.height())));
        frame = boxed;
    } else {
        m_Display = client;
        m_FrameRect = QRect(0, 0, w, h);
    }
    // Widens the image to a multiple of four columns: 401 gets 3 black ones, and 404 pixels of 3
    // bytes make rows of 1212 bytes. The columns are added on the right, so m_Display stays valid.
    if (frame.cols % 4 != 0) {
        cv::Mat padded;
        cv::copyMakeBorder(frame, padded, 0, 0, 0, 4 - frame.cols % 4, cv::BORDER_CONSTANT,
                           cv::Scalar::all(0));
        frame = padded;
    }
}

// Fits the current frame and the marks to a new window size. Does nothing without a loaded video
// or when the position lies outside it.
void CvShowCtrl::RefitToWindow() {
    if (!m_bLoaded || !m_Reader)
        return;
    const int p = GetPosition();
    if (p < 0 || p >= GetFrameCount())
        return;
    // Has to be saved before FitFrame overwrites m_Display, because MapMarks needs the old place
    // of the picture.
    const QRect oldDisplay = m_Display;
    cv::Mat frame;
    const bool read = ReadFrame(frame);
    // Undoes the step forward of the read, so refitting does not skip a frame in playback.
    m_Reader->Set(kCapPosFrames, p);
    if (read) {
        FitFrame(frame);
        m_Frame = frame;
    }
    UpdateMarkerRadius();
    m_dProgress = double(m_nSelStart) / double(GetFrameCount());
    MapMarks(oldDisplay);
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

// Maps linearly from m_Display to m_FrameRect. With the picture at x 100, 400 wide, and a frame
// 1600 wide, window x 300 gives 800. The far edges are written as left plus width because
// QRect::right() is one less. The result is not clamped, so a point in the black border lies
// outside the frame.
QPoint CvShowCtrl::ClientToFrame(const QPoint& point) const {
    const CLinearTransform x(m_Display.left(), m_Display.left() + m_Display.width(), m_FrameRect.left(),
                             m_FrameRect.left() + m_FrameRect.width());
    const CLinearTransform y(m_Display.top(), m_Display.top() + m_Display.height(), m_FrameRect.top(),
                             m_FrameRect.top() + m_FrameRect.height());
    return {RoundToInt(x.Transform(point.x())), RoundToInt(y.Transform(point.y()))};
}

// Centres the button across the window, 60 pixels below the middle: in a window 400 high, a button
// 30 high goes to y 245.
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
    // The image only wraps the pixels of m_Frame without copying them, so m_Frame must not change
    // while it is in use. The format matches the 8-bit BGR that FitFrame produces.
    const QImage image(m_Frame.data, m_Frame.cols, m_Frame.rows, int(m_Frame.step), QImage::Format_BGR888);
    painter.drawImage(0, 0, image);
    PaintMarks(dc);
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
    // The cross marks a failed read and goes away when playback starts again.
    if (m_bEnded) {
        DrawLineSegment(&dc, POINT{0, 0}, POINT{w - 1, h - 1}, kProgressColour, true, 1, 0);
        DrawLineSegment(&dc, POINT{w - 1, 0}, POINT{0, h - 1}, kProgressColour, true, 1, 0);
    }
}

// The held keys choose the action: Ctrl for the frequency point, Ctrl and Shift for the crop,
// Shift for a stabilisation point. If the matching mode is off, or no key is held, the click
// toggles playback.
void CvShowCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowContextMenu();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Keeps move and release events coming when the mouse leaves the widget during a drag;
    // mouseReleaseEvent lets go again.
    grabMouse();
    m_bLeftDown = true;
    const QPoint at = event->position().toPoint();
    const bool ctrl = IsCtrlKeyDown();
    const bool shift = IsShiftKeyDown();
    if (ctrl && !shift && m_bFreqMode) {
        const QRect area = m_FreqArea.ToQRect();
        // A click inside the present area removes the point, and a click elsewhere moves it.
        if (!area.isEmpty() && area.contains(at)) {
            m_FreqArea = {};
            m_FreqPoint = QPoint(-1, -1);
        } else {
            SetFrequencyPointAt(at);
        }
        update();
    } else if (ctrl && shift && m_bCropMode) {
        // Both corners start at the click, and mouseMoveEvent then drags the second until the crop
        // is finished.
        m_CropFirst = m_CropSecond = at;
        m_bCropFinished = false;
        update();
    } else if (shift && !ctrl && m_bStabMode) {
        ToggleStabilizationPointAt(at);
    } else {
        TogglePlayback();
    }
}

void CvShowCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bLeftDown = false;
        if (IsCtrlKeyDown() && IsShiftKeyDown() && m_bCropMode) {
            // Sorts the corners, so the drag direction does not matter: from (300, 200) to (100,
            // 50) gives 100, 50, 300, 200. A drag that ends left of or above the widget has a
            // negative corner and clears the crop.
            const QPoint a = m_CropFirst;
            const QPoint b = m_CropSecond;
            if (a.x() >= 0 && a.y() >= 0 && b.x() >= 0 && b.y() >= 0)
                m_CropRect = {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                              std::max(a.y(), b.y())};
            else
                m_CropRect = {};
            m_bCropFinished = true;
            update();
        }
    }
    releaseMouse();
}

void CvShowCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bLoaded)
        return;
    const QPoint at = event->position().toPoint();
    if (m_bCropMode && IsCtrlKeyDown() && IsShiftKeyDown() && (event->buttons() & Qt::LeftButton) &&
        !m_bCropFinished)
        m_CropSecond = at;
    m_Mouse = at;
    // Repaints on each move because PaintMarks draws the marker at the mouse position.
    update();
}

void CvShowCtrl::keyPressEvent(QKeyEvent* event) {
    (void)event;
    // A key event carries no mouse position, so it is asked for here to put the marker in the
    // right place before the next move.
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
    // Non-local addresses are left out, so the handler can receive an empty list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    if (m_DropHandler)
        m_DropHandler(paths);
}

// --- Marks ---

void CvShowCtrl::SetFrequencyMode(bool on, AreaSizeRule rule) {
    // Switching off forgets the point and its area; switching on keeps what is there.
    if (!on) {
        m_FreqPoint = QPoint(-1, -1);
        m_FreqArea = {};
    }
    m_bFreqMode = on;
    m_AreaRule = std::move(rule);
    update();
}

void CvShowCtrl::SetCropMode(bool on) {
    if (!on)
        ClearCrop();
    m_bCropMode = on;
    update();
}

void CvShowCtrl::ClearCrop() {
    m_CropFirst = m_CropSecond = QPoint(-1, -1);
    m_CropRect = {};
    m_bCropFinished = false;
    update();
}

// Clears the points in both directions, unlike the crop mode, which clears only when switched off.
void CvShowCtrl::SetStabilizationMode(bool on) {
    m_bStabMode = on;
    m_StabPoints.clear();
    update();
}

bool CvShowCtrl::IsCropEmpty() const {
    return m_CropRect.Width() <= 0 && m_CropRect.Height() <= 0;
}

// Gives the crop in frame pixels, limited to the frame, since a drag may end in the black border.
// If the frame is 1600 wide and a corner maps to x 1680, the right edge becomes 1600.
RECT CvShowCtrl::GetCropRect() const {
    const QPoint a = ClientToFrame(QPoint(m_CropRect.left, m_CropRect.top));
    const QPoint b = ClientToFrame(QPoint(m_CropRect.right, m_CropRect.bottom));
    const int left = std::max(0, std::min(a.x(), b.x()));
    const int top = std::max(0, std::min(a.y(), b.y()));
    const int right = std::min(m_FrameRect.width(), std::max(a.x(), b.x()));
    const int bottom = std::min(m_FrameRect.height(), std::max(a.y(), b.y()));
    return RECT{left, top, right, bottom};
}

QPoint CvShowCtrl::GetFrequencyPoint() const {
    // The test comes before the mapping, because scaling would turn the -1 of an unset point into
    // some other number.
    if (m_FreqPoint.x() < 0 || m_FreqPoint.y() < 0)
        return QPoint(-1, -1);
    return ClientToFrame(m_FreqPoint);
}

std::vector<QPoint> CvShowCtrl::GetStabilizationPoints() const {
    std::vector<QPoint> points;
    for (const QPoint& p : m_StabPoints)
        points.push_back(ClientToFrame(p));
    return points;
}

void CvShowCtrl::SetHintTexts(const QString& frequency, const QString& crop, const QString& stabilisation) {
    m_FreqHint = frequency;
    m_CropHint = crop;
    m_StabHint = stabilisation;
}

void CvShowCtrl::UpdateMarkerRadius() {
    if (m_FrameRect.width() <= 0)
        return;
    const double scale = double(m_Display.width()) / double(m_FrameRect.width());
    // Half of m_nAreaBase in window pixels, rounded up. The old radius is the lower limit, so the
    // value can grow here but not shrink.
    m_nMarkerRadius = std::max(m_nMarkerRadius, int(std::ceil(scale * m_nAreaBase * 0.5)));
}

// The inverse of ClientToFrame. Both round to whole pixels, so a point sent there and back may
// shift slightly when the picture is scaled.
QPoint CvShowCtrl::FrameToClient(const QPoint& point) const {
    const CLinearTransform x(m_FrameRect.left(), m_FrameRect.left() + m_FrameRect.width(), m_Display.left(),
                             m_Display.left() + m_Display.width());
    const CLinearTransform y(m_FrameRect.top(), m_FrameRect.top() + m_FrameRect.height(), m_Display.top(),
                             m_Display.top() + m_Display.height());
    return {RoundToInt(x.Transform(point.x())), RoundToInt(y.Transform(point.y()))};
}

QRect CvShowCtrl::AreaAround(const QPoint& point) const {
    if (!m_AreaRule || m_FrameRect.width() <= 0 || m_FrameRect.height() <= 0)
        return {};
    const int side = m_AreaRule(m_Display.width(), m_Display.height());
    const int half = std::max(int(double(m_Display.width()) / m_FrameRect.width() * side),
                              int(double(m_Display.height()) / m_FrameRect.height() * side)) /
                     2;
    // QRect includes its second corner, hence the -1: a half of 10 around (100, 100) covers 90 to
    // 109, a width of 20.
    return QRect(QPoint(point.x() - half, point.y() - half),
                 QPoint(point.x() + half - 1, point.y() + half - 1));
}

// Places the point so that the square around it stays inside the frame. The old point is dropped
// first, so without a size rule none remains.
void CvShowCtrl::SetFrequencyPointAt(const QPoint& click) {
    m_FreqArea = {};
    m_FreqPoint = QPoint(-1, -1);
    if (!m_AreaRule)
        return;
    QPoint p = ClientToFrame(click);
    // For a frame 640 wide and a side of 64, a click at x 5 moves to 32 and one at 635 to 608,
    // where the square covers 576 to 639.
    const int side = m_AreaRule(m_FrameRect.width(), m_FrameRect.height());
    const QRect inner(QPoint(side / 2, side / 2),
                      QPoint(m_FrameRect.width() - side / 2 - 1, m_FrameRect.height() - side / 2 - 1));
    if (!inner.contains(p)) {
        // The inner std::max keeps the limits in order when the frame is smaller than the square;
        // std::clamp is undefined if the lower one exceeds the upper.
        p.setX(std::clamp(p.x(), inner.left(), std::max(inner.left(), inner.right() + 1)));
        p.setY(std::clamp(p.y(), inner.top(), std::max(inner.top(), inner.bottom() + 1)));
    }
    m_FreqPoint = FrameToClient(p);
    const QRect area = AreaAround(m_FreqPoint);
    m_FreqArea = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Removes the point under the click or adds a new one, and returns how many there are. The click
// is first moved inward so that the whole circle lies on the picture. Once kMaxStabPoints is
// reached, further points are ignored.
int CvShowCtrl::ToggleStabilizationPointAt(const QPoint& click) {
    const int r = m_nMarkerRadius;
    const QPoint p(std::clamp(click.x(), m_Display.left() + r,
                              std::max(m_Display.left() + r, m_Display.left() + m_Display.width() - r)),
                   std::clamp(click.y(), m_Display.top() + r,
                              std::max(m_Display.top() + r, m_Display.top() + m_Display.height() - r)));
    // Searches from the newest point back, so of overlapping points the latest goes first. The hit
    // area is a square: with radius 10, a point at x 50 is hit from 40 to 59.
    for (size_t i = m_StabPoints.size(); i-- > 0;) {
        const QPoint& s = m_StabPoints[i];
        if (p.x() >= s.x() - r && p.x() < s.x() + r && p.y() >= s.y() - r && p.y() < s.y() + r) {
            m_StabPoints.erase(m_StabPoints.begin() + std::ptrdiff_t(i));
            update();
            return int(m_StabPoints.size());
        }
    }
    if (m_StabPoints.size() < size_t(kMaxStabPoints)) {
        m_StabPoints.push_back(p);
        update();
    }
    return int(m_StabPoints.size());
}

// Moves marks from the old picture rectangle to the one now in m_Display. Only marks whose mode is
// on are moved, and an empty old rectangle leaves them as they are.
void CvShowCtrl::MapMarks(const QRect& from) {
    if (from.width() <= 0 || from.height() <= 0)
        return;
    const CLinearTransform x(from.left(), from.left() + from.width(), m_Display.left(),
                             m_Display.left() + m_Display.width());
    const CLinearTransform y(from.top(), from.top() + from.height(), m_Display.top(),
                             m_Display.top() + m_Display.height());
    auto map = [&](const QPoint& p) {
        return QPoint(RoundToInt(x.Transform(p.x())), RoundToInt(y.Transform(p.y())));
    };
    if (m_bFreqMode && m_FreqArea.Width() > 0 && m_FreqArea.Height() > 0) {
        m_FreqPoint = map(m_FreqPoint);
        // The area is computed anew from the moved point rather than mapped, so it stays a square
        // when the two axes round differently.
        const QRect area = AreaAround(m_FreqPoint);
        m_FreqArea = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    }
    if (m_bCropMode && !IsCropEmpty()) {
        const QPoint a = map(QPoint(m_CropRect.left, m_CropRect.top));
        const QPoint b = map(QPoint(m_CropRect.right, m_CropRect.bottom));
        m_CropRect = {a.x(), a.y(), b.x(), b.y()};
    }
    if (m_bStabMode)
        for (QPoint& p : m_StabPoints)
            p = map(p);
}

void CvShowCtrl::PaintMarks(Dc& dc) {
    constexpr COLORREF black = Rgb(0, 0, 0);
    const bool ctrl = IsCtrlKeyDown();
    const bool shift = IsShiftKeyDown();
    const RECT client{0, 0, width(), height()};
    // Frames, circles and hints are drawn first in black, one pixel down and right, then in
    // colour, so they stand out on light and dark pictures.
    auto shifted = [](RECT r) { return RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}; };
    const POINT mouse{m_Mouse.x(), m_Mouse.y()};
    const POINT mouseShadow{m_Mouse.x() + 1, m_Mouse.y() + 1};
    if (m_bKeyHeld && m_pFont) {
        // The key combinations are those of mousePressEvent, so the hint belongs to the action a
        // click would start.
        const QString* hint = nullptr;
        if (ctrl && !shift && m_bFreqMode)
            hint = &m_FreqHint;
        else if (ctrl && shift && m_bCropMode)
            hint = &m_CropHint;
        else if (shift && !ctrl && m_bStabMode)
            hint = &m_StabHint;
        if (hint) {
            DrawTextInRect(&dc, *hint, shifted(client), black, m_pFont, 0, 2, 2, true, nullptr);
            DrawTextInRect(&dc, *hint, client, Rgb(255, 255, 255), m_pFont, 0, 2, 2, true, nullptr);
        }
    }
    if (m_bFreqMode) {
        if (m_FreqArea.Width() > 0 && m_FreqArea.Height() > 0) {
            DrawRectFrame(&dc, shifted(m_FreqArea), black, true, 1);
            DrawRectFrame(&dc, m_FreqArea, Rgb(0, 255, 0), true, 1);
        }
        if (ctrl && !shift) {
            const int arm = RoundToInt(m_nMarkerRadius * 0.5);
            DrawMarkerShape(&dc, 1, mouseShadow, arm, black, black, 1);
            DrawMarkerShape(&dc, 1, mouse, arm, Rgb(0, 255, 0), Rgb(0, 255, 0), 1);
        }
    }
    if (ctrl && shift && m_bCropMode)
        DrawMarkerShape(&dc, 9, mouseShadow, m_nMarkerRadius, black, black, 1);
    if (m_bCropMode && m_CropFirst.x() > 0 && m_CropFirst.y() > 0 && m_CropSecond.x() > 0 &&
        m_CropSecond.y() > 0) {
        const RECT r{std::min(m_CropFirst.x(), m_CropSecond.x()), std::min(m_CropFirst.y(), m_CropSecond.y()),
                     std::max(m_CropFirst.x(), m_CropSecond.x()),
                     std::max(m_CropFirst.y(), m_CropSecond.y())};
        DrawRectFrame(&dc, shifted(r), black, true, 1);
        DrawRectFrame(&dc, r, Rgb(0, 0, 255), true, 1);
    }
    if (m_bStabMode) {
        if (shift && !ctrl) {
            DrawMarkerShape(&dc, 2, mouseShadow, m_nMarkerRadius, black, black, 1);
            DrawMarkerShape(&dc, 2, mouse, m_nMarkerRadius, Rgb(255, 255, 255), Rgb(255, 255, 255), 1);
        }
        const int r = m_nMarkerRadius;
        for (const QPoint& p : m_StabPoints) {
            const RECT circle{p.x() - r, p.y() - r, p.x() + r, p.y() + r};
            DrawEllipseOutline(&dc, shifted(circle), black, false, 1, 0);
            DrawEllipseOutline(&dc, circle, Rgb(255, 255, 255), false, 1, 0);
        }
    }
}

} // namespace Tremory
