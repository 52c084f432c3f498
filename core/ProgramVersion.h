#pragma once

#include <QString>

// The four parts of the programs' file version.
struct ProgramFileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

ProgramFileVersion GetProgramFileVersion();

// The number the database stores for the program version that wrote it:
// major*1000000 + minor*10000 + build*100 + revision.
int GetProgramVersionNumber();

// FormatVersionNumber(GetProgramVersionNumber()).
QString GetProgramVersionText();

// "minor.build.revision" while the major part is 0, else "major.minor.build.revision"; the
// parts are taken from the packed number by truncating division, unchecked.
QString FormatVersionNumber(int number);
// A text of exactly four "."-separated parts, each 0 to 99, packed; -1 for anything else.
int ParseVersionNumber(const QString& text);
