#pragma once

#include "graphs/base/TabWnd.h"
#include "platform/ui/Wnd.h"

#include <QWidget>

#include <cstdint>

class CSubMenu;
class CTab;
class QPaintDevice;

// A box the user places freely on a graph page: moved by dragging its client area, resized by
// the sizing border it draws itself, edited by double click or Enter, ordered and closed through
// its context menu. It keeps its place as fractions of the page's content area. The kinds
// supply the content and its drawing.
class CTabFrameWnd : public platform::ui::Wnd<QWidget>, public ITabWnd {
public:
    // Menu command ids: edit, close, the kinds' own (2 to 10) and the depth commands.
    static constexpr int kCmdEdit = 0;
    static constexpr int kCmdClose = 1;
    static constexpr int kCmdMoveToBack = 33396;
    static constexpr int kCmdMoveToFront = 33761;
    static constexpr int kCmdMoveBackward = 33763;
    static constexpr int kCmdMoveForward = 33764;
    // No box is made higher by its border.
    static constexpr int kMaxHeight = 5000;
    // After a right click the hand cursor waits this long.
    static constexpr uint64_t kHandCursorDelayMs = 100;

    // The rectangle is in the page's client coordinates.
    CTabFrameWnd(const platform::ui::RECT& rect, CTab* page);
    ~CTabFrameWnd() override;

    virtual bool HasFocus();
    // Once, before the first painting.
    virtual int OnFirstPaint();
    // Draws the content into the rectangle of the context.
    virtual void Draw(platform::ui::Dc* dc, const platform::ui::RECT& rect);
    // The kind's editor; nonzero when the content may have changed.
    virtual int Edit();
    // Appends the kind's own commands.
    virtual void BuildContextMenu(CSubMenu& menu);
    // A kind's own command (2 to 10); nonzero when handled.
    virtual int OnBoxCommand(int id);

    // ITabWnd
    bool IsGraphWindow() override { return false; }
    bool IsFrameWindow() override { return true; }
    std::unique_ptr<ProtocolItem> CreateProtocolItem() override;
    bool PaintTo(platform::ui::Dc* dc, const platform::ui::RECT& target, const platform::ui::RECT& clip,
                 QString& caption, int flags) override;
    QWidget* GetTabWidget() override { return this; }

    // Carries out a menu command as its WM_COMMAND would.
    void RunCommand(int id);
    // The context menu as a right click builds it.
    void FillContextMenu(CSubMenu& menu);

    CTab* GetPage() const { return page; }
    // The border width and the client area inside it, in the box's own coordinates.
    int GetBorderWidth() const;
    QRect GetClientArea() const;
    bool IsDragging() const { return dragging != 0; }
    // The cursor the box shows at a point of its own.
    Qt::CursorShape CursorAt(const QPoint& point) const;

    // A context menu runner the tests replace: it answers the chosen command id, or -1.
    using MenuRunner = int (*)(CSubMenu& menu, const QPoint& globalPos);
    static void SetMenuRunner(MenuRunner runner);

protected:
    // The kind's stored item: its type, text and flags over the fractions.
    virtual int32_t GetProtocolType() const = 0;
    virtual QString GetProtocolText() { return QString(); }
    virtual int32_t GetProtocolFlags() const { return 0; }
    // Whether the context is a printer's.
    static bool IsPrinting(platform::ui::Dc* dc);

    bool OnCommand(int id, int code) override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    QWidget* contentControl = nullptr;
    int32_t dragging = 0;
    platform::ui::POINT lastCursorPos{};
    uint8_t firstPaintDone = 0;
    uint32_t lastRightClickTick = 0;
    CTab* page = nullptr;

private:
    void DragTo(const QPoint& globalPos);
    void ResizeTo(const QPoint& globalPos);
    void ShowContextMenu(const QPoint& globalPos);
    int HitTest(const QPoint& point) const;

    int m_sizingEdge = 0;
    QPoint m_sizingStart;
    QRect m_sizingStartGeometry;
    std::unique_ptr<CSubMenu> m_positionMenu;
};
