// The spectrum's machine-label dialog: the list of rows with its header and check cells, the
// bearing-frequency switches, the stored selection, the layout and the close box.
#include "graphs/labels/MachLblDlg_Spec.h"

#include "controls/PropLB.h"
#include "core/texts/StrMachLblDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

using namespace platform::ui;
using Dlg = CMachLblDlg_Spec;

namespace {

constexpr int kThreeStateCell = 5;
// Height kept free below the list for the bearing-frequency switches; OnSize centres them in it.
constexpr int kStripHeight = 30;
constexpr int kGap = 5;

// An automatic three-state box in the Windows order: unticked, ticked, indeterminate.
class CAuto3StateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                      : checkState() == Qt::Checked ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
    }
};

// A window's rectangle in screen coordinates: its frame for a top-level window.
QRect ScreenRect(const QWidget* widget) {
    // Only a top-level window has a title bar and borders of its own; for a child the client
    // rectangle is mapped to the screen instead.
    if (widget->isWindow())
        return widget->frameGeometry();
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// The text extent as the control draws it, with its own font.
QSize TextExtent(const QWidget* control, const QString& text) {
    return QFontMetrics(control->font()).boundingRect(text).size();
}

// A switch's extent: its text with the style's check mark and gap beside it, as tall as the
// taller of the two.
QSize BoxExtent(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, TextExtent(box, box->text()), box);
}

// Tests the row itself, then its descendants depth first, stopping at the first cell found. Fill
// uses it to drop a column that no row at any depth would use.
bool AnyRowHas(const Dlg::CLabelRow* row, Dlg::Column column) {
    if (row->HasCell(column))
        return true;
    const auto* container = dynamic_cast<const Dlg::CLabelItemContainer*>(row);
    return container && std::any_of(container->GetChildren().begin(), container->GetChildren().end(),
                                    [column](const auto& child) { return AnyRowHas(child.get(), column); });
}

} // namespace

BEGIN_MESSAGE_MAP(CMachLblDlg_Spec, Dialog)
ON_BN_CLICKED(IDC_FTF, OnBearingFreqClicked)
ON_BN_CLICKED(IDC_BSF2, OnBearingFreqClicked)
ON_BN_CLICKED(IDC_BPFI, OnBearingFreqClicked)
ON_BN_CLICKED(IDC_BPFO, OnBearingFreqClicked)
ON_BN_CLICKED(IDC_BRG_ALL, OnBearingFreqAllClicked)
END_MESSAGE_MAP()

const DialogTemplate* CMachLblDlg_Spec::Template() {
    constexpr uint32_t box = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    static constexpr DialogItem kItems[] = {
        {IDC_LIST_PLACE, ControlKind::Static, WS_CHILD, 0, 0, 172, 91, ""},
        {IDC_BPFI, ControlKind::CheckBox, box, 34, 94, 45, 10, "BPFI"},
        {IDC_BPFO, ControlKind::CheckBox, box, 74, 94, 48, 10, "BPFO"},
        {IDC_BRG_ALL, ControlKind::CheckBox, WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, 115, 94, 48, 10, "All"},
        {IDC_FTF, ControlKind::CheckBox, box, 73, 109, 44, 10, "FTF"},
        {IDC_BSF2, ControlKind::CheckBox, box, 116, 109, 46, 10, "BSF2"},
        {IDC_BRGF, ControlKind::Static, WS_VISIBLE | SS_LEFT, 0, 111, 73, 8, "BRGF"},
    };
    static constexpr DialogTemplate kTemplate{"SpecLabels", WS_THICKFRAME, 172, 118, "MS Shell Dlg", 8,
                                              kItems};
    return &kTemplate;
}

CMachLblDlg_Spec::CMachLblDlg_Spec(ISpectrumLabelOwner* parentWnd)
    : Dialog(Template(), nullptr), m_pParentWnd(parentWnd) {
    // An index of -1 marks a column that is not in the list; Fill tests for it before adding a
    // header check.
    m_ColumnIndex.fill(-1);
}

CMachLblDlg_Spec::~CMachLblDlg_Spec() {
    // 1. and 2.
    for (const auto& row : m_Rows)
        row->SaveChecks(m_pView);
    // The rows and switches are written to the view given to Fill, so that view must still exist
    // when the dialog is destroyed. Json::Value accepts a string key only on a null value or an
    // object, hence the type tests; a null turns into an object on first access, and a value of
    // another type is left as it is.
    if (m_pView && (m_pView->jSetup.isNull() || m_pView->jSetup.isObject())) {
        Json::Value& stored = m_pView->jSetup["slbl"];
        if (stored.isNull() || stored.isObject()) {
            stored["ftf"] = m_bFTF;
            stored["bsf2"] = m_bBSF2;
            stored["bpfi"] = m_bBPFI;
            stored["bpfo"] = m_bBPFO;
        }
    }
    // 3.
    delete m_pList;
    // The list is deleted while the rows still exist; only then are the rows released.
    m_pList = nullptr;
    m_Rows.clear();
}

QWidget* CMachLblDlg_Spec::ParentWindow() const {
    return m_pParentWnd ? m_pParentWnd->GetLabelOwnerWindow() : nullptr;
}

int CMachLblDlg_Spec::CreateDlg(ISpectrumLabelOwner* parentWnd) {
    // A null argument keeps the owner given to the constructor.
    if (parentWnd)
        m_pParentWnd = parentWnd;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (!Create(ParentWindow()))
        return 0;
    // The list is created in OnInitDialog, so its presence shows that initialisation got that far.
    return m_pList ? 1 : 0;
}

void CMachLblDlg_Spec::DoDataExchange(DataExchange* dx) {
    DDX_Control(dx, IDC_BRGF, m_pBrgFreq);
    DDX_Control(dx, IDC_FTF, m_pFtfBox);
    DDX_Control(dx, IDC_BSF2, m_pBsf2Box);
    DDX_Control(dx, IDC_BPFO, m_pBpfoBox);
    DDX_Control(dx, IDC_BPFI, m_pBpfiBox);
    DDX_Control(dx, IDC_BRG_ALL, m_pAllBox);
}

bool CMachLblDlg_Spec::OnInitDialog() {
    // The replacement comes before the base call so that DoDataExchange binds m_pAllBox to the new
    // box and not to the template's. Once the pointer is bound, the step is skipped.
    if (!m_pAllBox) {
        // Qt steps a three-state box unticked, indeterminate, ticked; the All box needs the
        // Windows order, in which a click on the indeterminate box unticks all four.
        auto* all = qobject_cast<QCheckBox*>(GetDlgItem(IDC_BRG_ALL));
        if (all) {
            auto* replaced = ReplaceDialogControl(all, new CAuto3StateBox(all->text()));
            replaced->setTristate(true);
        }
    }
    Dialog::OnInitDialog();
    // A repeated initialisation keeps the existing list and its contents.
    if (m_pList)
        return true;
    m_pList = new CPropLB(this, GetDlgItem(IDC_LIST_PLACE), nullptr, nullptr, 0, true);
    m_pList->SetExtendedStyle(0);
    // Resize events that came before the list existed were ignored by OnSize, so the first layout
    // is requested explicitly.
    OnSize(width(), height());
    return true;
}

// Builds the rows and rebuilds the list from them. The steps depend on each other: the columns
// need the rows, the header states need the loaded checks, the switches need the header's
// read-only flag, and the fit needs the final texts. Nothing happens before OnInitDialog has
// created the list.
void CMachLblDlg_Spec::Fill(std::vector<CDataCell*> cells, GraphView* view) {
    if (!m_pList)
        return;
    const strMachLblDlg& s = g_strMachLblDlg;
    // 1. and 2.
    m_pView = view;
    for (CDataCell* cell : cells) {
        CBranch* machine = cell ? cell->GetMachine() : nullptr;
        // Several cells can belong to one machine, which gets a single row. Rows from an earlier
        // call are kept and also count as duplicates here; a null cell or one without a machine is
        // skipped.
        if (!machine || std::any_of(m_Rows.begin(), m_Rows.end(),
                                    [machine](const auto& row) { return row->GetTreeItem() == machine; }))
            continue;
        auto row = std::make_unique<CLabelMachine>(nullptr, 1.0, this, machine);
        AddBranchRows(this, row.get(), machine, 1.0);
        m_Rows.push_back(std::move(row));
    }
    // 3.
    QString title = s.DlgTitle;
    if (cells.size() == 1 && cells.front())
        title += QLatin1Char(' ') + cells.front()->GetName();
    setWindowTitle(title);
    // 4. and 5.
    m_pList->RemoveAll();
    m_ColumnIndex.fill(-1);
    m_HeaderChecks.fill(nullptr);
    // Counts the list columns actually inserted. With cells only for speed and bearing, the tree
    // is 0, speed 1, bearing 2 and All 3, while the other entries of m_ColumnIndex stay -1.
    int next = 0;
    m_pList->InsertColumn(next++, s.Col_Tree, 140);
    const QString* headings[kLabelColumns] = {&s.Col_Speed,   &s.Col_GMF,  &s.Col_Bearing,
                                              &s.Col_General, &s.Col_Gear, &s.Col_Blades};
    for (int c = 0; c < kLabelColumns; ++c) {
        const auto column = Column(c);
        if (!std::any_of(m_Rows.begin(), m_Rows.end(),
                         [column](const auto& row) { return AnyRowHas(row.get(), column); }))
            continue;
        m_ColumnIndex[column] = next;
        m_pList->InsertColumn(next++, *headings[c], 70);
    }
    m_ColumnIndex[COL_ALL] = next;
    m_pList->InsertColumn(next++, s.Col_All, 70);
    // 6.
    if (m_pBrgFreq)
        m_pBrgFreq->setText(s.BrgFreq);
    const std::pair<QCheckBox*, const QString*> texts[] = {{m_pFtfBox, &s.Lbl_BearFTF},
                                                           {m_pBsf2Box, &s.Lbl_BearBSF2},
                                                           {m_pBpfoBox, &s.Lbl_BearBPFO},
                                                           {m_pBpfiBox, &s.Lbl_BearBPFI},
                                                           {m_pAllBox, &s.Col_All}};
    for (const auto& [box, text] : texts)
        if (box)
            box->setText(*text);
    // 7.
    m_pList->AddRowWithData(s.Col_All, nullptr);
    // The column checks are cells of the "All" row added just above, not parts of the list's Qt
    // header. Absent columns get no box, so their m_HeaderChecks entry stays null and users of the
    // array test for that.
    for (int c = 0; c < COL_COUNT; ++c) {
        const auto column = Column(c);
        if (m_ColumnIndex[column] < 0)
            continue;
        CProp::ChangeCallback clicked;
        if (column == COL_ALL)
            clicked = [this](QWidget*, void*) { OnAllHeaderClicked(); };
        else
            clicked = [this, column](QWidget*, void*) { OnColumnHeaderClicked(column); };
        m_pList->AddTriStateCheckBox(1, kThreeStateCell, 0, clicked, this, m_HeaderChecks[column]);
    }
    // 8.
    for (const auto& row : m_Rows) {
        row->AddToList(m_pList);
        row->LoadChecks(m_pView);
        // The row's All cell is derived from its other cells, so it is updated after the stored
        // checks are loaded.
        UpdateAllChecks(row.get());
    }
    // 9.
    for (int c = 0; c < COL_COUNT; ++c) {
        CPropTriStateCheckBox* header = m_HeaderChecks[c];
        if (!header)
            continue;
        const int state = GetColumnHeaderState(Column(c));
        // No row contributed a state, so there is nothing to switch. The read-only flag set here
        // on the bearing column is what later disables the bearing-frequency boxes.
        if (state == -1) {
            header->SetFlags(kPropReadOnly);
            header->SetCheck(0);
        } else {
            header->SetCheck(state);
        }
    }
    // 10.
    m_pList->RedrawAllRows();
    // 11. and 12.
    LoadBearingFreqFlag(m_pFtfBox, "ftf", m_bFTF);
    LoadBearingFreqFlag(m_pBsf2Box, "bsf2", m_bBSF2);
    LoadBearingFreqFlag(m_pBpfiBox, "bpfi", m_bBPFI);
    LoadBearingFreqFlag(m_pBpfoBox, "bpfo", m_bBPFO);
    UpdateBearingFreqAllBox();
    // 13. and 14.
    FitToContents();
    // Runs after the fit because the position depends on the new width; it replaces the position
    // set there.
    PlaceBesideParent();
}

// Combines the states of all rows in one column. The start value -1 stands for no state yet and is
// returned when there are no rows. The All column combines the results of the label columns, not
// the rows' All cells, so it does not depend on UpdateAllChecks having run.
int CMachLblDlg_Spec::GetColumnHeaderState(Column column) const {
    int state = -1;
    if (column == COL_ALL) {
        for (int c = 0; c < kLabelColumns; ++c)
            state = CombineStates(state, GetColumnHeaderState(Column(c)));
        return state;
    }
    for (const auto& row : m_Rows)
        state = CombineStates(state, GetColumnState(row.get(), column));
    return state;
}

// Common end of each click in the list: the derived header and row boxes are recomputed from the
// label cells, then the list is redrawn. The owner is told last, when the checks are already
// consistent.
void CMachLblDlg_Spec::RefreshChecks() {
    for (int c = 0; c < COL_COUNT; ++c)
        if (m_HeaderChecks[c])
            m_HeaderChecks[c]->SetCheck(GetColumnHeaderState(Column(c)));
    for (const auto& row : m_Rows)
        UpdateAllChecks(row.get());
    if (m_pList)
        m_pList->RedrawAllRows();
    if (m_pParentWnd)
        m_pParentWnd->RefreshLabels();
}

void CMachLblDlg_Spec::OnColumnHeaderClicked(Column column) {
    // Only state 1 ticks the column; any other state, or a missing box, clears it. RefreshChecks
    // then derives the header again from the cells.
    const int v = m_HeaderChecks[column] && m_HeaderChecks[column]->m_state == 1 ? 1 : 0;
    for (const auto& row : m_Rows)
        SetColumnChecks(row.get(), column, v);
    RefreshChecks();
}

void CMachLblDlg_Spec::OnAllHeaderClicked() {
    const int v = m_HeaderChecks[COL_ALL] && m_HeaderChecks[COL_ALL]->m_state == 1 ? 1 : 0;
    // The other column headers follow the clicked box at once; the cells of every row are set
    // next, and RefreshChecks recomputes both kinds of derived box.
    for (int c = 0; c < kLabelColumns; ++c)
        if (m_HeaderChecks[c])
            m_HeaderChecks[c]->SetCheck(v);
    for (const auto& row : m_Rows)
        for (int c = 0; c < kLabelColumns; ++c)
            SetColumnChecks(row.get(), Column(c), v);
    RefreshChecks();
}

void CMachLblDlg_Spec::OnRowCheckClicked(CLabelRow* row, CPropTriStateCheckBox* cell) {
    if (row)
        row->OnCheckClicked(cell);
    RefreshChecks();
}

void CMachLblDlg_Spec::OnRowAllClicked(CLabelRow* row) {
    // The row's All cell has already been changed by the click, so its state is the value to
    // spread over the row.
    if (row)
        row->SetAllChecks(row->GetCheck(row->GetCell(COL_ALL)));
    RefreshChecks();
}

// The order is FTF, BSF2, BPFI, BPFO. OnBearingFreqClicked pairs these boxes by index with its
// array of flags, so both orders must change together.
std::array<QCheckBox*, 4> CMachLblDlg_Spec::SwitchBoxes() const {
    return {m_pFtfBox, m_pBsf2Box, m_pBpfiBox, m_pBpfoBox};
}

void CMachLblDlg_Spec::LoadBearingFreqFlag(QCheckBox* box, const char* key, bool& on) {
    const CPropTriStateCheckBox* bearing = m_HeaderChecks[COL_BEARING];
    if (box)
        box->setEnabled(!(bearing && bearing->IsReadOnly()));
    // A switch is on unless the setup clearly says otherwise. A stored false or 0 turns it off; a
    // missing "slbl" object, a missing key or a value that cannot become a boolean leaves it on.
    on = true;
    if (m_pView && m_pView->jSetup.isObject() && m_pView->jSetup.isMember("slbl")) {
        const Json::Value& stored = m_pView->jSetup["slbl"];
        if (stored.isObject() && stored.isMember(key) && stored[key].isConvertibleTo(Json::booleanValue) &&
            !stored[key].asBool())
            on = false;
    }
    if (box)
        box->setChecked(on);
}

void CMachLblDlg_Spec::UpdateBearingFreqAllBox() {
    if (!m_pAllBox)
        return;
    // Four flags on give a tick, none gives an empty box, and one to three give the indeterminate
    // state.
    const int count = int(m_bFTF) + int(m_bBSF2) + int(m_bBPFI) + int(m_bBPFO);
    m_pAllBox->setCheckState(count == 4 ? Qt::Checked : count > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    const CPropTriStateCheckBox* bearing = m_HeaderChecks[COL_BEARING];
    m_pAllBox->setEnabled(!(bearing && bearing->IsReadOnly()));
}

void CMachLblDlg_Spec::OnBearingFreqClicked() {
    if (!m_pParentWnd)
        return;
    // The flags, not the boxes, are what the destructor stores, so they are brought up to date
    // before the owner rebuilds its labels. A flag whose box is missing keeps its value.
    bool* switches[] = {&m_bFTF, &m_bBSF2, &m_bBPFI, &m_bBPFO};
    const auto boxes = SwitchBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i])
            *switches[i] = boxes[i]->checkState() == Qt::Checked;
    UpdateBearingFreqAllBox();
    m_pParentWnd->RefreshLabels();
}

void CMachLblDlg_Spec::OnBearingFreqAllClicked() {
    // Read after the box has stepped. From indeterminate it steps to unticked, and from ticked to
    // indeterminate; neither is Checked, so both clear the four boxes, and UpdateBearingFreqAllBox
    // then leaves All unticked. Only a click on the unticked box turns all four on.
    const bool on = m_pAllBox && m_pAllBox->checkState() == Qt::Checked;
    for (QCheckBox* box : SwitchBoxes())
        if (box)
            box->setChecked(on);
    // Setting a box from code does not emit Qt's clicked signal, so the flags and labels are
    // updated by calling the handler directly, once for all four boxes.
    OnBearingFreqClicked();
}

// Collects the labels of one machine's row at the given speed and merges those within
// kMergeTolerance. A null machine, or one without a row from Fill, yields an empty result.
Dlg::Labels CMachLblDlg_Spec::GetLabels(const CBranch* machine, double speedHz) const {
    const auto found = std::find_if(m_Rows.begin(), m_Rows.end(),
                                    [machine](const auto& row) { return row->GetTreeItem() == machine; });
    if (!machine || found == m_Rows.end())
        return {};
    return MergeNearLabels((*found)->CollectLabels(speedHz), kMergeTolerance);
}

// --- Layout ---

void CMachLblDlg_Spec::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    OnSize(event->size().width(), event->size().height());
}

void CMachLblDlg_Spec::OnSize(int w, int h) {
    if (!m_pList)
        return;
    // The list takes the full width and all height above the strip.
    m_pList->setGeometry(0, 0, w, h - kStripHeight);
    int x = kGap;
    QWidget* controls[] = {m_pBrgFreq, m_pFtfBox, m_pBsf2Box, m_pBpfiBox, m_pBpfoBox, m_pAllBox};
    for (QWidget* control : controls) {
        if (!control)
            continue;
        auto* box = qobject_cast<QCheckBox*>(control);
        const QSize extent = box ? BoxExtent(box) : TextExtent(control, GetWindowTextOf(control));
        // Centres the control in the strip. With h = 200 and a text 16 high, y = 200 - 7 - 16 =
        // 177, which leaves 7 above and 7 below within 170 to 200.
        const int y = h - (kStripHeight - extent.height()) / 2 - extent.height();
        control->setGeometry(x, y, extent.width(), extent.height());
        x += extent.width() + kGap;
    }
}

void CMachLblDlg_Spec::OnGetMinMaxInfo() {
    // Qt's size limits exclude the frame, while m_FitWidth and the 200 minimum height include it,
    // so the frame is subtracted. A frame adding 40 to the height gives a client minimum of 160.
    const int frameW = frameGeometry().width() - width();
    const int frameH = frameGeometry().height() - height();
    setMinimumHeight(std::max(0, 200 - frameH));
    // Equal minimum and maximum fix the width after a fit, so the user can change only the height.
    // Zero means no fit has been made and the width stays free.
    if (m_FitWidth != 0) {
        const int w = std::max(0, m_FitWidth - frameW);
        setMinimumWidth(w);
        setMaximumWidth(w);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void CMachLblDlg_Spec::FitToContents() {
    if (!m_pList || m_pList->GetRowCount() == 0)
        return;
    // The frame is known only once the window shows: the fit is done again then.
    m_bFitPending = !isVisible();
    int listW = 25;
    // Each column shrinks or grows to its fit width; one without a positive fit keeps its present
    // width, and both kinds count in the sum.
    for (int c = 0; c < m_pList->GetHeaderItemCount(); ++c) {
        int fit = 0;
        if (m_pList->GetColumnFitWidth(c, fit) && fit > 0)
            m_pList->SetColumnWidth(c, fit);
        listW += m_pList->GetColumnWidth(c);
    }
    // Follows the spacing of OnSize: a gap before the label, one after it and one after each box.
    // A label 60 wide and five boxes 50 wide need 70 + 5 * 55 = 345.
    int ctlW = (m_pBrgFreq ? TextExtent(m_pBrgFreq, m_pBrgFreq->text()).width() : 0) + 2 * kGap;
    for (const QCheckBox* box : {m_pFtfBox, m_pBsf2Box, m_pBpfiBox, m_pBpfoBox, m_pAllBox})
        if (box)
            ctlW += BoxExtent(box).width() + kGap;
    const int frameW = frameGeometry().width() - width();
    const int frameH = frameGeometry().height() - height();
    // The wider of the list and the switches wins, so neither is cut off. This is an outer width,
    // frame included.
    m_FitWidth = std::max(listW, ctlW) + frameW;
    RECT first;
    // The height of the first row stands for every row in the total below.
    const int rowHeight = m_pList->GetRowRect(0, first) ? first.Height() : 0;
    const int headerHeight =
        m_pList->header() && !m_pList->header()->isHidden() ? m_pList->header()->height() : 0;
    const int windowHeight = frameH + 34 + headerHeight + m_pList->GetRowCount() * rowHeight;
    // The limits must be renewed before resizing, because Qt clamps a resize to them and a width
    // fixed by an earlier fit would otherwise persist.
    OnGetMinMaxInfo();
    resize(m_FitWidth - frameW, std::max(1, windowHeight - frameH));
    if (QWidget* parent = ParentWindow()) {
        const QRect area = ScreenRect(parent);
        move(area.left() + area.width() - m_FitWidth, area.top() + 10);
    }
}

void CMachLblDlg_Spec::PlaceBesideParent() {
    QWidget* parent = ParentWindow();
    if (!parent)
        return;
    const QRect area = ScreenRect(parent);
    // Puts the right edge 10 pixels inside the parent's. A parent at left 100, 800 wide, and a
    // dialog 345 wide give 100 + 800 - 10 - 345 = 545.
    move(area.left() + area.width() - 10 - frameGeometry().width(), area.top() + 10);
}

void CMachLblDlg_Spec::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Repeats a fit made while hidden, now that the window is visible, and then places it again.
    // The flag is cleared first, so later shows keep the user's height and position.
    if (m_bFitPending) {
        m_bFitPending = false;
        FitToContents();
        PlaceBesideParent();
    }
}

void CMachLblDlg_Spec::closeEvent(QCloseEvent* event) {
    // The spectrum window leaves machine-label mode and hides the dialog; without a window
    // the close is ignored.
    event->ignore();
    OnClose();
}

void CMachLblDlg_Spec::OnClose() {
    QWidget* parent = ParentWindow();
    if (!m_pParentWnd)
        return;
    // Handling the command may destroy this dialog before SendMsg returns. The QPointer then
    // becomes null and hide is not called on a deleted object.
    QPointer<CMachLblDlg_Spec> self(this);
    SendMsg(HandleOf(parent), WM_COMMAND, ISpectrumLabelOwner::ID_DISPLAY_MACHINE, 0);
    if (self)
        hide();
}
