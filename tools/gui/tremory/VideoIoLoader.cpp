#include "tools/gui/tremory/VideoIoLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using MakeReader = IVideoReader* (*)();
using MakeWriter = IVideoWriter* (*)();

struct ModuleState {
    std::mutex lock;
    QString path;
    // Every module opened stays loaded (a QLibrary's end does not unload it): the objects it
    // made live on in the callers, also after the path changed.
    std::vector<std::unique_ptr<QLibrary>> libraries;
    MakeReader makeReader = nullptr;
    MakeWriter makeWriter = nullptr;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

QString DefaultPath() {
    const QString folder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).filePath(QStringLiteral("liborvex_video_io.so"));
}

// Opens the module under the lock; false with the loader's text.
bool Load(ModuleState& s, QString& error) {
    if (s.makeReader && s.makeWriter)
        return true;
    const QString path = s.path.isEmpty() ? DefaultPath() : s.path;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        error = library->errorString();
        return false;
    }
    auto reader = reinterpret_cast<MakeReader>(library->resolve("orvex_video_io_make_reader"));
    auto writer = reinterpret_cast<MakeWriter>(library->resolve("orvex_video_io_make_writer"));
    if (!reader || !writer) {
        error = library->errorString();
        return false;
    }
    s.libraries.push_back(std::move(library));
    s.makeReader = reader;
    s.makeWriter = writer;
    return true;
}

} // namespace

void SetVideoIoModulePath(const QString& path) {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    if (path == s.path)
        return;
    s.path = path;
    // The old library stays loaded for the objects it made; the next creation loads the new one.
    s.makeReader = nullptr;
    s.makeWriter = nullptr;
}

QString GetVideoIoModulePath() {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    return s.path.isEmpty() ? DefaultPath() : s.path;
}

std::unique_ptr<IVideoReader> CreateVideoReader(QString& error) {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    if (!Load(s, error))
        return nullptr;
    return std::unique_ptr<IVideoReader>(s.makeReader());
}

std::unique_ptr<IVideoWriter> CreateVideoWriter(QString& error) {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    if (!Load(s, error))
        return nullptr;
    return std::unique_ptr<IVideoWriter>(s.makeWriter());
}
