/*
 * Shows planetary gear stages as list rows and lets the user edit them in place. A double click
 * reaches eventFilter, which finds the cell and has BeginCellEdit open a floating edit or combo
 * over it; m_strEdit carries the text in and out. When the editor reports back, NotifyChanged
 * writes the value straight into m_Stages and rebuilds the list, so ratios and speeds follow every
 * accepted edit. Row numbers double as indexes into m_Stages, so the list must be rebuilt whenever
 * the stages change. OK shows the total ratio and closes once the user agrees.
 */
#include "dialogs/GearDefPlanetDlg.h"

#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "controls/GridLineDelegate.h"
#include "controls/PropertyGridCtrl.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGearDefDlg.h"
#include "core/texts/StrGearDefPlanetDlg.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

using namespace platform::ui;

namespace {

constexpr int IDC_STAGE_LIST = 1646;
constexpr int kColumnCount = 8;
constexpr int kRatioColumn = 6;
constexpr int kSpeedColumn = 7;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17139[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 423, 7, 63, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 423, 23, 63, 14, "Cancel"},
    {IDC_STAGE_LIST, ControlKind::ListView, kTab | WS_BORDER | LVS_SINGLESEL, 7, 7, 409, 30, ""},
};
constexpr DialogTemplate kTemplate17139{"Calculator", 0, 493, 44, "MS Shell Dlg", 8, kItems17139};

QColor OrPalette(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

// The list's colours by column, as the list's custom drawing gave them, and its grid lines.
class StageListDelegate : public GridLineDelegate {
public:
    using GridLineDelegate::GridLineDelegate;

protected:
    // The base call fills the option, palette included, so the list's own colours must be set
    // after it. A colour that is not valid leaves the palette's choice in place.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool derived = index.column() == kRatioColumn || index.column() == kSpeedColumn;
        const QColor text =
            derived ? OrPalette(g_FixedGdiSet.clrListDerived, option->palette.color(QPalette::Text))
                    : OrPalette(g_FixedGdiSet.clrListText, option->palette.color(QPalette::Text));
        option->palette.setColor(QPalette::Text, text);
        option->backgroundBrush = OrPalette(g_FixedGdiSet.clrListBk, option->palette.color(QPalette::Base));
    }
};

// Columns 0 to 3 are the counts; others give null, so a caller that dereferences the result must
// keep to that range.
int32_t* CountField(PlanetaryStage& stage, int column) {
    switch (column) {
    case 0:
        return &stage.n_Planets;
    case 1:
        return &stage.T_Ring;
    case 2:
        return &stage.T_Sun;
    case 3:
        return &stage.T_Planet;
    default:
        return nullptr;
    }
}

} // namespace

CGearDefPlanetDlg::CGearDefPlanetDlg(QWidget* parent) : Dialog(&kTemplate17139, parent) {}

CGearDefPlanetDlg::~CGearDefPlanetDlg() {
    // An editor still open must not call back into a dialog that is going.
    if (m_pEdit)
        m_pEdit->Disown();
    if (m_pCombo)
        m_pCombo->Disown();
}

BEGIN_MESSAGE_MAP(CGearDefPlanetDlg, Dialog)
ON_LVN_ITEMCHANGED(IDC_STAGE_LIST, OnListItemChanged)
END_MESSAGE_MAP()

void CGearDefPlanetDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STAGE_LIST, m_List);
}

bool CGearDefPlanetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strGearDefPlanetDlg.Caption);
    if (QWidget* ok = GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);
    if (!m_List)
        return true;
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setAllColumnsShowFocus(true);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setItemDelegate does not take ownership; the list as parent is what deletes the delegate.
    m_List->setItemDelegate(new StageListDelegate(m_List));
    // The list's mouse events arrive at its viewport, so the filter has to sit there and not on
    // the list itself.
    m_List->viewport()->installEventFilter(this);

    const QString titles[kColumnCount] = {
        g_strGearDefPlanetDlg.NPlanets,    g_strGearDefPlanetDlg.TeethNmbRing,
        g_strGearDefPlanetDlg.TeethNmbSun, g_strGearDefPlanetDlg.TeethNmbPlanet,
        g_strGearDefPlanetDlg.Input,       g_strGearDefPlanetDlg.Output,
        g_strGearDefPlanetDlg.SpeedRatio,  g_strGearDefPlanetDlg.CalculatedSpeed};
    m_List->setColumnCount(kColumnCount);
    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < kColumnCount; ++c) {
        header->setText(c, titles[c]);
        header->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_List->setHeaderItem(header);
    m_List->header()->setStretchLastSection(false);
    m_List->header()->setSectionsMovable(false);
    // The widths are shares of the list's width less 50. At a width of 450, w is 400 and the
    // columns get 47, 61, 61, 61, 50, 50, 40 and 61, together 431.
    const double w = m_List->width() - 50;
    const double widths[kColumnCount] = {w / 8.5,   w / 6.5,   w / 6.5, w / 6.5,
                                         w * 0.125, w * 0.125, w / 10,  w / 6.5};
    for (int c = 0; c < kColumnCount; ++c)
        m_List->setColumnWidth(c, int(widths[c]));

    // These are the same texts that a stage holds in In and Out, so the combo can offer the
    // current member among its items.
    m_MemberItems = {PlanetMemberRing(), PlanetMemberSun(), PlanetMemberCarrier()};
    // An opener that gives no stages gets one to start from. Its teeth fit together: the ring's
    // 134 equal the sun's 66 plus twice the planet's 34, and (134 + 66) / 4 = 50 is whole, so four
    // planets can be evenly spaced.
    if (m_Stages.empty()) {
        PlanetaryStage stage;
        stage.n_Planets = 4;
        stage.T_Ring = 134;
        stage.T_Sun = 66;
        stage.T_Planet = 34;
        stage.In = PlanetMemberSun();
        stage.Out = PlanetMemberCarrier();
        m_Stages.push_back(stage);
    }
    RefreshStageList();
    UpdateOkButton();
    m_List->setFocus(Qt::OtherFocusReason);
    return false;
}

void CGearDefPlanetDlg::RefreshStageList() {
    if (!m_List)
        return;
    // Clearing deletes the old items, so no item pointer may be kept across a refresh.
    m_List->clear();
    std::vector<PlanetaryFrequencyRow> speeds;
    ComputePlanetaryFrequencies(m_Stages, speeds, false, true, false, false, false, false, false, false,
                                false);
    for (size_t i = 0; i < m_Stages.size(); ++i) {
        const PlanetaryStage& stage = m_Stages[i];
        auto* item = new QTreeWidgetItem(m_List);
        item->setText(0, FormatIntGrouped(stage.n_Planets));
        item->setText(1, FormatIntGrouped(stage.T_Ring));
        item->setText(2, FormatIntGrouped(stage.T_Sun));
        item->setText(3, FormatIntGrouped(stage.T_Planet));
        item->setText(4, stage.In);
        item->setText(5, stage.Out);
        item->setText(kRatioColumn, FormatValueText(GetStageRatio(m_Stages, i), 3));
        // The speeds are computed separately from the stages, so a stage without a result row
        // shows question marks instead of reading past the end.
        item->setText(kSpeedColumn,
                      i < speeds.size() ? FormatValueText(speeds[i].value, 3) : QStringLiteral("???"));
    }
}

void CGearDefPlanetDlg::UpdateOkButton() {
    if (QWidget* ok = GetDlgItem(IDOK))
        ok->setEnabled(m_List && m_List->topLevelItemCount() > 0);
}

void CGearDefPlanetDlg::OnListItemChanged() {
    UpdateOkButton();
}

bool CGearDefPlanetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (m_List && watched == m_List->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* item = m_List->itemAt(point);
        // A click below the rows finds no item and gives row -1, and one right of the last column
        // gives column -1. BeginCellEdit turns both away, but the double click is consumed all the
        // same.
        const int row = item ? m_List->indexOfTopLevelItem(item) : -1;
        BeginCellEdit(row, m_List->header()->logicalIndexAt(point.x()));
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void CGearDefPlanetDlg::BeginCellEdit(int row, int column) {
    // Columns 6 and 7 are computed and cannot be edited. An editor that is still open blocks a
    // second one, because both would share m_strEdit and the remembered row and column.
    if (!m_List || row < 0 || row >= int(m_Stages.size()) || column < 0 || column > 5 || m_pEdit || m_pCombo)
        return;
    m_nEditRow = row;
    m_nEditColumn = column;
    PlanetaryStage& stage = m_Stages[size_t(row)];
    RECT cell;
    if (!GetSubItemRectFromHeader(m_List, row, column, cell))
        return;
    if (column <= 3) {
        m_strEdit = FormatIntGrouped(*CountField(stage, column));
        // The editor gets the address of m_strEdit, so that text must be a member that outlives
        // this call.
        m_pEdit = new CFloatingEdit(m_List->viewport(), kFloatStoreText, cell, this, &m_strEdit, true);
    } else {
        m_strEdit = column == 4 ? stage.In : stage.Out;
        m_pCombo = new CFloatingCombo(m_List->viewport(), CBS_DROPDOWNLIST, kFloatStoreText, cell, this,
                                      m_MemberItems, &m_strEdit);
    }
}

void CGearDefPlanetDlg::NotifyChanged(QWidget* editor) {
    if (m_pEdit && editor == static_cast<QWidget*>(m_pEdit)) {
        const bool cancelled = m_pEdit->IsCancelled();
        // The editor may still be running the code that called here, so it is deleted later, not
        // at once. Clearing the pointer lets a new editor open and makes a repeated call for the
        // old one fall through to the plain return.
        m_pEdit->deleteLater();
        m_pEdit = nullptr;
        if (cancelled)
            return;
        // A count must be a whole number of at least 2: "1" or "abc" brings the message and the
        // stage keeps its old value, while "2" is stored.
        int32_t value = 0;
        if (m_nEditRow >= 0 && m_nEditRow < int(m_Stages.size()) && ParseIntText(m_strEdit, value) &&
            value >= 2) {
            *CountField(m_Stages[size_t(m_nEditRow)], m_nEditColumn) = value;
        } else {
            ShowMessageBox(this, FormatString(g_strGearDefDlg.Err_NotAValidNumberFmt, m_strEdit),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
        }
    } else if (m_pCombo && editor == static_cast<QWidget*>(m_pCombo)) {
        const bool cancelled = m_pCombo->IsCancelled();
        m_pCombo->deleteLater();
        m_pCombo = nullptr;
        if (cancelled)
            return;
        if (m_nEditRow >= 0 && m_nEditRow < int(m_Stages.size()))
            (m_nEditColumn == 4 ? m_Stages[size_t(m_nEditRow)].In : m_Stages[size_t(m_nEditRow)].Out) =
                m_strEdit;
    } else {
        return;
    }
    RefreshStageList();
    UpdateOkButton();
}

void CGearDefPlanetDlg::OnOK() {
    std::vector<PlanetaryFrequencyRow> none;
    // Only the total is wanted here, so every row flag is false and the row vector is ignored.
    double total = 1.0;
    ComputePlanetaryFrequencies(m_Stages, none, false, false, false, false, false, false, false, false, false,
                                &total);
    const QString ratio = FormatValueText(total, g_UserGlobalSettings.ValPrec);
    const int answer =
        ShowMessageBox(this, FormatString(g_strGearDefDlg.Msg_GearRatioXWillSetToSelectedItemsFmt, ratio),
                       g_strCommon.Title, MB_YESNO);
    // Answering No keeps the dialog open with the stages as they are, so editing can go on.
    if (answer != IDNO)
        EndDialog(IDOK);
}
