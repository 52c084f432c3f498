/*
 * Holds the one registered editor in a function-local static, built on first use.
 */
#include "graphs/tabs/RichTextEditorHook.h"

namespace {
RichTextEditor& Editor() {
    static RichTextEditor editor;
    return editor;
}
} // namespace

void SetRichTextEditor(RichTextEditor editor) {
    Editor() = std::move(editor);
}

const RichTextEditor& GetRichTextEditor() {
    return Editor();
}
