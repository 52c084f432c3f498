#pragma once

// The program's own folder (GetProgramFolder, GetModuleFolder) as a fresh folder of this test,
// so that files the programs keep there (service.ini ...) are not shared with a test running
// beside it. The real folder comes back with the object.
#include "platform/ProgramPath.h"
#include "support/TestSupport.h"

namespace testsupport {

class ScopedProgramFolder {
public:
    ScopedProgramFolder() { platform::SetProgramFolderForTesting(m_folder.path()); }
    ~ScopedProgramFolder() { platform::SetProgramFolderForTesting(QString()); }
    ScopedProgramFolder(const ScopedProgramFolder&) = delete;
    ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;
    QString path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
};

} // namespace testsupport
