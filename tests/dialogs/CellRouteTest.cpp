// The data cell dialog's route page, driven through its rows by label: the common values it
// shows, what OK writes into the cells' rows (read back after reopening), the removal from the
// routes on the GUI thread, and the template's route part.
#include "CellSaveTestSupport.h"
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "core/DateTimeText.h"
#include "dialogs/cell/DataCellRoute.h"
#include "model/cells/CellSubType.h"
#include "tests/controls/PropertyGridTestSupport.h"

namespace {

using namespace celldlg_test;
using namespace cellsave_test;

// A cell's route columns as read back.
struct RouteCols {
    // As the tests show, interval types 1, 2 and 3 are day, week and month, the interval is the
    // count of them, route 1 is yes and 2 is no, and entry 3 is yes and 2 is no. An entry of 0
    // also occurs and differs from 2 when cells are compared.
    int32_t intervalType, interval, toRoute, entry;
    // The defaulted comparison allows whole vectors of route columns to be compared in one
    // assertion; the stream operator below makes their values readable in a failure.
    friend bool operator==(const RouteCols&, const RouteCols&) = default;
};

std::ostream& operator<<(std::ostream& os, const RouteCols& r) {
    return os << "{" << r.intervalType << ", " << r.interval << ", " << r.toRoute << ", " << r.entry << "}";
}

// The database window, which also reads the cell's transfer value as the cell leaves the routes.
class RouteHost : public CellDlgHost {
public:
    using CellDlgHost::CellDlgHost;
    void RemoveFromRoutes(I_DB_TreeItem* item) override {
        // The value is read before the call is passed on, so the record shows what the cell held
        // when its removal was requested.
        toRouteAtRemoval.push_back(static_cast<CDataCell*>(item)->GetToRoute());
        CellDlgHost::RemoveFromRoutes(item);
    }
    std::vector<int32_t> toRouteAtRemoval;
};

class CellRoute : public CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        auto routeHost = std::make_unique<RouteHost>(log);
        // The raw pointer is taken before ownership moves to host. It gives access to
        // toRouteAtRemoval, which the base type does not have, and is valid as long as host keeps
        // this object.
        routes = routeHost.get();
        host = std::move(routeHost);
        RegisterCellDlgPage(CellPageKind::Route, CreateCellRoutePage);
    }
    // A stored cell of the type under P2 with its route columns.
    CDataCell* Cell(int32_t type, const QString& name, RouteCols r) {
        CDataCell* cell = AddCell(P2(), type, name);
        cell->SetIntervalType(r.intervalType);
        cell->SetInterval(r.interval);
        cell->SetToRoute(r.toRoute);
        cell->SetRouteEntry(r.entry);
        // The cell is stored after its four columns are set, so that a later reopening finds them
        // in the file.
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    static CDataCellRoute* Page(CDataCellDlg& dlg) {
        return dynamic_cast<CDataCellRoute*>(dlg.GetPage(CellPageKind::Route));
    }
    // The texts of a row's editors; empty when the row is absent.
    static QStringList RowTexts(CDataCellRoute* page, const QString& label) {
        QStringList texts;
        const int row = page->GetPropList()->FindRow(label);
        if (row < 0)
            return texts;
        // A row can have several editors: the interval row gives two texts, first the count and
        // then the type. Editors that are neither a combo nor an edit field add nothing, so
        // positions count text editors only.
        for (CProp* editor : page->GetPropList()->Rows()[size_t(row)]->editors) {
            if (auto* combo = dynamic_cast<CPropCombo*>(editor))
                texts << *combo->m_pValue;
            else if (auto* edit = dynamic_cast<CPropEdit*>(editor))
                texts << *edit->m_pValue;
        }
        return texts;
    }
    // Opens the row's editor in the column and picks the choice (a pick list) or types the
    // text and presses Enter (the count).
    static void Edit(CDataCellDlg& dlg, const QString& label, int column, const QString& text) {
        CDataCellRoute* page = Page(dlg);
        // The route page has to be the selected tab before its list can be clicked; the events are
        // processed in between so that the layout is done.
        dlg.GetTabs()->SelectPageByWindow(page);
        gridtest::Settle();
        CPropLB* list = page->GetPropList();
        const int row = list->FindRow(label);
        ASSERT_GE(row, 0) << label.toStdString();
        gridtest::ClickCell(list, row, column);
        gridtest::Settle();
        auto* combo = gridtest::OpenEditor<CFloatingCombo>(list);
        ASSERT_NE(combo, nullptr) << label.toStdString();
        const int index = combo->findText(text);
        if (!combo->isEditable()) {
            ASSERT_GE(index, 0) << text.toStdString();
            // setCurrentIndex alone does not emit activated, which Qt reserves for a choice by the
            // user. It is emitted by hand so that the grid sees a pick.
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        } else {
            // The editable count field accepts texts outside its list, so a negative index is no
            // error here. Enter is what commits the typed text.
            combo->setEditText(text);
            QTest::keyClick(combo, Qt::Key_Return);
        }
        gridtest::Settle();
    }
    // The pixels of text in a cell of the list, as painted.
    static int InkInCell(CPropLB* list, int row, int column) {
        const QImage image = gridtest::GrabViewport(list);
        const platform::ui::RECT r = gridtest::Cell(list, row, column);
        int ink = 0;
        // The outermost pixels are skipped, one at the top and bottom and two at the sides, so
        // that grid lines at the cell's edge do not count as text. Of the rest, those with a
        // lightness below 170 on the scale of 0 to 255 are counted.
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (image.pixelColor(x, y).lightness() < 170)
                    ++ink;
        return ink;
    }
    std::vector<RouteCols> ReadBack(const std::vector<int32_t>& ids) {
        // Reopening makes the values come from the file and not from cells in memory. Callers
        // collect the ids and destroy the dialog beforehand, since it works on cells of the
        // database that is being closed.
        Reopen();
        std::vector<RouteCols> out;
        for (int32_t id : ids) {
            CDataCell* c = m_Db->FindCell(id);
            // A cell that is not found gives a row of -9, which no test expects, so it shows up as
            // a difference instead of a crash.
            out.push_back(
                c ? RouteCols{c->GetIntervalType(), c->GetInterval(), c->GetToRoute(), c->GetRouteEntry()}
                  : RouteCols{-9, -9, -9, -9});
        }
        return out;
    }
    static std::vector<int32_t> Ids(const std::vector<CDataCell*>& cells) {
        std::vector<int32_t> ids;
        for (CDataCell* c : cells)
            ids.push_back(c->GetId());
        return ids;
    }

    RouteHost* routes = nullptr;
    PumpingRunner runner;
    RecordingPages pages{log, {CellPageKind::Route}};
};

TEST_F(CellRoute, DifferentCountsShowVariousAndOkKeepsThemWhileWritingTheType) {
    // The counts are 7, 7 and 14 while the type is 1 in all three. The count therefore reads as
    // various and the type as "Day", both within the same row.
    const std::vector<CDataCell*> cells = {Cell(1, "A", {1, 7, 1, 2}), Cell(1, "B", {1, 7, 1, 2}),
                                           Cell(1, "C", {1, 14, 1, 2})};
    auto dlg = Show(cells);
    CDataCellRoute* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(RowTexts(page, "Interval"), QStringList({"< Various >", "Day"}));
    EXPECT_EQ(RowTexts(page, "Transfer to Route"), QStringList({"Yes"}));
    EXPECT_EQ(RowTexts(page, "Manual Entry"), QStringList({"No"}));
    // Several cells: no last reading.
    EXPECT_EQ(page->GetPropList()->FindRow("Last Reading Time"), -1);
    dlg->GetTabs()->SelectPageByWindow(page);
    gridtest::Settle();
    graphwnd_test::SaveArtefact(dlg->grab().toImage(), QStringLiteral("cell-route-three-cells.png"));
    // The interval row paints both its editors' texts; no fourth row is painted.
    CPropLB* list = page->GetPropList();
    EXPECT_GT(InkInCell(list, 1, 1), 0);
    EXPECT_GT(InkInCell(list, 1, 2), 0);
    EXPECT_EQ(list->GetRowCount(), 3);
    const std::vector<int32_t> ids = Ids(cells);
    PressOk(*dlg);
    dlg.reset();
    // The 14 of the third cell must survive OK: a count that reads "< Various >" is not written.
    EXPECT_EQ(ReadBack(ids), (std::vector<RouteCols>{{1, 7, 1, 2}, {1, 7, 1, 2}, {1, 14, 1, 2}}));
}

TEST_F(CellRoute, CountsOutOfRangeBecomeNoneAndWriteZero) {
    // Numbers outside the range are not pulled to a limit, as some values on the parameters page
    // are: 2000000 becomes none and is stored as 0, while exactly 1000000 is accepted and shown
    // with separators. Typing "< Various >" also gives none, so it cannot be used to return to the
    // cells' own counts.
    const struct {
        const char* typed;
        const char* shown;
        int32_t stored;
    } cases[] = {{"0", "< None >", 0},          {"2000000", "< None >", 0}, {"-3", "< None >", 0},
                 {"abc", "< None >", 0},        {"14", "14", 14},           {"1000000", "1,000,000", 1000000},
                 {"< Various >", "< None >", 0}};
    for (const auto& c : cases) {
        // The two cells start with 5 and 6, so the row first reads various. The edit must then put
        // one count into both.
        CDataCell* cell = Cell(4, QStringLiteral("D%1").arg(c.typed), {2, 5, 1, 2});
        CDataCell* other = Cell(4, QStringLiteral("E%1").arg(c.typed), {2, 6, 1, 2});
        const std::vector<int32_t> ids = {cell->GetId(), other->GetId()};
        auto dlg = Show({cell, other});
        Edit(*dlg, "Interval", 1, QString::fromUtf8(c.typed));
        EXPECT_EQ(RowTexts(Page(*dlg), "Interval").value(0), QString::fromUtf8(c.shown)) << c.typed;
        PressOk(*dlg);
        dlg.reset();
        EXPECT_EQ(ReadBack(ids), (std::vector<RouteCols>{{2, c.stored, 1, 2}, {2, c.stored, 1, 2}}))
            << c.typed;
    }
}

TEST_F(CellRoute, ACellThatCannotBeOnARouteGivesNoRowsAndChangesNothing) {
    CDataCell* overall = Cell(1, "O", {3, 2, 2, 3});
    // A single cell of type 32 in the selection removes the rows for the other cell as well, and
    // OK then leaves both cells' columns as they were.
    CDataCell* file = Cell(32, "F", {2, 4, 1, 0});
    auto dlg = Show({overall, file});
    CDataCellRoute* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPropList()->GetRowCount(), 0);
    const std::vector<int32_t> ids = Ids({overall, file});
    PressOk(*dlg);
    dlg.reset();
    EXPECT_EQ(ReadBack(ids), (std::vector<RouteCols>{{3, 2, 2, 3}, {2, 4, 1, 0}}));
}

TEST_F(CellRoute, NoTakesACellOffTheRoutesOnTheGuiThreadBeforeTheValueIsWritten) {
    // One cell is on the routes (1) and the other is off (2), so the row reads various and
    // choosing "No" is a real change for just the first.
    CDataCell* onRoute = Cell(1, "R", {1, 7, 1, 2});
    CDataCell* offRoute = Cell(1, "S", {1, 7, 2, 2});
    const std::vector<int32_t> ids = Ids({onRoute, offRoute});
    {
        auto dlg = Show({onRoute, offRoute});
        EXPECT_EQ(RowTexts(Page(*dlg), "Transfer to Route"), QStringList({"< Various >"}));
        Edit(*dlg, "Transfer to Route", 1, "No");
        PressOk(*dlg);
        // Only the cell that was on the route is removed, while it still reads 1.
        ASSERT_EQ(host->removedFromRoutes.size(), 1u);
        EXPECT_EQ(host->removedFromRoutes.front(), onRoute);
        EXPECT_EQ(host->removedOnGuiThread, std::vector<bool>{true});
        // The recorded 1 proves the order: the host is asked for the removal while the cell still
        // has its old value, and 2 is written afterwards.
        EXPECT_EQ(routes->toRouteAtRemoval, std::vector<int32_t>{1});
    }
    EXPECT_EQ(ReadBack(ids), (std::vector<RouteCols>{{1, 7, 2, 2}, {1, 7, 2, 2}}));

    // Yes puts nothing on a route.
    host->removedFromRoutes.clear();
    // The log and the list of removals are emptied, so that the checks below see just what the
    // second dialog did.
    log->Clear();
    {
        // The cell is looked up by its id again, because ReadBack has reopened the database since
        // the first dialog.
        auto dlg = Show({m_Db->FindCell(ids[0])});
        Edit(*dlg, "Transfer to Route", 1, "Yes");
        PressOk(*dlg);
    }
    EXPECT_TRUE(host->removedFromRoutes.empty());
    EXPECT_EQ(log->Count("AddCellsToMatchingRoutes"), 0u);
    EXPECT_EQ(ReadBack({ids[0]}), (std::vector<RouteCols>{{1, 7, 1, 2}}));
}

TEST_F(CellRoute, ManualEntryVariousKeepsEachAndYesOrNoWriteThreeOrTwo) {
    // Left as shown, the cells keep 3 and 0. "No" writes 2 to both, so an entry of 0 is changed as
    // well; "Yes" writes 3 to both.
    const struct {
        const char* choice; // null: left as shown
        int32_t first, second;
    } cases[] = {{nullptr, 3, 0}, {"Yes", 3, 3}, {"No", 2, 2}};
    for (const auto& c : cases) {
        CDataCell* a = Cell(1, "M1", {1, 7, 1, 3});
        CDataCell* b = Cell(4, "M2", {1, 7, 1, 0});
        const std::vector<int32_t> ids = Ids({a, b});
        auto dlg = Show({a, b});
        EXPECT_EQ(RowTexts(Page(*dlg), "Manual Entry"), QStringList({"< Various >"}));
        if (c.choice)
            Edit(*dlg, "Manual Entry", 1, QString::fromLatin1(c.choice));
        PressOk(*dlg);
        dlg.reset();
        const std::vector<RouteCols> back = ReadBack(ids);
        EXPECT_EQ(back[0].entry, c.first) << (c.choice ? c.choice : "various");
        EXPECT_EQ(back[1].entry, c.second) << (c.choice ? c.choice : "various");
    }
    // A spectrum is not read by hand: no row.
    auto dlg = Show({Cell(7, "Sp", {1, 7, 1, 2})});
    EXPECT_EQ(Page(*dlg)->GetPropList()->FindRow("Manual Entry"), -1);
    EXPECT_GE(Page(*dlg)->GetPropList()->FindRow("Interval"), 0);
}

TEST_F(CellRoute, LastReadingOfOneCell) {
    CDataCell* never = Cell(1, "N", {1, 7, 1, 2});
    {
        auto dlg = Show({never});
        EXPECT_EQ(RowTexts(Page(*dlg), "Last Reading Time"), QStringList({"No reading"}));
    }
    CDataCell* measured = Cell(1, "Mm", {1, 7, 1, 2});
    GiveData(measured);
    {
        auto dlg = Show({measured});
        const QString shown = RowTexts(Page(*dlg), "Last Reading Time").value(0);
        EXPECT_EQ(shown, FormatFileTimeMs(SystemTimeToFileTimeValue(measured->GetLastMeasured())));
        // The expected text above is made from the same cell's value, so both sides could agree on
        // a wrong time. The year is an independent check.
        EXPECT_TRUE(shown.contains(QStringLiteral("2024"))) << shown.toStdString();
        dlg->GetTabs()->SelectPageByWindow(Page(*dlg));
        gridtest::Settle();
        graphwnd_test::SaveArtefact(dlg->grab().toImage(), QStringLiteral("cell-route-one-cell.png"));
        // The read-only time is painted, the empty third column of its row is not.
        CPropLB* list = Page(*dlg)->GetPropList();
        const int row = list->FindRow("Last Reading Time");
        EXPECT_GT(InkInCell(list, row, 1), 0);
        EXPECT_EQ(InkInCell(list, row, 2), 0);
    }
}

TEST_F(CellRoute, TheTemplatesRoutePartIsShownAndWritten) {
    CDataCell* a = Cell(1, "T1", {2, 7, 1, 2});
    CDataCell* b = Cell(1, "T2", {3, 14, 1, 2});
    const std::vector<int32_t> ids = Ids({a, b});
    {
        auto dlg = Show({a, b});
        CDataCellRoute* page = Page(*dlg);
        // The record is set so that each field has a visible effect: type 0 reads as various, 30
        // replaces the differing counts 7 and 14, and 2 and 3 turn into "No" and "Yes".
        XmlSubtypePar set;
        set.Route->IntType = 0;
        set.Route->IntSize = 30;
        set.Route->ToRoute = 2;
        set.Route->Entry = 3;
        // ReadTemplate is overloaded. The cast selects the version of the dialog's page interface,
        // which takes the whole record; the versions with a route pointer are called below and
        // return false for null.
        static_cast<ICellDlgPage*>(page)->ReadTemplate(set);
        EXPECT_EQ(RowTexts(page, "Interval"), QStringList({"30", "< Various >"}));
        EXPECT_EQ(RowTexts(page, "Transfer to Route"), QStringList({"No"}));
        EXPECT_EQ(RowTexts(page, "Manual Entry"), QStringList({"Yes"}));
        EXPECT_FALSE(page->ReadTemplate(static_cast<XmlRoutePar*>(nullptr)));
        EXPECT_FALSE(page->WriteTemplate(static_cast<XmlRoutePar*>(nullptr)));

        // Written back: the type that reads various keeps the record's default.
        XmlSubtypePar out;
        static_cast<ICellDlgPage*>(page)->WriteTemplate(out);
        EXPECT_EQ(out.Route->IntType, 1);
        EXPECT_EQ(out.Route->IntSize, 30);
        EXPECT_EQ(out.Route->ToRoute, 2);
        EXPECT_EQ(out.Route->Entry, 3);
        PressOk(*dlg);
    }
    // The cells keep their own types 2 and 3, which read as various, and both take count 30, route
    // 2 and entry 3 from the template.
    EXPECT_EQ(ReadBack(ids), (std::vector<RouteCols>{{2, 30, 2, 3}, {3, 30, 2, 3}}));
}

// Cancel on the page ends the whole dialog and nothing is written.
TEST_F(CellRoute, CancelOnThePageEndsTheDialogWithoutSaving) {
    CDataCell* cell = Cell(1, "X", {1, 7, 1, 2});
    const int32_t id = cell->GetId();
    auto dlg = Show({cell});
    // The edit is made and checked on the page first; otherwise an unchanged cell at the end would
    // prove nothing about cancelling.
    Edit(*dlg, "Interval", 1, "30");
    EXPECT_EQ(RowTexts(Page(*dlg), "Interval").value(0), QStringLiteral("30"));
    Page(*dlg)->reject();
    // Pending events are processed before the dialog's state is checked.
    QApplication::processEvents();
    EXPECT_EQ(dlg->result(), platform::ui::IDCANCEL);
    EXPECT_FALSE(dlg->isVisible());
    // No save run was started, which is checked apart from the stored values read at the end.
    EXPECT_EQ(runner.runs, 0);
    dlg.reset();
    EXPECT_EQ(ReadBack({id}), (std::vector<RouteCols>{{1, 7, 1, 2}}));
}

// The page's own conversions.
TEST(CellRouteTexts, ParseAndFormat) {
    // The value -1 stands for "leave each cell its own count" and comes from the various text or
    // an empty one. "< None >" and text that is no number give 0, which is a count to be written.
    // Separators are accepted, so "1,000" gives 1000.
    const struct {
        const char* text;
        int32_t count;
    } counts[] = {{"< Various >", -1}, {"", -1}, {"< None >", 0}, {"7", 7}, {"1,000", 1000}, {"x", 0}};
    for (const auto& c : counts)
        EXPECT_EQ(CDataCellRoute::ParseIntervalCount(QString::fromUtf8(c.text)), c.count) << c.text;
    EXPECT_EQ(CDataCellRoute::FormatIntervalCount(-1), QStringLiteral("< Various >"));
    EXPECT_EQ(CDataCellRoute::FormatIntervalCount(0), QStringLiteral("< None >"));
    // In the other direction only -1 gives the various text; another negative number such as -7
    // shows as none.
    EXPECT_EQ(CDataCellRoute::FormatIntervalCount(-7), QStringLiteral("< None >"));
    EXPECT_EQ(CDataCellRoute::FormatIntervalCount(12000), QStringLiteral("12,000"));
    // For the type, 0 means various and comes from that text or an empty one. An unknown word such
    // as "Year" gives 1, the same as "Day".
    const struct {
        const char* text;
        int32_t type;
    } types[] = {{"Day", 1}, {"Week", 2}, {"Month", 3}, {"< Various >", 0}, {"", 0}, {"Year", 1}};
    for (const auto& t : types)
        EXPECT_EQ(CDataCellRoute::ParseIntervalType(QString::fromUtf8(t.text)), t.type) << t.text;
}

} // namespace
