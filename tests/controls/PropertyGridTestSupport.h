#pragma once

// The grids' tests: a small modeless dialog that holds the grid, records its cancel and the
// change callbacks of its items, and helpers that click and probe cells in viewport
// coordinates.
#include "ControlsTestSupport.h"
#include "controls/PropertyGridCtrl.h"
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace gridtest {

// The owning dialog: its callbacks are counted by sender, and an action may run inside one.
class GridDialog : public platform::ui::Dialog, public ICallBack {
public:
    GridDialog() {
        resize(460, 320);
        Create(nullptr);
        // Focus changes reach the editors only in the active window.
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
    void OnCallback(void* sender, int32_t code) override {
        ++calls[sender];
        lastCode = code;
        if (onCallback)
            onCallback(sender);
    }
    int CallsOf(const void* sender) const {
        const auto it = calls.find(const_cast<void*>(sender));
        return it == calls.end() ? 0 : it->second;
    }

    std::map<void*, int> calls;
    int32_t lastCode = -1;
    std::function<void(void*)> onCallback;
    int cancelled = 0;
    int oked = 0;

protected:
    void OnCancel() override { ++cancelled; }
    void OnOK() override { ++oked; }
};

// Lets queued work (posted messages, deferred focus, deleteLater) run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QImage GrabViewport(QTreeView* view) {
    return view->viewport()->grab().toImage();
}

inline QColor Pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

inline platform::ui::RECT Cell(QTreeView* view, int row, int column) {
    platform::ui::RECT rect;
    EXPECT_TRUE(GetSubItemRectFromHeader(view, row, column, rect));
    return rect;
}

inline QPoint CentreOf(const platform::ui::RECT& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline void ClickCell(QTreeView* view, int row, int column, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, CentreOf(Cell(view, row, column)));
}

// Counts the objects that are deleted.
struct DeleteCounter {
    int deleted = 0;
};

// The open editor of the kind among the view's children, or null.
template <class T> T* OpenEditor(QTreeView* view) {
    for (T* editor : view->viewport()->findChildren<T*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// The text in the clipboard for the scope; the one before comes back at its end.
class ScopedClipboardText {
public:
    explicit ScopedClipboardText(const QString& text) : m_before(QGuiApplication::clipboard()->text()) {
        QGuiApplication::clipboard()->setText(text);
    }
    ~ScopedClipboardText() { QGuiApplication::clipboard()->setText(m_before); }

private:
    QString m_before;
};

// Pastes into the editor as a right click on it and the "Paste" of its menu do, and waits for
// the focus to come back to it; the menu's picture is saved under the name. False when the
// menu or the editor went before the paste.
inline bool PasteThroughContextMenu(QLineEdit* editor, const QString& pictureName) {
    QPointer<QLineEdit> edit(editor);
    const QPoint at = editor->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, editor->mapToGlobal(at));
    QApplication::sendEvent(editor, &event);
    QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !QTest::qWaitFor([&] { return menu && menu->isVisible(); }, 5000))
        return false;
    // What the focus loss queued (a close, a deferred delete) runs while the menu is open.
    Settle();
    if (!menu || !edit || !edit->isVisible())
        return false;
    menu->grab().toImage().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(pictureName));
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("&Paste")))
            paste = action;
    if (!paste || !paste->isEnabled())
        return false;
    paste->trigger();
    menu->close();
    return QTest::qWaitFor([&] { return edit && edit->hasFocus(); }, 5000);
}

} // namespace gridtest
