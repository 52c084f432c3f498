#pragma once

#include <QString>

// The running program's file, read from /proc/self/exe so that it works before any
// Qt application object exists.
namespace platform {

// Full path of the running executable ("/opt/orvex/bin/Orvex").
QString GetProgramPath();
// Its folder, without a trailing separator ("/opt/orvex/bin").
QString GetProgramFolder();
// Its file name without folder and suffix ("Orvex").
QString GetProgramFileTitle();
// The suffix that executables carry on this platform (empty on Linux).
QString GetExecutableSuffix();

} // namespace platform
