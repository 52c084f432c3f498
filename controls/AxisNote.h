#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The notes of one graph axis, as the axis-note calculator leaves them for the painters: a tick
// position with its text, in ascending value order.
struct AxisNote {
    QString text;
    // Pixel coordinate along the axis.
    int32_t position = 0;
    // The grid origin of a value axis, the first note of a time axis, every logarithmic note,
    // the order note 0.
    uint8_t isOrigin = 0;
    // Only visible notes get a tick and a text.
    uint8_t isVisible = 1;
};

// The storage is kept between calculations: each attempt of a calculation refills it in place.
class AxisNoteList {
public:
    void Clear() { notes.clear(); }
    void Append(const AxisNote& note) { notes.push_back(note); }
    int GetCount() const { return int(notes.size()); }
    const AxisNote& operator[](int i) const { return notes[size_t(i)]; }

    std::vector<AxisNote> notes;
    // The texts of the last value-axis fill show the value divided by ten to this power.
    int32_t exponent = 0;
};
