// Recorder header files from outside: the input is a project's "header" file. A header that
// reads is saved, read back and saved again to the same bytes; the derived layout values
// never wrap.
#include "analyser/project/ProjectRecorder.h"

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>

using namespace k220;

namespace {

QByteArray Saved(ProjectRecorder& project, const QString& folder) {
    project.folder = folder;
    project.name = "saved";
    if (project.SaveHeader() != 0)
        fuzz::Fail("a header that was read cannot be saved");
    QFile file(folder + "/saved/header");
    if (!file.open(QIODevice::ReadOnly))
        fuzz::Fail("the saved header is missing");
    return file.readAll();
}

// The largest preview point: every channel of both groups and the speed group enabled.
uint32_t LargestPreviewPointSize() {
    RecordChannelSetup full;
    for (int i = 0; i < RecordGroupChannels; ++i) {
        full.acquisition.dynamicEnabled[i] = 1;
        full.acquisition.dcEnabled[i] = 1;
    }
    full.acquisition.speedGroupEnabled = 1;
    return PreviewPointSize(full);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const QString folder = fuzz::Scratch() + "/work";
    QDir().mkpath(folder + "/rec");
    fuzz::WriteInput("rec/header", data, size);
    ProjectRecorder project;
    if (project.Open(folder, "rec") != 0) {
        if (project.isOpen)
            fuzz::Fail("a failed open left the project open");
        return 0;
    }
    const RecordChannelSetup& setup = project.header.channelSetup;
    static const uint32_t largestPoint = LargestPreviewPointSize();
    if (DataBlockSize(setup) < setup.blockHeaderSize || DynamicChannelCount(setup) > RecordGroupChannels ||
        DcChannelCount(setup) > RecordGroupChannels || PreviewPointSize(setup) > largestPoint)
        fuzz::Fail("derived layout values out of range");
    DataBlockDuration(setup);
    const QByteArray first = Saved(project, folder);
    ProjectRecorder again;
    if (again.Open(folder, "saved") != 0)
        fuzz::Fail("a saved header does not open");
    if (Saved(again, folder) != first)
        fuzz::Fail("a header does not save the same bytes twice");
    return 0;
}
