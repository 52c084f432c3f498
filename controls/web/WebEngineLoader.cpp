#include "controls/web/WebEngineApi.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QtGlobal>

namespace {

webengine::IWebEngine* LoadWebEngine() {
    // The program's own folder, never a search path: only the module installed with it.
    QLibrary module(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(webengine::kModuleFile));
    auto entry = reinterpret_cast<webengine::EntryFunction>(module.resolve(webengine::kEntryName));
    if (!entry) {
        qWarning("The web engine module cannot be loaded: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    webengine::IWebEngine* engine = entry();
    if (!engine || engine->Version() != webengine::kInterfaceVersion) {
        qWarning("The web engine module %s does not fit this program", qPrintable(module.fileName()));
        return nullptr;
    }
    // The module stays loaded: QLibrary unloads only when asked to.
    return engine;
}

} // namespace

webengine::IWebEngine* GetWebEngine() {
    static webengine::IWebEngine* const engine = LoadWebEngine();
    return engine;
}

webengine::IWebView* CreateWebView(QWidget* parent, const webengine::ViewSetup& setup) {
    webengine::IWebEngine* engine = GetWebEngine();
    return engine ? engine->CreateView(parent, setup) : nullptr;
}
