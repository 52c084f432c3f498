/*
 * Draws report lists with alternating row colours through an item delegate that calls a stripe
 * function for each cell. Both list classes install one in their constructor: ListCtrlZebra with
 * fixed striping, MFCListCtrlZebra by way of its virtual OnCustomDraw. SetUpStripedReportView
 * gives a plain tree view the same look. When a list carries the controlStyle property,
 * PreSubclassWindow takes its selection mode and header visibility from there, replacing what was
 * set before.
 */
#include "controls/ZebraList.h"

#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "platform/ui/DialogTemplate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace platform::ui;

namespace {

// The look both lists share: a report list of whole rows without a tree column.
void SetUpReportList(QTreeWidget* list) {
    list->setRootIsDecorated(false);
    // The view then measures one row and uses its height for all, which is quicker but requires
    // every row to be equally high.
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    // Rows do not light up under the mouse.
    list->viewport()->setAttribute(Qt::WA_Hover, false);
}

// A list put in a template list's place keeps the template's selection and header styles.
void TakeTemplateStyle(QTreeWidget* list) {
    bool has = false;
    // A list without the property leaves has false and keeps its present selection mode and
    // header.
    const uint32_t style = list->property("controlStyle").toUInt(&has);
    if (!has)
        return;
    list->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    list->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
}

} // namespace

void StripeListCell(int row, QStyleOptionViewItem& option) {
    option.backgroundBrush = QBrush(row % 2 == 0 ? g_FixedGdiSet.clrLightYellow : g_FixedGdiSet.clrWhite);
}

void SetUpStripedReportView(QTreeView* view, bool headingsClickable) {
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    view->viewport()->setAttribute(Qt::WA_Hover, false);
    // The view is the delegate's parent and so deletes it; setItemDelegate alone does not take
    // ownership.
    auto* delegate = new ZebraCellDelegate(
        view, [](int row, int, QStyleOptionViewItem& option) { StripeListCell(row, option); });
    delegate->SetGridLines(true);
    view->setItemDelegate(delegate);
    view->header()->setSectionsClickable(headingsClickable);
    view->header()->setStretchLastSection(false);
    view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The stripe runs after the base has filled the option from the model, so its background replaces
// one the model supplied. The mouse-over state is cleared so that the style paints no hover effect
// over the stripes.
void ZebraCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_MouseOver;
    if (m_stripe)
        m_stripe(index.row(), index.column(), *option);
}

void ZebraCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_gridLines)
        return;
    // The lines come after the base has painted the cell, or its background would cover them. Each
    // cell draws only its bottom and right edges, since the neighbours above and to the left
    // supply the other two. Save and restore keep the grey pen from leaking into the next cell.
    painter->save();
    painter->setPen(QColor(192, 192, 192));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter->restore();
}

ListCtrlZebra::ListCtrlZebra(QWidget* parent) : Wnd<QTreeWidget>(parent) {
    SetUpReportList(this);
    setItemDelegate(new ZebraCellDelegate(
        this, [](int row, int, QStyleOptionViewItem& option) { StripeListCell(row, option); }));
}

void ListCtrlZebra::PreSubclassWindow() {
    TakeTemplateStyle(this);
}

void ListCtrlZebra::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_C && IsCtrlKeyDown()) {
        // The parent copies what it shows; the list's own copy never runs.
        PostMsg(HandleOf(parentWidget()), WM_COPY, 0, 0);
        event->accept();
        return;
    }
    Wnd<QTreeWidget>::keyPressEvent(event);
}

MFCListCtrlZebra::MFCListCtrlZebra(QWidget* parent) : Wnd<QTreeWidget>(parent) {
    SetUpReportList(this);
    // Capturing the list lets the virtual call reach a derived class's OnCustomDraw at paint time.
    // The delegate is a child of the list, so it does not outlive the captured pointer.
    m_pDelegate = new ZebraCellDelegate(this, [this](int row, int column, QStyleOptionViewItem& option) {
        OnCustomDraw(row, column, option);
    });
    setItemDelegate(m_pDelegate);
}

void MFCListCtrlZebra::PreSubclassWindow() {
    TakeTemplateStyle(this);
}

void MFCListCtrlZebra::SetGridLines(bool on) {
    m_pDelegate->SetGridLines(on);
    // Changing the delegate's flag repaints nothing by itself, so the visible cells are redrawn
    // here.
    viewport()->update();
}

void MFCListCtrlZebra::OnCustomDraw(int row, int column, QStyleOptionViewItem& option) {
    (void)column;
    StripeListCell(row, option);
}

void MFCListCtrlZebra::mousePressEvent(QMouseEvent* event) {
    // The base class would clear an extended selection on such a click, so it does not get the
    // event.
    if (!indexAt(event->position().toPoint()).isValid()) {
        // A click on empty space keeps the selection.
        event->accept();
        return;
    }
    Wnd<QTreeWidget>::mousePressEvent(event);
}

void MFCListCtrlZebra::mouseDoubleClickEvent(QMouseEvent* event) {
    // The row is looked up before the base handles the event, because slots on its signals may
    // change the list. The handler runs last and gets the row that was under the mouse at the
    // click.
    const QModelIndex index = indexAt(event->position().toPoint());
    Wnd<QTreeWidget>::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_DoubleClickHandler)
        m_DoubleClickHandler(index.isValid() ? index.row() : -1);
}

MFCListCtrlZebra* CreateZebraList(QWidget* parent, const RECT& rect, bool singleSelection, int id) {
    auto* list = new MFCListCtrlZebra;
    list->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                           : QAbstractItemView::ExtendedSelection);
    list->header()->setSectionsClickable(false);
    list->setSortingEnabled(false);
    list->setProperty("controlStyle", uint32_t(WS_CHILD | WS_VISIBLE | WS_BORDER));
    // The list has no parent until Create succeeds, so on failure nobody else would free it and it
    // is deleted here.
    if (!list->Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_BORDER, id)) {
        delete list;
        return nullptr;
    }
    list->SetGridLines(true);
    return list;
}
