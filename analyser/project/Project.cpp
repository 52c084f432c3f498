/*
 * Builds the paths of a project by joining its parent folder, its name and a file name.
 */
#include "analyser/project/Project.h"

#include "analyser/AnalyserPaths.h"

namespace k220 {

Project::~Project() = default;

QString Project::ProjectFolder() const {
    return JoinPath(folder, name);
}

QString Project::ProjectFilePath(const QString& fileName) const {
    return JoinPath(ProjectFolder(), fileName);
}

} // namespace k220
