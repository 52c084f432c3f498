#pragma once

#include "platform/ui/Wnd.h"

#include <QWidget>

class CInstrument;
class CProjectList;
class CVSplitWnd;
class IProjectContentWindow;

// The right pane while not exactly one project is selected: the window colour and nothing else.
class CEmptyContentWnd : public platform::ui::Wnd<QWidget> {
public:
    explicit CEmptyContentWnd(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fills the instrument window below its toolbar: the project list on the left, the selected
// project's content (or the empty pane) on the right.
class CProjectsWnd : public platform::ui::Wnd<QWidget> {
public:
    CProjectsWnd(CInstrument* instrument, QWidget* parent = nullptr);
    ~CProjectsWnd() override;

    CProjectList* GetProjectList() const { return m_list; }
    CInstrument* GetInstrument() const { return m_instrument; }
    CVSplitWnd* GetSplitWnd() const { return m_split; }
    CEmptyContentWnd* GetEmptyContentWnd() const { return m_empty; }

    // Shows the content window in the right pane; null (or a window that is no widget) shows the
    // empty pane.
    void ShowContentWindow(IProjectContentWindow* content);
    bool IsShowing(const IProjectContentWindow* content) const;
    // The content window in the right pane, null for the empty pane.
    IProjectContentWindow* GetShownContentWindow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CInstrument* m_instrument; // not owned
    CProjectList* m_list;
    CEmptyContentWnd* m_empty;
    CVSplitWnd* m_split;
};
