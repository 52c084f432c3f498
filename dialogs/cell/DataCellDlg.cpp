/*
 * Runs the dialog that edits one or more data cells at once: a common name, a template and a set
 * of tab pages chosen by the types and state of the selected cells. OnInitDialog fills the
 * controls above the tabs, then BuildPages creates the pages through registered creators and keeps
 * each in its own member. OnOK checks the input, lets the pages copy their controls, and runs the
 * save on a worker thread that reports back through m_saveError and m_rowsRolledBack. After a
 * failed save the dialog stays open; OK can then be repeated, while Cancel reloads the stored
 * cells from the database.
 */
#include "dialogs/cell/DataCellDlg.h"

#include "controls/GraphHost.h"
#include "controls/MyTabCtrl.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/ProgramLog.h"
#include "core/StringUtils.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrMenu.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellSelection.h"
#include "model/cells/DataCell.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// 430 x 232 dialog units: name, template, information line and copy box above the pages.
constexpr DialogItem kItems[] = {
    {CDataCellDlg::IDC_NAME_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 40, 8, "Name"},
    {CDataCellDlg::IDC_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 50, 5, 373, 12, ""},
    {CDataCellDlg::IDC_TEMPLATE_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 21, 176, 8,
     "Reading Template"},
    {CDataCellDlg::IDC_TEMPLATE, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 185, 19, 112,
     120, ""},
    {CDataCellDlg::IDC_SAVE_TEMPLATE, ControlKind::PushButton, kTab, 300, 18, 61, 14, "Save as Template"},
    {CDataCellDlg::IDC_DELETE_TEMPLATE, ControlKind::PushButton, kTab, 363, 18, 60, 14, "Delete Template"},
    {CDataCellDlg::IDC_INFO, ControlKind::Static, kShown | SS_LEFT, 7, 34, 240, 8, ""},
    {CDataCellDlg::IDC_COPY_TO_ALL_INPUTS, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 250, 33, 173, 10,
     "Copy to all inputs of meas. point"},
    {CDataCellDlg::IDC_TABS, ControlKind::Custom, kTab, 7, 44, 416, 170, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 319, 216, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 373, 216, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate137{"---", 0, 430, 232, "MS Shell Dlg", 8, kItems};

// The undefined unit: no unit, no prefix.
k220::PhysicalUnit UndefinedUnit() {
    return k220::PhysicalUnit{};
}

bool IsDefined(const k220::PhysicalUnit& unit) {
    return !k220::IsUnitUndefined(unit);
}

// The list of numbers, each followed by ", ", with the trailing commas and blanks cut off.
QString JoinIds(const QString& head, const std::vector<int32_t>& ids) {
    QString text = head;
    for (int32_t id : ids)
        text += FormatIntGrouped(id) + QStringLiteral(", ");
    // The cut can reach into the head as well: ids 5 and 7 after "[ID: " give "[ID: 5, 7]", while
    // an empty list gives "[ID:]".
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text + QLatin1Char(']');
}

// One matching cell is enough, unlike the tests over the whole selection in BuildPages. Null cells
// are passed over.
bool AnyImageOrBalancing(const CellSelection& cells) {
    for (const CDataCell* cell : cells)
        if (cell && (cell->GetDataType() == 19 || cell->GetDataType() == 21))
            return true;
    return false;
}

bool AnyOfDataType(const CellSelection& cells, int32_t type) {
    for (const CDataCell* cell : cells)
        if (cell && cell->GetDataType() == type)
            return true;
    return false;
}

} // namespace

CDataCellDlg::CDataCellDlg(QWidget* parent, const std::vector<CDataCell*>& cells, IGraphHost* dbWindow,
                           const QString& initialPage)
    : Dialog(&kTemplate137, parent), m_Cells(cells), m_dbWindow(dbWindow), m_initialPage(initialPage) {
    // A single cell with an id above 0 is enough to clear the flag for the whole selection.
    for (const CDataCell* cell : m_Cells)
        if (cell && cell->GetId() > 0)
            m_allCellsNew = false;
}

CDataCellDlg::~CDataCellDlg() {
    // The pages' windows are children of the tab control: they go before it does.
    for (int k = 0; k < kCellPageKindCount; ++k)
        PageMember(CellPageKind(k)).reset();
}

BEGIN_MESSAGE_MAP(CDataCellDlg, Dialog)
ON_CBN_SELCHANGE(CDataCellDlg::IDC_TEMPLATE, OnTemplateSelected)
ON_BN_CLICKED(CDataCellDlg::IDC_SAVE_TEMPLATE, OnSaveAsTemplate)
ON_BN_CLICKED(CDataCellDlg::IDC_DELETE_TEMPLATE, OnDeleteTemplate)
END_MESSAGE_MAP()

void CDataCellDlg::DoDataExchange(DataExchange* dx) {
    // Ties the members to their controls. OnInitDialog uses m_templateLabel, m_copyBox and the
    // others right after its base call, so they must be bound by then.
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_name);
    DDX_Control(dx, IDC_TEMPLATE, m_template);
    DDX_Control(dx, IDC_TEMPLATE_LABEL, m_templateLabel);
    DDX_Control(dx, IDC_SAVE_TEMPLATE, m_saveTemplate);
    DDX_Control(dx, IDC_DELETE_TEMPLATE, m_deleteTemplate);
    DDX_Control(dx, IDC_INFO, m_info);
    DDX_Control(dx, IDC_COPY_TO_ALL_INPUTS, m_copyBox);
}

// The one place that maps a page kind to the member owning the page. Creation, lookup and
// destruction all go through it, so a new kind needs a case here; without one it would share the
// centre-line member.
std::unique_ptr<ICellDlgPage>& CDataCellDlg::PageMember(CellPageKind kind) {
    switch (kind) {
    case CellPageKind::Params:
        return m_paramsDlg;
    case CellPageKind::Route:
        return m_routeDlg;
    case CellPageKind::Image:
        return m_imageDlg;
    case CellPageKind::File:
        return m_fileDlg;
    case CellPageKind::Balance:
        return m_balanceDlg;
    case CellPageKind::Bands:
        return m_bandsDlg;
    case CellPageKind::StatLimits:
        return m_statLimits;
    case CellPageKind::OctLimits:
        return m_octLimits;
    case CellPageKind::UltrasoundLimits:
        return m_ultrasoundLimits;
    case CellPageKind::DelvanLimits:
        return m_delvanLimits;
    case CellPageKind::OrdALimits:
        return m_ordALim;
    case CellPageKind::SpecAbsLimits:
        return m_specAbsLimDlg;
    case CellPageKind::EditData:
        return m_editDataDlg;
    case CellPageKind::StatRef:
        return m_statRefDlg;
    case CellPageKind::SpecRef:
        return m_specRefDlg;
    case CellPageKind::Online:
        return m_onlineDlg;
    case CellPageKind::CenterLine:
        break;
    }
    return m_centerLineDlg;
}

ICellDlgPage* CDataCellDlg::GetPage(CellPageKind kind) const {
    // The cast lets the const lookup share the switch above. The result is null for a page that
    // was not created, which callers have to check.
    return const_cast<CDataCellDlg*>(this)->PageMember(kind).get();
}

QString CDataCellDlg::PageTitle(CellPageKind kind) {
    switch (kind) {
    case CellPageKind::Params:
        return g_strCellDlg.MeasCond;
    case CellPageKind::Route:
        return g_strCommon.Route;
    case CellPageKind::Image:
        return g_strCommon.Images;
    case CellPageKind::File:
        return g_strCommon.Files;
    case CellPageKind::Balance:
        return g_strDataType.Balancing;
    case CellPageKind::Bands:
        return g_strBands.Bands;
    // The limit pages share one title, as do the two reference pages, so a title does not identify
    // a page kind.
    case CellPageKind::StatLimits:
    case CellPageKind::OctLimits:
    case CellPageKind::UltrasoundLimits:
    case CellPageKind::DelvanLimits:
    case CellPageKind::OrdALimits:
    case CellPageKind::SpecAbsLimits:
        return g_strCommon.Limits;
    case CellPageKind::EditData:
        return g_strCommon.Data;
    case CellPageKind::StatRef:
    case CellPageKind::SpecRef:
        return g_strCommon.ReferenceValue;
    case CellPageKind::Online:
        return g_strMenu.Online;
    case CellPageKind::CenterLine:
        break;
    }
    return g_strCommon.Other;
}

// --- Initialisation ---

bool CDataCellDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The template holds just a placeholder for the tabs. The real control has to be in place
    // before BuildPages creates the page windows as its children.
    m_tabs = ReplaceDialogControl(GetDlgItem(IDC_TABS), new CMyTabCtrl);

    const int32_t commonType = CommonDataType(m_Cells);
    // A single cell gets its type in the caption in any case; several cells get it only if they
    // have a common type above 0.
    if (m_Cells.size() == 1 || (m_Cells.size() > 1 && commonType > 0))
        SetWindowText(FormatString(g_strCellDlg.CaptionFmt, GetDataTypeText(commonType)));
    else
        SetWindowText(QStringLiteral("---"));

    GetDlgItem(IDC_NAME_LABEL)->setProperty("text", QString(g_strCellDlg.CellName));
    m_templateLabel->setText(g_strCommon.Subtype);
    m_saveTemplate->setText(g_strCommon.SaveAsTempl);
    m_deleteTemplate->setText(g_strCommon.DeleteTempl);
    m_copyBox->setText(g_strCellDlg.CopyToAllChnl);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        ok->setText(g_strCommon.OK);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        cancel->setText(g_strCommon.Cancel);

    // The box copies a new single-input cell to the other directions of its point.
    m_showCopyToAllInputs = !m_Cells.empty();
    // One unsuitable cell hides the box for the whole selection: a null cell, one with an id of 1
    // or more, one without an input, or one whose point is missing or neither 2D nor 3D.
    for (CDataCell* cell : m_Cells) {
        CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
        if (!cell || cell->GetId() >= 1 || !point ||
            (point->GetType() != BRANCH_POINT_2D && point->GetType() != BRANCH_POINT_3D) || !cell->HasInput())
            m_showCopyToAllInputs = false;
    }
    m_copyBox->setVisible(m_showCopyToAllInputs);
    // The stored choice is set even if the box is hidden; OnOK reads the box back only when it was
    // shown.
    m_copyBox->setChecked(g_UserGlobalSettings.CellToAllInput != 0);

    if (AllImage(m_Cells) || AllBalancing(m_Cells)) {
        m_template->setEnabled(false);
        m_deleteTemplate->setEnabled(false);
        m_templateLabel->setEnabled(false);
        m_saveTemplate->setEnabled(false);
    }

    QString name;
    CommonName(m_Cells, name);
    m_name->setText(name);

    m_info->setVisible(!m_Cells.empty());
    m_info->setText(BuildInfoText());

    FillTemplates();
    BuildPages();
    // The page can be selected by title only now that BuildPages has added the tabs.
    if (!m_initialPage.isEmpty())
        m_tabs->SelectPageByTitle(m_initialPage);

    m_name->setFocus();
    m_name->selectAll();
    // In the MFC convention false means that the focus has already been set here, so the default
    // control does not take it.
    return false;
}

QString CDataCellDlg::BuildInfoText() const {
    const int n = int(m_Cells.size());
    QString text;
    if (n > 1)
        text = QStringLiteral("[%1: %2]").arg(g_strCommon.CountShort, FormatIntGrouped(n));
    // From 8 cells on the line shows just the count. Below that the ids follow: one cell gives the
    // id part alone, and three cells give the count of 3 and then their ids.
    if (n >= 8)
        return text;
    std::vector<int32_t> ids;
    std::vector<int32_t> severities;
    for (CDataCell* cell : m_Cells) {
        if (!cell)
            continue;
        ids.push_back(cell->GetId());
        severities.push_back(cell->GetSeverityId());
    }
    text = JoinIds(text + (text.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("[ID: "), ids);
    // The severity list follows the order of the ids, since both are filled in the same loop.
    if (g_UserGlobalSettings.AdvDatProc)
        text = JoinIds(text + QStringLiteral(" [al: "), severities);
    return text;
}

void CDataCellDlg::FillTemplates() {
    m_template->clear();
    // Row 0 stands for no template and has the id 0. OnParametersEdited relies on its position
    // when it selects index 0.
    m_template->addItem(g_strCommon.NoSubtype, 0);
    m_template->setCurrentIndex(0);
    int32_t subtype = -1;
    I_Db* db = GetDb();
    // A non-null database also means that the first cell exists, because GetDb takes it from
    // there. If the cells have no common template, the controls are switched off below.
    if (db && CommonTemplate(m_Cells, subtype)) {
        const int32_t type = CommonDataType(m_Cells);
        const int32_t firstTemplate = m_Cells.front() ? m_Cells.front()->GetSubType() : 0;
        for (const SubTypeRec& rec : db->GetSubTypesCopy()) {
            int32_t blockType = 0;
            // The record's data begins with the data type as a 32-bit number. It is copied out
            // because the bytes need not be aligned for an int32_t; templates of another type are
            // left out of the list.
            memcpy(&blockType, rec.Data, sizeof blockType);
            if (blockType != type)
                continue;
            m_template->addItem(rec.Name, rec.Id);
            if (rec.Id == firstTemplate)
                m_template->setCurrentIndex(m_template->count() - 1);
        }
        ApplyTemplateButtonRules();
        // The template can be changed only while none of the cells has data.
        m_template->setEnabled(!AnyHasData(m_Cells));
    } else {
        m_template->setEnabled(false);
        m_saveTemplate->setEnabled(false);
        m_deleteTemplate->setEnabled(false);
    }
}

// --- Pages ---

void CDataCellDlg::AddPage(CellPageKind kind) {
    // A kind without a registered creator gets no tab, and its member stays empty.
    const CellPageCreator& creator = FindCellDlgPageCreator(kind);
    if (!creator)
        return;
    std::unique_ptr<ICellDlgPage>& member = PageMember(kind);
    member = creator(*this, kind);
    Dialog* window = member ? member->GetPageWindow() : nullptr;
    // A page without a window is dropped again, so that GetPage returns null for it and the save
    // loops pass it by.
    if (!window) {
        member.reset();
        return;
    }
    window->Create(m_tabs);
    // The first page added stays visible and the later ones start hidden, as they all occupy the
    // same tab control.
    if (m_tabs->GetPageCount() > 0)
        window->hide();
    m_tabs->AddPage(PageTitle(kind), window);
}

// Prepares the reference record for the StatRef page: the first stored value if there is one,
// otherwise an empty record of the fitting value type. The first cell must exist, which BuildPages
// checks before the call.
void CDataCellDlg::SetStatReference() {
    CDataCell* cell = m_Cells.front();
    m_statRefCell = cell;
    m_statRefId = 0;
    m_statRefModified = 0;
    std::vector<MeasValue> values;
    if (cell->LoadRefValues(values) && !values.empty()) {
        m_statRef = values.front();
        return;
    }
    m_statRef = MeasValue{};
    // The conditional covers both tests: a cell for which either IsAPS or IsPhaseShift holds gets
    // value type 2, any other cell gets 1.
    SetMeasValueType(m_statRef, cell->IsAPS() || cell->IsPhaseShift() ? 2 : 1);
}

void CDataCellDlg::SetSpecReference() {
    CDataCell* cell = m_Cells.front();
    m_refSpec.reset();
    if (cell->LoadRefSpec(m_refSpec) && m_refSpec) {
        m_statRefCell = cell;
        m_statRefId = 0;
        m_statRefModified = 0;
        m_statRef = MeasValue{};
        // The shared single-value record takes over the time of the loaded spectrum, and its other
        // values start empty.
        m_statRef.time = m_refSpec->Time;
        SetMeasValueFlag7(m_statRef, true);
        return;
    }
    // Without a stored reference spectrum the page still gets an empty object, so m_refSpec is not
    // null after this method.
    m_refSpec = std::make_unique<RefSpec>();
}

void CDataCellDlg::BuildPages() {
    if (m_Cells.empty())
        return;
    const CellSelection& cells = m_Cells;
    const size_t n = cells.size();
    const int32_t common = CommonDataType(cells);
    const bool sameQuantity = SameUnitQuantity(cells);
    CDataCell* first = cells.front();

    // The main pages: the first line that matches.
    if (AllImage(cells)) {
        AddPage(CellPageKind::Image);
        AddPage(CellPageKind::Route);
    } else if (AllThermalImage(cells)) {
        AddPage(CellPageKind::Route);
    } else if (common == 32) {
        AddPage(CellPageKind::File);
    } else if (AllBalancing(cells)) {
        AddPage(CellPageKind::Balance);
    } else if (AnyImageOrBalancing(cells)) {
        // Reached by a mixed selection: the tests for all cells failed, yet at least one cell has
        // type 19 or 21. Such a selection gets no route page, which is why this test stands before
        // the general case.
        AddPage(CellPageKind::Params);
    } else {
        AddPage(CellPageKind::Params);
        AddPage(CellPageKind::Route);
    }

    // Used for both the bands page and the absolute limits page, which are offered for exactly one
    // spectrum cell that is no cepstrum.
    const bool spectra = AllSpecType(cells) && !AnyCepstrum(cells) && sameQuantity && n == 1;
    if (spectra)
        AddPage(CellPageKind::Bands);
    // Cells with free-text units qualify only if all those units are equal; for other units the
    // same quantity is enough.
    if (AllSupportValueLimits(cells) && sameQuantity && (!AllUnitsFreeText(cells) || AllUnitsEqual(cells)))
        AddPage(CellPageKind::StatLimits);
    if (AllOctaveSpec(cells) && sameQuantity)
        AddPage(CellPageKind::OctLimits);
    if (common == 26)
        AddPage(CellPageKind::UltrasoundLimits);
    if (common == 23)
        AddPage(CellPageKind::DelvanLimits);
    if (n == 1 && common == 13)
        AddPage(CellPageKind::OrdALimits);
    if (spectra)
        AddPage(CellPageKind::SpecAbsLimits);
    // An id above 0 is required of the first cell. Several cells get the data page only if the
    // user setting allows it.
    if (first && first->GetId() > 0 && !AnyImageOrBalancing(cells) && !AnyOfDataType(cells, 32) &&
        (n == 1 || g_UserGlobalSettings.DispDataInMultiEdit))
        AddPage(CellPageKind::EditData);
    if (n == 1 && first && first->GetId() > 0 && AllSingleValue(cells)) {
        // The record is loaded before the page is created, so that the page finds it ready when it
        // fills its controls.
        SetStatReference();
        AddPage(CellPageKind::StatRef);
    }
    if (n == 1 && first && first->GetId() > 0 && AllSpecType(cells) && !AnyCepstrum(cells)) {
        SetSpecReference();
        AddPage(CellPageKind::SpecRef);
    }
    I_Db* db = GetDb();
    // Selections made up wholly of type 26 or wholly of type 24 are excluded even if they support
    // online measurement.
    if (db && db->IsOnlineDatabase() && AllSupportOnline(cells) && !AllOfType(cells, 26) &&
        !AllOfType(cells, 24))
        AddPage(CellPageKind::Online);
    if (AllCenterLine(cells))
        AddPage(CellPageKind::CenterLine);
}

// --- OK ---

void CDataCellDlg::OnOK() {
    // The current page can refuse to be left, and then nothing has been changed yet.
    if (!m_tabs->CanLeaveCurrentPage())
        return;
    if (!UpdateData(true))
        return;
    QString name = m_name->text();
    while (name.startsWith(QLatin1Char(' ')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty() || IsBlankText(name)) {
        ShowMessageBox(this, g_strCellDlg.CellNameEmpty, g_strCommon.Error, MB_OK | MB_ICONWARNING);
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    // The text "---" leaves the cells' names as they are, so several cells can be edited without
    // all getting one name.
    if (name != QLatin1String("---")) {
        // Quotes are replaced before the name reaches the cells: Pump 'A' becomes Pump ~A~.
        name.replace(QLatin1Char('\''), QLatin1Char('~'));
        name.replace(QLatin1Char('"'), QLatin1Char('~'));
        for (CDataCell* cell : m_Cells)
            if (cell)
                cell->SetName(name);
    }

    // The pages copy their controls here on the GUI thread, because the worker started below must
    // not read widgets.
    for (int k = 0; k < kCellPageKindCount; ++k)
        if (ICellDlgPage* page = GetPage(CellPageKind(k)))
            page->PrepareSave();
    // OK can be pressed again after a failed save, so the results of the previous attempt have to
    // be cleared first.
    m_saveError.clear();
    m_rowsRolledBack = false;
    m_evaluatedCells.clear();
    std::vector<int32_t> ids;
    // The ids as they were before the save, one for each position in m_Cells. A null cell gets a 0
    // so that the two lists stay aligned for ForgetRolledBackRows.
    for (const CDataCell* cell : m_Cells)
        ids.push_back(cell ? cell->GetId() : 0);
    // The results read below are written by the worker, so this relies on Run returning only after
    // the worker has finished.
    Run(&CDataCellDlg::SaveThreadWorker, this, g_strCommon.Saving, nullptr, false);
    if (m_rowsRolledBack) {
        // This goes before the IsStored test below, so that a cell whose new row was undone
        // already has its old id back when it is asked.
        ForgetRolledBackRows(ids);
        for (int k = 0; k < kCellPageKindCount; ++k)
            if (ICellDlgPage* page = GetPage(CellPageKind(k)))
                page->ForgetUndoneSave();
        // The stored cells evaluated again show the state their rows kept, not the one rolled back.
        std::vector<CDataCell*> evaluated;
        for (CDataCell* cell : m_evaluatedCells)
            if (cell->IsStored())
                evaluated.push_back(cell);
        if (const QString states = StoreEvaluatedCells(evaluated, false); !states.isEmpty())
            m_saveError += QStringLiteral("\n\n") + states;
    }

    // Done after a failed save too, since the cells in memory may have changed in either case.
    for (CDataCell* cell : m_Cells)
        if (cell)
            if (IGraphHost* host = FindGraphHost(cell->GetDb()))
                host->RefreshCellViews(cell);
    // A save that stopped keeps the dialog open with everything it holds, so that OK can be
    // pressed again or the edits cancelled.
    if (!m_saveError.isEmpty()) {
        // Tells OnCancel that the cells may hold edits that were not stored and have to be
        // reloaded.
        m_saveFailed = true;
        ShowMessageBox(this, m_saveError, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }

    // The choice is remembered only if the box was shown and the save went through; a hidden box
    // leaves the setting alone.
    if (m_showCopyToAllInputs) {
        m_copyToAllInputs = m_copyBox->isChecked();
        g_UserGlobalSettings.CellToAllInput = m_copyToAllInputs ? 1 : 0;
    }
    EndDialog(IDOK);
}

void CDataCellDlg::SaveThreadWorker(ProgressJob* job) {
    auto* dlg = static_cast<CDataCellDlg*>(job->arg);
    QString reason;
    bool threw = false;
    // Nothing may leave the thread: an exception there would end the program.
    try {
        // SaveThread returns false when its changes were rolled back. If it throws, this
        // assignment does not take place and the handlers below record the failure instead.
        dlg->m_rowsRolledBack = !dlg->SaveThread();
    } catch (const std::exception& e) {
        threw = true;
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        threw = true;
    }
    // An exception takes precedence over a rollback in the message. A save that succeeded leaves
    // through the return below and writes no log entry.
    if (threw) {
        if (reason.isEmpty())
            reason = QStringLiteral("unknown error");
        dlg->m_saveError = QStringLiteral("The data cell could not be saved: ") + reason;
    } else if (dlg->m_rowsRolledBack) {
        // The database told the user of the write it refused; the dialog tells what became of
        // the save.
        reason = dlg->m_saveError = g_strDb.ChangesNotSaved;
    } else {
        return;
    }
    WriteLog(QStringLiteral("Saving the data cells failed: %s"), reason);
}

void CDataCellDlg::ForgetRolledBackRows(const std::vector<int32_t>& ids) {
    for (size_t i = 0; i < m_Cells.size() && i < ids.size(); ++i) {
        CDataCell* cell = m_Cells[i];
        // Only cells that got their id in the undone save are reset: one that went from 0 to 57
        // returns to 0, while one that already had id 12 keeps it.
        if (!cell || ids[i] > 0 || cell->GetId() == ids[i])
            continue;
        // The id went with the row: the next OK inserts the cell again.
        if (I_Db* db = cell->GetDb())
            db->ForgetCell(cell);
        cell->SetId(ids[i]);
    }
}

void CDataCellDlg::ReloadCellsFromRows() {
    // A cell that was never stored has no row to read and is passed over, so its edits stay in
    // memory.
    for (CDataCell* cell : m_Cells) {
        I_Db* db = cell ? cell->GetDb() : nullptr;
        if (!db || !cell->IsStored())
            continue;
        // A failed UPDATE left the Modified stamp as it was: the row is read whatever it says.
        SYSTEMTIME modified = cell->GetModified();
        db->ReadCellModified(cell, modified);
        cell->ReloadFromDb(modified);
        if (IGraphHost* host = FindGraphHost(db))
            host->RefreshCellViews(cell);
    }
}

void CDataCellDlg::OnCancel() {
    // The failed save left its edits in the cells: they go back to what the file holds, so that
    // neither the views nor a later save of the cell take them for stored.
    if (m_saveFailed)
        ReloadCellsFromRows();
    Dialog::OnCancel();
}

// --- Call-backs ---

void CDataCellDlg::GetCellsCopy(std::vector<CDataCell*>& out) const {
    // The caller gets its own list, but the cells it points to are the same objects.
    out = m_Cells;
}

// Answers for the first cell only. Code that handles each cell, such as the reload, asks the cell
// for its own database.
I_Db* CDataCellDlg::GetDb() const {
    return !m_Cells.empty() && m_Cells.front() ? m_Cells.front()->GetDb() : nullptr;
}

void CDataCellDlg::OnParametersEdited() {
    // An edited parameter no longer matches the chosen template, so the selection returns to the
    // row for no template. The check for entries covers a call before the list is filled.
    if (m_template && m_template->count() > 0)
        m_template->setCurrentIndex(0);
    m_allCellsNew = false;
    ApplyTemplateButtonRules();
}

void CDataCellDlg::RefreshStatLimitsPage() {
    if (m_statLimits)
        m_statLimits->Refresh();
}

// Hands the current unit to the stat limits, octave limits and online pages, as far as they were
// created; the other pages are not told.
void CDataCellDlg::NotifyUnitChanged() {
    const k220::PhysicalUnit unit = GetCurrentUnit();
    for (ICellDlgPage* page : {m_statLimits.get(), m_octLimits.get(), m_onlineDlg.get()})
        if (page)
            page->OnUnitChanged(unit);
}

bool CDataCellDlg::GetCommonUnit(k220::PhysicalUnit& unit) const {
    if (m_Cells.empty())
        return false;
    // The caller's unit is undefined from here on unless a later step sets it, also when the
    // method returns false.
    unit = UndefinedUnit();
    int32_t code = -1;
    for (const CDataCell* cell : m_Cells) {
        if (!cell)
            continue;
        // Type 4 counts as type 1, so a selection that mixes the two still has a common type. The
        // code -1 means that no cell has been seen yet.
        const int32_t type = cell->GetDataType() == 4 ? 1 : cell->GetDataType();
        if (code != -1 && type != code)
            return false;
        code = type;
    }
    if (code < 1 || code > 50)
        return false;
    k220::PhysicalUnit running = UndefinedUnit();
    for (const CDataCell* cell : m_Cells) {
        if (!cell)
            continue;
        const k220::PhysicalUnit display = GetCellDisplayUnit(cell);
        // The first defined display unit becomes the measure for the cells after it, and a single
        // deviation ends the search. Undefined units before it are passed over.
        if (!IsDefined(running))
            running = display;
        else if (!k220::UnitsEqual(running, display))
            return false;
    }
    // Type 26 succeeds without a unit: the caller gets true together with an undefined unit and
    // must be ready for that.
    if (code == 26)
        return true;
    if (!IsDefined(running))
        return false;
    // For a single cell, the unit shown in its graph on the active tab goes before the cell's own
    // view unit, so that dialog and graph agree.
    if (m_Cells.size() == 1 && m_dbWindow) {
        CGraphPane* pane = FindGraphPane(m_dbWindow);
        CTab* tab = pane ? pane->GetActiveTab() : nullptr;
        IGraphWnd* graph = tab ? tab->FindOnlyGraphOfCell(m_Cells.front()) : nullptr;
        if (graph) {
            const k220::PhysicalUnit shown = graph->GetValueUnit();
            if (IsDefined(shown)) {
                unit = shown;
                return true;
            }
        }
    }
    // Reached for several cells, and for one cell whose graph is missing or has no defined unit.
    unit = m_Cells.front()->GetViewUnit(true);
    return true;
}

LimPackVect* CDataCellDlg::GetSpecAbsLimitsBands() const {
    // Null when the page was not created; otherwise the list belongs to the page and is gone once
    // the page is.
    return m_specAbsLimDlg ? m_specAbsLimDlg->GetLimitPacks() : nullptr;
}

bool CDataCellDlg::ComputeCenterLinePosition(const MeasValue& rec, const k220::PhysicalUnit& unit,
                                             double time) {
    // Without a centre-line page the reading is refused with false; otherwise the page decides,
    // and its refusal is passed on.
    return m_centerLineDlg && m_centerLineDlg->SetGapReference(rec.value1, rec.value2, unit, time);
}
