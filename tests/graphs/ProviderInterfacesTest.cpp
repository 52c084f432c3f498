// The provider interfaces' default answers and the line caption built on them.
#include "GraphDataFixture.h"

#include "core/PhysicalUnitUtils.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/TrendGenerators.h"
#include "model/tree/TreePaths.h"

namespace graphtest {
namespace {

// A spectrum line of a record that keeps every default but its cell.
class TestLine : public IProviderSpecLine, public IRecUser {
public:
    // Registers the line as a user of the record, to be undone by the destructor. A null record is
    // accepted and makes a line without a cell.
    explicit TestLine(CDynRec* record) : m_pRecord(record) {
        if (record)
            record->AddUser(this);
    }
    // Reads the record once more, so the record must outlive the line. In the caption test the
    // buffer that holds it is declared before the lines and goes after them.
    ~TestLine() override {
        if (m_pRecord)
            m_pRecord->RemoveUser(this);
    }
    int GetKind() override { return 2; }
    // The caption default gets its path from this cell; null here leads to the empty caption the
    // orphan line expects.
    CDataCell* GetDataCell() override { return m_pRecord ? m_pRecord->GetDataCell() : nullptr; }
    CDynRec* m_pRecord;
};

class ProviderInterfacesTest : public GraphDbTest {};

TEST_F(ProviderInterfacesTest, LineCaptionIsTheCellPathAndTheUsersFollowTheLines) {
    auto* cell = AddSpectrumCell();
    Store(cell, At(0));
    auto buffer = MakeBuffer({cell});
    CTestRec* rec = nullptr;
    ASSERT_TRUE(buffer->GetActiveVector()->GetRecord(0, rec));
    {
        TestLine line(rec);
        TestLine second(rec);
        // Each line is its own entry, so two lines on one record count twice.
        EXPECT_EQ(rec->GetUsers().size(), 2u);
        EXPECT_EQ(line.GetCellPathText(), GetTreeItemPath(cell, true));
        EXPECT_TRUE(line.GetCellPathText().endsWith(QStringLiteral("Spec")));
        TestLine orphan(nullptr);
        EXPECT_TRUE(orphan.GetCellPathText().isEmpty());
    }
    // Both lines ended with the inner block, and their destructors must have emptied the list
    // again.
    EXPECT_TRUE(rec->GetUsers().empty());
}

TEST_F(ProviderInterfacesTest, ConstantDefaults) {
    TestLine line(nullptr);
    CScale scale;
    double x = 1;
    std::vector<float> values;
    EXPECT_FALSE(line.GetXRange(scale));
    EXPECT_FALSE(line.GetValues(values));
    EXPECT_EQ(line.GetValueAt(3), 0.0);
    EXPECT_EQ(line.GetSpacingHz(), 1.0);
    EXPECT_EQ(line.GetWindowNoiseBandwidth(), 1.0);
    // DBL_MAX is the value for "no speed" in any unit, not a real reading.
    EXPECT_EQ(line.GetSpeedInUnit(k220::UnitHz), DBL_MAX);
    EXPECT_TRUE(line.GetActiveLabelId().isEmpty());
    // Starts as a defined unit, so an undefined answer can't come from the variable's initial
    // state.
    k220::PhysicalUnit unit = k220::UnitHz;
    EXPECT_TRUE(k220::IsUnitUndefined(line.GetXUnit(unit)));
    EXPECT_FALSE(line.SnapX(scale, x));

    struct Orbit : IProviderOrbit {};
    Orbit orbit;
    EXPECT_EQ(orbit.GetKind(), 5);
    EXPECT_TRUE(orbit.RebuildLabels());
    EXPECT_TRUE(orbit.ShowBearingShape());
    EXPECT_EQ(orbit.GetRotationDirection(), 1);
    // Starts away from zero, so the two zeros below prove that GetCentre writes both coordinates.
    double cx = 5, cy = 5;
    EXPECT_TRUE(orbit.GetCentre(cx, cy));
    EXPECT_EQ(cx, 0.0);
    EXPECT_EQ(cy, 0.0);
    // The labels reach their provider as its label owner.
    ILabelOwner* lineOwner = &line;
    ILabelOwner* orbitOwner = &orbit;
    EXPECT_EQ(lineOwner->SaveLabels(), 1);
    EXPECT_EQ(orbitOwner->SaveLabels(), 1);

    struct TimeLine : IProviderTimeLine {};
    TimeLine time;
    EXPECT_EQ(time.GetSpeedInUnit(k220::UnitHz), DBL_MAX);
    EXPECT_EQ(time.GetSampleCount(), 0);
    // The argument goes in by reference and non-null: the default must return false and also reset
    // the pointer, so a caller can't go on with an old spectrum.
    IProviderSpecLine* spectrum = &line;
    EXPECT_FALSE(time.GetSpectrumProvider(spectrum));
    EXPECT_EQ(spectrum, nullptr);
}

TEST_F(ProviderInterfacesTest, TrendSeriesForwardToTheirGenerator) {
    struct Generator : INTrendGen {
        // Keeps the arguments of the last call, so the test can see which line number and which
        // provider the series passed on.
        bool GetLineColor(int line, COLORREF& colour, INTrendProvider* asking) override {
            lastLine = line;
            lastAsking = asking;
            colour = 0x123456;
            return true;
        }
        QString GetLegendText(QString& text, INTrendProvider*, QWidget*) override {
            text = QStringLiteral("legend");
            return text;
        }
        int lastLine = -1;
        INTrendProvider* lastAsking = nullptr;
    };
    struct Series : INTrendProvider {
        using INTrendProvider::INTrendProvider;
        k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
            unit = m_Unit;
            return unit;
        }
        // Value-initialised to zeros; the first unit text is expected to be empty with it, and the
        // text of UnitHz once that is assigned.
        k220::PhysicalUnit m_Unit{};
    };
    Generator generator;
    // The 3 is the line number the series hands to its generator with every colour request.
    Series series(&generator, 3);
    COLORREF colour = 0;
    EXPECT_TRUE(series.GetLineColor(colour));
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(generator.lastLine, 3);
    EXPECT_EQ(generator.lastAsking, &series);
    QString text;
    EXPECT_EQ(series.GetLegendText(text, nullptr), QStringLiteral("legend"));
    EXPECT_TRUE(series.GetUnitText(text).isEmpty());
    series.m_Unit = k220::UnitHz;
    EXPECT_EQ(series.GetUnitText(text), UnitToText(k220::UnitHz));

    // No generator to forward to: the answers must be false, empty or null, without a generator
    // being called.
    Series alone;
    EXPECT_FALSE(alone.GetLineColor(colour));
    EXPECT_TRUE(alone.GetInfoText(text).isEmpty());
    EXPECT_FALSE(alone.SaveLabels(0, 0));
    EXPECT_EQ(alone.GetLabelList(0, 0), nullptr);
}

} // namespace
} // namespace graphtest
