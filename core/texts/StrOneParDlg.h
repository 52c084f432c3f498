/*
 * Holds password and single-value messages as members of one global section. The list is expanded
 * once for the members and once in the constructor to register them, which keeps both in the same
 * order.
 */
#pragma once

#include "core/StrSection.h"

// "OneParamDlg": the texts of the new password dialog and the small one-value dialogs, in the order of the
// language file.
// clang-format off
#define STRONEPARDLG_TEXTS(X)                                                                                \
    X(Msg_PswdNotMatch, "Passwords do not match!")                                                           \
    X(Msg_PswdIsShort, "The password is too short. The minimum length is %d.")                               \
    X(Msg_PswdIsLong, "The password is too long. The maximum length is %d.")                                 \
    X(Msg_PswdEncrFld, "Password encryption failed!")                                                        \
    X(Msg_PswdBFillTb, "Please, enter the password in both text fileds.")                                    \
    X(Msg_PswdRlEmpt, "Both text fields are empty. do you wish to save the \"no password\" option?")         \
    X(Msg_TltMstPosNum, "The tolerance value must be a positive number.")                                    \
    X(Msg_ClNtFndInTlr, "It was not possible to set the GAP ref. in %d cells.\nNot including measurement with date within tolerance (%s, %ds).")
// clang-format on

class strOneParDlg : public CStrSection {
public:
    strOneParDlg();

    // Msg_ClNtFndInTlr takes an integer, a string and an integer, in that order. With 3, "noon"
    // and 60 it reads "in 3 cells" and ends with "(noon, 60s)". A reordered text would pair the
    // placeholders with the wrong arguments.
    STRONEPARDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strOneParDlg g_strOneParDlg;
