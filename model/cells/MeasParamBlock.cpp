// Placeholder record sizes and defaults until the parameter records exist.
#include "model/cells/MeasParamBlock.h"

int32_t GetMeasParamRecordSize(int32_t dataType) {
    (void)dataType;
    return 0;
}

const MeasParamBlock& GetDefaultMeasParamBlock(int32_t dataType) {
    (void)dataType;
    static const MeasParamBlock zero{};
    return zero;
}
