/*
 * Implements two buffers that put nothing into the record's data block. The recording buffer only
 * resets its settings, while the image buffer lists and copies files in a folder derived from the
 * base folder, the setup number and the record time. Reading and writing build that folder the
 * same way, so images saved for a record are found again by its time.
 */
#include "analyser/buffers/DataBufferRecordImage.h"

#include "analyser/AnalyserFiles.h"
#include "analyser/AnalyserPaths.h"

#include <algorithm>
#include <iterator>

namespace k220 {

// ---- recordings ----

bool DataBufferRecord::UsesDataFile() const {
    return false;
}

uint32_t DataBufferRecord::GetDataSize(uint32_t) {
    return 0;
}

bool DataBufferRecord::ReadRecordData(uint32_t) {
    return true;
}

uint32_t DataBufferRecord::WriteData(Stream&) {
    return 0;
}

void DataBufferRecord::ClearValues() {
    // Assigning a fresh item also empties its `values` vector, which a byte-wise fill must not
    // touch.
    for (RecordItem& item : items)
        item = RecordItem{};
    for (auto& block : itemBlocks)
        std::fill(std::begin(block), std::end(block), uint8_t{0});
    value1 = 0;
    value2 = 0;
    value3 = 0;
    value4 = 0;
}

// ---- images ----

DataBufferImage::DataBufferImage() {
    // No data block: WriteData answers 1 for a saved record.
    anyWriteCountSaves = true;
}

DataBufferImage::~DataBufferImage() {
    Close();
}

uint32_t DataBufferImage::GetDataSize(uint32_t) {
    return 0;
}

bool DataBufferImage::ReadRecordData(uint32_t index) {
    imageFiles.clear();
    const FILETIME time = records.entries[index].header.recordTime;
    const QString imageFolder = FormatImageFolder(folder, static_cast<int32_t>(setup.number), time);
    std::vector<FolderEntry> entries;
    ListFolder(imageFolder, QStringLiteral("*"), entries);
    for (const FolderEntry& entry : entries)
        imageFiles.push_back(JoinPath(imageFolder, entry.fileName));
    return true;
}

uint32_t DataBufferImage::WriteData(Stream&) {
    if (imageFiles.empty())
        return 1;
    const QString imageFolder =
        FormatImageFolder(folder, static_cast<int32_t>(setup.number), header.recordTime);
    if (!FolderExists(imageFolder))
        CreateFolderPath(imageFolder);
    bool ok = true;
    for (const QString& file : imageFiles) {
        // Any result other than 0 counts as a failure, but the loop goes on, so the remaining
        // files are still copied.
        if (CopyFileNoOverwrite(file, JoinPath(imageFolder, PathFileName(file))) != 0)
            ok = false;
    }
    return ok ? 1 : 0;
}

void DataBufferImage::ClearValues() {
    imageFiles.clear();
}

} // namespace k220
