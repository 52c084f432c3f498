#pragma once

// The factory of the graph tests: every window class is made as a test window that tells its
// class, so a test sees which class the factory chose. The program's own registration runs
// first, once, and the classes it leaves without a creator are remembered for the output.
#include "GraphWndTestSupport.h"
#include "graphs/tabs/GraphWindowFactory.h"

#include <mutex>

namespace graphwnd_test {

// A test window of a class, without painters unless a test asks for them.
class KindWnd : public TestGraphWnd {
public:
    KindWnd(GraphParams* params, I_Db* db, GraphWndClass kind, std::shared_ptr<EventLog> log)
        : TestGraphWnd(params, db, std::move(log)), kind(kind) {
        painterCount = 0;
    }
    ~KindWnd() override { log->Add("delete window"); }
    const GraphWndClass kind;
};

// The log every window made by the test creators writes into.
inline std::shared_ptr<EventLog> FactoryLog() {
    static auto log = std::make_shared<EventLog>();
    return log;
}

// The classes the program's registration left without a creator.
inline const std::vector<GraphWndClass>& ClassesWithoutProgramCreator() {
    static std::vector<GraphWndClass> missing;
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterGraphWindowClasses();
        for (GraphWndClass cls : AllGraphWndClasses())
            if (!HasGraphWindowCreator(cls))
                missing.push_back(cls);
    });
    return missing;
}

// Puts a test creator in place for every class.
inline void RegisterTestWindowClasses() {
    ClassesWithoutProgramCreator();
    for (GraphWndClass cls : AllGraphWndClasses())
        RegisterGraphWindowClass(cls, [cls](std::unique_ptr<GraphParams> params, I_Db* db) -> IGraphWnd* {
            return new KindWnd(params.release(), db, cls, FactoryLog());
        });
}

inline GraphWndClass KindOf(IGraphWnd* window) {
    auto* kind = dynamic_cast<KindWnd*>(window);
    return kind ? kind->kind : GraphWndClass::None;
}

} // namespace graphwnd_test
