#pragma once

// The recorder's four files of a recording, as the back-ends store them one blob a file.
#include "core/FileUtils.h"

#include <QString>

#include <array>
#include <cstdint>

// The most bytes a stored recording may have.
inline constexpr uint64_t kMaxRecordBytes = 500000000;
// The files (and the columns that hold them), in the order they are written.
inline constexpr std::array<const char*, 4> kRecordFiles = {"preview", "tail", "header", "data"};

inline QString RecordFile(const QString& folder, const char* column) {
    return folder + QLatin1Char('/') + QLatin1String(column);
}

// The size of each file in the folder (0 for a missing one) and their sum; false when the
// folder is not there.
inline bool RecordFileSizes(const QString& folder, std::array<uint64_t, 4>& sizes, uint64_t& total) {
    sizes = {};
    total = 0;
    if (!PathExists(folder))
        return false;
    for (size_t i = 0; i < kRecordFiles.size(); ++i) {
        if (!GetFileSize64(RecordFile(folder, kRecordFiles[i]), sizes[i]))
            sizes[i] = 0;
        total += sizes[i];
    }
    return true;
}
