#pragma once

#include "core/StrSection.h"

// Section "DataViewer": the title and the commands of the Data Viewer.
// clang-format off
#define STR_DATA_VIEWER_TEXTS(X)       \
    X(DataViewer, "Data Viewer")       \
    X(OpenDB, "Open Database")         \
    X(OpenCtrlTab, "Open Control Tab") \
    X(OpenCfg, "Open Config.")         \
    X(OpenStyl, "Open Style")          \
    X(ReloadCfg, "Reload")             \
    X(Tab, "Tab")                      \
    X(Open, "Open")                    \
    X(OpenAll, "Open All")             \
    X(NoOpenerFmt, "No program could be started to open %s.")
// clang-format on

class strDataViewer : public CStrSection {
public:
    strDataViewer();

    STR_DATA_VIEWER_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strDataViewer g_strDataViewer;
