// Page layout, scrolling and window arrangement (placeholder bodies until they are built).
#include "graphs/tabs/Tab.h"

#include <QWidget>

#include <algorithm>

BEGIN_MESSAGE_MAP(CTab, platform::ui::Wnd<QWidget>)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TEXT_BOX, OnAddTextBox)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TEXT_BOX_NEW, OnAddTextBoxNew)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TIME_BOX, OnAddTimeBox)
END_MESSAGE_MAP()

bool GetPageSizeMm(int, double&, double&) {
    return false;
}

void CTab::GetPageSize(double& width, double& height) {
    width = this->width();
    height = this->height();
}

float CTab::GetPageAspect() {
    return height() > 0 ? float(width()) / float(height()) : 1.0f;
}

void CTab::GetScrolledClientRect(RECT& rect) const {
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    rect = {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void CTab::UpdateLayout() {}
void CTab::UpdateScreenScroll() {}
void CTab::HideScrollBars() {}
void CTab::ResetScroll() {}
void CTab::AddPage() {}
void CTab::ArrangeCascade() {}
void CTab::ArrangeTile() {}
void CTab::ArrangeRows() {}
void CTab::ArrangeColumns() {}
void CTab::RestoreWindows(const std::vector<ITabWnd*>&) {}

bool CTab::AddTextBox(const RECT&, ProtocolItem*) {
    return false;
}
bool CTab::AddTextBoxNew(const RECT&, ProtocolItem*) {
    return false;
}
bool CTab::AddTimeBox(const RECT&, ProtocolItem*) {
    return false;
}
bool CTab::AddImageBox(const RECT&, ProtocolItem*) {
    return false;
}

void CTab::MoveWindowInZOrder(ITabWnd*, int) {}

void CTab::RemoveWindow(ITabWnd* window) {
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it != windows.end())
        windows.erase(it);
}

void CTab::RaiseAllWindows() {}
void CTab::OnVScroll(int, int) {}
void CTab::OnHScroll(int, int) {}
void CTab::ApplyScrollState() {}

bool CTab::OnCommand(int, int) {
    return false;
}
void CTab::OnAddTextBox() {}
void CTab::OnAddTextBoxNew() {}
void CTab::OnAddTimeBox() {}

void CTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}
void CTab::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}
void CTab::wheelEvent(QWheelEvent* event) {
    QWidget::wheelEvent(event);
}
void CTab::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
}
