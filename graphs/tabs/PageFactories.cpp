/*
 * Keeps one replaceable creator for each kind of page in a function-local static and calls it on
 * demand, so a page can be made here without its class being known.
 */
#include "graphs/tabs/PageFactories.h"

namespace {

// Built on first use, so a registration made during static initialisation still finds a
// constructed object.
NotesPageFactory& NotesFactory() {
    static NotesPageFactory factory;
    return factory;
}
HtmlPageFactory& HtmlFactory() {
    static HtmlPageFactory factory;
    return factory;
}
LayoutPageFactory& LayoutFactory() {
    static LayoutPageFactory factory;
    return factory;
}

} // namespace

void SetNotesPageFactory(NotesPageFactory factory) {
    NotesFactory() = std::move(factory);
}
void SetHtmlPageFactory(HtmlPageFactory factory) {
    HtmlFactory() = std::move(factory);
}
void SetLayoutPageFactory(LayoutPageFactory factory) {
    LayoutFactory() = std::move(factory);
}

CTab* MakeNotesPage(CGraphPane* pane) {
    return NotesFactory() ? NotesFactory()(pane) : nullptr;
}
CTab* MakeHtmlPage(const QString& title, CGraphPane* pane) {
    return HtmlFactory() ? HtmlFactory()(title, pane) : nullptr;
}
CTab* MakeLayoutPage(const QString& layoutName, CGraphPane* pane, QString& error) {
    // Cleared before the creator is looked up, so a missing creator cannot leave text from an
    // earlier call.
    error.clear();
    return LayoutFactory() ? LayoutFactory()(layoutName, pane, error) : nullptr;
}
