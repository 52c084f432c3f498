#pragma once

#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace platform::ui {

// The common buttons of a task dialog; they combine.
enum TaskDialogCommonButtons : uint32_t {
    TDCBF_OK_BUTTON = 0x01,
    TDCBF_YES_BUTTON = 0x02,
    TDCBF_NO_BUTTON = 0x04,
    TDCBF_CANCEL_BUTTON = 0x08,
    TDCBF_RETRY_BUTTON = 0x10,
    TDCBF_CLOSE_BUTTON = 0x20,
};

// The answer of the Close button (the other buttons answer as the message box does).
inline constexpr int IDCLOSE = 8;

// A modal question richer than the message box: a title, a main instruction, a content text,
// an icon, common buttons, command links that answer their own ids, and a verification check
// box whose state comes back with every answer. Cancel, Esc and the close box answer
// IDCANCEL.
//
// The widgets carry object names, so that tests find them: the main instruction
// "MainInstruction", the content "Content", the check box "Verification", a command link its
// id, a common button its answer's id; the dialog itself is "TaskDialog" and its window title
// is the title.
class TaskDialog : public QDialog {
public:
    explicit TaskDialog(QWidget* parent = nullptr);
    ~TaskDialog() override;

    // Task dialogs exist in this build.
    static bool IsSupported() { return true; }

    void SetWindowTitle(const QString& title) { m_strTitle = title; }
    void SetMainInstruction(const QString& text) { m_strMainInstruction = text; }
    void SetContent(const QString& text) { m_strContent = text; }
    // An MB_ICON* value.
    void SetMainIcon(uint32_t icon) { m_nIcon = icon; }
    // TDCBF_* flags.
    void SetCommonButtons(uint32_t buttons) { m_nCommonButtons = buttons; }
    // A command link answers its id; the note is its second line.
    void AddCommandLink(int id, const QString& text, const QString& note = {});
    // The answer whose button has the focus first (0: the first button).
    void SetDefaultCommand(int id) { m_nDefault = id; }
    void SetVerificationText(const QString& text) { m_strVerification = text; }
    void SetVerificationChecked(bool checked) { m_bVerificationChecked = checked; }
    // The check box's state as the dialog was left.
    bool GetVerificationChecked() const { return m_bVerificationChecked; }

    // Builds the widgets and runs the dialog: the chosen id, IDCANCEL when it was cancelled.
    int DoModal();

protected:
    void reject() override;

private:
    void Build();
    void Answer(int id);

    QString m_strTitle;
    QString m_strMainInstruction;
    QString m_strContent;
    QString m_strVerification;
    uint32_t m_nIcon = MB_ICONNONE;
    uint32_t m_nCommonButtons = TDCBF_OK_BUTTON;
    int m_nDefault = 0;
    bool m_bVerificationChecked = false;
    struct Link {
        int id;
        QString text;
        QString note;
    };
    std::vector<Link> m_Links;
    QCheckBox* m_pVerification = nullptr;
    int m_nAnswer = IDCANCEL;
    bool m_bBuilt = false;
};

} // namespace platform::ui
