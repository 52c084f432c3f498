#pragma once

#include "model/tree/TreeNote.h"

#include <QString>

#include <cstdint>
#include <map>

class I_TreeItem;

// What states the measurements of one measuring point reported on one calendar day, counted
// per text, kept as one tree note of the point.
class PointStateNote {
public:
    explicit PointStateNote(I_TreeItem* measPoint);

    // Counts one occurrence of the text at the time (FILETIME ticks); a time of another day
    // saves the note first and starts a new one.
    void Add(const QString& text, uint64_t time);
    // Stores the note through the database of the point (insert with id 0, else update).
    bool Save();
    // The catalogue heading, then "\r\n %s %dx" per text in map order.
    QString BuildText() const;

    I_TreeItem* MeasPoint = nullptr; // not owned
    TreeNoteRec Note;                // id 0 while not stored
    uint8_t Changed = 0;
    std::map<QString, int32_t> Counts; // QString's operator< compares UTF-16 code units
};
