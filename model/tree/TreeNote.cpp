/*
 * Converts notes between their database row, the record used in memory and the XML text that
 * carries the failure fields, and gives the texts shown for those fields. Reading parses the XML
 * through TreeNoteXml and then raises older rows to the current form. Writing goes the other way
 * with the same five fields, so a field added to one direction has to be added to the other.
 */
#include "model/tree/TreeNote.h"

#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/XmlItemVect.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"

TreeNoteXml::TreeNoteXml() : XML_Node(QStringLiteral("TreeNoteXml")) {
    TreeNoteXml::DeclareItems();
}

// The quoted names are part of the stored data; under a changed name the value in existing rows
// would no longer be found.
void TreeNoteXml::DeclareItems() {
    XmlAddInt(*this, "editable", editable, 1);
    XmlAddInt(*this, "failure", failure, 1);
    XmlAddText(*this, "userText", userText);
    XmlAddInt(*this, "severity", severity, 0);
    XmlAddInt(*this, "solved", solved, 0);
}

void InitTreeNoteRecord(TreeNoteRec& note) {
    note = TreeNoteRec();
}

void CopyTreeNoteRecord(TreeNoteRec& target, const TreeNoteRec& source) {
    target = source;
}

int TreeNoteFromDbRow(TreeNoteRec& note, const NoteRowRec* row) {
    if (!row)
        return 0;
    note.id = row->Id;
    note.treeId = row->OwnerId;
    note.text = row->Text;
    note.type = row->Type;
    // Taken before the type is raised below, as this is the one place where the older form
    // survives.
    note.rowType = row->Type;
    note.confirm = row->Confirm;
    note.time = SqlTimestampToFileTime(row->Time);
    note.confirmTime = SqlTimestampToFileTime(row->ConfirmTime);
    TreeNoteXml xml;
    xml.FromText(row->XmlData);
    note.editable = xml.editable;
    note.failureType = xml.failure;
    note.failureUserText = xml.userText;
    note.failureSeverity = xml.severity;
    note.failureSolved = xml.solved;
    if (note.type == 3)
        return 1;
    // An older note: no failure data, and a confirmed one (type 2) stays as it was written.
    note.editable = note.type == 2 ? 0 : 1;
    note.failureType = 1;
    note.failureUserText.clear();
    note.failureSeverity = 0;
    note.failureSolved = 0;
    note.type = 3;
    return 1;
}

QString TreeNoteDataToXml(const TreeNoteRec& note) {
    TreeNoteXml xml;
    xml.editable = note.editable;
    xml.failure = note.failureType;
    xml.userText = note.failureUserText;
    xml.severity = note.failureSeverity;
    xml.solved = note.failureSolved;
    return xml.ToText();
}

QString GetFailureTypeName(int32_t failureType) {
    // The position is the code, so new names belong at the end: 1 gives "none", 6 gives
    // "reading_error", 7 an empty text.
    static const char* const kNames[] = {"undefined", "none",         "user",         "unbalance",
                                         "looseness", "misalignment", "reading_error"};
    if (failureType < 0 || failureType >= int32_t(std::size(kNames)))
        return {};
    return QString::fromLatin1(kNames[failureType]);
}

QString GetFailureTypeText(const TreeNoteRec& note) {
    // Code 2 is "user" in the table of names; its text is shown as entered, even when it is empty.
    if (note.failureType == 2)
        return note.failureUserText;
    return GetFailureTypeText(note.failureType);
}

QString GetFailureSeverityText(const TreeNoteRec& note) {
    // A new note has severity 0 and so gets the "None2" text; 1 and 100 still show as percentages.
    if (note.failureSeverity >= 1 && note.failureSeverity <= 100)
        return FormatIntGrouped(note.failureSeverity) + QLatin1Char('%');
    return g_strCommon.None2;
}
