#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class CMainFrame;

// What the end after a termination signal must keep, kept even where the end's bound ends the
// process while the GUI thread waits: the unsaved pages from a copy the GUI thread keeps up to
// date, and work in a section (the release of the online mark) finished before the forced end.

// One database window's unsaved pages, described on the GUI thread and stored from any thread.
struct KeptPagesCopy {
    QString dbName;
    QString path;
    QString identity;
    int64_t bornNs = -1;
    QString text; // the recovery file's content for these pages; empty without unsaved pages
};

namespace termination {

// While it lives, the process is not ended by the bound: work of a bound of its own (a write on
// the server, bounded by the lock waits) that leaves nothing behind a forced end must not.
class KeepSection {
public:
    KeepSection();
    ~KeepSection();
    KeepSection(const KeepSection&) = delete;
    KeepSection& operator=(const KeepSection&) = delete;
};

// The GUI thread refreshes the copies of the frame's windows after the user's input, before the
// next press reaches a window and whenever its loop goes idle.
void WatchPagesOf(CMainFrame* frame);
// A window that goes takes its copy with it.
void ForgetPagesOf(const void* window);

// The pages are kept once in a run: true for the first to claim, which keeps them within a
// section of its own (the section lives as long as the returned object).
class PagesKeepClaim {
public:
    PagesKeepClaim();
    ~PagesKeepClaim();
    PagesKeepClaim(const PagesKeepClaim&) = delete;
    PagesKeepClaim& operator=(const PagesKeepClaim&) = delete;
    explicit operator bool() const { return m_claimed; }

private:
    bool m_claimed = false;
};

// For the end's bound, off the GUI thread: waits until no section is open, at most maxWaitMs;
// false when one still is. A stop that answers true ends the wait early; it is asked every
// pollMs, as a signal handler cannot wake the wait.
bool WaitForSections(int maxWaitMs, const std::function<bool()>& stop = {}, int pollMs = 0);
// Then the last copies of the pages are kept, unless the pages were kept already. Pages the GUI
// thread keeps at this moment are waited for as WaitForSections waits: false when that keep still
// runs at the end of the wait.
bool KeepPagesFromCopies(int maxWaitMs = 0, const std::function<bool()>& stop = {}, int pollMs = 0);

} // namespace termination
