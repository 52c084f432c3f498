/*
 * Sizes and paints the rows of the family list and passes its clicks, keys, check boxes and
 * selection on to the owning window; the list changes no family itself. The delegate looks a row's
 * colour up in m_pShownSet by row number, so the rows must stand in the order of that set.
 * BuildColumns has to run before the widths and the lookup by kind have anything to work on. While
 * m_Filling is not zero, changed items are not reported, which is what code that writes the rows
 * relies on.
 */
#include "graphs/families/FamilyListCtrl.h"

#include "controls/ColourContrast.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/HarmFamilies.h"
#include "graphs/families/FamilyList.h"
#include "platform/ui/GuiThread.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The row colours of the shared colour set: selected rows in the highlight (the inactive one
// while the list has no focus), the others striped, row 0 first.
void ColourCell(const CFamilyListCtrl* list, int row, QStyleOptionViewItem& option) {
    // Rows 0, 2, 4 take the light yellow and rows 1, 3, 5 the plain list background, unless the
    // selection overrides it below.
    const CFixedGdiSet& set = g_FixedGdiSet;
    QColor text = set.clrListText;
    QColor back = row % 2 == 0 ? set.clrLightYellow : set.clrListBk;
    if (option.state & QStyle::State_Selected) {
        back = list->hasFocus() ? set.clrHighlight
                                : QGuiApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
        // Light text on the highlight where it reads there; on a pale highlight the list's text.
        const COLORREF light = platform::ui::RefFromColor(set.clrListBk);
        text = ColourContrast(light, platform::ui::RefFromColor(back)) >= kReadableContrast ? set.clrListBk
                                                                                            : set.clrListText;
    }
    // The colours are now settled in the option, so the selected and focus states are taken out;
    // with them left in, the style would paint its own highlight and focus frame over these
    // colours.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option.backgroundBrush = QBrush(back);
    option.palette.setColor(QPalette::Text, text);
    option.palette.setColor(QPalette::WindowText, text);
}

} // namespace

// ---- the cells ----------------------------------------------------------------------------------

CFamilyListDelegate::CFamilyListDelegate(CFamilyListCtrl* list)
    : ZebraCellDelegate(
          list, [list](int row, int, QStyleOptionViewItem& option) { ColourCell(list, row, option); }),
      m_pList(list) {
    SetGridLines(true);
}

void CFamilyListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The base paints background and grid first; the disc goes on top and would be covered the
    // other way round.
    ZebraCellDelegate::paint(painter, option, index);
    const Family::CHarmFamilies* set = m_pList->m_pShownSet;
    const int row = index.row();
    // The row number is used as an index into the set, so a row past the end of the set, as when
    // the set has become shorter than the list, gets no disc.
    if (!set || index.column() != m_pList->ColumnOfKind(CFamilyListCtrl::kColumnColour) || row < 0 ||
        uint64_t(row) >= set->GetCount())
        return;
    const RECT cell = RECT::FromQRect(option.rect);
    // The disc keeps 3 pixels above and 4 below. In a cell 40 wide from left 0, top 0, bottom 20,
    // d is 16 - 3 = 13, the centre is (19, 9) and the radius 6.
    const int d = (cell.bottom - 4) - (cell.top + 3);
    if (cell.Width() <= d || d <= 0 || option.rect.isEmpty())
        return;
    const POINT centre{cell.left + (cell.Width() - d) / 2 + d / 2, (cell.top + 3 + cell.bottom - 4) / 2};
    Dc dc(*painter);
    DrawFilledCircle(&dc, platform::ui::RefFromColor(g_FixedGdiSet.clrListText),
                     COLORREF(set->At(row).colour), centre, int(d * 0.5), 1);
}

// ---- the list -----------------------------------------------------------------------------------

CFamilyListCtrl::CFamilyListCtrl(CFamilyList* owner, QWidget* parent)
    : ListCtrlZebra(parent), m_pOwner(owner) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new CFamilyListDelegate(this));
    // Qt must not reorder the rows by itself, because row numbers are handed to the owner and used
    // as indexes into the set. A header click is only reported, and the sorting is left to the
    // owner.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An always present scroll bar keeps the viewport width, from which the column widths are
    // derived, independent of the number of rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_pOwner)
            m_pOwner->OnHeaderClicked(column);
    });
    // Qt emits itemChanged for text and data as well as for the check state, so a write to column
    // 0 outside m_Filling is reported as a check change even when only its text changed.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_Filling || column != 0 || !m_pOwner)
            return;
        m_pOwner->OnRowCheckChanged(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    // Only newly selected rows are reported: taking a row out of the selection, or clearing it,
    // calls nothing.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                if (!selected.isEmpty() && m_pOwner)
                    m_pOwner->OnRowsSelected();
            });
}

CFamilyListCtrl::~CFamilyListCtrl() = default;

void CFamilyListCtrl::BuildColumns() {
    const QFontMetrics metrics(font());
    // The minimum is three title widths for the number column and a tenth of the title for the
    // others: a title of 60 pixels gives 6, so there HeaderWidth sets the real lower limit. The
    // shares below add up to 1.
    const auto column = [&](int kind, const QString& title, double share, bool tripleWidth) {
        const int width = metrics.horizontalAdvance(title);
        m_Columns.push_back({title, kind, share, tripleWidth ? 3 * width : int(0.1 * width), 0});
    };
    m_Columns.clear();
    column(kColumnNumber, QStringLiteral("#"), 0.06, true);
    column(kColumnName, g_strCommon.Name, 0.176, false);
    column(kColumnFrequency, g_strCommon.Freq + u'?', 0.176, false);
    column(kColumnColour, g_strCommon.Color, 0.06, false);
    column(kColumnAmplitude, g_strCommon.EnergyAbs, 0.176, false);
    column(kColumnShare, g_strCommon.EnergyRel, 0.176, false);
    column(kColumnSource, g_strCommon.Source, 0.176, false);
    QStringList titles;
    // The question mark stays in m_Columns and in the width measured above, but is removed from
    // the title shown.
    for (const FamilyColumn& c : m_Columns)
        titles << QString(c.title).remove(u'?');
    setColumnCount(int(m_Columns.size()));
    setHeaderLabels(titles);
    // The titles must be in the header by now, as the widths are measured from the header item's
    // texts.
    ApplyColumnWidths();
}

void CFamilyListCtrl::ApplyColumnWidths() {
    // Header and m_Columns are indexed together below, so nothing is done until BuildColumns has
    // brought both to the same count.
    if (header()->count() != int(m_Columns.size()))
        return;
    const int client = viewport()->width();
    const std::vector<int> needed = NeededColumnWidths();
    const int name = ColumnOfKind(kColumnName);
    // Every title whole, and the texts of the columns but the name's: theirs are short.
    std::vector<int> widths(m_Columns.size());
    std::vector<int> least(m_Columns.size());
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        least[i] = std::max(m_Columns[i].minWidth, HeaderWidth(int(i)));
        // The colour column has a disc instead of a text to fit, and the name is left out so that
        // it can be shortened below its texts.
        if (int(i) != name && m_Columns[i].kind != kColumnColour)
            least[i] = std::max(least[i], needed[i]);
        widths[i] = std::max(least[i], int(client * m_Columns[i].share));
    }
    if (name >= 0) {
        // A name cut short takes the room that the other columns do not need for their texts.
        int missing = needed[size_t(name)] - widths[size_t(name)];
        for (size_t i = 0; i < m_Columns.size() && missing > 0; ++i) {
            if (int(i) == name)
                continue;
            // Columns give from left to right, each no more than it has above its least width. A
            // name missing 44 pixels takes 26 from a column that is 176 wide and needs 150, and
            // looks for the other 18 further on.
            const int taken = std::clamp(widths[i] - least[i], 0, missing);
            widths[i] -= taken;
            widths[size_t(name)] += taken;
            missing -= taken;
        }
        // Where the columns do not fit, the name gives way down to its title, and is shown with an
        // ellipsis; where room is left, it takes what it needs.
        int others = 0;
        for (size_t i = 0; i < m_Columns.size(); ++i)
            others += int(i) == name ? 0 : widths[i];
        int& own = widths[size_t(name)];
        // With a client width of 500 and 400 used by the others, a name of 176 shrinks to 100. If
        // the others used 480, it would stop at its title's width, and the columns together would
        // be wider than the list.
        if (own > client - others)
            own = std::max(client - others, least[size_t(name)]);
        else if (own < needed[size_t(name)])
            own = std::min(needed[size_t(name)], client - others);
    }
    for (size_t i = 0; i < m_Columns.size(); ++i)
        setColumnWidth(int(i), widths[i]);
}

int CFamilyListCtrl::HeaderWidth(int column) const {
    // As the header measures a section: its text, margins and, on the sorted one, the arrow.
    QHeaderView* view = header();
    QStyleOptionHeader option;
    option.initFrom(view);
    option.section = column;
    option.orientation = Qt::Horizontal;
    option.textAlignment = view->defaultAlignment();
    option.text = headerItem() ? headerItem()->text(column) : QString();
    option.fontMetrics = view->fontMetrics();
    // The arrow makes the sorted column's title wider, so the widths depend on the sort column and
    // need ApplyColumnWidths again when it changes. Ascending maps to SortDown as in QHeaderView
    // itself.
    if (view->isSortIndicatorShown() && view->sortIndicatorSection() == column)
        option.sortIndicator = view->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                : QStyleOptionHeader::SortUp;
    return view->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), view).width();
}

std::vector<int> CFamilyListCtrl::NeededColumnWidths() const {
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    std::vector<int> widths(m_Columns.size());
    for (size_t column = 0; column < widths.size(); ++column) {
        const QString title = headerItem() ? headerItem()->text(int(column)) : QString();
        widths[column] = header()->fontMetrics().horizontalAdvance(title) + margins;
    }
    // One pass over the rows for every column.
    QStyleOptionViewItem option;
    const_cast<CFamilyListCtrl*>(this)->initViewItemOption(&option);
    // This asks the delegate for a size hint for each cell, so the cost grows with the rows on
    // every call of ApplyColumnWidths.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        for (size_t column = 0; column < widths.size(); ++column) {
            const QModelIndex index = indexFromItem(item, int(column));
            widths[column] =
                std::max(widths[column], itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
    }
    return widths;
}

int CFamilyListCtrl::ColumnOfKind(int kind) const {
    for (size_t i = 0; i < m_Columns.size(); ++i)
        if (m_Columns[i].kind == kind)
            return int(i);
    return -1;
}

QRect CFamilyListCtrl::GetListCellRect(int row, int column) const {
    // A row out of range has no item and yields an empty rectangle.
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? visualRect(indexFromItem(item, column)) : QRect();
}

bool CFamilyListCtrl::IsOnCheckBox(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != 0)
        return false;
    QStyleOptionViewItem option;
    const_cast<CFamilyListCtrl*>(this)->initViewItemOption(&option);
    option.rect = visualRect(index);
    // The option is not filled from the item, so the check box has to be announced here for the
    // style to reserve its place; the rectangle returned is the one the click is tested against.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return box.contains(point);
}

void CFamilyListCtrl::keyPressEvent(QKeyEvent* event) {
    // The owner gets the key before the list's own handling, and the base still receives it
    // afterwards, even when the owner has acted on it.
    if (m_pOwner)
        m_pOwner->OnListKeyDown(event->key(), IsCtrlKeyDown());
    ListCtrlZebra::keyPressEvent(event);
}

void CFamilyListCtrl::mousePressEvent(QMouseEvent* event) {
    // A press on empty space is swallowed, since the base would clear the selection in extended
    // selection mode.
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    ListCtrlZebra::mousePressEvent(event);
    // The base has already updated the selection for this press, so the owner can work on the
    // selected rows.
    if (event->button() == Qt::RightButton && m_pOwner)
        m_pOwner->OnRightClickedRow();
}

void CFamilyListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Two quick clicks on a check box are meant for the box and must not open the edit; a double
    // click on empty space has no family to edit.
    if (!indexAt(point).isValid() || (event->button() == Qt::LeftButton && IsOnCheckBox(point))) {
        event->accept();
        return;
    }
    ListCtrlZebra::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_pOwner)
        m_pOwner->OnEdit();
}
