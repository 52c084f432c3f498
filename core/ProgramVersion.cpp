#include "core/ProgramVersion.h"

#include "core/NumericUtils.h"
#include "core/ProgramVersionConfig.h"

ProgramFileVersion GetProgramFileVersion() {
    return {ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH, ORVEX_VERSION_TWEAK};
}

int GetProgramVersionNumber() {
    const ProgramFileVersion v = GetProgramFileVersion();
    return PackVersionNumber(v.major, v.minor, v.build, v.revision);
}

QString GetProgramVersionText() {
    const ProgramFileVersion v = GetProgramFileVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.build).arg(v.revision);
}
