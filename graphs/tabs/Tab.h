#pragma once

#include "controls/DragDrop.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/TabWnd.h"
#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class CGraphPane;
class CGraphTabCtrl;
class CTabFrameWnd;
class GraphParams;
class I_Db;
class ICCursor;
class IGraphWnd;
class ProtocolItem;
class ProtocolTab;
class QScrollBar;

namespace platform::ui {
class Dc;
}

// The paper size in millimetres of a report format (2 A4, 3 A5, 4 Letter, 5 Legal); false for
// any other format.
bool GetPageSizeMm(int pageFormat, double& width, double& height);

// One page of the graph pane: a free surface holding graph windows and boxes, each kept at
// fractions of the page's content area. The base of the pages other subsystems supply.
class CTab : public platform::ui::Wnd<QWidget>,
             public IDragTarget,
             public IGraphTabPage,
             public ITabPageGeometry {
    DECLARE_MESSAGE_MAP()
public:
    using RECT = platform::ui::RECT;
    using POINT = platform::ui::POINT;
    using COLORREF = ::COLORREF;

    // Page formats.
    static constexpr int kFormatGraph = 1;
    static constexpr int kFormatA4 = 2;
    static constexpr int kFormatA5 = 3;
    static constexpr int kFormatLetter = 4;
    static constexpr int kFormatLegal = 5;
    // The colour of no dot.
    static constexpr COLORREF kNoColor = 0x1FFFFFF;
    // The page's own commands: the boxes added at the last right click.
    static constexpr int ID_ADD_TEXT_BOX = 33212;
    static constexpr int ID_ADD_TEXT_BOX_NEW = 33864;
    static constexpr int ID_ADD_TIME_BOX = 33213;
    // Layout constants.
    static constexpr int kRowHeight = 130;
    static constexpr int kScrollLine = 8;
    static constexpr uint64_t kRelayoutPauseMs = 100;

    // For the page classes of other subsystems, which create their window themselves.
    explicit CTab(const QString& title);
    // Both create the page window at once over the control's page area; the first takes its
    // format and paper pages from the description (1 and 1 without one).
    CTab(const QString& title, CGraphPane* pane, ProtocolTab* pageTemplate);
    CTab(const QString& title, CGraphPane* pane, int pageFormat);
    ~CTab() override;

    // ======== The page's virtual operations, in the order of its table ========
    virtual bool IsHtmlPage() { return false; }
    virtual bool IsSpecialPage() { return false; }
    virtual bool IsScratchPage() { return isScratchPage; }
    virtual void SetScratchPage(bool scratch) { isScratchPage = scratch; }
    virtual ProtocolTab* GetPageTemplate() { return pageTemplate.get(); }
    // Both scroll positions to 0.
    virtual void ResetScroll();
    // Removes and destroys every window of the page, then updates the tab colour.
    virtual void RemoveAllWindows();
    // What the fixed code calls on the pages of other subsystems; neutral here.
    virtual void ReloadNotes() {}
    // The page prints itself; false: the page is printed as a page of windows.
    virtual bool PrintSelf() { return false; }
    virtual bool LoadLayout(const QString& name) {
        (void)name;
        return false;
    }
    virtual QString GetLayoutPath() { return {}; }
    virtual bool IsLayoutPage() { return false; }

    // ======== Identity and the tab ========
    const QString& GetTitle() const { return title; }
    // The title through the control (the label follows it).
    void SetTitle(const QString& text);
    // The colour dot of this page's tab.
    void SetTabColor(COLORREF color);
    // The tab control, the page's parent.
    CGraphTabCtrl* GetParentWindow() const;
    CGraphPane* GetPane() const { return pane; }
    I_Db* GetDatabase() const;
    bool IsAutoCreatedTab() const;
    bool IsPlusTab() const;
    bool IsUserPage();
    bool IsTemplatePage() const { return isTemplatePage; }
    int GetPageFormat() const { return pageFormat; }
    int GetPageCount() const { return pageCount; }
    bool IsReportPage() const { return pageFormat >= kFormatA4 && pageFormat <= kFormatLegal; }
    const std::vector<ITabWnd*>& GetWindows() const { return windows; }
    POINT GetMenuPoint() const { return menuPoint; }
    COLORREF GetColorValue() const { return colorValue; }
    bool IsColorValid() const { return colorValid; }
    // The highest severity colour of the page's graph windows (kNoColor for none), without
    // touching the tab; UpdateTabColor also sets the tab's dot.
    void GetCommonSeverityColor(COLORREF& out);

    // ======== Geometry and layout ========
    // The paper size in millimetres for a report, else the content area in pixels.
    void GetPageSize(double& width, double& height);
    float GetPageAspect();
    void UpdateLayout();
    void UpdateScreenScroll();
    void HideScrollBars();
    void AddPage();
    void ArrangeCascade();
    void ArrangeTile();
    void ArrangeRows();
    void ArrangeColumns();
    // Every window of the list that is not in its normal shown state is shown normally.
    void RestoreWindows(const std::vector<ITabWnd*>& list);
    // A box of the rectangle's size where no window of the page lies: the rectangle itself when
    // it is free, else the first free place of the client area, row by row from its top left;
    // the rectangle where the area has no free place. The window left out does not count.
    RECT FreeBoxRect(const RECT& wanted, const ITabWnd* except = nullptr) const;
    bool AddTextBox(const RECT& rect, ProtocolItem* item);
    bool AddTextBoxNew(const RECT& rect, ProtocolItem* item);
    bool AddTimeBox(const RECT& rect, ProtocolItem* item);
    bool AddImageBox(const RECT& rect, ProtocolItem* item);
    void MoveWindowInZOrder(ITabWnd* window, int mode);
    void RaiseAllWindows();
    // The scroll position handlers: a scroll-bar code (SB_*) and the thumb position.
    void OnVScroll(int code, int position);
    void OnHScroll(int code, int position);

    // Appends a created window to the list (top of the z-order); the window is a child of
    // the page.
    void AppendWindow(ITabWnd* window);

    // ======== Stored pages ========
    void BuildFromTemplate();

    // ======== Graph windows ========
    // The factory: the window for the node's cells over the rectangle (page client
    // coordinates). On success the window took the node (params is empty) and out is set.
    bool CreateGraphWindow(const RECT& rect, std::unique_ptr<GraphParams>& params, IGraphWnd*& out);
    bool CreateGraphForCell(const RECT& rect, CDataCell* cell, IGraphWnd*& out);
    bool CreateGraphForCells(const RECT& rect, std::vector<CDataCell*> cells, IGraphWnd*& out);
    bool CreateActualValueWindow(const RECT& rect, CDataCell* cell, IGraphWnd*& out);

    // ======== Cells on the page ========
    uint32_t OnDragOver(const QString& format, const QByteArray& data, uint32_t keyState, POINT point);
    bool OnDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point);
    void ShowCells(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created);
    void ShowActualValues(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created);
    void RemoveAllWindowsInTransaction();
    IGraphWnd* GetFocusedGraph();
    IGraphWnd* GetFirstGraph();
    IGraphWnd* FindOnlyGraphOfCell(CDataCell* cell);
    // Appends every graph window of the page.
    void CollectGraphs(std::vector<IGraphWnd*>& out);
    void RebuildGraphs(int reload, int resetScales);
    void RebuildGraphsOfCell(CDataCell* cell);
    // Called before the cell is deleted or moved; a page that holds the cell otherwise than in
    // graph windows lets it go too.
    virtual void RemoveWindowsOfCell(CDataCell* cell, bool keepView);
    void InvalidateGraphs();
    void SyncTimeCursorToOthers(IGraphWnd* source, double x);
    void SetCursorValueInAll(double x);
    void SetCursorValueInOne(IGraphWnd* window, double x);
    void AlignCursors();
    void FocusNextWindow(ITabWnd* current);
    void FocusPreviousWindow(ITabWnd* current);
    void FocusNextFromFocused();
    // A window being destroyed leaves the list (its first occurrence); a graph window of the
    // preview page first has the tree forget its previewed cell.
    void OnWindowDestroyed(ITabWnd* window);
    // The preview's vertical scroll range (page: the client height, position 0); 0 hides
    // the bars.
    void SetPreviewScrollRange(int range);

    // ======== Printing ========
    // Draws paper page i of the page into the target rectangle.
    void PrintPage(platform::ui::Dc* dc, int index, const RECT& target);

    // ======== IGraphTabPage ========
    IGraphHost* GetOwnerWindow() override;
    void GetGraphWindows(std::vector<IGraphWnd*>& out) override {
        out.clear();
        CollectGraphs(out);
    }
    // The window leaves the list as OnWindowDestroyed says.
    void RemoveWindow(ITabWnd* window) override;
    void FocusNextWindow(IGraphWnd* from) override;
    void FocusPreviousWindow(IGraphWnd* from) override;
    void BringAllWindowsToTop() override { RaiseAllWindows(); }
    int SetCursorValueInOthers(IGraphWnd* source, double value) override;
    void SyncCursorToOthers(IGraphWnd* source, ICCursor* cursor) override;
    void UpdateTabColor() override;
    void MoveInZOrder(IGraphWnd* window, int mode) override;

    // ======== ITabPageGeometry ========
    void GetScrolledClientRect(RECT& rect) const override;
    // The same area in the page's own coordinates, in which its windows are created.
    void GetScrolledContentRect(RECT& rect) const;
    int GetHorzScrollPos() const override { return hScroll.position; }
    int GetVertScrollPos() const override { return vScroll.position; }
    void MoveWindowInZOrder(QWidget* window, int mode) override;

    // ======== IDragTarget ========
    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) override;

    // ======== Other names ========
    bool IsSummaryTab() { return IsScratchPage(); }
    bool IsReportTab() { return IsHtmlPage(); }
    void Clear() { RemoveAllWindows(); }
    void Relayout() { UpdateLayout(); }
    bool CreateCellGraph(const RECT& rect, CDataCell* cell, IGraphWnd*& out) {
        return CreateGraphForCell(rect, cell, out);
    }
    bool CreateMultiCellGraph(const RECT& rect, std::vector<CDataCell*> cells, IGraphWnd*& out) {
        return CreateGraphForCells(rect, std::move(cells), out);
    }
    void ShowCellGraphs(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created) {
        ShowCells(cells, created);
    }
    void ShowCurrentValues(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created) {
        ShowActualValues(cells, created);
    }
    IGraphWnd* GetActiveGraphWindow() { return GetFocusedGraph(); }
    IGraphWnd* GetFirstGraphWindow() { return GetFirstGraph(); }
    void ReloadGraphs(int reload, int resetScales) { RebuildGraphs(reload, resetScales); }
    void RemoveCellGraphs(CDataCell* cell, bool keepView) { RemoveWindowsOfCell(cell, keepView); }

    // The Windows scroll information of one bar, mirrored to its QScrollBar.
    struct ScrollState {
        int minimum = 0;
        int maximum = 0;
        int page = 0;
        int position = 0;
        bool shown = false;
    };
    const ScrollState& GetVertScroll() const { return vScroll; }
    const ScrollState& GetHorzScroll() const { return hScroll; }

protected:
    int OnCreate() override;
    bool OnCommand(int id, int code) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The command rows of the message map.
    void OnAddTextBox();
    void OnAddTextBoxNew();
    void OnAddTimeBox();
    // The page's window over the control's page area, for the two creating constructors.
    void CreatePageWindow();
    // The scroll information of a bar to its QScrollBar, and the bars placed on the client.
    void ApplyScrollState();
    // A bar's range and page (its position kept within them), shown or hidden.
    void SetScrollRange(bool vertical, int maximum, int page, bool show);
    // Both positions to the given ones; the content and its windows move by the difference.
    void ScrollTo(int horz, int vert);
    // The rows or the columns arrangement.
    void ArrangeInLine(bool rows);
    // Appends a new box to the list and raises it.
    bool AddBox(CTabFrameWnd* box);

    QString title;
    std::vector<ITabWnd*> windows;
    // A copy of the stored description the page was made from: the database's list may drop
    // the stored set while the page is open (a save over it, a delete).
    std::unique_ptr<ProtocolTab> pageTemplate;
    bool isTemplatePage = false;
    int pageFormat = kFormatGraph;
    int pageCount = 1;
    CGraphPane* pane = nullptr;
    bool isScratchPage = false;
    POINT menuPoint{-1, -1};
    std::vector<CDataCell*> actualCells;
    COLORREF colorValue = kNoColor;
    bool colorValid = false;
    // The relayout throttle: the last client rectangle seen and the one before, with ticks.
    RECT lastClient{};
    uint64_t lastClientTick = 0;
    RECT previousClient{};
    uint64_t previousClientTick = 0;
    ScrollState vScroll;
    ScrollState hScroll;
    QScrollBar* vBar = nullptr;
    QScrollBar* hBar = nullptr;

    friend class CGraphTabCtrl;
};
