#pragma once

// cfg.ini and the settings the program keeps from it for the run, as the scope found them: the
// kept values are forgotten at both ends, so that a case reads the keys it writes, and the file
// is put back, so that the cases after it in the same process read none of them.
#include "core/ProgramFolders.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

namespace testsupport {

class ScopedCfgIni {
public:
    ScopedCfgIni() { ForgetKeptSettingsForTesting(); }
    ~ScopedCfgIni() { ForgetKeptSettingsForTesting(); }
    ScopedCfgIni(const ScopedCfgIni&) = delete;
    ScopedCfgIni& operator=(const ScopedCfgIni&) = delete;

private:
    ScopedFileRestore m_file{GetCfgIniPath()};
};

} // namespace testsupport
