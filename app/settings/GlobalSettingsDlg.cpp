/*
 * Builds the program settings dialog from a control template, gives it a tab for each table entry
 * whose maker yields a page, and carries out the OK, Cancel and language-file commands.
 * OnInitDialog swaps a placeholder control for the tab widget, creates the pages, widens them to
 * the widest one and reopens the tab last used. From then on a tab change reaches its page through
 * OnChangeActiveTab, and OK has the pages write their rows into the shared g_UserGlobalSettings
 * before one Save. The dialog owns the pages: m_pages is indexed by SettingsPageId and holds null
 * for a page not made.
 */
#include "app/settings/GlobalSettingsDlg.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/StrSection.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrMenu.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/LanguageFileTools.h"
#include "settings/SettingsSaveText.h"
#include "settings/UserGlobalSettings.h"

#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cerrno>

using namespace platform::ui;

namespace {

constexpr int IDC_TAB_PLACE = 1505;
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;
constexpr int IDC_GEN_ENG = 1515;
constexpr int IDC_OPEN_INI = 1517;
constexpr int IDC_UPDATE_LNG = 1526;
constexpr int IDC_COMP_LNG = 1527;
constexpr int IDC_CLEAN_LNG = 1532;
constexpr int IDC_UPDATE_ALL = 1529;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Without WS_VISIBLE the six language-file and ini buttons start hidden, yet they keep their ids
// and message map entries, so a click works as soon as one is shown.
constexpr uint32_t kHidden = WS_CHILD | WS_TABSTOP;
constexpr DialogItem kItems[] = {
    {IDC_TAB_PLACE, ControlKind::Custom, WS_CHILD, 0, 0, 324, 238, ""},
    {IDC_GEN_ENG, ControlKind::PushButton, kHidden, 0, 239, 42, 14, "Gen. eng"},
    {IDC_CANCEL, ControlKind::PushButton, kShown, 268, 246, 50, 14, "Cancel"},
    {IDC_OK, ControlKind::PushButton, kShown, 212, 246, 50, 14, "OK"},
    {IDC_OPEN_INI, ControlKind::PushButton, kHidden, 0, 253, 42, 14, "Open ini"},
    {IDC_UPDATE_LNG, ControlKind::PushButton, kHidden, 42, 239, 42, 14, "Update lng"},
    {IDC_COMP_LNG, ControlKind::PushButton, kHidden, 42, 253, 42, 14, "Comp. lng"},
    {IDC_CLEAN_LNG, ControlKind::PushButton, kHidden, 84, 239, 42, 14, "CleanLng"},
    {IDC_UPDATE_ALL, ControlKind::PushButton, kHidden, 84, 252, 42, 14, "Update all"},
};
constexpr DialogTemplate kTemplate{"Test PropCtrl", 0, 325, 267, "MS Shell Dlg", 8, kItems};

// One possible tab. The id is the page's slot in m_pages, which need not match its tab position
// once a tab is left out. The label is a function so that the text is read when the tab is added,
// in the language loaded by then, and not when the static table is set up.
struct PageEntry {
    SettingsPageId id;
    ISettingsDlg* (*make)();
    QString (*label)();
};

// The pages in tab order; a maker that gives null leaves its tab out.
const PageEntry kPageTable[] = {
    {SettingsPageId::General, NewSettingsGeneralPage, [] { return g_strCommon.General; }},
    {SettingsPageId::AllGraphs, NewSettingsAllGraphsPage, [] { return g_strGlobalSettings.AllGraphs; }},
    {SettingsPageId::StaticGraphs, NewSettingsStaticGraphsPage,
     [] { return g_strGlobalSettings.StatGraphs; }},
    {SettingsPageId::DynamicGraphs, NewSettingsDynamicGraphsPage,
     [] { return g_strGlobalSettings.DynGraphs; }},
    {SettingsPageId::Units, NewSettingsUnitsPage, [] { return g_strCommon.Unit; }},
    {SettingsPageId::Skin, NewSettingsSkinPage, [] { return g_strGlobalSettings.Skin; }},
    {SettingsPageId::Route, NewSettingsRoutePage, [] { return g_strMenu.Route; }},
    {SettingsPageId::Online, NewSettingsOnlinePage, [] { return g_strMenu.Online; }},
    {SettingsPageId::Notify, NewSettingsNotifyPage, [] { return g_strCommon.EMail; }},
    {SettingsPageId::Special, NewSettingsSpecialPage, [] { return QStringLiteral("Special"); }},
};

QString LanguagePath(const QString& name) {
    return GetLanguageFolder() + QLatin1Char('/') + name;
}

} // namespace

BEGIN_MESSAGE_MAP(GlobalSettingsDlg, Dialog)
ON_BN_CLICKED(IDC_OK, OnOK)
ON_BN_CLICKED(IDC_CANCEL, OnCancel)
ON_BN_CLICKED(IDC_GEN_ENG, OnGenerateEnglishFile)
ON_BN_CLICKED(IDC_OPEN_INI, OnOpenSettingsFile)
ON_BN_CLICKED(IDC_UPDATE_LNG, OnUpdateLanguageFile)
ON_BN_CLICKED(IDC_UPDATE_ALL, OnUpdateAllLanguageFiles)
ON_BN_CLICKED(IDC_COMP_LNG, OnCompareLanguageFiles)
ON_BN_CLICKED(IDC_CLEAN_LNG, OnCleanLanguageFile)
END_MESSAGE_MAP()

GlobalSettingsDlg::GlobalSettingsDlg(QWidget* parent) : Dialog(&kTemplate, parent) {}

GlobalSettingsDlg::~GlobalSettingsDlg() {
    DeletePages();
}

// Nulling each slot lets GetPage answer null for a page already gone, and a second call then
// deletes nothing. The destructor runs this while the tab widget still lives: a deleted page takes
// itself out of its Qt parent, so the tab widget does not delete it again.
void GlobalSettingsDlg::DeletePages() {
    for (ISettingsDlg*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

bool GlobalSettingsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowTitle(g_strGlobalSettings.GlobalSettings);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDC_OK)))
        ok->setText(g_strCommon.OK);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDC_CANCEL)))
        cancel->setText(g_strCommon.Cancel);

    QWidget* place = GetDlgItem(IDC_TAB_PLACE);
    // A second call finds the tab widget already made and stops here, so the pages are not created
    // twice. Without the placeholder there is no rectangle to build in.
    if (!place || m_wndTabCtrl)
        return false;
    m_wndTabCtrl = new QTabWidget(this);
    // The tab widget takes over the control id as its object name and the placeholder gives it up,
    // so the id does not stand for two widgets.
    m_wndTabCtrl->setObjectName(QString::number(IDC_TAB_PLACE));
    place->setObjectName(QString());
    m_wndTabCtrl->setGeometry(place->geometry());
    m_wndTabCtrl->setTabPosition(QTabWidget::North);
    m_wndTabCtrl->setTabsClosable(false);
    m_wndTabCtrl->setMovable(false);
    m_wndTabCtrl->setDocumentMode(true);
    m_wndTabCtrl->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    // The page area: the widget less its tab bar.
    const int barHeight = m_wndTabCtrl->tabBar()->sizeHint().height();
    const QRect pageRect(0, 0, place->width(), place->height() - barHeight);

    for (const PageEntry& entry : kPageTable) {
        // Special is passed over before its maker runs: with ShowOptions at 0 its slot stays null
        // and there is one tab fewer.
        if (entry.id == SettingsPageId::Special && g_UserGlobalSettings.ShowOptions == 0)
            continue;
        ISettingsDlg* page = entry.make();
        if (!page)
            continue;
        // The slot and the page's fields are filled before Create, so code that runs inside it
        // already finds the rectangle, margin and dialog. Pages are made in table order: while the
        // AllGraphs page is being created, GetPage(SettingsPageId::Units) still gives null.
        m_pages[size_t(entry.id)] = page;
        page->m_rcPage = pageRect;
        page->m_pTabCtrl = m_wndTabCtrl;
        page->m_nMargin = 5;
        page->m_pSettingsDlg = this;
        page->Create(m_wndTabCtrl);
        m_wndTabCtrl->addTab(page, entry.label());
    }
    FitPagesToTheirTexts(pageRect.width());

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(247, 247, 247));
    setPalette(pal);

    // The saved number is a tab position, not a SettingsPageId. With ten tabs, leaving on the last
    // one stores 9; if Special is hidden the next time, nine tabs are there at most, 9 is out of
    // range and the dialog opens on tab 0.
    const int last = g_UserGlobalSettings.SettingsDlgPage;
    m_wndTabCtrl->setCurrentIndex(last >= 0 && last < m_wndTabCtrl->count() ? last : 0);
    // Connected after the tabs are added and the first one is chosen, so neither step calls
    // OnPageActivated through it; later tab changes do.
    connect(m_wndTabCtrl, &QTabWidget::currentChanged, this,
            [this](int index) { OnChangeActiveTab(uintptr_t(index), intptr_t(m_wndTabCtrl)); });
    m_wndTabCtrl->show();
    return false;
}

void GlobalSettingsDlg::FitPagesToTheirTexts(int pageWidth) {
    // Starting from the present width means needed cannot fall below it. With pageWidth 500 and a
    // page that needs 540, the dialog and the tab widget grow by 40, OK and Cancel move 40 to the
    // right, and the pages are fitted to 540. If no page needs more, nothing moves and the pages
    // are fitted to 500.
    int needed = pageWidth;
    for (ISettingsDlg* page : m_pages)
        if (page)
            needed = std::max(needed, page->GetNeededWidth());
    // The dialog grows by what its widest page lacks; the buttons keep to its right edge.
    if (const int grown = needed - pageWidth; grown > 0) {
        setFixedSize(width() + grown, height());
        m_wndTabCtrl->resize(m_wndTabCtrl->width() + grown, m_wndTabCtrl->height());
        for (int id : {IDC_OK, IDC_CANCEL})
            if (QWidget* button = GetDlgItem(id))
                button->move(button->x() + grown, button->y());
    }
    for (ISettingsDlg* page : m_pages)
        if (page)
            page->FitToWidth(needed);
}

intptr_t GlobalSettingsDlg::OnChangeActiveTab(uintptr_t index, intptr_t tabCtrl) {
    auto* tabs = reinterpret_cast<QTabWidget*>(tabCtrl);
    if (!tabs)
        return 0;
    // An index with no tab gives a null widget and the cast keeps it null, so that case and a tab
    // that is not a settings page both end in 0.
    auto* page = dynamic_cast<ISettingsDlg*>(tabs->widget(int(index)));
    if (!page)
        return 0;
    page->OnPageActivated();
    return 1;
}

void GlobalSettingsDlg::OnOK() {
    // The pages are applied whichever tab is open. The result of ApplySettings is not looked at,
    // so a false from one page stops neither the others nor the save.
    for (ISettingsDlg* page : m_pages)
        if (page)
            page->ApplySettings();
    if (m_wndTabCtrl)
        g_UserGlobalSettings.SettingsDlgPage = m_wndTabCtrl->currentIndex();
    // Taken for this run all the same; the file keeps what it held. A value refused for its line
    // break has been logged and tells nothing more here.
    if (!g_UserGlobalSettings.Save() && errno != EINVAL) {
        // Copied first, because building the message or showing the box may change errno.
        const int error = errno;
        ShowMessageBox(this, SettingsNotSavedText(g_UserGlobalSettings.GetIniPath(), error),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    EndDialog(IDOK);
}

void GlobalSettingsDlg::OnCancel() {
    // Changes only the value in memory: the next opening in this run comes back to this tab, and
    // the file gets the number with the next Save.
    if (m_wndTabCtrl)
        g_UserGlobalSettings.SettingsDlgPage = m_wndTabCtrl->currentIndex();
    EndDialog(IDCANCEL);
}

// --- the language-file commands ---

void GlobalSettingsDlg::OnGenerateEnglishFile() {
    WaitCursor wait;
    const QString path = LanguagePath(QStringLiteral("eng.lng"));
    g_strManager.LoadLanguageFile(path);
    g_strManager.LoadLanguageFile(path);
    g_strManager.SaveLanguageFile(path);
}

void GlobalSettingsDlg::OnUpdateLanguageFile() {
    WaitCursor wait;
    const QString path = g_strManager.GetLanguageFile();
    if (!path.isEmpty())
        g_strManager.SaveLanguageFile(path);
}

void GlobalSettingsDlg::OnUpdateAllLanguageFiles() {
    {
        // The inner block ends this wait cursor and frees the list before OnGenerateEnglishFile
        // sets up a cursor of its own.
        WaitCursor wait;
        std::vector<QString> files;
        ListFilesInFolder(GetLanguageFolder(), QStringLiteral("*.lng"), files);
        for (const QString& name : files) {
            const QString path = LanguagePath(name);
            // Each file is loaded before it is saved because both calls work on the one shared
            // g_strManager, and a save without its own load would write out what the previous file
            // left there. The closing call makes eng.lng the last file loaded.
            g_strManager.LoadLanguageFile(path);
            g_strManager.SaveLanguageFile(path);
        }
    }
    OnGenerateEnglishFile();
}

void GlobalSettingsDlg::OnCompareLanguageFiles() {
    ExportLanguagePair(LanguagePath(QStringLiteral("eng.lng")), LanguagePath(QStringLiteral("cz.lng")),
                       LanguagePath(QStringLiteral("outputfile.lng")));
}

void GlobalSettingsDlg::OnCleanLanguageFile() {
    CleanLanguageFile(g_strManager.GetLanguageFile());
}

void GlobalSettingsDlg::OnOpenSettingsFile() {
    const QString path = GetCfgIniPath();
    // With no file at that path the click does nothing.
    if (FileExists(path))
        platform::ShellOpen(path);
}
