/*
 * Keeps a process-wide map from project class name to the factory of its content window, guarded
 * by one mutex. Registering replaces or erases an entry; creating looks the name up and calls what
 * it finds.
 */
#include "instruments/framework/ProjectContentWindow.h"

#include <map>
#include <mutex>

namespace {

struct Factories {
    std::mutex mutex;
    std::map<QString, ProjectContentWindowFactory> byClass;
};

Factories& GetFactories() {
    static Factories factories;
    return factories;
}

} // namespace

void SetProjectContentWindowFactory(const QString& projectClass, ProjectContentWindowFactory factory) {
    Factories& f = GetFactories();
    std::lock_guard lock(f.mutex);
    if (factory)
        f.byClass[projectClass] = std::move(factory);
    else
        f.byClass.erase(projectClass);
}

std::unique_ptr<IProjectContentWindow> CreateProjectContentWindow(const QString& projectClass,
                                                                  CInstrumentProject& project, QObject* parent) {
    ProjectContentWindowFactory factory;
    {
        Factories& f = GetFactories();
        std::lock_guard lock(f.mutex);
        auto it = f.byClass.find(projectClass);
        if (it == f.byClass.end())
            return nullptr;
        // Copied so that the factory runs after the lock is released; it may then register or
        // create windows itself without deadlock.
        factory = it->second;
    }
    return factory(project, parent);
}
