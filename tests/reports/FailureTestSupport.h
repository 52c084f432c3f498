#pragma once

// What the failures and Delvan report tests add to the plant copy through the data layer:
// Delvan cells whose stored records give chosen shares, and notes of tree items.
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "reports/FailureReportData.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace reports_test {

// Some hour of the plant's last weeks, in program time.
inline double PlantHour(int hour) {
    return 849'000'000'000.0 + hour * 3'600'000.0;
}

// Shares as fractions of the full scale; a negative share is stored as not computed.
struct DelvanShares {
    double bearing = 0;
    double unbalance = 0;
    double misalignment = 0;
    double looseness = 0;
    double other = 0;
    double machine = 0;
};

// A Delvan cell under the parent with level factors 1, stored.
inline CDataCellDelvan* AddDelvanCell(I_Db* db, I_DB_TreeItem* parent, const QString& name) {
    auto* cell = dynamic_cast<CDataCellDelvan*>(CreateCellOfType(23, db, parent));
    EXPECT_NE(cell, nullptr);
    if (!cell)
        return nullptr;
    cell->SetName(name);
    EXPECT_TRUE(cell->InsertIntoDb());
    parent->InsertChildSorted(cell);
    cell->SetLimitLevel(1.0);
    cell->SetLimitLevelAcc(1.0);
    return cell;
}

// The stored value that gives the share against the cell's references at the speed: the
// velocity kinds against three times the speed curve, the bearing against three times its
// reference (1 g).
inline DelvanResults MakeDelvanBlock(CDataCell* cell, const DelvanShares& s, double hz) {
    DelvanResults block{};
    ResetDelvanValues(block);
    const double level = cell->GetLimitLevel();
    const double ref = 3 * GetDelvanSpeedRef(block, level, hz);
    const double accRef = 3 * 1.0 * cell->GetLimitLevelAcc();
    SetDelvanValues(block, s.machine * ref, s.bearing * accRef, 1.0, 1.0, s.unbalance * ref,
                    s.misalignment * ref, s.looseness * ref, s.other * ref);
    return block;
}

inline int32_t StoreDelvan(CDataCellDelvan* cell, double ms, const DelvanShares& s, double hz = 25.0) {
    DynRecordHeader hdr{};
    hdr.Time = MsToFileTime(ms);
    hdr.Speed = hz;
    const DelvanResults block = MakeDelvanBlock(cell, s, hz);
    int32_t id = 0;
    EXPECT_TRUE(cell->StoreDelvanRecord(id, hdr, block));
    return id;
}

// Every member has an initialiser, so that a brace list may stop early without a warning.
struct NoteSpec {
    int32_t kind = 1;
    QString userText{};
    int32_t severity = 0;
    int32_t confirm = 1;
    QString text{};
    double ms = 0;
};

inline void AddTreeNote(I_Db* db, CBranch* item, const NoteSpec& spec) {
    TreeNoteRec note;
    note.treeId = item->GetId();
    note.failureType = spec.kind;
    note.failureUserText = spec.userText;
    note.failureSeverity = spec.severity;
    note.confirm = spec.confirm;
    note.text = spec.text;
    note.time = MsToFileTime(spec.ms);
    ASSERT_TRUE(db->SaveTreeNoteCached(item, note));
}

// A filter of the source with every check off, open at both ends.
inline FailureFilter OpenFilter(int32_t sources) {
    FailureFilter filter;
    filter.severity = -1;
    filter.from = -DBL_MAX;
    filter.to = DBL_MAX;
    filter.sources = sources;
    return filter;
}

// "#RRGGBB" of a stored colour, whose low byte is red.
inline QString HtmlColour(int32_t colour) {
    return QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace reports_test
