#pragma once

// The recorder's four files of a recording, as the back-ends store them one blob a file.
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/texts/StrDb.h"
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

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

// The sizes of a recording's files, checked before its row is written, so that an oversized
// recording leaves nothing: false for a missing folder, and with the message for one over
// kMaxRecordBytes.
inline bool CheckRecordFolder(const QString& folder, std::array<uint64_t, 4>& sizes, uint64_t& total,
                              QString& error) {
    error.clear();
    if (!RecordFileSizes(folder, sizes, total))
        return false;
    if (total > kMaxRecordBytes) {
        error = FormatString(g_strDb.MaximumRecordSizeFmt, int(total / 1000000), 500);
        return false;
    }
    return true;
}

// The columns "ID, Time, Note, Instrument" of a recording list read, into r.
inline SqlBindingList RecordingRowBindings(RecordingRec& r) {
    return {{&r.Id, 4, COLTYPE_INT},
            {&r.Time, sizeof r.Time, COLTYPE_DATETIME},
            {&r.Note, 0, COLTYPE_TEXT},
            {&r.Instrument, 4, COLTYPE_INT}};
}

// The rows of a recording list read handed to the caller; false, no list, when the read failed.
inline bool HandOverRecordList(bool readOk, std::unique_ptr<RecordingRec[]>& rows, uint64_t read,
                               RecordingRec*& list, int& count) {
    if (!readOk) {
        list = nullptr;
        return false;
    }
    list = rows.release();
    count = int(read);
    return true;
}

// The sizes of the files of a recording to be saved, for a save with files (an empty folder
// saves none): false, the reason reported through report where there is one, when they are no
// recording's.
template <typename Report>
bool CheckRecordFolderToSave(const QString& folder, std::array<uint64_t, 4>& sizes, uint64_t& total,
                             Report&& report) {
    QString error;
    if (folder.isEmpty() || CheckRecordFolder(folder, sizes, total, error))
        return true;
    if (!error.isEmpty())
        report(error);
    return false;
}

// The four files into their columns in order through write(column, path, start, end), each with
// its share of the progress from `from` to `to` by its size. A missing preview or tail leaves its
// column as it was; a header or data that cannot be written fails.
template <typename WriteFile>
bool WriteRecordFiles(const QString& folder, const std::array<uint64_t, 4>& sizes, uint64_t total,
                      double from, double to, WriteFile&& write) {
    double start = from;
    for (size_t i = 0; i < kRecordFiles.size(); ++i) {
        const double end = total > 0 ? start + double(sizes[i]) / double(total) * (to - from) : start;
        const bool written = write(kRecordFiles[i], RecordFile(folder, kRecordFiles[i]), start, end);
        if (i >= 2 && !written)
            return false;
        start = end;
    }
    return true;
}
