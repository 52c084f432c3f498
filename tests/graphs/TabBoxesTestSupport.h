#pragma once

// What the box tests share: a page of a chosen size in a pane over the test database, mouse
// input sent to a box as the toolkit delivers it, and the texts of a box's context menu.
#include "GraphPaneTestSupport.h"
#include "controls/SimpleMenu.h"
#include "graphs/tabs/TabFrameWnd.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>

namespace tabboxes_test {

inline int NoMenuChoice(CSubMenu&, const QPoint&) {
    return -1;
}

class BoxPageTest : public graphpane_test::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        CTabFrameWnd::SetMenuRunner(&NoMenuChoice);
    }
    void TearDown() override {
        CTabFrameWnd::SetMenuRunner(nullptr);
        page.reset();
        PaneTest::TearDown();
    }
    // A "Graph" page of the size, shown; its content area is its client area.
    CTab* MakeBoxPage(int width, int height, int format = CTab::kFormatGraph) {
        MakePane();
        page.reset(new CTab(QStringLiteral("Boxes"), pane.get(), format));
        page->setGeometry(0, 0, width, height);
        page->show();
        QApplication::processEvents();
        return page.get();
    }

    std::unique_ptr<CTab> page;
};

inline void SendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The press point is remembered so that moves go on from the last point, in screen terms.
inline QPoint& LastGlobal() {
    static QPoint point;
    return point;
}

inline void Press(QWidget* w, const QPoint& local) {
    LastGlobal() = w->mapToGlobal(local);
    SendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}

inline void MoveBy(QWidget* w, const QPoint& by) {
    LastGlobal() += by;
    SendMouse(w, QEvent::MouseMove, w->mapFromGlobal(LastGlobal()), Qt::NoButton, Qt::LeftButton);
}

inline void Release(QWidget* w) {
    SendMouse(w, QEvent::MouseButtonRelease, w->mapFromGlobal(LastGlobal()), Qt::LeftButton, Qt::NoButton);
}

inline void RightClick(QWidget* w, const QPoint& local) {
    SendMouse(w, QEvent::MouseButtonPress, local, Qt::RightButton, Qt::RightButton);
    SendMouse(w, QEvent::MouseButtonRelease, local, Qt::RightButton, Qt::NoButton);
}

inline void Hover(QWidget* w, const QPoint& local) {
    SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

inline void DoubleClick(QWidget* w, const QPoint& local) {
    Press(w, local);
    Release(w);
    SendMouse(w, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
    Release(w);
}

inline QStringList TextsOf(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

inline QStringList MenuTexts(CTabFrameWnd* box) {
    CSubMenu menu(box);
    box->FillContextMenu(menu);
    return TextsOf(menu.GetMenu());
}

inline QStringList SubMenuTexts(CTabFrameWnd* box, int index) {
    CSubMenu menu(box);
    box->FillContextMenu(menu);
    QAction* action = menu.GetMenu()->actions().value(index);
    return action && action->menu() ? TextsOf(action->menu()) : QStringList();
}

} // namespace tabboxes_test
