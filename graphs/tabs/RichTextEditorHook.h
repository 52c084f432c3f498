#pragma once

#include <QString>

#include <functional>

class QWidget;

// The rich-text editor the text boxes open: it edits the RTF in place and answers true on OK.
// bodyPoints: the size, on the scale of the text's own sizes, at which the box lays out text
// without a size. The editor lives above the graphs, so the program registers it at start-up.
using RichTextEditor = std::function<bool(QString& rtf, double bodyPoints, QWidget* parent)>;

// An empty function removes the editor.
void SetRichTextEditor(RichTextEditor editor);
// The registered editor; empty when none is.
const RichTextEditor& GetRichTextEditor();
