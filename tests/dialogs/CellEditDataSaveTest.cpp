// Writing the data page's changes on OK: static value lists rebuilt, record headers and
// signal records, the transactions, and values moved by another connection meanwhile; all
// read back from the file after reopening.
#include "CellEditDataSupport.h"
#include "core/texts/StrDb.h"
#include "dialogs/SystemTimeClipboard.h"
#include "support/FileLockHolder.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <QFile>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace celldata_test {
namespace {

// The file's database that records its transaction calls.
class TxLogDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    // The call is noted before the base class runs it, so the log lists attempts in order, whether
    // or not the database grants them. It sees the page's calls only because they arrive through
    // this virtual override.
    bool BeginTransaction() override {
        calls.push_back("Begin");
        return DB_SQLite::BeginTransaction();
    }
    bool CommitTransaction() override {
        calls.push_back("Commit");
        return DB_SQLite::CommitTransaction();
    }
    std::vector<std::string> calls;
};

// Drives the page through its controls and finds lines by main value rather than by number, since
// sorting and deleting move the lines. Results are compared as pairs of time in milliseconds and
// main value, in stored order.
class EditDataSaveTest : public EditDataFixture {
protected:
    // The line whose value has the main value.
    static int RowOf(const CellEditData& page, double main) {
        // The first match wins, so a test has to give its values distinct main values. The exact
        // comparison holds because the values used are small whole numbers, or ones like 0.5,
        // which a double represents exactly.
        for (size_t i = 0; i < page.rows.size(); ++i)
            if (page.rows[i].value.value1 == main)
                return int(i);
        // No line has the value. Callers have to check for this before they use the result as an
        // index.
        return -1;
    }
    // The line of the main value edited to the new main value through the editor.
    static void EditMain(CellEditData& page, double main, const QString& text) {
        const int row = RowOf(page, main);
        // A fatal assertion in a helper returns from the helper alone. The failure is recorded,
        // but the calling test goes on with its next statement.
        ASSERT_GE(row, 0);
        Select(page, {row});
        // Set up before the click, because the editor opens while the click is being handled. The
        // text is captured by value, so the answer holds its own copy.
        AnswerEditor([text](EditValueDlg& e) { TypeInto(e, 2, text); });
        Click(page, CellEditData::IDC_EDIT);
    }
    static void DeleteMain(CellEditData& page, double main) {
        const int row = RowOf(page, main);
        ASSERT_GE(row, 0);
        Select(page, {row});
        Click(page, CellEditData::IDC_DELETE);
    }
    // A value added through New at the time with the main value.
    static void AddValue(CellEditData& page, double ms, const QString& text) {
        // The editor answer below types only the main value. The time gets into the new value by
        // way of the clipboard, so it has to be there before New is clicked.
        ASSERT_TRUE(CopySystemTimeToClipboard(MsToSystemTime(ms), true));
        // An empty selection, so that New does not start from a line an earlier step left
        // selected.
        Select(page, {});
        AnswerEditor([text](EditValueDlg& e) { TypeInto(e, 2, text); });
        Click(page, CellEditData::IDC_NEW);
    }
    // Keeps the order of the values, so comparing two results checks the time order in the file as
    // well as the contents.
    static std::vector<std::pair<double, double>> TimesAndMains(const std::vector<MeasValue>& values) {
        std::vector<std::pair<double, double>> out;
        for (const MeasValue& v : values)
            out.push_back({FileTimeToMs(v.time), v.value1});
        return out;
    }
    using Pairs = std::vector<std::pair<double, double>>;
    // The cell's values read, changed and stored through another connection to the file, as the
    // collector's reduction does while the page is open.
    void ChangeThroughAnotherConnection(int32_t id,
                                        const std::function<void(std::vector<MeasValue>&)>& change) {
        // A second database object on the same file, with its own tree. The cell found here is a
        // different object from the one the open page holds, and the page gets no word of the
        // change.
        DB_SQLite other(QStringLiteral("Cells"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(other.SetDatabaseFile(m_Path));
        ASSERT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
        auto* theirs = dynamic_cast<CDataCellStatic*>(other.FindCell(id));
        ASSERT_TRUE(theirs);
        std::vector<MeasValue> values;
        // The change works on the complete list as it is in the file now, and the complete list is
        // stored back. Whatever the callback erases is therefore gone from the file.
        ASSERT_TRUE(theirs->GetStaticValues(values, 0));
        change(values);
        ASSERT_TRUE(theirs->StoreStaticValues(values, nullptr, 0, 100));
        // The worker is stopped before the file is closed, the same order in which the master
        // files are finished.
        other.StopCloudWorker();
        other.CloseDatabase();
    }
    // A fresh copy's cell holding 5, 2, 3 and 1 at the first four times, on an open page.
    OpenPage OpenFourValues(int32_t& id) {
        // This replaces the test's database, so cells and pages of an earlier round must be gone
        // by now. The caller gets the id because a cell pointer would not outlive the next
        // reopening either.
        OpenCopy(false);
        CDataCell* cell = Stored(1);
        id = cell->GetId();
        // By time the main values run 5, 2, 3, 1, which is neither rising nor falling. Sorting by
        // value thus gives an order different from both time orders, and each value names exactly
        // one line.
        StoreValues(cell, {Value(At(0), 5), Value(At(1), 2), Value(At(2), 3), Value(At(3), 1)});
        return Open({cell});
    }
};

// Deleting 2, turning 3 into 30 and adding 4 at At(10) must leave 5, 30, 1, 4 in time order. All
// three kinds of change go through one save.
TEST_F(EditDataSaveTest, DeleteEditAndAddRebuildTheStaticList) {
    // Whatever order the list shows, the file gets the values in time order.
    struct Case {
        const char* what;
        int header; // the column clicked before OK, -1 none
        int clicks;
    };
    // With no clicks the header number is never used and the list keeps its initial order, newest
    // first. Two clicks on column 1 turn it to oldest first.
    const Case cases[] = {{"newest first", -1, 0}, {"oldest first", 1, 2}, {"by value", 2, 2}};
    for (const Case& c : cases) {
        int32_t id = 0;
        OpenPage open = OpenFourValues(id);
        DeleteMain(*open.page, 2);
        EditMain(*open.page, 3, QStringLiteral("30"));
        AddValue(*open.page, At(10), QStringLiteral("4"));
        // Sorted after the changes, so the lines have to carry their edited and added state with
        // them to their new places.
        for (int i = 0; i < c.clicks; ++i)
            ClickHeader(*open.page, c.header);
        PressDialogOk(*open.dlg);
        // The dialog goes before the file is reopened, because its lines point to cells of the
        // tree that reopening discards.
        open.dlg.reset();
        EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)),
                  (Pairs{{At(0), 5}, {At(2), 30}, {At(3), 1}, {At(10), 4}}))
            << c.what;
    }
}

TEST_F(EditDataSaveTest, EditsAloneKeepEveryOtherValueInWhateverOrderTheListShows) {
    struct Case {
        const char* what;
        int header; // the column clicked before the edits, -1 none
        int clicks;
        std::vector<std::pair<double, QString>> edits; // main value to new text
        Pairs expected;
    };
    const Case cases[] = {
        {"one, newest first",
         -1,
         0,
         {{3, QStringLiteral("30")}},
         {{At(0), 5}, {At(1), 2}, {At(2), 30}, {At(3), 1}}},
        {"two, oldest first",
         1,
         2,
         {{5, QStringLiteral("50")}, {1, QStringLiteral("10")}},
         {{At(0), 50}, {At(1), 2}, {At(2), 3}, {At(3), 10}}},
        {"one, by value",
         2,
         2,
         {{2, QStringLiteral("20")}},
         {{At(0), 5}, {At(1), 20}, {At(2), 3}, {At(3), 1}}},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        OpenPage open = OpenFourValues(id);
        // Sorted before the edits here, so the line numbers already differ from the stored
        // positions when the editor is used.
        for (int i = 0; i < c.clicks; ++i)
            ClickHeader(*open.page, c.header);
        for (const auto& [main, text] : c.edits)
            EditMain(*open.page, main, text);
        PressDialogOk(*open.dlg);
        open.dlg.reset();
        EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), c.expected) << c.what;
    }
}

// A second save of the same page finds the list as the first stored it.
TEST_F(EditDataSaveTest, ASecondSaveOfThePageKeepsTheFirstEdit) {
    CDataCell* cell = Stored(1);
    const int32_t id = cell->GetId();
    StoreValues(cell, {Value(At(0), 5), Value(At(1), 2), Value(At(2), 3)});
    // The page runs without the dialog around it. Creating it and running its initialisation by
    // hand is what fills the lines, which the size check below confirms.
    CellEditData page({cell}, nullptr);
    ASSERT_TRUE(page.Create(nullptr));
    page.RunInitDialog();
    ASSERT_EQ(page.rows.size(), 3u);
    int changed = 0;
    // Both line numbers are taken before the first save, so the test also relies on a save leaving
    // the lines in their places.
    const int first = RowOf(page, 2), second = RowOf(page, 3);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    page.rows[size_t(first)].value.value1 = 20;
    page.rows[size_t(first)].modified = 1;
    ASSERT_TRUE(page.SaveChanges(changed, nullptr, 0, 100));
    // The second save must start from the list that holds 20, not from the one read when the page
    // opened. Otherwise writing 30 would bring the old 2 back.
    page.rows[size_t(second)].value.value1 = 30;
    page.rows[size_t(second)].modified = 1;
    ASSERT_TRUE(page.SaveChanges(changed, nullptr, 0, 100));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), (Pairs{{At(0), 5}, {At(1), 20}, {At(2), 30}}));
}

// Edits written into the values as read, whether the list stays in its stored form or not:
// the file gets what storing the whole edited list gets, to the byte.
TEST_F(EditDataSaveTest, AnEditWrittenInPlaceStoresWhatTheWholeListStores) {
    struct Case {
        const char* what;
        double ms;     // the edited value's new time
        // Ticks are 100 nanoseconds, so 5000 of them are half a millisecond. At(0) + 1 with 5000
        // ticks lies 1.5 ms after the first value, and 9000 ticks stay within the first value's
        // own millisecond.
        int64_t ticks; // and the ticks past it
    };
    // The third member of SYSTEMTIME is the day of the week and the fourth the day, so this is 1
    // June 1989. The day of the week is left at 0.
    const double before1990 = SystemTimeToMs(SYSTEMTIME{1989, 6, 0, 1, 0, 0, 0, 0});
    const double after2100 = SystemTimeToMs(SYSTEMTIME{2100, 6, 0, 1, 0, 0, 0, 0});
    const Case cases[] = {
        {"its time kept", At(1), 0},
        {"a millisecond and a half after the one before", At(0) + 1, 5000},
        {"in the millisecond of the one before", At(0), 9000},
        {"at the next value's time", At(2), 0},
        {"past the next value", At(2) + 1, 0},
        {"before the first", At(0) - 1, 0},
        {"before 1990", before1990, 0},
        {"after 2100", after2100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cells with the same content: one takes the page's edit, the other the same edit
        // through a store of the whole list. Ids are kept because the reopening below replaces the
        // cell objects.
        int32_t ids[2] = {};
        for (int k = 0; k < 2; ++k) {
            CDataCell* cell = AddCell(P2(), 1, QStringLiteral("Twin %1").arg(k));
            ids[k] = cell->GetId();
            StoreValues(cell, {Value(At(0), 1), Value(At(1), 2), Value(At(2), 3), Value(At(3), 4)});
        }
        MeasValue edited = Value(c.ms, 20);
        edited.time += uint64_t(c.ticks);
        // The page's save of the one, the whole list stored into the other.
        CellEditData page({Db()->FindCell(ids[0])}, nullptr);
        ASSERT_TRUE(page.Create(nullptr));
        page.RunInitDialog();
        const int row = RowOf(page, 2);
        ASSERT_GE(row, 0);
        // The whole value is replaced, time included, so the edit can move the value past its
        // neighbours or out of the accepted dates.
        page.rows[size_t(row)].value = edited;
        page.rows[size_t(row)].modified = 1;
        int changed = 0;
        ASSERT_TRUE(page.SaveChanges(changed, nullptr, 0, 100));
        EXPECT_EQ(changed, 1);
        auto* twin = dynamic_cast<CDataCellStatic*>(Db()->FindCell(ids[1]));
        ASSERT_TRUE(twin);
        std::vector<MeasValue> whole;
        ASSERT_TRUE(twin->GetStaticValues(whole, 0));
        ASSERT_EQ(whole.size(), 4u);
        // The edited value stays in slot 1 even when its new time belongs elsewhere, as with one
        // past At(2). Putting the list in order is left to the store, and the page's save has to
        // end with the same result.
        whole[1] = edited;
        ASSERT_TRUE(twin->StoreStaticValues(whole, nullptr, 0, 100));

        const std::vector<MeasValue> saved = StoredAfterReopen(ids[0]);
        const std::vector<MeasValue> stored = StoredAfterReopen(ids[1]);
        ASSERT_EQ(saved.size(), stored.size());
        // Compares every byte of the values, not just time and main value. The sizes were asserted
        // equal first, so neither buffer is read past its end.
        EXPECT_EQ(std::memcmp(saved.data(), stored.data(), saved.size() * sizeof(MeasValue)), 0);
        std::vector<StatBlockHeader> blocks[2];
        for (int k = 0; k < 2; ++k) {
            StatBlockHeader* raw = nullptr;
            int n = 0;
            ASSERT_TRUE(Db()->HasStatBlockList(Db()->FindCell(ids[k]), raw, n));
            // The array returned through the raw pointer is the caller's to free. It is owned from
            // here on, and its headers are copied out before it goes at the end of the round.
            const std::unique_ptr<StatBlockHeader[]> owned(raw);
            blocks[k].assign(raw, raw + n);
        }
        // Equal values could still be split into blocks differently or carry stale block headers,
        // so count, checksum and time range are compared block by block.
        ASSERT_EQ(blocks[0].size(), blocks[1].size());
        for (size_t b = 0; b < blocks[0].size(); ++b) {
            EXPECT_EQ(blocks[0][b].Count, blocks[1][b].Count);
            EXPECT_EQ(blocks[0][b].CRC, blocks[1][b].CRC);
            EXPECT_EQ(SqlTimestampToMs(blocks[0][b].TimeFrom), SqlTimestampToMs(blocks[1][b].TimeFrom));
            EXPECT_EQ(SqlTimestampToMs(blocks[0][b].TimeTo), SqlTimestampToMs(blocks[1][b].TimeTo));
        }
    }
}

// A value of 9 is added to two stored ones. At the stamp of a stored value, or before 1990, the
// file still ends with two values; at a free later stamp it has three.
TEST_F(EditDataSaveTest, TheStoreKeepsOneValueAStampAndDropsOldDates) {
    struct Case {
        const char* what;
        double addedAt;
        Pairs expected;
    };
    const double before1990 = SystemTimeToMs(SYSTEMTIME{1989, 6, 0, 1, 0, 0, 0, 0});
    const Case cases[] = {
        {"at a stored stamp", At(1), {{At(0), 1}, {At(1), 2}}},
        {"before 1990", before1990, {{At(0), 1}, {At(1), 2}}},
        {"after the stored", At(5), {{At(0), 1}, {At(1), 2}, {At(5), 9}}},
    };
    for (const Case& c : cases) {
        OpenCopy(false);
        CDataCell* cell = Stored(1);
        const int32_t id = cell->GetId();
        StoreValues(cell, {Value(At(0), 1), Value(At(1), 2)});
        OpenPage open = Open({cell});
        AddValue(*open.page, c.addedAt, QStringLiteral("9"));
        // The page lists all three values in every case, so it is the storing and not the editor
        // that reduces them.
        ASSERT_EQ(open.page->rows.size(), 3u) << c.what;
        PressDialogOk(*open.dlg);
        open.dlg.reset();
        const Pairs stored = TimesAndMains(StoredAfterReopen(id));
        // Also guards the loop below, which indexes both lists with the same number.
        ASSERT_EQ(stored.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].first, c.expected[i].first) << c.what << " " << i;
            // At a shared stamp one of the two is kept: only the count is fixed there.
            if (c.addedAt != At(1)) {
                EXPECT_EQ(stored[i].second, c.expected[i].second) << c.what << " " << i;
            }
        }
    }
}

TEST_F(EditDataSaveTest, ElevenCellsRenewTheTransactionBeforeTheFirstAndTheEleventh) {
    Close();
    testdb::OpenFile(m_Db,
                     std::unique_ptr<DB_SQLite>(std::make_unique<TxLogDb>(QStringLiteral("Cells"), &m_Sink)),
                     m_Path);
    // The cast holds because the object just opened into m_Db is a TxLogDb.
    auto* db = static_cast<TxLogDb*>(m_Db.get());
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 11; ++i) {
        CDataCell* cell = AddCell(P2(), 1, QStringLiteral("C%1").arg(i + 1));
        StoreValues(cell, {Value(At(0), 1)});
        cells.push_back(cell);
    }
    // This page is never created as a window. The save needs only its cells and the lines added by
    // hand below.
    CellEditData page(cells, nullptr);
    for (CDataCell* cell : cells)
        page.rows.push_back({cell, -1, 1, 0, Value(At(5), 2)});
    // Storing the test data went through the same database, so its calls are dropped before the
    // save is measured.
    db->calls.clear();
    cellsave_test::RecordingWindow window;
    int changed = 0;
    // The range 0 to 44 gives each of the eleven cells a share of 4, so the last cell starts at 10
    // * 4 = 40, the final value checked below.
    page.SaveChanges(changed, &window, 0, 44);
    // Eleven cells were written, yet the result is 1: it is a flag and not a count.
    EXPECT_EQ(changed, 1);
    // The first Begin opens the save. Commit and Begin follow before cell 1 and again before cell
    // 11, and the last Commit closes the save, which makes three pairs.
    EXPECT_EQ(db->calls, (std::vector<std::string>{"Begin", "Commit", "Begin", "Commit", "Begin", "Commit"}));
    ASSERT_EQ(window.texts.size(), 11u);
    EXPECT_EQ(window.texts.front(), QStringLiteral("Deleting data from C1 (1/11)"));
    EXPECT_EQ(window.texts.back(), QStringLiteral("Deleting data from C11 (11/11)"));
    EXPECT_DOUBLE_EQ(window.values.back(), 40);

    // Inside a transaction of the caller the commit stays the caller's.
    ASSERT_TRUE(db->BeginTransaction());
    // Cleared after the caller's own Begin, so anything in the log from here on was called by the
    // save.
    db->calls.clear();
    for (StoredValueRow& row : page.rows)
        row.value = Value(At(6), 3);
    page.SaveChanges(changed, nullptr, 0, 40);
    // Neither the outer pair nor the renewals may run here, since a commit would end the caller's
    // transaction halfway through its work.
    EXPECT_TRUE(db->calls.empty());
    EXPECT_TRUE(db->IsInTransaction());
    ASSERT_TRUE(db->CommitTransaction());

    // The ids are collected before the first reopening, which discards the cells these pointers
    // refer to.
    const std::vector<int32_t> ids = [&] {
        std::vector<int32_t> out;
        for (CDataCell* c : cells)
            out.push_back(c->GetId());
        return out;
    }();
    for (int32_t id : ids)
        EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), (Pairs{{At(0), 1}, {At(5), 2}, {At(6), 3}}));
}

TEST_F(EditDataSaveTest, SpeedEditOfARecordLineKeepsTheOtherHeaderFields) {
    struct Case {
        const char* what;
        int32_t type;
        bool takesDc;
    };
    const Case cases[] = {{"spectrum", 7, false}, {"time waveform", 9, true}, {"orbit", 12, true}};
    for (const Case& c : cases) {
        OpenCopy(false);
        CDataCell* cell = Stored(c.type);
        const int32_t cellId = cell->GetId();
        const int32_t recordId = StoreRecord(cell, At(0), 5, 0.5f, -0.25f, 3);
        ASSERT_GT(recordId, 0) << c.what;
        // Reopened so that the header read next comes from the file. The cell has to be looked up
        // again because the old object is gone.
        Reopen();
        cell = Db()->FindCell(cellId);
        DynRecordHeader before{};
        ASSERT_TRUE(cell->AsDynamic()->ReadDynRecordHeader(recordId, before));
        OpenPage open = Open({cell});
        CellEditData& page = *open.page;
        ASSERT_EQ(page.rows.size(), 1u) << c.what;
        if (c.takesDc) {
            EXPECT_EQ(page.rows[0].value.value1, 0.5) << c.what;
            EXPECT_EQ(page.rows[0].value.value2, -0.25) << c.what;
        }
        // The speed through the editor, the DC values as the line carries them.
        Select(page, {0});
        AnswerEditor(
            [](EditValueDlg& e) { SetSpeedItem(e, platform::ui::BST_CHECKED, QStringLiteral("1200")); });
        Click(page, CellEditData::IDC_EDIT);
        // The speed typed as 1200 is held as 20, a sixtieth of it: the editor takes turns per
        // minute and the line keeps turns per second.
        ASSERT_DOUBLE_EQ(page.rows[0].value.speed, 20) << c.what;
        // Set for the spectrum too, whose header must not take them. Its DC values are expected to
        // stay 0.5 and -0.25, while the other two types get 1.5 and 2.5.
        page.rows[0].value.value1 = 1.5;
        page.rows[0].value.value2 = 2.5;
        // The page's step alone: the dialog's evaluation afterwards sets severities anew.
        int changed = 0;
        page.SaveChanges(changed, nullptr, 0, 40);
        EXPECT_EQ(changed, 1);
        open.dlg.reset();
        Reopen();
        auto* dyn = Db()->FindCell(cellId)->AsDynamic();
        DynRecordHeader hdr{};
        ASSERT_TRUE(dyn->ReadDynRecordHeader(recordId, hdr)) << c.what;
        EXPECT_DOUBLE_EQ(hdr.Speed, 20) << c.what;
        EXPECT_FLOAT_EQ(hdr.DC_A, c.takesDc ? 1.5f : 0.5f) << c.what;
        EXPECT_FLOAT_EQ(hdr.DC_B, c.takesDc ? 2.5f : -0.25f) << c.what;
        EXPECT_EQ(testsupport::Unpacked(hdr.Time), MsToFileTime(At(0))) << c.what;
        EXPECT_EQ(testsupport::Unpacked(hdr.Instrument), 3) << c.what;
        EXPECT_EQ(testsupport::Unpacked(hdr.MaxSeverityId), 2) << c.what;
        // Every other field as it was.
        DynRecordHeader expected = before;
        // The three fields checked above are taken over and the part that is not stored is zeroed
        // on both sides. The comparison of all bytes then fails on any other field the save has
        // touched.
        expected.Speed = hdr.Speed;
        expected.DC_A = hdr.DC_A;
        expected.DC_B = hdr.DC_B;
        std::memset(expected.Unstored, 0, sizeof expected.Unstored);
        std::memset(hdr.Unstored, 0, sizeof hdr.Unstored);
        EXPECT_EQ(std::memcmp(&expected, &hdr, sizeof hdr), 0) << c.what;
    }
}

TEST_F(EditDataSaveTest, DeletingEveryRecordMarksTheCellEmpty) {
    struct Case {
        const char* what;
        int32_t type;
    };
    for (const Case& c : {Case{"signal records", 16}, Case{"spectra", 7}}) {
        OpenCopy(false);
        CDataCell* cell = Stored(c.type);
        const int32_t id = cell->GetId();
        for (int i = 0; i < 2; ++i) {
            if (cell->IsRecord())
                StoreRecording(cell, At(i));
            else
                StoreRecord(cell, At(i), 5);
        }
        // Makes sure the cell is marked as holding data first, since the check after the deletion
        // would otherwise prove nothing.
        ASSERT_TRUE(cell->TestFlagRecursive()) << c.what;
        OpenPage open = Open({cell});
        ASSERT_EQ(open.page->rows.size(), 2u) << c.what;
        Select(*open.page, {0, 1});
        Click(*open.page, CellEditData::IDC_DELETE);
        PressDialogOk(*open.dlg);
        open.dlg.reset();
        Reopen();
        CDataCell* back = Db()->FindCell(id);
        EXPECT_FALSE(back->TestFlagRecursive()) << c.what;
        // Starts at a value other than 0, so a call that leaves the count alone cannot pass for an
        // empty cell.
        uint64_t count = 99;
        // Spectra are counted through the cell, while signal records have a list of their own in
        // the database.
        if (back->IsDynamic()) {
            EXPECT_TRUE(back->GetDataCount(count) && count == 0) << c.what;
        } else {
            std::vector<RecordingRec> records;
            EXPECT_TRUE(Db()->GetRecordList(back, records));
            EXPECT_TRUE(records.empty()) << c.what;
        }
    }
}

TEST_F(EditDataSaveTest, ChangedReportsWhatWasToBeWritten) {
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(CellEditData&)> change;
        // The flag expected from the save. An edited signal record gives 0 although its line is
        // marked modified, while added or deleted lines give 1.
        int changed;
    };
    const Case cases[] = {
        {"nothing", 1, [](CellEditData&) {}, 0},
        {"an added static value", 1,
         [](CellEditData& p) {
             p.rows.push_back({p.cells[0], -1, 1, 0, Value(At(9), 1)});
         },
         1},
        {"an edited signal record", 16,
         [](CellEditData& p) {
             p.rows[0].modified = 1;
             p.rows[0].value.speed = 3;
         },
         0},
        {"a deleted record", 7,
         [](CellEditData& p) {
             // Copied to the deleted lines before the list is cleared, because the save learns of
             // a deletion only from there.
             p.deletedRows.push_back(p.rows[0]);
             p.rows.clear();
         },
         1},
        {"an added record line", 7,
         [](CellEditData& p) {
             p.rows.push_back({p.cells[0], -1, 1, 0, Value(At(9), 1)});
         },
         1},
    };
    for (const Case& c : cases) {
        CDataCell* cell = Stored(c.type);
        if (cell->IsStatic())
            StoreValues(cell, {Value(At(0), 1)});
        else if (cell->IsRecord())
            StoreRecording(cell, At(0));
        else
            StoreRecord(cell, At(0), 5);
        OpenPage open = Open({cell});
        c.change(*open.page);
        // Starts at -1, which is neither result, so the case with nothing to write shows that the
        // save sets the flag itself.
        int changed = -1;
        open.page->SaveChanges(changed, nullptr, 0, 40);
        EXPECT_EQ(changed, c.changed) << c.what;
    }
}

TEST_F(EditDataSaveTest, AnEditedThenDeletedLineIsOnlyDeleted) {
    CDataCell* cell = Stored(1);
    const int32_t id = cell->GetId();
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2)});
    OpenPage open = Open({cell});
    EditMain(*open.page, 2, QStringLiteral("20"));
    // The line is found by its new value 20, while the file still holds 2. The deletion has to
    // reach that stored value, and the pending edit must not write 20 back.
    DeleteMain(*open.page, 20);
    PressDialogOk(*open.dlg);
    open.dlg.reset();
    EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), (Pairs{{At(0), 1}}));
}

// Another connection (the collector's reduction, say) removes the oldest value while the page
// is open: the page's deletion and edit still reach the values the user chose.
TEST_F(EditDataSaveTest, LinesFindTheirValuesByTimeStampAfterAnotherConnectionChangedTheList) {
    CDataCell* cell = Stored(1);
    const int32_t id = cell->GetId();
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2), Value(At(2), 3)});
    OpenPage open = Open({cell});
    ChangeThroughAnotherConnection(id, [](std::vector<MeasValue>& values) {
        ASSERT_EQ(values.size(), 3u);
        // The file now holds only 2 and 3, so 3 has moved to index 1, where the page read the 2.
        // Going by the old index, the deletion would hit the 3; the time stamp leads to the right
        // value.
        values.erase(values.begin());
    });
    DeleteMain(*open.page, 2);
    EditMain(*open.page, 3, QStringLiteral("30"));
    PressDialogOk(*open.dlg);
    open.dlg.reset();
    EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), (Pairs{{At(2), 30}}));
}

// An edited value that someone else removed meanwhile is written as a new value.
TEST_F(EditDataSaveTest, AnEditedValueRemovedMeanwhileIsStoredAgain) {
    CDataCell* cell = Stored(1);
    const int32_t id = cell->GetId();
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2)});
    OpenPage open = Open({cell});
    // Leaves only the value at At(1), so the edit of the value at At(0) finds no stored stamp to
    // replace and goes in ahead of it.
    ChangeThroughAnotherConnection(id, [](std::vector<MeasValue>& values) { values = {Value(At(1), 2)}; });
    EditMain(*open.page, 1, QStringLiteral("10"));
    PressDialogOk(*open.dlg);
    open.dlg.reset();
    EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), (Pairs{{At(0), 10}, {At(1), 2}}));
}

// Edits that would go into the values as read, after another connection removed the oldest
// value: the save finds the stored list changed and writes the edit into that one.
TEST_F(EditDataSaveTest, AnEditInPlaceAfterAnotherConnectionStoredGoesIntoTheirList) {
    struct Case {
        const char* what;
        double ms; // the edited value's new time
        Pairs expected;
    };
    // In both cases the value removed by the other connection must stay away. In the second, the
    // edited value must also leave At(1) and appear once, after the 3.
    const Case cases[] = {
        {"its time kept", At(1), {{At(1), 20}, {At(2), 3}}},
        {"moved past the next value", At(2) + 1, {{At(2), 3}, {At(2) + 1, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* cell = AddCell(P2(), 1, QStringLiteral("Shared"));
        const int32_t id = cell->GetId();
        StoreValues(cell, {Value(At(0), 1), Value(At(1), 2), Value(At(2), 3)});
        CellEditData page({cell}, nullptr);
        ASSERT_TRUE(page.Create(nullptr));
        page.RunInitDialog();
        // Runs after the page has read its lines, so the page still lists three values while the
        // file holds two.
        ChangeThroughAnotherConnection(id,
                                       [](std::vector<MeasValue>& values) { values.erase(values.begin()); });
        const int row = RowOf(page, 2);
        ASSERT_GE(row, 0);
        page.rows[size_t(row)].value = Value(c.ms, 20);
        page.rows[size_t(row)].modified = 1;
        int changed = 0;
        ASSERT_TRUE(page.SaveChanges(changed, nullptr, 0, 100));
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), c.expected);
    }
}

// A save the file refuses (another program holds its write lock past the wait, or the disk is
// full) keeps the dialog open with its edits. OK once the file takes writes again stores them;
// Cancel puts the cell back as its row holds it, so that a later save of the cell writes
// nothing of the dialog.
TEST_F(EditDataSaveTest, ARefusedSaveKeepsTheDialogOpenAndCancelPutsTheCellBackAsStored) {
    enum class Refusal { LockHeld, DiskFull };
    struct Case {
        const char* what;
        Refusal refusal;
        std::function<void(CellEditData&)> dataEdit; // the Data page's edit, if any
        bool retry;                                  // OK again after the refusal, else Cancel
        Pairs expected;                              // in the file at the end
    };
    const Pairs four{{At(0), 5}, {At(1), 2}, {At(2), 3}, {At(3), 1}};
    const Case cases[] = {
        {"the name alone, disk full", Refusal::DiskFull, nullptr, false, four},
        {"an edited value, lock held", Refusal::LockHeld,
         [](CellEditData& page) { EditMain(page, 3, QStringLiteral("30")); }, false, four},
        {"a deleted value, disk full", Refusal::DiskFull, [](CellEditData& page) { DeleteMain(page, 2); },
         false, four},
        {"an edited value, disk full, then OK",
         Refusal::DiskFull,
         [](CellEditData& page) { EditMain(page, 3, QStringLiteral("30")); },
         true,
         {{At(0), 5}, {At(1), 2}, {At(2), 30}, {At(3), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t id = 0;
        OpenPage open = OpenFourValues(id);
        CDataCell* cell = Db()->FindCell(id);
        // Taken before the dialog can touch the cell, to compare with what Cancel leaves.
        const QString storedName = cell->GetName();
        // Changed in every case, so OK has something to write even where the Data page has no
        // edit.
        Item<QLineEdit>(*open.dlg, CDataCellDlg::IDC_NAME)->setText(QStringLiteral("Renamed"));
        if (c.dataEdit)
            c.dataEdit(*open.page);
        modaltest::BoxSeen box;
        {
            // Only one of the two is engaged in a round. Both end with this block, so the file
            // takes writes again before the second OK or the Cancel.
            std::optional<testsupport::SqliteWriteHolder> lock;
            std::optional<testsupport::ScopedFileSizeLimit> full;
            if (c.refusal == Refusal::LockHeld) {
                lock.emplace(m_Path);
                // Without the lock the save would succeed, and the checks on the message box would
                // fail for the wrong reason.
                ASSERT_TRUE(lock->held());
            } else {
                full.emplace(1024);
            }
            // Set up before OK is pressed, because the box opens while the press is still being
            // handled.
            modaltest::AnswerNextBox(box, open.dlg.get());
            PressDialogOk(*open.dlg);
        }
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, QString(g_strDb.ChangesNotSaved));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_TRUE(open.dlg->isVisible());
        // The refused save must have closed its transaction; one left open would catch the retry
        // or any later write.
        EXPECT_FALSE(Db()->IsInTransaction());
        speedtest::SaveArtefact(open.dlg.get(), QStringLiteral("cell-dialog-refused-save"));

        if (c.retry) {
            // Nothing is entered again, so this OK can store only what the dialog kept through the
            // refusal.
            PressDialogOk(*open.dlg);
            EXPECT_EQ(open.dlg->result(), platform::ui::IDOK);
        } else {
            QTest::mouseClick(Item<QPushButton>(*open.dlg, platform::ui::IDCANCEL), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(open.dlg->result(), platform::ui::IDCANCEL);
        }
        EXPECT_FALSE(open.dlg->isVisible());
        open.dlg.reset();
        // An unrelated save of the cell writes what it holds in memory.
        const QString held = cell->GetName();
        // The same cell object outlives the dialog. Had Cancel left "Renamed" or an edited value
        // in it, this write would carry that into the file and the checks below would find it.
        ASSERT_TRUE(cell->InsertIntoDb());
        EXPECT_EQ(TimesAndMains(StoredAfterReopen(id)), c.expected);
        // Read after the reopening inside the check above, so the name comes from the file. The
        // name held in memory was copied earlier because the old cell object no longer exists.
        const QString inFile = Db()->FindCell(id)->GetName();
        EXPECT_EQ(inFile, c.retry ? QStringLiteral("Renamed") : storedName);
        EXPECT_EQ(held, inFile);
    }
}

} // namespace
} // namespace celldata_test
