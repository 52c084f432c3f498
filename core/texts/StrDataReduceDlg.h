/*
 * Holds the wording of the data reduction dialogs and of the test prompts in one macro list. The
 * class body expands the list into members, and the constructor expands it again to add the same
 * entries to the section, so no entry can exist in one place and be missing in the other. The
 * macro has to stay defined after the class, because the source file still needs it. The remark
 * between the entries uses the block form for a reason: a line remark ending in a backslash would
 * run on into the entries below and remove them.
 */
#pragma once

#include "core/StrSection.h"

// "DataReduceDlg": the texts of the data reduction dialogs, in the order of the language file.
// clang-format off
#define STRDATAREDUCEDLG_TEXTS(X)                                                                            \
    X(DlgCaption, "Data Reduction")                                                                          \
    X(ReduceDataOlderThanDays, "Reduce data older than [days]")                                              \
    X(ReduceIntervalHours, "Reduced data interval [hours]")                                                  \
    X(WrongParameterFmt, "Wrong parameter '%s' - '%s'")                                                      \
    X(WhichDataRed, "Data selection")                                                                        \
    X(AfterDate, "Before the date")                                                                          \
    X(ReducIntSize, "The reduction interval")                                                                \
    X(StatShort, "Static (short time reduction)")                                                            \
    X(StatLong, "Static (long time reduction)")                                                              \
    X(DynShort, "Dynamic (short time reduction)")                                                            \
    X(DynLong, "Dynamic (long time reduction)")                                                              \
    X(OlderThan, "Reduce data older than")                                                                   \
    X(MinTimeInt, "Time interval")                                                                           \
    X(SignifChange, "Relative significant change")                                                           \
    X(OtherParameters, "Other parameters")                                                                   \
    X(ReduceInterval, "Reduction interval")                                                                  \
    X(ReduceMaxTime, "Maximum reduction time")                                                               \
    X(ShrinkAfterReduction, "Shrink DB after reduction")                                                     \
    X(MovingParamsIntoDB, "Data reduction parameters were moved into database. From now on the parameters from config file are not used.") \
    X(ApplyTo, "Apply to..")                                                                                 \
    X(ApplyToDesc, "Select which tree items from the database to apply the reduction to.")                   \
    X(SelTreeIt, "Selected tree items")                                                                      \
    X(WholeDb, "Whole database")                                                                             \
    X(Msg_RedThnErr, "Value of \"%s - %s\" parameter must be lower than \"%s - %s\"")                        \
    X(Hlp_TimeFmt, "Example: 1M3D5h (one month, three days and 5 hour)\n\nY - years\nM - months\nD - days\nh - hours\nm - minutes\ns - seconds") \
    X(MsgRedcDltDt, "This action will permanently delete data that match the specified reduction parameters. Once completed, the data cannot be recovered.\n\nWe strongly recommend creating a backup of your data before proceeding.\n\nDo you really want to continue?") \
    X(MsgReqMoreThanDay, "The entered time period must be longer than one day (1D). Please enter the values to meet this requirement.") \
    X(ReduceAction, "Reduce")                                                                                \
    X(MsgNothingTicked, "No data selection is ticked: there is nothing to reduce.")                          \
    /* Prompts of the reduction and averaging tests */                                                       \
    X(Test_Value, "Value")                                                                                   \
    X(Test_Step, "Step?")                                                                                    \
    X(Test_Keep, "Keep?")                                                                                    \
    X(Test_KeepPercent, "Keep percent?")                                                                     \
    X(Test_KeepRelChange, "Keep rel. change?")                                                               \
    X(Test_AbsBase, "abs from 0=intThld, 1=max?")                                                            \
    X(Test_Range, "range from 0=70-95, 1= >90?")                                                             \
    X(Test_CannotDeleteFileFmt, "Could not delete file %s.")                                                 \
    X(Test_CannotWriteFileFmt, "Could not write file %s.")
// clang-format on

class strDataReduceDlg : public CStrSection {
public:
    // The body adds the entries itself, without a helper method. It runs after the base section
    // and all members have been constructed, so each member exists by the time its entry is added.
    strDataReduceDlg();

    // Placeholders are filled by the code that shows a text, which fixes their number, order and
    // type. Msg_RedThnErr takes four strings: A, B, C and D give "A - B" must be lower than "C -
    // D". The name is no guide, since this one lacks Fmt while Hlp_TimeFmt has it and takes
    // nothing. Letter case counts in Hlp_TimeFmt: M is months and m is minutes, so 1M3D5h is one
    // month, three days and five hours. Test_AbsBase and Test_Range spell out the answers 0 and 1,
    // so they change together with the code that reads the answer.
    STRDATAREDUCEDLG_TEXTS(ORVEX_STR_MEMBER)
};

// The instance shared by the whole program, built during static initialisation. The language does
// not fix the order between source files, so the constructor of another global object must not
// read texts from it.
extern strDataReduceDlg g_strDataReduceDlg;
