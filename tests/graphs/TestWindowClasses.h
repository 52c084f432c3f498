#pragma once

// The factory of the graph tests: every window class is made as a test window that tells its
// class, so a test sees which class the factory chose. The program's own registration runs
// first, once, and the classes it leaves without a creator are remembered for the output.
#include "GraphWndTestSupport.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"

#include <cfloat>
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

    bool UsesDataCell(CDataCell* cell) const override {
        if (!cell || !params)
            return false;
        for (int i = 0; i < params->Cells.GetCount(); ++i)
            if (params->Cells[i]->DataCellId == cell->GetId())
                return true;
        return false;
    }
    // What the pages ask of their windows, recorded under the window's name.
    void SetCursorValue(double x) override {
        hasCursor = true;
        cursorValue = x;
        log->Add(name + " cursor " + (x == DBL_MAX ? std::string("max") : std::to_string(int(x))));
    }
    int ReloadData(int reload, int reset) override {
        log->Add(name + " rebuild " + std::to_string(reload) + std::to_string(reset));
        return 1;
    }
    int CheckForNewData(int) override {
        log->Add(name + " reload if changed");
        return reloadAnswer;
    }
    void ResetViewParams() override {
        log->Add(name + " reset view");
        IGraphWnd::ResetViewParams();
    }
    int SaveGraphParams() override {
        log->Add(name + " save view");
        return saveAnswer >= 0 ? saveAnswer : IGraphWnd::SaveGraphParams();
    }
    // The view goes into the active cell's stored view, as the program's windows do.
    int WriteGraphParams() override {
        CDataCell* cell =
            db && params && params->Cells.GetCount() ? db->FindCell(params->Cells[0]->DataCellId) : nullptr;
        if (!cell || !cell->GetGraphView() || !params->ViewParams)
            return 0;
        params->ViewParams->CopyTo(cell->GetGraphView());
        return cell->SaveGraphView() ? 1 : 0;
    }
    int AdoptCursor(ICCursor*, IGraphWnd*) override {
        log->Add(name + " adopt cursor");
        return 1;
    }
    int SetDynamicCursorPosition(double x, IGraphWnd*) override {
        log->Add(name + " time cursor " + std::to_string(int(x)));
        return 1;
    }
    void StartGraph() override {
        log->Add(name + " start");
        IGraphWnd::StartGraph();
    }

    const GraphWndClass kind;
    std::string name = "w";
    int reloadAnswer = 0;
    // -1: the base's save (the window's writing of its view).
    int saveAnswer = -1;
    // Comes up below its siblings, so that a raise shows.
    static inline bool lowerOnCreate = false;

protected:
    int OnCreate() override {
        const int result = TestGraphWnd::OnCreate();
        if (lowerOnCreate)
            lower();
        return result;
    }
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
