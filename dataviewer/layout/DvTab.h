#pragma once

#include "dataviewer/layout/DVObject.h"
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/layout/DvGlobGraphSett.h"

#include "graphs/tabs/Tab.h"
#include "platform/WinTime.h"

#include <QPointer>
#include <QString>

#include <json/json.h>

#include <functional>
#include <memory>
#include <vector>

class CFont;
class CGraphPane;
class ITreeHost;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

// A page of the graph tab control that shows a dashboard described by a layout file: the file
// and its header, the version check, the refresh timer with hot reload and the context menu.
class IDvTab2 : public CTab, public DVICellGetter {
public:
    // The one layout version shown: the text 0.2.
    static constexpr int kLayoutVersion = 2;
    static constexpr uintptr_t kRefreshTimer = 1;

    // The page window over the tab control's page area, its refresh timer started.
    IDvTab2(const QString& name, CGraphPane* owner);
    ~IDvTab2() override;

    virtual bool BuildLayout(const Json::Value& root);
    virtual bool ClearLayout() { return false; }
    virtual void RefreshData() {}
    // After the load command opened it, the tab takes the keyboard focus.
    virtual bool KeepsFocusOnOpen() { return false; }
    virtual const CFont* GetDefaultFont() const { return m_pDefaultFont.get(); }
    virtual COLORREF GetBackgroundColor() const { return m_BackgroundColor; }

    // The saved pages reopen the tab by its path.
    bool LoadLayout(const QString& path) override;
    QString GetLayoutPath() override { return m_LayoutPath; }
    bool IsLayoutPage() override { return true; }

    // Reads the file (a file that does not parse counts as empty), its header, and builds the
    // dashboard when its version is the one shown.
    void LoadFile(const QString& path);
    // The document CreateDvTab parsed, which the first LoadFile of the same unchanged file
    // takes instead of parsing it again.
    void KeepParsedLayout(const QString& path, const SYSTEMTIME& fileTime, qint64 fileSize, Json::Value root);
    // LoadFile of the remembered path once the file parses; a missing file or one that does
    // not parse keeps the dashboard shown and tells why in a box.
    void Reload();
    // False, nothing changed, for a value that is no object.
    bool ReadHeader(const Json::Value& root);
    // Within the refresh that follows a load, which asked to repaint the whole page.
    bool IsInLoadRefresh() const { return m_InLoadRefresh; }
    // The background; false, with the version message drawn, when the version is not shown.
    bool PaintBackground(platform::ui::Dc* dc, const RECT& rect);
    // The context menu at the point (the tab's client coordinates).
    void OnRButtonDown(POINT point);
    void OpenStyleFile();

    // None for a cell let go by RemoveWindowsOfCell until the next rebuild.
    CDataCell* GetCellById(int32_t id) override;
    // A cell the dashboard names is about to go (or move): the dashboard is built again at once
    // without it, and again from the tree once the database's transaction is over.
    void RemoveWindowsOfCell(CDataCell* cell, bool keepView) override;
    // The database tree of the pane's window; null without one.
    ITreeHost* GetDbTree() const;
    ITreeHost* GetTabDatabaseTree() const { return GetDbTree(); }
    // The layout file's folder, ending with "/"; empty when it has none.
    QString GetLayoutFolder() const;

    const QString& GetTabName() const { return m_TabName; }
    int GetFileVersion() const { return m_FileVersion; }
    bool IsHotReload() const { return m_HotReload; }
    const SYSTEMTIME& GetFileTime() const { return m_FileTime; }
    const GlobGraphSett& GetGlobGraphSett() const { return m_GlobGraphSett; }
    bool IsMenuOpen() const { return m_MenuOpen; }

protected:
    void OnTimer(uintptr_t id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The keys as virtual-key codes; nothing here.
    virtual void OnTabKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual void OnTabKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    // The missing-file warning with the path.
    void WarnFileNotFound(const QString& path);
    void OpenInEditor(const QString& path);

private:
    // The header read and the dashboard built from the document, then refreshed.
    void ShowLayout(Json::Value document);
    // The telling of a failed reload, the hot reload held while it is up.
    void TellReloadFailure(const std::function<void()>& tell);

    QString m_TabName;
    int m_FileVersion = 0;
    bool m_HotReload = false;
    QString m_LayoutPath;
    SYSTEMTIME m_FileTime;
    COLORREF m_BackgroundColor = 0xFFFFFF;
    std::unique_ptr<CFont> m_pDefaultFont;
    GlobGraphSett m_GlobGraphSett;
    bool m_MenuOpen = false;
    bool m_InLoadRefresh = false;
    bool m_TellingFailure = false;
    struct ParsedLayout {
        QString path;
        SYSTEMTIME fileTime;
        qint64 fileSize = -1;
        Json::Value root;
    };
    std::unique_ptr<ParsedLayout> m_pParsed;
    // The document last shown, built again when a cell it names goes.
    Json::Value m_ShownRoot;
    // Compared only, never used: they may be gone already.
    std::vector<const CDataCell*> m_LetGoCells;
};

// The name the database window's commands use.
using IDatViewTab = IDvTab2;

// The Data Viewer tab and the top node of its dashboard, which owns the one root element.
class DvLayoutTab : public IDvTab2, public DVObject {
    DECLARE_MESSAGE_MAP()
public:
    // Posted by a widget whose switch was Ctrl+clicked: wParam is the new state.
    static constexpr uint32_t kMsgAutoScaleAll = 0x721;

    DvLayoutTab(const QString& name, CGraphPane* owner);
    ~DvLayoutTab() override;

    bool BuildLayout(const Json::Value& root) override;
    bool ClearLayout() override;
    void RefreshData() override;
    COLORREF GetBackgroundColor() const override { return GetLayoutBackgroundColor(); }
    virtual void SetAutoScaleForAll(bool on);

    // --- The top node ---
    QWidget* GetFirstWnd() override;
    QWidget* OwnWindow() override { return this; }
    int GetChildCount() const override { return 1; }
    DVObject* GetChild(int index) const override;
    void GetAreaRect(RECT& rect) override;
    bool GetChildRect(DVObject* child, RECT& rect) override;
    bool MoveTo(const RECT&) override { return true; }
    bool IsPageRepaintPending() const override { return IsInLoadRefresh(); }
    void ResolvePath(QString& path) override;
    const CFont* GetFont() const override;
    // Kept to the tick's end, or to the next turn of the event loop outside a tick, so that the
    // widgets of one row that grow together place their row once.
    void RequestRoom(DVObject* node) override;

    DVObject* GetRootElement() const { return m_pRoot.get(); }
    bool IsAlarmInTab() const { return m_AlarmInTab; }
    bool HasTooManyRoots() const { return m_TooManyRoots; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void OnTabKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnTabKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    intptr_t OnAutoScaleAll(uintptr_t wParam, intptr_t lParam);

private:
    // The root element's windows released now, the objects freed once the event loop is
    // back: a handler of one of them may still be running (a menu command, a timer tick).
    void DiscardRoot();
    // The root's rectangle: the tab's, or as high (wide) as the root's least height (width) and
    // moved by the scroll bar, which is shown beside (below) it then.
    RECT PlaceRoot();
    // Every requested widget that still lacks room gets it from its room giver, each giver
    // placed once and none inside another.
    void GiveRequestedRoom();

    std::unique_ptr<DVObject> m_pRoot;
    QScrollBar* m_pRootScroll = nullptr;
    QScrollBar* m_pRootScrollAcross = nullptr;
    bool m_AlarmInTab = true;
    bool m_TooManyRoots = false;
    std::vector<QPointer<QObject>> m_Discarded;
    std::vector<DVObject*> m_RoomRequests;
    bool m_InRefresh = false;
    bool m_RoomPosted = false;
};

// The tab of a layout file, empty (LoadFile fills it); null with the error text set for a file
// that does not parse or is of another type, null leaving it for a missing file or no owner.
CTab* CreateDvTab(const QString& path, CGraphPane* owner, QString& error);
inline CTab* CreateDvLayoutTab(const QString& path, CGraphPane* owner, QString& error) {
    return CreateDvTab(path, owner, error);
}
// The text "major.minor" as major * 100 + minor; false, out unchanged, for any other text.
bool ParseLayoutVersion(const QString& text, int& out);
// The graph tab control makes its layout pages through CreateDvTab from now on.
void RegisterDataViewerPages();

// A right press on an element's window goes to the tab's menu, at the point in the tab's
// coordinates; false when the element is on no tab.
bool ForwardRightPressToTab(DVObject* element, QWidget* window, QMouseEvent* event);
