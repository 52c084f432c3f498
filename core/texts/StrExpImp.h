/*
 * Keeps the texts of exporting, importing, converting and deleting data in one macro list of name
 * and text pairs, and builds a class from it. The list is expanded twice, with ORVEX_STR_MEMBER in
 * the class body and with ORVEX_STR_ADD in AddTexts(), so a name and its text are written in one
 * place and the two expansions cannot drift apart. Control runs from the constructor into
 * AddTexts(); after that the object serves as a set of named texts. Several texts are patterns
 * with %s and %d, and code that fills them depends on the number, type and order of those marks.
 */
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
    X(DifCsvFolder, "CSV folder")                                                                            \
    /* DIF import: configuration file and results */                                                        \
    X(Dif_IniNotFound, "Ini file not found")                                                                 \
    X(Dif_DeleteAfterImportOn, "Deleting of imported data is on")                                            \
    X(Dif_NoUsableSection, "The configuration file has no usable section...")                                \
    X(Dif_SectionNoTypeFmt, "Section [%s]: type not found")                                                  \
    X(Dif_SectionCsvFormatFmt, "Section [%s]: csvformat must be 1 or 2")                                     \
    X(Dif_SectionUnitFmt, "Section [%s]: unit must be 'g'/'mg'/'mms'/'mm'/'um'")                             \
    X(Dif_SectionTimeNoYFmt, "Section [%s] time: y not found")                                               \
    X(Dif_SectionSpecNoYFmt, "Section [%s] spec: y not found")                                               \
    X(Dif_SectionSpecNoXFmt, "Section [%s] spec: x or dx_hz not found")                                      \
    X(Dif_SectionNoWindowFmt, "Section [%s] spec: window not set ('hanning'/'rectangular'), using hanning")  \
    X(Dif_SectionBadOffsetFmt, "Section [%s] spec: cancel offset value '%s' not allowed (only true/false), set to false") \
    X(Dif_SectionNoDetectFmt, "Section [%s] spec: detect not set ('rms'/'0-p'/'p-p'), using rms")            \
    X(Dif_ReadingConfig, "Reading the configuration file")                                                   \
    X(Dif_SectionFmt, "Section: %s")                                                                         \
    X(Dif_OtherUnitFmt, "[%s] - the unit of the data cell [%s] differs from the configuration's [%s]")      \
    X(Dif_FileDeletedFmt, "File deleted: %s")                                                                \
    X(Dif_FileNotDeletedFmt, "File %s could not be deleted")                                                 \
    X(Dif_SpecCellNotFoundFmt, "[%s] - spectrum data cell with id %d not found")                             \
    X(Dif_TimeCellNotFoundFmt, "[%s] - time data cell with id %d not found")                                 \
    X(Dif_CellNotSpectrumFmt, "[%s] - the data cell is not of the spectrum type (%d)")                       \
    X(Dif_CellNotTimeFmt, "[%s] - the data cell is not of the time record type (%d)")                        \
    X(Dif_CannotCreateCellFmt, "[%s] - cannot create the data cell")                                         \
    X(Dif_CannotReadFileFmt, "[%s] - cannot read file %s")                                                   \
    X(Dif_NoRecordsFmt, "[%s] - file %s holds 0 records")                                                    \
    X(Dif_TimeStored, "[%s] - time record stored %s")                                                          \
    X(Dif_TimeNotStored, "[%s] - the time record could not be stored!!! %s")                                   \
    X(Dif_CannotCombineFmt, "[%s] - could not combine files %s and %s")                                      \
    X(Dif_RowCountsDifferFmt, "[%s] - files %s and %s have different row counts (combined by date)")         \
    X(Dif_SpecNoXNorDxFmt, "[%s] - spec has neither x nor dx")                                               \
    X(Dif_SpecStored, "[%s] - spectrum stored %s")                                                             \
    X(Dif_SpecNotStored, "[%s] - the spectrum could not be stored!!! %s")                                     \
    X(Dif_IdNotKeptFmt, "[%s] - the id %d of the new data cell could not be written to the configuration file: the next run creates another data cell") \
    /* Import of stock counts from CSV */                                                                   \
    X(CsvCnt_CannotOpenFile, "Cannot open the file!")                                                        \
    X(CsvCnt_CellNotFound, "Cell not found")                                                                 \
    X(CsvCnt_NoValidCellsFmt, "No valid data cells were found \r\n\r\n %s")                                  \
    X(CsvCnt_SomeCellsNotFoundFmt, "Some cells were not found - \r\n\r\n %s")                                \
    X(CsvCnt_ImportedDataTime, "Time of the imported data")                                                  \
    X(CsvCnt_CannotReadCellFmt, "Cannot read the data of data cell %s")                                      \
    X(CsvCnt_CannotSubtractEmptyFmt, "Cannot subtract in the empty data cell %s")                            \
    X(CsvCnt_NegativeCountFmt, "Negative item count? %s - %d (%d)")                                          \
    X(CsvCnt_SaveErrorFmt, "Error saving %s - %d")                                                           \
    /* Spectrum creation, trend generation and image export */                                               \
    X(CreateSpec_NotMultipleFmt, "The step between the spectrum lines is %s Hz. Frequency %s Hz is not a multiple of the step. Use the nearest frequency on the step?") \
    X(GenTrend_WrongId, "Error: the list of records holds a wrong ID!")                                      \
    X(GenTrend_DeleteFailed, "Error: an unexpected error occurred while deleting!")                          \
    X(ImageExportError, "An error occurred while exporting the images..")                                     \
    /* The database window's CSV export: what it left out */                                                   \
    X(CsvExp_NotWritten, "Not exported whole, their files could not be written:")                             \
    X(CsvExp_NotRead, "Not exported, their data could not be read:")                                          \
    X(CsvExp_NotWholeBusy, "The export is incomplete: another workstation is using the data. Try again.")     \
    X(CsvExp_StoppedLost, "The export stopped: the connection to the server was lost. What was exported before it stays.")
// clang-format on

class strExpImp : public CStrSection {
public:
    // The base class gets the section name "ExpImp" first, then the members that the list declares
    // are constructed, and last the constructor body calls AddTexts(). C++ fixes that order, and
    // it is what lets AddTexts() work on finished members; registering them from the base class
    // constructor would touch members that do not exist yet. The section string is written apart
    // from the class name, so renaming strExpImp in the code leaves the section "ExpImp" as it is.
    strExpImp();

    // A pattern is not always marked by its name. The names ending in Fmt carry marks, but so do
    // msgWBCreatCellRec, msgDelSelRec, Dif_TimeStored, Dif_TimeNotStored, Dif_SpecStored and
    // Dif_SpecNotStored, so look at the text before using a member. Marks are filled from left to
    // right: Dif_OtherUnitFmt with S1, g and mms reads "[S1] - the unit of the data cell [g]
    // differs from the configuration's [mms]", and swapping the last two values would turn the
    // statement round. CsvCnt_NegativeCountFmt takes a text and then two integers: P1, -3 and 5
    // give "Negative item count? P1 - -3 (5)".
    STR_EXP_IMP_TEXTS(ORVEX_STR_MEMBER)

private:
    // Expands the list into one ORVEX_STR_ADD use per entry, in list order. Each line of the list
    // but the last ends in a backslash, so an entry added at the end also needs a backslash on the
    // line before it, or the macro stops there. The group headings inside the list have to stay
    // block comments: the compiler joins continued lines before it removes comments, so a heading
    // with two slashes would swallow the entries after it. Commas inside the quoted texts are
    // harmless, because a string literal counts as one macro argument.
    void AddTexts();
};

// StrExpImp.cpp defines this object, so including the header makes no further copies. It is
// constructed during static initialization, and C++ does not fix that order between source files:
// a global object elsewhere must not read a text in its own constructor, as it could find this one
// not yet built. Some texts also state what happens to a missing or bad setting:
// Dif_SectionNoWindowFmt names hanning, Dif_SectionNoDetectFmt names rms and
// Dif_SectionBadOffsetFmt names false. If such a fallback changes in the import, the text has to
// change with it.
extern strExpImp g_strExpImp;
