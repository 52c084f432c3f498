#pragma once

// The route exchange package: the member files of its projects, each a compressed block,
// back to back; then the directory (the project list's XML text in UTF-16LE); then the
// directory's start offset as an unsigned 64-bit little-endian number in the last 8 bytes.
#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

class I_InfoWnd;

namespace BDL {

// Route kinds of a project.
enum ProjectKind : int32_t { kCorrinRoute = 1, kSloamRoute = 5 };
// Kinds of a member.
enum ItemKind : int32_t { kFileItem = 1, kFolderItem = 2 };

// One member: its path below the project folder ("\" between folders).
class ProjectItem : public XML_Node {
public:
    ProjectItem();
    void DeclareItems() override;
    QString Name;
    int32_t Kind = kFileItem;
    int64_t Offset = 0;
    int64_t Size = 0;
    int64_t PackedSize = 0;
};

class Project : public XML_Node {
public:
    Project();
    void DeclareItems() override;
    QString Name;
    int32_t Type = 0;
    XML_ItemVect<ProjectItem> Items;
};

class ProjectList : public XML_Node {
public:
    ProjectList();
    void DeclareItems() override;
    int32_t Ver = 1;
    XML_ItemVect<Project> Projects;
};

} // namespace BDL

// One package while it is written or read. A package being written goes into a temporary
// file beside the target, which Finish renames over it; released unfinished, the temporary
// file goes and the older package stays as it was.
class RoutePackage {
public:
    RoutePackage();
    ~RoutePackage();
    RoutePackage(const RoutePackage&) = delete;
    RoutePackage& operator=(const RoutePackage&) = delete;

    bool Create(const QString& path);
    // A project of the files and folders below the folder; null with the error text.
    BDL::Project* AddProject(const QString& name, int32_t kind, const QString& folder, I_InfoWnd* progress,
                             double from, double to, QString& error);
    // Writes the directory and puts the package in place.
    bool Finish();
    // Reads the directory; false for a file that is no package or of a newer version.
    bool Open(const QString& path);
    // Writes the project's members below the folder; a name that would leave it is refused.
    bool ExtractProject(BDL::Project* project, const QString& folder, I_InfoWnd* progress, double from, double to,
                        QString& error);

    BDL::ProjectList& GetProjectList() { return *m_list; }
    const QString& GetErrorText() const { return m_error; }

    // Largest directory read.
    static constexpr int64_t kMaxDirectoryBytes = 16 * 1024 * 1024;

private:
    bool AddFolder(BDL::Project& project, const QString& root, const QString& relative, QString& error);

    std::unique_ptr<BDL::ProjectList> m_list;
    QFile m_file;
    QString m_path;
    QString m_tempPath;
    bool m_writing = false;
    bool m_finished = false;
    int64_t m_directoryOffset = 0;
    QString m_error;
};
