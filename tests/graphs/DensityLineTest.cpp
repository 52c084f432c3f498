/*
 * Checks the density line of a graph: median, values, snapping, axis ranges, cursor counts, info
 * text, depth and labels. The first tests wrap a provider that has no record in Line and hand it
 * classes built by Positive, Negative and Zero, so they need no database. The database tests write
 * real records, reopen the file and reach the provider through a density buffer. Reading labels
 * back from the file drops that buffer, so a provider or label pointer fetched earlier is dead
 * afterwards and has to be fetched again.
 */
#include "DensityTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"

#include <cfloat>
#include <cmath>

using namespace graphtest;

namespace {

// Arithmetic middle of class k, the point the provider snaps to and reports as a median. Centre(2)
// is (1.3195 + 1.5157) / 2 = 1.4176; the geometric middle, 1.4142, would miss the tolerances
// below.
double Centre(int k) {
    return (Edge(k) + Edge(k + 1)) / 2;
}

// The percent stays 0 here because it depends on the other classes of the line; the constructor of
// Line fills it in. Positive(1, 2) runs from 1.1487 to 1.3195.
DensityClass Positive(int k, int count) {
    return {k, count, 0, Edge(k), Edge(k + 1)};
}

// The edges change sign and also swap places, so that Lower stays below Upper: Negative(0, 1) runs
// from -1.1487 to -1. A higher k therefore means a lower value.
DensityClass Negative(int k, int count) {
    return {k, count, 0, -Edge(k + 1), -Edge(k)};
}

// Without width: both bounds are 0, so a median that falls in this class is exactly 0.
DensityClass Zero(int count) {
    return {0, count, 0, 0, 0};
}

// A line without a record, holding the classes as the record would give them.
struct Line {
    // Takes the classes by value because it writes the percents into them, while the tests pass
    // const rows that they read again later.
    explicit Line(std::vector<DensityClass> classes) {
        int total = 0;
        for (const DensityClass& c : classes)
            total += c.Count;
        // Counts 1, 1 and 2 become 25, 25 and 50 percent. A total of 0 gives 0 instead of a
        // division by zero.
        for (DensityClass& c : classes)
            c.Percent = total ? c.Count * 100.0 / total : 0;
        provider.SetClasses(classes.data(), int(classes.size()));
    }
    // No record stands behind it, so its answers come from the classes handed over in the
    // constructor.
    CProviderDensityAmplitude provider{nullptr};
};

} // namespace

// Counts are taken off the lowest and the highest class in step until one class is left. For 1, 1,
// 2 the single count of class 0 cancels one of class 2, which leaves 1 and 1 in classes 1 and 2;
// on that tie the upper class wins, hence Centre(2).
TEST(DensityLine, MedianCancelsCountsFromBothEnds) {
    struct Row {
        std::vector<DensityClass> classes;
        double median;
    };
    // Two longer traces: in 1, 1, 1, 1, 3 the top class loses one count to each of the three
    // lowest and is used up, so class 3 remains. In 6, 1, 1, 1, 2 class 0 gives up 2 + 1 + 1 + 1 =
    // 5 and still has one left. In the row with two negative classes the sorted counts are 2, 1,
    // 2, so the middle one, Negative(0), remains; cancelled in the given order it would be
    // Negative(1).
    const Row rows[] = {
        {{Positive(0, 1), Positive(1, 1), Positive(2, 2)}, Centre(2)},
        // Two equal counts: the upper class.
        {{Positive(0, 3), Positive(1, 3)}, Centre(1)},
        {{Positive(0, 5), Positive(1, 1), Positive(2, 1)}, Centre(0)},
        {{Negative(0, 1), Zero(2), Positive(0, 1)}, 0.0},
        // Negative classes come in index order, not in value order: they cancel sorted.
        {{Negative(0, 1), Negative(1, 2), Positive(0, 2)}, -Centre(0)},
        {{Positive(0, 6), Positive(1, 1), Positive(2, 1), Positive(3, 1), Positive(4, 2)}, Centre(0)},
        {{Positive(0, 1), Positive(1, 1), Positive(2, 1), Positive(3, 1), Positive(4, 3)}, Centre(3)},
        {{}, 0.0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        Line line(rows[i].classes);
        EXPECT_NEAR(line.provider.GetMedian(), rows[i].median, 1e-12);
    }
    Line first({Positive(0, 1), Positive(1, 1), Positive(2, 2)});
    // Written out as a number, so it also checks Edge and Centre, on which the other expectations
    // rest.
    EXPECT_NEAR(first.provider.GetMedian(), 1.4176, 1e-4);
    // Over a range only the overlapping classes count.
    EXPECT_NEAR(first.provider.GetMedianInRange(0.5, Centre(0)), Centre(0), 1e-12);
    // The range starts at 1.2341, above the end of class 0 at 1.1487. Classes 1 and 2 remain with
    // the counts 1 and 2, and cancelling leaves class 2.
    EXPECT_NEAR(first.provider.GetMedianInRange(Centre(1), Edge(3)), Centre(2), 1e-12);
    // No class reaches this range, so the answer is 0, as for an empty line.
    EXPECT_EQ(first.provider.GetMedianInRange(5, 6), 0.0);
    // Asking leaves the line's classes as they were.
    EXPECT_NEAR(first.provider.GetMedian(), Centre(2), 1e-12);
}

TEST(DensityLine, ValuesSnappingAndNeighbourClasses) {
    // The percents are 25, 25 and 50, which the values below refer to.
    Line line({Negative(0, 1), Positive(0, 1), Positive(1, 2)});
    // On the shared edge: the lower class's percent (the first that holds it).
    EXPECT_DOUBLE_EQ(line.provider.GetValueAt(Edge(1)), 25.0);
    EXPECT_DOUBLE_EQ(line.provider.GetValueAt(Centre(1)), 50.0);
    EXPECT_EQ(line.provider.GetValueAt(10.0), 0.0);

    double x = -1.1;
    // The centre is returned and also written to x: -1.1 lies in the negative class from -1.1487
    // to -1.
    EXPECT_NEAR(line.provider.SnapToClassCentre(x), -(1 + Edge(1)) / 2, 1e-12);
    EXPECT_NEAR(x, -(1 + 1.1487) / 2, 1e-4);
    // 1.5309 lies in class 3, which this line does not hold. Snapping goes by the edges of the
    // scheme, not by the classes present.
    x = Edge(3) * 1.01;
    line.provider.SnapToClassCentre(x);
    EXPECT_NEAR(x, Centre(3), 1e-12);

    double lower = 0, upper = 0;
    ASSERT_TRUE(line.provider.GetClassBounds(1.2, lower, upper));
    EXPECT_NEAR(lower, Edge(1), 1e-12);
    EXPECT_NEAR(upper, Edge(2), 1e-12);
    // The line has no class here either, yet the bounds come back, mirrored and still in ascending
    // order: -1.3195 and -1.1487.
    ASSERT_TRUE(line.provider.GetClassBounds(-1.2, lower, upper));
    EXPECT_NEAR(lower, -Edge(2), 1e-12);
    EXPECT_NEAR(upper, -Edge(1), 1e-12);
    // A value on an edge lies in the class above it.
    ASSERT_TRUE(line.provider.GetClassBounds(Edge(2), lower, upper));
    EXPECT_NEAR(lower, Edge(2), 1e-12);

    // With no class on that side the value comes back unchanged, so an equal result means that
    // there was nowhere to step.
    EXPECT_EQ(line.provider.GetPreviousClassCentre(-5.0), -5.0);
    EXPECT_EQ(line.provider.GetNextClassCentre(5.0), 5.0);
    // 1.1587 already lies in class 1, so the step leads to class 0 and not to the centre of its
    // own class.
    EXPECT_NEAR(line.provider.GetPreviousClassCentre(Edge(1) + 0.01), Centre(0), 1e-12);
    EXPECT_NEAR(line.provider.GetNextClassCentre(0.0), Centre(0), 1e-12);
    // 0.5 lies in no class; the next one below is the negative class, on the other side of zero.
    EXPECT_NEAR(line.provider.GetPreviousClassCentre(0.5), -Centre(0), 1e-12);

    double px = 1.2, py = 0;
    // Moves x from 1.2 to the centre 1.2341 and sets y to the percent of that class.
    ASSERT_TRUE(line.provider.SnapPoint(&px, &py, 1));
    EXPECT_NEAR(px, Centre(1), 1e-12);
    EXPECT_DOUBLE_EQ(py, 50.0);
    // A last argument of 0 or a missing y pointer is refused.
    EXPECT_FALSE(line.provider.SnapPoint(&px, &py, 0));
    EXPECT_FALSE(line.provider.SnapPoint(&px, nullptr, 1));
}

// Positive ends widen by one class; a negative end goes one class further from the classes
// (outwards at the bottom, towards zero at the top); zero stays.
TEST(DensityLine, XRangeHoldsEveryClassWithOneMoreAtEachEnd) {
    struct Row {
        std::vector<DensityClass> classes;
        double from, to;
    };
    // In the first row the classes span 1 to 1.5157 and the range becomes 0.8706 to 1.7411; the
    // gap at class 1 plays no part. In the second row -1.3195 to -1 becomes -1.5157 to -0.8706.
    const Row rows[] = {
        {{Positive(0, 1), Positive(2, 1)}, Edge(-1), Edge(4)},
        {{Negative(1, 1), Negative(0, 1)}, -Edge(3), -Edge(-1)},
        {{Negative(0, 1), Positive(1, 1)}, -Edge(2), Edge(3)},
        {{Zero(1), Positive(0, 1)}, 0.0, Edge(2)},
        {{Negative(0, 1), Zero(1)}, -Edge(2), 0.0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        Line line(rows[i].classes);
        CScale scale;
        ASSERT_TRUE(line.provider.FitXRange(scale));
        EXPECT_NEAR(scale.GetFrom(), rows[i].from, 1e-12);
        EXPECT_NEAR(scale.GetMax(), rows[i].to, 1e-12);
        for (const DensityClass& c : rows[i].classes) {
            EXPECT_LE(scale.GetFrom(), c.Lower);
            EXPECT_GE(scale.GetMax(), c.Upper);
        }
        // Writes into the same scale, so the x checks have to come first. The y axis is 0 to 100
        // whatever the percents are.
        ASSERT_TRUE(line.provider.FitYRange(scale));
        EXPECT_EQ(scale.GetFrom(), 0.0);
        EXPECT_EQ(scale.GetMax(), 100.0);
    }
}

TEST(DensityLine, NonPositiveClassesAndCursorCounts) {
    // A zero class is enough for a true answer; no negative class is needed.
    Line zero({Zero(2), Positive(0, 1)});
    EXPECT_TRUE(zero.provider.HasNonPositiveClasses());
    Line positive({Positive(0, 1), Positive(1, 3)});
    EXPECT_FALSE(positive.provider.HasNonPositiveClasses());
    Line empty({});
    EXPECT_FALSE(empty.provider.HasNonPositiveClasses());

    Line line({Positive(0, 1), Positive(1, 2), Positive(2, 4)});
    CCursorDynamic cursor;
    cursor.SetPosition(Centre(1), false);
    struct Row {
        int mode;
        double band;
        double count;
    };
    // In mode 10 the range runs upwards from the cursor by the spacing: 1.2341 + 0.2816 = 1.5157
    // covers classes 1 and 2, so 2 + 4 = 6. If it ran downwards as well, it would take in class 0
    // and give 7. Spacing 0 and mode 1 leave the class under the cursor, and mode 0 counts
    // nothing.
    for (const Row& row : {Row{1, 0, 2}, Row{10, Edge(3) - Centre(1), 6}, Row{10, 0, 2}, Row{0, 0, 0}}) {
        SCOPED_TRACE(row.mode);
        cursor.SetMode(row.mode);
        cursor.SetSidebandSpacing(row.band, false);
        EXPECT_EQ(CountClassesInCursorRange(&line.provider, &cursor), row.count);
    }
    EXPECT_EQ(CountClassesInCursorRange(&line.provider, nullptr), 0.0);
    EXPECT_EQ(CountClassesInCursorRange(&empty.provider, &cursor), 0.0);
    // The cursor bar reads the same through its bin interface.
    auto* bins = dynamic_cast<IDensityCursorSource*>(static_cast<IDataProvider*>(&line.provider));
    // The cast starts from IDataProvider, so the bin interface has to be found at run time, as it
    // would be by code that holds just that base.
    ASSERT_NE(bins, nullptr);
    // The loop above left the cursor in mode 0 with spacing 0, so both are set again.
    cursor.SetMode(10);
    cursor.SetSidebandSpacing(Edge(3) - Centre(1), false);
    EXPECT_EQ(CountInCursorBins(bins, &cursor), 6.0);
    EXPECT_EQ(TotalBinCount(bins), 7.0);
    double lower = 0, upper = 0;
    ASSERT_TRUE(bins->GetBinRange(Centre(1), lower, upper));
    EXPECT_NEAR(lower, Edge(1), 1e-12);
    EXPECT_NEAR(upper, Edge(2), 1e-12);
    EXPECT_EQ(GetTotalClassCount(&line.provider), 7.0);
    EXPECT_EQ(GetTotalClassCount(&empty.provider), 0.0);
    EXPECT_EQ(line.provider.GetKind(), 14);
    EXPECT_EQ(line.provider.GetLineIndex(), 1);
    EXPECT_EQ(line.provider.GetYAxisText(), QStringLiteral("%"));
}

// One cell with one record whose classes 0, 1 and 2 hold 1, 1 and 2 counts, that is 25, 25 and 50
// percent. Ids are kept instead of pointers, because closing the database ends the life of the
// cell.
class DensityLineDbTest : public DensityTest {
protected:
    void SetUp() override {
        DensityTest::SetUp();
        CDataCellDensity* cell = AddDensity();
        m_RecordId = Write(cell, At(0), Histogram({{0, 1}, {1, 1}, {2, 2}}));
        m_CellId = cell->GetId();
        Reopen();
        View().DisplayUserLabel = 1;
    }
    // Makes the buffer at the first call, so a test can still set View() before it. Later calls
    // use the same buffer until Reopen drops it. Without an active record the test fails and the
    // caller gets null.
    CProviderDensityAmplitude* Provider() {
        if (!m_Buffer)
            MakeDensity({m_CellId});
        CRecDensity* record = m_Buffer->GetActiveRecord();
        EXPECT_NE(record, nullptr);
        return record ? record->GetProvider() : nullptr;
    }
    // The record's stored labels, read from the reopened file.
    struct Stored {
        QString guid;
        QString text;
        int32_t graphType;
        int32_t displayPart;
        double link_posX;
    };
    // Reopens first, so the labels come from the file and not from a provider's memory. This
    // destroys the buffer: call Provider() again before using a provider or its labels.
    std::vector<Stored> StoredLabels() {
        Reopen();
        Labels labels;
        EXPECT_TRUE(m_Db->ReadLabels(m_Db->FindCell(m_CellId), m_RecordId, &labels));
        std::vector<Stored> out;
        for (int i = 0; i < labels.vLabels.GetCount(); ++i) {
            const Label* l = labels.vLabels[i];
            // Copied field by field, since the labels end with this function.
            out.push_back({l->guid, l->text, l->graphType, l->displayPart, l->link_posX});
        }
        return out;
    }
    int32_t m_CellId = 0;
    int32_t m_RecordId = 0;
};

TEST_F(DensityLineDbTest, FreedBlockReloadsAndAGoneRecordAnswersFalse) {
    CProviderDensityAmplitude* p = Provider();
    ASSERT_NE(p, nullptr);
    CScale scale;
    ASSERT_TRUE(p->FitXRange(scale));
    // Frees the class block; the next question to the provider loads it again from the record.
    ASSERT_TRUE(p->Release());
    EXPECT_FALSE(p->IsLoaded());
    ASSERT_TRUE(p->FitXRange(scale));
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_NEAR(scale.GetFrom(), Edge(-1), 1e-12);
    EXPECT_NEAR(scale.GetMax(), Edge(4), 1e-12);

    auto* cell = dynamic_cast<CDataCellDensity*>(p->GetDataCell());
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->DeleteRecords({m_RecordId}));
    // Drops the block once more, so the calls below have to look for the deleted record. They
    // answer false or 0, and a step returns its start value.
    p->Release();
    EXPECT_FALSE(p->FitXRange(scale));
    EXPECT_FALSE(p->FitYRange(scale));
    EXPECT_EQ(p->GetValueAt(1.1), 0.0);
    EXPECT_EQ(p->GetMedian(), 0.0);
    EXPECT_EQ(p->GetNextClassCentre(0.5), 0.5);
}

TEST_F(DensityLineDbTest, AnotherDisplayUnitRebuildsTheBlockInIt) {
    View().ViewUnit = k220::UnitG;
    CProviderDensityAmplitude* p = Provider();
    std::vector<DensityClass> classes;
    ASSERT_TRUE(p->GetClasses(classes));
    EXPECT_TRUE(k220::UnitsEqual(p->GetRecord()->GetDisplayUnit(), k220::UnitG));
    // The provider already holds a block in g. The next request has to notice the changed unit and
    // convert, with the same three classes.
    View().ViewUnit = k220::UnitMPerS;
    DensityClass* table = nullptr;
    int count = 0;
    ASSERT_TRUE(p->GetClassBlock(table, count));
    // The table returned by GetClassBlock belongs to the caller, who must release it with free.
    std::free(table);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(k220::UnitsEqual(p->GetRecord()->GetDisplayUnit(), k220::UnitMPerS));
    EXPECT_EQ(p->GetXUnitText(), UnitToText(k220::UnitMPerS));
}

TEST_F(DensityLineDbTest, InfoTextDepthAndActiveRecord) {
    CProviderDensityAmplitude* p = Provider();
    // The median of 1, 1, 2 lies in class 2, and the count is their sum, 4.
    const QString expected = g_strCommon.TOT + QStringLiteral(" ") + g_strCommon.Median +
                             QStringLiteral(" ") + FormatValueText(Centre(2), 3) + QStringLiteral("; ") +
                             g_strCommon.TOT + QStringLiteral(" ") + g_strCommon.Count + QStringLiteral(" 4");
    EXPECT_EQ(p->GetInfoText(), expected);
    // Pins the wording itself, which the comparison with the shared texts above would not notice
    // changing.
    EXPECT_TRUE(p->GetInfoText().startsWith(QStringLiteral("TOT Median ")));
    EXPECT_TRUE(p->IsActive());
    EXPECT_TRUE(p->SetActive());
    double z = 0;
    // With a single cell the depth is the time of the record; with two cells it is the position of
    // the cell, as the last test shows.
    ASSERT_TRUE(p->GetZValue(z));
    EXPECT_DOUBLE_EQ(z, At(0));
    EXPECT_FALSE(p->HasSeveralCells());
    EXPECT_DOUBLE_EQ(p->GetRecordTime(), At(0));
    EXPECT_TRUE(p->GetCellPath().endsWith(QStringLiteral("P1\\Density")));
}

TEST_F(DensityLineDbTest, UserLabelsAreStoredEditedAndRemoved) {
    CProviderDensityAmplitude* p = Provider();
    // The label is stored at once, without a call of SaveLabels. The fourth argument 0 ends up as
    // displayPart 2, and 1 as displayPart 1.
    ASSERT_TRUE(p->AddLabel(QStringLiteral("first"), 1.5, 60, 0, 1.1, 25));
    ASSERT_TRUE(p->AddLabel(QStringLiteral("second"), 1.6, 70, 1, 1.2, 25));
    std::vector<Stored> stored = StoredLabels();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text, QStringLiteral("first"));
    EXPECT_EQ(stored[0].displayPart, 2);
    EXPECT_EQ(stored[1].displayPart, 1);
    EXPECT_EQ(stored[0].graphType, 1);
    EXPECT_NEAR(stored[0].link_posX, 1.1, 1e-9);

    p = Provider();
    // The list is fetched before the reload and read after it: ReloadLabels refills the same
    // vector, but label pointers have to be taken afterwards.
    std::vector<CMovableLabel*>* labels = p->GetLabels();
    ASSERT_TRUE(p->ReloadLabels());
    ASSERT_EQ(labels->size(), 2u);
    CMovableLabel* first = (*labels)[0];
    EXPECT_FALSE(p->SetLabelText(nullptr, QStringLiteral("x"), 0));
    ASSERT_TRUE(p->SetLabelText(first, QStringLiteral("renamed"), 1));
    stored = StoredLabels();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text, QStringLiteral("renamed"));
    EXPECT_EQ(stored[0].displayPart, 1);

    p = Provider();
    ASSERT_TRUE(p->ReloadLabels());
    EXPECT_FALSE(p->RemoveLabel(nullptr));
    ASSERT_TRUE(p->RemoveLabel(p->GetLabels()->front()));
    stored = StoredLabels();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, QStringLiteral("second"));

    p = Provider();
    ASSERT_TRUE(p->ReloadLabels());
    ASSERT_TRUE(p->RemoveUserLabels());
    // Both the list in memory and the stored column have to be empty.
    EXPECT_TRUE(p->GetLabels()->empty());
    EXPECT_TRUE(StoredLabels().empty());
}

TEST_F(DensityLineDbTest, SavingDropsStaleLabelsOfLineOneAndMovesThePressedLast) {
    {
        Labels labels;
        // Two labels written past the provider, one for graph type 1, which this line uses for its
        // own labels, and one for type 2.
        for (int type : {1, 2}) {
            auto* l = new Label;
            l->guid = QStringLiteral("stale%1").arg(type);
            l->graphType = type;
            l->type = 1;
            l->text = QStringLiteral("stale");
            labels.vLabels.Add(l);
        }
        ASSERT_TRUE(m_Db->WriteLabels(m_Db->FindCell(m_CellId), m_RecordId, &labels));
    }
    CProviderDensityAmplitude* p = Provider();
    ASSERT_TRUE(p->AddLabel(QStringLiteral("a"), 1, 1, 0, 1.1, 25));
    ASSERT_TRUE(p->AddLabel(QStringLiteral("b"), 1, 1, 0, 1.2, 25));
    p->GetLabels()->front()->SetPressed();
    ASSERT_EQ(p->SaveLabels(), 1);
    // stale1 is gone because the line replaces the stored labels of its own type with its list;
    // stale2 belongs to another type and stays. The pressed label a moves behind b.
    std::vector<Stored> stored = StoredLabels();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].guid, QStringLiteral("stale2"));
    EXPECT_EQ(stored[1].text, QStringLiteral("b"));
    EXPECT_EQ(stored[2].text, QStringLiteral("a"));
}

TEST_F(DensityLineDbTest, MarkerLabelsComeFromTheTreeMarksOfTheirGroup) {
    struct Mark {
        const char* name;
        double value;
        int group;
    };
    // The higher mark of group 0 is saved first, so the expected order, low before high, cannot
    // come from the order of saving.
    for (const Mark& m : {Mark{"g0 high", 1.3, 0}, Mark{"g0 low", 1.05, 0}, Mark{"g1", 1.2, 1},
                          Mark{"g2", 1.4, 2}, Mark{"g3", 1.1, 3}}) {
        TreeMarkRec rec;
        rec.Name = QString::fromUtf8(m.name);
        rec.Value = m.value;
        rec.IdGroup = m.group;
        ASSERT_TRUE(m_Db->SaveTreeMark(m_Point, rec));
    }
    struct Row {
        int kind;
        std::vector<QString> names;
    };
    // Kinds 3, 4 and 5 show the groups 0, 1 and 2. Kind 6 shows nothing, although group 3 has a
    // mark.
    const Row rows[] = {
        {3, {QStringLiteral("g0 low"), QStringLiteral("g0 high")}},
        {4, {QStringLiteral("g1")}},
        {5, {QStringLiteral("g2")}},
        {6, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        View().DisplayLabel = row.kind;
        // SetUp switched user labels on; here the list should hold marker labels alone.
        View().DisplayUserLabel = 0;
        CProviderDensityAmplitude* p = Provider();
        // The buffer, and so the provider, is the same in each round, so the changed View() takes
        // effect through this reload.
        ASSERT_TRUE(p->ReloadLabels());
        std::vector<CMovableLabel*>* labels = p->GetLabels();
        ASSERT_EQ(labels->size(), row.names.size());
        for (size_t i = 0; i < labels->size(); ++i) {
            CMovableLabel* l = (*labels)[i];
            EXPECT_EQ(l->m_Text, row.names[i]);
            EXPECT_EQ(l->m_LabelType, row.kind);
            EXPECT_EQ(l->m_Identity, QStringLiteral("guid_density"));
            EXPECT_DOUBLE_EQ(l->m_LinkY, p->GetValueAt(l->m_LinkX));
        }
        if (row.kind == 3) {
            EXPECT_NEAR((*labels)[0]->m_LinkX, 1.05, 1e-12);
            // 1.05 lies in class 0, from 1 to 1.1487, which holds one of the four counts.
            EXPECT_DOUBLE_EQ((*labels)[0]->m_LinkY, 25.0);
        }
    }
}

// A failed read of the stored labels leaves the reload pending, so the next GetLabels tries
// again.
TEST_F(DensityLineDbTest, FailedLabelReadIsTriedAgainAtTheNextGetLabels) {
    CProviderDensityAmplitude* p = Provider();
    ASSERT_TRUE(p->AddLabel(QStringLiteral("kept"), 1, 1, 0, 1.1, 25));
    const QString table = m_Db->GetDynTableName(p->GetDataCell());
    ASSERT_FALSE(table.isEmpty());
    const auto rename = [&](const char* from, const char* to) {
        SqliteTool(m_Path, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3;")
                               .arg(table, QString::fromLatin1(from), QString::fromLatin1(to)));
    };
    // Renaming the column makes the read fail while the stored labels themselves stay intact.
    rename("Labels", "LabelsAway");
    EXPECT_FALSE(p->ReloadLabels());
    EXPECT_TRUE(p->IsLabelsReloadPending());
    // The column is still away, so the list is empty although the label was added through this
    // provider.
    EXPECT_TRUE(p->GetLabels()->empty());
    rename("LabelsAway", "Labels");
    std::vector<CMovableLabel*>* labels = p->GetLabels();
    EXPECT_FALSE(p->IsLabelsReloadPending());
    ASSERT_EQ(labels->size(), 1u);
    EXPECT_EQ(labels->front()->m_Text, QStringLiteral("kept"));
}

TEST_F(DensityTest, WithTwoCellsALineActivatesItsCellAndItsDepthIsTheCellPosition) {
    CDataCellDensity* a = AddDensity(QStringLiteral("A"));
    CDataCellDensity* b = AddDensity(QStringLiteral("B"));
    Write(a, At(0), Histogram({{0, 1}}));
    Write(b, At(5), Histogram({{1, 1}}));
    Write(b, At(6), Histogram({{1, 1}}));
    const int32_t idA = a->GetId();
    const int32_t idB = b->GetId();
    Reopen();
    View().ViewType = 1;
    View().OrderType = 1;
    // Cell A starts as the active one, so the line of B taken below is inactive at first.
    CBuffer_Density& buffer = MakeDensity({idA, idB}, idA);
    ASSERT_EQ(buffer.GetVectorCount(), 2u);
    CRecDensity* second = nullptr;
    ASSERT_TRUE(buffer.GetVectors()[1]->GetRecordAt(1, second));
    CProviderDensityAmplitude* line = second->GetProvider();
    EXPECT_FALSE(line->IsActive());
    EXPECT_TRUE(line->HasSeveralCells());
    double z = 0;
    ASSERT_TRUE(line->GetZValue(z));
    // B is at position 1 in the list of cells.
    EXPECT_EQ(z, 1.0);

    // Activating a line moves the active cell in the shared parameters as well as the active
    // record of the buffer.
    ASSERT_TRUE(line->SetActive());
    EXPECT_TRUE(line->IsActive());
    EXPECT_EQ(m_Params.ActiveCell, idB);
    EXPECT_EQ(buffer.GetActiveRecord(), second);
    // View 1 shows the active record alone; the caption names its cell.
    ASSERT_TRUE(buffer.RebuildDisplayedRecords());
    EXPECT_EQ(buffer.GetDisplayList(), std::vector<CRecDensity*>{second});
    EXPECT_TRUE(buffer.GetCaption().contains(QStringLiteral("P1\\B     ")));
    CProviderDensityAmplitude* active = nullptr;
    ASSERT_TRUE(buffer.GetActiveProvider(active));
    EXPECT_EQ(active, line);
    // View 2 shows every record of the first cell.
    buffer.SetViewType(2);
    std::vector<CProviderDensityAmplitude*> shown;
    ASSERT_TRUE(buffer.GetDisplayedProviders(shown));
    // Cell A has one record and B two, so a single provider shows that the first cell counts here
    // and not the active one.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetDataCell()->GetId(), idA);
    EXPECT_FALSE(buffer.HasSeveralRecords());
}
