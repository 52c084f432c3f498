#include "core/ModuleLoader.h"

#include <QCoreApplication>
#include <QLibrary>

namespace modules {

namespace {

QString BesideProgram(const char* file) {
    // The program's own folder, never a search path: only the module installed with it.
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(file);
}

} // namespace

QFunctionPointer ResolveEntry(const char* file, const char* entry, const char* what) {
    // QLibrary unloads only when asked to, so the module stays when this object goes.
    QLibrary module(BesideProgram(file));
    QFunctionPointer function = module.resolve(entry);
    if (!function)
        qWarning("The %s module cannot be loaded: %s", what, qPrintable(module.errorString()));
    return function;
}

void ReportMismatch(const char* file, const char* what) {
    qWarning("The %s module %s does not fit this program", what, qPrintable(BesideProgram(file)));
}

} // namespace modules
