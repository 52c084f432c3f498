#include "platform/ui/WindowListDlg.h"

#include "platform/ui/Mdi.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::ui {

WindowListDlg::WindowListDlg(MdiFrame& frame, QWidget* parent)
    : QDialog(parent ? parent : &frame), m_frame(frame), m_list(new QListWidget(this)),
      m_activate(new QPushButton(QStringLiteral("&Activate"), this)),
      m_close(new QPushButton(QStringLiteral("&Close Window(s)"), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("Windows"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_activate->setObjectName(QStringLiteral("activate"));
    m_close->setObjectName(QStringLiteral("closeWindows"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_activate);
    buttons->addWidget(m_close);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &WindowListDlg::UpdateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WindowListDlg::OnActivate);
    connect(m_activate, &QPushButton::clicked, this, &WindowListDlg::OnActivate);
    connect(m_close, &QPushButton::clicked, this, &WindowListDlg::OnCloseWindows);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

void WindowListDlg::Refresh() {
    m_list->clear();
    m_children.clear();
    const QList<QMdiSubWindow*> stacking = m_frame.GetMdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        // A closed child may linger hidden until it is deleted.
        if ((*it)->isHidden())
            continue;
        m_children.append(*it);
        m_list->addItem((*it)->windowTitle());
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    UpdateButtons();
}

QList<QMdiSubWindow*> WindowListDlg::GetListedChildren() const {
    QList<QMdiSubWindow*> children;
    for (const QPointer<QMdiSubWindow>& child : m_children)
        children.append(child.data());
    return children;
}

QList<QMdiSubWindow*> WindowListDlg::Selected() const {
    QList<QMdiSubWindow*> selected;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected() && m_children.value(row))
            selected.append(m_children.value(row).data());
    return selected;
}

void WindowListDlg::UpdateButtons() {
    const qsizetype count = Selected().size();
    m_activate->setEnabled(count == 1);
    m_close->setEnabled(count > 0);
}

void WindowListDlg::OnActivate() {
    const QList<QMdiSubWindow*> selected = Selected();
    if (selected.size() != 1)
        return;
    QMdiSubWindow* child = selected.front();
    if (child->isMinimized())
        child->showNormal();
    m_frame.GetMdiArea()->setActiveSubWindow(child);
    accept();
}

void WindowListDlg::OnCloseWindows() {
    QList<QPointer<QMdiSubWindow>> selected;
    for (QMdiSubWindow* child : Selected())
        selected.append(child);
    // Closing one child may take another with it.
    for (const QPointer<QMdiSubWindow>& child : selected)
        if (child)
            child->close();
    Refresh();
}

int ShowWindowList(MdiFrame& frame) {
    WindowListDlg dialog(frame);
    return dialog.exec();
}

} // namespace platform::ui
