/*
 * Copies the notices of an analyser's notes file into the database as notes of a branch or a cell.
 * ImportAnalyserNotices reads the item's present notes first, then the file, and passes what is
 * new to AddAnalyserNotice. The time of a notice is its only identity, which lets the same file be
 * imported repeatedly.
 */
#include "instruments/analysers/project/ZemoNotices.h"

#include "analyser/AnalyserJson.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeNote.h"
#include "platform/WinTime.h"

#include <algorithm>

namespace {

bool ReadItemNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) {
    if (auto* branch = dynamic_cast<CBranch*>(item))
        return branch->ReadOwnNotes(notes);
    if (auto* cell = dynamic_cast<CDataCell*>(item))
        return cell->ReadNotes(notes);
    // Other item types have no notes to compare with, so the import ends without adding any.
    return false;
}

} // namespace

bool AddAnalyserNotice(I_DB_TreeItem* item, const SYSTEMTIME& time, const QString& text) {
    I_Db* db = item ? item->GetDb() : nullptr;
    if (!db)
        return false;
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    note.id = -1;
    note.treeId = item->GetId();
    note.time = SystemTimeToFileTimeValue(time);
    note.confirmTime = note.time;
    note.text = text;
    note.type = 3;
    // The analyser's notices are read, not confirmed, by whoever takes them over.
    note.confirm = 0;
    return db->SaveTreeNoteCached(item, note);
}

void ImportAnalyserNotices(I_DB_TreeItem* item, const QString& path) {
    if (!item)
        return;
    std::vector<TreeNoteRec> existing;
    // Without the present notes a repeated notice could not be recognised, so nothing is imported.
    if (!ReadItemNotes(item, existing))
        return;
    int32_t status = 0;
    std::vector<k220::Note> notices;
    if (!k220::ReadNotesFile(status, path, notices))
        return;
    for (const k220::Note& notice : notices) {
        // Zeroed because the notice gives whole seconds: leftover milliseconds would make the same
        // notice differ from its stored note at the next import.
        SYSTEMTIME time{};
        time.wYear = static_cast<uint16_t>(notice.time.year);
        time.wMonth = static_cast<uint16_t>(notice.time.month);
        time.wDay = static_cast<uint16_t>(notice.time.day);
        time.wHour = static_cast<uint16_t>(notice.time.hour);
        time.wMinute = static_cast<uint16_t>(notice.time.minute);
        time.wSecond = static_cast<uint16_t>(notice.time.second);
        const uint64_t ticks = SystemTimeToFileTimeValue(time);
        // Compares with the notes from before this import only; two notices of the file with the
        // same time are both added.
        const bool known = std::any_of(existing.begin(), existing.end(), [ticks](const TreeNoteRec& note) {
            return CompareFileTimes(note.time, ticks) == 0;
        });
        if (known)
            continue;
        // Notices saved before the failure stay, and the next import skips them by their time.
        if (!AddAnalyserNotice(item, time, QString::fromUtf8(notice.text)))
            return;
    }
}
