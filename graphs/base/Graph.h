#pragma once

#include "controls/Scale.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/OffscreenBitmap.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/Wnd.h"

#include <QRect>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ICCursor;
class IGraphWnd;
class IMovable;
class ITransform;

// The base of every painter: a child window of its graph window that draws one graph area.
// The graph lives in three off-screen images: the base image (axes, grid and data as the last
// Draw left them), the display image (the base image with the overlay layer; painted to the
// screen) and an extra image for the painters that need a third. The owner's update worker
// draws into the images (DrawContent, RedrawOverlays). A resize makes a new set of images on
// the GUI thread; the worker keeps the set it took at its first use in a run until the run
// ends, so no context it draws through is ended under it, and the owner then draws the new
// set once more. Everything that touches the widget
// itself (repaints, the drawing timer, the cursor shape) is posted to the painter's handle,
// so it runs on the GUI thread and is dropped once the painter is gone. Mouse and key input
// becomes notifications to the owner.
class IGraph : public platform::ui::Wnd<QWidget> {
    DECLARE_MESSAGE_MAP()

public:
    using RECT = platform::ui::RECT;
    using POINT = platform::ui::POINT;
    using Dc = platform::ui::Dc;

    // Runs ShowDrawingText; any thread may post it.
    static constexpr uint32_t kMsgShowDrawingText = 1524;
    // The drawing-progress timer: its id and period.
    static constexpr uintptr_t kDrawTimerId = 1;
    static constexpr int kDrawTimerMs = 500;

    // Why the last Draw failed; GetErrorText gives the text after "Error: ".
    enum ErrorKind : int {
        kErrorUnknown = 0,
        kErrorCantCreateTransform = 1,
        kErrorNullTransform = 2,
        kErrorNullScale = 3,
        kErrorNullPointer = 4,
        kErrorNullViewParam = 5,
        kErrorNullProvider = 6,
    };

    // The owner may be null: notifications are then skipped. The window is created later by
    // the owner (Create with its parent, the rectangle, WS_CHILD | WS_VISIBLE and an id).
    IGraph(IGraphWnd* owner, int painterCode);
    ~IGraph() override;

    // --- The painters' operations ---
    // Lays out the area and draws axes, grid and data into the base image, then copies it
    // into the target; 0 when it failed (the error kind says why).
    virtual int Draw(Dc* target, const RECT* client);
    // Copies the base image into the target and draws the overlay layer.
    virtual int DrawOverlays(Dc* target);
    // A pass after the overlays, for RenderToDC; 1.
    virtual int DrawFinalPass(Dc* target);
    // Axis captions of trend graphs: one y caption per y axis of the area.
    virtual int DrawTrendAxisTexts(Dc* dc, const CAreaGraph* area, const QString& xCaption,
                                   const std::vector<QString>& yCaptions, const QString& info1,
                                   const QString& info2, const QString& info3);
    // Axis captions of x/y graphs; raise puts the y caption 8 pixels higher. With boxes given,
    // nothing is drawn: the boxes the info texts (the header) would take are appended.
    virtual int DrawAxisTexts(Dc* dc, const CAreaGraph* area, const QString& xCaption,
                              const QString& yCaption, const QString& info1, const QString& info2,
                              const QString& info3, int raise, std::vector<QRect>* boxes = nullptr);
    // The captions placed by a given box, with a fourth info text centred on the plot. The x
    // caption stands under the box's bottom right (BoxXCaptionRect).
    virtual int DrawAxisTextsInBox(Dc* dc, const CAreaGraph* area, const RECT* box, const QString& xCaption,
                                   const QString& yCaption, const QString& info1, const QString& info2,
                                   const QString& info3, const QString& info4);
    // Where DrawAxisTextsInBox puts the x caption: under the box's bottom right, on the row of
    // the x axis' labels; empty when it draws no captions.
    static QRect BoxXCaptionRect(Dc* dc, const CAreaGraph* area, const RECT* box, const QString& xCaption,
                                 const QString& yCaption);
    // The current pixel/value transforms; 0 when the painter has none.
    virtual int GetTransforms(const ITransform** x, const ITransform** y);
    // DrawOverlays into the display image.
    virtual int RedrawOverlays();
    // The right button went up: the owner's context menu, with no movable here.
    virtual void ShowContextMenu(uint32_t flags, POINT point);
    // Wheel zoom; delta 120 a notch, the point in screen coordinates.
    virtual int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint);
    // The drawing notice while the owner updates; 0.
    virtual int ShowDrawingText();
    virtual void GetXScale(CScale* out);
    virtual void GetYScale(CScale* out);
    // Client point to axis values; 0 (outputs untouched) without transforms.
    virtual int PixelToValue(const POINT* point, double* x, double* y);
    virtual ICCursor* GetCursor();
    // Appends the painter's movable overlays; non-zero when it has any.
    virtual int GetMovables(std::vector<IMovable*>& movables);
    // The x and y ranges of a painter with one of each (the owner's); nothing here.
    virtual void SetPainterScales(CScale* x, CScale* y);

    // --- Drawing and painting ---
    // The whole painter into the display image: the no-data text, Draw, or the error text
    // when Draw failed. Never 0.
    int DrawContent();
    // The painter into another context at the rectangle, with images of the rectangle's size
    // set in for the drawing; the painter's own images and layout are put back, so the screen
    // keeps its graph. A running update of the owner is finished first. 0 for a null argument
    // or an empty rectangle, else 1.
    int RenderToDC(Dc* target, const RECT* rect);
    // A repaint of the whole client area, under the lock.
    void InvalidateLocked();
    // Painted at once, or a repaint queued under the lock.
    void RefreshNowOrLater(bool now) {
        if (now)
            repaint();
        else
            InvalidateLocked();
    }
    // The base image over the area rectangle of the display image, under the lock.
    void RestoreBaseImage();
    // The rectangle filled with the background and the text in its middle.
    void DrawNoDataText(Dc* dc, const RECT* rect);
    void DrawErrorText(Dc* dc, const RECT* rect);
    // ShowDrawingText for painters that draw long: the repaint only when asked.
    void ShowDrawingTextEx(int invalidate);
    // Re-creates the base and display images at the size (on creation and resize), in the
    // background colour; with the flag the display image shows the "Loading" text until the
    // next drawing.
    bool CreateImages(int width, int height, bool showLoading);
    // The client rectangle less one pixel at the right and at the bottom.
    void GetPlotClientRect(RECT* out) const;

    // --- The drawing-progress timer (id 1, 500 ms); from any thread ---
    void StartDrawTimer();
    void KillDrawTimer();

    // --- Owner, abort flag, state ---
    IGraphWnd* GetOwner() const { return m_pOwner; }
    // The owner's abort flag; null means never aborted.
    void SetAbortFlag(std::atomic<int>* flag) { m_pAbortFlag = flag; }
    int IsAborted() const { return m_pAbortFlag ? m_pAbortFlag->load() : 0; }
    int GetPainterCode() const { return m_PainterCode; }
    void SetNoData(bool noData) { m_NoData = noData; }
    bool IsNoData() const { return m_NoData; }
    void SetErrorKind(int kind) { m_ErrorKind = kind; }
    int GetErrorKind() const { return m_ErrorKind; }
    // The text of an error kind ("Unknown" for a kind not listed).
    static QString GetErrorText(int kind);
    // Kind 0 re-applies the stored kind; any other kind is stored and applied.
    void SetMouseCursor(int kind);
    int GetMouseCursor() const { return m_CursorKind; }

    // The images and their lock, for the painters and the graph window's image outputs. The
    // drawing notice reads the area and the base image on the GUI thread while the worker
    // draws: painters lay out the area and copy into the display image under the lock. On the
    // owner's worker these are the images of its current run, elsewhere the images shown.
    COffscreenBitmap& GetBaseImage() { return Images().base; }
    COffscreenBitmap& GetDisplayImage() { return Images().display; }
    COffscreenBitmap& GetExtraImage() { return Images().extra; }
    CAreaGraph& GetArea() { return m_Area; }
    QRecursiveMutex& GetLock() { return m_Lock; }
    ZoomDragState& GetDragRect() { return m_DragRect; }
    PanDragState& GetPanState() { return m_PanState; }

    // --- Movables ---
    // The first movable whose hit state is set; the hit state of every later one that also
    // reports it is cleared. Null when none.
    IMovable* FindHitMovable(const std::vector<IMovable*>& movables);
    // The hover test of a mouse move: the first hit movable gets the hover and its cursor
    // kind, every other one is cleared; the arrow when none is hit.
    void UpdateMovablesHover(const std::vector<IMovable*>& movables, POINT point, int* anyHit,
                             int* anyChanged, const ITransform* x, const ITransform* y);

    // --- Mouse ---
    // 1 when the left button went up at most 100 ms after it went down; the press is used up.
    int WasShortClick();
    // The owner hears that the graph cursor was released; 0 without owner.
    int NotifyCursorReleased();
    // Where the mouse was last seen over the painter and which MK_ buttons were down, as the
    // GUI thread recorded them; any thread.
    POINT GetLastMousePoint() const { return {m_MouseX.load(), m_MouseY.load()}; }
    uint32_t GetMouseButtons() const { return m_MouseButtons.load(); }
    bool IsLeftButtonUp() const;

    // The message handlers; painters that replace one call the base first.
    virtual void OnPaint();
    virtual void OnLButtonDown(uint32_t flags, POINT point);
    virtual void OnLButtonUp(uint32_t flags, POINT point);
    virtual void OnLButtonDblClk(uint32_t flags, POINT point);
    virtual void OnMButtonDown(uint32_t flags, POINT point);
    virtual void OnMButtonUp(uint32_t flags, POINT point);
    virtual void OnRButtonDown(uint32_t flags, POINT point);
    virtual void OnRButtonUp(uint32_t flags, POINT point);
    virtual void OnMouseMove(uint32_t flags, POINT point);
    virtual void OnKeyDown(uint32_t key, uint32_t repeatCount, uint32_t flags);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    // True when the mouse is inside the client area and the cursor kind was re-applied.
    virtual bool OnSetCursor();
    // WM_SIZE: the size type and the client size.
    virtual void OnSize(uint32_t type, int cx, int cy);

protected:
    void OnTimer(uintptr_t id) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab reach OnKeyDown instead of moving the focus.
    bool event(QEvent* event) override;

    IGraphWnd* m_pOwner = nullptr;
    CAreaGraph m_Area;
    std::atomic<int>* m_pAbortFlag = nullptr;
    QRecursiveMutex m_Lock;
    std::atomic<uintptr_t> m_TimerId{0};
    ZoomDragState m_DragRect;
    PanDragState m_PanState;
    // Program time in ms of the tick source; -1 when not pressed.
    double m_ButtonDownTime = -1;
    int m_PainterCode = 0;
    bool m_NoData = false;
    std::atomic<int> m_CursorKind{1};
    int m_ErrorKind = 0;

private:
    struct ImageSet {
        COffscreenBitmap base;
        COffscreenBitmap display;
        COffscreenBitmap extra;
    };
    // The set of the calling thread: the owner's worker gets the set of its run.
    ImageSet& Images();
    bool IsOwnerWorker() const;
    // The set shown, replaced as a whole under m_ImagesLock (a leaf lock: nothing else is
    // taken while it is held). A replaced set lives on while the worker still holds it.
    std::shared_ptr<ImageSet> m_pImages;
    std::mutex m_ImagesLock;
    // The set the owner's worker draws into and the run it took it in; the worker's own.
    std::shared_ptr<ImageSet> m_pWorkerImages;
    uint64_t m_WorkerRun = 0;

    // The private messages that bring worker-side requests to the GUI thread.
    intptr_t OnShowDrawingTextMsg(uintptr_t, intptr_t);
    intptr_t OnInvalidateMsg(uintptr_t, intptr_t);
    intptr_t OnDrawTimerMsg(uintptr_t start, intptr_t);
    intptr_t OnApplyCursorMsg(uintptr_t, intptr_t);
    // Steps 2 to 3 of the drawing notice: the base image back and the text over it.
    void DrawDrawingNotice();
    // Whether the owner is running an update (no owner counts as running).
    bool IsOwnerBusy() const;
    void ApplyCursorShape();
    // Runs now on the GUI thread, else posts the message to the painter's handle.
    void RunOnGuiThread(uint32_t message, uintptr_t wParam);
    uint32_t RecordMouse(const QMouseEvent* event);

    // The client size as the GUI thread last saw it, for the worker's GetPlotClientRect.
    std::atomic<int> m_ClientWidth{0};
    std::atomic<int> m_ClientHeight{0};
    std::atomic<int> m_MouseX{-1};
    std::atomic<int> m_MouseY{-1};
    std::atomic<uint32_t> m_MouseButtons{0};
};

// Gives a painter with one x and one y range its two ranges.
inline void SetPainterScales(IGraph* painter, CScale* x, CScale* y) {
    if (painter)
        painter->SetPainterScales(x, y);
}
