#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <vector>

#include <QString>

class CDataCell;
class CMovableLabel;
class OrbitProbeTransform;
class I_Db;
class ILabelOwner;

// One line of a graph whose user labels are stored with its record (the record's "Labels"
// column): what the shared load and save of those labels need to know about the line.
struct RecordLabelLine {
    I_Db* Db = nullptr;
    CDataCell* Cell = nullptr;
    int32_t RecordId = 0;
    // The line's type: the "graphType" of its labels (1 amplitude, 2 phase, 3 coherence).
    int32_t LineType = 0;
    // The line's movable labels, owned by the line.
    std::vector<CMovableLabel*>* MovableLabels = nullptr;
    ILabelOwner* Owner = nullptr;
    // What the graph shows: the value unit, the x-axis unit code and the y axis type.
    k220::PhysicalUnit DisplayYUnit{};
    int32_t DisplayXCode = 1;
    int32_t YAxisType = 1;
    // The record's speed in Hz, for x positions in orders.
    double SpeedHz = 0.0;
    // A time axis: x codes 1 milliseconds and 2 seconds, no speed or y axis type.
    bool TimeAxis = false;
    // A line whose x positions are stored as shown (the time lines of an orbit record).
    bool KeepX = false;
    // An orbit: all four positions in the value unit, the anchor through the record's probe
    // axes. Not owned.
    OrbitProbeTransform* Orbit = nullptr;
};

// Deletes the line's movable labels and, when showStored is set, builds them again from the
// record's stored labels of this line. loaded tells whether the stored labels were read onto
// the line. False without a cell or record, or when the stored labels cannot be read.
bool LoadRecordLabels(const RecordLabelLine& line, bool showStored, bool& loaded);

// Writes the line's user labels into the record's stored labels: updates those it holds,
// appends the new ones and, only when labelsLoaded (the stored labels had been read onto the
// line), removes the stored labels of this line that it no longer holds, so that labels
// hidden from the line are not lost. The first pressed label is written last. Nothing is
// written, and the result is false, when the stored labels cannot be read.
bool SaveRecordLabels(const RecordLabelLine& line, bool labelsLoaded);

// Removes the stored labels of this line with the titles: what a line that never read the
// stored labels does when the user deletes labels from it. True when nothing needed removing
// or the list was written; false when the stored labels cannot be read or written.
bool RemoveStoredRecordLabels(const RecordLabelLine& line, const std::vector<QString>& titles);
