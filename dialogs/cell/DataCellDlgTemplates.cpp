/*
 * Runs the template box of the dialog: applying the chosen reading template to the pages, saving
 * the pages' settings as a new one and deleting one. A template has two parts, a fixed-size
 * parameter block for the parameters page and an XML text shared by the bands, spectrum limits,
 * route and online pages. The box keeps each saved template's id as item data, and its entry 0
 * stands for no template. Each of the three actions ends by setting the buttons again once it has
 * run through.
 */
#include "controls/EditInput.h"
#include "core/FormatString.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSelection.h"
#include "model/cells/CellSubType.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"

#include <QComboBox>
#include <QPushButton>

#include <set>

using namespace platform::ui;

namespace {

// Templates 1 to 14 come with every database.
constexpr int kLastBuiltInTemplate = 14;
// The search for users of a template stops at this many, which keeps the refusal message to a
// readable length.
constexpr int kMaxUsersListed = 21;
constexpr int kMaxTemplateName = 50;

} // namespace

// A missing box or an empty selection counts as id 0, which is below every id that may be deleted.
int CDataCellDlg::SelectedTemplateId() const {
    return m_template && m_template->currentIndex() >= 0 ? m_template->currentData().toInt() : 0;
}

void CDataCellDlg::SelectNoTemplate() {
    if (m_template->count() > 0)
        m_template->setCurrentIndex(0);
}

// Delete needs cells without data and an id above 14. Save needs exactly one cell, static or
// dynamic, and entry 0 in the box, so settings that already come from a template are not offered
// for saving again.
void CDataCellDlg::ApplyTemplateButtonRules() {
    if (!m_template)
        return;
    const bool anyData = AnyHasData(m_Cells);
    m_deleteTemplate->setEnabled(!anyData && SelectedTemplateId() > kLastBuiltInTemplate);
    const CDataCell* only = m_Cells.size() == 1 ? m_Cells.front() : nullptr;
    m_saveTemplate->setEnabled(only && (only->IsStatic() || only->IsDynamic()) &&
                               m_template->currentIndex() == 0);
    if (anyData)
        m_deleteTemplate->setEnabled(false);
}

int CDataCellDlg::SortedInsertIndex(const QString& name) const {
    // With "Fan" at 1 and "pump" at 2, "Motor" gets index 2. A name greater than all others goes
    // to the end. The result is in order only while the entries from index 1 are sorted.
    for (int i = 1; i < m_template->count(); ++i)
        if (QString::compare(m_template->itemText(i), name, Qt::CaseInsensitive) > 0)
            return i;
    return m_template->count();
}

void CDataCellDlg::ReadTemplateIntoPages(int id) {
    I_Db* db = GetDb();
    QString text;
    // When no XML part can be read, the four pages keep what they show.
    if (!db || !db->ReadSubTypeXmlParams(id, &text))
        return;
    XmlSubtypePar set;
    set.FromText(text);
    // The packs and bands taken into these cells must not share ids with the template's.
    RenewSubtypeGuids(&set);
    for (ICellDlgPage* page : {m_bandsDlg.get(), m_specAbsLimDlg.get(), m_routeDlg.get(), m_onlineDlg.get()})
        if (page)
            page->ReadTemplate(set);
}

void CDataCellDlg::OnTemplateSelected() {
    bool apply = true;
    // The page's id is 0 without a template and -1 when the cells have no common one. In both
    // cases stored cells may hold settings of their own, so the user is asked before they are
    // replaced.
    if (ParamsTemplateId() <= 0 && !m_allCellsNew) {
        apply = ShowMessageBox(this, g_strCellDlg.WarChangeSubTpMsg, g_strCommon.Warning,
                               MB_YESNO | MB_ICONWARNING) == IDYES;
        m_allCellsNew = false;
    }
    if (apply) {
        const int id = SelectedTemplateId();
        SubTypeRec rec;
        I_Db* db = GetDb();
        const bool found = db && db->FindSubTypeCopy(id, rec);
        // A null record tells the page that no template applies, as when the id is not found.
        ApplyParamsTemplate(found ? &rec : nullptr);
        ReadTemplateIntoPages(id);
    } else {
        SelectNoTemplate();
    }
    ApplyTemplateButtonRules();
}

void CDataCellDlg::OnSaveAsTemplate() {
    I_Db* db = GetDb();
    if (!db)
        return;
    QString name;
    if (!PromptForText(this, g_strCellDlg.SubtypeEnterName, name, kMaxTemplateName) || name.isEmpty())
        return;
    // Asks again until the name is free; cancelling or an empty name ends the action with nothing
    // stored.
    while (db->FindSubTypeByName(name)) {
        ShowMessageBox(this, g_strCellDlg.SubtypeExists, g_strCommon.Error, MB_OK);
        if (!PromptForText(this, g_strCellDlg.SubtypeEnterName, name, kMaxTemplateName) || name.isEmpty())
            return;
    }
    // Zeroed first, because FillParamsBlock reads the block before it writes and bytes the page
    // leaves alone are stored as they are.
    uint8_t block[SubTypeRec::kDataSize] = {};
    FillParamsBlock(block);
    int id = -1;
    // The record comes first: its id is needed for the XML part, the box entry and the page.
    if (!db->StoreSubType(id, name, block)) {
        ShowMessageBox(this, g_strCellDlg.SubtypeSaveFailed, g_strCommon.Error, MB_OK);
        return;
    }
    XmlSubtypePar set;
    for (ICellDlgPage* page : {m_bandsDlg.get(), m_specAbsLimDlg.get(), m_routeDlg.get(), m_onlineDlg.get()})
        if (page)
            page->WriteTemplate(set);
    const QString text = set.ToText();
    db->WriteSubTypeXmlParams(id, &text);
    ShowMessageBox(this, g_strCellDlg.SubtypeSaved, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    const int index = SortedInsertIndex(name);
    m_template->insertItem(index, name, id);
    m_template->setCurrentIndex(index);
    SetParamsTemplateId(id);
    ApplyTemplateButtonRules();
}

void CDataCellDlg::OnDeleteTemplate() {
    I_Db* db = GetDb();
    if (!db || m_template->count() == 0)
        return;
    const int index = m_template->currentIndex();
    const int id = SelectedTemplateId();
    // Entry 0 is no template at all. Id 14 is refused here, id 15 goes on to the search for users.
    if (index <= 0 || id <= kLastBuiltInTemplate) {
        ShowMessageBox(this, g_strCellDlg.SubtypeDeleteDeflt, g_strCommon.Error, MB_OK);
        return;
    }

    // Only a template no other cell uses may go.
    std::set<int32_t> selected;
    // The cells being edited do not count as users, so their own template can be deleted from this
    // dialog.
    for (const CDataCell* cell : m_Cells)
        if (cell)
            selected.insert(cell->GetId());
    std::vector<CDataCell*> all;
    if (I_DB_TreeItem* root = db->GetTreeRoot())
        root->CollectCells(all);
    QString users;
    int listed = 0;
    for (CDataCell* cell : all) {
        if (selected.count(cell->GetId()) || cell->GetSubType() != id)
            continue;
        users += GetTreeItemPath(cell, true) + QStringLiteral(", \n");
        if (++listed >= kMaxUsersListed)
            break;
    }
    // Takes off the separator after the last path, one character at a time.
    while (!users.isEmpty() && (users.endsWith(QLatin1Char(',')) || users.endsWith(QLatin1Char(' ')) ||
                                users.endsWith(QLatin1Char('\n'))))
        users.chop(1);
    if (listed > 0) {
        ShowMessageBox(this, g_strCellDlg.SubtypeDeleteUsed + QStringLiteral("\n\n") + users,
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }

    if (ShowMessageBox(this, FormatString(g_strCellDlg.InfDeleteSubtype, m_template->itemText(index)),
                       g_strCommon.Info, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The box and the page change only after the database has deleted the template, so a failure
    // leaves both as they were.
    if (!db->DeleteSubTypeById(id)) {
        ShowMessageBox(this, g_strCellDlg.SubtypeDeleteFailed, g_strCommon.Error, MB_OK);
        return;
    }
    SetParamsTemplateId(0);
    m_template->removeItem(index);
    SelectNoTemplate();
    // Comes last because the rules read the box's current entry, which the removal has changed.
    ApplyTemplateButtonRules();
}
