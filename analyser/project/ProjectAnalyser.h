#pragma once

#include "analyser/MeasSetup.h"
#include "analyser/project/Project.h"
#include "analyser/project/ProjectItemOrder.h"
#include "analyser/project/Reference.h"

#include <json/json.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An analyser project folder: the node tree of its "script" file in tree order, the JSON
// extension "scriptex" and the reference file "references". A damaged script is set aside as
// "script.damaged" and the writer's "script.backup" taken in its place.
namespace k220 {

// Results of Open and UpdateNode besides the stream errors and those of OrderProjectItems.
enum ProjectAnalyserResult : int32_t {
    ProjectOk = 0,
    ProjectUnsupportedVersion = 3,
    ProjectOlderVersion = 4,
    ProjectIncompatibleChange = 5,
    ProjectParentChanged = 16,
    ProjectNoSuchNode = 31,
    ProjectKindChanged = 32,
    ProjectLocked = 33,
};

class ProjectAnalyser : public Project {
public:
    // A position in the node list; the base is never valid.
    class Enumerator {
    public:
        virtual ~Enumerator();
        virtual bool IsValid() const;
        virtual void Next();
    };

    // The direct children of one node. Relies on the tree order and on the kinds rising from
    // parent to child: the subtree is the run of nodes after the parent with a greater kind.
    class EnumeratorChildren : public Enumerator {
    public:
        EnumeratorChildren(const ProjectAnalyser& project, uint32_t number);
        bool IsValid() const override;
        void Next() override;
        MeasSetup* Current() const { return IsValid() ? (*list)[index] : nullptr; }

        const ProjectItemList* list = nullptr;
        uint64_t index = 0;
        const MeasSetup* parent = nullptr;
    };

    ProjectAnalyser() = default;
    ~ProjectAnalyser() override;

    // 0; 33 locked; 3 or 4 an unsupported script version; 9, 16, 30 a broken tree; a stream
    // error (26 no script, 2 a short one) when the backup cannot stand in. Without the extension
    // it stays null: for readers that take the nodes and read "scriptex" themselves.
    int32_t Open(const QString& folder, const QString& name, bool ignoreLock, bool withExtension = true);
    void Reset();
    void Close() { Reset(); }
    // The map keeps its entries; lookups skip those that no longer match.
    void ClearNodes();
    // Appends the nodes of the file and orders the list.
    int32_t ReadScriptFile(const QString& path);
    void AddNode(std::unique_ptr<MeasSetup> node);
    // The node becomes the caller's (null when it is none of the list's); its place stays empty
    // until the list is cleared, so children are found only before the first release.
    std::unique_ptr<MeasSetup> ReleaseNode(const MeasSetup* node);
    // `index` must be valid. A node with the same stored image that compares equal changes
    // nothing.
    void ReplaceNode(const MeasSetup& node, size_t index, bool markList);
    // 0, or 31 no such node, 32 another kind, 16 another parent, 5 measured data the changed
    // measurement could no longer read.
    int32_t UpdateNode(const MeasSetup& node, bool markList);
    int32_t UpdateMeasurement(const MeasSetup& node, bool markList) { return UpdateNode(node, markList); }
    bool HasNodeData(uint32_t number, bool withRecords) const;
    MeasSetup* GetRootNode() const;
    MeasSetup* GetRoot() const { return GetRootNode(); }
    std::vector<MeasSetup*> GetChildren(uint32_t number) const;
    // The stream positioned at the node's record in the reference file.
    bool FindReference(uint32_t number, Stream*& out);
    bool GetReferenceStream(uint32_t number, Stream*& out) { return FindReference(number, out); }

    QString ScriptPath() const;

    ProjectItemList nodes; // owned
    Json::Value extension; // null without "scriptex"
    ProjectItemIndex nodeIndex;
    ReferenceFile references;
};

} // namespace k220
