#pragma once

#include "platform/ui/Dialog.h"

#include <QString>
#include <QTextCharFormat>

class QComboBox;
class QFont;
class QTextEdit;
class QToolBar;

// The RTF of a rich-text box travels in an ordinary string, one byte a character.
// In: the low 8 bits of each character are the RTF's bytes; a text that does not start with
// "{\rtf" is loaded as plain text.
void StreamRtfIn(QTextEdit* edit, const QString& text);
// Out: the whole content as RTF, its (ASCII) bytes turned into characters through the ANSI
// code page.
void StreamRtfOut(QTextEdit* edit, QString& text);

// "Edit text": a rich edit under a toolbar of bold, italic, underline and strikeout
// switches, a size list and the font dialog. OK stores the edited RTF in the caller's
// string; Cancel leaves it.
class CEditMyRichEdit : public platform::ui::Dialog {
public:
    static constexpr int IDC_RICH_EDIT = 1238;
    static constexpr int ID_BOLD = 33366;
    static constexpr int ID_ITALIC = 33365;
    static constexpr int ID_UNDERLINE = 33367;
    static constexpr int ID_STRIKEOUT = 33368;
    static constexpr int ID_FONT_SIZE = 33996;
    static constexpr int ID_FONT = 33369;
    static constexpr int ID_TOOLBAR = 59392;
    // The effect bits of a character format.
    static constexpr int CFE_BOLD = 1;
    static constexpr int CFE_ITALIC = 2;
    static constexpr int CFE_UNDERLINE = 4;
    static constexpr int CFE_STRIKEOUT = 8;

    // bodyPoints: the size, on the scale of the text's own sizes, at which the caller lays out
    // text without a size; 0 when it shows such text as the editor does, in the editor's font.
    // With a body size the editor shows that text at its font's height and every other size in
    // the same proportion to it as the caller lays it out.
    CEditMyRichEdit(QString* text, QWidget* parent = nullptr, double bodyPoints = 0);

    void ToggleCharEffect(int effect);
    void ApplyFontSize();
    // The size list shows the list's size of the text at the caret, the body size for text
    // without one. A size that is none of the list's numbers is shown with no entry selected,
    // so that nothing is applied by it.
    void ShowSizeAtCaret();
    // What the font dialog's OK applies: size and face, bold only for weight 700, italic,
    // underline and strikeout when chosen.
    void ApplyChosenFont(const QFont& font);

    QTextEdit* m_RichEdit = nullptr;
    QToolBar* m_ToolBar = nullptr;
    QComboBox* m_SizeList = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

private:
    void OnFont();
    void OnSizeChange();

    QString* m_pText;
    double m_BodyPoints;
};

// Makes the page text boxes edit their text in this dialog.
void InstallRichTextEditor();

// The selection's character format with the attributes that are the same over all of it
// (the caret's format when nothing is selected): the mask says which are.
struct UniformCharFormat {
    QTextCharFormat format;
    bool face = true, size = true, bold = true, italic = true, underline = true, strike = true, color = true;
};
UniformCharFormat GetSelectionCharFormat(const QTextEdit* edit);
