/*
 * Hands out the tool that was set, else the module's; the static keeps the first load's result,
 * null included, so a failed load is not repeated.
 */
#include "tools/gui/TremoryWindow.h"

#include "core/ModuleLoader.h"

#include <atomic>

namespace tremory {

namespace {

std::atomic<ITremoryTool*> g_handedOver{nullptr};

} // namespace

ITremoryTool* GetTremoryTool() {
    if (ITremoryTool* tool = g_handedOver.load())
        return tool;
    static ITremoryTool* const loaded =
        modules::Load<ITremoryTool>(kModuleFile, kEntryName, kInterfaceVersion, "video vibration tool");
    return loaded;
}

void SetTremoryTool(ITremoryTool* tool) {
    g_handedOver.store(tool);
}

} // namespace tremory
