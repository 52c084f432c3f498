#pragma once

#include "core/ProgramTime.h"
#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

// One note of a tree item or a data cell as the program keeps it; a plain value type. The
// failure fields travel in the row's XmlData text. Times are local FILETIME ticks.
struct TreeNoteRec {
    int32_t id = -1;
    int32_t treeId = -1; // the owning item or cell
    uint64_t time = kProgramTimeEpochTicks;
    QString text;
    int32_t editable = 1;
    int32_t failureType = 1;
    QString failureUserText;
    int32_t failureSeverity = 0;
    int32_t failureSolved = 0;
    uint64_t confirmTime = kProgramTimeEpochTicks;
    int32_t type = 3; // 2 a confirmed note of the older form, 3 the current form
    int32_t confirm = 1;
    QString workText; // not stored
    // The Type of the row the note was read from (memory only, never written back): the
    // older confirmed form 2 stays visible after the upgrade to type 3; -1 when not read.
    int32_t rowType = -1;
};
using TreeNoteRecord = TreeNoteRec;

// --- The failure data of a note (its XmlData) and the conversion of note rows ---

struct NoteRowRec;

// The failure fields of a note as stored in the row's XmlData.
class TreeNoteXml : public XML_Node {
public:
    TreeNoteXml();
    void DeclareItems() override;

    int32_t editable;
    int32_t failure;
    QString userText;
    int32_t severity;
    int32_t solved;
};

// Every field to its default (a new note).
void InitTreeNoteRecord(TreeNoteRec& note);
void CopyTreeNoteRecord(TreeNoteRec& target, const TreeNoteRec& source);
inline void AssignTreeNoteRecord(TreeNoteRec& target, const TreeNoteRec& source) {
    CopyTreeNoteRecord(target, source);
}
// Fills the note from a row; a row of an older form becomes a current one in memory (a
// type-2 row a note that cannot be edited, its failure data dropped), keeping the row's
// form in rowType. 0 for a null row, else 1.
int TreeNoteFromDbRow(TreeNoteRec& note, const NoteRowRec* row);
// The XmlData text of the note's failure fields.
QString TreeNoteDataToXml(const TreeNoteRec& note);
inline QString TreeNoteToXmlData(const TreeNoteRec& note) {
    return TreeNoteDataToXml(note);
}
// The stored name of a failure type code: "undefined", "none", "user", "unbalance", ...;
// empty for an unknown code.
QString GetFailureTypeName(int32_t failureType);
// The display texts of the note's failure type (the user's own text for type 2) and of its
// severity ("75%", the "None2" text outside 1 to 100).
QString GetFailureTypeText(const TreeNoteRec& note);
QString GetFailureSeverityText(const TreeNoteRec& note);
