/*
 * Shows a layout file as a tab page of widgets and keeps it current. CreateDvTab checks the file
 * and hands its parsed content to a new tab; LoadFile takes that over or reads again, and
 * ShowLayout replaces the widget tree and refreshes it. Timer ticks then either rebuild the page
 * after cells were let go, reload a changed file or refresh the data. The document last shown is
 * kept for rebuilds, and flags hold ticks back while a menu or message box runs its own event
 * loop. The tab owns the tree through m_pRoot and takes it down before it goes itself.
 */
#include "dataviewer/layout/DvTab.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "controls/MyTree.h"
#include "controls/OpenWrittenFile.h"
#include "controls/TreeHost.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/JsonUtils.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataViewer.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "dataviewer/layout/DvElementFactory.h"
#include "dataviewer/layout/DvKeptScrollBar.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvOptionWords.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/widgets/DVIGraph.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

using platform::ui::RECT;

namespace {

// Windows runs a timer asked for less than this at this period.
constexpr int kMinTimerMs = 10;

// The virtual-key code of a key event, with the main keyboard's plus and minus, which the
// shared translation leaves without one.
uint32_t TabVirtualKey(const QKeyEvent& event) {
    // Keypad keys skip this mapping and go to the shared translation. The equals key counts as
    // plus, so plus works without Shift on keyboards where the two share a key.
    if (!(event.modifiers() & Qt::KeypadModifier)) {
        if (event.key() == Qt::Key_Plus || event.key() == Qt::Key_Equal)
            return platform::ui::VK_OEM_PLUS;
        if (event.key() == Qt::Key_Minus)
            return platform::ui::VK_OEM_MINUS;
    }
    return platform::ui::VirtualKeyFromEvent(event);
}

// The file as JSON; a null value for one that can't be read or does not parse.
Json::Value ReadLayoutJson(const QString& path) {
    Json::Value root;
    try {
        ReadJsonFile(path, root);
    } catch (const Json::RuntimeError&) {
        // A fresh null value, so that nothing the parser may have left in root reaches the caller.
        return Json::Value();
    }
    return root;
}

// The file as JSON; false with the text the user is shown when it does not parse.
bool ReadLayoutDocument(const QString& path, Json::Value& root, QString& error) {
    // The error text is written on a syntax error alone; after success it is as the caller passed
    // it.
    try {
        ReadJsonFile(path, root);
    } catch (const Json::RuntimeError& e) {
        QString title;
        GetPathFileTitle(path, title);
        error = QStringLiteral("Syntax error in json file ") + title + QStringLiteral(":\r\n\r\n") +
                QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString StringMember(const Json::Value& root, const char* key) {
    return DvReadText(root, key).value_or(QString());
}

// Whether a "cell_id" anywhere in the document, alone or in a list, is the id.
bool NamesCell(const Json::Value& value, int32_t id) {
    // Comparing the optional with the id makes a value that is no whole number unequal to every
    // id.
    const auto is = [id](const Json::Value& v) { return DvIntValue(v) == id; };
    if (value.isArray())
        return std::any_of(value.begin(), value.end(),
                           [id](const Json::Value& v) { return NamesCell(v, id); });
    if (!value.isObject())
        return false;
    // Other members are searched to any depth, but under "cell_id" just the number itself or the
    // direct entries of its list count: {"cell_id": [4, 7]} names cell 7.
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.name() == dvkey::kCellId) {
            if (is(*it) || (it->isArray() && std::any_of(it->begin(), it->end(), is)))
                return true;
        } else if (NamesCell(*it, id)) {
            return true;
        }
    }
    return false;
}

} // namespace

// ======== IDvTab2 ========

IDvTab2::IDvTab2(const QString& name, CGraphPane* owner)
    : CTab(name, owner, CTab::kFormatGraph), m_TabName(name) {
    // Stands for "no write time known": OnTimer looks for a newer file only when the year is past
    // 1601.
    m_FileTime.wYear = 1601;
    setFocusPolicy(Qt::StrongFocus);
    SetTimer(kRefreshTimer, std::max(g_UserGlobalSettings.DvTabRefreshMs, kMinTimerMs));
}

IDvTab2::~IDvTab2() = default;

bool IDvTab2::BuildLayout(const Json::Value&) {
    return false;
}

bool IDvTab2::LoadLayout(const QString& path) {
    LoadFile(path);
    return true;
}

// The write time is stored before the file is read, so a write during the read still looks newer
// to the hot reload.
void IDvTab2::LoadFile(const QString& path) {
    m_LayoutPath = path;
    GetFileWriteSystemTime(path, m_FileTime);
    Json::Value root;
    // Moving the kept parse into a local makes it serve one load at most and frees it on return.
    // It is used only when path, write time and size all still match; otherwise the file is read
    // again.
    const std::unique_ptr<ParsedLayout> parsed = std::move(m_pParsed);
    if (parsed && parsed->path == path && parsed->fileTime == m_FileTime &&
        parsed->fileSize == QFileInfo(path).size())
        root = std::move(parsed->root);
    else
        root = ReadLayoutJson(path);
    ShowLayout(std::move(root));
}

void IDvTab2::Reload() {
    // A file that no longer reads leaves the dashboard as it is, and the user is told why.
    m_pParsed.reset();
    if (!FileExists(m_LayoutPath)) {
        TellReloadFailure([this] { WarnFileNotFound(m_LayoutPath); });
        return;
    }
    // Taken before the file is read: a file written meanwhile is newer and read again.
    SYSTEMTIME fileTime;
    const bool timed = GetFileWriteSystemTime(m_LayoutPath, fileTime);
    Json::Value root;
    QString error;
    const bool parsed = ReadLayoutDocument(m_LayoutPath, root, error);
    // The broken file was seen: a hot reload waits for its next write.
    if (timed)
        m_FileTime = fileTime;
    if (!parsed) {
        TellReloadFailure([this, &error] {
            ShowMessageBox(this, error, g_strCommon.Error, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
        });
        return;
    }
    ShowLayout(std::move(root));
}

void IDvTab2::TellReloadFailure(const std::function<void()>& tell) {
    // While the box is up no hot reload rebuilds the dashboard under the widget whose menu
    // asked for this reload, nor stacks a second box; the data ticks go on.
    QPointer<IDvTab2> self(this);
    m_TellingFailure = true;
    tell();
    // The message box runs an event loop in which the tab can be deleted, so the flag is cleared
    // only while the tab still exists.
    if (self)
        m_TellingFailure = false;
}

// The document comes by value because rebuilds pass m_ShownRoot itself, as a copy, and this
// function assigns to it. The header is read first since it sets the version that decides whether
// a layout is built. The old widgets go in either case, so with another version the page is bare
// and PaintBackground can show its text.
void IDvTab2::ShowLayout(Json::Value document) {
    // Kept without a copy: a rebuild without a cell let go starts from it again.
    m_ShownRoot = std::move(document);
    const Json::Value& root = m_ShownRoot;
    ReadHeader(root);
    ClearLayout();
    if (m_FileVersion == kLayoutVersion)
        BuildLayout(root);
    update();
    // Marks the first refresh after a build; the earlier value comes back when the function
    // returns.
    const QScopedValueRollback loadRefresh(m_InLoadRefresh, true);
    RefreshData();
}

// fileTime and fileSize must be taken before root is read: LoadFile trusts the parse only while
// the file still has them.
void IDvTab2::KeepParsedLayout(const QString& path, const SYSTEMTIME& fileTime, qint64 fileSize,
                               Json::Value root) {
    m_pParsed.reset(new ParsedLayout{path, fileTime, fileSize, std::move(root)});
}

// A root that is no object changes nothing. The default font is made once and kept over later
// loads, and the global graph settings are touched only when the document has them.
bool IDvTab2::ReadHeader(const Json::Value& root) {
    if (!root.isObject())
        return false;
    ParseLayoutVersion(StringMember(root, dvkey::kVersion), m_FileVersion);
    m_HotReload = DvReadBool(root, dvkey::kHotReload).value_or(false);
    m_BackgroundColor = 0xFFFFFF;
    if (!m_pDefaultFont)
        CreateFontFromSpec(m_pDefaultFont, FontSpec{QStringLiteral("Arial"), 12, QStringLiteral("normal")});
    m_TabName = StringMember(root, dvkey::kName);
    SetTitle(m_TabName);
    const Json::Value& settings = DvMember(root, dvkey::kAllGraphSettings);
    if (!settings.isNull())
        m_GlobGraphSett.Read(settings);
    return true;
}

// True means the page may go on painting. False means the background carries the version text
// instead of a dashboard, and paintEvent stops there.
bool IDvTab2::PaintBackground(platform::ui::Dc* dc, const RECT& rect) {
    const COLORREF background = GetBackgroundColor();
    FillRectColor(dc, rect, background, false);
    if (m_FileVersion == kLayoutVersion)
        return true;
    const QString text =
        m_FileVersion < kLayoutVersion
            ? QStringLiteral("The configuration file format is obsolete.")
            : QStringLiteral("The configuration file has a newer version than orvex supports.");
    DrawTextCentredWrapped(dc, text, rect, ContrastColor(background), GetDefaultFont(), 0);
    return false;
}

// A tick does at most one of three things: rebuild without the let-go cells, reload the changed
// file, or refresh the data. The first two return early because ShowLayout already ends in a
// refresh.
void IDvTab2::OnTimer(uintptr_t id) {
    CTab::OnTimer(id);
    // A tick during the menu's loop would rebuild the dashboard under the element that opened it.
    if (id != kRefreshTimer || m_MenuOpen)
        return;
    // The deletion or move that let cells go is over once its transaction is: the tree shows
    // what stays.
    if (!m_LetGoCells.empty() && !m_TellingFailure) {
        I_Db* db = GetPane() ? GetPane()->GetDatabase() : nullptr;
        // Without a database there is no transaction to wait for. While one is still open the tick
        // goes on below, so the data keeps being refreshed.
        if (!db || !db->IsInTransaction()) {
            // Emptied before the rebuild, because GetCellById hides the cells in this list: a cell
            // that was only moved must be found again by the new widgets.
            m_LetGoCells.clear();
            ShowLayout(Json::Value(m_ShownRoot));
            return;
        }
    }
    if (m_HotReload && !m_TellingFailure && m_FileTime.wYear > 1601) {
        SYSTEMTIME now;
        if (GetFileWriteSystemTime(m_LayoutPath, now) && CompareSystemTimes(m_FileTime, now) < 0) {
            // Stored before the reload, since Reload returns without a new time when the file has
            // vanished; the same write then isn't reported on every tick.
            m_FileTime = now;
            Reload();
            return;
        }
    }
    RefreshData();
}

void IDvTab2::WarnFileNotFound(const QString& path) {
    ShowMessageBox(this, FormatString(g_strCommon.msgFileNotFound, path), g_strCommon.Warning,
                   platform::ui::MB_ICONWARNING);
}

// Without a desktop opener the command would do nothing at all.
void IDvTab2::OpenInEditor(const QString& path) {
    OpenExistingFile(this, path);
}

// The point is in the tab's own coordinates; ForwardRightPressToTab converts a widget's press to
// them. The menu flag is set around exec alone and cleared before the chosen command runs, so a
// reload starts with the menu's loop already over.
void IDvTab2::OnRButtonDown(POINT point) {
    QMenu menu(this);
    QAction* openConfig = menu.addAction(g_strDataViewer.OpenCfg);
    QAction* openStyle = menu.addAction(g_strDataViewer.OpenStyl);
    menu.addSeparator();
    QAction* reload = menu.addAction(g_strDataViewer.ReloadCfg);
    activateWindow();
    QPointer<IDvTab2> self(this);
    m_MenuOpen = true;
    QAction* chosen = menu.exec(mapToGlobal(QPoint(point.x, point.y)));
    if (!self)
        return;
    m_MenuOpen = false;
    if (chosen == openConfig) {
        if (FileExists(m_LayoutPath))
            OpenInEditor(m_LayoutPath);
        else
            WarnFileNotFound(m_LayoutPath);
    } else if (chosen == openStyle) {
        OpenStyleFile();
    } else if (chosen == reload) {
        Reload();
    }
}

void IDvTab2::OpenStyleFile() {
    if (!FileExists(m_LayoutPath)) {
        WarnFileNotFound(m_LayoutPath);
        return;
    }
    // Read from disk rather than taken from m_ShownRoot, so the style opened is the one the file
    // names now, even if the dashboard hasn't been reloaded since.
    const Json::Value root = ReadLayoutJson(m_LayoutPath);
    if (root.isNull()) {
        ShowMessageBox(this, QStringLiteral("Json parsing failed.."), g_strCommon.Warning,
                       platform::ui::MB_ICONWARNING);
        return;
    }
    QString style = StringMember(root, dvkey::kStyle);
    style.replace(u'\\', u'/');
    const QString path = GetLayoutFolder() + style;
    if (FileExists(path))
        OpenInEditor(path);
    else
        ShowMessageBox(this, QStringLiteral("Not found style file.."), g_strCommon.Warning,
                       platform::ui::MB_ICONWARNING);
}

// Walks from the pane's tree host to its control, the root branch and the cell; a missing link on
// the way gives null. A cell in m_LetGoCells is also reported as null although the tree may still
// find it, so a rebuild during a deletion doesn't bind widgets to it. The list's pointers are
// compared and not followed, as the cells may be gone by then.
CDataCell* IDvTab2::GetCellById(int32_t id) {
    ITreeHost* tree = GetDbTree();
    CMyTree* control = tree ? tree->GetTreeControl() : nullptr;
    auto* root = control ? dynamic_cast<CBranch*>(control->GetRootItem()) : nullptr;
    auto* cell = root ? dynamic_cast<CDataCell*>(root->FindById(id, 2)) : nullptr;
    return std::find(m_LetGoCells.begin(), m_LetGoCells.end(), cell) == m_LetGoCells.end() ? cell : nullptr;
}

// Rebuilds the page at once when its document names the cell. The cell must be in m_LetGoCells
// before ShowLayout runs, because the new widgets look their cells up through GetCellById. OnTimer
// empties the list and rebuilds once more when the transaction is over.
void IDvTab2::RemoveWindowsOfCell(CDataCell* cell, bool keepView) {
    CTab::RemoveWindowsOfCell(cell, keepView);
    // The widgets keep the cells they were built with: none may keep one that is deleted.
    if (!cell || !NamesCell(m_ShownRoot, cell->GetId()))
        return;
    m_LetGoCells.push_back(cell);
    ShowLayout(Json::Value(m_ShownRoot));
}

ITreeHost* IDvTab2::GetDbTree() const {
    return GetPane() ? GetPane()->GetTreeHost() : nullptr;
}

QString IDvTab2::GetLayoutFolder() const {
    QString folder;
    if (!GetPathFolder(m_LayoutPath, folder))
        return {};
    return folder;
}

void IDvTab2::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        OnRButtonDown(POINT{int(event->position().x()), int(event->position().y())});
        return;
    }
    CTab::mousePressEvent(event);
}

// The count is raised to at least 1 for the handlers. The event is accepted whatever the handler
// did, so keys pressed here don't travel on to the parent widget.
void IDvTab2::keyPressEvent(QKeyEvent* event) {
    OnTabKeyDown(TabVirtualKey(*event), uint32_t(std::max(event->count(), 1)), 0);
    event->accept();
}

void IDvTab2::keyReleaseEvent(QKeyEvent* event) {
    OnTabKeyUp(TabVirtualKey(*event), uint32_t(std::max(event->count(), 1)), 0);
    event->accept();
}

void IDvTab2::OnTabKeyDown(uint32_t, uint32_t, uint32_t) {}

void IDvTab2::OnTabKeyUp(uint32_t, uint32_t, uint32_t) {}

// "2.5" gives 205 and "2.10" gives 210, so versions compare as plain ints while the second part
// stays below 100. A text without exactly two parts leaves out untouched.
bool ParseLayoutVersion(const QString& text, int& out) {
    std::vector<QString> tokens;
    TokenizeToVector(text, QStringLiteral("."), tokens);
    if (tokens.size() != 2)
        return false;
    out = TextToInt(tokens[0]) * 100 + TextToInt(tokens[1]);
    return true;
}

// ======== DvLayoutTab ========

BEGIN_MESSAGE_MAP(DvLayoutTab, CTab)
ON_MESSAGE(DvLayoutTab::kMsgAutoScaleAll, OnAutoScaleAll)
END_MESSAGE_MAP()

DvLayoutTab::DvLayoutTab(const QString& name, CGraphPane* owner)
    : IDvTab2(name, owner), DVObject(nullptr, DvPlacement{}) {}

DvLayoutTab::~DvLayoutTab() {
    // The tree goes here in the body, while the tab's members and base classes are still whole.
    // Entries of m_Discarded that the event loop has already deleted are null pointers, and
    // deleting those does nothing.
    m_pRoot.reset();
    // Those still waiting for the event loop go now, while the tab they point to stands.
    for (QPointer<QObject>& discarded : m_Discarded)
        delete discarded.data();
    m_Discarded.clear();
}

// Takes the tree off the tab at once but may delete it later. The room requests point at nodes of
// the tree, so they are dropped with it. A root that is a QObject may have one of its own handlers
// on the call stack, as when its menu asked for the reload, so its deletion waits for the event
// loop; another root is deleted directly.
void DvLayoutTab::DiscardRoot() {
    m_RoomRequests.clear();
    if (!m_pRoot)
        return;
    DVObject* root = m_pRoot.release();
    if (auto* object = dynamic_cast<QObject*>(root)) {
        if (auto* wnd = dynamic_cast<platform::ui::WndBase*>(root))
            wnd->DestroyWindow();
        // Forgets the roots that are already gone, so the list doesn't grow with every rebuild.
        m_Discarded.erase(std::remove_if(m_Discarded.begin(), m_Discarded.end(),
                                         [](const QPointer<QObject>& p) { return p.isNull(); }),
                          m_Discarded.end());
        m_Discarded.emplace_back(object);
        object->deleteLater();
        return;
    }
    delete root;
}

// The style file is read before the document itself, so the document's own style values win key by
// key. The result is false when there is no single root element that could be read; the tab then
// stands without widgets.
bool DvLayoutTab::BuildLayout(const Json::Value& root) {
    m_TooManyRoots = false;
    if (!root.isObject())
        return false;
    bool styleApplied = false;
    QString stylePath = StringMember(root, dvkey::kStyle);
    ResolvePath(stylePath);
    if (FileExists(stylePath)) {
        const Json::Value style = ReadLayoutJson(stylePath);
        if (!style.isNull()) {
            ReadStyle(style, true);
            styleApplied = true;
        }
    }
    m_AlarmInTab = DvReadBool(root, dvkey::kAlarmInTab).value_or(true);
    // The second argument is true for whichever read comes first: the style file when it was
    // applied, else the document.
    ReadStyle(root, !styleApplied);
    // Takes off a colour left by the previous build. With tab alarms switched off, RefreshData
    // returns before it would set one again.
    if (CGraphTabCtrl* control = GetParentWindow())
        control->SetTabAlarmColor(this, COLORREF(-1));
    const Json::Value& content = DvMember(root, dvkey::kContent);
    if (!content.isArray() || content.empty())
        return false;
    if (content.size() > 1) {
        // Remembered for paintEvent, which then tells the user; missing or empty content leaves
        // the page blank without a text.
        m_TooManyRoots = true;
        return false;
    }
    DiscardRoot();
    const Json::Value& entry = content[0];
    m_pRoot.reset(CreateDvLayoutElement(entry, this));
    // An element that fails to read is discarded, so refresh, layout and scrolling don't work on a
    // half-read tree.
    if (m_pRoot && !m_pRoot->ReadJson(entry)) {
        DiscardRoot();
        return false;
    }
    return true;
}

bool DvLayoutTab::ClearLayout() {
    DiscardRoot();
    return true;
}

void DvLayoutTab::RefreshData() {
    if (!m_pRoot)
        return;
    {
        // The widgets' many small reads in one read transaction, ended with the tick: one
        // state of the file for the whole page, its locks taken once.
        CDbReadScope reads(GetPane() ? GetPane()->GetDatabase() : nullptr);
        const QScopedValueRollback inRefresh(m_InRefresh, true);
        m_pRoot->Refresh();
    }
    // Comes after the block above, so placing widgets doesn't prolong the read transaction. With
    // m_InRefresh off again, a request raised by this placement posts its own turn instead of
    // waiting for the next tick.
    GiveRequestedRoom();
    if (!m_AlarmInTab)
        return;
    DVAlarmState state;
    m_pRoot->GetAlarmState(state);
    if (CGraphTabCtrl* control = GetParentWindow())
        control->SetTabAlarmColor(this, state.color);
}

// Collects nodes whose windows need more room, each once. During a refresh the request just waits,
// as RefreshData serves the list at its end. Outside one, the first request posts a single turn of
// the event loop and later ones join it: five widgets asking in a row cause one placement pass.
// The tab is the timer's context, so nothing runs once it is deleted.
void DvLayoutTab::RequestRoom(DVObject* node) {
    if (!node || std::find(m_RoomRequests.begin(), m_RoomRequests.end(), node) != m_RoomRequests.end())
        return;
    m_RoomRequests.push_back(node);
    if (m_InRefresh || m_RoomPosted)
        return;
    m_RoomPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_RoomPosted = false;
        GiveRequestedRoom();
    });
}

void DvLayoutTab::GiveRequestedRoom() {
    std::vector<DVObject*> requests;
    // Swapped out first, so requests made while placing go into a fresh list and not into the one
    // being walked.
    requests.swap(m_RoomRequests);
    if (!m_pRoot || requests.empty())
        return;
    std::vector<DVObject*> givers;
    // The giver depends on the parents alone: a row is measured once however many of its
    // widgets ask.
    std::vector<DVObject*> parentsSeen;
    for (DVObject* node : requests) {
        const QWidget* window = DvWindowOf(node);
        // A window may have got its width since it asked; placing again for it would be wasted
        // work.
        if (!window || window->width() >= node->GetMinimumWidth())
            continue;
        if (std::find(parentsSeen.begin(), parentsSeen.end(), node->GetParent()) != parentsSeen.end())
            continue;
        parentsSeen.push_back(node->GetParent());
        if (DVObject* giver = node->RoomGiver())
            if (std::find(givers.begin(), givers.end(), giver) == givers.end())
                givers.push_back(giver);
    }
    // Whether a giver lies below another giver. If A and its descendant B are both in the list,
    // placing A covers B, so only A is kept.
    const auto inside = [&](DVObject* node) {
        for (DVObject* up = node->GetParent(); up; up = up->GetParent())
            if (std::find(givers.begin(), givers.end(), up) != givers.end())
                return true;
        return false;
    };
    std::vector<DVObject*> outermost;
    for (DVObject* giver : givers)
        if (!inside(giver))
            outermost.push_back(giver);
    for (DVObject* giver : outermost)
        giver->UpdatePlacement();
}

// Acts on the graphs below a layout; a page whose root is a single widget is left as it is.
void DvLayoutTab::SetAutoScaleForAll(bool on) {
    if (!m_pRoot || !m_pRoot->IsLayout())
        return;
    std::vector<DVObject*> nodes;
    m_pRoot->CollectDescendants(nodes);
    for (DVObject* node : nodes)
        if (auto* graph = dynamic_cast<DVIGraph*>(node))
            graph->SetAutoScale(on);
}

intptr_t DvLayoutTab::OnAutoScaleAll(uintptr_t wParam, intptr_t) {
    SetAutoScaleForAll(wParam != 0);
    return 0;
}

QWidget* DvLayoutTab::GetFirstWnd() {
    if (m_pRoot)
        return m_pRoot->GetFirstWnd();
    return this;
}

// The index is ignored because the tab has one root at most; null when it has none.
DVObject* DvLayoutTab::GetChild(int) const {
    return m_pRoot.get();
}

void DvLayoutTab::GetAreaRect(RECT& rect) {
    rect = RECT{0, 0, std::max(width() - 1, 0), height()};
}

// More than a query: PlaceRoot also creates, sizes, shows or hides the scroll bars.
bool DvLayoutTab::GetChildRect(DVObject* child, RECT& rect) {
    if (!child || child != m_pRoot.get())
        return false;
    rect = PlaceRoot();
    return true;
}

// Gives the root at least its minimum size and scrolls what doesn't fit. With no border, a page of
// 400 by 300, bars 17 thick and a root that needs 390 by 500, the height calls for a vertical bar,
// which leaves 383 of width and so calls for a horizontal one. The vertical bar then shows 283
// with a range of 0 to 217, the horizontal one 383 with a range of 0 to 7.
RECT DvLayoutTab::PlaceRoot() {
    RECT rect = ShrinkRect(RECT{0, 0, width(), height()}, GetLayoutBorderSize());
    const int needHeight = m_pRoot ? m_pRoot->GetMinimumHeight() : 0;
    const int needWidth = m_pRoot ? m_pRoot->GetMinimumWidth() : 0;
    // A bar shown along one side takes room from the other direction.
    bool down = false, across = false;
    // The second pass lets a horizontal bar bring on a vertical one. A root of 410 by 290 on a
    // page of 400 by 300 fits in height at first; once the horizontal bar leaves 283, it doesn't.
    for (int pass = 0; pass < 2; ++pass) {
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        down = needHeight > rect.bottom - rect.top - (across ? extent : 0);
        across = needWidth > rect.right - rect.left - (down ? extent : 0);
    }
    const auto place = [this, &rect](QScrollBar*& bar, Qt::Orientation orientation, bool shown, int need,
                                     bool other) {
        if (!shown) {
            if (bar)
                bar->hide();
            return;
        }
        if (!bar) {
            // Made on first need and kept from then on, hidden when not wanted; as a child of the
            // tab it is deleted with it. Moving it makes the root place itself again.
            bar = new DvKeptScrollBar(orientation, this);
            connect(bar, &QScrollBar::valueChanged, this, [this] {
                if (m_pRoot)
                    m_pRoot->UpdatePlacement();
            });
        }
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
        const bool vertical = orientation == Qt::Vertical;
        const int visible = vertical ? rect.bottom - rect.top - (other ? extent : 0)
                                     : rect.right - rect.left - (other ? extent : 0);
        {
            // A new range can clamp the value and emit valueChanged, which would start another
            // placement from inside this one.
            const QSignalBlocker quiet(bar);
            bar->setRange(0, std::max(0, need - visible));
            bar->setPageStep(std::max(1, visible));
            bar->setSingleStep(std::max(1, visible / 10));
        }
        if (vertical)
            bar->setGeometry(rect.right - extent, rect.top, extent, visible);
        else
            bar->setGeometry(rect.left, rect.bottom - extent, visible, extent);
        bar->show();
        bar->raise();
    };
    place(m_pRootScroll, Qt::Vertical, down, needHeight, across);
    place(m_pRootScrollAcross, Qt::Horizontal, across, needWidth, down);
    // Done after both bars are placed, as their geometry needs the uncut rectangle. A scrolled
    // direction is shifted by the bar's value and gets the full needed size. When only the
    // horizontal bar shows, the bottom gives up its height; with both, the bottom already follows
    // from needHeight.
    if (down) {
        rect.right -= m_pRootScroll->width();
        rect.top -= m_pRootScroll->value();
        rect.bottom = rect.top + needHeight;
    } else if (across) {
        rect.bottom -= m_pRootScrollAcross->height();
    }
    if (across) {
        rect.left -= m_pRootScrollAcross->value();
        rect.right = rect.left + needWidth;
    }
    return rect;
}

// The vertical bar has precedence; the horizontal one gets the wheel when it is the only one
// visible, and without bars the event goes to the base class.
void DvLayoutTab::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = m_pRootScroll && m_pRootScroll->isVisible() ? m_pRootScroll : m_pRootScrollAcross;
    if (bar && bar->isVisible())
        QApplication::sendEvent(bar, event);
    else
        IDvTab2::wheelEvent(event);
}

// Only a path that starts with a dot is taken as relative to the layout's folder; others keep
// their place and just get forward slashes. A text of one character or none stays as it is.
void DvLayoutTab::ResolvePath(QString& path) {
    if (path.size() <= 1)
        return;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'.'))
        path.prepend(GetLayoutFolder());
}

const CFont* DvLayoutTab::GetFont() const {
    if (const CFont* own = DVObject::GetFont())
        return own;
    return GetDefaultFont();
}

void DvLayoutTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::Dc dc(painter);
    RECT page;
    GetAreaRect(page);
    // Must come first, as it fills the whole page; the message and the border are drawn over it.
    if (!PaintBackground(&dc, page))
        return;
    if (m_TooManyRoots)
        DrawTextInRect(&dc, QStringLiteral("The root item can contain only one child element."), page,
                       ContrastColor(GetBackgroundColor()), GetDefaultFont(), 0, 2, 2, true, nullptr);
    const int border = GetLayoutBorderSize();
    if (border > 0)
        DrawNestedFrames(&dc, page, GetLayoutBorderColor(), false, border);
}

void DvLayoutTab::resizeEvent(QResizeEvent* event) {
    IDvTab2::resizeEvent(event);
    if (m_pRoot)
        m_pRoot->UpdatePlacement();
}

void DvLayoutTab::OnTabKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    // The copy shortcut ends here, and other keys go on to OnKeyDown.
    if (key == 67 && IsCtrlKeyDown()) {
        CopyWindowPictureToClipboard(this, false);
        return;
    }
    OnKeyDown(key, repeat, flags);
}

void DvLayoutTab::OnTabKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    OnKeyUp(key, repeat, flags);
}

// ======== Making the tabs ========

CTab* CreateDvTab(const QString& path, CGraphPane* owner, QString& error) {
    if (!FileExists(path))
        return nullptr;
    // Taken before the file is read: a file written meanwhile is read again by LoadFile.
    SYSTEMTIME fileTime;
    const bool timed = GetFileWriteSystemTime(path, fileTime);
    const qint64 fileSize = QFileInfo(path).size();
    Json::Value root;
    if (!ReadLayoutDocument(path, root, error))
        return nullptr;
    if (StringMember(root, dvkey::kType) != QLatin1String("layout")) {
        error = QStringLiteral("Unknown Data Viewer tab");
        return nullptr;
    }
    QString name = StringMember(root, dvkey::kName);
    if (name.isEmpty())
        name = QStringLiteral("Layout");
    if (!owner)
        return nullptr;
    auto* tab = new DvLayoutTab(name, owner);
    // Without a write time LoadFile couldn't tell whether the parse is still current, so it isn't
    // kept and the file is read again.
    if (timed)
        tab->KeepParsedLayout(path, fileTime, fileSize, std::move(root));
    return tab;
}

void RegisterDataViewerPages() {
    SetLayoutPageFactory(
        [](const QString& path, CGraphPane* pane, QString& error) { return CreateDvTab(path, pane, error); });
}

// Lets a widget open the tab's menu. On false the event is untouched and stays with the caller.
// The position is mapped before the menu opens, and neither window nor event is used after it,
// because the menu's reload discards the widget that was pressed.
bool ForwardRightPressToTab(DVObject* element, QWidget* window, QMouseEvent* event) {
    auto* tab = element ? dynamic_cast<IDvTab2*>(element->GetRoot()) : nullptr;
    if (!tab)
        return false;
    event->accept();
    const QPoint point = window->mapTo(tab, event->position().toPoint());
    tab->OnRButtonDown(platform::ui::POINT{point.x(), point.y()});
    return true;
}
