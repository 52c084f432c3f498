// The database window's route commands, the machines' QR label page and the saved tree
// selections.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/QrLabels.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeSelectionList.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "controls/OpenWrittenFile.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "dialogs/SensorsMain.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>

using namespace platform::ui;

namespace {

// The route window's list once the route right is granted; null without the right or the window.
CNRouteList* EditableRouteList(CDBChild& window) {
    // The right is checked before the window is looked up. The new, delete, delete items and
    // rename commands all come through here, so a further command that changes routes should do so
    // too.
    if (!CheckCanEditRoutes(&window))
        return nullptr;
    CRouteWnd* routes = window.GetRouteWnd();
    return routes ? routes->GetRouteList() : nullptr;
}

// Turns the list's names into the vector type the dialogs take, keeping their order.
std::vector<QString> SelectionNames(const TreeSelectionList& list) {
    QStringList names;
    list.GetSelectionNames(names);
    return std::vector<QString>(names.begin(), names.end());
}

void ShowError(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Error, MB_OK | MB_ICONWARNING);
}

void ShowInfo(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

// The page written whole; false when the file can't be opened or written.
bool WritePage(const QString& path, const std::string& page) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The byte count has to match the whole page, and flush has to succeed as well: QFile buffers
    // its output, so a full disk may show only when the buffer is written out.
    return file.write(page.data(), qint64(page.size())) == qint64(page.size()) && file.flush();
}

} // namespace

// --- Routes and sensors ---

void CDBChild::OnRouteNew() {
    if (CNRouteList* list = EditableRouteList(*this))
        list->NewRoute(QString());
}

void CDBChild::OnRouteDelete() {
    if (CNRouteList* list = EditableRouteList(*this))
        list->DeleteSelectedRoutes();
}

void CDBChild::OnRouteDeleteItems() {
    if (CNRouteList* list = EditableRouteList(*this))
        list->DeleteSelectedItems();
}

void CDBChild::OnRouteRename() {
    if (CNRouteList* list = EditableRouteList(*this))
        list->RenameRoute();
}

void CDBChild::OnSensors() {
    if (!CheckCanEditData(this) || !m_pDb)
        return;
    CSensorsMain dialog(m_pDb, this);
    dialog.DoModal();
}

// --- QR labels ---

CDBChild::QrLabelChoice& CDBChild::LastQrLabelChoice() {
    // Lives as long as the program and is shared by all database windows, so the next label run
    // proposes the sizes last accepted.
    static QrLabelChoice choice;
    return choice;
}

// Collects the selected machines, asks for the two sizes, writes one page with a label per machine
// and opens it. An empty selection is reported before the size dialog, so the user doesn't enter
// sizes for nothing.
void CDBChild::OnGenerateQrLabels() {
    if (!m_pTree || !m_pDb)
        return;
    std::vector<CBranch*> machines;
    m_pTree->CollectSelectedMachines(&machines);
    if (machines.empty()) {
        ShowError(this, g_strCommon.Err_NoMachInSelect);
        return;
    }
    QrLabelChoice& kept = LastQrLabelChoice();
    TwoIntValDlg sizes(g_strCommon.GenQrCode, g_strCommon.QrFontSize, g_strCommon.QrCodeSize, QStringLiteral("mm"),
                       QStringLiteral("mm"), kept.fontMm, kept.codeMm, 3, 30, 5, 150, this);
    if (sizes.DoModal() != IDOK)
        return;
    // kept refers to the shared choice, so the sizes are remembered from here on, even if the page
    // can't be built or written afterwards.
    kept.fontMm = sizes.m_Value1;
    kept.codeMm = sizes.m_Value2;

    const QString folder = QrLabelFolder();
    if (!PathExists(folder)) {
        // The program's temporary folder itself may not be made yet.
        CreateFolderPath(GetTempFolder());
        // Comes after its parent folder has been seen to. The results of both calls are not tested
        // here; if the folder is still absent, WritePage can't open the file and the user gets the
        // write error.
        CreateFolderForEveryone(folder);
    }
    const QString path = QrLabelPagePath(m_pDb->GetName());
    // Held in an optional so that it can be ended early. Each way out resets it before a message
    // box or the finished page is opened, so no box appears under the wait cursor.
    std::optional<WaitCursor> wait(std::in_place);
    try {
        std::vector<QrLabelMachine> labels;
        labels.reserve(machines.size());
        for (const CBranch* machine : machines)
            labels.push_back({machine->GetId(), machine->GetName()});
        // The machine ids go in together with the database's name hash. Building can throw, which
        // the handler below reports, while a failed write comes back as false and has its own
        // message.
        const std::string page =
            BuildQrLabelPage(m_pDb->GetNameHash(), labels, QrLabelSizes::FromChoice(kept.fontMm, kept.codeMm));
        if (!WritePage(path, page)) {
            wait.reset();
            ShowError(this, QStringLiteral("Failed to write to file ") + path);
            return;
        }
    } catch (const std::exception&) {
        wait.reset();
        ShowError(this, QStringLiteral("Failed to generate QR code"));
        return;
    }
    wait.reset();
    OpenWrittenFile(this, path);
}

// --- Saved selections ---

bool CDBChild::HasNamedSelections() const {
    const TreeSelectionList* list = m_pTree ? m_pTree->GetTreeSelections() : nullptr;
    // Also false without a tree or a list.
    return list && list->GetSelectionCount() >= 1;
}

void CDBChild::OnSaveSelection() {
    if (!CheckCanEditTree(this) || !m_pTree)
        return;
    if (!m_pTree->HasSelection()) {
        ShowMessageBox(this, QStringLiteral("Please select some tree item"), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // The list may be null. The name dialog then offers no existing names, and after OK the save
    // is reported as failed.
    TreeSelectionList* list = m_pTree->GetTreeSelections();
    OneParamEditCombo2Dlg dialog(g_strTreeFilterDlg.NewSelName, list ? SelectionNames(*list) : std::vector<QString>(),
                                 QString(), this);
    if (dialog.DoModal() != IDOK || dialog.m_Text.isEmpty())
        return;
    const QString name = dialog.m_Text;
    // The new selection gets the highest id plus one, so it can't clash with an existing one: ids
    // 1, 4 and 2 give 5, an empty list gives 1. Gaps such as the 3 are not filled.
    int32_t highestId = 0;
    for (int i = 0; list && i < list->GetSelectionCount(); ++i) {
        if (const TreeSelection* selection = list->GetSelection(i))
            highestId = std::max(highestId, selection->Id);
        // The question comes while the list is still unchanged, so any answer but Yes leaves
        // everything as it was.
        if (list->GetSelectionName(i) == name &&
            ShowMessageBox(this, g_strTreeFilterDlg.MsgSelExist, g_strCommon.Question,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    if (!list || !list->AddFromTree(name, highestId + 1))
        ShowMessageBox(this, QStringLiteral("Selection save failed!"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
    if (list) {
        WaitCursor wait;
        list->SaveAllSelections();
    }
}

void CDBChild::OnUseSelection() {
    TreeSelectionList* list = m_pTree ? m_pTree->GetTreeSelections() : nullptr;
    if (!list || list->GetSelectionCount() == 0)
        return;
    const std::vector<QString> names = SelectionNames(*list);
    if (names.empty())
        return;
    // The current index may point at nothing, for example when no selection has been used yet. The
    // first name is proposed then; it exists because an empty list has returned above.
    const int current = list->GetCurrentIndex();
    const QString preselected = list->GetSelectionName(current >= 0 && current < list->GetSelectionCount() ? current : 0);
    OneParamComboDlg2 dialog(g_strTreeFilterDlg.UseSaveSel, &names, this, preselected);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog returns a name, so it is turned back into an index here. A name that isn't found
    // ends the command.
    const int index = list->FindSelectionByName(dialog.m_Selected);
    if (index < 0)
        return;
    // None of the saved items exists any longer, so applying the selection would select nothing.
    // The entry is removed from the list instead, and the message depends on whether that worked.
    if (list->CountExistingItems(index) < 1) {
        if (list->RemoveSelection(index))
            TreeSelectionList::ShowSelectionGoneMessage(this);
        else
            ShowInfo(this, g_strTreeAction.SelectionHasGoneItems);
        return;
    }
    list->ApplySelection(index);
    RepaintTree();
    m_pTree->update();
}

// --- Select by route ---

int32_t CDBChild::ChooseRoute(const std::vector<OwnedPtr<CRoute>>& routes) {
    std::vector<StrIntPair> options;
    for (const OwnedPtr<CRoute>& route : routes)
        if (route)
            options.push_back({route->GetName(), route->GetDbId()});
    if (options.empty())
        return -1;
    OneParamComboStrIntDlg dialog(QStringLiteral("Select by Route"), g_strCommon.Name, &options, options.front().value,
                                  this);
    if (dialog.DoModal() != IDOK)
        return -1;
    return dialog.m_Chosen;
}

void CDBChild::OnSelectByRoute() {
    if (!m_pDb)
        return;
    const std::vector<OwnedPtr<CRoute>>& routes = m_pDb->GetRoutes();
    if (routes.empty()) {
        ShowInfo(this, g_strCommon.NoDefRoute);
        return;
    }
    const int32_t chosen = ChooseRoute(routes);
    if (chosen < 0)
        return;
    // The route is searched by id because positions in the dialog and in the database can differ:
    // with a null entry followed by A and B, A is first in the dialog but second here.
    const auto it = std::find_if(routes.begin(), routes.end(),
                                 [chosen](const OwnedPtr<CRoute>& route) { return route && route->GetDbId() == chosen; });
    if (it == routes.end())
        return;
    const std::vector<CDataCell*>& cells = (*it)->GetItems();
    if (cells.empty()) {
        ShowInfo(this, g_strCommon.RouteIsEmpty);
        return;
    }
    // The tree is tested last, so the notes about absent or empty routes appear even while the
    // tree's place is empty.
    if (!m_pTree)
        return;
    // The cells are copied into a vector of the base type, as a vector of derived pointers doesn't
    // convert by itself.
    m_pTree->SelectItems(std::vector<I_DB_TreeItem*>(cells.begin(), cells.end()));
    m_pTree->update();
}
