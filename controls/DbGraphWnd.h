#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <vector>

class CDataCell;

// One entry of a graph window's dynamic menu: the command id it answers and the value that
// choosing it selects.
struct GraphMenuEntry {
    uint32_t id = 0;
    intptr_t value = 0;
};

// The graph window as the database window sees it: what the window's commands, enablement
// rules and record list ask of the active graph window. The graph windows sit on a floor
// above this one and answer it; every answer here is the one of a window that offers
// nothing (false, none, the undefined unit).
class IDbGraphWnd {
public:
    // The window kinds the enablement rules tell apart.
    enum GraphKind : int {
        kOtherGraph = 0,
        kSpectrumGraph = 1,
        kTimeGraph = 2,
        kStaticGraph = 3,
        kStaticTrendGraph = 4,
        kRecordGraph = 5,
    };

    virtual ~IDbGraphWnd() = default;

    virtual int GetGraphKind() const { return kOtherGraph; }
    bool IsSpectrumWindow() const { return GetGraphKind() == kSpectrumGraph; }
    bool IsTimeWindow() const { return GetGraphKind() == kTimeGraph; }
    // A static trend window is a static window too.
    bool IsStaticWindow() const {
        return GetGraphKind() == kStaticGraph || GetGraphKind() == kStaticTrendGraph;
    }
    bool IsStaticTrendWindow() const { return GetGraphKind() == kStaticTrendGraph; }
    bool IsRecordWindow() const { return GetGraphKind() == kRecordGraph; }

    // --- Commands ---
    // The entries of the window's dynamic menu; the window selects an entry's value when its
    // command arrives.
    virtual void GetDynamicMenuEntries(std::vector<GraphMenuEntry>& entries) { entries.clear(); }
    virtual void SelectDynamicMenuEntry(const GraphMenuEntry& entry) { (void)entry; }

    // --- Capability queries of the enablement rules ---
    virtual bool HasData() const { return false; }
    // User marks can be shown (the record commands apply), and whether they are shown.
    virtual bool CanUseRecordCommands() const { return false; }
    virtual bool GetShowMarks() const { return false; }
    virtual bool CanChangeCursor() const { return false; }
    virtual bool CanSetGridLines() const { return false; }
    virtual bool CanAutoScale() const { return false; }
    virtual bool CanChangeXUnit() const { return false; }
    virtual bool CanZoom() const { return false; }
    // The stacked count ("Set Rows") can be set.
    virtual bool CanSetRows() const { return false; }
    // Cursor marks can be added.
    virtual bool HasCursor() const { return false; }
    // Marks exist that "Delete All Marks" can delete.
    virtual bool HasDeletableMarks() const { return false; }
    virtual bool CanSelectData() const { return false; }
    virtual bool CanSetAsReference() const { return false; }
    // The view unit can change.
    virtual bool CanChangeUnit() const { return false; }

    // --- Window-specific conditions ---
    // Static windows: the static trend window's limit display, the static window's limit
    // level view (1 or 2, 0 for none).
    virtual bool CanShowLimitDisplay() const { return false; }
    virtual int GetLimitLevelView() const { return 0; }
    // Time windows: the autocorrelation flag, and whether a sound is playing.
    virtual bool GetAutocorrelation() const { return false; }
    virtual bool IsSoundPlaying() const { return false; }

    // --- What the record list follows ---
    virtual bool UsesDataCell(CDataCell* cell) const {
        (void)cell;
        return false;
    }
    virtual CDataCell* GetActiveDataCell() const { return nullptr; }
    virtual bool GetCursorValue(double* value) const {
        (void)value;
        return false;
    }
    virtual void SetCursorValue(double value) { (void)value; }
    // The records or times the window shows; false when it shows all.
    virtual bool GetShownRecordIds(std::vector<int>& ids) const {
        ids.clear();
        return false;
    }
    virtual bool GetShownTimes(std::vector<double>& times) const {
        times.clear();
        return false;
    }
    // A window that shows several selected records at once.
    virtual bool IsMultiRecordSelection() const { return false; }
    virtual int GetMaxSelectedRecords() const { return 0; }
    // The sorted times of the records to show.
    virtual void SetSelectedRecordTimes(const std::vector<double>& times) { (void)times; }
    virtual bool GetSelectedRecordRange(int& first, int& last) const {
        first = last = 0;
        return false;
    }
    // The unit of the displayed values; the undefined unit where the window has none of its
    // own.
    virtual k220::PhysicalUnit GetDisplayUnit() const { return {}; }

    // --- Set Speed ---
    // The record the window shows: its id, its speed in Hz and its program time; false, the
    // outputs untouched, when it shows none.
    virtual bool GetCurrentRecordInfo(int& recordId, double& speedHz, double& time) const {
        (void)recordId;
        (void)speedHz;
        (void)time;
        return false;
    }
};
