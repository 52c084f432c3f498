#pragma once

#include "platform/ui/Wnd.h"

class CDataCell;
class CGraphTabCtrl;
class CTab;
class I_Db;
class IGraphHost;
class IGraphWnd;
class ITreeHost;
class Protocol;

// The pane of a database window that holds its graph pages: one tab control over the whole
// client area. The host is the database window's service interface.
class CGraphPane : public platform::ui::Wnd<QWidget> {
public:
    // The pane is created at once as a child of the parent and makes its tab control.
    CGraphPane(QWidget* parent, I_Db* db, IGraphHost* host);
    ~CGraphPane() override;

    CGraphTabCtrl* GetTabCtrl() const { return tabCtrl; }
    I_Db* GetDatabase() const { return database; }
    IGraphHost* GetHost() const { return host; }
    // The database tree of the pane's window, which the notes page asks; not owned, may be null.
    void SetTreeHost(ITreeHost* tree) { treeHost = tree; }
    ITreeHost* GetTreeHost() const { return treeHost; }
    CTab* GetActiveTab() const;
    void OpenStoredPages(Protocol* protocol);
    CTab* GetNotesPage() const;
    CTab* GetCurrentPage() const;
    CTab* GetCurrentValueTab() const { return GetCurrentPage(); }

    // Graphs of the active page.
    IGraphWnd* GetActiveGraph();
    void RemoveWindowsOfCellKeepView(CDataCell* cell);
    void FocusGraphsOfCell(CDataCell* cell);

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CGraphTabCtrl* tabCtrl = nullptr;
    I_Db* database = nullptr;
    IGraphHost* host = nullptr;
    ITreeHost* treeHost = nullptr;
};

// The typed pane of a database window's host (its widget's child), or null.
CGraphPane* FindGraphPane(IGraphHost* host);
