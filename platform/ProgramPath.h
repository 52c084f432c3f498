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

// --- Test hook ---
// Tests put the files that programs find in their own folder into a temporary folder:
// GetProgramFolder answers that folder from now on (GetProgramPath stays the real one). An
// empty text restores the real folder.
void SetProgramFolderForTesting(const QString& folder);

} // namespace platform
