#pragma once

#include "core/StrSection.h"

// "strTimeIntervalExportDlg": texts of the time-interval export dialog, in the order of the language file.
// clang-format off
#define STR_TIME_INTERVAL_EXPORT_DLG_TEXTS(X) \
    X(Title, "Time Interval Export") \
    X(ExportFromTree, "Export From Tree:") \
    X(From, "From") \
    X(To, "To") \
    X(ExportedTreeName, "Exported Tree Name") \
    X(ExportedTreeLocation, "Exported Tree Location") \
    X(DeleteExportedData, "Delete Exported Data") \
    X(ExportSelectedItemsOnly, "Export selected items only") \
    X(ExportKeepEmptyCells, "Keep empty data cells") \
    X(ValuesWereNotFoundInDefinedInterval, "Values were not found in defined interval")
// clang-format on

class strTimeIntervalExportDlg : public CStrSection {
public:
    strTimeIntervalExportDlg();

    STR_TIME_INTERVAL_EXPORT_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strTimeIntervalExportDlg g_strTimeIntervalExportDlg;
