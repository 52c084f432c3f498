/*
 * Loads an analyser project into a list of nodes that it owns, and answers lookups, replacements
 * and removals on that list. Open drops the previous project, takes the extension, then has
 * ReadScriptFile append the nodes and put them in tree order, which the child enumeration relies
 * on. Lookups by number go through nodeIndex, so a node's position must not shift while the list
 * is in use. Changes only raise listModified or nodesModified; no method here writes the nodes
 * back to the script.
 */
#include "analyser/project/ProjectAnalyser.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/AnalyserFiles.h"
#include "analyser/AnalyserJson.h"
#include "analyser/AnalyserPaths.h"

#include <algorithm>
#include <string>

namespace k220 {

namespace {

constexpr char16_t BackupSuffix[] = u".backup";
constexpr char16_t DamagedSuffix[] = u".damaged";

// The stored image of a node, for the "same bytes" test of a replacement.
std::vector<uint8_t> StoredImage(const MeasSetup& node) {
    const uint64_t size = MeasSetupSize(node);
    // An empty result stands for failure: no size, a size beyond the stream's 32-bit length, or a
    // failed write.
    if (size == 0 || size > UINT32_MAX)
        return {};
    std::vector<uint8_t> bytes(size);
    StreamMem stream;
    if (!stream.Attach(bytes.data(), static_cast<uint32_t>(size)) || !WriteMeasSetup(node, stream))
        return {};
    return bytes;
}

} // namespace

ProjectAnalyser::Enumerator::~Enumerator() = default;

bool ProjectAnalyser::Enumerator::IsValid() const {
    return false;
}

void ProjectAnalyser::Enumerator::Next() {}

ProjectAnalyser::EnumeratorChildren::EnumeratorChildren(const ProjectAnalyser& project, uint32_t number)
    : list(&project.nodes) {
    // In tree order the first child directly follows its parent, so the position after the parent
    // is the start. An unknown number leaves parent null and the index at the end, which makes the
    // enumeration invalid from the beginning.
    index = FindItemIndex(number, project.nodes, project.nodeIndex);
    if (index < list->size() && (*list)[index]) {
        parent = (*list)[index];
        ++index;
    } else {
        index = list->size();
    }
}

bool ProjectAnalyser::EnumeratorChildren::IsValid() const {
    return parent && index < list->size() && (*list)[index]->parentNumber == parent->number;
}

void ProjectAnalyser::EnumeratorChildren::Next() {
    if (!parent)
        return;
    while (index < list->size()) {
        ++index;
        if (index >= list->size())
            return;
        const MeasSetup& node = *(*list)[index];
        // Take a parent of kind 1 followed by nodes of kinds 2, 3, 2 and 1. The node of kind 3
        // belongs to the first child and is passed over by its parent number, the second node of
        // kind 2 is returned, and the last node ends the run.
        if (node.body.kind <= parent->body.kind) {
            // The end of the parent's subtree.
            index = list->size();
            return;
        }
        if (node.parentNumber == parent->number)
            return;
    }
}

ProjectAnalyser::~ProjectAnalyser() {
    ClearNodes();
}

QString ProjectAnalyser::ScriptPath() const {
    return ProjectFilePath(QString::fromUtf16(ScriptFileName));
}

int32_t ProjectAnalyser::Open(const QString& folder_, const QString& name_, bool ignoreLock,
                              bool withExtension) {
    ClearNodes();
    listModified = nodesModified = isOpen = 0;
    folder.clear();
    name.clear();
    references.Close();

    // The previous project is already dropped at this point, so a locked folder leaves the object
    // empty and closed.
    if (!ignoreLock && PathExists(JoinPath3(folder_, name_, QString::fromUtf16(LockFileName))))
        return ProjectLocked;
    // Both must be set before the script is read: the file paths are built from them, and
    // HasNodeData reports no data while either is empty.
    folder = folder_;
    name = name_;

    // The extension is optional: a missing or unreadable one does not fail the open, and leaves
    // no half-parsed document behind.
    extension = Json::Value();
    std::string errors;
    if (withExtension && LoadJsonFile(errors, ProjectFilePath(QString::fromUtf16(ExtendedScriptFileName)),
                                      extension, false) != 0)
        extension = Json::Value();

    const QString script = ScriptPath();
    int32_t result = ReadScriptFile(script);
    if (result != 0) {
        // These results go back without touching the files. Among them are the two version
        // results, where a script of another version must stay in place instead of giving way to
        // the backup.
        if (result == 3 || result == 4 || (result >= 6 && result <= 8))
            return result;
        // The damaged script has to leave its name free before the backup can take it. When no
        // script exists, this move is skipped and the backup alone is tried; if either move fails,
        // the error of the first read is returned.
        if (PathExists(script) && !move_file(nullptr, script, script + QString::fromUtf16(DamagedSuffix)))
            return result;
        if (!move_file(nullptr, script + QString::fromUtf16(BackupSuffix), script))
            return result;
        // The failed read may have added nodes already, and the second one appends to the list.
        ClearNodes();
        result = ReadScriptFile(script);
        if (result != 0) {
            Reset();
            return result;
        }
    }

    // Adding the nodes raised listModified, but a project just loaded counts as unchanged.
    listModified = nodesModified = 0;
    isOpen = 1;
    references.Open(ProjectFilePath(QString::fromUtf16(ReferencesFileName)));
    return 0;
}

void ProjectAnalyser::Reset() {
    ClearNodes();
    listModified = nodesModified = isOpen = 0;
    folder.clear();
    name.clear();
    references.Close();
}

void ProjectAnalyser::ClearNodes() {
    for (MeasSetup* node : nodes) {
        // Places emptied by ReleaseNode are null.
        if (node) {
            FreeMeasSetup(*node);
            delete node;
        }
    }
    nodes.clear();
    listModified = 1;
}

int32_t ProjectAnalyser::ReadScriptFile(const QString& path) {
    StreamFile file;
    if (!file.OpenRead(path))
        return file.error;
    // The nodes' many small fields come from memory, the file read in a few large pieces.
    StreamReadAhead stream(file);
    uint32_t version = 0;
    uint32_t reserved = 0;
    if (stream.error != 0 || !stream.Read(&version, 4) || !stream.Read(&reserved, 4))
        return stream.error;
    if (version == 3 || version == 4)
        return ProjectOlderVersion;
    if (version != 5 && version != 6)
        return ProjectUnsupportedVersion;

    for (;;) {
        // Reading starts from the default record: the new node needs no setting up of its own.
        auto node = std::make_unique<MeasSetup>();
        if (!ReadMeasSetup(*node, stream)) {
            // The end of the file, or a damaged node: the list ends there.
            FreeMeasSetup(*node);
            break;
        }
        // A measurement with neither data on disk nor the keep flag is left out of the list, and
        // reading goes on with the next node.
        if (node->body.kind == Measurement && node->body.measurement.keepWithoutData == 0 &&
            !HasNodeData(node->number, true)) {
            FreeMeasSetup(*node);
            continue;
        }
        AddNode(std::move(node));
    }
    return OrderProjectItems(nodes, nodeIndex);
}

void ProjectAnalyser::AddNode(std::unique_ptr<MeasSetup> node) {
    if (!node)
        return;
    // The node points into this project from here on; ReleaseNode takes the pointer back when the
    // node leaves.
    node->owner = &extension;
    // The entry is the position the node is about to get, so it must be taken before the push. A
    // later node of the same number takes over the entry.
    nodeIndex[node->number] = nodes.size();
    nodes.push_back(node.release());
    listModified = 1;
}

std::unique_ptr<MeasSetup> ProjectAnalyser::ReleaseNode(const MeasSetup* node) {
    if (!node)
        return nullptr;
    size_t index = FindItemIndex(node->number, nodes, nodeIndex);
    // Two nodes of one number: the other one was found.
    if (index < nodes.size() && nodes[index] != node)
        index = static_cast<size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    if (index >= nodes.size())
        return nullptr;
    std::unique_ptr<MeasSetup> released(nodes[index]);
    // The place is emptied and not erased, because erasing would shift the nodes behind it away
    // from their positions in nodeIndex.
    nodes[index] = nullptr;
    released->owner = nullptr;
    listModified = 1;
    return released;
}

void ProjectAnalyser::ReplaceNode(const MeasSetup& node, size_t index, bool markList) {
    MeasSetup& stored = *nodes[index];
    // Both tests must agree before the replacement is skipped. An image that could not be made is
    // empty and counts as a difference, so the node is then assigned.
    if (MeasSetupEqual(stored, node)) {
        const std::vector<uint8_t> before = StoredImage(stored);
        if (!before.empty() && before == StoredImage(node))
            return;
    }
    // The node is assigned in place, so pointers to it that callers hold stay valid. The owner is
    // set afterwards, whatever the given node carried.
    AssignMeasSetup(stored, node);
    stored.owner = &extension;
    if (markList)
        listModified = 1;
    else
        nodesModified = 1;
}

int32_t ProjectAnalyser::UpdateNode(const MeasSetup& node, bool markList) {
    const size_t index = FindItemIndex(node.number, nodes, nodeIndex);
    if (index >= nodes.size() || !nodes[index])
        return ProjectNoSuchNode;
    const MeasSetup& stored = *nodes[index];
    // The kind is compared first, so that the parameter test below reads the measurement part of
    // two nodes known to be measurements.
    if (stored.body.kind != node.body.kind)
        return ProjectKindChanged;
    if (stored.parentNumber != node.parentNumber)
        return ProjectParentChanged;
    // A measurement without data may change its parameters freely.
    if (node.body.kind == Measurement && HasNodeData(node.number, true) &&
        !MeasParamsCompatible(stored.body.measurement.params, node.body.measurement.params))
        return ProjectIncompatibleChange;
    ReplaceNode(node, index, markList);
    return ProjectOk;
}

bool ProjectAnalyser::HasNodeData(uint32_t number, bool withRecords) const {
    if (folder.isEmpty() || name.isEmpty())
        return false;
    const QString projectFolder = ProjectFolder();
    const int32_t n = static_cast<int32_t>(number);
    if (withRecords && PathExists(RecordsFolderPath(projectFolder, n)))
        return true;
    // One kind of data is enough. A data file that exists but is empty does not count, while for
    // the two folders existence alone decides.
    if (GetPathFileSize(ProjectDataFilePath(projectFolder, n)) > 0)
        return true;
    return PathExists(ImageFolderPath(projectFolder, n));
}

MeasSetup* ProjectAnalyser::GetRootNode() const {
    return nodes.empty() ? nullptr : nodes.front();
}

// The pointers stay owned by the project.
std::vector<MeasSetup*> ProjectAnalyser::GetChildren(uint32_t number) const {
    std::vector<MeasSetup*> children;
    for (EnumeratorChildren e(*this, number); e.IsValid(); e.Next())
        children.push_back((*e.list)[e.index]);
    return children;
}

bool ProjectAnalyser::FindReference(uint32_t number, Stream*& out) {
    return references.Find(number, out);
}

} // namespace k220
