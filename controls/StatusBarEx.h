#pragma once

#include "platform/ui/Wnd.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// A status bar of panes addressed by key, each as wide as the widest text it was given
// + 10 pixels; the last pane does not stretch to the bar's end.
class CStatusBarEx : public platform::ui::Wnd<QWidget> {
public:
    explicit CStatusBarEx(QWidget* parent = nullptr);

    // Shows the text in the key's pane (case-sensitive), appending a pane for a new key;
    // the pane's index.
    int SetPaneText(const QString& key, const QString& text);

    int GetPaneCount() const { return int(m_panes.size()); }
    QString GetPaneText(int index) const { return m_panes.at(size_t(index)).text; }
    QString GetPaneKey(int index) const { return m_panes.at(size_t(index)).key; }
    int GetPaneWidth(int index) const { return m_panes.at(size_t(index)).width; }
    // The pane's right edge: its width and those of the panes before it.
    int GetPaneRight(int index) const;
    // The font's height + 8.
    int GetBarHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pane {
        QString key;
        QString text;
        int width = 0;
    };
    std::vector<Pane> m_panes;
};

// A window holding one content window and, optionally, a status bar along its bottom.
class CStatBarContnr : public platform::ui::Wnd<QWidget> {
public:
    CStatBarContnr();
    ~CStatBarContnr() override;

    // A child of the parent (id 1) over the content window (not owned, expected to be or to
    // become a child of the container), with a status bar (id 0) when asked. False without
    // a content window.
    bool Create(QWidget* content, bool withStatusBar, QWidget* parent);
    CStatusBarEx* GetStatusBar() const { return m_bar.get(); }
    QWidget* GetContent() const { return m_content.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
    std::unique_ptr<CStatusBarEx> m_bar;
};
