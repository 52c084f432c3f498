#pragma once

#include "platform/ui/Wnd.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

namespace platform::ui {
class Dialog;
}

// Report lists whose unselected rows are painted in two alternating colours: the first row
// (index 0) in the alternate-row colour, the second in the background colour, and so on.
// Selected rows keep the style's highlight.

// Paints each cell through the list's striping and, when asked, the grid lines.
class ZebraCellDelegate : public QStyledItemDelegate {
public:
    using Stripe = std::function<void(int row, int column, QStyleOptionViewItem& option)>;
    ZebraCellDelegate(QObject* parent, Stripe stripe)
        : QStyledItemDelegate(parent), m_stripe(std::move(stripe)) {}

    void SetGridLines(bool on) { m_gridLines = on; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Stripe m_stripe;
    bool m_gridLines = false;
};

// The base's striping: even rows the alternate-row colour, odd rows the background colour.
void StripeListCell(int row, QStyleOptionViewItem& option);

// A flat, multi-selection report view over a model of ours, striped with grid lines, its
// headings left-aligned and clickable only when asked.
void SetUpStripedReportView(QTreeView* view, bool headingsClickable);

// Both are made by the owner or put in a template list's place (ReplaceDialogControl),
// taking its single-selection and no-header styles.

// The list of some twenty dialogs; Ctrl+C is handed to the parent as WM_COPY.
class ListCtrlZebra : public platform::ui::Wnd<QTreeWidget> {
public:
    explicit ListCtrlZebra(QWidget* parent = nullptr);

    int GetWidth() const { return width(); }

protected:
    void PreSubclassWindow() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The striping as an overridable operation, a double-click handler the owner installs, and
// a selection that clicks on empty space leave alone.
class MFCListCtrlZebra : public platform::ui::Wnd<QTreeWidget> {
public:
    explicit MFCListCtrlZebra(QWidget* parent = nullptr);

    // Replaces any earlier handler; it gets the row, -1 for a double click on no row.
    void SetDoubleClickHandler(std::function<void(int)> handler) {
        m_DoubleClickHandler = std::move(handler);
    }
    void SetGridLines(bool on);

    // Sets the cell's background for its draw; selected rows show the highlight over it.
    virtual void OnCustomDraw(int row, int column, QStyleOptionViewItem& option);

protected:
    void PreSubclassWindow() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::function<void(int)> m_DoubleClickHandler;
    ZebraCellDelegate* m_pDelegate = nullptr;
};

// A report list with full-row selection, grid lines and no sorting header, in the
// rectangle of the parent's client area (pixels), with the id; single selection with the
// flag. Null when it cannot be made. The parent owns it.
MFCListCtrlZebra* CreateZebraList(QWidget* parent, const platform::ui::RECT& rect, bool singleSelection,
                                  int id);
