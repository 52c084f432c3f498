#pragma once

#include "graphs/tabs/Tab.h"

#include <QString>

class CGraphPane;
class HTMLEditor;
class QPrinter;

// A report page of the graph pane: one report view over the whole page, to which every
// report given to the page is added, each on a sheet of its own when printed.
class HTMLTab : public CTab {
public:
    HTMLTab(const QString& title, CGraphPane* pane);
    ~HTMLTab() override;

    bool IsHtmlPage() override { return true; }
    // The tab menu's Clear: the empty page again.
    void RemoveAllWindows() override;
    // The tab menu's Print.
    bool PrintSelf() override { return Print(); }
    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override;
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override;

    // The fragment at the end of the page, after the separator when the page holds one already.
    bool AddReport(const QString& html);
    bool AppendReport(const QString& html) { return AddReport(html); }
    void ResetPage();
    // False without a view, while a page is loading, or when no printer was chosen; with no
    // printer given the print dialog's.
    bool Print(QPrinter* printer = nullptr);

    HTMLEditor* GetEditor() const { return m_pEditor; }

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    HTMLEditor* m_pEditor = nullptr; // a child widget
};

// Makes the graph pane's report pages HTMLTab pages.
void RegisterHtmlTabFactory();
