#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QMdiSubWindow;
class QPushButton;

namespace platform::ui {

class MdiFrame;

// The window list of the frame: its MDI children by title, top of the z-order first, several
// selectable. Activate brings the one selected child to the top and closes the list; Close
// Window(s) closes the selected children (each may refuse) and lists what is left; OK closes
// the list. The buttons' objectNames are "activate", "closeWindows" and "ok", the list's "list".
class WindowListDlg : public QDialog {
    Q_OBJECT
public:
    explicit WindowListDlg(MdiFrame& frame, QWidget* parent = nullptr);

    // Lists the children again.
    void Refresh();
    QListWidget* GetList() const { return m_list; }
    // The children in the list's order.
    QList<QMdiSubWindow*> GetListedChildren() const;

private:
    void UpdateButtons();
    QList<QMdiSubWindow*> Selected() const;
    void OnActivate();
    void OnCloseWindows();

    MdiFrame& m_frame;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_close;
    QPushButton* m_ok;
    QList<QPointer<QMdiSubWindow>> m_children;
};

// Shows the window list modally over the frame (command 131).
int ShowWindowList(MdiFrame& frame);

} // namespace platform::ui
