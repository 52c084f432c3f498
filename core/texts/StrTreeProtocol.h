#pragma once

#include "core/StrSection.h"

// "strTreePage ": texts of the protocol page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_PROTOCOL_TEXTS(X) \
    X(OverwritePageFmt, "Overwrite Page '%s'?") \
    X(DeletePageFmtPrompt, "Delete Page '%s' ?") \
    X(EditPageName, "Edit Page Name") \
    X(EditTemplatePageName, "Edit Template Name") \
    X(TemplateOrReport, "Type") \
    X(Template, "Template") \
    X(Report, "Report") \
    X(Plot, "Plot") \
    X(OpenOnStartup_Desc, "X = Open on start") \
    X(OpenOnStartup_ListShortcut, "X")
// clang-format on

class strTreeProtocol : public CStrSection {
public:
    strTreeProtocol();

    STR_TREE_PROTOCOL_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTreeProtocol g_strTreeProtocol;
