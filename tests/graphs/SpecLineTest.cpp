// The spectrum line provider: the x axis in the view's unit, the texts, the labels of the line
// stored with the record, and one read of a stored record filling all providers converted.
#include "SpecRecordTestSupport.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "database/I_Db.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLine.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

namespace spectest {
namespace {

class SpecLineTest : public SpecRecordTest {
protected:
    void SetUp() override {
        m_SavedSettings = g_UserGlobalSettings;
        SpecRecordTest::SetUp();
    }
    void TearDown() override {
        SpecRecordTest::TearDown();
        g_UserGlobalSettings = m_SavedSettings;
    }
    cUserGlobalSettings m_SavedSettings;
    // The record at index i of the active vector and its main amplitude line.
    CProviderSpecAmplitude* Line(CBuffer_Spec& buffer, int64_t index = 0, CRecSpec** record = nullptr) {
        CRecSpec* rec = nullptr;
        if (!buffer.GetActiveVector() || !buffer.GetActiveVector()->GetRecord(index, rec))
            return nullptr;
        if (record)
            *record = rec;
        CProviderSpecAmplitude* line = nullptr;
        return rec->GetAmplitudeProvider(line) ? line : nullptr;
    }
    static std::vector<CMovableLabel*> UserLabels(CProvideSpecLine* line) {
        std::vector<CMovableLabel*> out;
        for (CMovableLabel* l : *line->GetLabelList())
            if (l->m_LabelType == CMovableLabel::kUserLabel)
                out.push_back(l);
        return out;
    }
    static std::vector<float> Values(IProviderLine* line) {
        std::vector<float> v;
        EXPECT_TRUE(line && line->GetValues(v));
        return v;
    }
    // The labels stored with the record, read back through the database.
    std::vector<std::pair<QString, int>> StoredLabels(CDataCell* cell, int32_t recordId) {
        Labels labels;
        EXPECT_TRUE(m_Db->ReadLabels(cell, recordId, &labels));
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < labels.vLabels.GetCount(); ++i)
            out.emplace_back(labels.vLabels[i]->text, labels.vLabels[i]->graphType);
        return out;
    }
};

// The x axis of a record at 1.25 Hz from 10 Hz, 16 lines, by the view's x unit code.
TEST_F(SpecLineTest, XAxisByUnitCodeAndSpeed) {
    // One cell per speed: 25 Hz, 0 and none.
    std::vector<CDataCellSpec*> cells;
    for (double speed : {25.0, 0.0, DBL_MAX}) {
        cells.push_back(AddSpec(QStringLiteral("S%1").arg(cells.size())));
        SpecShape shape;
        shape.zoomHz = 10.f;
        shape.speedHz = speed;
        StoreSpectrum(cells.back(), 0, At(0), RampLines(16), shape);
    }
    struct Case {
        int code;
        size_t cell;
        double start, spacing;
        QString unit;
    };
    const Case cases[] = {
        {1, 0, 10.0, 1.25, QStringLiteral("Hz")},
        {2, 0, 600.0, 75.0, UnitToText(k220::UnitRpm)},
        {3, 0, 10.0, 1.25, UnitToText(k220::UnitCps)},
        {4, 0, 600.0, 75.0, UnitToText(k220::UnitCpm)},
        {6, 0, 10000.0, 1250.0, UnitToText(k220::UnitMillisecond)},
        {5, 0, 0.4, 0.05, QStringLiteral("x Speed")},
        // Orders at speed 0: start 0 and spacing 0, so the range is [0, 0].
        {5, 1, 0.0, 0.0, QStringLiteral("x Speed")},
    };
    for (const Case& c : cases) {
        View().AxeXUnit = c.code;
        auto buffer = MakeSpecBuffer({cells[c.cell]});
        CProviderSpecAmplitude* line = Line(*buffer);
        ASSERT_NE(line, nullptr);
        double start = -1, spacing = -1;
        EXPECT_TRUE(line->GetXStart(start));
        EXPECT_TRUE(line->GetXSpacing(spacing));
        EXPECT_NEAR(start, c.start, 1e-9) << c.code;
        EXPECT_NEAR(spacing, c.spacing, 1e-9) << c.code;
        EXPECT_EQ(line->GetXUnitText(), c.unit) << c.code;
        CScale scale;
        EXPECT_TRUE(line->GetXRange(scale));
        EXPECT_NEAR(scale.GetFrom(), c.start, 1e-9);
        EXPECT_NEAR(scale.GetMax(), c.start + 15 * c.spacing, 1e-9);
        EXPECT_DOUBLE_EQ(line->GetSpacingHz(), 1.25);
        EXPECT_DOUBLE_EQ(line->GetZoomHz(), 10.0);
    }
    // Orders without a known speed: start and spacing near 0.
    View().AxeXUnit = 5;
    auto buffer = MakeSpecBuffer({cells[2]});
    double start = -1, spacing = -1;
    Line(*buffer)->GetXStart(start);
    Line(*buffer)->GetXSpacing(spacing);
    EXPECT_NEAR(start, 0.0, 1e-300);
    EXPECT_NEAR(spacing, 0.0, 1e-300);
    EXPECT_EQ(Line(*buffer)->GetSpeedInUnit(k220::UnitHz), DBL_MAX);
}

// The first line at 10.3 Hz is no multiple of 1.25: the snap lands on multiples, between lines.
TEST_F(SpecLineTest, SnapXOnAZoomSpectrumLandsOnMultiplesOfTheSpacing) {
    auto* cell = AddSpec(QStringLiteral("S"));
    SpecShape shape;
    shape.zoomHz = 10.3f;
    StoreSpectrum(cell, 0, At(0), RampLines(16), shape);
    auto buffer = MakeSpecBuffer({cell});
    View().AxeXUnit = 1;
    CProviderSpecAmplitude* line = Line(*buffer);
    CScale scale;
    ASSERT_TRUE(line->GetXRange(scale));
    struct Case {
        double x, snapped;
    };
    const Case cases[] = {
        {11.9, 12.5}, {13.1, 12.5}, {13.125, 13.75}, {1.0, scale.GetFrom()}, {100.0, scale.GetMax()}};
    for (const Case& c : cases) {
        double x = c.x;
        EXPECT_TRUE(line->SnapX(scale, x));
        EXPECT_NEAR(x, c.snapped, 1e-6) << c.x;
    }
    // Orders at speed 0 give no spacing: the position stays a number inside the scale.
    View().AxeXUnit = 5;
    double x = 0.5;
    CScale unit;
    unit.SetRange(0.0, 1.0);
    EXPECT_TRUE(line->SnapX(unit, x));
    EXPECT_FALSE(std::isnan(x));
}

// Stored in mm/s RMS; the view asks for units, detection and the decibel axis.
TEST_F(SpecLineTest, LoadConvertsUnitDetectionIntegrationAndDecibels) {
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS);
    SpecLines lines = RampLines(8);
    lines.a[3] = 0.f;
    StoreSpectrum(cell, 0, At(0), lines);
    auto buffer = MakeSpecBuffer({cell});
    View().AxeXUnit = 1;
    View().ViewDetectTp = 1;

    // Equal units and RMS: the stored values unchanged.
    View().ViewUnit = k220::UnitMmPerS;
    std::vector<float> same = Values(Line(*buffer));
    ASSERT_EQ(same.size(), 8u);
    for (size_t j = 0; j < 8; ++j)
        EXPECT_EQ(same[j], lines.a[j]);

    // Shown as displacement: divided by the angular frequency, line 0 at 0 (no zoom).
    buffer.reset();
    View().ViewUnit = k220::UnitMillimetre;
    buffer = MakeSpecBuffer({cell});
    double k = 0, offset = 0;
    int32_t order = 0;
    ASSERT_TRUE(
        k220::GetUnitConversionWithIntegration(k220::UnitMmPerS, k220::UnitMillimetre, k, offset, order));
    ASSERT_EQ(order, 1);
    std::vector<float> disp = Values(Line(*buffer));
    EXPECT_EQ(disp[0], 0.f);
    for (size_t j = 1; j < 8; ++j)
        EXPECT_NEAR(disp[j], lines.a[j] * k / (6.283185307179586 * 1.25 * double(j)), 1e-6) << j;

    // P-P: the factor 2.8284 on every line.
    buffer.reset();
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewDetectTp = 3;
    buffer = MakeSpecBuffer({cell});
    std::vector<float> pp = Values(Line(*buffer));
    EXPECT_NEAR(pp[5], lines.a[5] * 2.8284271247461903, 1e-5);

    // Decibels: a value of 0 stays 0; the others are 20 log10(v / reference).
    buffer.reset();
    View().ViewDetectTp = 1;
    View().SpecAxeTypeY = 3;
    buffer = MakeSpecBuffer({cell});
    std::vector<float> db = Values(Line(*buffer));
    const double ref = k220::GetUnitReferenceValue(k220::UnitMmPerS);
    ASSERT_NE(ref, 0.0);
    EXPECT_EQ(db[3], 0.f);
    EXPECT_FALSE(std::isinf(db[3]));
    EXPECT_NEAR(db[5], 20.0 * std::log10(lines.a[5] / ref), 1e-4);
    // The record keeps what it was converted into.
    CRecSpec* rec = nullptr;
    Line(*buffer, 0, &rec);
    EXPECT_TRUE(k220::UnitsEqual(rec->GetValueUnit(), k220::UnitMmPerS));
    EXPECT_EQ(rec->GetDetectionType(), 1);
}

// One read fills the three amplitude lines (C on the main line), the phase and the flags.
TEST_F(SpecLineTest, ThreeValueRecordFillsEveryProviderFromOneRead) {
    auto* cell = AddSpec(QStringLiteral("S"));
    const SpecLines lines = RampLines(6);
    StoreSpectrum(cell, 2, At(0), lines);
    auto buffer = MakeSpecBuffer({cell});
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewDetectTp = 1;
    CRecSpec* rec = nullptr;
    CProviderSpecAmplitude* main = Line(*buffer, 0, &rec);
    ASSERT_NE(main, nullptr);
    CProviderSpecAmplitude* b = nullptr;
    CProviderSpecAmplitude* c = nullptr;
    CProviderSpecPhase* phase = nullptr;
    CProvideSpecLineFlag* flags = nullptr;
    ASSERT_TRUE(rec->GetAmplitudeBProvider(b));
    ASSERT_TRUE(rec->GetAmplitudeCProvider(c));
    ASSERT_TRUE(rec->GetPhaseProvider(phase));
    ASSERT_TRUE(rec->GetFlagProvider(flags));
    ASSERT_TRUE(LoadSpecRecordLines(rec));
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_TRUE(c->IsLoaded());
    EXPECT_TRUE(phase->IsLoaded());
    EXPECT_TRUE(flags->IsLoaded());
    EXPECT_EQ(Values(main), lines.c);
    EXPECT_EQ(Values(b), lines.b);
    EXPECT_EQ(Values(c), lines.a);
    std::vector<uint8_t> f;
    ASSERT_TRUE(flags->GetFlags(f));
    EXPECT_EQ(f, lines.flags);
}

// Shown as displacement the phase turns by -90 degrees; against the rotation by +90.
TEST_F(SpecLineTest, IntegrationShiftsThePhaseAndBitFiveTurnsTheShift) {
    auto* plain = AddSpec(QStringLiteral("S"), k220::UnitMmPerS);
    auto* rotation = AddSpec(QStringLiteral("R"), k220::UnitMmPerS);
    SpecLines lines = RampLines(6);
    lines.phase = {0.f, 45.f, 350.f, 90.f, 180.f, 300.f};
    StoreSpectrum(plain, 1, At(0), lines);
    SpecShape against;
    against.flag1 = 0x20;
    StoreSpectrum(rotation, 1, At(0), lines, against);
    View().ViewUnit = k220::UnitMillimetre;
    View().ViewDetectTp = 1;
    View().PhaseType = 1;
    auto phases = [&](CDataCell* cell) {
        auto buffer = MakeSpecBuffer({cell});
        CRecSpec* rec = nullptr;
        Line(*buffer, 0, &rec);
        CProviderSpecPhase* phase = nullptr;
        EXPECT_TRUE(rec && rec->GetPhaseProvider(phase));
        return Values(phase);
    };
    const std::vector<float> shiftedBack = phases(plain);
    const std::vector<float> shiftedOn = phases(rotation);
    for (size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(shiftedBack[j], NormalizeAngle360(lines.phase[j] - 90.0), 1e-4) << j;
        EXPECT_NEAR(shiftedOn[j], NormalizeAngle360(lines.phase[j] + 90.0), 1e-4) << j;
    }
}

// The first three lines of an envelope are large; its minimum and maximum leave them out.
TEST_F(SpecLineTest, EnvelopeMinimumAndMaximumIgnoreTheDcLines) {
    auto* env = AddEnvelope();
    auto* plain = AddSpec(QStringLiteral("Plain"), k220::UnitG);
    SpecLines lines = RampLines(10);
    lines.a[0] = 500.f;
    lines.a[1] = 400.f;
    lines.a[2] = 300.f;
    StoreSpectrum(env, 0, At(0), lines);
    StoreSpectrum(plain, 0, At(0), lines);
    g_UserGlobalSettings.EnvSpecIgnrLn = 3;
    View().ViewUnit = k220::UnitG;
    View().ViewDetectTp = 1;
    struct Case {
        CDataCell* cell;
        float min, max;
    };
    for (const Case& c : {Case{env, 4.f, 10.f}, Case{plain, 4.f, 500.f}}) {
        auto buffer = MakeSpecBuffer({c.cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        ASSERT_NE(line, nullptr);
        Values(line);
        EXPECT_EQ(line->GetDisplayMinimum(), c.min) << c.cell->GetName().toStdString();
        EXPECT_EQ(line->GetDisplayMaximum(), c.max) << c.cell->GetName().toStdString();
    }
}

// Cells of two machines show machine\path; cells of one machine point\path.
TEST_F(SpecLineTest, LegendsOfOneAndOfTwoMachines) {
    auto* a = AddSpec(QStringLiteral("A"));
    auto* b = AddSpec(QStringLiteral("B"));
    CBranch* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    CBranch* fan = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* fanPoint = AddBranch(fan, BRANCH_POINT_1D, QStringLiteral("F1"));
    CBranch* keep = m_Point;
    m_Point = fanPoint;
    auto* c = AddSpec(QStringLiteral("C"));
    m_Point = keep;
    for (CDataCell* cell :
         {static_cast<CDataCell*>(a), static_cast<CDataCell*>(b), static_cast<CDataCell*>(c)})
        StoreSpectrum(dynamic_cast<CDataCellDynamic*>(cell), 0, At(0), RampLines(4));

    auto one = MakeSpecBuffer({a, b}, a->GetId());
    EXPECT_EQ(Line(*one)->GetLegendText(false), QStringLiteral("P1\\") + a->GetRelativePath(m_Point));
    EXPECT_TRUE(Line(*one)->IsMultiCell());
    one.reset();
    auto two = MakeSpecBuffer({a, c}, a->GetId());
    EXPECT_EQ(Line(*two)->GetLegendText(false), QStringLiteral("Pump\\") + a->GetRelativePath(m_Machine));
    EXPECT_TRUE(Line(*two)->GetLegendText(false).endsWith(QStringLiteral("A")));
    two.reset();

    // One cell: by the record order kind.
    auto single = MakeSpecBuffer({a});
    EXPECT_FALSE(Line(*single)->IsMultiCell());
    View().WaterfallAxeZ = 2;
    EXPECT_EQ(Line(*single)->GetLegendText(false), QStringLiteral("1"));
    View().WaterfallAxeZ = 3;
    EXPECT_EQ(Line(*single)->GetLegendText(false), QStringLiteral("25 Hz"));
    View().WaterfallAxeZ = 1;
    CRecSpec* rec = nullptr;
    Line(*single, 0, &rec);
    EXPECT_EQ(Line(*single)->GetLegendText(true), FormatFileTime(rec->GetHeader().Header.Time));
    EXPECT_EQ(Line(*single)->GetLegendText(false), FormatFileTimeMs(rec->GetHeader().Header.Time));
}

// The speed in the program's speed unit, with the x unit's value in front when they differ, and
// the surface speed behind.
TEST_F(SpecLineTest, InfoTextWithSpeedInAnotherUnitAndLinearSpeed) {
    auto* cell = AddSpec(QStringLiteral("S"));
    auto* none = AddSpec(QStringLiteral("N"));
    SpecShape shape;
    shape.speedHz = 25.0;
    StoreSpectrum(cell, 0, At(0), RampLines(4), shape);
    shape.speedHz = DBL_MAX;
    StoreSpectrum(none, 0, At(0), RampLines(4), shape);
    auto buffer = MakeSpecBuffer({cell});
    g_UserGlobalSettings.Speed = k220::UnitRpm;

    View().AxeXUnit = 2;
    EXPECT_EQ(Line(*buffer)->CProvideSpecLine::GetInfoText(),
              QStringLiteral("Speed ") + FormatValueText(1500.0, 4) + QStringLiteral(" ") +
                  UnitToText(k220::UnitRpm));
    View().AxeXUnit = 1;
    const QString both = QStringLiteral("Speed ") + FormatValueText(25.0, 4) + QStringLiteral(" Hz (") +
                         FormatValueText(1500.0, 4) + QStringLiteral(" ") + UnitToText(k220::UnitRpm) +
                         QStringLiteral(")");
    EXPECT_EQ(Line(*buffer)->CProvideSpecLine::GetInfoText(), both);
    // No speed unit set: read as Hz, so the x unit's value stands alone.
    g_UserGlobalSettings.Speed = k220::PhysicalUnit{};
    EXPECT_EQ(Line(*buffer)->CProvideSpecLine::GetInfoText(),
              QStringLiteral("Speed ") + FormatValueText(25.0, 4) + QStringLiteral(" Hz"));
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    // A roller of 100 mm on the measuring point: the surface speed follows.
    ASSERT_TRUE(m_Point->SetRollerDiameter(100.0));
    CRecSpec* rec = nullptr;
    Line(*buffer, 0, &rec);
    QString linear;
    ASSERT_TRUE(rec->GetLinearSpeedText(linear));
    EXPECT_TRUE(linear.startsWith(QStringLiteral("LS ")));
    EXPECT_EQ(Line(*buffer)->CProvideSpecLine::GetInfoText(), both + QStringLiteral("; ") + linear);
    // No speed, no text.
    buffer = MakeSpecBuffer({none});
    EXPECT_TRUE(Line(*buffer)->CProvideSpecLine::GetInfoText().isEmpty());
}

// A remembered label id that no label carries falls back to the last machine label.
TEST_F(SpecLineTest, ActiveLabelIdFallsBackToTheLastMachineLabel) {
    auto* cell = AddSpec(QStringLiteral("S"));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    auto buffer = MakeSpecBuffer({cell});
    View().DisplayLabel = 0;
    CProviderSpecAmplitude* line = Line(*buffer);
    std::vector<CMovableLabel*>* labels = line->GetLabelList();
    ASSERT_NE(labels, nullptr);
    auto add = [&](const QString& id, int type) {
        auto* l = new CMovableLabelDyn(line);
        l->Setup(id, id, 1, 1, 1, 1, 2, type, 1);
        labels->push_back(l);
    };
    add(QStringLiteral("m1"), CMovableLabel::kPlacedLabel);
    add(QStringLiteral("m2"), CMovableLabel::kPlacedLabel);
    add(QStringLiteral("u1"), CMovableLabel::kUserLabel);
    struct Case {
        QString remembered, view, expected;
    };
    const Case cases[] = {{QStringLiteral("m1"), QString(), QStringLiteral("m1")},
                          {QStringLiteral("gone"), QString(), QStringLiteral("m2")},
                          {QString(), QStringLiteral("m1"), QStringLiteral("m1")},
                          {QString(), QStringLiteral("gone"), QStringLiteral("m2")},
                          {QString(), QString(), QStringLiteral("m2")}};
    CRecSpec* rec = nullptr;
    Line(*buffer, 0, &rec);
    for (const Case& c : cases) {
        rec->GetVector()->SetActiveLabelId(c.remembered);
        View().ActivBearingLbl = c.view;
        EXPECT_EQ(line->GetActiveLabelId(), c.expected) << c.remembered.toStdString() << c.view.toStdString();
    }
    // Without machine labels: empty.
    for (size_t i = 0; i < 2; ++i) {
        delete labels->front();
        labels->erase(labels->begin());
    }
    rec->GetVector()->SetActiveLabelId(QString());
    View().ActivBearingLbl.clear();
    EXPECT_TRUE(line->GetActiveLabelId().isEmpty());
}

// The user labels of the amplitude line are stored with the record; the phase line's stay, and
// stored labels the line never showed survive a save.
TEST_F(SpecLineTest, UserLabelsAreStoredWithTheRecordAndKeepTheOtherLines) {
    auto* cell = AddSpec(QStringLiteral("S"));
    const int32_t id = StoreSpectrum(cell, 1, At(0), RampLines(16));
    const int32_t cellId = cell->GetId();
    {
        // A phase label stored beforehand.
        Labels stored;
        auto* l = new Label;
        l->guid = QStringLiteral("p");
        l->graphType = 2;
        l->type = 1;
        l->text = QStringLiteral("phase");
        l->axeXUnit = 1;
        l->unitY = k220::UnitDegree;
        stored.vLabels.Add(l);
        ASSERT_TRUE(m_Db->WriteLabels(cell, id, &stored));
    }
    View().AxeXUnit = 1;
    View().ViewUnit = k220::UnitMmPerS;
    View().DisplayUserLabel = 1;
    View().DisplayLabel = 0;
    {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        line->MarkLabelsDirty();
        ASSERT_NE(line->GetLabelList(), nullptr);
        ASSERT_TRUE(line->AddLabel(QStringLiteral("one"), 5, 3, 1, 5, 2));
        ASSERT_TRUE(line->AddLabel(QStringLiteral("two"), 6, 3, 1, 6, 2));
        std::vector<CMovableLabel*> labels = UserLabels(line);
        ASSERT_EQ(labels.size(), 2u);
        ASSERT_TRUE(line->SetLabelText(labels.back(), QStringLiteral("two!"), 0));
        ASSERT_TRUE(line->DeleteLabel(labels.front()));
        EXPECT_FALSE(line->DeleteLabel(nullptr));
    }
    Reopen();
    CDataCell* reopened = m_Db->FindCell(cellId);
    using Row = std::pair<QString, int>;
    EXPECT_EQ(StoredLabels(reopened, id),
              (std::vector<Row>{{QStringLiteral("phase"), 2}, {QStringLiteral("two!"), 1}}));

    // While the stored labels are not shown, a new label keeps the hidden one.
    View().DisplayUserLabel = 0;
    {
        auto buffer = MakeSpecBuffer({reopened});
        CProviderSpecAmplitude* line = Line(*buffer);
        line->MarkLabelsDirty();
        EXPECT_TRUE(UserLabels(line).empty());
        ASSERT_TRUE(line->AddLabel(QStringLiteral("three"), 7, 3, 1, 7, 2));
        // A label added and deleted again leaves no stored copy behind.
        ASSERT_TRUE(line->AddLabel(QStringLiteral("gone"), 8, 3, 1, 8, 2));
        ASSERT_TRUE(line->DeleteLabel(UserLabels(line).back()));
    }
    EXPECT_EQ(StoredLabels(reopened, id),
              (std::vector<Row>{
                  {QStringLiteral("phase"), 2}, {QStringLiteral("two!"), 1}, {QStringLiteral("three"), 1}}));
    // Shown again, deleting the user labels removes the amplitude line's, not the phase label.
    View().DisplayUserLabel = 1;
    {
        auto buffer = MakeSpecBuffer({reopened});
        CProviderSpecAmplitude* line = Line(*buffer);
        line->MarkLabelsDirty();
        EXPECT_EQ(UserLabels(line).size(), 2u);
        ASSERT_TRUE(line->DeleteUserLabels());
    }
    EXPECT_EQ(StoredLabels(reopened, id), (std::vector<Row>{{QStringLiteral("phase"), 2}}));
}

TEST_F(SpecLineTest, TextsOfViewsSixAndNineAndTheValueUnit) {
    auto* cell = AddSpec(QStringLiteral("S"));
    StoreSpectrum(cell, 0, At(0), RampLines(4));
    auto buffer = MakeSpecBuffer({cell});
    View().ViewUnit = k220::UnitMmPerS;
    CRecSpec* rec = nullptr;
    CProviderSpecAmplitude* line = Line(*buffer, 0, &rec);
    const uint64_t t = rec->GetHeader().Header.Time;
    View().ViewType = 6;
    EXPECT_EQ(line->GetTimeText(), FormatFileTimeMs(t));
    View().ViewType = 1;
    EXPECT_TRUE(line->GetTimeText().isEmpty());
    EXPECT_EQ(line->GetCellPathText(), GetTreeItemPath(cell, true));
    View().ViewType = 9;
    const QString time = line->GetCellPathText();
    EXPECT_FALSE(time.isEmpty());
    EXPECT_NE(time, GetTreeItemPath(cell, true));
    {
        // With several cells the path goes in front of the times.
        auto* other = AddSpec(QStringLiteral("T"));
        StoreSpectrum(other, 0, At(0), RampLines(4));
        auto several = MakeSpecBuffer({cell, other}, cell->GetId());
        CProviderSpecAmplitude* first = Line(*several);
        EXPECT_EQ(first->GetCellPathText(), GetTreeItemPath(cell, true) + QStringLiteral(" ") + time);
        View().ViewType = 6;
        EXPECT_EQ(first->GetTimeText(),
                  GetTreeItemPath(cell, true) + QStringLiteral("   ") + FormatFileTimeMs(t));
        View().ViewType = 9;
        buffer = MakeSpecBuffer({cell});
        line = Line(*buffer, 0, &rec);
    }
    struct Case {
        int detection;
        QString suffix;
    };
    for (const Case& c : {Case{1, QStringLiteral(" (RMS)")}, Case{2, QStringLiteral(" (0-P)")},
                          Case{3, QStringLiteral(" (P-P)")}}) {
        View().ViewDetectTp = c.detection;
        EXPECT_EQ(line->GetValueUnitText(), UnitToText(k220::UnitMmPerS) + c.suffix);
    }
    double reference = 0;
    EXPECT_TRUE(line->GetDbReference(reference));
    EXPECT_EQ(reference, k220::GetUnitReferenceValue(k220::UnitMmPerS));
    EXPECT_TRUE(line->MakeActiveRecord());
    EXPECT_TRUE(line->IsActiveRecord());
    // The confirmation text of the line interface, on the cell's confirmation time.
    EXPECT_TRUE(line->GetConfirmText().isEmpty());
    ASSERT_TRUE(cell->SetConfirmTime(At(30)));
    double ms = 0;
    ASSERT_TRUE(line->GetConfirmTime(ms));
    EXPECT_EQ(ms, At(30));
    EXPECT_EQ(line->GetConfirmText(), QStringLiteral("Confirmation ") + FormatMsDate(At(30)));
}

// A marker's position and width from the axis unit into Hz and into orders of 25 Hz. The orders
// go through the shared axis conversion, which takes the ms code for a plain number.
TEST_F(SpecLineTest, MarkersInHzAndInOrders) {
    auto* cell = AddSpec(QStringLiteral("S"));
    auto* still = AddSpec(QStringLiteral("Still"));
    StoreSpectrum(cell, 0, At(0), RampLines(16));
    SpecShape stopped;
    stopped.speedHz = 0.0;
    StoreSpectrum(still, 0, At(0), RampLines(16), stopped);
    struct Case {
        int code;
        double position, width;
        double hz, widthHz, order, widthOrder;
    };
    const Case cases[] = {{1, 50.0, 5.0, 50.0, 5.0, 2.0, 0.2}, {2, 1500.0, 60.0, 25.0, 1.0, 1.0, 0.04},
                          {3, 50.0, 5.0, 50.0, 5.0, 2.0, 0.2}, {4, 3000.0, 120.0, 50.0, 2.0, 2.0, 0.08},
                          {5, 2.0, 0.5, 50.0, 12.5, 2.0, 0.5}, {6, 40.0, 10.0, 0.04, 0.01, 1.6, 0.4}};
    CCursorDynamic marker;
    for (const Case& c : cases) {
        View().AxeXUnit = c.code;
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Line(*buffer);
        marker.SetPosition(c.position, false);
        marker.SetSidebandSpacing(c.width, false);
        double hz = 0, widthHz = 0, order = 0, widthOrder = 0;
        ASSERT_TRUE(line->MarkerToFrequency(&marker, hz)) << c.code;
        ASSERT_TRUE(line->WidthToFrequency(&marker, widthHz)) << c.code;
        ASSERT_TRUE(line->GetOrderAtMarker(&marker, order)) << c.code;
        ASSERT_TRUE(line->GetWidthOrderAtMarker(&marker, widthOrder)) << c.code;
        EXPECT_NEAR(hz, c.hz, 1e-9) << c.code;
        EXPECT_NEAR(widthHz, c.widthHz, 1e-9) << c.code;
        EXPECT_NEAR(order, c.order, 1e-9) << c.code;
        EXPECT_NEAR(widthOrder, c.widthOrder, 1e-9) << c.code;
    }
    // Without a speed there are no orders, and orders give no frequency.
    View().AxeXUnit = 5;
    auto buffer = MakeSpecBuffer({still});
    double value = 0;
    EXPECT_FALSE(Line(*buffer)->GetOrderAtMarker(&marker, value));
    EXPECT_FALSE(Line(*buffer)->MarkerToFrequency(&marker, value));
    EXPECT_FALSE(Line(*buffer)->MarkerToFrequency(nullptr, value));
}

// The depth of a record in a waterfall by the record order, the cell's place with several cells;
// the DC lines are hidden only on an envelope with "ShowDemodDC" off.
TEST_F(SpecLineTest, DepthValueAndHiddenDcLines) {
    auto* env = AddEnvelope();
    auto* plain = AddSpec(QStringLiteral("Plain"));
    StoreSpectrum(env, 0, At(0), RampLines(8));
    StoreSpectrum(plain, 0, At(0), RampLines(8));
    auto single = MakeSpecBuffer({plain});
    CRecSpec* rec = nullptr;
    CProviderSpecAmplitude* line = Line(*single, 0, &rec);
    struct Case {
        int order;
        double z;
    };
    for (const Case& c : {Case{1, rec->GetTime()}, Case{2, 0.0}, Case{3, 25.0}}) {
        View().WaterfallAxeZ = c.order;
        double z = -1;
        EXPECT_TRUE(line->GetZValue(z));
        EXPECT_EQ(z, c.z) << c.order;
    }
    single.reset();
    auto both = MakeSpecBuffer({env, plain}, plain->GetId());
    double z = -1;
    EXPECT_TRUE(Line(*both)->GetZValue(z));
    EXPECT_EQ(z, 1.0);
    both.reset();
    struct DcCase {
        CDataCell* cell;
        int setting;
        bool hidden;
    };
    for (const DcCase& c : {DcCase{env, 0, true}, DcCase{env, 1, false}, DcCase{plain, 0, false}}) {
        g_UserGlobalSettings.ShowDemodDC = c.setting;
        auto buffer = MakeSpecBuffer({c.cell});
        EXPECT_EQ(Line(*buffer)->HidesDemodDc(), c.hidden) << c.cell->GetName().toStdString() << c.setting;
    }
}

} // namespace
} // namespace spectest
