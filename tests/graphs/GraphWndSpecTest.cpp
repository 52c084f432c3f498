// The spectrum window on a test page over real spectrum cells: the views it offers and keeps,
// its data queries, the reference spectrum, record selection, the painters of every view with
// their layout and scales, the update levels, the drawing into a foreign context and the
// active painter, probed in the painters' pictures at positions computed from the scales.
#include "core/texts/StrGraphViewType.h"
#include "graphs/common/OffscreenBitmap.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "platform/ui/Dc.h"
#include "tests/app/ModalDriver.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <cmath>
#include <set>

using namespace specwnd_test;
using namespace platform::ui;

namespace {

// The reference dialog's horizontal tolerance box and its stop-asking box.
constexpr int kHorizontalEdit = 1871;
constexpr int kDontAsk = 1675;

// The window with the runs of levels 3 to 5 counted.
class CountedSpecWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    // Counts a run, then hands back the base result unchanged, so the chain goes on or stops just
    // as it does in the plain window. The tests read 1 in lastLevel3 as "go on" and 0 as "stop
    // here".
    int AssignPainterData() override {
        const int result = GraphWnd_Spec::AssignPainterData();
        ++level3;
        lastLevel3 = result;
        return result;
    }
    // Counted before the base call, so a run shows in level4 whatever the base class then does or
    // returns.
    int DrawPainters() override {
        ++level4;
        return GraphWnd_Spec::DrawPainters();
    }
    void DrawPainterOverlays() override {
        ++level5;
        GraphWnd_Spec::DrawPainterOverlays();
    }
    // Leaves lastLevel3 alone: after a reset it still holds the result of the last level 3 run. A
    // test that reads it then must expect a value which the earlier runs did not give.
    void ResetCounts() {
        level3 = level4 = level5 = 0;
    }
    // The counters are atomic, so a level that runs on another thread can count while the test
    // reads. The -1 in lastLevel3 means that level 3 has not run yet, which keeps that state apart
    // from the results 0 and 1.
    std::atomic<int> level3{0}, level4{0}, level5{0}, lastLevel3{-1};
};

// Reduces the offered items to their view numbers in the order offered, so comparing the result
// with a list checks the order of the menu as well as its contents.
std::vector<int> ViewsOf(GraphWnd_Spec* window) {
    std::vector<GraphViewTypeItem> items;
    window->GetGraphTypes(items);
    std::vector<int> views;
    for (const GraphViewTypeItem& item : items)
        views.push_back(item.view);
    return views;
}

// Fixture that opens its windows as CountedSpecWnd, so that each test can tell which update levels
// an action set off. Where only the set-up matters, the tests go through m_Window directly.
class GraphWndSpecTest : public SpecWndTest {
protected:
    // The cast is unchecked. It holds because Make opens windows of this class; a test that opened
    // a plain GraphWnd_Spec into m_Window must not call it.
    CountedSpecWnd* Counted() { return static_cast<CountedSpecWnd*>(m_Window); }
    // The prepare function edits the graph view before the painters are chosen from it, which is
    // how a test plays a stored view type or axis unit. Left empty, the view keeps what it has.
    CountedSpecWnd* Make(const std::vector<int32_t>& cells, const std::function<void(GraphView*)>& prepare = {},
                         QSize size = QSize(600, 400)) {
        return MakeWindow<CountedSpecWnd>(cells, prepare, size);
    }
    // The number is captured by value, so the returned function stays valid after this call has
    // ended.
    static std::function<void(GraphView*)> ViewType(int view) {
        return [view](GraphView* v) { v->ViewType = view; };
    }
};

// ======== Views offered and kept ========

TEST_F(GraphWndSpecTest, OffersTheViewsByCellsRecordsAndPhase) {
    struct Case {
        const char* name;
        // A function instead of finished ids: the cells of a case are created when its turn comes,
        // under its own trace.
        std::function<std::vector<int32_t>()> cells;
        std::vector<int> views;
    };
    // The arguments after the name are the kind of record, where 1 brings a phase, and the number
    // of records. View 2 needs the phase, and 6, 4 and 9 come with several records. Views 3, 8 and
    // 7 are offered for one cell with three records but not for two cells.
    const std::vector<Case> cases = {
        {"cepstrum of several records without phase",
         [&] { return std::vector<int32_t>{AddSpecCell<CDataCellCepstrum>("Cep0", 0, 4)}; },
         {1}},
        {"cepstrum with phase", [&] { return std::vector<int32_t>{AddSpecCell<CDataCellCepstrum>("Cep1", 1, 4)}; },
         {1, 2}},
        {"one record", [&] { return std::vector<int32_t>{AddSpecCell("One0", 0, 1)}; }, {1}},
        {"one record with phase", [&] { return std::vector<int32_t>{AddSpecCell("One1", 1, 1)}; }, {1, 2}},
        {"several records", [&] { return std::vector<int32_t>{AddSpecCell("Many", 0, 3)}; },
         {1, 3, 8, 6, 4, 7, 9}},
        {"two cells with phase",
         [&] { return std::vector<int32_t>{AddSpecCell("TwoA", 1, 2), AddSpecCell("TwoB", 1, 2)}; },
         {1, 2, 6, 4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.cells());
        EXPECT_EQ(ViewsOf(m_Window), c.views);
    }
    // The texts and commands are those of the view table.
    std::vector<GraphViewTypeItem> items;
    m_Window->GetGraphTypes(items);
    // The window of the last case is still open, so the five items are 1, 2, 6, 4 and 9 in this
    // order: index 0 is amplitude, index 1 amplitude with phase and index 4 view 9.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, g_strGraphViewType.Amplitude);
    EXPECT_EQ(items[0].command, 33734u);
    EXPECT_EQ(items[1].text, g_strGraphViewType.AmplitudePhase);
    EXPECT_EQ(items[1].command, 33736u);
    EXPECT_EQ(items[4].command, 34194u);
    EXPECT_EQ(items[4].image, 29);
}

TEST_F(GraphWndSpecTest, StoredViewsThatCannotBeShownBecomeAmplitudeAndFiveStaysEmpty) {
    // One record without phase offers view 1 alone. Views 4 and 6 would need several records and
    // view 2 a phase, so all three must fall back, while the stored 1 shows that a valid type
    // passes unchanged.
    const int32_t single = AddSpecCell("Single", 0, 1);
    struct Case {
        int stored;
        int expected;
    };
    for (const Case& c : {Case{4, 1}, Case{6, 1}, Case{2, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.stored);
        Make({single}, ViewType(c.stored));
        EXPECT_EQ(View()->ViewType, c.expected);
        EXPECT_NE(m_Window->ampPainter, nullptr);
    }
    // View 5 is not replaced by 1 like the others: the type stays, no painter is made, and the
    // search for the active painter must cope with the empty list.
    Make({single}, ViewType(5));
    EXPECT_EQ(View()->ViewType, 5);
    EXPECT_TRUE(m_Window->GetPainters().empty());
    EXPECT_EQ(m_Window->FindActivePainter(), nullptr);
}

TEST_F(GraphWndSpecTest, KeptViewTypeOpensEveryNewWindowInThatView) {
    const int32_t cell = AddSpecCell("Kept", 0, 3);
    g_UserGlobalSettings.KeepViewType = 1;
    auto& kept = GetKeptSpecViews().ViewTypes;
    // A copy, since auto drops the reference. The kept views are global and would leak the 7 into
    // later tests. Between here and the restore there are EXPECT checks alone, so a failed one
    // still reaches it; an ASSERT would leave the test before that.
    const auto saved = kept;
    kept[kSpecGraphKind] = 7;
    // The view itself asks for 1, so the 7 found below can have come from the kept views and from
    // nowhere else.
    Make({cell}, ViewType(1));
    EXPECT_EQ(m_Window->GetViewMode(), 7);
    EXPECT_NE(m_Window->spectrogramPainter, nullptr);
    EXPECT_EQ(m_Window->ampPainter, nullptr);
    kept = saved;
}

// ======== Data queries ========

TEST_F(GraphWndSpecTest, WorstSeverityOfAWindowWithoutCellsIsMinusOne) {
    Make({});
    ASSERT_NE(Buffer(), nullptr);
    // Starts at a value that is not expected, so the -1 below proves that the call wrote its
    // result even without cells.
    int worst = 7;
    EXPECT_TRUE(m_Window->GetWorstSeverity(&worst));
    EXPECT_EQ(worst, -1);
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(m_Window->GetActiveDataCell(), nullptr);
    // Without data the window saves nothing and answers 1.
    EXPECT_EQ(m_Window->SaveViewToCell(), 1);
}

TEST_F(GraphWndSpecTest, ActiveRecordQueriesAndTheCellsUsed) {
    const int32_t a = AddSpecCell("A", 0, 3);
    const int32_t b = AddSpecCell("B", 0, 2);
    Make({a, b});
    EXPECT_TRUE(m_Window->UsesDataCell(m_Db->FindCell(a)));
    EXPECT_TRUE(m_Window->UsesDataCell(m_Db->FindCell(b)));
    // With two cells in the window, the active one is the first of the list.
    EXPECT_EQ(m_Window->GetActiveDataCell(), m_Db->FindCell(a));
    int id = 0;
    double speed = 0, time = 0, value = 0;
    ASSERT_TRUE(m_Window->GetActiveRecordInfo(&id, &speed, &time));
    EXPECT_GT(id, 0);
    EXPECT_DOUBLE_EQ(speed, 25.0);
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    // The cursor value of this window is the time of the active record, not a frequency on the x
    // axis.
    EXPECT_DOUBLE_EQ(value, time);
    // The tab hears the active record's time.
    m_Log->Clear();
    // The log was emptied just before, so the count of 1 belongs to this call and not to messages
    // sent while the window was built.
    m_Window->OnCursorMoved();
    EXPECT_EQ(m_Log->Count("SetCursorValueInOthers"), 1u);
    // The spectrum cells of the list; a missing id and a cell of another kind are skipped.
    std::vector<CDataCell*> cells;
    m_Window->CollectSpectrumCells(cells);
    EXPECT_EQ(cells, (std::vector<CDataCell*>{m_Db->FindCell(a), m_Db->FindCell(b)}));
    // The type is that of a spectrum cell, so nothing but the failed lookup of the id can keep
    // this entry out. The wideband cell below is the opposite case: it is in the database, but of
    // another type.
    m_Window->params->AddCell(987654, QStringLiteral("gone"), CDataCellSpec::kDataType);
    auto* wide = AddCell<CDataCellWideband>(CDataCellWideband::kDataType, QStringLiteral("Wide"));
    ASSERT_TRUE(wide && wide->InsertIntoDb());
    m_Window->params->AddCell(wide->GetId(), wide->GetName(), wide->GetDataType());
    // The vector still holds the two cells of the first call. A size of 2 afterwards shows that
    // the method empties the list before filling it; appending would give 4.
    m_Window->CollectSpectrumCells(cells);
    EXPECT_EQ(cells.size(), 2u);
}

TEST_F(GraphWndSpecTest, RecordSelectionCountsAndIds) {
    const int32_t cell = AddSpecCell("Sel", 0, 5);
    Make({cell});
    int shown = 0, total = 0;
    ASSERT_TRUE(m_Window->GetRecordCounts(&shown, &total));
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(total, 5);
    std::vector<int> ids;
    EXPECT_EQ(m_Window->GetRecordIds(ids), 1);
    ASSERT_EQ(ids.size(), 5u);

    // Two entries: exactly those records.
    const std::vector<int> chosen = {ids[1], ids[3]};
    // The selection is handed over as record ids, not as positions: the second and the fourth of
    // the five.
    EXPECT_TRUE(m_Window->SelectRecords(chosen));
    std::vector<int> now;
    m_Window->GetRecordIds(now);
    // Both lists are sorted because the order in which the ids come back is not part of this
    // check.
    std::sort(now.begin(), now.end());
    std::vector<int> expected = chosen;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now, expected);
    ASSERT_TRUE(m_Window->GetRecordCounts(&shown, &total));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(total, 5);
    // One entry: the whole index again.
    EXPECT_TRUE(m_Window->SelectRecords({ids[0]}));
    // The vector held the two chosen ids, so a size of 5 shows both that the selection is lifted
    // and that GetRecordIds replaces the old contents.
    m_Window->GetRecordIds(now);
    EXPECT_EQ(now.size(), 5u);
}

TEST_F(GraphWndSpecTest, RefreshIfNewDataRebuildsAfterAnotherWriterStored) {
    const int32_t cell = AddSpecCell("Fresh", 0, 2);
    Make({cell});
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 0);
    // Another writer adds a record: the cell's modification time moves on.
    QTest::qWait(20);
    // The wait before this line keeps the new modification time apart from the one the window
    // already knows. If both fell on the same tick, the change could not be noticed.
    StoreSpectrum(FindDynCell(cell), 0, At(600.0), spectest::RampLines(64));
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 1);
    Idle();
    int shown = 0, total = 0;
    ASSERT_TRUE(m_Window->GetRecordCounts(&shown, &total));
    EXPECT_EQ(shown, 3);
    // The refresh took over the new modification time, so asking again without another write
    // answers 0 and does not rebuild a second time.
    EXPECT_EQ(m_Window->RefreshIfNewData(1), 0);
}

TEST_F(GraphWndSpecTest, SaveViewToCellStoresTheViewOfOneCellOnly) {
    const int32_t a = AddSpecCell("Save", 0, 3);
    const int32_t b = AddSpecCell("Other", 0, 3);
    Make({a}, ViewType(1));
    // Grid and view type are changed in the view directly, without a rebuild. Saving has to take
    // them from the view and not from the painters, which still show view 1.
    View()->Grid = 2;
    View()->ViewType = 6;
    EXPECT_EQ(m_Window->SaveViewToCell(), 1);
    // The database is opened again and the cell looked up by its id, so the checks below see what
    // was stored and not what the first window left in memory.
    CloseWindow();
    Reopen();
    CDataCell* stored = m_Db->FindCell(a);
    ASSERT_TRUE(stored && stored->GetGraphView());
    EXPECT_EQ(stored->GetGraphView()->Grid, 2);
    EXPECT_EQ(stored->GetGraphView()->ViewType, 6);

    Make({a, b});
    // Two cells share one window and so no cell owns its view: the answer is 0 and differs from
    // the 1 that a window without data gives.
    EXPECT_EQ(m_Window->SaveViewToCell(), 0);
}

TEST_F(GraphWndSpecTest, UserLabelsFollowTheSettingAndDeletingRequestsLevelFiveOnlyWhenSomethingWent) {
    const int32_t cell = AddSpecCell("Labels", 0, 1);
    g_UserGlobalSettings.DisplayUserLabel = 1;
    // With -1 the view has no choice of its own and follows the global setting, so flipping that
    // setting below changes the answer without a rebuild. ShowUserLabels then writes an explicit 1
    // into the view while the setting is 0.
    Make({cell}, [](GraphView* v) { v->DisplayUserLabel = -1; });
    EXPECT_TRUE(m_Window->AreUserLabelsShown());
    g_UserGlobalSettings.DisplayUserLabel = 0;
    EXPECT_FALSE(m_Window->AreUserLabelsShown());
    m_Window->ShowUserLabels(true);
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    Idle();

    EXPECT_FALSE(m_Window->HasUserLabels());
    // The Idle above lets the update asked for by ShowUserLabels finish first; its level 5 run
    // would otherwise be counted against the deletion.
    Counted()->ResetCounts();
    m_Window->DeleteUserLabels();
    Idle();
    EXPECT_EQ(Counted()->level5.load(), 0);

    ASSERT_NE(m_Window->ampProvider, nullptr);
    ASSERT_TRUE(m_Window->ampProvider->AddLabel(QStringLiteral("mine"), 5, 5, 1, 10.0, 2.0));
    EXPECT_TRUE(m_Window->HasUserLabels());
    Counted()->ResetCounts();
    m_Window->DeleteUserLabels();
    Idle();
    // Exactly one run of level 5 and none of level 4: removing labels redraws the overlays and
    // leaves the painters' own drawing as it is.
    EXPECT_EQ(Counted()->level5.load(), 1);
    EXPECT_EQ(Counted()->level4.load(), 0);
    EXPECT_FALSE(m_Window->HasUserLabels());
}

// ======== Reference spectrum ========

TEST_F(GraphWndSpecTest, ReferenceWithoutTheDialogStoresTheCellsOrTheSettingsTolerances) {
    const int32_t cell = AddSpecCell("Ref", 0, 2);
    // With 0 the call stores at once and opens no modal dialog, which nobody would answer in this
    // test.
    g_UserGlobalSettings.SpecRefDispDlg = 0;
    g_UserGlobalSettings.SpecRefHorHz = 7.5;
    g_UserGlobalSettings.SpecRefVerPer = 130;
    Make({cell});
    EXPECT_TRUE(m_Window->CanSetReferenceSpectrum());
    EXPECT_EQ(m_Window->SetReferenceSpectrum(), 1);
    CloseWindow();
    Reopen();
    Make({cell});
    // The tolerances are asked of the concrete amplitude provider, not of the interface, so the
    // cast has to succeed before they can be read. The window was made anew, so the provider has
    // loaded them from the cell.
    auto* line = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_NE(line, nullptr);
    double h = 0, v = 0;
    ASSERT_TRUE(line->GetReferenceTolerances(h, v));
    EXPECT_DOUBLE_EQ(h, 7.5);
    EXPECT_DOUBLE_EQ(v, 130);
    // A cell with a reference keeps its own tolerances, whatever the settings say now.
    g_UserGlobalSettings.SpecRefHorHz = 1;
    g_UserGlobalSettings.SpecRefVerPer = 101;
    // The settings now hold 1 and 101, both different from the stored 7.5 and 130. If this second
    // call took the settings again, the checks below would show it.
    EXPECT_EQ(m_Window->SetReferenceSpectrum(), 1);
    CloseWindow();
    Make({cell});
    line = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_TRUE(line && line->GetReferenceTolerances(h, v));
    EXPECT_DOUBLE_EQ(h, 7.5);
    EXPECT_DOUBLE_EQ(v, 130);

    const int32_t cep = AddSpecCell<CDataCellCepstrum>("RefCep", 0, 1);
    Make({cep});
    EXPECT_FALSE(m_Window->CanSetReferenceSpectrum());
}

TEST_F(GraphWndSpecTest, ReferenceDialogShowsRpmStoresHertzAndCancelStoresNothing) {
    const int32_t cell = AddSpecCell("RefDlg", 0, 2);
    g_UserGlobalSettings.SpecRefDispDlg = 1;
    g_UserGlobalSettings.SpecRefHorHz = 2;
    g_UserGlobalSettings.SpecRefVerPer = 120;
    // Axis unit 2 shows the x axis in RPM, so the stored 2 Hz must appear in the dialog as 2 * 60
    // = 120.
    Make({cell}, [](GraphView* v) { v->AxeXUnit = 2; });

    // Cancel: 1, nothing stored.
    modaltest::WhenModal([](QWidget* modal) {
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
    });
    // The answer to the dialog is arranged before this call, because the call does not return
    // until the dialog is closed. Cancel and OK both give 1, so the missing tolerances below are
    // what tells them apart.
    EXPECT_EQ(m_Window->SetReferenceSpectrum(), 1);
    auto* line = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_NE(line, nullptr);
    double h = 0, v = 0;
    EXPECT_FALSE(line->GetReferenceTolerances(h, v));
    EXPECT_EQ(g_UserGlobalSettings.SpecRefDispDlg, 1);

    // OK: the dialog shows 120 RPM; 300 RPM typed go back as 5 Hz, and "stop asking" clears
    // the setting.
    QString shown;
    // The function runs inside the SetReferenceSpectrum call below, while shown is still alive, so
    // capturing it by reference holds.
    modaltest::WhenModal([&shown](QWidget* modal) {
        auto* edit = modaltest::Item<QLineEdit>(modal, kHorizontalEdit);
        shown = edit->text();
        edit->setFocus();
        // The old text is selected and deleted first; typing alone could leave digits of the 120
        // beside the 300.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("300"));
        modaltest::ClickIndicator(modaltest::Item<QCheckBox>(modal, kDontAsk));
        modaltest::PressOk(modal);
    });
    EXPECT_EQ(m_Window->SetReferenceSpectrum(), 1);
    EXPECT_EQ(shown.toDouble(), 120.0);
    // 300 RPM / 60 = 5 Hz: the setting holds hertz whatever unit the dialog showed.
    EXPECT_DOUBLE_EQ(g_UserGlobalSettings.SpecRefHorHz, 5.0);
    EXPECT_EQ(g_UserGlobalSettings.SpecRefDispDlg, 0);
    CloseWindow();
    Make({cell});
    line = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_TRUE(line && line->GetReferenceTolerances(h, v));
    EXPECT_DOUBLE_EQ(h, 5.0);
    EXPECT_DOUBLE_EQ(v, 120.0);
}

// ======== Painters and layout ========

TEST_F(GraphWndSpecTest, PaintersOfEveryView) {
    // Kind 1 with three records meets the needs of every view in the table: there is a phase for
    // view 2 and there are several records for the views that compare them.
    const int32_t cell = AddSpecCell("Views", 1, 3);
    struct Case {
        int view;
        std::vector<const char*> classes;
        std::vector<int> kinds;
    };
    // Classes and painter codes in the order of GetPainters. View 6 has one painter for each of
    // the three records. View 9 uses a class of its own but answers the same code 1 as CGraphSpec,
    // so neither column replaces the other.
    const std::vector<Case> cases = {
        {1, {"CGraphSpec"}, {1}},
        {2, {"CGraphSpec", "CGraphSpec"}, {1, 2}},
        {3, {"CGraphSpec", "CGraphNStatic"}, {1, 4}},
        {8, {"CGraphSpec", "CGraphNStatic"}, {1, 4}},
        {4, {"CGraphSpecWaterfall"}, {3}},
        {6, {"CGraphSpec", "CGraphSpec", "CGraphSpec"}, {1, 1, 1}},
        {7, {"CGraphSpectrgrph"}, {5}},
        {9, {"CGraphSpecLayer"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Make({cell}, ViewType(c.view));
        const std::vector<IGraph*> painters = m_Window->GetPainters();
        ASSERT_EQ(painters.size(), c.classes.size());
        const RECT area = m_Window->GetGraphArea();
        for (size_t i = 0; i < painters.size(); ++i) {
            // The text of typeid is up to the compiler and may carry more than the class name,
            // hence the search for a part of it. As CGraphSpec is also the beginning of other
            // painter names, the code is compared as well.
            const QString name = QString::fromLatin1(typeid(*painters[i]).name());
            EXPECT_TRUE(name.contains(QLatin1String(c.classes[i]))) << name.toStdString();
            EXPECT_EQ(painters[i]->GetPainterCode(), c.kinds[i]);
            // Every painter lies inside the graph area.
            const QRect g = painters[i]->geometry().translated(-m_Window->GetClientOrigin());
            // The painter's geometry and the graph area count from different origins; moving the
            // geometry back by the client origin makes the two comparable.
            EXPECT_GE(g.top(), area.top);
            EXPECT_LE(g.bottom(), area.bottom);
        }
        if (painters.size() == 2 && c.view != 6) {
            // Upper and lower halves.
            EXPECT_LT(painters[0]->geometry().top(), painters[1]->geometry().top());
            EXPECT_EQ(painters[0]->geometry().width(), painters[1]->geometry().width());
        }
        // Each case opens a new window whose value starts at -1, so the 1 shows that level 3 ran
        // for this view and let the chain go on.
        EXPECT_EQ(Counted()->lastLevel3.load(), 1);
        Save(Picture(), QStringLiteral("graphs-spectrum-view%1.png").arg(c.view));
    }
}

TEST_F(GraphWndSpecTest, StackedViewMakesOnePainterPerRecordInTheColumnsAndNoneWithoutACount) {
    const int32_t cell = AddSpecCell("Stack", 0, 7, 32);
    g_UserGlobalSettings.StackedGraphColumnCnt = 2;
    g_UserGlobalSettings.StackedGraphCnt = 8;
    Make({cell}, ViewType(6), QSize(600, 600));
    ASSERT_EQ(m_Window->stackPainters.size(), 7u);
    std::set<int> lefts;
    for (CGraphSpec* p : m_Window->stackPainters)
        lefts.insert(p->geometry().left());
    // The set keeps each left edge once: seven painters with two different left edges stand in two
    // columns.
    EXPECT_EQ(lefts.size(), 2u);
    // This is the number from the settings, not that of the painters made: 8, although seven
    // records gave seven painters.
    EXPECT_EQ(m_Window->GetStackedGraphCount(), 8);

    g_UserGlobalSettings.StackedGraphCnt = 0;
    g_UserGlobalSettings.StackedGraphCntOverride = -1;
    Make({cell}, ViewType(6));
    EXPECT_TRUE(m_Window->stackPainters.empty());
}

TEST_F(GraphWndSpecTest, ResizingMovesThePaintersIntoTheNewAreaAndRedraws) {
    const int32_t cell = AddSpecCell("Size", 1, 2);
    Make({cell}, ViewType(2));
    Counted()->ResetCounts();
    m_Window->resize(700, 500);
    Idle();
    const RECT area = m_Window->GetGraphArea();
    const QRect upper = m_Window->ampPainter->geometry().translated(-m_Window->GetClientOrigin());
    const QRect lower = m_Window->phasePainter->geometry().translated(-m_Window->GetClientOrigin());
    EXPECT_EQ(upper.top(), area.top);
    EXPECT_EQ(upper.width(), area.Width());
    // QRect::bottom() is the last row inside, while the bottom of the area is the first row
    // outside, hence the 1. Together with the top and the sum of the heights, this shows that the
    // two painters share the area without gap or overlap.
    EXPECT_EQ(lower.bottom() + 1, area.bottom);
    EXPECT_EQ(upper.height() + lower.height(), area.Height());
    // Level 4 and on, without a new fit.
    EXPECT_GE(Counted()->level4.load(), 1);
    EXPECT_EQ(Counted()->level3.load(), 0);
}

TEST_F(GraphWndSpecTest, GraphAreaLosesTheBarAndTheFamilyListsThird) {
    // With the family lists a third goes: 100 - 33 = 67. The function is static and needs no
    // window, so the layout is checked on plain numbers.
    EXPECT_EQ(GraphWnd_Spec::ComputeGraphArea(RECT{0, 0, 200, 100}, 0, true).Height(), 67);
    EXPECT_EQ(GraphWnd_Spec::ComputeGraphArea(RECT{0, 0, 200, 100}, 0, false).Height(), 100);
    // The bar comes off before the third: 130 - 30 = 100, and 67 of that remain. Taking a third of
    // the full 130 first would leave 57.
    const RECT withBar = GraphWnd_Spec::ComputeGraphArea(RECT{0, 0, 200, 130}, 30, true);
    EXPECT_EQ(withBar.top, 30);
    EXPECT_EQ(withBar.Height(), 67);
}

TEST_F(GraphWndSpecTest, DecibelAxisEndsAtTheNiceStepAboveTheMaximum) {
    const int32_t cell = AddSpecCell("Db", 0, 1);
    Make({cell}, [](GraphView* v) { v->SpecAxeTypeY = 3; });
    // The maximum of 83.2 goes up to 85, and the lower end is set 100 below it, at -15. The
    // incoming 23.2 has no influence on the result.
    CScale scale(23.2, 83.2);
    m_Window->ApplyDecibelOrMargin(scale);
    EXPECT_DOUBLE_EQ(scale.to, 85.0);
    EXPECT_DOUBLE_EQ(scale.from, -15.0);
    // Linear: from 0 with a margin above.
    View()->SpecAxeTypeY = 1;
    // The lower end of 2 is dropped in favour of 0. The size of the margin above 9 is left open;
    // the check asks just that there is one.
    CScale linear(2.0, 9.0);
    m_Window->ApplyDecibelOrMargin(linear);
    EXPECT_EQ(linear.from, 0.0);
    EXPECT_GT(linear.to, 9.0);
}

TEST_F(GraphWndSpecTest, FixedAmplitudeScaleByCellAndQuantity) {
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYVel = 12;
    g_UserGlobalSettings.FixScaleYAcc = 30;
    g_UserGlobalSettings.FixScaleYDisp = 80;
    g_UserGlobalSettings.FixScaleYDmdAcc = 4;
    g_UserGlobalSettings.FixScaleYDmdVolt = 2;
    struct Case {
        const char* name;
        bool envelope;
        k220::PhysicalUnit unit;
        double top; // 0: no fixed scale
    };
    // The unit alone does not decide. An envelope in mm/s gets no fixed top although velocity has
    // 12, and a plain spectrum in volts gets none although the envelope has 2.
    const std::vector<Case> cases = {
        {"velocity", false, k220::UnitMmPerS, 12},     {"acceleration", false, k220::UnitMPerS2, 30},
        {"displacement", false, k220::UnitMicrometre, 80}, {"envelope acceleration", true, k220::UnitG, 4},
        {"envelope voltage", true, k220::UnitVolt, 2},   {"envelope velocity", true, k220::UnitMmPerS, 0},
        {"voltage", false, k220::UnitVolt, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Fix%1").arg(n++);
        // The two branches give pointers to different classes, and the conditional operator needs
        // one common type, so both are cast to the base class.
        CDataCell* cell = c.envelope ? static_cast<CDataCell*>(AddSpec<CDataCellEnvSpec>(name, c.unit))
                                     : static_cast<CDataCell*>(AddSpec<CDataCellSpec>(name, c.unit));
        ASSERT_NE(cell, nullptr);
        StoreSeries(static_cast<CDataCellDynamic*>(cell), 0, 1, 32);
        const k220::PhysicalUnit unit = c.unit;
        Make({cell->GetId()}, [unit](GraphView* v) { v->ViewUnit = unit; });
        if (c.top > 0) {
            EXPECT_DOUBLE_EQ(m_Window->yScale.from, 0.0);
            EXPECT_DOUBLE_EQ(m_Window->yScale.to, c.top);
        } else {
            // The highest line is 32, so a fitted axis ends above it. A fixed 12 or 2 applied to
            // one of these two cases by mistake would stay below and fail.
            EXPECT_GT(m_Window->yScale.to, 32.0);
        }
    }
}

TEST_F(GraphWndSpecTest, DisplayedReferenceRaisesTheTop) {
    const int32_t cell = AddSpecCell("RefTop", 0, 2, 32);
    g_UserGlobalSettings.SpecRefDispDlg = 0;
    g_UserGlobalSettings.SpecRefHorHz = 5;
    g_UserGlobalSettings.SpecRefVerPer = 300;
    Make({cell});
    ASSERT_EQ(m_Window->SetReferenceSpectrum(), 1);
    Idle();
    // Taken while the reference is stored but before DispRefer is switched on, so the difference
    // below comes from displaying it.
    const double without = m_Window->yScale.to;
    g_UserGlobalSettings.DispRefer = 1;
    // The flag asks for a single fit and is cleared once that is done. Without setting it again,
    // level 2 would keep the old range and the reference could not raise the top.
    m_Window->yScale.SetAutoFit(1);
    m_Window->RequestUpdate(2);
    Idle();
    // The reference's upper tolerance stands at three times the highest line (32).
    EXPECT_GE(m_Window->yScale.to, 96.0);
    EXPECT_GT(m_Window->yScale.to, without);
}

TEST_F(GraphWndSpecTest, RebuildSetsTheAutoFitFlagsByReload) {
    const int32_t cell = AddSpecCell("Fit", 0, 3);
    Make({cell}, ViewType(3));
    const auto flags = [this] {
        return std::vector<int>{m_Window->xScale.IsAutoFit(), m_Window->yScale.IsAutoFit(),
                                m_Window->phaseScale.IsAutoFit(), m_Window->zScale.IsAutoFit(),
                                m_Window->trendScale.IsAutoFit()};
    };
    m_Window->WaitUntilIdle();
    // Stops the update chain while the flags are read. The rebuild would otherwise start an update
    // that does the fit and clears them before the comparison.
    m_Window->updatesEnabled = false;
    m_Window->RebuildPainters(0, 1);
    // The first fit has already cleared all the flags. With 0 as first argument, x, y and phase
    // stay that way and so keep their ranges over the rebuild, while z and trend are asked to fit
    // again in both cases.
    EXPECT_EQ(flags(), (std::vector<int>{0, 0, 0, 1, 1}));
    m_Window->RebuildPainters(1, 1);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1, 1}));
    m_Window->updatesEnabled = true;
    m_Window->RequestUpdate(2);
    Idle();
    EXPECT_FALSE(m_Window->xScale.IsAutoFit());
}

TEST_F(GraphWndSpecTest, MissingProviderWithDataStopsAtLevelThreeAndNoDataShowsTheText) {
    // No records: the painter shows its no-data text and the chain goes on.
    const int32_t empty = AddSpecCell("Empty", 0, 0);
    Make({empty});
    ASSERT_NE(m_Window->ampPainter, nullptr);
    EXPECT_TRUE(m_Window->ampPainter->IsNoData());
    EXPECT_EQ(Counted()->lastLevel3.load(), 1);
    EXPECT_GE(Counted()->level4.load(), 1);

    // Records, but the provider is gone at level 3: the chain stops there.
    const int32_t cell = AddSpecCell("Data", 0, 2);
    Make({cell});
    // No update may be running when the provider is taken away, or it could meet the null pointer
    // halfway through its work.
    m_Window->WaitUntilIdle();
    Counted()->ResetCounts();
    m_Window->ampProvider = nullptr;
    m_Window->RequestUpdate(3);
    Idle();
    // Building the window with data has let level 3 succeed, and ResetCounts does not touch this
    // value, so the 0 comes from the run requested here.
    EXPECT_EQ(Counted()->lastLevel3.load(), 0);
    EXPECT_EQ(Counted()->level4.load(), 0);
}

TEST_F(GraphWndSpecTest, LabelTypeEightZoomsToTheThreeMotorMarks) {
    spectest::SpecShape shape;
    shape.stepHz = 1.0;
    shape.speedHz = 24.0; // below the synchronous 25 Hz of four poles at 50 Hz: a slip
    spectest::SpecLines lines = spectest::RampLines(200);
    std::fill(lines.a.begin(), lines.a.end(), 1.f);
    std::fill(lines.flags.begin(), lines.flags.end(), uint8_t(0));
    // The lines are 1 Hz apart, so index 50 is 50 Hz: one clear peak over a flat floor of 1.
    lines.a[50] = 20.f;
    const int32_t cell = AddSpecCell("Motor", 0, 0);
    StoreInto(cell, 0, 0, lines, shape);
    Make({cell}, [](GraphView* v) { v->DisplayLabel = 8; });
    // The label type switches the y axis to decibels by itself; the view was prepared with nothing
    // but the label.
    EXPECT_EQ(View()->SpecAxeTypeY, 3);
    EXPECT_FALSE(m_Window->xScale.IsAutoFit());
    auto* provider = dynamic_cast<CProviderAmplitude*>(m_Window->ampProvider);
    ASSERT_NE(provider, nullptr);
    std::vector<std::pair<double, double>> marks;
    for (CMovableLabel* label : *provider->GetLabelList())
        if (label->m_LabelType == 8)
            marks.push_back({label->m_LinkX, label->m_LinkY});
    ASSERT_EQ(marks.size(), 3u);
    // The marks come from left to right: the outer two give the x range, and the height of the
    // middle one gives the lower end of y.
    const double a = marks[0].first;
    const double b = marks[2].first;
    // One and a half times the distance is added on either side, so the window is four distances
    // wide unless cut. Marks at 48 and 52, for instance, give d = 6 and a range from 42 to 58. It
    // is cut at 0 and at 199, the last of the 200 lines.
    const double d = 1.5 * (b - a);
    ASSERT_GT(d, 0);
    EXPECT_NEAR(m_Window->xScale.from, std::max(0.0, a - d), 1e-9);
    EXPECT_NEAR(m_Window->xScale.to, std::min(199.0, b + d), 1e-9);
    EXPECT_NEAR(m_Window->yScale.from, marks[1].second - 100.0, 1e-6);
    EXPECT_NEAR(m_Window->yScale.to, provider->GetDisplayMaximum() + 10.0, 1e-6);

    // Without a speed there are no marks: the scales keep their fit.
    shape.speedHz = 0;
    const int32_t still = AddSpecCell("Still", 0, 0);
    StoreInto(still, 0, 0, lines, shape);
    Make({still}, [](GraphView* v) { v->DisplayLabel = 8; });
    EXPECT_DOUBLE_EQ(m_Window->xScale.from, 0.0);
    EXPECT_DOUBLE_EQ(m_Window->xScale.to, 199.0);
}

TEST_F(GraphWndSpecTest, OverlayOfOneCellBuildsItsLegendAtLevelTwo) {
    const int32_t cell = AddSpecCell("Legend", 0, 3);
    Make({cell}, ViewType(9));
    ASSERT_NE(m_Window->overlayPainter, nullptr);
    EXPECT_NE(m_Window->legend, nullptr);
    // A rebuild drops it; the next level 2 builds it again.
    m_Window->RebuildPainters(0, 1);
    // The legend comes back in the update chain, not in the rebuild call, so the pointer may still
    // be null until the window is idle.
    Idle();
    EXPECT_NE(m_Window->legend, nullptr);
}

// ======== Pictures ========

TEST_F(GraphWndSpecTest, AmplitudeLineAndGridAreDrawnWhereTheScalesPutThem) {
    spectest::SpecLines lines = spectest::RampLines(64);
    std::fill(lines.a.begin(), lines.a.end(), 1.f);
    std::fill(lines.flags.begin(), lines.flags.end(), uint8_t(0));
    lines.a[20] = 40.f;
    const int32_t cell = AddSpecCell("Pic", 0, 0);
    StoreInto(cell, 0, 0, lines);
    Make({cell});
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage image = PainterPicture(painter);
    // The lines of the default shape are 1.25 Hz apart, so index 20 stands at 25 Hz. The expected
    // pixels are computed from the painter's scales and hold for any window size.
    const int x = XOf(painter, 20 * 1.25);
    const int top = YOf(painter, 40.0);
    const int bottom = YOf(painter, 1.0);
    ASSERT_GT(x, 0);
    // The peak's line tops out at the peak's place in the signal colour.
    const QColor signal = painter_test::ToQColor(kSignal);
    // A strip of 25 columns around the peak that ends two pixels above the floor line; with the
    // floor inside, the box would not be empty even without a peak.
    const QRect box = painter_test::ColorBox(image, QRect(x - 12, 0, 25, bottom - 2), signal);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.top(), top, 3);
    EXPECT_TRUE(painter_test::AnyColorIn(image, QRect(x - 2, top - 2, 5, 5), signal));
    // Elsewhere the line stays at the bottom.
    EXPECT_EQ(painter_test::CountInColumn(image, x + 30, top + 2, bottom - 4, signal), 0);
    // A grid column stands at a note of the x axis left of the peak.
    bool grid = false;
    // A column counts as a grid line when more than a third of its pixels between peak and floor
    // are in the grid colour. Broken lines and crossings still pass, while single specks do not.
    for (int gx = 0; gx < x && !grid; ++gx)
        grid = painter_test::CountInColumn(image, gx, top, bottom, painter_test::ToQColor(kGrid), 10) >
               (bottom - top) / 3;
    EXPECT_TRUE(grid);
}

TEST_F(GraphWndSpecTest, CompanionCurvesOfKindTwoReachThePainterAndTheAxis) {
    const int32_t cell = AddSpecCell("Companions", 2, 1);
    Make({cell});
    ASSERT_NE(m_Window->companionProviderA, nullptr);
    ASSERT_NE(m_Window->companionProviderB, nullptr);
    CScale companion;
    ASSERT_TRUE(m_Window->companionProviderB->GetYRange(companion));
    // The axis has to reach the companion's maximum too; fitted to the main line alone, it could
    // cut off the companion curve.
    EXPECT_GE(m_Window->yScale.to, companion.to);
    Save(PainterPicture(m_Window->ampPainter), QStringLiteral("graphs-spectrum-view1-companions.png"));
    // A record of kind 0 has none.
    const int32_t plain = AddSpecCell("Plain", 0, 1);
    Make({plain});
    EXPECT_EQ(m_Window->companionProviderA, nullptr);
    EXPECT_EQ(m_Window->companionProviderB, nullptr);
}

// ======== Drawn into a device context; the active painter ========

TEST_F(GraphWndSpecTest, PrintFillsTheRectangleAndScalesTheSamePicture) {
    const int32_t cell = AddSpecCell("Print", 0, 1, 32);
    Make({cell}, {}, QSize(300, 200));
    // The comparison needs a window without a bar, because the print leaves the bar out and the
    // painter then has the whole rectangle.
    ASSERT_FALSE(Bar() && Bar()->Exists());
    const int w = m_Window->width();
    const int h = m_Window->height();
    COffscreenBitmap once, twice;
    // A tiny surface that just supplies a context for creating the two bitmaps. It is declared
    // before its painter and the painter before the Dc, so they are destroyed in the reverse order
    // and the painter ends before its image goes.
    QImage surface = MakeOffscreenImage(4, 4);
    QPainter surfacePainter(&surface);
    Dc screen(surfacePainter);
    ASSERT_TRUE(once.Create(&screen, w, h));
    ASSERT_TRUE(twice.Create(&screen, 2 * w, 2 * h));
    QString caption = QStringLiteral("kept");
    m_Window->PrintToDC(once.GetDC(), RECT{0, 0, w, h}, RECT{}, caption, 0);
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_NE(caption, QStringLiteral("kept"));
    m_Window->PrintToDC(twice.GetDC(), RECT{0, 0, 2 * w, 2 * h}, RECT{}, caption, 0);
    const QImage a = once.GetBitmap().copy();
    const QImage b = twice.GetBitmap().copy();
    Save(a, QStringLiteral("graphs-spectrum-print.png"));
    // The painter fills the whole picture: its line reaches the top part, no bar strip.
    const QColor signal = painter_test::ToQColor(kSignal);
    const QRect line = painter_test::ColorBox(a, a.rect(), signal);
    ASSERT_FALSE(line.isEmpty());
    EXPECT_LT(line.top(), h / 3);
    int same = 0, probed = 0;
    for (int y = 4; y < h - 4; y += 7)
        for (int x = 4; x < w - 4; x += 7) {
            ++probed;
            same += painter_test::IsColor(a.pixelColor(x, y), b.pixelColor(2 * x, 2 * y), 60) ? 1 : 0;
        }
    // Nine tenths are enough, since text and line edges do not double exactly. At 300 by 200 there
    // are 42 * 28 = 1176 probes, of which more than 1058 must agree with the pixel at twice the
    // position.
    EXPECT_GT(same, probed * 9 / 10);
    // The decorations are drawn again after the print.
    EXPECT_EQ(m_Window->screenOutput, 1);
}

TEST_F(GraphWndSpecTest, ActivePainterByView) {
    const int32_t cell = AddSpecCell("Active", 1, 3);
    Make({cell}, ViewType(1));
    EXPECT_EQ(m_Window->FindActivePainter(), m_Window->ampPainter);
    Make({cell}, ViewType(2));
    EXPECT_EQ(m_Window->FindActivePainter(), m_Window->phasePainter);
    // The phase provider not active: none, though the amplitude one is.
    auto* other = m_Window->recordAmpProviders.empty() ? nullptr : m_Window->recordAmpProviders.front();
    (void)other;
    m_Window->WaitUntilIdle();
    // Kept so that the pointer can be put back below; the window must have its provider again
    // before it is used further or closed.
    IProviderSpecLine* phase = m_Window->phaseProvider;
    m_Window->phaseProvider = nullptr;
    EXPECT_EQ(m_Window->FindActivePainter(), nullptr);
    m_Window->phaseProvider = phase;

    Make({cell}, ViewType(6));
    ASSERT_EQ(m_Window->stackPainters.size(), 3u);
    IGraph* active = m_Window->FindActivePainter();
    ASSERT_NE(active, nullptr);
    EXPECT_NE(std::find(m_Window->stackPainters.begin(), m_Window->stackPainters.end(), active),
              m_Window->stackPainters.end());
    m_Window->WaitUntilIdle();
    // Now there are four providers for three painters. With lists of different length a position
    // in one says nothing about the other, so the method has to answer null. The extra entry is
    // taken off again before the window closes.
    m_Window->recordAmpProviders.push_back(m_Window->recordAmpProviders.front());
    EXPECT_EQ(m_Window->FindActivePainter(), nullptr);
    m_Window->recordAmpProviders.pop_back();

    for (int view : {4, 7, 9}) {
        SCOPED_TRACE(view);
        Make({cell}, ViewType(view));
        const std::vector<IGraph*> painters = m_Window->GetPainters();
        ASSERT_EQ(painters.size(), 1u);
        EXPECT_EQ(m_Window->FindActivePainter(), painters.front());
    }
}

TEST_F(GraphWndSpecTest, ActiveAmplitudeProviderByView) {
    const int32_t cell = AddSpecCell("Harm", 0, 3);
    for (int view : {1, 3, 8}) {
        SCOPED_TRACE(view);
        Make({cell}, ViewType(view));
        // Checked apart from the equality below, which two null pointers would pass as well.
        EXPECT_NE(m_Window->GetActiveAmplitudeProvider(), nullptr);
        EXPECT_EQ(m_Window->GetActiveAmplitudeProvider(), m_Window->ampProvider);
    }
    for (int view : {4, 6, 7, 9}) {
        SCOPED_TRACE(view);
        Make({cell}, ViewType(view));
        IProviderSpecLine* provider = m_Window->GetActiveAmplitudeProvider();
        ASSERT_NE(provider, nullptr);
        // These views have a provider for each record or a painter of their own, so the test asks
        // for the provider of the active record instead of comparing it with ampProvider.
        EXPECT_TRUE(provider->IsActiveRecord());
    }
    // Without a buffer, in every view.
    GraphWnd_Spec bare(nullptr, nullptr);
    // Made directly, with neither cells nor a view behind it: both queries have to return null
    // before they touch a buffer.
    EXPECT_EQ(bare.GetActiveAmplitudeProvider(), nullptr);
    EXPECT_EQ(bare.FindActivePainter(), nullptr);
}

} // namespace
