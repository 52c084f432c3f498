#pragma once

#include <cfloat>
#include <cstdint>

// A row of the database window's record list, kept with the common controls so that the
// dialogs that edit a row (the value editor) need not include the window.

// One listed item: a static value, a dynamic record, a signal record or a binary item.
struct DataListRow {
    // Dynamic record: its id; static value: its position among the values as read; others:
    // the item's database id.
    int32_t id = -1;
    double speed = DBL_MAX; // in the speed display unit; -1 without a valid speed
    double dcA = 0;
    double dcB = 0;
    uint32_t severityColour = 0; // COLORREF
    int32_t severityLevel = 0;
    int32_t instrument = 0;
    // Image, thermal image and file items: their name, an index into the list's names. The
    // row holds no text, so that a long list is made and dropped without touching each row.
    int32_t nameIndex = -1;
    int32_t inGraph = 1;
    double time = 0; // program time; a range's start
    double timeEnd = 0;
    double value1 = DBL_MAX;
    double value2 = DBL_MAX;
    double value3 = DBL_MAX;
    double value4 = DBL_MAX;
    uint8_t isRange = 0;
    uint32_t flags = 0; // bit 0: gap-reference value

    bool HasAlarmState() const { return (severityColour & 0xFF000000u) == 0; }
    // Every time sort, tie-break and look-up uses it.
    double SortTime() const { return isRange ? timeEnd : time; }
};
