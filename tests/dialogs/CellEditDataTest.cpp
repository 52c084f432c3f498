// The data page inside the data cell dialog: its columns, texts, sorting, commands and
// buttons, driven through its controls on cells of a real file.
#include "CellEditDataSupport.h"
#include "controls/ListSelection.h"
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/LocaleTestSupport.h"
#include "core/texts/StrCommon.h"
#include "dialogs/SystemTimeClipboard.h"
#include "model/cells/RefSpec.h"
#include "model/tree/TreePaths.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace celldata_test {
namespace {

using platform::ui::BST_CHECKED;
using platform::ui::BST_UNCHECKED;

// Adds nothing to the fixture and gives the tests below their suite name. Each test runs on a new
// instance, so the recording pages and the progress runner start afresh and counts such as
// runner.runs begin at zero.
class EditDataPageTest : public EditDataFixture {};

// Reads the literals as UTF-8, so the lists can be compared directly with what Headers returns.
QStringList Words(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

// With more than one cell a Data Cell column tells the lines apart, and the Value column is there
// when the cells are all static: types 1 and 4 together keep it, 1 and 7 lose it.
TEST_F(EditDataPageTest, ColumnsFollowTheCellKinds) {
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        QStringList headers;
    };
    const Case cases[] = {
        {"one static cell", {1}, Words({"#", "Date/Time", "Value", "Speed", "Instrument"})},
        {"a static and a dynamic cell",
         {1, 7},
         Words({"#", "Date/Time", "Data Cell", "Speed", "Instrument"})},
        {"two static cells", {1, 4}, Words({"#", "Date/Time", "Data Cell", "Value", "Speed", "Instrument"})},
    };
    for (const Case& c : cases) {
        std::vector<CDataCell*> cells;
        for (int32_t t : c.types)
            cells.push_back(Stored(t));
        OpenPage open = Open(cells);
        ASSERT_TRUE(open.page) << c.what;
        EXPECT_EQ(Headers(*open.page), c.headers) << c.what;
        // The titles are read a second time through the model, since the list draws from
        // headerData and not from page.columns; both must agree in number and order.
        QStringList shown;
        for (int i = 0; i < open.page->GetModel()->columnCount(); ++i)
            shown << open.page->GetModel()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(shown, c.headers) << c.what;
    }
}

// Runs the page without a dialog, so the test makes the calls itself: Create first, then
// RunInitDialog, which does the loading. The page must count as loaded even though there was
// nothing to read.
TEST_F(EditDataPageTest, NoCellsGiveNoColumnsNoLinesAndNoNew) {
    CellEditData page({}, nullptr);
    ASSERT_TRUE(page.Create(nullptr));
    page.RunInitDialog();
    EXPECT_TRUE(page.loaded);
    EXPECT_TRUE(page.columns.empty());
    EXPECT_EQ(page.GetModel()->rowCount(), 0);
    EXPECT_EQ(page.GetModel()->columnCount(), 0);
    EXPECT_FALSE(Button(page, CellEditData::IDC_NEW)->isEnabled());
    EXPECT_EQ(runner.runs, 0); // nothing to load, no progress window
}

// The values go in oldest first as 1, 2, 3 and must come up as 3, 2, 1. Loading alone sets that
// order without a sort arrow; the arrow appears with the first header click.
TEST_F(EditDataPageTest, LoadsNewestFirstAndTheTimeHeaderFlipsTheOrder) {
    CDataCell* cell = Stored(1);
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2), Value(At(2), 3)});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    // The runner still holds the load's title and texts here because no other command has run yet.
    // A delete, for one, replaces the title.
    EXPECT_EQ(runner.title, g_strCommon.LoadingData);
    EXPECT_FALSE(runner.cancellable);
    ASSERT_FALSE(runner.window.texts.empty());
    EXPECT_EQ(runner.window.texts.front(), GetTreeItemPath(cell, false));
    EXPECT_EQ(runner.window.values.front(), 0);
    EXPECT_TRUE(Column(page, QStringLiteral("Value")).front().startsWith(QStringLiteral("3 [")));
    // Takes the page by reference, so each call reads the rows in the order they have at that
    // moment.
    auto mains = [&page] {
        std::vector<double> out;
        for (const StoredValueRow& r : page.rows)
            out.push_back(r.value.value1);
        return out;
    };
    EXPECT_EQ(mains(), (std::vector<double>{3, 2, 1}));
    QHeaderView* head = page.GetList()->header();
    EXPECT_FALSE(head->isSortIndicatorShown());
    EXPECT_EQ(page.GetList()->selectionModel()->selectedRows().size(), 1);

    // Column 1 is Date/Time. The lines are newest first already, so the first click leaves them in
    // place and just shows the arrow; the second click turns the order round.
    ClickHeader(page, 1);
    EXPECT_EQ(mains(), (std::vector<double>{3, 2, 1}));
    EXPECT_TRUE(head->isSortIndicatorShown());
    EXPECT_EQ(head->sortIndicatorSection(), 1);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder); // the down arrow
    ClickHeader(page, 1);
    EXPECT_EQ(mains(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::AscendingOrder);
    // Another header takes the arrow, down first.
    ClickHeader(page, 2);
    EXPECT_EQ(head->sortIndicatorSection(), 2);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
    // The time sort had left 1, 2, 3, so this order proves that the click sorted the lines by
    // value and did not merely move the arrow.
    EXPECT_EQ(mains(), (std::vector<double>{3, 2, 1}));
}

// Value, speed and instrument are equal in the lines at 0, 1 and 3 seconds, and the three lines of
// the first cell share their Data Cell key. A descending sort made by simply reversing the
// ascending one would put the newest of such a group first and fail here.
TEST_F(EditDataPageTest, EqualKeysGoOldestFirstInBothDirections) {
    // Two values share each key; the oldest of a pair must come first either way.
    CDataCell* a = Stored(1);
    CDataCell* b = Stored(4);
    StoreValues(a, {Value(At(0), 5, 10, 2), Value(At(1), 5, 10, 2), Value(At(2), 9, 20, 4)});
    StoreValues(b, {Value(At(3), 5, 10, 2)});
    OpenPage open = Open({a, b});
    CellEditData& page = *open.page;
    struct Case {
        const char* column;
        int clicks; // 1 descending, 2 ascending
    };
    const Case cases[] = {{"Data Cell", 1}, {"Data Cell", 2}, {"Value", 1},      {"Value", 2},
                          {"Speed", 1},     {"Speed", 2},     {"Instrument", 1}, {"Instrument", 2}};
    for (const Case& c : cases) {
        const int index = int(Headers(page).indexOf(QString::fromUtf8(c.column)));
        ASSERT_GE(index, 0);
        ClickHeader(page, 0); // elsewhere first, so the clicks below count from no arrow
        // One click leaves the column descending and a second one makes it ascending, which is
        // what the clicks field of a case counts.
        for (int i = 0; i < c.clicks; ++i)
            ClickHeader(page, index);
        const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(c.column)).arg(c.clicks);
        // Comparing neighbours is enough: sorting brings equal keys together, so if each line is
        // older than the next one with the same key, the whole group runs oldest first.
        for (size_t i = 1; i < page.rows.size(); ++i) {
            const StoredValueRow& p = page.rows[i - 1];
            const StoredValueRow& q = page.rows[i];
            // The key is taken from the shown text up to " [", which cuts off a unit and leaves
            // the part that the lines are compared by.
            const QString kp = page.GetDisplayText(int(i - 1), index).section(QStringLiteral(" ["), 0, 0);
            const QString kq = page.GetDisplayText(int(i), index).section(QStringLiteral(" ["), 0, 0);
            if (kp == kq) {
                EXPECT_LT(p.value.time, q.value.time) << what.toStdString() << " row " << i;
            }
        }
        // The unequal keys follow the direction.
        const double first = page.rows.front().value.value1;
        const double last = page.rows.back().value.value1;
        // The direction is checked on the Value column, where the ends differ: 9 down to 5 after
        // one click, 5 up to 9 after two. The first and last main values say nothing certain about
        // the order of the other columns.
        if (QString::fromUtf8(c.column) == QStringLiteral("Value")) {
            EXPECT_EQ(c.clicks == 1 ? first > last : first < last, true) << what.toStdString();
        }
    }
}

// The four values start at 0, 100, 200 and 300 seconds, so with the newest first the range is row
// 3, the pair range row 2, the pair row 1 and the gap line row 0. The row numbers in the checks
// rest on these times.
TEST_F(EditDataPageTest, TextsOfRangesPairsSpeedsAndMarks) {
    CDataCell* cell = Stored(14); // amplitude and phase, in g
    g_UserGlobalSettings.Acceleration = k220::UnitG;
    MeasValue range = Value(At(0), 0);
    SetMeasValueType(range, 1);
    range.secondTime = MsToFileTime(At(60));
    SetMeasValueRangeMin(range, 1.5);
    SetMeasValueRangeMax(range, 2.5);
    // The copy brings the first range's start and end along, so both times are replaced below;
    // otherwise the two lines would share a start time and their order would not be fixed by it.
    MeasValue pairRange = range;
    pairRange.time = MsToFileTime(At(100));
    pairRange.secondTime = MsToFileTime(At(160));
    SetMeasValueType(pairRange, 2);
    SetMeasValueRangeMin(pairRange, 1.5);
    SetMeasValueRangeMax(pairRange, 2.5);
    SetMeasValueRangeMinPhase(pairRange, 10);
    SetMeasValueRangeMaxPhase(pairRange, 20);
    // The speed is 0 Hz here, which is a real speed and differs from DBL_MAX, the mark for no
    // speed.
    MeasValue pair = Value(At(200), 3, 0);
    SetMeasValueType(pair, 2);
    SetMeasValueSecond(pair, 45);
    MeasValue gap = Value(At(300), 4, 25);
    SetMeasValueFlag5(gap, true);
    StoreValues(cell, {range, pairRange, pair, gap});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    ASSERT_EQ(page.rows.size(), 4u);
    // The newest first: the gap line, the pair, the pair range, the range.
    const QString unit = page.GetDisplayText(3, 2).section(QStringLiteral(" ["), 1).chopped(1);
    // The unit is cut out of row 3's own text between " [" and the closing bracket, so the checks
    // do not depend on how it is spelt. An empty result would mean that no bracketed unit was
    // found.
    ASSERT_FALSE(unit.isEmpty());
    EXPECT_EQ(page.GetDisplayText(3, 2), QStringLiteral("1.5 - 2.5 [%1]").arg(unit));
    EXPECT_EQ(page.GetDisplayText(2, 2), QStringLiteral("1.5 - 2.5/10° - 20° [%1]").arg(unit));
    EXPECT_EQ(page.GetDisplayText(1, 2), QStringLiteral("3/45° [%1]").arg(unit));
    // The value has an end time 60 seconds after its start, so the time column shows both; a value
    // without one shows a single time.
    EXPECT_EQ(page.GetDisplayText(3, 1),
              FormatFileTimeMs(range.time) + " - " + FormatFileTimeMs(range.secondTime));
    EXPECT_EQ(page.GetDisplayText(1, 1), FormatFileTimeMs(pair.time));
    // No speed shows as a dash, a speed of zero as a number, and 25 Hz as 25 * 60 = 1,500 RPM with
    // the thousands separator.
    EXPECT_EQ(page.GetDisplayText(3, 3), QStringLiteral("-"));
    EXPECT_EQ(page.GetDisplayText(1, 3), QStringLiteral("0.0 [RPM]")); // the value texts' zero
    EXPECT_EQ(page.GetDisplayText(0, 3), QStringLiteral("1,500 [RPM]"));
    EXPECT_EQ(page.GetDisplayText(0, 0), QStringLiteral("1 (GR)"));
    EXPECT_EQ(page.GetDisplayText(1, 0), QStringLiteral("2"));
    // A row or column past the end gives an empty text, so asking for a line that does not exist
    // must not read beyond the rows.
    EXPECT_EQ(page.GetDisplayText(9, 0), QString());
    EXPECT_EQ(page.GetDisplayText(0, 9), QString());

    // The reference marks: set on the gap line it reads " (R) (GR)", on another " (R)".
    Select(page, {0});
    EXPECT_EQ(Button(page, CellEditData::IDC_REFERENCE)->text(), g_strCommon.SetReference);
    Click(page, CellEditData::IDC_REFERENCE);
    EXPECT_EQ(page.GetDisplayText(0, 0), QStringLiteral("1 (R) (GR)"));
    EXPECT_EQ(Button(page, CellEditData::IDC_REFERENCE)->text(), g_strCommon.RemoveReference);
    // Setting the reference on another line moves it: row 2 gains the mark and row 0 loses it
    // without a click of its own, as there is one reference for the dialog.
    Select(page, {2});
    Click(page, CellEditData::IDC_REFERENCE);
    EXPECT_EQ(page.GetDisplayText(2, 0), QStringLiteral("3 (R)"));
    EXPECT_EQ(page.GetDisplayText(0, 0), QStringLiteral("1 (GR)"));
    // The reference itself lives in the dialog, not in the page: m_statRef with flag 7 set means
    // that there is one, and m_statRefCell names the cell it came from.
    EXPECT_TRUE(GetMeasValueFlag7(open.dlg->m_statRef));
    EXPECT_EQ(open.dlg->m_statRefCell, cell);
    // Row 2 is still selected and holds the reference, so the same button now removes it.
    Click(page, CellEditData::IDC_REFERENCE);
    EXPECT_FALSE(GetMeasValueFlag7(open.dlg->m_statRef));
    EXPECT_EQ(page.GetDisplayText(2, 0), QStringLiteral("3"));
}

TEST_F(EditDataPageTest, GermanSeparatorsInValueAndNumberTexts) {
    // The settings hold as long as this object lives, so it is made before the page is opened and
    // stays until the texts have been read.
    ScopedRegionalSettings german(GermanSettings());
    CDataCell* cell = Stored(1);
    std::vector<MeasValue> values;
    // It takes 1001 lines for a line number to reach four digits and need a separator: row 1000
    // shows as "1.001". The values are all equal, so the text of row 0 does not depend on the
    // order.
    for (int i = 0; i < 1001; ++i)
        values.push_back(Value(At(i), 1.25));
    StoreValues(cell, values);
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    EXPECT_EQ(page.GetDisplayText(1000, 0), QStringLiteral("1.001"));
    EXPECT_TRUE(page.GetDisplayText(0, 2).startsWith(QStringLiteral("1,25 [")))
        << page.GetDisplayText(0, 2).toStdString();
}

// Lines added in this session and lines read from the file are deleted differently: only the
// latter go into deletedRows, since the former have nothing stored to remove.
TEST_F(EditDataPageTest, DeleteSelectsTheNewLastAndKeepsOnlyLoadedLines) {
    CDataCell* cell = Stored(1);
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2), Value(At(2), 3)});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;

    // An added line deleted again leaves no trace.
    Select(page, {});
    // The answer has to be prepared before the click, because the editor is modal and the click
    // does not return until it has been closed. Box 2 holds the main value.
    AnswerEditor([](EditValueDlg& e) { TypeInto(e, 2, QStringLiteral("7")); });
    Click(page, CellEditData::IDC_NEW);
    ASSERT_EQ(page.rows.size(), 4u);
    const int added = int(
        std::find_if(page.rows.begin(), page.rows.end(), [](const StoredValueRow& r) { return r.id < 0; }) -
        page.rows.begin());
    // Lines not yet saved carry negative ids, counted down from -1, so they cannot clash with the
    // ids of stored records, which are positive.
    EXPECT_EQ(page.rows[size_t(added)].id, -1);
    Select(page, {added});
    Click(page, CellEditData::IDC_DELETE);
    EXPECT_TRUE(page.deletedRows.empty());
    EXPECT_EQ(runner.title, QStringLiteral("..."));

    // The last line: the new last is selected.
    Select(page, {2});
    // The rows stand as 3, 2, 1, so index 2 is the oldest line with the value 1. After it goes,
    // index 1 is the last row and takes the selection.
    Click(page, CellEditData::IDC_DELETE);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.GetModel()->rowCount(), 2);
    EXPECT_EQ(GetFirstSelectedRow(page.GetList()), 1);
    ASSERT_EQ(page.deletedRows.size(), 1u);
    EXPECT_EQ(page.deletedRows[0].value.value1, 1);
    // The runner's last progress text counts deleted lines against the total, here one of one.
    EXPECT_EQ(runner.window.texts.back(), QStringLiteral("1/1"));

    // Every line, by Ctrl+A and the Delete key.
    page.GetList()->setFocus();
    // The keys go to the list itself, so this covers its shortcuts and not the buttons used above.
    QTest::keyClick(page.GetList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page.GetList()->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(page.GetList(), Qt::Key_Delete);
    EXPECT_TRUE(page.rows.empty());
    EXPECT_EQ(page.GetModel()->rowCount(), 0);
    // One line from the step before and the two deleted now; the list keeps growing over several
    // deletes.
    EXPECT_EQ(page.deletedRows.size(), 3u);
    EXPECT_FALSE(Button(page, CellEditData::IDC_DELETE)->isEnabled());
}

// Newest first, row 0 has 30 Hz, row 1 has 20 Hz and row 2 has 10 Hz. The fixture shows speeds in
// RPM, so the 600 typed below becomes 600 / 60 = 10 Hz.
TEST_F(EditDataPageTest, EditingSeveralLinesChangesOnlyTheirSpeed) {
    CDataCell* cell = Stored(1);
    StoreValues(cell, {Value(At(0), 1, 10), Value(At(1), 2, 20), Value(At(2), 3, 30)});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    QString caption;
    Select(page, {0, 1});
    AnswerEditor([](EditValueDlg& e) { SetSpeedItem(e, BST_CHECKED, QStringLiteral("600")); }, true,
                 &caption);
    Click(page, CellEditData::IDC_EDIT);
    EXPECT_EQ(caption, g_strCommon.EditData);
    ASSERT_EQ(page.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(page.rows[0].value.speed, 10); // 600 RPM
    EXPECT_DOUBLE_EQ(page.rows[1].value.speed, 10);
    EXPECT_DOUBLE_EQ(page.rows[2].value.speed, 10); // untouched: was 10 Hz already
    EXPECT_EQ(page.rows[0].value.value1, 3);
    EXPECT_EQ(page.rows[0].modified, 1);
    // Row 2 has the same speed as the edited lines, so its modified mark is what shows that the
    // edit passed it by.
    EXPECT_EQ(page.rows[2].modified, 0);

    // An empty speed removes it from both.
    Select(page, {1, 2});
    // Clearing the check box is an answer of its own: it takes the speed away from both lines,
    // while their main values stay as they were.
    AnswerEditor([](EditValueDlg& e) { SetSpeedItem(e, BST_UNCHECKED, QString()); });
    Click(page, CellEditData::IDC_EDIT);
    EXPECT_FALSE(HasMeasValueSpeed(page.rows[1].value));
    EXPECT_FALSE(HasMeasValueSpeed(page.rows[2].value));
    EXPECT_DOUBLE_EQ(page.rows[0].value.speed, 10);
    EXPECT_EQ(page.GetDisplayText(2, 3), QStringLiteral("-"));
    EXPECT_EQ(page.rows[1].value.value1, 2);

    // Cancel changes nothing.
    Select(page, {0});
    AnswerEditor([](EditValueDlg& e) { TypeInto(e, 2, QStringLiteral("99")); }, false);
    Click(page, CellEditData::IDC_EDIT);
    EXPECT_EQ(page.rows[0].value.value1, 3);
}

// A time stamp on the clipboard becomes the time of the new line, both with no line selected and
// with a selected line as its template.
TEST_F(EditDataPageTest, NewTakesACopiedTimeStamp) {
    CDataCell* cell = Stored(1);
    StoreValues(cell, {Value(At(0), 1), Value(At(1), 2)});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    const SYSTEMTIME copied = MsToSystemTime(At(3600));
    for (bool withTemplate : {false, true}) {
        // The stamp is copied again in each pass, so the second one does not depend on what the
        // first left on the clipboard.
        ASSERT_TRUE(CopySystemTimeToClipboard(copied, true));
        Select(page, withTemplate ? std::vector<int>{0} : std::vector<int>{});
        QString caption;
        AnswerEditor([](EditValueDlg& e) { TypeInto(e, 2, QStringLiteral("8")); }, true, &caption);
        Click(page, CellEditData::IDC_NEW);
        EXPECT_EQ(caption, g_strCommon.AddData);
        // nextNewId holds the id given last, not the one to come, so the new line can be found by
        // it: -1 after the first pass and -2 after the second.
        const auto it = std::find_if(page.rows.begin(), page.rows.end(),
                                     [&](const StoredValueRow& r) { return r.id == page.nextNewId; });
        ASSERT_NE(it, page.rows.end()) << withTemplate;
        EXPECT_EQ(FileTimeToMs(it->value.time), At(3600)) << withTemplate;
        EXPECT_EQ(it->value.value1, 8);
        EXPECT_FALSE(HasMeasValueSpeed(it->value));
        EXPECT_EQ(it->modified, 1);
        // The new line is selected wherever the sort order has put it, so the row is worked out
        // from the iterator.
        EXPECT_EQ(GetFirstSelectedRow(page.GetList()), int(it - page.rows.begin()));
    }
    EXPECT_EQ(page.nextNewId, -2);
}

// In the table, edit and neu say whether a button is enabled, while analyse, reference and gap say
// whether it is there at all for the cell's kind.
TEST_F(EditDataPageTest, ButtonStatesFollowSelectionAndCellKind) {
    struct Case {
        const char* what;
        int32_t type;
        bool edit, neu, analyse, reference, gap;
    };
    const Case cases[] = {
        {"overall value", 1, true, true, false, true, false},
        {"spectrum", 7, true, false, false, true, false},
        {"signal records", 16, false, false, true, false, false},
        {"centre line", 17, false, false, false, false, true},
        {"phase shift", 18, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CDataCell* cell = Stored(c.type);
        ASSERT_TRUE(cell) << c.what;
        // Each kind of cell is filled in its own way: single values for static cells, a signal
        // recording for record cells, a plain four-line record for the rest. The page needs at
        // least one line for a selection.
        if (cell->IsStatic())
            StoreValues(cell, {Value(At(0), 1), Value(At(1), 2)});
        else if (cell->IsRecord())
            StoreRecording(cell, At(0));
        else
            StoreRecord(cell, At(0), 5);
        OpenPage open = Open({cell});
        CellEditData& page = *open.page;
        ASSERT_FALSE(page.rows.empty()) << c.what;
        Select(page, {0});
        EXPECT_EQ(Button(page, CellEditData::IDC_EDIT)->isEnabled(), c.edit) << c.what;
        EXPECT_EQ(Button(page, CellEditData::IDC_NEW)->isEnabled(), c.neu) << c.what;
        EXPECT_TRUE(Button(page, CellEditData::IDC_DELETE)->isEnabled()) << c.what;
        // isVisibleTo asks whether the button would show when the page does, so the answer does
        // not hang on the state of the windows around it.
        EXPECT_EQ(Button(page, CellEditData::IDC_ANALYSE)->isVisibleTo(&page), c.analyse) << c.what;
        EXPECT_EQ(Button(page, CellEditData::IDC_REFERENCE)->isVisibleTo(&page), c.reference) << c.what;
        EXPECT_EQ(Button(page, CellEditData::IDC_GAP)->isVisibleTo(&page), c.gap) << c.what;
        // Analyse is enabled by the selection alone, even for the kinds that hide it; its
        // visibility is decided separately.
        EXPECT_TRUE(Button(page, CellEditData::IDC_ANALYSE)->isEnabled()) << c.what;
        EXPECT_EQ(Button(page, CellEditData::IDC_GAP)->text(), g_strCommon.SetGAP) << c.what;
        Select(page, {});
        EXPECT_FALSE(Button(page, CellEditData::IDC_DELETE)->isEnabled()) << c.what;
        EXPECT_FALSE(Button(page, CellEditData::IDC_EDIT)->isEnabled()) << c.what;
        EXPECT_FALSE(Button(page, CellEditData::IDC_REFERENCE)->isEnabled()) << c.what;
        EXPECT_FALSE(Button(page, CellEditData::IDC_ANALYSE)->isEnabled()) << c.what;
    }
}

// A double click must follow the same rule as the Edit button: an overall value opens the editor,
// a centre line does not.
TEST_F(EditDataPageTest, DoubleClickEditsOnlyWhereTheEditorApplies) {
    struct Case {
        const char* what;
        int32_t type;
        bool opens;
    };
    for (const Case& c : {Case{"overall value", 1, true}, Case{"centre line", 17, false}}) {
        CDataCell* cell = Stored(c.type);
        MeasValue v = Value(At(0), 1);
        if (cell->IsCenterLine())
            SetMeasValueType(v, 3);
        StoreValues(cell, {v});
        OpenPage open = Open({cell});
        CellEditData& page = *open.page;
        Select(page, {0});
        bool opened = false;
        // For the centre line no window is expected, so this poll may still be waiting when the
        // pass ends.
        QPointer<QTimer> poll = modaltest::WhenModal([&opened](QWidget* modal) {
            opened = true;
            static_cast<EditValueDlg*>(modal)->reject();
        });
        // visualRect gives viewport coordinates, which is why the double click goes to the
        // viewport and not to the list.
        const QRect r = page.GetList()->visualRect(page.GetModel()->index(0, 1));
        QTest::mouseDClick(page.GetList()->viewport(), Qt::LeftButton, {}, r.center());
        // Lets events run for a while, so that an editor opened late, where none belongs, would
        // still be noticed.
        QTest::qWait(30);
        EXPECT_EQ(opened, c.opens) << c.what;
        // Stops a poll that found no window before `opened`, which it refers to, goes out of
        // scope. If the timer is gone already, the QPointer is null and the delete does nothing.
        delete poll;
    }
}

// The key is sent to the list, which has the focus of the page, and must still reach the dialog;
// the cell holds no values, so an empty list has to pass it on as well.
TEST_F(EditDataPageTest, EscapeInThePageCancelsTheDialog) {
    OpenPage open = Open({Stored(1)});
    ASSERT_TRUE(open.dlg->isVisible());
    QTest::keyClick(open.page->GetList(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(open.dlg->isVisible());
}

// A centre line value is of type 3 and holds two numbers, main 0.25 and second -0.5. Setting the
// gap passes this pair to the centre line page, here a recording one that keeps what it was told.
TEST_F(EditDataPageTest, GapFlipsBitFiveAndTellsTheCentreLinePage) {
    CDataCell* cell = Stored(17);
    MeasValue v = Value(At(0), 0);
    SetMeasValueType(v, 3);
    SetMeasValueMain(v, 0.25);
    SetMeasValueSecond(v, -0.5);
    StoreValues(cell, {v});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    celldlg_test::RecordingPage* centre = pages->Page(CellPageKind::CenterLine);
    ASSERT_TRUE(centre);
    Select(page, {0});
    Click(page, CellEditData::IDC_GAP);
    EXPECT_TRUE(GetMeasValueFlag5(page.rows[0].value));
    EXPECT_EQ(page.rows[0].modified, 1);
    EXPECT_EQ(centre->gap, (std::pair<double, double>{0.25, -0.5}));
    EXPECT_EQ(Button(page, CellEditData::IDC_GAP)->text(), g_strCommon.RemoveGAP);
    EXPECT_TRUE(page.GetDisplayText(0, 0).endsWith(QStringLiteral(" (GR)")));
    // Cleared so that a second call would show: if removing the gap passed the line's pair on,
    // 0.25 and -0.5 would be back.
    centre->gap = {0, 0};
    Click(page, CellEditData::IDC_GAP);
    EXPECT_FALSE(GetMeasValueFlag5(page.rows[0].value));
    EXPECT_EQ(centre->gap, (std::pair<double, double>{0, 0})); // removing tells nobody
    EXPECT_EQ(Button(page, CellEditData::IDC_GAP)->text(), g_strCommon.SetGAP);
}

// The expected numbers come from StoreRecord: the data step 2.5 becomes the line distance, the
// zoom value 10 the first line's frequency, and the four samples 1 to 4 the lines, so the last
// line is 4.
TEST_F(EditDataPageTest, ReferenceOnAStoredSpectrumFillsAndClearsTheReferenceSpectrum) {
    CDataCell* cell = Stored(7);
    StoreRecord(cell, At(0), 12.5);
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    ASSERT_TRUE(open.dlg->m_refSpec);
    ASSERT_EQ(page.rows.size(), 1u);
    Select(page, {0});
    Click(page, CellEditData::IDC_REFERENCE);
    // Bound to the dialog's own object, so the checks after the second click see the same
    // reference spectrum emptied in place.
    const RefSpec& ref = *open.dlg->m_refSpec;
    EXPECT_EQ(ref.Defined, 1);
    EXPECT_DOUBLE_EQ(ref.StepHz, 2.5);
    EXPECT_DOUBLE_EQ(ref.FirstLineHz, 10.0);
    EXPECT_EQ(ref.Time, MsToFileTime(At(0)));
    EXPECT_DOUBLE_EQ(ref.SpeedHz, 12.5);
    ASSERT_EQ(ref.lines.GetCount(), 4);
    EXPECT_FLOAT_EQ(ref.lines[3]->fVal, 4.f);
    // The spectrum alone is not enough: m_statRef is marked too, and its flag 7 must be set and
    // cleared together with Defined.
    EXPECT_TRUE(GetMeasValueFlag7(open.dlg->m_statRef));
    EXPECT_EQ(page.GetDisplayText(0, 0), QStringLiteral("1 (R)"));
    Click(page, CellEditData::IDC_REFERENCE);
    EXPECT_EQ(ref.Defined, 0);
    EXPECT_EQ(ref.lines.GetCount(), 0);
    EXPECT_FALSE(GetMeasValueFlag7(open.dlg->m_statRef));
}

// The handler is one for the program, not for the page. The lambda refers to the local `seen`, and
// the fixture's TearDown takes the handler out again, so it cannot be called in a later test.
TEST_F(EditDataPageTest, AnalyzeHandsTheRecordToTheHandler) {
    CDataCell* cell = Stored(16);
    StoreRecording(cell, At(0));
    StoreRecording(cell, At(5));
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    ASSERT_EQ(page.rows.size(), 2u);
    // Without a handler a click does nothing.
    Select(page, {0});
    Click(page, CellEditData::IDC_ANALYSE);
    std::vector<std::pair<CDataCell*, int32_t>> seen;
    SetRecordAnalysisHandler([&seen](CDataCell* c, int32_t id) { seen.push_back({c, id}); });
    Click(page, CellEditData::IDC_ANALYSE);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, cell);
    // Newest first, row 0 is the recording made at 5 seconds; the handler gets its stored id,
    // which is positive, and not its row number.
    EXPECT_EQ(seen[0].second, page.rows[0].id);
    EXPECT_GT(seen[0].second, 0);
    EXPECT_EQ(page.GetDisplayText(0, 3), GetInstrumentTypeText(7));
}

// The value lies 250 ms past a full second, so the last check fails if the copied time loses its
// milliseconds.
TEST_F(EditDataPageTest, CtrlCCopiesTheTimeStampAndSaysSo) {
    CDataCell* cell = Stored(1);
    StoreValues(cell, {Value(At(0) + 250, 1)});
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    QGuiApplication::clipboard()->clear();
    Select(page, {0});
    modaltest::BoxSeen box;
    // Has to be set up before the key press, since the message box is modal; the loop after it
    // waits up to 50 * 10 ms for the box to appear.
    modaltest::AnswerNextBox(box, nullptr);
    page.GetList()->setFocus();
    QTest::keyClick(page.GetList(), Qt::Key_C, Qt::ControlModifier);
    for (int i = 0; i < 50 && !box.shown; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(box.shown);
    const QString text = FormatSystemTime(MsToSystemTime(At(0) + 250), false);
    EXPECT_EQ(box.text, FormatString(g_strCommon.msgCopyDateTime, text));
    EXPECT_EQ(box.caption, g_strCommon.Info);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    SYSTEMTIME back{};
    // The clipboard holds more than the plain text: the time can be read back from it to the
    // millisecond, which is what a new line relies on.
    ASSERT_TRUE(GetSystemTimeFromClipboard(back));
    EXPECT_EQ(SystemTimeToMs(back), At(0) + 250);
}

// Twelve values an hour apart are shown newest first, so values[9] with the gap flag lands in row
// 11 - 9 = 2, which reads "3 (GR)". Every third value has no speed, and the instruments run from 0
// to 3.
TEST_F(EditDataPageTest, PictureOfAStaticCellWithReferenceAndGapLines) {
    CDataCell* cell = Stored(1);
    std::vector<MeasValue> values;
    for (int i = 0; i < 12; ++i)
        values.push_back(Value(At(i * 3600), 1 + 0.25 * i, i % 3 ? 25.0 : DBL_MAX, i % 4));
    SetMeasValueFlag5(values[9], true);
    StoreValues(cell, values);
    OpenPage open = Open({cell});
    CellEditData& page = *open.page;
    Select(page, {1});
    Click(page, CellEditData::IDC_REFERENCE);
    Select(page, {4});
    open.dlg->resize(open.dlg->sizeHint().expandedTo(QSize(640, 420)));
    QApplication::processEvents();
    const QImage shot = open.dlg->grab().toImage();
    // QImage::save does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/cell-dialog-data.png")));

    // The stripes: an unselected even line in the alternate colour, the next in white.
    QTreeView* list = page.GetList();
    const QImage view = list->viewport()->grab().toImage();
    // The sample point lies three quarters across the first column and two pixels below the row's
    // top edge, to meet the background and not the number.
    const int x = list->columnWidth(0) / 2 + list->columnWidth(0) / 4;
    auto rowColour = [&](int row) {
        const QRect r = list->visualRect(page.GetModel()->index(row, 0));
        return view.pixelColor(x, r.center().y() - r.height() / 2 + 2);
    };
    // Rows 2 and 6 are both even and must match, while row 3 differs. Row 4 is even as well, so
    // its different colour can come only from the selection.
    EXPECT_NE(rowColour(2), rowColour(3));
    EXPECT_EQ(rowColour(2), rowColour(6));
    EXPECT_NE(rowColour(4), rowColour(2)); // the selection's highlight
    EXPECT_EQ(page.GetDisplayText(1, 0), QStringLiteral("2 (R)"));
    EXPECT_EQ(page.GetDisplayText(2, 0), QStringLiteral("3 (GR)"));
    // Every column fits its widest text and the list's width is used.
    int total = 0;
    for (int c = 0; c < page.GetModel()->columnCount(); ++c) {
        EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(page.GetDisplayText(0, c)));
        total += list->columnWidth(c);
    }
    // Allows one pixel for each column, so small rounding in sharing out the width does not fail
    // the test.
    EXPECT_GE(total, list->viewport()->width() - page.GetModel()->columnCount());
}

} // namespace
} // namespace celldata_test
