#pragma once

#include <cstdint>
#include <functional>

class CDataCell;

// The collector's settings of the upload queue, read at each use; without a source the
// defaults ("QueueMax" 2000, "DeleteDataVer" 2).
struct CloudUploadSettings {
    std::function<int()> queueMax;
    // 1 plain readings call, 2 the trimming one, anything else sends nothing.
    std::function<int()> deleteDataVer;
};
void SetCloudUploadSettings(CloudUploadSettings settings);
int GetCloudQueueMax();
int GetCloudDeleteDataVer();

// The cell's cloud send interval: the save interval of its regulator.
int32_t GetCloudSendIntervalSec(const CDataCell& cell);
// The current UTC time as FILETIME ticks.
uint64_t GetUtcFileTimeNow();
