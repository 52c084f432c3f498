#include "database/PointStateNote.h"

#include "core/ProgramTime.h"
#include "core/texts/StrOnline.h"
#include "database/I_Db.h"
#include "model/tree/TreeItem.h"

#include <cmath>

PointStateNote::PointStateNote(I_TreeItem* measPoint) : MeasPoint(measPoint) {
    InitTreeNoteRecord(Note);
    Note.id = 0;
}

void PointStateNote::Add(const QString& text, uint64_t time) {
    // The note's time is that of its day's first state: taking every later time while the
    // note is unstored would hide the change of day below.
    if (Note.id == 0 && Counts.empty()) {
        Note.time = time;
        Note.editable = 0;
        Note.failureType = 6;
        Note.confirm = 0;
    }
    // A note never spans two calendar days.
    SYSTEMTIME given{};
    SYSTEMTIME noted{};
    FileTimeToSystemTimeValue(time, given);
    FileTimeToSystemTimeValue(Note.time, noted);
    if (std::fabs(FileTimeToMs(time) - FileTimeToMs(Note.time)) > 86400000.0 || given.wDay != noted.wDay) {
        Save();
        Note.id = 0;
        Counts.clear();
        Note.time = time;
    }
    ++Counts[text];
    Changed = 1;
}

bool PointStateNote::Save() {
    Note.text = BuildText();
    I_DB_TreeItem* item = MeasPoint ? MeasPoint->AsDbItem() : nullptr;
    // A note whose storing failed stays changed (and unstored, id 0), so the next save
    // stores it even when no state comes in between.
    const bool saved = item && item->GetDb() && item->GetDb()->SaveTreeNoteCached(item, Note);
    if (saved)
        Changed = 0;
    return saved;
}

QString PointStateNote::BuildText() const {
    QString text = g_strOnline.PointStatesDuringOnlineMeasurement;
    for (const auto& [state, count] : Counts)
        text += FormatString(u"\r\n %s %dx", state, count);
    return text;
}
