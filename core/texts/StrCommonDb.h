/*
 * Keeps the texts about database conversion in one list that is expanded twice: the class body
 * turns it into members, and AddTexts adds the same entries to the section. A text is therefore
 * added or removed in the list alone, and both expansions keep the same order. MsgDbConvertIsDsbl
 * quotes the menu caption held by EnableDbConvert, so the two have to change together, also in a
 * translation.
 */
#pragma once

#include "core/StrSection.h"

// Section "CommonDb": allowing or forbidding the conversion of old databases to a newer format.
// clang-format off
#define STR_COMMON_DB_TEXTS(X)                                                                               \
    X(EnableDbConvert, "Enable DB Conversion")                                                               \
    X(MsgEnblDbConvDone, "Database conversion to a newer format has been ALLOWED.\nThis conversion can occur when the application is updated, when the application changes the database structure.") \
    X(DisableDbConvert, "Disable DB Conversion")                                                             \
    X(MsgDsbllDbConvDone, "Database conversion to a newer format has been DISABLED.\nThis conversion can occur when the application is updated, when the application changes the database structure.") \
    X(MsgDbConvertIsDsbl, "The database is in an older format. Conversion of the database to a newer format is disabled by user. \n\nYou can enable the conversion in Tree/Open Dialog/Mouse right click/Enable DB Conversion.")
// clang-format on

class strCommonDb : public CStrSection {
public:
    strCommonDb();

    STR_COMMON_DB_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strCommonDb g_strCommonDb;
