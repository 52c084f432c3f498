#pragma once

#include <QString>

#include <cstdint>

// The base of the analyser, balancing and recorder projects: where the project folder lies and
// a few state flags.
namespace k220 {

class Project {
public:
    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    virtual ~Project();

    // JoinPath(folder, name): every file of the project lies in it.
    QString ProjectFolder() const;
    // JoinPath(project folder, fileName).
    QString ProjectFilePath(const QString& fileName) const;

    uint8_t listModified = 0;  // nodes were added or removed
    uint8_t nodesModified = 0; // the content of a node was replaced
    uint8_t isOpen = 0;
    QString folder; // the folder that holds the project folder
    QString name;   // the project folder's name
};

} // namespace k220
