#pragma once

#include "graphs/windows/GraphWnd_Empty.h"

#include <QPlainTextEdit>

class CDataCell;
class GraphWnd_Txt;

// The edit control of the text window: plain text, since the cell holds UTF-16 code units.
class CTxtREdit : public QPlainTextEdit {
public:
    explicit CTxtREdit(GraphWnd_Txt* owner);

protected:
    // Every key is the control's own: the main frame's shortcuts never see it.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    GraphWnd_Txt* m_pOwner;
};

// The text of a text note cell, edited in the window and stored in the cell's first binary
// item when the window closes. Without exactly one text cell the control is read-only and
// nothing is stored.
class GraphWnd_Txt : public GraphWnd_Empty {
public:
    static constexpr int kBorder = 10;

    GraphWnd_Txt(GraphParams* params, I_Db* db);
    // Stores the text when no close or destroy did.
    ~GraphWnd_Txt() override;

    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override { return cell && cell == m_pCell; }
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    void OnSetFocus() override;
    // The control's text into the target, on the window's white.
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    CTxtREdit& GetEdit() { return m_Edit; }
    CDataCell* GetCell() const { return m_pCell; }

protected:
    int OnCreate() override;
    // A close by the user stores the text; a failed store keeps the window open with it.
    bool CanClose() override;
    // A window destroyed without a close stores here.
    void OnDestroy() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text into the first item (a new one when the cell has none); true when stored or
    // when there is nothing to store. A failure is shown with the cell's path.
    bool StoreText();

    CTxtREdit m_Edit;
    CDataCell* m_pCell = nullptr;
    bool m_bStored = false;
};
