#include "dialogs/tree/TreeProtocolDlg.h"

#include "controls/EditInput.h"
#include "controls/GridLineDelegate.h"
#include "controls/ListSelection.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeProtocol.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphTabCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <cerrno>

using namespace platform::ui;

namespace {

constexpr int IDC_LIST = 1217;
constexpr int IDC_ACTION = 1382;
constexpr int IDC_IMPORT = 34416;
constexpr int IDC_EXPORT = 2156;
constexpr int IDC_DESC = 1676;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems399[] = {
    {IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 230, 150, ""},
    {IDC_ACTION, ControlKind::PushButton, kTab, 245, 7, 60, 14, "Action"},
    {IDC_IMPORT, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 245, 29, 60, 14, "Import"},
    {IDC_EXPORT, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 245, 47, 60, 14, "Export"},
    {IDC_DESC, ControlKind::Static, kShown, 7, 162, 230, 8, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 245, 143, 60, 14, "Close"},
};
constexpr DialogTemplate kTemplate399{"Pages", 0, 312, 177, "MS Shell Dlg", 8, kItems399};

constexpr char16_t kExtension[] = u"orvexp";
constexpr int kNameLength = 50;

bool NameTaken(const I_Db& db, const QString& name) {
    for (const auto& page : db.GetTabTemplates())
        if (page && page->m_Name == name)
            return true;
    return false;
}

} // namespace

TreeProtocolDlg::TreeProtocolDlg(I_Db* db, CGraphTabCtrl* tabCtrl, int mode, QWidget* parent)
    : Dialog(&kTemplate399, parent), m_pDb(db), m_pTabCtrl(tabCtrl), m_nMode(mode) {}

BEGIN_MESSAGE_MAP(TreeProtocolDlg, Dialog)
ON_BN_CLICKED(IDC_ACTION, OnBnClickedAction)
ON_BN_CLICKED(IDC_IMPORT, OnBnClickedImport)
ON_BN_CLICKED(IDC_EXPORT, OnBnClickedExport)
ON_BN_CLICKED(IDOK, OnBnClickedClose)
ON_LVN_ITEMCHANGED(IDC_LIST, UpdateButtons)
END_MESSAGE_MAP()

void TreeProtocolDlg::DoDataExchange(DataExchange* dx) {
    DDX_Control(dx, IDC_ACTION, m_BtnAction);
    DDX_Control(dx, IDOK, m_BtnClose);
    DDX_Control(dx, IDC_IMPORT, m_BtnImport);
    DDX_Control(dx, IDC_EXPORT, m_BtnExport);
    DDX_Control(dx, IDC_LIST, m_List);
}

QString TreeProtocolDlg::PageTypeText(const Protocol* page) {
    const ProtocolTab* first = page && page->Tabs.GetCount() > 0 ? page->Tabs.GetAt(0) : nullptr;
    if (!first)
        return g_strTreeProtocol.Report;
    if (first->ProtocolType == 2)
        return g_strTreeProtocol.Template;
    return first->TabType == 1 ? g_strTreeProtocol.Plot : g_strTreeProtocol.Report;
}

bool TreeProtocolDlg::ExportPageFile(const Protocol& page, const QString& path, QString& error) {
    const QString text = page.ToText();
    errno = 0;
    if (!CreateUnicodeTextFile(path)) {
        error = FormatString("Err creating file %s (Err %d)", path, errno);
        return false;
    }
    errno = 0;
    if (!WriteUnicodeTextFile(path, text, true)) {
        error = FormatString("Err writing to file %s (Err %d)", path, errno);
        return false;
    }
    return true;
}

Protocol* TreeProtocolDlg::ImportPageFile(const QString& path, QString& error) {
    QString text;
    errno = 0;
    if (!ReadUnicodeTextFile(path, text)) {
        error = FormatString("Err reading file %s (Err %d)", path, errno);
        return nullptr;
    }
    auto* page = new Protocol;
    page->FromText(text);
    page->m_Id = 0;
    return page;
}

bool TreeProtocolDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const QString actionText = OpenMode() ? g_strCommon.Open : g_strCommon.Delete;
    SetWindowText(actionText);
    SetWindowTextOf(m_BtnAction, actionText);
    if (OpenMode()) {
        SetWindowTextOf(m_BtnImport, g_strCommon.Import);
        SetWindowTextOf(m_BtnExport, g_strCommon.Export);
        m_BtnImport->show();
        m_BtnExport->show();
        SetWindowTextOf(GetDlgItem(IDC_DESC), g_strTreeProtocol.OpenOnStartup_Desc);
    } else {
        SetWindowTextOf(GetDlgItem(IDC_DESC), QString());
    }
    SetWindowTextOf(m_BtnClose, g_strCommon.Close);

    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setAllColumnsShowFocus(true);
    m_List->setRootIsDecorated(false);
    m_List->setItemDelegate(new GridLineDelegate(m_List));
    m_List->header()->setStretchLastSection(false);
    m_List->header()->setSectionsClickable(false);
    const int t =
        std::max(100, QFontMetrics(m_List->font()).horizontalAdvance(g_strTreeProtocol.TemplateOrReport));
    const int w = m_List->contentsRect().width();
    QStringList titles;
    if (OpenMode())
        titles << g_strTreeProtocol.OpenOnStartup_ListShortcut;
    titles << g_strCommon.Name << g_strTreeProtocol.TemplateOrReport;
    m_List->setColumnCount(int(titles.size()));
    m_List->setHeaderLabels(titles);
    const int typeColumn = OpenMode() ? 2 : 1;
    m_List->headerItem()->setTextAlignment(typeColumn, Qt::AlignCenter);
    if (OpenMode()) {
        m_List->setColumnWidth(0, 20);
        m_List->setColumnWidth(1, w - 22 - t);
    } else {
        m_List->setColumnWidth(0, w - 2 - t);
    }
    m_List->setColumnWidth(typeColumn, t);
    // A double click on a row runs the action on the selected rows.
    QObject::connect(m_List, &QTreeWidget::itemDoubleClicked, this, [this] { OnBnClickedAction(); });
    FillList();
    m_BtnAction->setFocus();
    return false;
}

void TreeProtocolDlg::FillList() {
    m_List->clear();
    if (m_pDb) {
        const int typeColumn = OpenMode() ? 2 : 1;
        for (const auto& page : m_pDb->GetTabTemplates()) {
            auto* row = new QTreeWidgetItem(m_List);
            row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(page.get())));
            if (OpenMode()) {
                row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
                row->setCheckState(0, page->bOpenOnStart ? Qt::Checked : Qt::Unchecked);
            }
            row->setText(typeColumn - 1, page->m_Name);
            row->setText(typeColumn, PageTypeText(page.get()));
            row->setTextAlignment(typeColumn, Qt::AlignCenter);
        }
    }
    UpdateButtons();
}

Protocol* TreeProtocolDlg::PageOfRow(int row) const {
    QTreeWidgetItem* item = row >= 0 ? m_List->topLevelItem(row) : nullptr;
    return item ? static_cast<Protocol*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TreeProtocolDlg::SelectedPages(std::vector<Protocol*>& out) const {
    std::vector<int> rows;
    GetSelectedItems(m_List, rows);
    for (int row : rows)
        if (Protocol* page = PageOfRow(row))
            out.push_back(page);
}

void TreeProtocolDlg::UpdateButtons() {
    std::vector<int> rows;
    GetSelectedItems(m_List, rows);
    m_BtnAction->setEnabled(!rows.empty());
    m_BtnExport->setEnabled(rows.size() == 1);
}

void TreeProtocolDlg::OnBnClickedAction() {
    std::vector<Protocol*> pages;
    SelectedPages(pages);
    if (pages.empty() || !m_pDb)
        return;
    if (OpenMode()) {
        if (m_pTabCtrl)
            for (Protocol* page : pages)
                m_pTabCtrl->OpenStoredPages(page);
        return;
    }
    QStringList names;
    for (const Protocol* page : pages)
        names << page->m_Name;
    QString prompt = g_strTreeProtocol.DeletePageFmtPrompt;
    prompt.replace(QStringLiteral("%s"), names.join(QStringLiteral(", ")));
    if (ShowMessageBox(this, prompt, g_strCommon.Confirm, MB_YESNO | MB_ICONERROR | MB_TASKMODAL) != IDYES)
        return;
    for (Protocol* page : pages)
        m_pDb->DeleteProtocolPage(page);
    FillList();
}

void TreeProtocolDlg::OnBnClickedExport() {
    std::vector<Protocol*> pages;
    SelectedPages(pages);
    if (pages.size() != 1)
        return;
    const Protocol* page = pages.front();
    QString path;
    if (!ShowSaveFileDialog(this, MakeValidFileName(page->m_Name, true, false, false),
                            QString::fromUtf16(kExtension), path))
        return;
    QString error;
    if (!ExportPageFile(*page, path, error))
        ShowMessageBox(this, error, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void TreeProtocolDlg::OnBnClickedImport() {
    if (!m_pDb)
        return;
    QStringList paths;
    if (!ShowOpenFilesDialog({QString::fromUtf16(kExtension)}, paths, this) || paths.isEmpty())
        return;
    const QString path = paths.front();
    QString error;
    std::unique_ptr<Protocol> page(ImportPageFile(path, error));
    if (!page) {
        ShowMessageBox(this, error, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    QString name;
    GetPathFileTitle(path, name);
    do {
        if (!PromptForText(this, g_strCommon.Name, name, kNameLength))
            return;
    } while (NameTaken(*m_pDb, name));
    page->m_Name = name;
    if (!m_pDb->SaveProtocolPage(page.get())) {
        ShowMessageBox(this, FormatString("Err saving protocol %s from file %s", name, path),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    page.release(); // the database's list holds it now
    FillList();
}

void TreeProtocolDlg::OnBnClickedClose() {
    if (OpenMode() && m_pDb) {
        for (int row = 0; row < m_List->topLevelItemCount(); ++row) {
            Protocol* page = PageOfRow(row);
            const int32_t checked = m_List->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
            if (page && checked != page->bOpenOnStart) {
                page->bOpenOnStart = checked;
                m_pDb->SaveProtocolPage(page);
            }
        }
    }
    EndDialog(IDOK);
}
