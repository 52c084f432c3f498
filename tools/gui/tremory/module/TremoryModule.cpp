// The module orvex_tremory.so: the video vibration tool with OpenCV, behind its one entry.
#include "tools/gui/tremory/TremoryTool.h"

extern "C" __attribute__((visibility("default"))) tremory::ITremoryTool* orvex_tremory_tool() {
    return &Tremory::LinkedTremoryTool();
}
