#pragma once

#include "core/StrSection.h"

// "strSyncDlg": texts of the tree synchronisation dialog, in the order of the language file.
// clang-format off
#define STR_SYNC_DLG_TEXTS(X) \
    X(Caption, "Synchronize Trees") \
    X(CompareBtn, "Compare") \
    X(SynchronizeBtn, "Synchronize") \
    X(SourceTree, "Source Tree") \
    X(DestTree, "Destination Tree") \
    X(Count, "Count") \
    X(Selected, "Selected") \
    X(Err_ConnectTreeFmt, "Can't open tree %s") \
    X(Msg_NoDatForSync, "No data to synchronization found!") \
    X(Msg_SyncRes, "%d data cells were synchronized.") \
    X(Msg_SyncRes1, "1 data cell was synchronized.")
// clang-format on

class strSyncDlg : public CStrSection {
public:
    strSyncDlg();

    STR_SYNC_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strSyncDlg g_strSyncDlg;
