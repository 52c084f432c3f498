// The project list of an instrument window over an instrument of the test's own: routes made by
// drops of tree items of a real database, sorting, deleting, the panes, the send rules and the
// list's picture.
#include "instruments/gui/ProjectList.h"

#include "controls/DragFormats.h"
#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "core/texts/StrInstr.h"
#include "database/Route.h"
#include "instruments/gui/InstrumentRefValuesDlg.h"
#include "instruments/gui/ProjectsWnd.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments_gui/InstrumentTestSupport.h"

#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using instrtest::FakeInstrument;
using instrtest::FakeRoute;
using instrtest::TestInstrumentWnd;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// The database window as the list reaches it from a drag's source: its database.
class DbHost : public QWidget, public IGraphHost {
public:
    explicit DbHost(I_Db* db) : m_db(db) {}
    // The one member of this host that gives a real answer. The other overrides are empty or
    // return null or false, so code that needs a tree, a data list or a graph from the database
    // window gets nothing here.
    I_Db* GetDb() const override { return m_db; }
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override {}
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    void UpdateAllGraphs(int, int) override {}
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    CMyTree* GetTreeWindow() const override { return nullptr; }
    void InvalidateTree(bool) override {}
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}

private:
    I_Db* m_db;
};

// The tree a drag comes from: a window of ours inside the database window.
class SourceTree : public platform::ui::Wnd<QWidget> {
public:
    // AttachHandle gives the widget its platform handle. The drag payloads carry that handle and
    // not a pointer, so the drop code has to find its way from the number back to this window, and
    // from there to the host around it.
    explicit SourceTree(QWidget* parent) : Wnd<QWidget>(parent) { AttachHandle(); }
};

// A content window that is a widget, as the real ones are.
class FakeContent : public QWidget, public IProjectContentWindow {
public:
    void AddTopRow(I_TreeItem*) override {}
    bool StoreItemsToTree(ITreeWindowSink*, I_DB_TreeItem*, int) override { return false; }
};

class ContentRoute : public FakeRoute {
public:
    using FakeRoute::FakeRoute;
    // Makes the window on the first call and keeps it afterwards, so a pointer taken from
    // GetContentWindow stays valid however often the route is focused again. The owner argument is
    // ignored, because the route itself holds the window.
    bool CreateContentWindow(QObject*) override {
        if (!m_content)
            m_content = std::make_unique<FakeContent>();
        return true;
    }
};

// Sets a global setting for the length of a scope. The destructor puts the old value back even
// when a failed ASSERT leaves the test early, so one test's setting does not leak into the next.
// The old value is copied in the initialiser list, before the body overwrites the field.
struct ProjectListScopedInt {
    int32_t& field;
    int32_t saved;
    ProjectListScopedInt(int32_t& f, int32_t value) : field(f), saved(f) { field = value; }
    ~ProjectListScopedInt() { field = saved; }
};

// Shows an instrument window in an MDI area and feeds its list with synthetic drag events. The
// projects live in the fake instrument and the rows in the list's model, so a test that changes
// the fake directly has to call Refill before it looks at rows or selects them.
class ProjectListTest : public ::testing::Test {
protected:
    // Drag formats and the fixed drawing colours are shared by the process, so they are set up
    // once before the first case: drops are encoded with the former, and the picture test compares
    // pixels with the latter.
    static void SetUpTestSuite() {
        RegisterDragFormats();
        g_FixedGdiSet.Init();
    }
    void SetUp() override {
        // The last sorted column outlives a single list. Without this reset a date click in an
        // earlier test could turn the first click of a later one into a second click, with the
        // opposite order.
        CProjectList::ResetLastSortColumn();
        wnd = new TestInstrumentWnd;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a window
        // that has no frame.
        ASSERT_TRUE(wnd->CreateFrame());
        area.addSubWindow(wnd);
        area.resize(900, 500);
        wnd->resize(800, 400);
        area.show();
        wnd->show();
        host.resize(200, 200);
    }
    FakeInstrument& Fake() { return wnd->Fake(); }
    CProjectList* List() { return wnd->GetProjectList(); }
    // Replaces the selection by whole rows and makes the first one given the current row. NoUpdate
    // matters there: moving the current index with a selecting flag could undo the rows just
    // selected. An empty list just clears the selection.
    void Select(std::initializer_list<int> rows) {
        List()->clearSelection();
        for (int row : rows)
            List()->selectionModel()->select(List()->GetModel()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (rows.size() > 0)
            List()->selectionModel()->setCurrentIndex(List()->GetModel()->index(*rows.begin(), 0),
                                                      QItemSelectionModel::NoUpdate);
    }
    // Reads the instrument's own order, not the model's. Tests that also care about the rows check
    // the model separately.
    QStringList Names() {
        QStringList names;
        for (const auto& project : Fake().projects)
            names << project->GetName();
        return names;
    }
    // Tree items of the plant dropped on the list, as the database tree drags them.
    bool DropTreeItems(const std::vector<I_DB_TreeItem*>& items) {
        // Plays a whole drag on the viewport: enter, move, then the drop if the list accepted the
        // move. The payload and the mime data are locals, which is enough because sendEvent
        // delivers each event before it returns.
        TreeLBPayload payload;
        payload.sourceTree = platform::ui::HandleOf(&tree).value();
        // Each item travels as a kind byte and its id: 1 for a data cell, 0 for any other tree
        // item such as a machine.
        for (I_DB_TreeItem* item : items)
            payload.items.push_back({uint8_t(dynamic_cast<CDataCell*>(item) ? 1 : 0), item->GetId()});
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, QStringLiteral("TreeLB"), EncodeTreeLB(payload)));
        const QPoint at(20, 20);
        QWidget* target = List()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        // An effect of 0 after the move means the list refuses the items. The drop is then not
        // sent, as a real drag would not deliver it either.
        if (List()->GetDropTarget()->LastEffect() == 0)
            return false;
        const size_t before = Fake().projects.size();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(target, &drop);
        // Compares counts, so true means that the number of projects changed. A drop that replaces
        // a route takes one out and puts one in, 1 before and 1 after, and gives false just like a
        // cancelled drop.
        return Fake().projects.size() != before;
    }
    static void AnswerPrompt(QWidget* modal, const QString& name, bool ok = true) {
        // A null QString leaves the name the prompt proposes; an empty but non-null one would
        // clear the field. Hence the callers pass QString() to accept the proposal.
        if (!name.isNull())
            modal->findChild<QLineEdit*>()->setText(name);
        modaltest::Item<QPushButton>(modal, ok ? IDOK : IDCANCEL)->click();
    }
    static void AnswerBox(QWidget* modal, QMessageBox::StandardButton button, QString* text = nullptr) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The assertion ends just this helper, not the calling test. If the window is no message
        // box nothing is clicked here.
        ASSERT_TRUE(box);
        // The text is copied before the click, since the click ends the box.
        if (text)
            *text = box->text();
        box->button(button)->click();
    }

    instrtest::ScopedProgressRunner runner;
    testsupport::TempFolder temp;
    // The members from here to the area depend on their order: the plant needs the folder, the
    // host needs the plant's database and the tree is a child of the host. Destruction runs
    // backwards, so the windows go before the database, and the tree leaves its parent before the
    // host could delete it as a child.
    routetest::RoutePlant plant{temp.path()};
    DbHost host{&plant.Db()};
    SourceTree tree{&host};
    QMdiArea area;
    // Not deleted by the fixture: addSubWindow made it part of the area, which destroys it.
    TestInstrumentWnd* wnd = nullptr;
};

} // namespace

TEST_F(ProjectListTest, TreeItemsWithoutCellsMakeAnEmptyRouteOfStatusZero) {
    // With the setting at 0 the parameter dialog stays away, so the name prompt is the single
    // modal window of this drop.
    ProjectListScopedInt noDialog(g_UserGlobalSettings.DispRouteParDlg, 0);
    CBranch* machine = plant.AddMachine(QStringLiteral("Pump P1"));
    QString title;
    modaltest::ModalSteps steps({[&](QWidget* prompt) {
        title = prompt->windowTitle();
        AnswerPrompt(prompt, QString());
    }});
    ASSERT_TRUE(DropTreeItems({machine}));
    EXPECT_EQ(title, QStringLiteral("Enter Route Name"));
    ASSERT_EQ(Names(), QStringList({"Pump P1"}));
    auto* route = static_cast<CInstrumentRoute*>(Fake().projects.front().get());
    EXPECT_EQ(route->GetStatus(), 0);
    EXPECT_TRUE(route->GetResults().empty());
    // No route of that name existed, so there was no overwrite question that could have set the
    // mark.
    EXPECT_FALSE(route->overwriteConfirmed);
    EXPECT_EQ(List()->GetModel()->rowCount(), 1);
}

TEST_F(ProjectListTest, AnOverwrittenRouteStaysWhenTheParametersAreCancelled) {
    ProjectListScopedInt dialog(g_UserGlobalSettings.DispRouteParDlg, 1);
    CBranch* machine = plant.AddMachine(QStringLiteral("Fan F2"));
    // Bears the same name as the machine, which the prompt proposes, so accepting the proposal
    // runs into the overwrite question.
    FakeRoute* old = Fake().Add(QStringLiteral("Fan F2"));
    old->measured = true;
    List()->Refill();
    QString question;
    {
        // The steps answer the modal windows in the order they open: name prompt, overwrite
        // question, route parameters. The inner block ends this driver before the second one below
        // is made.
        modaltest::ModalSteps steps({[&](QWidget* prompt) { AnswerPrompt(prompt, QString()); },
                                     [&](QWidget* box) { AnswerBox(box, QMessageBox::Yes, &question); },
                                     [&](QWidget* params) {
                                         ASSERT_TRUE(dynamic_cast<CInstrumentRefValuesDlg*>(params));
                                         modaltest::Item<QPushButton>(params, IDCANCEL)->click();
                                     }});
        EXPECT_FALSE(DropTreeItems({machine}));
        // All three windows must have appeared. Otherwise a drop refused at the start would also
        // return false and leave the old route in place.
        EXPECT_EQ(steps.done, 3u);
    }
    EXPECT_EQ(question, QStringLiteral("Overwrite route 'Fan F2'?"));
    ASSERT_EQ(Fake().projects.size(), 1u);
    // Compares the object and not the name, as a replacement would also be called Fan F2. The Yes
    // to the overwrite question must not remove the old route before the parameters are accepted.
    EXPECT_EQ(Fake().projects.front().get(), old);

    // With OK the new route takes the old one's place and is marked as confirmed.
    modaltest::ModalSteps steps(
        {[&](QWidget* prompt) { AnswerPrompt(prompt, QString()); },
         [&](QWidget* box) { AnswerBox(box, QMessageBox::Yes); },
         [&](QWidget* params) { modaltest::Item<QPushButton>(params, IDOK)->click(); }});
    // A replacement keeps the count at 1, so DropTreeItems gives false although the drop worked;
    // the second condition lets that pass. The real proof is the changed pointer and the mark
    // below.
    ASSERT_TRUE(DropTreeItems({machine}) || Fake().projects.size() == 1);
    ASSERT_EQ(Names(), QStringList({"Fan F2"}));
    auto* made = static_cast<CInstrumentRoute*>(Fake().projects.front().get());
    // Both sides are cast to the common base so that the same kind of address is compared. The old
    // pointer is not followed here, since its route has left the list.
    EXPECT_NE(static_cast<CInstrumentProject*>(made), static_cast<CInstrumentProject*>(old));
    EXPECT_TRUE(made->overwriteConfirmed);
}

TEST_F(ProjectListTest, ARouteConfirmedOnTheDropIsSentWithoutTheInstrumentsQuestion) {
    Fake().Add(QStringLiteral("Confirmed"))->overwriteConfirmed = true;
    Fake().Add(QStringLiteral("Unconfirmed"));
    // Both names are on the instrument, so the mark on the first route is the sole difference
    // between the two that bears on the question.
    Fake().onInstrument = {QStringLiteral("Confirmed"), QStringLiteral("Unconfirmed")};
    List()->Refill();
    Select({0, 1});
    QString asked;
    QString sent;
    // Two boxes are expected: the question about the unmarked route, answered No, and the closing
    // report. A question about the marked route would come first and show up in the text checked
    // below.
    modaltest::ModalSteps steps({[&](QWidget* box) { AnswerBox(box, QMessageBox::No, &asked); },
                                 [&](QWidget* box) { AnswerBox(box, QMessageBox::Ok, &sent); }});
    List()->SendSelectedRoutes();
    EXPECT_EQ(asked, QStringLiteral("Overwrite route 'Unconfirmed'?"));
    EXPECT_EQ(Fake().sent, QStringList({"Confirmed"}));
    EXPECT_EQ(sent, QStringLiteral("Following routes were sent to instrument\r\nConfirmed"));
}

TEST_F(ProjectListTest, ASingleRouteInstrumentSendsOneRouteOnly) {
    Fake().single = true;
    Fake().Add(QStringLiteral("R1"));
    Fake().Add(QStringLiteral("Analyser"), PROJECT_ANALYSER);
    Fake().Add(QStringLiteral("R2"));
    List()->Refill();

    // A route and an analyser project are selected together. The analyser neither counts towards
    // the limit of one route nor is sent, so the list gets as far as the erase warning and sends
    // R1.
    Select({0, 1});
    QString warning;
    QString done;
    {
        modaltest::ModalSteps steps({[&](QWidget* box) { AnswerBox(box, QMessageBox::Yes, &warning); },
                                     [&](QWidget* box) { AnswerBox(box, QMessageBox::Ok, &done); }});
        List()->SendSelectedRoutes();
    }
    EXPECT_EQ(warning, QStringLiteral("Instrument memory will be erased! Continue?"));
    EXPECT_EQ(Fake().sent, QStringList({"R1"}));
    EXPECT_EQ(done, QStringLiteral("The route was sent to instrument"));

    // Two routes now, so the error comes in place of the erase warning. The sent list still holds
    // just the R1 of the first run, which shows that nothing more went out.
    Select({0, 2});
    QString error;
    modaltest::ModalSteps steps({[&](QWidget* box) { AnswerBox(box, QMessageBox::Ok, &error); }});
    List()->SendSelectedRoutes();
    EXPECT_EQ(error, QStringLiteral("Only one route can be selected!"));
    EXPECT_EQ(Fake().sent, QStringList({"R1"}));
}

TEST_F(ProjectListTest, TheDateHeadingSortsNewestFirstThenOldestFirst) {
    Fake().Add(QStringLiteral("Middle"))->time = 45000;
    Fake().Add(QStringLiteral("Old"))->time = 44000;
    Fake().Add(QStringLiteral("New"))->time = 46000;
    // Has the same time as Old, which makes the order of equal times visible. Sorted upwards they
    // keep the order they were added in; sorted downwards the whole list is the exact reverse, so
    // this one comes before Old.
    Fake().Add(QStringLiteral("Also old"))->time = 44000;
    List()->Refill();
    QHeaderView* header = List()->horizontalHeader();
    const auto click = [&] {
        // Five pixels inside the left edge of the section. The position is looked up again for
        // each click, in case the columns have moved.
        const int x = header->sectionViewportPosition(CProjectList::kColDate) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    click();
    EXPECT_EQ(Names(), QStringList({"New", "Middle", "Also old", "Old"}));
    click();
    EXPECT_EQ(Names(), QStringList({"Old", "Also old", "Middle", "New"}));
    click();
    EXPECT_EQ(Names(), QStringList({"New", "Middle", "Also old", "Old"}));
    // The model has to follow the sorted projects: row 0 shows the newest one and not the first
    // one added.
    EXPECT_EQ(List()->GetModel()->ProjectAt(0)->GetName(), QStringLiteral("New"));
}

TEST_F(ProjectListTest, TheDeleteKeyRemovesWithoutAQuestionOrTheInstrument) {
    Fake().Add(QStringLiteral("A"));
    Fake().Add(QStringLiteral("B"));
    Fake().Add(QStringLiteral("C"));
    List()->Refill();
    // First and last row: removing row 0 moves C from index 2 to index 1, so a loop that deleted
    // by stale indexes from the front would miss it.
    Select({0, 2});
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(Names(), QStringList({"B"}));
    // The key takes projects out of the list alone; the instrument's own removal is not called,
    // and no modal driver is set up because no question may appear.
    EXPECT_EQ(Fake().removeCalls, 0);
    EXPECT_EQ(List()->GetModel()->rowCount(), 1);
}

TEST_F(ProjectListTest, OneFocusedProjectShowsItsContentAndTwoTheEmptyPane) {
    auto route = std::make_unique<ContentRoute>(&Fake(), QStringLiteral("With content"));
    Fake().projects.push_back(std::move(route));
    Fake().Add(QStringLiteral("Other"));
    List()->Refill();
    CProjectsWnd* projects = wnd->GetProjectsWnd();
    // Selecting the row is what makes the list create the content window and hand it to the pane.
    // The test does not call CreateContentWindow itself.
    Select({0});
    IProjectContentWindow* content = Fake().projects.front()->GetContentWindow();
    ASSERT_TRUE(content);
    EXPECT_TRUE(projects->IsShowing(content));
    EXPECT_TRUE(dynamic_cast<QWidget*>(content)->isVisible());
    // With two rows selected there is no single content to show, so the pane must let go of the
    // first window and not leave it standing.
    Select({0, 1});
    EXPECT_EQ(projects->GetShownContentWindow(), nullptr);
    EXPECT_TRUE(projects->GetEmptyContentWnd()->isVisible());
}

TEST_F(ProjectListTest, RowsColumnsAndIconsAreDrawnAsTheListSays) {
    const struct {
        const char* name;
        int status;
        bool measured;
    } rows[] = {
        {"Alpha", 1, true}, {"Beta", 4, true}, {"Gamma", 5, false}, {"Delta", 3, true}, {"Eta", 2, true}};
    for (const auto& r : rows) {
        FakeRoute* route = Fake().Add(QString::fromLatin1(r.name));
        route->SetStatus(r.status);
        route->measured = r.measured;
        SYSTEMTIME st{};
        st.wYear = 2026;
        st.wMonth = 11;
        st.wDay = 28;
        st.wHour = 23;
        st.wMinute = 58;
        // The status is added as milliseconds, which gives each row a time of its own within the
        // same second.
        route->time = SystemTimeToMs(st) + r.status;
    }
    // The window as large as a 1024 x 768 screen gives it.
    area.resize(1024, 768);
    wnd->showMaximized();
    List()->Refill();
    // Row 3 is the selected one, so the highlight is looked for there while rows 0, 1 and 2 keep
    // their plain background and text colours for the later checks.
    Select({3});
    List()->setFocus();
    QCoreApplication::processEvents();

    // Every heading and every text is whole in its column, at the list's font; the name column
    // takes the rest of the width.
    const QFontMetrics metrics(List()->font());
    const QHeaderView* header = List()->horizontalHeader();
    for (int column = 0; column < 4; ++column) {
        const QString title = List()->GetModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(List()->columnWidth(column), header->sectionSizeHint(column)) << title.toStdString();
        for (int row = 0; row < List()->GetModel()->rowCount(); ++row) {
            const QString text = List()->GetModel()->index(row, column).data().toString();
            // Two pixels before the text and one after it: a text 50 pixels wide needs a column of
            // at least 53.
            EXPECT_GE(List()->columnWidth(column), 2 + metrics.horizontalAdvance(text) + 1)
                << title.toStdString() << " " << text.toStdString();
        }
    }
    // The rows above are all routes, so the loop before this one sees a single type name. The type
    // column must have room for the other names too.
    for (const QString& text :
         {g_strInstr.Route, g_strInstr.OffRoute, g_strInstr.Runup, g_strInstr.Balancer, g_strInstr.Recorder})
        EXPECT_GE(List()->columnWidth(CProjectList::kColType), 2 + metrics.horizontalAdvance(text) + 1)
            << text.toStdString();
    int sum = 0;
    for (int c = 0; c < 4; ++c)
        sum += List()->columnWidth(c);
    // The columns together leave exactly four pixels of the viewport free: at a width of 800 they
    // add up to 796.
    EXPECT_EQ(sum, List()->viewport()->width() - 4);

    // The viewport is grabbed, not the whole list, because visualRect gives viewport coordinates.
    // With the headings in the picture every spot would be off by their height.
    const QImage picture = List()->viewport()->grab().toImage();
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/project-list.png"));
    const auto cell = [&](int row, int column) {
        return List()->visualRect(List()->GetModel()->index(row, column));
    };
    // Takes a point in widget units to a pixel of the picture: at a ratio of 2 the point (20, 10)
    // is pixel (40, 20).
    const auto at = [&](QPoint p) { return picture.pixelColor(p * picture.devicePixelRatio()); };
    // Backgrounds: a spot of the name cell to the right of the short names.
    const auto free = [&](int row) {
        const QRect r = cell(row, 0);
        return QPoint(r.center().x(), r.bottom() - 1);
    };
    // Row 0 is light yellow and row 1 white; the selected row 3 has the palette's highlight in
    // place of either.
    EXPECT_EQ(at(free(0)), g_FixedGdiSet.clrLightYellow);
    EXPECT_EQ(at(free(1)), g_FixedGdiSet.clrWhite);
    EXPECT_EQ(at(free(3)), List()->palette().color(QPalette::Highlight));
    // The status icons, one colour each, at the centre of the status cell.
    QSet<QRgb> colours;
    for (int row = 0; row < 5; ++row) {
        const QRect r = cell(row, CProjectList::kColStatus);
        const QImage icon = CProjectList::StatusIcon(rows[row].status).toImage();
        const QColor want = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        // The + 1 evens out two roundings. Over 16 pixels QRect::center gives offset 7, while 16 /
        // 2 in the icon gives 8.
        EXPECT_EQ(at(QPoint(r.center().x() + 1, r.center().y() + 1)), want) << row;
        colours.insert(want.rgb());
    }
    // Five statuses give four colours, so exactly two of the icons share the colour at their
    // centre.
    EXPECT_EQ(colours.size(), 4);
    // The route without data is written in the no-data colour, the others in the text colour:
    // the darkest pixel of the glyphs (anti-aliasing leaves the stems' cores at the pen's colour).
    const auto darkest = [&](int row) {
        const QRect r = cell(row, 0);
        const int textWidth = metrics.horizontalAdvance(List()->GetModel()->ProjectAt(row)->GetName());
        QColor found = Qt::white;
        // Scans just the width of the name, from the two-pixel margin on, and keeps the pixel of
        // least lightness. Starting from white means a cell without any text would come out white
        // and fail the checks.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 2; x <= r.left() + 2 + textWidth; ++x)
                if (const QColor c = at(QPoint(x, y)); c.lightness() < found.lightness())
                    found = c;
        return found;
    };
    const QColor gray = darkest(2);
    EXPECT_NEAR(gray.red(), g_FixedGdiSet.clrGray128.red(), 10);
    EXPECT_NEAR(gray.green(), g_FixedGdiSet.clrGray128.green(), 10);
    EXPECT_NEAR(gray.blue(), g_FixedGdiSet.clrGray128.blue(), 10);
    EXPECT_LT(darkest(1).lightness(), 60);
    EXPECT_LT(darkest(0).lightness(), 60);
}

// A name longer than the rest of the width leaves its column as wide as the name needs: the list
// scrolls sideways instead of cutting it. With room to spare the name column takes the rest.
TEST_F(ProjectListTest, TheNameColumnKeepsTheLongestNameWhole) {
    const QString longest = QStringLiteral("Pump station weekly");
    Fake().Add(longest)->SetStatus(5);
    Fake().Add(QStringLiteral("Beta"))->SetStatus(1);
    const QFontMetrics metrics(List()->font());
    // The same allowance as in the test above, two pixels before and one after the text.
    const int need = 2 + metrics.horizontalAdvance(longest) + 1;
    for (int width : {900, 600, 450}) {
        SCOPED_TRACE(width);
        wnd->resize(width, 400);
        List()->Refill();
        QCoreApplication::processEvents();
        EXPECT_GE(List()->columnWidth(CProjectList::kColName), need);
        int sum = 0;
        for (int column = 0; column < 4; ++column)
            sum += List()->columnWidth(column);
        // At least, not exactly: a column held at the width of its name may push the sum beyond
        // the viewport.
        EXPECT_GE(sum, List()->viewport()->width() - 4);
        // Columns wider than the list are reached by scrolling.
        EXPECT_EQ(List()->horizontalScrollBar()->maximum() > 0, sum > List()->viewport()->width());
        QDir().mkpath(ORVEX_ARTEFACT_DIR);
        wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/project-list-long-name-%1.png").arg(width));
    }
}

TEST_F(ProjectListTest, ARouteDropMakesTheNewRoutesFirstAndThenAsksAboutTheExistingName) {
    ProjectListScopedInt noDialog(g_UserGlobalSettings.DispRouteParDlg, 0);
    // The ids used in the payload are read later, inside the drop, when both routes have been
    // stored.
    CRoute* alpha = CreateNewRoute(&plant.Db(), QStringLiteral("Alpha")).release();
    CRoute* beta = CreateNewRoute(&plant.Db(), QStringLiteral("Beta")).release();
    ASSERT_TRUE(plant.Db().StoreRoute(alpha));
    ASSERT_TRUE(plant.Db().StoreRoute(beta));
    FakeRoute* old = Fake().Add(QStringLiteral("Beta"));
    List()->Refill();
    const auto drop = [&] {
        IdListPayload payload;
        payload.window = platform::ui::HandleOf(&tree).value();
        // Beta, whose name is taken, is put first. That Alpha is nevertheless in the list when the
        // question comes shows that the order of work is not the order of the payload.
        payload.ids = {beta->GetDbId(), alpha->GetDbId()};
        QMimeData data;
        EXPECT_TRUE(SetDragPayload(data, QStringLiteral("Route"), EncodeRoute(payload)));
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(List()->viewport(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(List()->viewport(), &dropped);
    };
    QStringList namesWhenAsked;
    QString question;
    {
        modaltest::ModalSteps steps({[&](QWidget* box) {
            // Taken while the box is still open, which catches the state between adding the new
            // routes and dealing with the existing name.
            namesWhenAsked = Names();
            AnswerBox(box, QMessageBox::No, &question);
        }});
        drop();
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(question, QStringLiteral("Overwrite route 'Beta'?"));
    EXPECT_EQ(namesWhenAsked, QStringList({"Beta", "Alpha"}));
    EXPECT_EQ(Names(), QStringList({"Beta", "Alpha"}));
    EXPECT_EQ(Fake().projects.front().get(), old);
    // The first dropped route's row is selected.
    ASSERT_EQ(List()->GetSelectedProjects().size(), 1u);
    // The selection goes by the first id of the payload, so Beta is selected although its
    // replacement was declined and Alpha is the route that was added.
    EXPECT_EQ(List()->GetSelectedProjects().front()->GetName(), QStringLiteral("Beta"));

    // Yes replaces it; a route made so is asked about on the instrument when sent.
    Fake().projects.pop_back();
    // Alpha was just taken off the end, so the second drop starts from the old Beta alone, as the
    // first did.
    List()->Refill();
    modaltest::ModalSteps steps({[&](QWidget* box) { AnswerBox(box, QMessageBox::Yes); }});
    drop();
    // Alpha is appended first, giving Beta, Alpha; then the old Beta goes and the new one is added
    // at the end, giving Alpha, Beta.
    ASSERT_EQ(Names(), QStringList({"Alpha", "Beta"}));
    auto* made = static_cast<CInstrumentRoute*>(Fake().projects.back().get());
    EXPECT_NE(static_cast<CInstrumentProject*>(made), static_cast<CInstrumentProject*>(old));
    EXPECT_FALSE(made->overwriteConfirmed);
}
