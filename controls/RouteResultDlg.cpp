/*
 * Shows result lines in a read-only table with a coloured background for each status. The dialog
 * owns the lines, and RouteResultModel reads them by reference and makes texts and colours when
 * the view asks. OnInitDialog puts the table in place of a template control and then attaches the
 * model. In mode 0 a check box mirrors the ShowRouteReport setting, which OnOK writes back.
 */
#include "controls/RouteResultDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/texts/StrRouteResultDlg.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QTableView>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_RESULT_LIST = 1672;
constexpr int IDC_SHOW_AGAIN = 1671;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems604[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 584, 209, 50, 14, "OK"},
    {IDC_RESULT_LIST, ControlKind::Custom, kTab | WS_BORDER, 7, 7, 627, 196, ""},
    {IDC_SHOW_AGAIN, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 213, 325, 10, "Show again"},
};
constexpr DialogTemplate kTemplate604{"Result", 0, 641, 230, "MS Shell Dlg", 8, kItems604};

// One width for each of the three columns; the loop in OnInitDialog and columnCount use the same
// number, so a new column means changing all three.
constexpr int kColumnWidths[] = {100, 350, 480};

} // namespace

// A valid parent means a cell, and cells of a flat table have no children, so the answer there is
// 0.
int RouteResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_Lines.size());
}

int RouteResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

// Checks the row itself because it is public and can be called without a model index. An unknown
// column or status gives an empty text.
QString RouteResultModel::CellText(int row, int column) const {
    if (row < 0 || size_t(row) >= m_Lines.size())
        return {};
    const RouteResultItem& line = m_Lines[size_t(row)];
    switch (column) {
    case 0:
        switch (line.status) {
        case RouteResultItem::kOk:
            return g_strRouteResultDlg.Status_OK;
        case RouteResultItem::kWarning:
            return g_strRouteResultDlg.Status_Warning;
        case RouteResultItem::kError:
            return g_strRouteResultDlg.Status_Error;
        default:
            return {};
        }
    case 1:
        // A line may have no tree item; its path cell then stays empty.
        return line.item ? GetTreeItemPath(line.item, false) : QString();
    case 2:
        return line.description;
    default:
        return {};
    }
}

// Yellow for a warning, orange for an error, white for everything else, so a status without a text
// is not highlighted either.
QColor RouteResultModel::StatusColour(int status) {
    switch (status) {
    case RouteResultItem::kWarning:
        return QColor(255, 255, 0);
    case RouteResultItem::kError:
        return QColor(255, 140, 0);
    default:
        return QColor(255, 255, 255);
    }
}

// Answers two roles only; the empty QVariant for the others leaves font, alignment and the rest to
// the view's defaults.
QVariant RouteResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_Lines.size())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    // The column plays no part, so the whole row gets one colour.
    if (role == Qt::BackgroundRole)
        return StatusColour(m_Lines[size_t(index.row())].status);
    return {};
}

QVariant RouteResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return g_strRouteResultDlg.Status;
    case 1:
        return g_strRouteResultDlg.Item;
    case 2:
        return g_strRouteResultDlg.Description;
    default:
        return {};
    }
}

CRouteResultDlg::CRouteResultDlg(QWidget* parent, std::vector<RouteResultItem> lines, int mode)
    : Dialog(&kTemplate604, parent), m_Lines(std::move(lines)), m_nMode(mode) {}

bool CRouteResultDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strRouteResultDlg.Caption);
    SetOkCancelTexts(*this);

    m_pShowAgain = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SHOW_AGAIN));
    if (m_pShowAgain) {
        if (m_nMode == 0) {
            m_pShowAgain->setText(g_strRouteResultDlg.ShowResultAgain);
            // A caller may show the report while the setting is off (a refused store): the
            // box then tells so, and ticking it turns the report back on.
            m_pShowAgain->setChecked(g_UserGlobalSettings.ShowRouteReport != 0);
        } else {
            m_pShowAgain->hide();
        }
    }

    // The template holds only a placeholder for the table. If the replacement gives null, GetList
    // and GetModel stay null as well.
    m_pList = ReplaceDialogControl(GetDlgItem(IDC_RESULT_LIST), new QTableView);
    if (m_pList) {
        // The model keeps a reference to m_Lines, not a copy, so the vector must not change while
        // the table shows it. As a child of the table, the model is deleted by Qt together with
        // it.
        m_pModel = new RouteResultModel(m_Lines, m_pList);
        m_pList->setModel(m_pModel);
        m_pList->setShowGrid(true);
        m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_pList->setWordWrap(false);
        m_pList->verticalHeader()->hide();
        // Rows of one height, so that only the shown rows are ever asked for.
        m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Text height plus 4 pixels: a font 15 pixels high gives rows of 19.
        m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
        m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < 3; ++column)
            m_pList->setColumnWidth(column, kColumnWidths[column]);
    }
    return true;
}

void CRouteResultDlg::OnOK() {
    // In the other modes the box is hidden and was never loaded from the setting, so its state
    // must not be written back.
    if (m_nMode == 0 && m_pShowAgain) {
        const int32_t show = m_pShowAgain->isChecked() ? 1 : 0;
        // Compares the two as yes or no, so a stored 2 and a ticked box count as equal and the
        // settings are saved only on a real change.
        if ((g_UserGlobalSettings.ShowRouteReport != 0) != (show != 0)) {
            g_UserGlobalSettings.ShowRouteReport = show;
            g_UserGlobalSettings.Save();
        }
    }
    EndDialog(IDOK);
}
