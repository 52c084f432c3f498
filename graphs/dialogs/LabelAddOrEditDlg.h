#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

#include <QPlainTextEdit>

#include <cstdint>

class CLabelAddOrEditDlg;
class CMovableLabel;

// A multi-line edit in which Enter confirms its dialog and Ctrl+Enter starts a new line, as a
// dialog's multi-line edit without "want return" behaves. Without a target dialog it is a plain
// edit.
class CEnterSendEdit : public platform::ui::Wnd<QPlainTextEdit> {
public:
    using Wnd<QPlainTextEdit>::Wnd;

    void SetTargetDialog(CLabelAddOrEditDlg* dialog) { m_pTarget = dialog; }
    CLabelAddOrEditDlg* GetTargetDialog() const { return m_pTarget; }

    // The text with its lines joined by CR LF.
    QString GetCrLfText() const;
    // Lines ended by CR LF show as lines.
    void SetCrLfText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CLabelAddOrEditDlg* m_pTarget = nullptr;
};

// The text of a graph label and whether it is linked to a value: for a new label at the cursor
// or for an existing label overlay.
class CLabelAddOrEditDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // A new label: the proposed text, linked.
    CLabelAddOrEditDlg(const QString& proposedText, QWidget* parent);
    // An existing label (may be null: an empty text, linked), opened over its graph window.
    CLabelAddOrEditDlg(const CMovableLabel* label, QWidget* graphWindow);

    // After OK: the text with CR LF between its lines, and 1 when linked to a value.
    const QString& GetText() const { return m_strText; }
    int32_t GetLink() const { return m_nLink; }
    const QString& GetTitle() const { return m_strTitle; }

    // Takes the edit's text and the check box and ends with OK; the edit's Enter runs it.
    void Confirm();

protected:
    bool OnInitDialog() override;
    void OnOK() override { Confirm(); }

private:
    void OnCancelButton() { OnCancel(); }

    CEnterSendEdit* m_pEdit = nullptr;
    QString m_strText;
    int32_t m_nLink = 1;
    QString m_strTitle;
};
