// The spectrum's machine-label dialog over a real plant file reopened from disk, with a
// spectrum window of the tests: the rows built from the tree, their labels, the stored
// selection, the header and switch cells, merging, the layout and the close box.
#include "tests/graphs/GraphDataFixture.h"

#include "controls/PropLB.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/WinTypes.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <map>

using namespace graphtest;
using Dlg = CMachLblDlg_Spec;

namespace {

// The spectrum window as the dialog sees it: counts the label refreshes and the commands it
// is sent, and hides the dialog on the toggle, as the window does.
class TestSpecWindow : public platform::ui::Wnd<QWidget>, public ISpectrumLabelOwner {
public:
    TestSpecWindow() {
        resize(900, 600);
        move(60, 40);
        AttachHandle();
    }
    void RefreshLabels() override { ++refreshes; }
    QWidget* GetLabelOwnerWindow() override { return this; }
    bool OnCommand(int id, int code) override {
        (void)code;
        commands.push_back(id);
        if (id == ID_DISPLAY_MACHINE && dialog)
            dialog->hide();
        return true;
    }
    Dlg* Open(std::vector<CDataCell*> cells) {
        dialog = std::make_unique<Dlg>(this);
        EXPECT_EQ(dialog->CreateDlg(this), 1);
        dialog->Fill(std::move(cells), &view);
        dialog->show();
        return dialog.get();
    }

    GraphView view;
    std::unique_ptr<Dlg> dialog;
    int refreshes = 0;
    std::vector<int> commands;
};

BearingRec Bearing(const char* name, int32_t ver) {
    BearingRec b;
    b.Name = QString::fromUtf8(name);
    b.FTF = 0.4;
    b.BSF = 2.5;
    b.BPFO = 3.1;
    b.BPFI = 4.9;
    b.Ver = ver | 1; // given by its frequencies
    return b;
}

// The labels by text (lines trimmed).
std::map<QString, double> ByText(const Dlg::Labels& labels) {
    std::map<QString, double> out;
    for (const MachineLabel& label : labels)
        out[label.text.trimmed()] = label.frequency;
    return out;
}

// The first row (any depth) with the text.
Dlg::CLabelRow* MachLblDlgSpecFind(Dlg::CLabelRow* row, const QString& text) {
    if (row->GetText() == text)
        return row;
    if (auto* c = dynamic_cast<Dlg::CLabelItemContainer*>(row))
        for (const auto& child : c->GetChildren())
            if (Dlg::CLabelRow* found = MachLblDlgSpecFind(child.get(), text))
                return found;
    return nullptr;
}

Dlg::CLabelRow* MachLblDlgSpecFind(Dlg* dlg, const QString& text) {
    for (const auto& m : dlg->GetRows())
        if (Dlg::CLabelRow* found = MachLblDlgSpecFind(m.get(), text))
            return found;
    return nullptr;
}

int ListRow(Dlg* dlg, const Dlg::CLabelRow* row) {
    const auto& rows = dlg->GetList()->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->userData == row)
            return int(i);
    return -1;
}

// A click in the middle of the list cell, as the user gives it.
void ClickCell(Dlg* dlg, int listRow, Dlg::Column column) {
    platform::ui::RECT cell;
    ASSERT_TRUE(GetSubItemRectFromHeader(dlg->GetList(), listRow, dlg->GetColumnIndex(column), cell));
    QTest::mouseClick(dlg->GetList()->viewport(), Qt::LeftButton, {},
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}

QCheckBox* MachLblDlgSpecBox(Dlg* dlg, int id) {
    return qobject_cast<QCheckBox*>(dlg->GetDlgItem(id));
}

void ClickBox(Dlg* dlg, int id) {
    QCheckBox* box = MachLblDlgSpecBox(dlg, id);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

QStringList Headers(Dlg* dlg) {
    QStringList out;
    auto* model = dlg->GetList()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

class MachLblDlgSpecTest : public GraphDbTest {
protected:
    CDataCell* AddCellUnder(CBranch* point, const char* name) {
        CDataCell* cell = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), point);
        cell->SetName(QString::fromUtf8(name));
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    struct StageDef {
        int tIn, tOut;
        double userRatio;
        std::vector<BearingRec> in, out;
    };
    void SetStages(CBranch* branch, const std::vector<StageDef>& defs) {
        XmlGearbox* box = branch->GetParams()->Gearbox;
        box->Stages.RemoveAll();
        for (const StageDef& def : defs) {
            auto* stage = new XmlGearboxStage;
            stage->T_In = def.tIn;
            stage->T_Out = def.tOut;
            stage->UserRatio = def.userRatio;
            stage->B_In = WriteBearingListJson(def.in);
            stage->B_Out = WriteBearingListJson(def.out);
            box->Stages.Add(stage);
        }
        ASSERT_TRUE(m_Db->StoreBranch(branch));
    }
    void AddMark(CBranch* branch, const char* name, double value, const k220::PhysicalUnit& unit, int group) {
        TreeMarkRec mark;
        mark.Name = QString::fromUtf8(name);
        mark.Value = value;
        mark.Unit = unit;
        mark.IdGroup = group;
        ASSERT_TRUE(m_Db->SaveTreeMark(branch, mark));
    }
    // The file closed and opened again: the rows are built from what was stored.
    void Reopen() {
        const int32_t machine = m_Machine->GetId();
        const int32_t point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Machine = m_Db->FindTreeItem(machine);
        m_Point = m_Db->FindTreeItem(point);
        ASSERT_TRUE(m_Machine && m_Point);
    }
    CBranch* Branch(int32_t id) { return m_Db->FindTreeItem(id); }
    // The dialog saves its checks from the cells it shows when it goes: before the file closes.
    void TearDown() override {
        m_Window.dialog.reset();
        GraphDbTest::TearDown();
    }

    TestSpecWindow m_Window;
};

} // namespace

TEST_F(MachLblDlgSpecTest, PartsGiveInputAndOutputSpeedsAcrossTheirFactorAndPointsOneSpeed) {
    const int32_t drive = AddBranch(m_Machine, BRANCH_GENERAL, "Drive")->GetId();
    CBranch* gear = AddBranch(m_Machine, BRANCH_GENERAL, "Gear");
    gear->SetSpeedFactor(2.0);
    ASSERT_TRUE(m_Db->StoreBranch(gear));
    CBranch* q = AddBranch(gear, BRANCH_POINT_1D, "Q");
    ASSERT_TRUE(q->SetLocation(3, 0));
    q->SetSpeedFactor(1.5);
    ASSERT_TRUE(m_Db->StoreBranch(q));
    const int32_t gearId = gear->GetId(), qId = q->GetId();
    const int32_t cellId = AddCellUnder(m_Point, "A")->GetId();
    Reopen();
    (void)drive;

    Dlg* dlg = m_Window.Open({m_Db->FindCell(cellId)});
    const double S = 10.0;
    const auto speeds = [&](const char* name) { return ByText(MachLblDlgSpecFind(dlg, name)->GetSpeedLabels(S)); };
    EXPECT_EQ(speeds("Pump"), (std::map<QString, double>{{"Speed Pump", S}}));
    EXPECT_EQ(speeds("Drive"), (std::map<QString, double>{{"Speed Drive", S}}));
    EXPECT_EQ(speeds("Gear"),
              (std::map<QString, double>{{"Input Speed Gear", S}, {"Output Speed Gear", 2 * S}}));
    // A point has one speed whatever its factor: Q turns at 1.5 x its part's output.
    EXPECT_EQ(speeds("Q"), (std::map<QString, double>{{"Speed Q", 3 * S}}));
    EXPECT_EQ(speeds("P1"), (std::map<QString, double>{{"Speed P1", S}}));
    EXPECT_DOUBLE_EQ(MachLblDlgSpecFind(dlg, "Q")->GetSpeedFactor(), 3.0);
    EXPECT_EQ(Branch(gearId)->GetId(), gearId);
    EXPECT_EQ(Branch(qId)->GetName(), "Q");

    // The machine's labels: the four at S merge into one of four lines, the other two are padded.
    const Dlg::Labels labels = dlg->GetLabels(m_Machine, S);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "Speed Pump\nSpeed P1\nSpeed Drive\nInput Speed Gear");
    EXPECT_DOUBLE_EQ(labels[0].frequency, S);
    EXPECT_EQ(labels[1].text, "Output Speed Gear\n\n\n");
    EXPECT_EQ(labels[2].text, "Speed Q\n\n\n");
    EXPECT_TRUE(dlg->GetLabels(nullptr, S).empty());
}

TEST_F(MachLblDlgSpecTest, StagesGiveSpeedsGearMeshAndStageBearingsAndStopWithoutARatio) {
    SetStages(m_Machine, {{20, 40, 0, {Bearing("NU210", 0)}, {}}, {15, 45, 0, {}, {Bearing("6310", 0)}}});
    CBranch* belt = AddBranch(m_Machine, BRANCH_GENERAL, "Belt");
    SetStages(belt, {{0, 0, 0.35, {}, {}}});
    CBranch* odd = AddBranch(m_Machine, BRANCH_GENERAL, "Odd");
    SetStages(odd, {{10, 0, 0, {}, {Bearing("6000", 0)}}, {20, 40, 0, {}, {}}});
    const int32_t cellId = AddCellUnder(m_Point, "A")->GetId();
    Reopen();

    Dlg* dlg = m_Window.Open({m_Db->FindCell(cellId)});
    const double S = 12.0;
    const auto collect = [&](const char* name) { return ByText(MachLblDlgSpecFind(dlg, name)->CollectLabels(S)); };
    const auto s1 = collect("Pump Stage 1");
    EXPECT_DOUBLE_EQ(s1.at("Input Speed Pump Stage 1"), S);
    EXPECT_DOUBLE_EQ(s1.at("Output Speed Pump Stage 1"), 0.5 * S);
    EXPECT_DOUBLE_EQ(s1.at("GMF Pump Stage 1"), 20 * S);
    // The input-shaft bearing of stage 1 turns at its input.
    EXPECT_DOUBLE_EQ(s1.at("Input Bearing NU210 FTF"), S * 0.4);
    const auto s2 = collect("Pump Stage 2");
    EXPECT_DOUBLE_EQ(s2.at("Input Speed Pump Stage 2"), 0.5 * S);
    EXPECT_DOUBLE_EQ(s2.at("Output Speed Pump Stage 2"), S / 6);
    EXPECT_DOUBLE_EQ(s2.at("GMF Pump Stage 2"), 7.5 * S);
    // The output-shaft bearing of stage 2 at its output; BSF2 is twice the ball spin.
    EXPECT_DOUBLE_EQ(s2.at("Output Bearing 6310 BSF2"), 2 * (S / 6) * 2.5);
    EXPECT_DOUBLE_EQ(s2.at("Output Bearing 6310 BPFO"), (S / 6) * 3.1);
    EXPECT_EQ(s2.size(), 3u + 4u);
    auto* stageBearing = MachLblDlgSpecFind(dlg, "6310");
    EXPECT_EQ(stageBearing->GetKey(), QStringLiteral("b%1_s1_6310_1").arg(m_Machine->GetId()));
    EXPECT_EQ(stageBearing->GetSpeedFactor(), 0.0);

    // A user ratio: no GMF cell and no GMF label; the part's speed is carried by the stage.
    Dlg::CLabelRow* beltStage = MachLblDlgSpecFind(dlg, "Belt Stage 1");
    ASSERT_NE(beltStage, nullptr);
    EXPECT_EQ(beltStage->GetCell(Dlg::COL_GMF), nullptr);
    EXPECT_FALSE(MachLblDlgSpecFind(dlg, "Belt")->HasSpeedCheck());
    EXPECT_EQ(ByText(beltStage->CollectLabels(S)),
              (std::map<QString, double>{{"Input Speed Belt Stage 1", S},
                                         {"Output Speed Belt Stage 1", 0.35 * S}}));

    // No output teeth: input speed and GMF only, no output-bearing labels, no later stage.
    Dlg::CLabelRow* oddStage = MachLblDlgSpecFind(dlg, "Odd Stage 1");
    ASSERT_NE(oddStage, nullptr);
    EXPECT_EQ(ByText(oddStage->CollectLabels(S)),
              (std::map<QString, double>{{"Input Speed Odd Stage 1", S}, {"GMF Odd Stage 1", 10 * S}}));
    EXPECT_EQ(MachLblDlgSpecFind(dlg, "Odd Stage 2"), nullptr);
    EXPECT_EQ(Headers(dlg), QStringList({"Tree", "Speed", "GMF", "Bearing", "All"}));
}

TEST_F(MachLblDlgSpecTest, BranchBearingsTurnWithThePointsPlaceOrTheirOwnFlag) {
    struct Case {
        int32_t type;     // of the bearing's branch
        int32_t location; // of a point
        bool stagesAbove; // the point's parent has a gearbox stage
        double factor;    // of the part, or of a point at place 3
        int32_t flag;     // the bearing's input flag
        const char* prefix;
        bool overFactor; // the shaft is the branch's input: divided by its factor
    };
    const Case cases[] = {
        {BRANCH_POINT_1D, 1, false, 1, 2, "Output Bearing", false},
        {BRANCH_POINT_1D, 2, false, 1, 0, "Input Bearing", false},
        {BRANCH_POINT_1D, 5, true, 1, 2, "Output Bearing", false},
        {BRANCH_POINT_1D, 4, true, 1, 0, "Input Bearing", false},
        {BRANCH_POINT_1D, 3, false, 2, 2, "Input Bearing", true},
        {BRANCH_POINT_1D, 3, false, 2, 0, "Output Bearing", false},
        {BRANCH_GENERAL, 0, false, 1, 2, "Bearing", false},
        {BRANCH_GENERAL, 0, false, 4, 2, "Input Bearing", true},
        {BRANCH_GENERAL, 0, false, 4, 0, "Output Bearing", false},
    };
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CBranch* machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("M%1").arg(n++));
        CBranch* shaft = AddBranch(machine, BRANCH_GENERAL, "Shaft");
        if (c.stagesAbove)
            SetStages(shaft, {{20, 40, 0, {}, {}}});
        CBranch* owner = shaft;
        if (c.type == BRANCH_POINT_1D) {
            owner = AddBranch(shaft, BRANCH_POINT_1D, "Q");
            ASSERT_TRUE(owner->SetLocation(c.location, 0));
        }
        owner->SetSpeedFactor(c.factor);
        ASSERT_TRUE(m_Db->StoreBranch(owner));
        ASSERT_TRUE(owner->SetBearings({Bearing("6205", c.flag)}));
        CBranch* point = c.type == BRANCH_POINT_1D ? owner : AddBranch(shaft, BRANCH_POINT_1D, "P");
        Dlg* dlg = m_Window.Open({AddCellUnder(point, "A")});
        Dlg::CLabelRow* row = MachLblDlgSpecFind(dlg, "6205");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetKey(), QStringLiteral("b%1_6205_%2").arg(owner->GetId()).arg(c.flag | 1));
        const double S = 10.0;
        const double shaftHz =
            S * row->GetSpeedFactor() / (c.overFactor ? owner->GetPointSpeedFactor() : 1.0);
        const QString base = QString::fromUtf8(c.prefix) + " 6205 ";
        EXPECT_EQ(ByText(row->GetBearingLabels(S)),
                  (std::map<QString, double>{{base + "FTF", shaftHz * 0.4},
                                             {base + "BSF2", 2 * shaftHz * 2.5},
                                             {base + "BPFI", shaftHz * 4.9},
                                             {base + "BPFO", shaftHz * 3.1}}));
    }
}

TEST_F(MachLblDlgSpecTest, MarksOfAPointFollowItAndGiveOrdersOrTheirOwnFrequency) {
    CBranch* half = AddBranch(m_Machine, BRANCH_GENERAL, "Half");
    half->SetSpeedFactor(0.5);
    ASSERT_TRUE(m_Db->StoreBranch(half));
    AddMark(half, "Vanes", 2.0, k220::UnitNone, 2);
    AddMark(m_Point, "Belt", 3.0, k220::UnitMillimetre, 0);
    AddMark(m_Point, "Line", 600.0, k220::UnitCpm, 1);
    ASSERT_TRUE(m_Point->SetBearings({Bearing("6205", 0)}));
    const int32_t cellId = AddCellUnder(m_Point, "A")->GetId();
    Reopen();

    Dlg* dlg = m_Window.Open({m_Db->FindCell(cellId)});
    QStringList texts;
    for (const auto& row : dlg->GetList()->Rows())
        texts << row->label;
    EXPECT_EQ(texts, QStringList({"All", "Pump", "  P1", "    6205", "  P1 Belt", "  P1 Line", "  Half",
                                  "    Half Vanes"}));
    EXPECT_EQ(Headers(dlg), QStringList({"Tree", "Speed", "Bearing", "General", "Gear", "Blades", "All"}));
    const double S = 8.0;
    // An order of the part's speed: 2 x 0.5 x S.
    EXPECT_EQ(ByText(MachLblDlgSpecFind(dlg, "Half Vanes")->CollectLabels(S)),
              (std::map<QString, double>{{"Half Vanes", S}}));
    EXPECT_TRUE(MachLblDlgSpecFind(dlg, "P1 Belt")->CollectLabels(S).empty());
    EXPECT_EQ(ByText(MachLblDlgSpecFind(dlg, "P1 Line")->CollectLabels(S)), (std::map<QString, double>{{"P1 Line", 10.0}}));
    EXPECT_NE(MachLblDlgSpecFind(dlg, "P1 Line")->GetKey(), MachLblDlgSpecFind(dlg, "P1 Belt")->GetKey());
    // Only the mark's own column decides it.
    Dlg::CLabelRow* line = MachLblDlgSpecFind(dlg, "P1 Line");
    EXPECT_NE(line->GetCell(Dlg::COL_GEAR), nullptr);
    EXPECT_EQ(line->GetCell(Dlg::COL_GENERAL), nullptr);
    ClickCell(dlg, ListRow(dlg, line), Dlg::COL_GEAR);
    EXPECT_TRUE(line->CollectLabels(S).empty());
    EXPECT_EQ(m_Window.refreshes, 1);
}

TEST_F(MachLblDlgSpecTest, TheSelectionIsReadFromAndWrittenToTheViewsJson) {
    ASSERT_TRUE(m_Point->SetBearings({Bearing("6205", 0)}));
    CDataCell* cell = AddCellUnder(m_Point, "A");
    const std::string point = QStringLiteral("b%1").arg(m_Point->GetId()).toStdString();
    const std::string bearing = QStringLiteral("b%1_6205_1").arg(m_Point->GetId()).toStdString();
    // Speed clear and bits of columns the point has no cell in; the bearing clear.
    m_Window.view.jSetup["slbl"][point] = 0b111110;
    m_Window.view.jSetup["slbl"][bearing] = 0;
    m_Window.view.jSetup["slbl"]["bpfi"] = false;
    Dlg* dlg = m_Window.Open({cell});
    Dlg::CLabelRow* p1 = MachLblDlgSpecFind(dlg, "P1");
    EXPECT_EQ(p1->GetCheck(p1->GetCell(Dlg::COL_SPEED)), 0);
    for (int c = Dlg::COL_GMF; c < Dlg::kLabelColumns; ++c)
        EXPECT_EQ(p1->GetCell(Dlg::Column(c)), nullptr);
    EXPECT_EQ(p1->GetCheckBits(), 0);
    // The point's All cell: speed clear, bearing clear.
    EXPECT_EQ(p1->GetCheck(p1->GetCell(Dlg::COL_ALL)), 0);
    EXPECT_EQ(MachLblDlgSpecFind(dlg, "Pump")->GetCheck(MachLblDlgSpecFind(dlg, "Pump")->GetCell(Dlg::COL_ALL)), 2);
    EXPECT_FALSE(dlg->IsBpfiOn());
    EXPECT_TRUE(dlg->IsFtfOn());
    EXPECT_EQ(MachLblDlgSpecBox(dlg, Dlg::IDC_BRG_ALL)->checkState(), Qt::PartiallyChecked);

    // The user sets the point's speed and unticks FTF; the destructor stores both.
    ClickCell(dlg, ListRow(dlg, p1), Dlg::COL_SPEED);
    ClickBox(dlg, Dlg::IDC_FTF);
    EXPECT_FALSE(dlg->IsFtfOn());
    m_Window.dialog.reset();
    const Json::Value& stored = m_Window.view.jSetup["slbl"];
    EXPECT_EQ(stored[point].asInt(), 1);
    EXPECT_EQ(stored[bearing].asInt(), 0);
    EXPECT_EQ(stored[QStringLiteral("b%1").arg(m_Machine->GetId()).toStdString()].asInt(), 1);
    EXPECT_FALSE(stored["ftf"].asBool());
    EXPECT_TRUE(stored["bsf2"].asBool());
    EXPECT_FALSE(stored["bpfi"].asBool());
    EXPECT_TRUE(stored["bpfo"].asBool());

    // A renamed bearing has a new key: its old entry is ignored and all its cells start set.
    ASSERT_TRUE(m_Point->SetBearings({Bearing("6206", 0)}));
    dlg = m_Window.Open({cell});
    Dlg::CLabelRow* renamed = MachLblDlgSpecFind(dlg, "6206");
    EXPECT_EQ(renamed->GetCheckBits(), 1 << Dlg::COL_BEARING);
    EXPECT_EQ(MachLblDlgSpecFind(dlg, "P1")->GetCheckBits(), 1);
    // The stored labels: the point's speed, no FTF and no BPFI.
    const auto labels = ByText(dlg->GetLabels(m_Machine, 10.0));
    EXPECT_EQ(labels.count("Output Bearing 6206 FTF"), 0u);
    EXPECT_EQ(labels.count("Output Bearing 6206 BPFI"), 0u);
    EXPECT_EQ(labels.count("Output Bearing 6206 BPFO"), 1u);
}

TEST_F(MachLblDlgSpecTest, AStoredSelectionThatIsNoObjectReadsAsAllSetAndIsLeftAsFound) {
    CDataCell* cell = AddCellUnder(m_Point, "A");
    for (const Json::Value& odd : {Json::Value(5), Json::Value("text")}) {
        m_Window.view.jSetup = Json::Value(Json::objectValue);
        m_Window.view.jSetup["slbl"] = odd;
        Dlg* dlg = m_Window.Open({cell});
        EXPECT_EQ(MachLblDlgSpecFind(dlg, "P1")->GetCheckBits(), 1);
        EXPECT_TRUE(dlg->IsFtfOn() && dlg->IsBpfoOn());
        m_Window.dialog.reset();
        EXPECT_EQ(m_Window.view.jSetup["slbl"], odd);
    }
    // A setup that is no object at all.
    m_Window.view.jSetup = Json::Value(Json::arrayValue);
    m_Window.Open({cell});
    m_Window.dialog.reset();
    EXPECT_TRUE(m_Window.view.jSetup.isArray());
}

TEST_F(MachLblDlgSpecTest, RowsTitleAndColumnsFollowTheCellsAndARefillKeepsTheRows) {
    CDataCell* a = AddCellUnder(m_Point, "A");
    CBranch* fan = AddBranch(dynamic_cast<CBranch*>(m_Db->GetTreeRoot()), BRANCH_MACHINE, "Fan");
    CDataCell* c = AddCellUnder(AddBranch(fan, BRANCH_POINT_1D, "Q1"), "C");

    Dlg* dlg = m_Window.Open({a, c});
    ASSERT_EQ(dlg->GetRows().size(), 2u);
    EXPECT_EQ(dlg->windowTitle(), "Labels Selection");
    EXPECT_EQ(dlg->GetList()->Rows()[0]->label, "All");
    EXPECT_EQ(dlg->GetList()->Rows()[1]->label, "Pump");
    EXPECT_EQ(dlg->GetList()->Rows()[3]->label, "Fan");
    // No bearing anywhere: no Bearing column, the switches still enabled.
    EXPECT_EQ(Headers(dlg), QStringList({"Tree", "Speed", "All"}));
    for (int id : {Dlg::IDC_FTF, Dlg::IDC_BSF2, Dlg::IDC_BPFI, Dlg::IDC_BPFO, Dlg::IDC_BRG_ALL})
        EXPECT_TRUE(MachLblDlgSpecBox(dlg, id)->isEnabled());
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_BEARING), nullptr);

    dlg = m_Window.Open({a});
    EXPECT_EQ(dlg->windowTitle(), "Labels Selection A");
    const Dlg::CLabelMachine* pump = dlg->GetRows().front().get();
    // A refill with a new machine keeps the rows made before and adds one.
    dlg->Fill({a, c}, &m_Window.view);
    ASSERT_EQ(dlg->GetRows().size(), 2u);
    EXPECT_EQ(dlg->GetRows().front().get(), pump);
    EXPECT_EQ(dlg->GetRows().back()->GetText(), "Fan");
    EXPECT_EQ(dlg->GetList()->GetRowCount(), 5);

    // Without any machine: only the header row, its All cell disabled and clear.
    Dlg empty(&m_Window);
    ASSERT_EQ(empty.CreateDlg(&m_Window), 1);
    empty.Fill({}, &m_Window.view);
    EXPECT_EQ(empty.GetList()->GetRowCount(), 1);
    ASSERT_NE(empty.GetHeaderCheck(Dlg::COL_ALL), nullptr);
    EXPECT_TRUE(empty.GetHeaderCheck(Dlg::COL_ALL)->IsReadOnly());
    EXPECT_EQ(empty.GetHeaderCheck(Dlg::COL_ALL)->m_state, 0);
}

TEST_F(MachLblDlgSpecTest, SwitchesHeaderCellsAndTheAllCellsFollowTheClicks) {
    ASSERT_TRUE(m_Point->SetBearings({Bearing("6205", 0)}));
    CBranch* drive = AddBranch(m_Machine, BRANCH_GENERAL, "Drive");
    ASSERT_TRUE(drive->SetBearings({Bearing("NU210", 0)}));
    const int32_t cellId = AddCellUnder(m_Point, "A")->GetId();
    Reopen();
    Dlg* dlg = m_Window.Open({m_Db->FindCell(cellId)});
    const double S = 10.0;
    const auto countFtf = [&] {
        int n = 0;
        for (const MachineLabel& label : dlg->GetLabels(m_Machine, S))
            n += int(label.text.count(QStringLiteral(" FTF")));
        return n;
    };
    EXPECT_EQ(countFtf(), 2);

    // Unticking FTF drops the FTF labels of every bearing; the All box shows some.
    ClickBox(dlg, Dlg::IDC_FTF);
    EXPECT_EQ(m_Window.refreshes, 1);
    EXPECT_EQ(countFtf(), 0);
    EXPECT_EQ(MachLblDlgSpecBox(dlg, Dlg::IDC_BRG_ALL)->checkState(), Qt::PartiallyChecked);
    // A click on the indeterminate All box unticks all four: no bearing label is left.
    ClickBox(dlg, Dlg::IDC_BRG_ALL);
    EXPECT_EQ(m_Window.refreshes, 2);
    for (int id : {Dlg::IDC_FTF, Dlg::IDC_BSF2, Dlg::IDC_BPFI, Dlg::IDC_BPFO, Dlg::IDC_BRG_ALL})
        EXPECT_EQ(MachLblDlgSpecBox(dlg, id)->checkState(), Qt::Unchecked) << id;
    EXPECT_FALSE(dlg->IsFtfOn() || dlg->IsBsf2On() || dlg->IsBpfiOn() || dlg->IsBpfoOn());
    for (const MachineLabel& label : dlg->GetLabels(m_Machine, S))
        EXPECT_FALSE(label.text.contains("Bearing")) << label.text.toStdString();
    ClickBox(dlg, Dlg::IDC_BRG_ALL);
    EXPECT_TRUE(dlg->IsFtfOn() && dlg->IsBsf2On() && dlg->IsBpfiOn() && dlg->IsBpfoOn());

    // Clearing one speed cell makes the Speed header and the All cells above it mixed.
    Dlg::CLabelRow* p1 = MachLblDlgSpecFind(dlg, "P1");
    Dlg::CLabelRow* pump = MachLblDlgSpecFind(dlg, "Pump");
    ClickCell(dlg, ListRow(dlg, p1), Dlg::COL_SPEED);
    EXPECT_EQ(p1->GetCheck(p1->GetCell(Dlg::COL_SPEED)), 0);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_SPEED)->m_state, 2);
    EXPECT_EQ(pump->GetCheck(pump->GetCell(Dlg::COL_ALL)), 2);
    EXPECT_EQ(p1->GetCheck(p1->GetCell(Dlg::COL_ALL)), 2);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 2);
    // The header cell of the column sets it in every row; the All cells follow.
    ClickCell(dlg, 0, Dlg::COL_SPEED);
    for (const char* name : {"Pump", "P1", "Drive"})
        EXPECT_EQ(MachLblDlgSpecFind(dlg, name)->GetCheck(MachLblDlgSpecFind(dlg, name)->GetCell(Dlg::COL_SPEED)), 1) << name;
    EXPECT_EQ(pump->GetCheck(pump->GetCell(Dlg::COL_ALL)), 1);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 1);
    // A row's All cell sets its subtree; the header All clears everything.
    ClickCell(dlg, ListRow(dlg, p1), Dlg::COL_ALL);
    EXPECT_EQ(GetColumnState(p1, Dlg::COL_BEARING), 0);
    EXPECT_EQ(GetColumnState(pump, Dlg::COL_BEARING), 2);
    // Mixed steps to set, set to clear.
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 2);
    ClickCell(dlg, 0, Dlg::COL_ALL);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 1);
    EXPECT_EQ(GetColumnState(pump, Dlg::COL_BEARING), 1);
    ClickCell(dlg, 0, Dlg::COL_ALL);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 0);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_SPEED)->m_state, 0);
    EXPECT_TRUE(dlg->GetLabels(m_Machine, S).empty());
    ClickCell(dlg, 0, Dlg::COL_ALL);
    EXPECT_EQ(dlg->GetHeaderCheck(Dlg::COL_ALL)->m_state, 1);

    // The picture: the set cells are darker in their centre than the clear one.
    ClickCell(dlg, ListRow(dlg, MachLblDlgSpecFind(dlg, "6205")), Dlg::COL_BEARING);
    const QImage picture = dlg->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-spectrum-machine-labels.png"));
    platform::ui::RECT on, off;
    ASSERT_TRUE(GetSubItemRectFromHeader(dlg->GetList(), ListRow(dlg, MachLblDlgSpecFind(dlg, "NU210")),
                                         dlg->GetColumnIndex(Dlg::COL_BEARING), on));
    ASSERT_TRUE(GetSubItemRectFromHeader(dlg->GetList(), ListRow(dlg, MachLblDlgSpecFind(dlg, "6205")),
                                         dlg->GetColumnIndex(Dlg::COL_BEARING), off));
    const QPoint origin = dlg->GetList()->viewport()->mapTo(dlg, QPoint(0, 0));
    // The darkest pixel around the cell's centre: the tick of a set cell.
    const auto darkest = [&](const platform::ui::RECT& r) {
        int dark = 255;
        const QPoint c = origin + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                dark = std::min(dark, QColor(picture.pixel(c + QPoint(dx, dy))).lightness());
        return dark;
    };
    EXPECT_LT(darkest(on), 100);
    EXPECT_GT(darkest(off), 150);
    // Every switch shows its whole text: its width is the style's for that text.
    for (int id : {Dlg::IDC_FTF, Dlg::IDC_BSF2, Dlg::IDC_BPFI, Dlg::IDC_BPFO, Dlg::IDC_BRG_ALL}) {
        EXPECT_GE(MachLblDlgSpecBox(dlg, id)->width(), MachLblDlgSpecBox(dlg, id)->sizeHint().width() - 2) << id;
        EXPECT_LE(MachLblDlgSpecBox(dlg, id)->geometry().right(), dlg->width()) << id;
    }
}

TEST_F(MachLblDlgSpecTest, NearLabelsMergeAtTheirMeanAndTheOthersArePadded) {
    const Dlg::Labels merged =
        MergeNearLabels({{"C", 50.0}, {"A", 24.99995}, {"B", 25.0}, {"D", 25.00015}}, Dlg::kMergeTolerance);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].text, "A\nB");
    EXPECT_DOUBLE_EQ(merged[0].frequency, (24.99995 + 25.0) / 2);
    // Just outside the tolerance of the kept A: a label of its own.
    EXPECT_EQ(merged[1].text, "D\n");
    EXPECT_EQ(merged[2].text, "C\n");
    EXPECT_TRUE(MergeNearLabels({}, Dlg::kMergeTolerance).empty());
}

TEST_F(MachLblDlgSpecTest, FitGivesTheWidthOfItsSumsOnlyTheHeightCanChangeAndCloseAsksTheWindow) {
    // Enough rows for a fitted height above the minimum of 200.
    std::vector<BearingRec> bearings;
    for (int i = 0; i < 10; ++i)
        bearings.push_back(Bearing(QStringLiteral("62%1").arg(i).toUtf8().constData(), 0));
    ASSERT_TRUE(m_Point->SetBearings(bearings));
    Dlg* dlg = m_Window.Open({AddCellUnder(m_Point, "A")});
    CPropLB* list = dlg->GetList();
    int listW = 25;
    for (int c = 0; c < list->GetHeaderItemCount(); ++c)
        listW += list->GetColumnWidth(c);
    const auto textW = [](QWidget* w, const QString& text) {
        return QFontMetrics(w->font()).boundingRect(text).width();
    };
    // A switch: its text with the style's check mark and gap.
    const auto boxW = [&](QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()
            ->sizeFromContents(QStyle::CT_CheckBox, &option,
                               QFontMetrics(box->font()).boundingRect(box->text()).size(), box)
            .width();
    };
    auto* caption = qobject_cast<QLabel*>(dlg->GetDlgItem(Dlg::IDC_BRGF));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Bearing Freq.");
    int ctlW = textW(caption, caption->text()) + 10;
    for (int id : {Dlg::IDC_FTF, Dlg::IDC_BSF2, Dlg::IDC_BPFI, Dlg::IDC_BPFO, Dlg::IDC_BRG_ALL})
        ctlW += boxW(MachLblDlgSpecBox(dlg, id)) + 5;
    const int frameW = dlg->frameGeometry().width() - dlg->width();
    EXPECT_EQ(dlg->GetFitWidth(), std::max(listW, ctlW) + frameW);
    EXPECT_EQ(dlg->frameGeometry().width(), dlg->GetFitWidth());
    platform::ui::RECT first;
    ASSERT_TRUE(list->GetRowRect(0, first));
    ASSERT_EQ(list->GetRowCount(), 13);
    EXPECT_EQ(dlg->height(), 34 + list->header()->height() + 13 * first.Height());
    // Top right corner 10 pixels left of and below the window's.
    const QRect window = m_Window.frameGeometry();
    EXPECT_EQ(dlg->frameGeometry().left() + dlg->frameGeometry().width(),
              window.left() + window.width() - 10);
    EXPECT_EQ(dlg->frameGeometry().top(), window.top() + 10);

    // The switches lie in the bottom strip, left to right 5 pixels apart.
    dlg->resize(dlg->width() + 200, 400);
    EXPECT_EQ(dlg->width() + frameW, dlg->GetFitWidth());
    EXPECT_EQ(dlg->height(), 400);
    EXPECT_EQ(list->geometry(), QRect(0, 0, dlg->width(), 400 - 30));
    EXPECT_EQ(caption->x(), 5);
    int x = caption->geometry().right() + 1 + 5;
    for (int id : {Dlg::IDC_FTF, Dlg::IDC_BSF2, Dlg::IDC_BPFI, Dlg::IDC_BPFO, Dlg::IDC_BRG_ALL}) {
        QCheckBox* box = MachLblDlgSpecBox(dlg, id);
        EXPECT_EQ(box->x(), x) << id;
        EXPECT_EQ(box->width(), boxW(box)) << id;
        EXPECT_EQ(box->y(), 400 - (30 - box->height()) / 2 - box->height()) << id;
        x = box->geometry().right() + 1 + 5;
    }
    EXPECT_GE(dlg->minimumHeight(), 200 - (dlg->frameGeometry().height() - dlg->height()));

    // The close box sends the toggle to the window, which hides the dialog.
    dlg->close();
    EXPECT_EQ(m_Window.commands, std::vector<int>({ISpectrumLabelOwner::ID_DISPLAY_MACHINE}));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_NE(m_Window.dialog, nullptr);
    // Without a window the close is ignored.
    Dlg alone(nullptr);
    ASSERT_EQ(alone.CreateDlg(nullptr), 1);
    alone.show();
    alone.close();
    EXPECT_TRUE(alone.isVisible());
}
