#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace k220 {
struct RecordHeader;
}

// One channel of a recording's preview: the thinned-out values of one recorded channel, one
// float per row (speed, analog) or a {minimum, maximum} pair per row (pair channels).
struct RecordPreviewChannel {
    int32_t channel = -1;
    std::unique_ptr<float[]> values;
    // Rows stored; a pair channel holds twice as many floats.
    int32_t count = 0;
    k220::PhysicalUnit unit{};
    double interval = -1.0; // seconds between two rows
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
};

// The preview of one recording: speed channels, analog (DC) channels and pair (AC) channels.
struct RecordPreview {
    std::vector<std::unique_ptr<RecordPreviewChannel>> speed;
    std::vector<std::unique_ptr<RecordPreviewChannel>> analog;
    std::vector<std::unique_ptr<RecordPreviewChannel>> pair;

    void Clear() {
        speed.clear();
        pair.clear();
        analog.clear();
    }
};

// The "Header" blob of a record: the version word 5, then the recorder header. 1 on success;
// the blob is only read, never freed.
int ParseRecordHeaderBlob(const uint8_t* blob, int size, k220::RecordHeader* header);

// Splits the "Preview" blob (rows of floats in the order speed, analog, pair) into one list per
// channel and calibrates the analog ones; 0 with empty lists when the blob is no whole number
// of rows or no channel is enabled.
int DecodeRecordPreview(const k220::RecordHeader* header, const float* floats, uint32_t size,
                        RecordPreview* preview);
