#pragma once

#include <QString>

#include <functional>

class CGraphPane;
class CTab;

// The pages other subsystems supply are made through creators they register at start-up.
// Without one: no notes page, no HTML page (null), no layout page (an empty error).
using NotesPageFactory = std::function<CTab*(CGraphPane* pane)>;
using HtmlPageFactory = std::function<CTab*(const QString& title, CGraphPane* pane)>;
// Null with the error text (empty: nothing to show) when the layout cannot be made.
using LayoutPageFactory = std::function<CTab*(const QString& layoutName, CGraphPane* pane, QString& error)>;

void SetNotesPageFactory(NotesPageFactory factory);
void SetHtmlPageFactory(HtmlPageFactory factory);
void SetLayoutPageFactory(LayoutPageFactory factory);

CTab* MakeNotesPage(CGraphPane* pane);
CTab* MakeHtmlPage(const QString& title, CGraphPane* pane);
CTab* MakeLayoutPage(const QString& layoutName, CGraphPane* pane, QString& error);
