// The graph labels of static-cell N-trends, read back from the cell's row on a second
// connection to the file after each write.
#include "NTrendTestSupport.h"

#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeNote.h"

using namespace graphtest;

namespace {

// Plain copies of a stored label's fields, which outlive the connection they were read from. Row
// fills the struct by position, so the order of the members must match the list there.
struct NTrendLabelStoredLabel {
    QString guid;
    double textX = 0;
    int graphType = 0;
    int type = 0;
    QString text;
    double textY = 0;
    double linkY = 0;
    k220::PhysicalUnit unitY;
    int axeXUnit = 0;
    int displayPart = 0;
};

class NTrendLabelTest : public graphtest::NTrendDbTest {
protected:
    // The base opens the database first, since the cell and the buffer need it. Each test then
    // starts with user labels shown, notes off, and an m/s cell displayed in mm/s.
    void SetUp() override {
        graphtest::NTrendDbTest::SetUp();
        m_Cell = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMPerS);
        Store(m_Cell, {{0, 0.002, 10, 25}, {10, 0.003, 20, 26}});
        m_Buffer = std::make_unique<CBufferNTrendCells>(m_Db.get(), &m_Params, &m_Stop, 1);
        m_Buffer->SetDisplayMode(1);
        m_Buffer->SetBranchNotesMode(0);
        m_Gen = std::make_unique<CINTrendGen_StaticDC>(m_Buffer.get(), m_Cell);
        m_Gen->SetAmplitudeUnit(k220::UnitMmPerS);
        // The generator hands out these two pointers, so they must not be used once it has been
        // reset.
        m_Gen->GetAmplitudeProvider(0, m_Ampl);
        m_Gen->GetPhaseProvider(0, m_Phase);
    }
    void TearDown() override {
        // The generator was built on the buffer and goes first; both go before the base takes down
        // the database.
        m_Gen.reset();
        m_Buffer.reset();
        graphtest::NTrendDbTest::TearDown();
    }
    // The cell's labels as its row holds them, on a connection of its own.
    std::vector<NTrendLabelStoredLabel> Row() {
        // A separate connection sees only what has been written to the file, so a label that was
        // changed in memory but never saved makes the test fail.
        DB_SQLite other(QStringLiteral("Reader"), &m_Sink);
        EXPECT_TRUE(other.SetDatabaseFile(m_Path));
        int code = 1;
        EXPECT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
        std::vector<NTrendLabelStoredLabel> out;
        if (CDataCell* cell = other.FindCell(m_Cell->GetId())) {
            std::unique_ptr<Labels> labels = cell->CloneLabels();
            for (int i = 0; i < labels->vLabels.GetCount(); ++i) {
                const Label* l = labels->vLabels[i];
                out.push_back({l->guid, l->text_posX, l->graphType, l->type, l->text, l->text_posY,
                               l->link_posY, l->unitY, l->axeXUnit, l->displayPart});
            }
        } else {
            // An ASSERT cannot be used in a function that returns a value. This records the
            // failure and lets the connection be closed below.
            ADD_FAILURE() << "cell not found";
        }
        other.StopCloudWorker();
        other.CloseDatabase();
        return out;
    }
    // Stores labels into the cell directly, as another window would have.
    void StoreLabels(const std::vector<std::pair<QString, int>>& guidAndKind, double y = 0.001) {
        Labels labels;
        for (const auto& [guid, kind] : guidAndKind) {
            auto* l = new Label;
            l->guid = guid;
            l->graphType = kind;
            l->type = 1;
            l->text = guid;
            l->text_posX = l->link_posX = At(0);
            l->text_posY = l->link_posY = y;
            l->axeXUnit = 1;
            l->unitY = k220::UnitMPerS;
            l->_unitX = k220::UnitHz;
            labels.vLabels.Add(l);
        }
        m_Cell->SetLabels(&labels);
        // Setting the labels changes the cell in memory; this call writes them to its row.
        ASSERT_TRUE(m_Cell->InsertIntoDb());
    }
    // The identities of the shown labels, which equal the stored guids. A null list gives an empty
    // result instead of a crash.
    static std::vector<QString> Names(const std::vector<CMovableLabel*>* list) {
        std::vector<QString> names;
        if (list)
            for (const CMovableLabel* l : *list)
                names.push_back(l->m_Identity);
        return names;
    }
    static std::vector<QString> Guids(const std::vector<NTrendLabelStoredLabel>& row) {
        std::vector<QString> out;
        for (const NTrendLabelStoredLabel& l : row)
            out.push_back(l.guid);
        return out;
    }

    CDataCellStatic* m_Cell = nullptr;
    std::unique_ptr<CBufferNTrendCells> m_Buffer;
    std::unique_ptr<CINTrendGen_StaticDC> m_Gen;
    INTrendProvider* m_Ampl = nullptr;
    INTrendProvider* m_Phase = nullptr;
};

TEST_F(NTrendLabelTest, PhaseLabelIsStoredAsKindTwoInDegreesBesideUnchangedAmplitudeLabels) {
    StoreLabels({{QStringLiteral("amp"), 1}});
    // Loading the line also builds the label lists, so the label had to be stored before this.
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    ASSERT_EQ(Names(m_Gen->GetLabelList(m_Ampl, 0, 0)), (std::vector<QString>{QStringLiteral("amp")}));
    // Shown in mm/s.
    EXPECT_DOUBLE_EQ(m_Gen->GetLabelList(m_Ampl, 0, 0)->front()->m_TextY, 1.0);

    // Saving one series' label must leave the others alone. The amplitude label shown as 1.0 mm/s
    // has to remain 0.001 m/s in the row and not be rewritten in the shown unit.
    ASSERT_TRUE(m_Gen->AddLabel(m_Phase, QStringLiteral("turn"), At(10), 20));
    const std::vector<NTrendLabelStoredLabel> row = Row();
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].guid, QStringLiteral("amp"));
    EXPECT_DOUBLE_EQ(row[0].textY, 0.001);
    EXPECT_TRUE(k220::UnitsEqual(row[0].unitY, k220::UnitMPerS));
    EXPECT_EQ(row[1].graphType, 2);
    EXPECT_EQ(row[1].type, 1);
    EXPECT_EQ(row[1].text, QStringLiteral("turn"));
    // Phases have no separate stored unit, so 20 degrees are written as 20.
    EXPECT_DOUBLE_EQ(row[1].textY, 20);
    EXPECT_TRUE(k220::UnitsEqual(row[1].unitY, k220::UnitDegree));
    EXPECT_EQ(row[1].axeXUnit, 1);
    EXPECT_EQ(Names(m_Gen->GetLabelList(m_Phase, 0, 0)), (std::vector<QString>{row[1].guid}));
}

TEST_F(NTrendLabelTest, LabelOfKindZeroIsInEveryListItsUnitsReachAndStaysOneStoredLabel) {
    StoreLabels({{QStringLiteral("all"), 0}});
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    INTrendProvider* speed = nullptr;
    INTrendProvider* speedAmpl = nullptr;
    IProviderPolar* polar = nullptr;
    ASSERT_TRUE(m_Gen->GetSpeedProvider(0, speed));
    ASSERT_TRUE(m_Gen->GetSpeedAmplitudeProvider(0, speedAmpl));
    ASSERT_TRUE(m_Gen->GetPolarProvider(0, polar));
    // A cast across from the polar interface to the series interface of the same object, which
    // only dynamic_cast can do without naming the class.
    auto* polarSeries = dynamic_cast<INTrendProvider*>(polar);
    // Stored in m/s over Hz: the amplitude kinds show it, in mm/s.
    for (INTrendProvider* series : {m_Ampl, speedAmpl, polarSeries}) {
        EXPECT_EQ(Names(m_Gen->GetLabelList(series, 0, 0)), (std::vector<QString>{QStringLiteral("all")}));
        EXPECT_DOUBLE_EQ(m_Gen->GetLabelList(series, 0, 0)->front()->m_TextY, 1.0);
    }
    // Degrees and speeds cannot be reached from m/s.
    EXPECT_TRUE(m_Gen->GetLabelList(m_Phase, 0, 0)->empty());
    EXPECT_TRUE(m_Gen->GetLabelList(speed, 0, 0)->empty());
    // No series gives a null list, while a series without labels gives an empty one.
    EXPECT_EQ(m_Gen->GetLabelList(nullptr, 0, 0), nullptr);

    // Written back from every list, it stays one label of every kind.
    ASSERT_TRUE(m_Gen->SaveAllLabels());
    const std::vector<NTrendLabelStoredLabel> row = Row();
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].graphType, 0);
    EXPECT_DOUBLE_EQ(row[0].textY, 0.001);
    EXPECT_DOUBLE_EQ(row[0].textX, At(0));
}

TEST_F(NTrendLabelTest, PolarLabelKeepsItsPlaceOverSaveAndRebuild) {
    IProviderPolar* polar = nullptr;
    ASSERT_TRUE(m_Gen->GetPolarProvider(0, polar));
    auto* series = dynamic_cast<INTrendProvider*>(polar);
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    // (2, 3) mm/s on the plot of an m/s cell.
    ASSERT_TRUE(series->AddLabel(QStringLiteral("orbit"), 2.0, 3.0, 0, 2.0, 3.0));
    std::vector<NTrendLabelStoredLabel> row = Row();
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].graphType, 4);
    EXPECT_EQ(row[0].displayPart, CMovableLabel::kShowBox);
    EXPECT_DOUBLE_EQ(row[0].textX, 0.002);
    EXPECT_DOUBLE_EQ(row[0].textY, 0.003);
    // Two rounds of rebuilding and saving, because a conversion missing in one direction would
    // shift the label by a factor of 1000 each time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(m_Gen->BuildLabels());
        ASSERT_EQ(m_Gen->GetLabelList(series, 0, 0)->size(), 1u);
        const CMovableLabel* shown = m_Gen->GetLabelList(series, 0, 0)->front();
        EXPECT_DOUBLE_EQ(shown->m_TextX, 2.0);
        EXPECT_DOUBLE_EQ(shown->m_TextY, 3.0);
        ASSERT_TRUE(m_Gen->SaveLabels(series, 0, 0));
    }
    EXPECT_DOUBLE_EQ(Row().at(0).textX, 0.002);
}

TEST_F(NTrendLabelTest, MovedLabelOnMillimetreViewStoresMetres) {
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    ASSERT_TRUE(m_Ampl->AddLabel(QStringLiteral("peak"), At(0), 2.0, 1, At(0), 2.0));
    // Adding a label writes it at once; no separate save is needed.
    ASSERT_EQ(Row().at(0).textY, 0.002);
    CMovableLabel* label = m_Gen->GetLabelList(m_Ampl, 0, 0)->front();
    // Text and link point are moved to different heights, so the row shows that each is converted
    // on its own: 3.0 to 0.003 and 2.5 to 0.0025.
    label->m_TextY = 3.0;
    label->m_LinkY = 2.5;
    // Letting go of the label stores its list.
    label->Release(nullptr);
    const std::vector<NTrendLabelStoredLabel> row = Row();
    ASSERT_EQ(row.size(), 1u);
    EXPECT_DOUBLE_EQ(row[0].textY, 0.003);
    EXPECT_DOUBLE_EQ(row[0].linkY, 0.0025);
    EXPECT_TRUE(k220::UnitsEqual(row[0].unitY, k220::UnitMPerS));

    // Rebuilding from the stored labels has to bring back the moved position, and still only one
    // label.
    ASSERT_TRUE(m_Gen->BuildLabels());
    ASSERT_EQ(m_Gen->GetLabelList(m_Ampl, 0, 0)->size(), 1u);
    EXPECT_DOUBLE_EQ(m_Gen->GetLabelList(m_Ampl, 0, 0)->front()->m_TextY, 3.0);
}

TEST_F(NTrendLabelTest, MachineNoteShowsAtItsTimeAndIsNeverStored) {
    TreeNoteRec note;
    note.time = MsToFileTime(At(5));
    note.text = QStringLiteral("Bearing replaced");
    // The note belongs to the machine above the cell, so its label text starts with the machine's
    // name, Pump, on a line of its own.
    ASSERT_TRUE(m_Db->SaveTreeNote(m_Machine, note));
    StoreLabels({{QStringLiteral("amp"), 1}});
    // Notes are switched on before the load, because that is when the lists are built.
    m_Buffer->SetBranchNotesMode(1);
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    const std::vector<CMovableLabel*>* list = m_Gen->GetLabelList(m_Ampl, 0, 0);
    ASSERT_EQ(list->size(), 2u);
    const CMovableLabel* shown = list->back();
    EXPECT_EQ(shown->m_Text, QStringLiteral("Pump\r\nBearing replaced"));
    EXPECT_DOUBLE_EQ(shown->m_TextX, At(5));
    EXPECT_DOUBLE_EQ(shown->m_LinkX, At(5));
    // A note has a time but no value, so its height is 0 for both text and link.
    EXPECT_EQ(shown->m_TextY, 0);
    EXPECT_EQ(shown->m_LinkY, 0);
    EXPECT_EQ(shown->m_LabelType, 10);

    // Saving twice, with a rebuild between, leaves the cell's labels as they were.
    ASSERT_TRUE(m_Gen->SaveLabels(m_Ampl, 0, 0));
    ASSERT_TRUE(m_Gen->BuildLabels());
    ASSERT_TRUE(m_Gen->SaveLabels(m_Ampl, 0, 0));
    EXPECT_EQ(Guids(Row()), (std::vector<QString>{QStringLiteral("amp")}));
}

TEST_F(NTrendLabelTest, AddingWithUserLabelsHiddenKeepsTheStoredOnes) {
    StoreLabels({{QStringLiteral("one"), 1}, {QStringLiteral("two"), 1}});
    // Hidden user labels are absent from the shown list but still present in the row.
    m_Buffer->SetDisplayMode(0);
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    EXPECT_TRUE(m_Gen->GetLabelList(m_Ampl, 0, 0)->empty());
    // The save cannot simply write the shown list, which would reduce the row to the new label. It
    // has to add to the two stored ones.
    ASSERT_TRUE(m_Gen->AddLabel(m_Ampl, QStringLiteral("new"), At(10), 3.0));
    const std::vector<NTrendLabelStoredLabel> row = Row();
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].guid, QStringLiteral("one"));
    EXPECT_EQ(row[1].guid, QStringLiteral("two"));
    EXPECT_EQ(row[2].text, QStringLiteral("new"));
    // Deleting the new one takes only it away.
    ASSERT_TRUE(m_Ampl->DeleteLabel(row[2].guid));
    EXPECT_EQ(Guids(Row()), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(NTrendLabelTest, DeleteAllKeepsOtherKindsAndUnknownNamesWriteNothing) {
    // Kinds 1 and 2 are the amplitude and phase labels of this trend; kind 20 belongs to another
    // graph of the same cell.
    StoreLabels({{QStringLiteral("amp"), 1}, {QStringLiteral("spectrum"), 20}, {QStringLiteral("ph"), 2}});
    ASSERT_TRUE(m_Gen->LoadLine(0, nullptr));
    // Copied before the calls, to show afterwards that refused deletions did not even touch the
    // cell's modification time.
    const SYSTEMTIME before = m_Cell->GetModified();
    EXPECT_FALSE(m_Gen->DeleteLabel(m_Ampl, QStringLiteral("nope")));
    EXPECT_FALSE(m_Gen->DeleteLabel(m_Ampl, QString()));
    // This label exists, but in the phase list. Deleting goes by series and name together.
    EXPECT_FALSE(m_Gen->DeleteLabel(m_Ampl, QStringLiteral("ph")));
    EXPECT_EQ(PackSystemTime(m_Cell->GetModified()), PackSystemTime(before));
    EXPECT_EQ(Guids(Row()), (std::vector<QString>{QStringLiteral("amp"), QStringLiteral("spectrum"),
                                                  QStringLiteral("ph")}));

    // Removes the labels of every kind this generator shows, so the one of kind 20 is left.
    ASSERT_TRUE(m_Gen->DeleteAllLabels());
    EXPECT_EQ(Guids(Row()), (std::vector<QString>{QStringLiteral("spectrum")}));
    EXPECT_TRUE(m_Gen->GetLabelList(m_Ampl, 0, 0)->empty());
}

} // namespace
