#pragma once

#include "core/StrSection.h"

// Section "Tab": the tab control of the graph area of a database window.
// A member named "AddText" would hide CStrSection::AddText, so that key gets another member:
// XK(Member, "Key", "Default text").
// clang-format off
#define STR_TAB_TEXTS(X, XK)                                                                       \
    X(EditTabName, "Enter Plot Tab Name")                                                          \
    X(EditReportTabName, "Enter Report Tab Name")                                                  \
    X(FastView, "Preview")                                                                         \
    X(OnlineTab, "Current")                                                                        \
    X(TabExists, "Page with this name exists!")                                                    \
    X(TabFmt, "Report_%d")                                                                         \
    X(DefNamePlot, "Plot_%d")                                                                      \
    X(EndPageFmt, "End of report %d")                                                              \
    X(Close, "Close")                                                                              \
    X(CloseAll, "Close All")                                                                       \
    X(CloseAllReports, "Close All Reports")                                                        \
    X(PrintProtocol, "Print")                                                                      \
    X(ProtocolName, "Type View name")                                                              \
    X(SelTab, "Select new report type:")                                                           \
    X(TabType, "Report type")                                                                      \
    X(TabNote, "Notes")                                                                            \
    X(Protokol, "Report")                                                                          \
    X(Tab, "New tab")                                                                              \
    XK(AddTextBox, "AddText", "Add text box")                                                      \
    X(AddTime, "Add time box")                                                                     \
    X(Properties, "Properties")                                                                    \
    X(DCNFound, "Data cell not found")                                                             \
    X(ClearTab, "Clear")                                                                           \
    X(ProtocolTab, "Report")                                                                       \
    X(TemplateTabSign, "(T)")                                                                      \
    X(PageOpenedAlreadyFmt, "Page '%s' opened already.\nDo you want to close it?")                 \
    X(SavePageChangesFmt, "Do you want to save the changes to page '%s'?")                         \
    X(OpenKeptPagesFmt, "The program was ended while pages of database '%s' were not saved: %s.\n" \
                        "Do you want to open them again? No discards them.")
// clang-format on

#define STR_TAB_MEMBER_KEYED(member, key, text) QString member;

class strTab : public CStrSection {
public:
    strTab();

    STR_TAB_TEXTS(ORVEX_STR_MEMBER, STR_TAB_MEMBER_KEYED)

private:
    void AddTexts();
};

extern strTab g_strTab;
