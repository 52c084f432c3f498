// Line marks of the stored record, the spectrum copy with scaled harmonics, and the bearing and
// machine-frequency labels of the amplitude line, on a real file read back after reopening.
#include "SpecRecordTestSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableLabel.h"
#include "settings/UserGlobalSettings.h"

namespace spectest {
namespace {

// Stores spectra with known ramp values in a real file, lets the amplitude line rewrite or label
// them, and compares the outcome with figures worked out by hand. Rewrites are checked on records
// loaded after Reopen, so a change that stayed in memory would fail. Label tests fix the view and
// global settings first, then make a buffer, clear the line's labels, build one kind and read the
// list back through LabelsOfKind. Both the view and the settings are shared state that the
// builders read, so they must be set before the build.
class SpecMachineLabelsTest : public SpecRecordTest {
protected:
    KeptAmplitudeSettings m_KeptSettings;
    // The bearing test ends its {1, 0} loop with this global at 0. Setting it to 1 here, which
    // also happens when an ASSERT leaves a test early, keeps that value from reaching the next
    // test.
    void TearDown() override {
        g_UserGlobalSettings.SetDispBearExtInfo(1);
        SpecRecordTest::TearDown();
    }
    // Each call makes a new cell, numbered C0, C1 and so on, with one record of kind 0. m_RecordId
    // keeps only the id of the latest record, so a test that needs an earlier one must copy it
    // before calling again. A speed of DBL_MAX stands for an unknown speed.
    CDataCellSpec* Cell(double speed = 25.0, int lines = 16) {
        CDataCellSpec* cell = AddSpec(QStringLiteral("C%1").arg(m_Cells++));
        SpecShape shape;
        shape.speedHz = speed;
        m_RecordId = StoreSpectrum(cell, 0, At(0), RampLines(lines), shape);
        return cell;
    }
    static std::vector<uint8_t> Flags(const std::vector<DynSample>& items) {
        std::vector<uint8_t> flags;
        for (const DynSample& item : items)
            flags.push_back(item.flag);
        return flags;
    }
    // (key, text, x, out of range) of the labels of the kind.
    struct Shown {
        QString key, text;
        double x;
        bool outside;
        // Compares x exactly, without a tolerance. That suits the machine labels, whose positions
        // are 10, 175, 10 / 25 = 0.4 and 175 / 25 = 7; the bearing test uses EXPECT_NEAR on x
        // instead.
        bool operator==(const Shown&) const = default;
    };
    // Keeps the order of the label list, because the tests check that order as well as the
    // contents.
    static std::vector<Shown> LabelsOfKind(CProviderSpecAmplitude* line, int kind) {
        std::vector<Shown> shown;
        for (CMovableLabel* l : *line->GetLabelList())
            if (l->m_LabelType == kind)
                shown.push_back({l->m_Identity, l->m_Text, l->m_LinkX, l->m_bInactive});
        return shown;
    }
    int m_Cells = 0;
    int32_t m_RecordId = 0;
};

TEST_F(SpecMachineLabelsTest, LineMarksReadBackAfterReopening) {
    PlainView();
    const int32_t cellId = Cell(25.0, 8)->GetId();
    // RampLines flags are i % 3: bit 1 on lines 2 and 5, bit 0 on lines 1, 4 and 7.
    struct Step {
        int op; // 0 MarkLines, 1 ClearLineMarks, 2 AddLineMarks
        std::vector<int32_t> lines;
        std::vector<uint8_t> flags;
    };
    const Step steps[] = {
        {0, {0, 5, 9, -1}, {1, 0, 2, 0, 0, 3, 0, 0}},
        {2, {2, 7}, {1, 0, 3, 0, 0, 3, 0, 1}},
        {1, {}, {0, 0, 2, 0, 0, 2, 0, 0}},
    };
    for (const Step& step : steps) {
        {
            // The cell is looked up by id in every round because Reopen comes between the rounds.
            // The inner block ends the buffer's life before the file is reopened.
            auto buffer = MakeSpecBuffer({FindDynCell(cellId)});
            CRecSpec* record = nullptr;
            ASSERT_TRUE(buffer->GetActiveVector()->GetRecord(0, record));
            CProviderSpecAmplitude* line = Amplitude(*buffer);
            CProvideSpecLineFlag* flags = nullptr;
            ASSERT_TRUE(line && record->GetFlagProvider(flags));
            const bool ok = step.op == 0   ? line->MarkLines(step.lines)
                            : step.op == 1 ? line->ClearLineMarks()
                                           : flags->AddLineMarks(step.lines);
            ASSERT_TRUE(ok) << step.op;
            // Adding marks goes through the flag provider rather than the line, so the provider's
            // own view of the flags is checked too, before the file is reopened.
            if (step.op == 2) {
                std::vector<uint8_t> shown;
                ASSERT_TRUE(flags->GetFlags(shown));
                EXPECT_EQ(shown, step.flags);
            }
        }
        Reopen();
        EXPECT_EQ(Flags(StoredItems(cellId, m_RecordId)), step.flags) << step.op;
    }
}

// Kinds 1 and 2 hold more per line than an amplitude and a flag. A rewrite that touches only those
// two must carry the phases, and for kind 2 the second and third amplitudes, over unchanged.
TEST_F(SpecMachineLabelsTest, RewritesKeepPhasesAndTheOtherValues) {
    PlainView();
    const SpecLines lines = RampLines(8);
    for (int type : {1, 2}) {
        CDataCellSpec* cell = AddSpec(QStringLiteral("L%1").arg(type));
        const int32_t id = StoreSpectrum(cell, type, At(0), lines);
        const int32_t cellId = cell->GetId();
        {
            auto buffer = MakeSpecBuffer({cell});
            CProviderSpecAmplitude* line = Amplitude(*buffer);
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(line->MarkLines({3}));
            ASSERT_TRUE(line->ScalePeaks({7}, {2.0}));
        }
        Reopen();
        CDataCellDynamic* stored = FindDynCell(cellId);
        ASSERT_NE(stored, nullptr);
        DynRecordHeader header{};
        if (type == 1) {
            std::vector<PhaseSample> samples;
            ASSERT_TRUE(stored->LoadSpecPhaseRecord(id, header, samples));
            ASSERT_EQ(samples.size(), 8u);
            for (size_t i = 0; i < 8; ++i)
                EXPECT_EQ(float(samples[i].phase), lines.phase[i]) << i;
            EXPECT_EQ(float(samples[7].amplitude), 16.f);
            EXPECT_EQ(samples[3].flag, 1);
            EXPECT_EQ(samples[4].flag, 0);
        } else {
            std::vector<SpecTripleSample> samples;
            ASSERT_TRUE(stored->LoadSpecTripleRecord(id, header, samples));
            ASSERT_EQ(samples.size(), 8u);
            for (size_t i = 0; i < 8; ++i) {
                EXPECT_EQ(float(samples[i].amplitude2), lines.b[i]) << i;
                EXPECT_EQ(float(samples[i].amplitude3), lines.c[i]) << i;
                EXPECT_EQ(float(samples[i].phase), lines.phase[i]) << i;
            }
            EXPECT_EQ(float(samples[7].amplitude), 16.f);
            EXPECT_EQ(samples[3].flag, 1);
        }
        EXPECT_EQ(int32_t(header.DataKind), type);
    }
}

TEST_F(SpecMachineLabelsTest, HarmonicsScaledAwayFromTheEnds) {
    PlainView();
    auto buffer = MakeSpecBuffer({Cell(25.0, 20)});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    CCursorDynamic source;
    source.SetPosition(5.0, false); // line 4 at 1.25 Hz: harmonics at lines 8, 12, 16, 20, ...
    g_UserGlobalSettings.HarmonicCount = 4;
    std::vector<DynSample> items;
    DynRecordHeader info{};
    ASSERT_TRUE(line->GetHarmonicsScaledLines(items, info, &source, 2.f));
    ASSERT_EQ(items.size(), 20u);
    std::vector<float> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(float(i + 1));
    // Harmonics 2, 3 and 4 at lines 8, 12 and 16; lines 10 and 14 are scaled twice.
    for (int centre : {8, 12, 16})
        for (int j = centre - 2; j <= centre + 2; ++j)
            expected[size_t(j)] *= 2.f;
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(float(items[i].value), expected[i]) << i;
    // The minimum and maximum follow the unscaled values, a positive minimum becoming 0.
    EXPECT_EQ(info.Min1, 0.f);
    EXPECT_EQ(info.Max1, 20.f);
    EXPECT_EQ(info.Min2, 0.f);

    // Line 18 lies within two lines of the end: harmonic 3 of 7.5 Hz is skipped.
    items.clear();
    source.SetPosition(7.5, false);
    g_UserGlobalSettings.HarmonicCount = 3;
    ASSERT_TRUE(line->GetHarmonicsScaledLines(items, info, &source, 3.f));
    for (size_t i = 0; i < 20; ++i) {
        const bool scaled = i >= 10 && i <= 14;
        EXPECT_EQ(float(items[i].value), float(i + 1) * (scaled ? 3.f : 1.f)) << i;
    }

    // The cursor still holds a valid position, so each refusal below comes from one bad input: a
    // zero factor, no cursor, or a negative harmonic count.
    items.clear();
    EXPECT_FALSE(line->GetHarmonicsScaledLines(items, info, &source, 0.f));
    EXPECT_FALSE(line->GetHarmonicsScaledLines(items, info, nullptr, 2.f));
    g_UserGlobalSettings.HarmonicCount = -1;
    EXPECT_FALSE(line->GetHarmonicsScaledLines(items, info, &source, 2.f));
}

TEST_F(SpecMachineLabelsTest, BearingLabelsInOrdersWithAndWithoutExtraInfo) {
    PlainView(5);
    CDataCellSpec* cell = Cell(25.0, 128); // up to 6.35 orders
    const QString name = QStringLiteral("Pump 6205");
    const QString orders = QStringLiteral(" x Speed");
    for (int extended : {1, 0}) {
        g_UserGlobalSettings.SetDispBearExtInfo(extended);
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        line->ClearLabels();
        ASSERT_TRUE(line->BuildBearingLabels());
        const std::vector<Shown> labels = LabelsOfKind(line, 2);
        ASSERT_EQ(labels.size(), 4u);
        // The shaft turns at the record's speed: s = 1 order.
        const double xs[] = {0.4, 2 * 2.3, 3.6, 5.4};
        // Only the first label of a bearing names it: by the full key with extra information, by
        // the last word of the name without. BSF2 sits at twice the ball spin factor, 2 * 2.3 =
        // 4.6 orders.
        const QString heads[] = {(extended ? name : QStringLiteral("6205")) + QStringLiteral(", FTF"),
                                 QStringLiteral("BSF2"), QStringLiteral("BPFO"), QStringLiteral("BPFI")};
        // Sorted by key, then by x.
        const int order[] = {0, 2, 1, 3};
        // The order array maps list position to the arrays above: x runs 0.4, 3.6, 4.6, 5.4, so
        // BPFO comes before BSF2.
        for (int k = 0; k < 4; ++k) {
            const Shown& s = labels[size_t(k)];
            const int i = order[k];
            EXPECT_EQ(s.key, name);
            EXPECT_NEAR(s.x, xs[i], 1e-12);
            QString text = heads[i] + QStringLiteral(" (") + FormatValueText(xs[i], 3) + orders;
            if (extended)
                text += QStringLiteral(", ") + FormatValueText(line->GetValueAt(xs[i]), 3) +
                        QLatin1Char(' ') + line->GetAmplitudeUnitText();
            EXPECT_EQ(s.text, text + QLatin1Char(')')) << extended << " " << k;
            EXPECT_FALSE(s.outside);
        }
        // Building the labels also stores the active bearing in the view.
        EXPECT_EQ(View().ActivBearingLbl, name);
    }
    // An unknown speed: no labels, still true.
    auto buffer = MakeSpecBuffer({Cell(DBL_MAX)});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    line->ClearLabels();
    EXPECT_TRUE(line->BuildBearingLabels());
    EXPECT_TRUE(LabelsOfKind(line, 2).empty());
}

// Raising moves the active bearing's four labels to the end of the list, and selecting the next
// bearing changes only the active name. Each round therefore raises first, checks the order, then
// switches.
TEST_F(SpecMachineLabelsTest, ActiveBearingRaisedAndCycled) {
    PlainView();
    BearingRec second;
    second.Name = QStringLiteral("NU206");
    second.FTF = 0.42;
    second.BSF = 2.1;
    second.BPFO = 4.1;
    second.BPFI = 6.2;
    second.Ver = 1;
    ASSERT_TRUE(m_Point->SetBearings({second}));
    auto buffer = MakeSpecBuffer({Cell(25.0, 128)});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    line->ClearLabels();
    ASSERT_TRUE(line->BuildBearingLabels());
    const QString pump = QStringLiteral("Pump 6205");
    // The point's bearing is stored as NU206, but its label key has the point's name in front.
    const QString point = QStringLiteral("P1 NU206");
    CSpecRecVector* vector = buffer->GetActiveVector();
    // The first bearing collected (the machine's, above the point) is active.
    EXPECT_EQ(vector->GetActiveLabelId(), pump);
    // Reads the list afresh on every call, since raising reorders it.
    auto lastKeys = [&]() {
        std::vector<QString> keys;
        for (CMovableLabel* l : *line->GetLabelList())
            if (l->m_LabelType == 2)
                keys.push_back(l->m_Identity);
        return keys;
    };
    ASSERT_EQ(lastKeys().size(), 8u);
    const QString expectedActive[] = {pump, point, pump};
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(line->RaiseActiveBearingLabels());
        const std::vector<QString> keys = lastKeys();
        EXPECT_EQ(keys.back(), expectedActive[round]) << round;
        // With four labels per bearing, index 3 is the last one of the bearing that was not
        // raised.
        EXPECT_EQ(keys[3], expectedActive[round] == pump ? point : pump) << round;
        EXPECT_TRUE(line->SelectNextBearing());
        EXPECT_EQ(line->GetBearingSwitchCount(), round + 1);
        EXPECT_EQ(vector->GetActiveLabelId(), expectedActive[round] == pump ? point : pump);
    }
    vector->SetActiveLabelId(QStringLiteral("gone"));
    EXPECT_FALSE(line->RaiseActiveBearingLabels());
    // A name that is not among the labels selects the second one in label order.
    EXPECT_TRUE(line->SelectNextBearing());
    // The last round raised the pump's labels to the end, so the point's name comes first in the
    // list and the pump's second.
    EXPECT_EQ(vector->GetActiveLabelId(), pump);
}

// The window's machine frequencies, recorded with the speed asked for.
class SpecMachineLabelsStandInOwner : public ISpectrumBufferOwner {
public:
    // Returns the frequencies in Hz and with the higher one first, so the test also shows that the
    // labels come out ordered by x.
    std::vector<std::pair<QString, double>> GetMachineFrequencies(CDataCell* cell, double speedHz) override {
        (void)cell;
        asked.push_back(speedHz);
        return {{QStringLiteral("Vane pass"), 175.0}, {QStringLiteral("Belt"), 10.0}};
    }
    std::vector<double> asked;
};

TEST_F(SpecMachineLabelsTest, MachineLabelsFromTheOwnerInHertzAndOrders) {
    SpecMachineLabelsStandInOwner owner;
    CDataCellSpec* cell = Cell(25.0, 64); // 0 .. 78.75 Hz
    struct Case {
        int xUnit;
        std::vector<Shown> labels;
    };
    auto text = [](const QString& x, const QString& y, const char* name) {
        return x + QStringLiteral(", ") + y + QLatin1Char(' ') + UnitToText(k220::UnitMmPerS) +
               QStringLiteral(" (RMS)") + QLatin1Char('\n') + QString::fromUtf8(name);
    };
    const QString hz = QStringLiteral(" Hz");
    const Case cases[] = {
        {1,
         {{QStringLiteral("machguid"), text(FormatValueText(10.0, 3) + hz, FormatValueText(9.0, 3), "Belt"),
           10.0, false},
          {QStringLiteral("machguid"),
           text(FormatValueText(175.0, 3) + hz, FormatValueText(0.0, 3), "Vane pass"), 175.0, true}}},
        {5,
         {{QStringLiteral("machguid"),
           text(FormatValueText(0.4, 10) + QStringLiteral("x"), FormatValueText(9.0, 3), "Belt"), 0.4, false},
          {QStringLiteral("machguid"),
           text(FormatValueText(7.0, 10) + QStringLiteral("x"), FormatValueText(0.0, 3), "Vane pass"), 7.0,
           true}}},
        {6, {}},
    };
    // The owner lives outside the loop, so its list of speeds grows over all the cases: three
    // cases but two entries, because mode 6 never asks.
    for (const Case& c : cases) {
        PlainView(c.xUnit);
        auto buffer = MakeSpecBuffer({cell}, 0, nullptr, &owner);
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        line->ClearLabels();
        // Returns true in mode 6 as well, where no label is built.
        ASSERT_TRUE(line->BuildModeLabels(9, nullptr));
        EXPECT_EQ(LabelsOfKind(line, 9), c.labels) << c.xUnit;
    }
    // Asked at the machine's speed (the record's over the point's factor 1), not in mode 6.
    EXPECT_EQ(owner.asked, (std::vector<double>{25.0, 25.0}));

    // Without an owner there are no labels.
    PlainView(1);
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    line->ClearLabels();
    // Called directly with a speed, so the missing owner is what makes it return false.
    EXPECT_FALSE(line->BuildMachineLabels(25.0));
    EXPECT_TRUE(LabelsOfKind(line, 9).empty());
}

} // namespace
} // namespace spectest
