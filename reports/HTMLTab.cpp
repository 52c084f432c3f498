/*
 * Hosts one HTMLEditor that fills a tab page and passes report text, clearing, resizing and
 * printing on to it. The constructor starts the creation that leads to OnCreate, where the view is
 * made. Until then m_pEditor is null, so the methods that forward to it test for that first.
 */
#include "reports/HTMLTab.h"

#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/PageFactories.h"
#include "reports/HTMLEditor.h"
#include "reports/ReportPage.h"

#include <QResizeEvent>

HTMLTab::HTMLTab(const QString& title, CGraphPane* pane) : CTab(title) {
    // Made here, not by a base constructor: from there the creation would not reach OnCreate
    // of this class, which makes the view.
    this->pane = pane;
    CreatePageWindow();
}

HTMLTab::~HTMLTab() = default;

int HTMLTab::OnCreate() {
    m_pEditor = new HTMLEditor();
    const QRect area = rect();
    // QRect::right() and bottom() name the last pixel inside, while the RECT ends one past it: a
    // page 800 wide at 0 has right() 799 and passes 800.
    if (!m_pEditor->Create(this,
                           platform::ui::RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1}))
        return -1;
    return 0;
}

void HTMLTab::resizeEvent(QResizeEvent* event) {
    CTab::resizeEvent(event);
    if (m_pEditor)
        m_pEditor->setGeometry(rect());
}

void HTMLTab::RemoveAllWindows() {
    ResetPage();
}

void HTMLTab::ResetPage() {
    if (m_pEditor)
        m_pEditor->ResetPage();
}

uint32_t HTMLTab::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                          platform::ui::POINT point) {
    (void)format, (void)data, (void)keyState, (void)point;
    return 0;
}

bool HTMLTab::Drop(const QString& format, const QByteArray& data, uint32_t effect,
                   platform::ui::POINT point) {
    (void)format, (void)data, (void)effect, (void)point;
    return false;
}

bool HTMLTab::AddReport(const QString& html) {
    if (!m_pEditor)
        return false;
    // An empty fragment gets no separator, so it cannot start a sheet with nothing on it.
    const QString text =
        !html.isEmpty() && !m_pEditor->IsPageEmpty() ? ReportFragmentSeparator() + html : html;
    return m_pEditor->AppendReport(text);
}

bool HTMLTab::Print(QPrinter* printer) {
    // Tested before a printer is asked for, so no dialog appears for a print that would be
    // refused.
    if (!m_pEditor || m_pEditor->IsLoadPending())
        return false;
    if (!printer)
        printer = IGraphWnd::GetPrinter(this);
    if (!printer)
        return false;
    return m_pEditor->PrintTo(printer);
}

void RegisterHtmlTabFactory() {
    SetHtmlPageFactory(
        [](const QString& title, CGraphPane* pane) -> CTab* { return new HTMLTab(title, pane); });
}
