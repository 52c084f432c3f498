#pragma once

#include "analyser/project/Project.h"
#include "analyser/project/RecordHeader.h"
#include "core/k220/Stream.h"

#include <QString>

#include <cstdint>

// A recorder project: a folder with the recording's "header", its "tail" flags and its "data"
// file of fixed-size sample blocks, which callers stream through ReadData.
namespace k220 {

class ProjectRecorder : public Project {
public:
    ProjectRecorder();
    ~ProjectRecorder() override;

    // 0; 4 when the project path is a regular file, else the header file's result.
    virtual int32_t Open(const QString& folder, const QString& name);
    // Writes `header` into the project's "header" file, creating the project folder; 18 without
    // a folder or name.
    virtual int32_t SaveHeader();
    virtual void Close();

    // Opens the "data" file from its start; 13 when the project is not open.
    int32_t OpenData();
    // Exactly n bytes of the data file; 0, or the stream's error number (2 at the end).
    int32_t ReadData(void* buffer, uint32_t n);
    int32_t Read(void* buffer, uint32_t n) { return ReadData(buffer, n); }

    RecordHeader header;
    RecordTail tail;
    StreamFile dataStream;
};

} // namespace k220
