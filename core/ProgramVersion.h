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

// "major.minor.build.revision".
QString GetProgramVersionText();
