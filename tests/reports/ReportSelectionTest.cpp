// The report classes on a copy of the sample plant: their names and kinds, page titles, and
// which machines, points and cells each takes from a selection.
#include "ReportTestSupport.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrMenu.h"
#include "database/I_Db.h"
#include "graphs/GraphWndTestSupport.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellTypes.h"
#include "reports/HTMLReport.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace {

using reports_test::PlantTest;

class Host : public QWidget, public graphwnd_test::RecordingHost {
public:
    Host() { resize(900, 600); }
    void RefreshCellViews(CDataCell*) override {}
    bool FindSelectedCellForRecord(GraphParams*, int, CDataCell*& out) override {
        out = nullptr;
        return false;
    }
    void UpdateGraphsForSelection(int) override {}
    void UpdateRecordListForActiveGraph() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void GetViewToggles(bool& fast, bool& summary) override { fast = summary = false; }
};

class ReportSelectionTest : public PlantTest {
protected:
    std::vector<I_TreeItem*> Items(std::initializer_list<I_TreeItem*> list) { return list; }
    // The names joined by "|", which a failure prints readably.
    static std::string Names(const auto& items) {
        QStringList names;
        for (const auto* item : items)
            names << (item ? item->GetName() : QStringLiteral("<null>"));
        return names.join(QLatin1Char('|')).toStdString();
    }
    static std::string Join(const QStringList& names) { return names.join(QLatin1Char('|')).toStdString(); }
    // A new cell of the type under the parent, stored, without data.
    CDataCell* AddCell(int32_t type, I_DB_TreeItem* parent, const QString& name) {
        CDataCell* cell = CreateCellOfType(type, m_db.get(), parent);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        cell->SetName(name);
        EXPECT_TRUE(cell->InsertIntoDb());
        parent->InsertChildSorted(cell);
        return cell;
    }
};

TEST_F(ReportSelectionTest, EveryClassHasItsCatalogueNameAndKind) {
    struct Case {
        std::function<std::unique_ptr<HTMLReport>()> make;
        QString* key;
        int kind;
    };
    strHTML_Protocol& t = g_strHTML_Protocol;
    auto kindOf = [](HTMLReport* r) -> int {
        if (auto* x = dynamic_cast<CStructureReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CAlarmReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CBasicReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CDelvanReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CLastMeasMachReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CMachTemplateReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<COnlineConfigReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CPureDelvanReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CSpecPeakReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CStatisticReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<ChnMachineReport*>(r))
            return x->GetReportKind();
        if (auto* x = dynamic_cast<CSpecAnalysisReport*>(r))
            return x->GetReportKind();
        return -1; // the balancing report has no kind
    };
    const Case cases[] = {
        {[] { return std::make_unique<CStructureReport>(); }, &t.Report_Structure, 5},
        {[] { return std::make_unique<CAlarmReport>(); }, &t.Report_Alarm, 4},
        {[] { return std::make_unique<CBasicReport>(); }, &t.Report_Basic, 6},
        {[] { return std::make_unique<CBalancingReport>(); }, &t.Report_Balancing, -1},
        {[] { return std::make_unique<CDelvanReport>(); }, &t.FailureReport, 13},
        {[] { return std::make_unique<CLastMeasMachReport>(); }, &g_strMenu.Page_Rep_LastMeasMach, 14},
        {[] { return std::make_unique<CMachTemplateReport>(); }, &t.MachTemplateReport, 19},
        {[] { return std::make_unique<COnlineConfigReport>(); }, &t.Report_OnlineConf, 17},
        {[] { return std::make_unique<CPureDelvanReport>(); }, &t.Report_PureDelvan, 16},
        {[] { return std::make_unique<CSpecPeakReport>(); }, &t.Report_SpecPeak, 15},
        {[] { return std::make_unique<CStatisticReport>(); }, &t.Stat_Statistics, 9},
        {[] { return std::make_unique<ChnMachineReport>(); }, &t.Report_Machine, 18},
        {[] { return std::make_unique<CSpecAnalysisReport>(); }, &g_strMenu.Page_Rep_Bands, 20},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HTMLReport> report = c.make();
        EXPECT_EQ(report->GetName(), *c.key);
        EXPECT_EQ(kindOf(report.get()), c.kind) << c.key->toStdString();
        QString html = QStringLiteral("kept");
        if (dynamic_cast<CStatisticReport*>(report.get())) {
            // Its heading lines come before it finds that nothing was chosen.
            EXPECT_FALSE(report->Generate(html));
            EXPECT_TRUE(html.startsWith(QStringLiteral("<div class=\"myH1\">") + *c.key));
        } else if (dynamic_cast<CMachTemplateReport*>(report.get())) {
            // Without machines there is no sheet to append.
            EXPECT_TRUE(report->Generate(html));
            EXPECT_EQ(html, QStringLiteral("kept"));
        } else if (!dynamic_cast<CStructureReport*>(report.get()) &&
                   !dynamic_cast<CSpecAnalysisReport*>(report.get()) &&
                   !dynamic_cast<CBalancingReport*>(report.get()) &&
                   !dynamic_cast<CPureDelvanReport*>(report.get())) {
            // The others have no body yet: nothing is appended (those with one are tested with it).
            EXPECT_FALSE(report->Generate(html)) << c.key->toStdString();
            EXPECT_EQ(html, QStringLiteral("kept"));
        }
        // A language file that replaces the text is what the report shows from then on.
        const QString saved = *c.key;
        *c.key = QStringLiteral("Übersicht ") + saved;
        EXPECT_EQ(report->GetName(), QStringLiteral("Übersicht ") + saved);
        *c.key = saved;
    }
    // The defaults the classes start from.
    const CBasicReport basic;
    EXPECT_EQ(basic.m_Settings.columns, (std::vector<int32_t>{0, 1, 3, 6, 2, 7}));
    EXPECT_EQ(basic.m_Settings.readings, 8);
    BasicReportSettings settings;
    settings.readings = 3;
    settings.columns = {0, 3};
    EXPECT_EQ(CBasicReport(settings).m_Settings.columns, settings.columns);
    EXPECT_EQ(CBasicReport(settings).m_Settings.readings, 3);
    const CLastMeasMachReport last;
    EXPECT_EQ(last.m_Start, -DBL_MAX);
    EXPECT_EQ(last.m_End, DBL_MAX);
    const CStatisticReport statistics(10.0, 20.0);
    EXPECT_EQ(statistics.m_Start, 10.0);
    EXPECT_EQ(statistics.m_End, 20.0);
    EXPECT_TRUE(CStatisticReport().IsAllValues());
}

TEST_F(ReportSelectionTest, TabTitleCountsThePagesOfTheName) {
    Host host;
    CGraphPane pane(&host, m_db.get(), &host);
    pane.setGeometry(host.rect());
    CGraphTabCtrl* tabs = pane.GetTabCtrl();
    const CAlarmReport alarm;
    EXPECT_EQ(alarm.GetTabTitle(tabs), QStringLiteral("Alarm Report"));
    for (const QString& title : {QStringLiteral("Alarm Report"), QStringLiteral("Alarm Report (2)")}) {
        CTab* page = tabs->CreateNewPage(false, 1);
        ASSERT_NE(page, nullptr);
        tabs->SetPageTitle(page, title);
    }
    EXPECT_EQ(alarm.GetTabTitle(tabs), QStringLiteral("Alarm Report (3)"));
    EXPECT_EQ(alarm.GetTabName(tabs), QStringLiteral("Alarm Report (3)"));
    EXPECT_EQ(CBasicReport().GetTabTitle(tabs), QStringLiteral("Basic Report"));
    EXPECT_EQ(alarm.GetTabTitle(nullptr), g_strCommon.None);
    EXPECT_EQ(g_strCommon.None, QStringLiteral("< None >"));
    EXPECT_EQ(FormatNumberedTitle(QStringLiteral("R"), 0), QStringLiteral("R"));
    EXPECT_EQ(FormatNumberedTitle(QStringLiteral("R"), 999), QStringLiteral("R (1,000)"));

    CMachTemplateReport machines;
    machines.m_Machines = {Branch({"Pump station", "Pump P1"}), Branch({"Pump station", "Pump P2"})};
    EXPECT_EQ(machines.GetTabTitle(), QStringLiteral("Pump P1 Pump P2"));
}

TEST_F(ReportSelectionTest, AlarmReportTakesEachMarkedMachineOnce) {
    I_DB_TreeItem* p1 = Item({"Pump station", "Pump P1"});
    I_DB_TreeItem* p2 = Item({"Pump station", "Pump P2"});
    I_DB_TreeItem* site = Item({"Pump station"});
    I_DB_TreeItem* a = Item({"Pump station", "Pump P1", "Motor NDE H"});
    I_DB_TreeItem* b = Item({"Pump station", "Pump P1", "Pump DE V"});
    ASSERT_TRUE(p1 && p2 && site && a && b);
    struct Case {
        const char* name;
        std::vector<I_TreeItem*> selection;
        QStringList machines;
    };
    const std::vector<Case> cases = {
        {"a machine and one of its cells", {p1, FirstCell(a)}, {"Pump P1"}},
        {"two points of one machine", {a, b}, {"Pump P1"}},
        {"a site", {site}, {"Pump P1", "Pump P2", "Gearbox G1"}},
        {"the plant", {Root()}, {"Pump P1", "Pump P2", "Gearbox G1", "Fan F1", "Compressor C1"}},
    };
    for (const Case& c : cases) {
        CAlarmReport report;
        report.SetItems(c.selection);
        EXPECT_EQ(Names(report.m_Machines), Join(c.machines)) << c.name;
        EXPECT_EQ(report.m_Selection, c.selection) << c.name;
        EXPECT_EQ(report.GetDatabase(), m_db.get());
    }
    p2->SetAuxIntC(0);
    CAlarmReport report;
    report.SetItems({site, p2});
    EXPECT_EQ(Names(report.m_Machines), "Pump P1|Gearbox G1");
    report.AddMachine(nullptr);
    EXPECT_EQ(report.m_Machines.size(), 2u);
}

TEST_F(ReportSelectionTest, BasicReportGroupsStaticCellsByMachineAndPoint) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P1", "Motor NDE H"});
    I_DB_TreeItem* site = Item({"Pump station"});
    ASSERT_TRUE(point && site);
    CDataCell* overall = FirstCell(point);
    ASSERT_NE(overall, nullptr);
    ASSERT_EQ(overall->GetName(), QStringLiteral("Overall velocity"));
    // An overall cell of another machine moved up to the site: outside every machine.
    CDataCell* loose = FirstCell(Item({"Pump station", "Pump P2", "Motor DE H"}));
    MoveUnder(loose, site);
    ASSERT_EQ(loose->GetMachine(), nullptr);

    CBasicReport report;
    report.SetItems({overall, overall, loose, point});
    ASSERT_EQ(report.m_Groups.size(), 2u);
    EXPECT_EQ(report.m_Groups[0].machine->GetName(), QStringLiteral("Pump P1"));
    ASSERT_EQ(report.m_Groups[0].points.size(), 1u);
    // The point's static cells: the overall value once, the spectrum and waveform left out.
    EXPECT_EQ(Names(report.m_Groups[0].points[0].cells), "Overall velocity");
    EXPECT_EQ(report.m_Groups[1].machine, nullptr);
    EXPECT_EQ(report.m_Groups[1].points[0].point, nullptr);
    EXPECT_EQ(report.m_Groups[1].points[0].cells, (std::vector<CDataCell*>{loose}));

    // Unmarked items are left out, also below a selected branch.
    overall->SetAuxIntC(0);
    CBasicReport unmarked;
    unmarked.SetItems({point});
    EXPECT_TRUE(unmarked.m_Groups.empty());
}

TEST_F(ReportSelectionTest, StructureReportListsAncestorsAndSubtreeInTreeOrder) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P1", "Motor NDE H"});
    ASSERT_NE(point, nullptr);
    const QStringList expected{"Orvex sample plant",    "Pump station",     "Pump P1",
                               "Motor NDE H",           "Overall velocity", "Velocity spectrum",
                               "Acceleration waveform", "Acceleration spectrum"};
    struct Case {
        const char* name;
        std::vector<I_TreeItem*> selection;
    };
    const std::vector<Case> cases = {
        {"a point", {point}},
        {"a point and its cell", {point, FirstCell(point)}},
        {"a cell before its point", {FirstCell(point), point}},
        {"the point twice", {point, point->GetParent(), point}},
    };
    for (const Case& c : cases) {
        CStructureReport report;
        report.SetItems(c.selection);
        const QStringList names = QString::fromStdString(Names(report.m_Items)).split('|');
        if (std::string(c.name) == "the point twice") {
            // The machine's whole subtree follows it, each item once.
            EXPECT_EQ(
                Join(names.mid(0, 9)),
                Join(expected.mid(0, 3) + QStringList{"Motor NDE H", "Overall velocity", "Velocity spectrum",
                                                      "Acceleration waveform", "Acceleration spectrum",
                                                      "Motor DE H"}))
                << c.name;
            EXPECT_EQ(names.count("Motor NDE H"), 1) << c.name;
            EXPECT_EQ(names.count("Pump P1"), 1) << c.name;
            EXPECT_EQ(names.count("Pump P2"), 0) << c.name;
        } else {
            EXPECT_EQ(Join(names), Join(expected)) << c.name;
        }
    }
    // An unmarked parent ends the walk up; an unmarked child is left out with its subtree.
    point->GetParent()->SetAuxIntC(0);
    CDataCell* spectrum = dynamic_cast<CDataCell*>(point->GetChild(1));
    spectrum->SetAuxIntC(0);
    CStructureReport report;
    report.SetItems({point});
    EXPECT_EQ(Names(report.m_Items), "Motor NDE H|Overall velocity|Acceleration waveform|Acceleration spectrum");
}

TEST_F(ReportSelectionTest, MachineTemplateLastMeasuredStatisticsAndBands) {
    CBranch* p1 = Branch({"Pump station", "Pump P1"});
    CBranch* p2 = Branch({"Pump station", "Pump P2"});
    I_DB_TreeItem* tacho = Item({"Pump station", "Pump P1", "Tacho"});
    I_DB_TreeItem* pumpDe = Item({"Pump station", "Pump P1", "Pump DE H"});
    ASSERT_TRUE(p1 && p2 && tacho && pumpDe);
    ASSERT_TRUE(p1->SetMachineReportJson(QStringLiteral("{\"rows\":[]}")));

    CMachTemplateReport templates;
    templates.SetItems({FirstCell(pumpDe), pumpDe, p1, p2});
    EXPECT_EQ(Names(templates.m_Machines), "Pump P1");

    struct LastCase {
        std::vector<I_TreeItem*> selection;
        QStringList machines;
    };
    const std::vector<LastCase> lastCases = {
        {{Item({"Air handling"})}, {"Fan F1", "Compressor C1"}},
        {{FirstCell(pumpDe)}, {"Pump P1"}},
        {{FirstCell(pumpDe), pumpDe, p1}, {"Pump P1"}},
    };
    for (const LastCase& c : lastCases) {
        CLastMeasMachReport report;
        report.SetItems(c.selection);
        EXPECT_EQ(Names(report.m_Machines), Join(c.machines));
    }

    // Overall, envelope overall and the current (types 1, 2, 3), each cell once.
    CDataCell* overall = FirstCell(pumpDe);
    CStatisticReport statistics;
    statistics.SetItems({overall, pumpDe, tacho, overall});
    ASSERT_EQ(statistics.m_Groups.size(), 1u);
    ASSERT_EQ(statistics.m_Groups[0].points.size(), 2u);
    QStringList rows;
    for (const auto& point : statistics.m_Groups[0].points)
        for (const auto& row : point.rows)
            rows << point.point->GetName() + "/" + row.cell->GetName();
    EXPECT_EQ(Join(rows), "Pump DE H/Overall velocity|Pump DE H/Envelope overall|Tacho/Motor current");
    // No data in the interval: no row.
    CStatisticReport early(0.0, 1000.0);
    early.SetItems({pumpDe});
    EXPECT_TRUE(early.m_Groups.empty());

    // Velocity spectra with data, under their machine and point in the order first met; the
    // envelope (acceleration) spectra, an empty spectrum and one without a point are left out.
    AddCell(7, pumpDe, QStringLiteral("Empty spectrum"));
    CDataCell* onMachine =
        dynamic_cast<CDataCell*>(Item({"Pump station", "Pump P2", "Motor NDE H"})->GetChild(1));
    ASSERT_EQ(onMachine->GetName(), QStringLiteral("Velocity spectrum"));
    MoveUnder(onMachine, p2);
    CSpecAnalysisReport bands;
    bands.SetItems({pumpDe, Item({"Pump station", "Pump P1", "Motor NDE H"}), p2});
    QStringList found;
    for (const auto& machine : bands.m_Machines)
        for (const auto& point : machine.points)
            for (const CDataCell* cell : point.cells)
                found << machine.machine->GetName() + "/" + point.point->GetName() + "/" + cell->GetName();
    EXPECT_EQ(Join(found), "Pump P1/Pump DE H/Velocity spectrum|Pump P1/Motor NDE H/Velocity spectrum|"
                           "Pump P2/Motor DE H/Velocity spectrum|Pump P2/Pump DE H/Velocity spectrum|"
                           "Pump P2/Pump NDE H/Velocity spectrum");
}

TEST_F(ReportSelectionTest, DelvanReportsTakeTheirCellsAndDatabase) {
    I_DB_TreeItem* point = Item({"Pump station", "Pump P1", "Motor DE H"});
    I_DB_TreeItem* other = Item({"Pump station", "Pump P2", "Motor DE H"});
    CDataCell* first = AddCell(23, point, QStringLiteral("Delvan A"));
    CDataCell* second = AddCell(23, other, QStringLiteral("Delvan B"));
    ASSERT_TRUE(first && second);

    CPureDelvanReport report{DelvanReportFilter{}};
    report.SetItems({Item({"Pump station"})});
    EXPECT_EQ(report.m_pDb, m_db.get());
    ASSERT_EQ(report.m_Cells.m_Machines.size(), 2u);
    EXPECT_EQ(report.m_Cells.m_Machines[0]->m_pMachine->GetName(), QStringLiteral("Pump P1"));
    EXPECT_EQ(report.m_Cells.m_Machines[0]->m_Points[0]->m_Cells[0]->m_pCell, first);
    EXPECT_EQ(report.m_Cells.m_Machines[1]->m_Points[0]->m_Cells[0]->m_pCell, second);
    std::vector<SeverityRec> states;
    ASSERT_TRUE(first->GetDefaultAlarmStates(states));
    ASSERT_EQ(report.m_DefaultAlarmStates.size(), states.size());
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(report.m_DefaultAlarmStates[i].Id, states[i].Id);
    report.ApplyFilter();
    EXPECT_TRUE(report.m_Cells.m_Machines[0]->m_Points[0]->m_Cells[0]->m_Readings.empty());

    CDelvanReport failures;
    failures.SetItems({point});
    EXPECT_EQ(failures.m_pDb, m_db.get());
}

TEST_F(ReportSelectionTest, SeverityListTrimKeepsDefinedIdsInOrder) {
    const std::vector<SeverityRec> levels = m_db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 2u);
    std::vector<SeverityEntry> list{
        {levels[1].Id, "second", "s"}, {9999, "gone", "g"}, {levels[0].Id, "first", "f"}};
    TrimSeverityList(m_db.get(), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("second"));
    EXPECT_EQ(list[1].name, QStringLiteral("first"));
    std::vector<SeverityEntry> kept{{9999, "gone", "g"}};
    TrimSeverityList(nullptr, kept);
    EXPECT_EQ(kept.size(), 1u);
    std::vector<SeverityEntry> empty;
    TrimSeverityList(m_db.get(), empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace
