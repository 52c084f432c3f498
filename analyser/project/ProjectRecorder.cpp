/*
 * Loads and saves a recorder project and streams its sample data. Open reads the header file and
 * then the tail, and only a successful Open sets the isOpen flag that OpenData asks for; ReadData
 * then continues from the data stream's current position. SaveHeader needs only a folder and a
 * name, not an open project.
 */
#include "analyser/project/ProjectRecorder.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/AnalyserPaths.h"

namespace k220 {

namespace {

constexpr int32_t ResultProjectIsFile = 4;
constexpr int32_t ResultNotOpen = 13;
constexpr int32_t ResultNoName = 18;

} // namespace

ProjectRecorder::ProjectRecorder() {
    InitRecordHeader(header);
}

ProjectRecorder::~ProjectRecorder() {
    dataStream.Close();
}

void ProjectRecorder::Close() {
    dataStream.Close();
    isOpen = 0;
    folder.clear();
    name.clear();
}

int32_t ProjectRecorder::Open(const QString& projectFolder, const QString& projectName) {
    // Closing first means a failed Open leaves no earlier project open: folder and name stay empty
    // and isOpen stays 0 until the header has been read.
    Close();
    if (IsExistingFile(JoinPath(projectFolder, projectName)))
        return ResultProjectIsFile;
    const int32_t result = ReadRecordHeaderFile(projectFolder, projectName, header);
    if (result != 0)
        return result;
    folder = projectFolder;
    name = projectName;
    isOpen = 1;
    // Reset here because a project without a tail file would otherwise keep the flags of the one
    // opened before.
    tail = RecordTail{};
    StreamFile tailFile;
    if (tailFile.OpenRead(ProjectFilePath(QString::fromUtf16(RecorderTailFileName))) &&
        !ReadRecordTail(tail, tailFile))
        tail = RecordTail{}; // an unreadable tail is no error
    return 0;
}

int32_t ProjectRecorder::SaveHeader() {
    if (folder.isEmpty() || name.isEmpty())
        return ResultNoName;
    const QString projectFolder = ProjectFolder();
    if (!PathExists(projectFolder)) {
        const uint32_t created = CreateFolderRecursive(projectFolder);
        if (created != 0)
            return static_cast<int32_t>(created);
    }
    return WriteRecordHeaderFile(folder, name, header);
}

int32_t ProjectRecorder::OpenData() {
    dataStream.Close();
    if (isOpen == 0)
        return ResultNotOpen;
    return dataStream.OpenRead(ProjectFilePath(QString::fromUtf16(RecorderDataFileName))) ? 0
                                                                                          : dataStream.error;
}

int32_t ProjectRecorder::ReadData(void* buffer, uint32_t n) {
    return dataStream.Read(buffer, n) ? 0 : dataStream.error;
}

} // namespace k220
