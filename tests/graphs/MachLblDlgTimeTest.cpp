// The machine-label window of time graphs over a real plant file, with an owner of the tests:
// its rows and columns, the labels of stages and bearings, merging, the stored choice and the
// close box.
#include "tests/graphs/GraphDataFixture.h"

#include "controls/PropLB.h"
#include "graphs/labels/MachLblDlg_Time.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/WinTypes.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QHeaderView>
#include <QMutexLocker>
#include <QTest>

#include <map>

using namespace graphtest;
using MachLblDlgTimeDlg = CMachLblDlg_Time;

#ifndef ORVEX_SCREENS_DIR
#define ORVEX_SCREENS_DIR ORVEX_ARTEFACT_DIR "/../screens"
#endif

namespace {

// The time graph as the window sees it: counts the label updates, records the commands it is
// sent and deletes the window on the toggle command, as the graph does.
class TestLabelOwner : public platform::ui::Wnd<QWidget>, public IMachineLabelOwner {
public:
    TestLabelOwner() {
        resize(800, 500);
        move(100, 100);
        AttachHandle();
    }
    void UpdateMachineLabels() override { ++updates; }
    QWidget* GetMachineLabelWindow() override { return this; }
    platform::ui::HWnd GetMachineLabelHandle() override { return GetSafeHwnd(); }
    Json::Value& GetMachineLabelSettings() override { return settings; }
    bool OnCommand(int id, int code) override {
        (void)code;
        commands.push_back(id);
        if (id == ID_MACHINE_LABELS)
            window.reset();
        return true;
    }

    // Creates the window over the cells, as the graph's toggle does.
    MachLblDlgTimeDlg* Open(std::vector<CDataCell*> cells) {
        window = std::make_unique<MachLblDlgTimeDlg>(this);
        window->CreateModeless(this);
        window->BuildRows(cells, settings);
        window->show();
        return window.get();
    }

    int updates = 0;
    std::vector<int> commands;
    Json::Value settings;
    std::unique_ptr<MachLblDlgTimeDlg> window;
};

BearingRec MachLblDlgTimeBearing(const char* name, int32_t ver) {
    BearingRec b;
    b.Name = QString::fromUtf8(name);
    b.FTF = 0.4;
    b.BSF = 2.5;
    b.BPFO = 3.1;
    b.BPFI = 4.9;
    b.Ver = ver | 1; // given by its frequencies
    return b;
}

// The list row of the tree row.
int MachLblDlgTimeListRow(MachLblDlgTimeDlg* dlg, const MachLblDlgTimeDlg::CLabelRow* row) {
    const auto& rows = dlg->GetList()->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->userData == row)
            return int(i);
    return -1;
}

// A click in the cell of the row's column, as the user toggles it.
void MachLblDlgTimeClickCell(MachLblDlgTimeDlg* dlg, const MachLblDlgTimeDlg::CLabelRow* row, MachLblDlgTimeDlg::Column column) {
    platform::ui::RECT cell;
    ASSERT_TRUE(
        GetSubItemRectFromHeader(dlg->GetList(), MachLblDlgTimeListRow(dlg, row), dlg->GetColumnIndex(column), cell));
    QTest::mouseClick(dlg->GetList()->viewport(), Qt::LeftButton, {},
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}

QStringList MachLblDlgTimeHeaders(MachLblDlgTimeDlg* dlg) {
    QStringList out;
    auto* model = dlg->GetList()->model();
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

class MachLblDlgTimeTest : public GraphDbTest {
protected:
    CDataCell* AddCellUnder(CBranch* point, const char* name) {
        CDataCell* cell = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), point);
        cell->SetName(QString::fromUtf8(name));
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    void SetStages(CBranch* branch, const std::vector<std::array<double, 3>>& defs,
                   const std::vector<BearingRec>& inputBearings = {}) {
        XmlGearbox* box = branch->GetParams()->Gearbox;
        box->Stages.RemoveAll();
        for (const auto& def : defs) {
            auto* stage = new XmlGearboxStage;
            stage->T_In = int32_t(def[0]);
            stage->T_Out = int32_t(def[1]);
            stage->UserRatio = def[2];
            if (!inputBearings.empty())
                stage->B_In = WriteBearingListJson(inputBearings);
            box->Stages.Add(stage);
        }
        ASSERT_TRUE(m_Db->StoreBranch(branch));
    }
    // The first row below the container (any depth) that the predicate takes.
    template <class Pred> static const MachLblDlgTimeDlg::CLabelRow* Find(const MachLblDlgTimeDlg::CLabelRow* row, Pred pred) {
        if (pred(row))
            return row;
        if (auto* c = dynamic_cast<const MachLblDlgTimeDlg::CLabelItemContainer*>(row))
            for (const auto& child : c->GetChildren())
                if (const MachLblDlgTimeDlg::CLabelRow* found = Find(child.get(), pred))
                    return found;
        return nullptr;
    }
    static const MachLblDlgTimeDlg::CLabelRow* ByName(MachLblDlgTimeDlg* dlg, const QString& name) {
        for (const auto& m : dlg->GetMachines())
            if (const auto* found =
                    Find(m.get(), [&](const MachLblDlgTimeDlg::CLabelRow* r) { return r->GetName() == name; }))
                return found;
        return nullptr;
    }
    // The window saves its checks from the cells it shows when it goes: before the file closes.
    void TearDown() override {
        m_Owner.window.reset();
        GraphDbTest::TearDown();
    }

    TestLabelOwner m_Owner;
};

} // namespace

TEST_F(MachLblDlgTimeTest, OneMachineRowPerMachineAndColumnsOnlyForWhatRowsHave) {
    CDataCell* a = AddCellUnder(m_Point, "A");
    CDataCell* b = AddCellUnder(m_Point, "B");
    CBranch* fan = AddBranch(dynamic_cast<CBranch*>(m_Db->GetTreeRoot()), BRANCH_MACHINE, "Fan");
    CBranch* q1 = AddBranch(fan, BRANCH_POINT_1D, "Q1");
    CDataCell* c = AddCellUnder(q1, "C");

    MachLblDlgTimeDlg* dlg = m_Owner.Open({a, b});
    ASSERT_EQ(dlg->GetMachines().size(), 1u);
    EXPECT_EQ(MachLblDlgTimeHeaders(dlg), QStringList({"Tree", "Output Speed"}));
    EXPECT_EQ(dlg->GetList()->GetRowCount(), 2);
    EXPECT_EQ(dlg->GetList()->Rows()[1]->label, "  P1");
    EXPECT_EQ(dlg->windowTitle(), "Labels Selection");

    dlg = m_Owner.Open({a, c});
    EXPECT_EQ(dlg->GetMachines().size(), 2u);

    // One bearing anywhere brings the four bearing columns; a point has no input speed.
    ASSERT_TRUE(q1->SetBearings({MachLblDlgTimeBearing("6205", 0)}));
    dlg = m_Owner.Open({c});
    EXPECT_EQ(MachLblDlgTimeHeaders(dlg), QStringList({"Tree", "Output Speed", "FTF", "BSF2", "BPFI", "BPFO"}));
    EXPECT_EQ(dlg->windowTitle(), "Labels Selection C");
    // Placed at the owner's right edge, 10 pixels below its top.
    const QRect owner(m_Owner.mapToGlobal(QPoint(0, 0)), m_Owner.size());
    EXPECT_EQ(dlg->frameGeometry().right(), owner.right());
    EXPECT_EQ(dlg->frameGeometry().top(), owner.top() + 10);
}

TEST_F(MachLblDlgTimeTest, StagesGiveSpeedsAndGearMeshFrequencies) {
    // Stage 1 by its ratio 2.5, stage 2 by teeth 20 / 60, stage 3 by teeth 30 / 10.
    SetStages(m_Machine, {{0, 0, 2.5}, {20, 60, 0}, {30, 10, 0}});
    CDataCell* a = AddCellUnder(m_Point, "A");
    MachLblDlgTimeDlg* dlg = m_Owner.Open({a});
    EXPECT_EQ(MachLblDlgTimeHeaders(dlg), QStringList({"Tree", "Input Speed", "Output Speed", "GMF"}));
    const auto* s1 = ByName(dlg, "Pump Stage 1");
    const auto* s2 = ByName(dlg, "Pump Stage 2");
    const auto* s3 = ByName(dlg, "Pump Stage 3");
    ASSERT_TRUE(s1 && s2 && s3);
    EXPECT_EQ(s1->GetEditor(MachLblDlgTimeDlg::COL_GMF), nullptr);
    EXPECT_NE(s2->GetEditor(MachLblDlgTimeDlg::COL_GMF), nullptr);

    const double x = 10.0;
    for (const auto* stage : {s1, s2, s3}) {
        auto* row = const_cast<MachLblDlgTimeDlg::CLabelRow*>(stage);
        row->SetInputSpeedState(1);
        row->SetGmfState(1);
    }
    const MachLblDlgTimeDlg::Labels labels = dlg->GetLabels(m_Machine, x);
    std::map<QString, double> byText;
    for (const auto& [text, f] : labels)
        byText[text.trimmed()] = f;
    EXPECT_DOUBLE_EQ(byText["Input Speed Pump Stage 1"], 10.0);
    EXPECT_DOUBLE_EQ(byText["Input Speed Pump Stage 2"], 25.0);
    EXPECT_DOUBLE_EQ(byText["GMF Pump Stage 2"], 20 * 25.0);
    EXPECT_DOUBLE_EQ(byText["Input Speed Pump Stage 3"], 25.0 / 3);
    EXPECT_DOUBLE_EQ(byText["GMF Pump Stage 3"], 30 * 25.0 / 3);
    EXPECT_EQ(byText.count("GMF Pump Stage 1"), 0u);
    // Sorted by frequency.
    for (size_t i = 1; i < labels.size(); ++i)
        EXPECT_LE(labels[i - 1].second, labels[i].second);
    EXPECT_TRUE(dlg->GetLabels(nullptr, x).empty());
}

TEST_F(MachLblDlgTimeTest, CloseLabelsMergeAtTheirMeanAndOthersArePadded) {
    const MachLblDlgTimeDlg::Labels merged = MachLblDlgTimeDlg::MergeCloseLabels(
        {{QStringLiteral("C"), 50.0}, {QStringLiteral("A"), 24.99995}, {QStringLiteral("B"), 25.00004}},
        MachLblDlgTimeDlg::kMergeTolerance);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].first, "A\nB");
    EXPECT_DOUBLE_EQ(merged[0].second, (24.99995 + 25.00004) / 2);
    EXPECT_EQ(merged[1].first, "C\n");
    EXPECT_DOUBLE_EQ(merged[1].second, 50.0);
    // Just outside the tolerance: two entries, no padding.
    const MachLblDlgTimeDlg::Labels apart = MachLblDlgTimeDlg::MergeCloseLabels(
        {{QStringLiteral("A"), 25.0}, {QStringLiteral("B"), 25.0002}}, MachLblDlgTimeDlg::kMergeTolerance);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_EQ(apart[0].first, "A");
}

TEST_F(MachLblDlgTimeTest, TheChoiceIsStoredAndTheCloseBoxPostsTheToggle) {
    CDataCell* a = AddCellUnder(m_Point, "A");
    MachLblDlgTimeDlg* dlg = m_Owner.Open({a});
    const auto* point = ByName(dlg, "P1");
    ASSERT_NE(point, nullptr);
    // Nothing stored: all off.
    EXPECT_EQ(point->GetColumnMask(), 0);
    EXPECT_TRUE(dlg->GetLabels(m_Machine, 25.0).empty());
    MachLblDlgTimeClickCell(dlg, point, MachLblDlgTimeDlg::COL_OSPEED);
    EXPECT_EQ(m_Owner.updates, 1);
    EXPECT_EQ(point->GetColumnMask(), 1 << MachLblDlgTimeDlg::COL_OSPEED);
    const MachLblDlgTimeDlg::Labels labels = dlg->GetLabels(m_Machine, 25.0);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].first, "Output Speed P1");
    EXPECT_DOUBLE_EQ(labels[0].second, 25.0);

    // The close box asks the owner, which deletes the window; the choice is saved.
    dlg->close();
    EXPECT_NE(m_Owner.window, nullptr);
    EXPECT_WITHIN_MS(5000, m_Owner.window == nullptr);
    EXPECT_EQ(m_Owner.commands, std::vector<int>({IMachineLabelOwner::ID_MACHINE_LABELS}));
    EXPECT_EQ(m_Owner.settings["slbl"][QStringLiteral("b%1").arg(m_Point->GetId()).toStdString()].asInt(),
              1 << MachLblDlgTimeDlg::COL_OSPEED);
    EXPECT_EQ(m_Owner.settings["slbl"][QStringLiteral("b%1").arg(m_Machine->GetId()).toStdString()].asInt(),
              0);

    dlg = m_Owner.Open({a});
    EXPECT_EQ(ByName(dlg, "P1")->GetColumnMask(), 1 << MachLblDlgTimeDlg::COL_OSPEED);
    EXPECT_EQ(dlg->GetLabels(m_Machine, 25.0).size(), 1u);
}

TEST_F(MachLblDlgTimeTest, BearingsOfAPointOnTheInputSideTurnAtThePointsSpeed) {
    // Pump > Drive (factor 2) > Shaft (factor 3) > Q (input side of its parent: factor 1/3).
    CBranch* drive = AddBranch(m_Machine, BRANCH_GENERAL, "Drive");
    drive->SetSpeedFactor(2.0);
    CBranch* shaft = AddBranch(drive, BRANCH_GENERAL, "Shaft");
    shaft->SetSpeedFactor(3.0);
    CBranch* q = AddBranch(shaft, BRANCH_POINT_1D, "Q");
    ASSERT_TRUE(q->SetLocation(2, 0));
    ASSERT_TRUE(m_Db->StoreBranch(q));
    ASSERT_TRUE(q->SetBearings({MachLblDlgTimeBearing("6205", 0)}));
    // Two stages with an input bearing each on the machine, for the picture.
    SetStages(m_Machine, {{0, 0, 1.5}, {20, 60, 0}}, {MachLblDlgTimeBearing("NU210", 0)});
    CDataCell* cell = AddCellUnder(q, "A");
    MachLblDlgTimeDlg* dlg = m_Owner.Open({cell});
    const auto* bearing = ByName(dlg, "6205");
    ASSERT_NE(bearing, nullptr);
    EXPECT_EQ(bearing->GetKey(), QStringLiteral("b%1_6205_1").arg(q->GetId()));
    auto* row = const_cast<MachLblDlgTimeDlg::CLabelRow*>(bearing);
    for (auto set : {&MachLblDlgTimeDlg::CLabelRow::SetFtfState, &MachLblDlgTimeDlg::CLabelRow::SetBsf2State,
                     &MachLblDlgTimeDlg::CLabelRow::SetBpfiState, &MachLblDlgTimeDlg::CLabelRow::SetBpfoState})
        (row->*set)(1);
    const double x = 10.0, r = 2.0 * 3.0 / 3.0;
    EXPECT_DOUBLE_EQ(bearing->GetSpeedRatio(), r);
    MachLblDlgTimeDlg::Labels labels = dlg->GetLabels(m_Machine, x);
    std::map<QString, double> byText;
    for (const auto& [text, f] : labels)
        byText[text] = f;
    EXPECT_DOUBLE_EQ(byText["Input Bearing 6205 FTF"], x * r * 0.4);
    EXPECT_DOUBLE_EQ(byText["Input Bearing 6205 BSF2"], x * r * 2.5 * 2);
    EXPECT_DOUBLE_EQ(byText["Input Bearing 6205 BPFI"], x * r * 4.9);
    EXPECT_DOUBLE_EQ(byText["Input Bearing 6205 BPFO"], x * r * 3.1);
    EXPECT_EQ(byText.size(), 4u);
    // Part rows have both speeds; the part's input speed is its output over its own factor.
    const auto* drivePart = ByName(dlg, "Drive");
    auto* driveRow = const_cast<MachLblDlgTimeDlg::CLabelRow*>(drivePart);
    driveRow->SetInputSpeedState(1);
    driveRow->SetOutputSpeedState(1);
    byText.clear();
    for (const auto& [text, f] : dlg->GetLabels(m_Machine, x))
        byText[text.trimmed()] = f;
    EXPECT_DOUBLE_EQ(byText["Input Speed Drive"], x);
    EXPECT_DOUBLE_EQ(byText["Output Speed Drive"], 2 * x);
    // A stage bearing on the input shaft turns at the stage's input speed.
    const auto* stageBearing = Find(dlg->GetMachines().front().get(), [](const MachLblDlgTimeDlg::CLabelRow* r) {
        return dynamic_cast<const MachLblDlgTimeDlg::CLabelStageBearing*>(r) && r->GetParent()->GetName() == "Pump Stage 2";
    });
    ASSERT_NE(stageBearing, nullptr);
    EXPECT_EQ(stageBearing->GetKey(), QStringLiteral("b%1_s1_NU210_3").arg(m_Machine->GetId()));
    MachLblDlgTimeClickCell(dlg, stageBearing, MachLblDlgTimeDlg::COL_FTF);
    byText.clear();
    for (const auto& [text, f] : dlg->GetLabels(m_Machine, x))
        byText[text.trimmed()] = f;
    // The list's buttons choose one at a time: the click leaves only the stage bearing's FTF on.
    ASSERT_EQ(byText.size(), 1u);
    EXPECT_DOUBLE_EQ(byText["Input Bearing NU210 FTF"], x * 1.5 * 0.4);

    const QImage picture = dlg->grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
    picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-machine-labels.png"));
    picture.save(QStringLiteral(ORVEX_SCREENS_DIR "/machine-labels.png"));
    // The checked button's cell is darker in its centre than an unchecked one's.
    platform::ui::RECT on, off;
    ASSERT_TRUE(GetSubItemRectFromHeader(dlg->GetList(), MachLblDlgTimeListRow(dlg, stageBearing),
                                         dlg->GetColumnIndex(MachLblDlgTimeDlg::COL_FTF), on));
    ASSERT_TRUE(GetSubItemRectFromHeader(dlg->GetList(), MachLblDlgTimeListRow(dlg, stageBearing),
                                         dlg->GetColumnIndex(MachLblDlgTimeDlg::COL_BSF2), off));
    const QPoint origin = dlg->GetList()->viewport()->mapTo(dlg, QPoint(0, 0));
    const auto centre = [&](const platform::ui::RECT& r) {
        return QColor(picture.pixel(origin + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)))
            .lightness();
    };
    EXPECT_LT(centre(on), centre(off) - 60);
}
