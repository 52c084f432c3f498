// The Gears tab of the tree-item dialog and its stage bearings dialog.
#include "dialogs/tree/TreeGears.h"

#include "controls/FloatingEditors.h"
#include "controls/ListColourSet.h"
#include "controls/ListSelection.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/SimpleMenu.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrBearingsDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGearDefDlg.h"
#include "dialogs/tree/BearingImportDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace {

// Shows a gearbox as a list of stages and lets the user edit teeth, ratios and shaft bearings in
// place. CTreeGears copies the item's gearbox into m_pGearbox when it opens; edits change that
// copy under the lock of Stages, and SaveGearbox writes it back. After an edit, FillList rebuilds
// the rows from the copy and passes the total ratio to the parent, then UpdateButtons runs,
// because the rebuilt rows have lost their selection. A shaft cell opens CTreeGear_Bearings on a
// copy of the bearing list, which is stored as JSON in the stage when that dialog ends with OK.
constexpr int32_t kByFrequencies = 1;
// Column of the running product. FillList writes it and the colour callback in
// CTreeGears::OnInitDialog recolours it, so both must use the same index.
constexpr int kSpeedColumn = 4;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The summary of a shaft's bearing list.
QString ShaftSummary(const Json::Value& shaft) {
    const Json::Value* brgs = shaft.isObject() ? shaft.find("brgs", "brgs" + 4) : nullptr;
    if (!brgs || !brgs->isArray())
        return g_strGearDefDlg.BearingsNotDefined;
    // One entry that the reader doesn't turn into exactly one record falls through to the count
    // form and shows "[1]" instead of a name.
    if (brgs->size() == 1) {
        const std::vector<BearingRec> read = ReadBearingListJson(shaft, true);
        if (read.size() == 1)
            return read.front().Name;
    }
    return FormatString(QStringLiteral("[%d] %s"), int(brgs->size()), g_strGearDefDlg.Bearings);
}

} // namespace

// A UserRatio above 0 wins over the teeth, so 0 means "use the teeth". With T_In 11, T_Out 23 and
// UserRatio 0 the result is 11 / 23, about 0.478. The casts matter, since integer division would
// give 0 here.
double GearboxStageRatio(const XmlGearboxStage& stage) {
    if (stage.UserRatio > 0)
        return stage.UserRatio;
    return stage.T_Out != 0 ? double(stage.T_In) / double(stage.T_Out) : 1.0;
}

// --- The page ---

BEGIN_MESSAGE_MAP(CTreeGears, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_INPUT, OnInputBearings)
ON_BN_CLICKED(IDC_OUTPUT, OnOutputBearings)
ON_LVN_ITEMCHANGED(IDC_LIST, OnListItemChanged)
END_MESSAGE_MAP()

const DialogTemplate* CTreeGears::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 441, 155, ""},
        {IDC_STAGE_LABEL, ControlKind::Static, kShown, 7, 172, 40, 8, "Stage"},
        {IDC_ADD, ControlKind::PushButton, kTab, 50, 169, 55, 14, "Add"},
        {IDC_REMOVE, ControlKind::PushButton, kTab, 110, 169, 55, 14, "Remove"},
        {IDC_BEARINGS_LABEL, ControlKind::Static, kShown, 200, 172, 50, 8, "Bearings"},
        {IDC_INPUT, ControlKind::PushButton, kTab, 253, 169, 55, 14, "Input"},
        {IDC_OUTPUT, ControlKind::PushButton, kTab, 313, 169, 55, 14, "Output"},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeGears::CTreeGears(CTreeDlg* parent, CBranch* item)
    : Dialog(Template(), nullptr), m_pParent(parent), m_pItem(item) {}

CTreeGears::~CTreeGears() {
    // An editor still open must not call back into a page that is going.
    if (m_pEdit)
        m_pEdit->Disown();
}

bool CTreeGears::OnInitDialog() {
    Dialog::OnInitDialog();
    // The list control, the working copy and the event filter must be set up once. A second pass
    // would replace the copy and lose the edits made in it.
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    SetWindowTextOf(GetDlgItem(IDC_STAGE_LABEL), g_strGearDefDlg.Stage);
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strGearDefDlg.Add);
    SetWindowTextOf(GetDlgItem(IDC_REMOVE), g_strGearDefDlg.Remove);
    SetWindowTextOf(GetDlgItem(IDC_BEARINGS_LABEL), g_strGearDefDlg.Bearings);
    SetWindowTextOf(GetDlgItem(IDC_INPUT), g_strGearDefDlg.Input);
    SetWindowTextOf(GetDlgItem(IDC_OUTPUT), g_strGearDefDlg.Output);
    // The working gearbox exists even when the item has none to copy, so the page then starts with
    // an empty stage list.
    m_pGearbox = std::make_unique<XmlGearbox>();
    if (m_pItem && m_pItem->GetParams() && m_pItem->GetParams()->Gearbox)
        m_pItem->GetParams()->Gearbox->CopyTo(m_pGearbox.get());
    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CListColourSetCtrl);
    if (m_pList) {
        // The callback runs for each cell as it is drawn. The row colours come first, so that the
        // text colour of the speed column is laid over them and not overwritten.
        m_pList->SetCellColours([](int row, int column, QStyleOptionViewItem& option) {
            ApplyListColours(option, row, false);
            if (column == kSpeedColumn)
                for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                    option.palette.setColor(group, QPalette::Text, GetListColourSet().clrTextDerived);
        });
        const int w = m_pList->width();
        // The stage column keeps 45 and resize gives the other six an equal share. With a width of
        // 650 each gets (650 - 50) / 6 = 100, so the columns take 645 and leave 5 spare.
        std::vector<int> widths{45};
        widths.resize(kColumnCount, (w - 50) / 6);
        m_pList->SetUpColumns({g_strGearDefDlg.Stage, g_strGearDefDlg.TeethNmbInput,
                               g_strGearDefDlg.TeethNmbOutput, g_strGearDefDlg.TeethRatio,
                               g_strGearDefDlg.CalculatedSpeed, g_strGearDefDlg.ColBearingI,
                               g_strGearDefDlg.ColBearingO},
                              widths);
        // Qt item views receive their mouse events on the viewport, so the filter must sit there
        // and not on the list itself.
        m_pList->viewport()->installEventFilter(this);
    }
    FillList();
    UpdateButtons();
    return true;
}

// Rebuilds all rows from the working copy and multiplies the stage ratios on the way. Stages of
// 0.5 and 3 show speeds of 0.5 and 1.5, and 1.5 goes to the parent.
void CTreeGears::FillList() {
    if (!m_pList || !m_pGearbox)
        return;
    int count = 0;
    double product = 1.0;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    {
        const auto& stages = m_pGearbox->Stages;
        // The lock covers the count and the walk together, so the stage pointers stay valid while
        // their rows are built.
        QMutexLocker lock(&stages.GetLock());
        count = stages.GetCount();
        for (int i = 0; i < count; ++i) {
            const XmlGearboxStage* stage = stages.GetAt(i);
            const double ratio = GearboxStageRatio(*stage);
            product *= ratio;
            auto* row = new QTreeWidgetItem(m_pList);
            row->setText(0, QString::number(i + 1));
            // A given ratio overrides the teeth, so their cells show "--". The teeth numbers
            // themselves stay in the stage and come back when a teeth cell is edited.
            const bool given = stage->UserRatio > 0;
            row->setText(1, given ? QStringLiteral("--") : FormatIntGrouped(stage->T_In));
            row->setText(2, given ? QStringLiteral("--") : FormatIntGrouped(stage->T_Out));
            row->setText(3, FormatValueText(ratio, 3));
            row->setText(kSpeedColumn, FormatValueText(product, 3));
            row->setText(5, ShaftSummary(stage->B_In));
            row->setText(6, ShaftSummary(stage->B_Out));
        }
    }
    m_pList->setUpdatesEnabled(true);
    // Runs after the lock is released. With no stages the parent keeps the ratio it has, as a
    // product of 1 would not come from a gearbox.
    if (count > 0 && m_pParent)
        m_pParent->SetSpeedPageRatio(product);
}

// Removing works on one or more rows, while the bearing buttons need exactly one, because the
// dialog they open edits one shaft of one stage. The speed page is refreshed on each call, so a
// mere change of selection does it too.
void CTreeGears::UpdateButtons() {
    std::vector<int> rows;
    if (m_pList)
        GetSelectedItems(m_pList, rows);
    if (QWidget* remove = GetDlgItem(IDC_REMOVE))
        remove->setEnabled(!rows.empty());
    for (const int id : {IDC_INPUT, IDC_OUTPUT})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(rows.size() == 1);
    if (m_pParent)
        m_pParent->RefreshSpeedPage();
}

void CTreeGears::OnListItemChanged() {
    UpdateButtons();
}

bool CTreeGears::GetSpeedRatio(double& ratio, int32_t n) const {
    ratio = 1.0;
    if (!m_pGearbox)
        return false;
    const auto& stages = m_pGearbox->Stages;
    QMutexLocker lock(&stages.GetLock());
    if (stages.GetCount() == 0)
        return false;
    // n is a zero-based stage index. With ratios 0.5 and 3, n = 0 gives 0.5 and n = 1 or above
    // gives 1.5. A negative n multiplies nothing and gives 1 with a true result.
    for (int i = 0; i < stages.GetCount() && i <= n; ++i)
        ratio *= GearboxStageRatio(*stages.GetAt(i));
    return true;
}

bool CTreeGears::SaveGearbox() {
    // The copy goes into a Gearbox object that the item already holds; none is created here, and
    // the result is true in that case as well.
    if (m_pGearbox && m_pItem && m_pItem->GetParams() && m_pItem->GetParams()->Gearbox)
        m_pGearbox->CopyTo(m_pItem->GetParams()->Gearbox);
    return true;
}

void CTreeGears::OnAdd() {
    if (!m_pGearbox)
        return;
    int last = 0;
    {
        // A new stage starts with valid teeth, 11 and 23, and UserRatio 0, so its ratio is the
        // quotient, about 0.478, until the user changes it.
        auto* stage = new XmlGearboxStage;
        stage->T_In = 11;
        stage->T_Out = 23;
        stage->UserRatio = 0;
        QMutexLocker lock(&m_pGearbox->Stages.GetLock());
        m_pGearbox->Stages.Add(stage);
        // The index is taken under the same lock as the Add, so it is the position of the stage
        // just added.
        last = m_pGearbox->Stages.GetCount() - 1;
    }
    FillList();
    UpdateButtons();
    // FillList must come first: the editor is placed over the cell of the new row, which doesn't
    // exist before.
    BeginCellEdit(last, 1);
}

void CTreeGears::OnRemove() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.empty() || !m_pGearbox)
        return;
    {
        QMutexLocker lock(&m_pGearbox->Stages.GetLock());
        // Sorting through reverse iterators gives descending order, so a removal doesn't shift the
        // rows still to be removed. For rows 0 and 2 of three stages, 2 goes first and then 0; the
        // other way round, index 2 would be past the end.
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows)
            m_pGearbox->Stages.RemoveAt(row);
    }
    FillList();
    UpdateButtons();
}

// Turns a double click on a cell into BeginCellEdit. Positions are relative to the viewport, which
// is what itemAt and columnAt expect.
bool CTreeGears::eventFilter(QObject* watched, QEvent* event) {
    if (m_pList && watched == m_pList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        QTreeWidgetItem* item = m_pList->itemAt(point);
        if (item)
            BeginCellEdit(m_pList->indexOfTopLevelItem(item), m_pList->columnAt(point.x()));
        // The double click is consumed even when it hits no row, so the list's own double-click
        // handling doesn't run.
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

// Columns 5 and 6 open the bearings dialog, 1 to 3 an edit field over the cell; the stage number
// and the calculated speed can't be edited. While an editor is open, further calls do nothing.
void CTreeGears::BeginCellEdit(int row, int column) {
    if (!m_pList || !m_pGearbox || m_pEdit || row < 0)
        return;
    if (column == 5 || column == 6) {
        EditShaftBearingsOfRow(row, column == 5);
        return;
    }
    if (column < 1 || column > 3)
        return;
    {
        const auto& stages = m_pGearbox->Stages;
        QMutexLocker lock(&stages.GetLock());
        if (row >= stages.GetCount())
            return;
        const XmlGearboxStage* stage = stages.GetAt(row);
        // The teeth come from the stage and not from the cell, which may show "--". The ratio is
        // formatted with 10 instead of the list's 3, so that accepting it unchanged loses less
        // precision.
        m_strEdit = column == 1   ? QString::number(stage->T_In)
                    : column == 2 ? QString::number(stage->T_Out)
                                  : FormatValueText(GearboxStageRatio(*stage), 10);
    }
    RECT cell;
    if (!GetSubItemRectFromHeader(m_pList, row, column, cell))
        return;
    m_nEditRow = row;
    m_nEditColumn = column;
    // The editor gets the address of m_strEdit, and OnEditDone parses that string later, so it
    // must be a member and not a local.
    m_pEdit = new CFloatingEdit(m_pList->viewport(), kFloatStoreText, cell, this, &m_strEdit, true);
}

// The comparison lets only the editor that is open now end the edit; a call from another widget is
// ignored.
void CTreeGears::NotifyChanged(QWidget* editor) {
    if (m_pEdit && editor == static_cast<QWidget*>(m_pEdit))
        OnEditDone();
}

// Validates the text and stores it in the stage found by m_nEditRow, which is checked again
// because the list may have changed since the editor opened.
void CTreeGears::OnEditDone() {
    if (!m_pEdit)
        return;
    // The flag is read before the editor is given up. deleteLater puts off the deletion to the
    // event loop, as this call may come from the editor itself, and clearing m_pEdit at once makes
    // a repeated notification return early.
    const bool cancelled = m_pEdit->IsCancelled();
    m_pEdit->deleteLater();
    m_pEdit = nullptr;
    if (cancelled)
        return;
    bool accepted = false;
    {
        const auto& stages = m_pGearbox->Stages;
        QMutexLocker lock(&stages.GetLock());
        XmlGearboxStage* stage =
            m_nEditRow >= 0 && m_nEditRow < stages.GetCount() ? stages.GetAt(m_nEditRow) : nullptr;
        if (stage && (m_nEditColumn == 1 || m_nEditColumn == 2)) {
            int32_t teeth = 0;
            // Teeth must be whole numbers of at least 2: "23" is taken, while "1" or "2.5" leads
            // to the message.
            if (ParseIntText(m_strEdit, teeth) && teeth >= 2) {
                (m_nEditColumn == 1 ? stage->T_In : stage->T_Out) = teeth;
                // Typing teeth drops a given ratio; otherwise GearboxStageRatio would go on
                // ignoring the new number.
                stage->UserRatio = 0;
                accepted = true;
            }
        } else if (stage && m_nEditColumn == 3) {
            double ratio = 0.0;
            if (ParseDoubleText(m_strEdit, ratio) && ratio > 0) {
                // A ratio above 0 becomes the given one and from then on hides the teeth. Zero is
                // refused, since it marks "no given ratio".
                stage->UserRatio = ratio;
                accepted = true;
            }
        }
    }
    // The message box runs its own event loop, so it is shown after the block above has released
    // the lock.
    if (!accepted)
        ShowMessageBox(this, FormatString(g_strGearDefDlg.Err_NotAValidNumberFmt, m_strEdit),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    FillList();
    UpdateButtons();
}

void CTreeGears::EditShaftBearings(bool input) {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    if (rows.size() == 1)
        EditShaftBearingsOfRow(rows.front(), input);
}

void CTreeGears::EditShaftBearingsOfRow(int row, bool input) {
    if (!m_pGearbox)
        return;
    // The bearings are copied out under the lock, so that the lock isn't held while the modal
    // dialog is open.
    std::vector<BearingRec> bearings;
    {
        const auto& stages = m_pGearbox->Stages;
        QMutexLocker lock(&stages.GetLock());
        if (row < 0 || row >= stages.GetCount())
            return;
        const XmlGearboxStage* stage = stages.GetAt(row);
        bearings = ReadBearingListJson(input ? stage->B_In : stage->B_Out, input);
    }
    CTreeGear_Bearings dlg(bearings, m_pItem, row,
                           input ? CTreeGear_Bearings::SHAFT_INPUT : CTreeGear_Bearings::SHAFT_OUTPUT);
    if (dlg.DoModal() != IDOK)
        return;
    {
        const auto& stages = m_pGearbox->Stages;
        QMutexLocker lock(&stages.GetLock());
        // The stage may have gone while the dialog was up.
        if (row >= stages.GetCount())
            return;
        // The stage is fetched anew, as the pointer from before the dialog may be stale. The
        // dialog's list replaces the whole list of that shaft.
        XmlGearboxStage* stage = stages.GetAt(row);
        (input ? stage->B_In : stage->B_Out) = WriteBearingListJson(dlg.GetBearings());
    }
    FillList();
    UpdateButtons();
}

// --- The stage bearings dialog ---

BEGIN_MESSAGE_MAP(CTreeGear_Bearings, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_REMOVE, OnRemove)
ON_LVN_ITEMCHANGED(IDC_LIST, UpdateRemoveButton)
END_MESSAGE_MAP()

const DialogTemplate* CTreeGear_Bearings::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 400, 140, ""},
        {IDC_ADD, ControlKind::PushButton, kTab, 7, 154, 55, 14, "Add"},
        {IDC_REMOVE, ControlKind::PushButton, kTab, 67, 154, 55, 14, "Remove"},
        {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 290, 154, 55, 14, "OK"},
        {IDCANCEL, ControlKind::PushButton, kTab, 352, 154, 55, 14, "Cancel"},
    };
    static constexpr DialogTemplate kTemplate{"", 0, 414, 175, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeGear_Bearings::CTreeGear_Bearings(const std::vector<BearingRec>& bearings, CBranch* item, int stage,
                                       int shaft)
    : Dialog(Template(), nullptr), m_Bearings(bearings), m_pItem(item), m_Stage(stage), m_Shaft(shaft) {}

bool CTreeGear_Bearings::OnInitDialog() {
    Dialog::OnInitDialog();
    // The stage index counts from 0 and the title from 1, so index 0 on the input side reads as
    // the item name, the stage text, ":1" and the input text.
    SetWindowText(FormatString(
        QStringLiteral("%s %s:%d %s"), m_pItem ? m_pItem->GetName() : QString(), g_strBearingsDlg.GearStage,
        m_Stage + 1, m_Shaft == SHAFT_INPUT ? g_strBearingsDlg.Pos_Input : g_strBearingsDlg.Pos_Output));
    SetWindowTextOf(GetDlgItem(IDC_ADD), g_strCommon.Add);
    SetWindowTextOf(GetDlgItem(IDC_REMOVE), g_strCommon.Remove);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new CListColourSetCtrl);
    if (m_pList) {
        // Shades columns 1 to 4, the geometry, of a bearing defined by its frequencies. The row
        // number indexes m_Bearings directly, which holds because FillList adds the rows in vector
        // order.
        m_pList->SetCellColours([this](int row, int column, QStyleOptionViewItem& option) {
            ApplyListColours(option, row, false);
            if (row >= 0 && row < int(m_Bearings.size()) && (m_Bearings[size_t(row)].Ver & kByFrequencies) &&
                column >= 1 && column <= 4)
                option.backgroundBrush = GetListColourSet().clrCellNotApplying;
        });
        const int w = m_pList->width();
        // The name column keeps 90 and the other nine share the rest: a width of 998 gives (998 -
        // 98) / 9 = 100 each.
        std::vector<int> widths{90};
        widths.resize(10, (w - 98) / 9);
        m_pList->SetUpColumns({g_strBearingsDlg.name, g_strBearingsDlg.NB, g_strBearingsDlg.BD,
                               g_strBearingsDlg.PD, g_strBearingsDlg.CA, g_strBearingsDlg.FTF,
                               g_strBearingsDlg.BSF, g_strBearingsDlg.BPFO, g_strBearingsDlg.BPFI,
                               g_strBearingsDlg.Fixed},
                              widths);
        m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_pList, &QWidget::customContextMenuRequested, this, [this] { OnListRightClick(); });
    }
    FillList();
    UpdateRemoveButton();
    return true;
}

void CTreeGear_Bearings::FillList() {
    if (!m_pList)
        return;
    const int prec = g_UserGlobalSettings.ValPrec;
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    for (size_t i = 0; i < m_Bearings.size(); ++i) {
        BearingRec& b = m_Bearings[i];
        // The Id is renumbered to the position on each fill, so it follows additions and removals.
        b.Id = int32_t(i);
        const bool byFrequencies = b.Ver & kByFrequencies;
        const QString star = QStringLiteral("*");
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, b.Name);
        row->setText(1, byFrequencies ? star : FormatIntGrouped(int32_t(b.NB)));
        // The array order must match columns 2 to 8 of the header. The first three values, BD, PD
        // and CA, are geometry and show a star when the bearing is defined by frequencies; the
        // other four keep their numbers.
        const double values[] = {b.BD, b.PD, b.CA, b.FTF, b.BSF, b.BPFO, b.BPFI};
        for (int c = 0; c < 7; ++c)
            row->setText(2 + c, byFrequencies && c < 3 ? star : FormatValueText(values[c], prec));
        row->setText(9, byFrequencies  ? star
                        : b.Fixed == 1 ? g_strBearingsDlg.Outer
                                       : g_strBearingsDlg.Inner);
    }
    m_pList->setUpdatesEnabled(true);
}

void CTreeGear_Bearings::UpdateRemoveButton() {
    std::vector<int> rows;
    if (m_pList)
        GetSelectedItems(m_pList, rows);
    if (QWidget* remove = GetDlgItem(IDC_REMOVE))
        remove->setEnabled(!rows.empty());
}

// Adds the chosen library bearings whose name isn't in the list yet. As the list grows inside the
// loop, a name chosen twice is also added once.
void CTreeGear_Bearings::OnAdd() {
    std::vector<BearingRec> chosen;
    if (!ChooseLibraryBearings(this, m_pItem ? m_pItem->GetDb() : nullptr, nullptr, false, chosen))
        return;
    bool appended = false;
    for (BearingRec b : chosen) {
        if (std::any_of(m_Bearings.begin(), m_Bearings.end(),
                        [&b](const BearingRec& own) { return own.Name == b.Name; }))
            continue;
        // The fixed ring must be set before ComputeBearingFactors runs, because the factors depend
        // on which ring stands still.
        b.Fixed = 1;
        // The stored form keeps the geometry and the ring, from which the orders come back.
        ComputeBearingFactors(&b);
        m_Bearings.push_back(b);
        appended = true;
    }
    if (appended)
        FillList();
}

void CTreeGear_Bearings::OnRemove() {
    std::vector<int> rows;
    GetSelectedItems(m_pList, rows);
    // Descending order keeps the smaller indices valid while the entries are erased.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows)
        if (row >= 0 && row < int(m_Bearings.size()))
            m_Bearings.erase(m_Bearings.begin() + row);
    FillList();
    UpdateRemoveButton();
}

// The menu applies to the first selected row, not to the mouse position, and marks the ring that
// is fixed now. The choice arrives in OnCommand.
void CTreeGear_Bearings::OnListRightClick() {
    const int row = GetFirstSelectedRow(m_pList);
    if (row < 0 || row >= int(m_Bearings.size()))
        return;
    const bool inner = m_Bearings[size_t(row)].Fixed == 0;
    CPopupMenu menu(this);
    menu.AppendItem(g_strBearingsDlg.Inner, ID_INNER_FIXED, 1, 1, inner);
    menu.AppendItem(g_strBearingsDlg.Outer, ID_OUTER_FIXED, 1, 1, !inner);
    menu.TrackAtCursor();
}

// Handles the two menu ids and leaves the others to the base class, which serves the buttons.
bool CTreeGear_Bearings::OnCommand(int id, int code) {
    if (id != ID_INNER_FIXED && id != ID_OUTER_FIXED)
        return Dialog::OnCommand(id, code);
    const int row = GetFirstSelectedRow(m_pList);
    if (row < 0 || row >= int(m_Bearings.size()))
        return true;
    BearingRec& b = m_Bearings[size_t(row)];
    b.Fixed = id == ID_INNER_FIXED ? 0 : 1;
    // Changing the fixed ring changes the characteristic frequencies, so the factors are computed
    // again before the list shows them.
    ComputeBearingFactors(&b);
    FillList();
    m_pList->setFocus(Qt::OtherFocusReason);
    // FillList has destroyed the rows and their selection; selecting the row again lets the user
    // switch the ring repeatedly.
    SelectListRow(m_pList, row);
    return true;
}
