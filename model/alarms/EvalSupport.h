#pragma once

#include "core/I_InfoWnd.h"
#include "database/I_Db.h"
#include "model/tree/TreeItem.h"

#include <chrono>
#include <cmath>
#include <cstddef>

// Small pieces the alarm evaluators share.

// Progress of an evaluation loop: the first position is always reported, later ones only once
// a second, so that long loops do not flood the window.
class EvalProgress {
public:
    explicit EvalProgress(I_InfoWnd* sink) : m_pSink(sink) {}

    void Throttled(double position) {
        if (!m_pSink)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_bReported && now - m_Last <= std::chrono::milliseconds(1000))
            return;
        m_bReported = true;
        m_Last = now;
        m_pSink->SetInfoValue(position);
    }
    void At(double position) {
        if (m_pSink)
            m_pSink->SetInfoValue(position);
    }

private:
    I_InfoWnd* m_pSink; // not owned
    bool m_bReported = false;
    std::chrono::steady_clock::time_point m_Last{};
};

// The most severe level met so far; the first of equals stays.
struct WorstLevel {
    int32_t id = -1;
    int32_t severity = 0;
    bool found = false;

    void Offer(I_Db* db, int32_t levelId) {
        SeverityRec level;
        if (!db->FindSeverityLevel(levelId, level))
            return;
        if (!found || level.Severity > severity) {
            found = true;
            id = level.Id;
            severity = level.Severity;
        }
    }
};

inline double ProgressStep(double from, double to, size_t count) {
    return count ? std::fabs(to - from) / double(count) : 0.0;
}

// The item's parent when it is a branch.
inline I_DB_TreeItem* ParentBranch(I_TreeItem* item) {
    I_TreeItem* parent = item ? item->GetParent() : nullptr;
    I_DB_TreeItem* db = parent ? parent->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? db : nullptr;
}
