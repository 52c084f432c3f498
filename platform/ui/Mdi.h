#pragma once

#include "platform/ui/Wnd.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;

namespace platform::ui {

// The placement of a window: show command (SW_SHOWNORMAL, SW_SHOWMINIMIZED or
// SW_SHOWMAXIMIZED) and the rectangle the window has when it is neither.
struct WINDOWPLACEMENT {
    uint32_t flags = 0;
    int showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// An MDI child window. Qt keeps no normal rectangle for sub-windows, so the child keeps it
// itself, from every move and resize made while it is neither minimised nor maximised.
class MdiChild : public Wnd<QMdiSubWindow> {
public:
    explicit MdiChild(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool GetWindowPlacement(WINDOWPLACEMENT& placement) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT& placement);
    bool IsIconic() const { return isMinimized(); }
    bool IsZoomed() const { return isMaximized(); }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void KeepNormalRect();

    QRect m_normalRect;
};

// The main frame of MDI children: a main window with a QMdiArea as its central widget.
class MdiFrame : public Wnd<QMainWindow> {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget* parent = nullptr);
    ~MdiFrame() override;

    QMdiArea* GetMdiArea() const { return m_area; }
    // Adds the child to the area (it is shown with the area).
    void AddChild(MdiChild* child);
    // The children, top first; the top one is the active one.
    QList<MdiChild*> GetChildrenInZOrder() const;
    MdiChild* MDIGetActive() const;
    void MDIActivate(MdiChild* child);
    void MdiActivate(MdiChild* child) { MDIActivate(child); }

signals:
    // The active child changed (null: none is active).
    void activeChildChanged(platform::ui::MdiChild* child);

private:
    QMdiArea* m_area;
    // The active child and whether it is maximised: the area restores every other child when
    // one is maximised, so the child activated next takes that state instead of showing its
    // old normal rectangle.
    QPointer<QMdiSubWindow> m_lastActive;
    bool m_lastActiveMaximized = false;
};

} // namespace platform::ui
