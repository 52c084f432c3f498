#include "controls/web/WebEngineApi.h"

#include "core/ModuleLoader.h"

webengine::IWebEngine* GetWebEngine() {
    static webengine::IWebEngine* const engine = modules::Load<webengine::IWebEngine>(
        webengine::kModuleFile, webengine::kEntryName, webengine::kInterfaceVersion, "web engine");
    return engine;
}

webengine::IWebView* CreateWebView(QWidget* parent, const webengine::ViewSetup& setup) {
    webengine::IWebEngine* engine = GetWebEngine();
    return engine ? engine->CreateView(parent, setup) : nullptr;
}
