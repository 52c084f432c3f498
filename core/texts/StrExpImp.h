#pragma once

#include "core/StrSection.h"

// Section "ExpImp": CSV export and import, time to spectrum, trend generation, deleting, image files and
// moving data.
// clang-format off
#define STR_EXP_IMP_TEXTS(X)                                                                                 \
    X(ExportToCsv, "Export to CSV")                                                                          \
    X(ImportFromCsv, "Import from CSV")                                                                      \
    X(LastDateCnt, "Last (day/month/year..)")                                                                \
    X(LastRecCnt, "Last N readings")                                                                         \
    X(DateInt, "Date interval")                                                                              \
    X(TargetDir, "Target folder")                                                                            \
    X(TimeToSpec, "Convert Time to Spec")                                                                    \
    X(TimeToSpec_RequireOneTimeDataCell, "This function requires that exactly one time data cell be selected.") \
    X(PhaseUnit, "Phase Unit")                                                                               \
    X(FreqUnit, "Frequency Unit")                                                                            \
    X(TimeUnit, "Time Unit")                                                                                 \
    X(SpeedUnit, "Speed Unit")                                                                               \
    X(ValueUnit, "Value Unit")                                                                               \
    X(DatPostProc, "Data Postprocessing")                                                                    \
    X(AmplInt, "Amplitude Interval")                                                                         \
    X(SpdInt, "Speed Interval")                                                                              \
    X(MinAmplDiff, "Min. Amplitude Difference")                                                              \
    X(MinSpdDiff, "Min. Speed Difference")                                                                   \
    X(MinTimeDiff, "Min. Time Difference [hh:mm:ss]")                                                        \
    X(SaveTrend, "Save Trend")                                                                               \
    X(TrendPreview, "Trend Preview")                                                                         \
    X(InvlParam, "Invalid Parameter")                                                                        \
    X(DeleteData, "Delete Data")                                                                             \
    X(msgNoSelData, "Selected tree items do not contain data or do not suport export function")              \
    X(msgNoExpData, "Not found data for export")                                                             \
    X(msgNoSelType, "Please check data type static, dynamic or both")                                        \
    X(msgNoFndCorRec, "Not found corresponding records")                                                     \
    X(msgWBCreatCellRec, "Will be created wideband data cell with %s/%s records. \n\nDo you want to continue?") \
    X(msgSelAtLstOpt, "Please select at least one option")                                                   \
    X(msgDelSelRec, "%s readings from %s are matching the specified conditions. \n\nDo you want to delete them?") \
    X(msgNoSelDelAll, "No conditions are selected in the dialog. If you continue, you may delete all data. \n\n Do you wish to continue?") \
    X(msgMinGrtrMax, "the minimum is greater than the maximum")                                              \
    X(msgImgExpFailed, "Image export failed!")                                                               \
    X(DateCol, "Date Column")                                                                                \
    X(ValueCol, "Value Column")                                                                              \
    X(SpeedCol, "Speed Column")                                                                              \
    X(FrstLnOfDat, "First Line of Data")                                                                     \
    X(ImageFiles, "Image Files")                                                                             \
    X(MakeCopyKpSrc, "Make Copy (leaves the data in the source cells)")                                      \
    X(MoveData, "Move Data")                                                                                 \
    X(MovingData, "Moving Data")                                                                             \
    X(msgSelTwoTreeIt, "Select two tree items with the same structure. E.g. two measure points with the same data. cells (order and names are important).") \
    X(msgNotSameStruc, "Structure of selected items is not the same.")                                      \
    X(DifConfiguration, "Configuration")                                                                     \
    X(DifCsvFolder, "CSV folder")
// clang-format on

class strExpImp : public CStrSection {
public:
    strExpImp();

    STR_EXP_IMP_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strExpImp g_strExpImp;
