// The "script" file of an analyser project from outside, opened as a project folder: an open
// that succeeds leaves the nodes in tree order, every node owned by the project's extension.
#include "analyser/project/ProjectAnalyser.h"

#include "FuzzSupport.h"

#include <QDir>

#include <set>

using namespace k220;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const bool folder = QDir().mkpath(fuzz::Scratch() + "/work/project");
    if (!folder)
        fuzz::Fail("no project folder");
    fuzz::WriteInput(QStringLiteral("project/script"), data, size);
    ProjectAnalyser project;
    const int32_t result = project.Open(fuzz::Scratch() + "/work", QStringLiteral("project"), true);
    if (result != 0) {
        if (project.isOpen)
            fuzz::Fail("a failed open left the project open");
        return 0;
    }
    std::set<uint32_t> seen;
    for (size_t i = 0; i < project.nodes.size(); ++i) {
        const MeasSetup* node = project.nodes[i];
        if (node->owner != &project.extension)
            fuzz::Fail("a node not owned by the extension");
        if (i > 0 && seen.count(node->parentNumber) == 0)
            fuzz::Fail("a node before its parent");
        seen.insert(node->number);
        for (const MeasSetup* child : project.GetChildren(node->number))
            if (child->parentNumber != node->number)
                fuzz::Fail("a child of another node");
    }
    return 0;
}
