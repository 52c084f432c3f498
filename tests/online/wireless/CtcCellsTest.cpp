// The CTC queue cells on the cells of a real file: what each kind decodes from axis samples of
// known sines, which readings and cells they refuse, and the records the framework's save
// stores from them, read back with the sqlite3 tool after reopening.
#include "database/EvaluationFileSupport.h"
#include "support/TestSupport.h"

#include "core/BlobList.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/units/OdqUnit.h"
#include "online/wireless/CtcCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Feeds computed sines to the spectrum, waveform and wideband queue cells and compares what they
// hold with values worked out by hand. A test makes a data cell in the file through the fixture,
// wraps it in a queue cell of the fixture's unit and passes CtcParams and Sine to Decode.
// ReadLatest and LatestValue then take the outcome from the queue cell's current value, without
// the database. The last test goes the whole way through ProcessLatest and SaveData, drops the
// unit, reopens the file and reads the rows back. Cells and unit hold pointers into the fixture's
// database, so the unit has to go before the file does.
constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;
constexpr k220::PhysicalUnit kMetrePerS2{36, 7, 4, {}, 0};

// Sample i is offset + amp * sin(2 * pi * hz * i / rate). At 200 Hz and a rate of 25600 a period
// is 128 samples, so 12800 samples hold exactly 100 periods and the sine falls on one line of a
// spectrum of the whole buffer.
std::vector<float> Sine(uint32_t count, int rate, double hz, double amp, double offset = 0) {
    std::vector<float> s(count);
    for (uint32_t i = 0; i < count; ++i)
        s[i] = float(offset + amp * std::sin(2 * kPi * hz * i / rate));
    return s;
}

// The rate and the sample count are what Decode is told, apart from the buffer it gets; the
// refusal test relies on being able to make the two disagree.
CTCReadingParams CtcParams(int rate, uint32_t samples) {
    CTCReadingParams p;
    p.Fs = rate;
    p.ReadPeriod = 60;
    p.Samples = samples;
    p.Time.wYear = 2024;
    p.Time.wMonth = 3;
    p.Time.wDay = 7;
    p.Time.wHour = 14;
    p.Time.wMinute = 5;
    return p;
}

struct LatestRecord {
    DynRecordHeader header{};
    std::vector<DynSample> items;
    // Bytes of the whole blob, framing and header included, not of the samples alone.
    size_t blobSize = 0;
};

// The header and values of a dynamic cell's latest reading.
bool ReadLatest(ODQ_Cell& cell, LatestRecord& out) {
    const QueuedValue& v = cell.GetCurrentValue();
    std::vector<std::vector<uint8_t>> blocks;
    // Checked before anything is copied: two blocks, the first exactly one header long, the second
    // a whole number of samples. On a mismatch the result is false and the caller's record stays
    // as it was.
    if (!ParseBlobList(v.blob.data(), v.blob.size(), blocks) || blocks.size() != 2 ||
        blocks[0].size() != sizeof(DynRecordHeader) || blocks[1].size() % sizeof(DynSample) != 0)
        return false;
    std::memcpy(&out.header, blocks[0].data(), sizeof out.header);
    out.items.resize(blocks[1].size() / sizeof(DynSample));
    std::memcpy(out.items.data(), blocks[1].data(), blocks[1].size());
    out.blobSize = v.blob.size();
    return true;
}

// A reading without points gives -1, which no expected value of these tests comes near, so a
// missing reading fails the comparison instead of passing for a 0.
double LatestValue(ODQ_Cell& cell) {
    const QueuedValue& v = cell.GetCurrentValue();
    return v.points.empty() ? -1 : v.points[0].x;
}

class CtcCellsTest : public dbtest::EvaluationFileTest {
protected:
    // The base set-up comes first because the unit is built on the database it opens. TearDown
    // goes the other way round for the same reason.
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        OnlineStruct d;
        d.Type = OnlineUnitType::Ctc;
        d.Name = QStringLiteral("CTC");
        m_Unit = std::make_unique<ODQ_Unit>(d.ToText(), m_Db.get(), kCtcInstrumentCode);
    }
    void TearDown() override {
        m_Unit.reset();
        dbtest::EvaluationFileTest::TearDown();
    }
    // Creates a cell under the fixture's point and adds it to the database. The setter runs before
    // the insertion and AddCell, so the cell already has its settings when it is stored, and the
    // counter gives each cell its own name. The checks use EXPECT because a function that returns
    // a value cannot use ASSERT.
    template <class Cell> Cell* Make(const std::function<void(Cell*)>& set) {
        auto* cell = new Cell(m_Db.get(), m_Point);
        cell->SetName(QStringLiteral("c%1").arg(++m_Count));
        set(cell);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    CDataCellSpec* Spectrum(k220::PhysicalUnit unit, float range, int lines, int window, float from = 0) {
        return Make<CDataCellSpec>([=](CDataCellSpec* c) {
            c->SetUnit(unit);
            c->SetBandRange(range);
            c->SetLines(lines);
            c->SetFreqMin(from);
            c->SetWindowType(window, 0);
        });
    }
    CDataCellWideband* Wideband(k220::PhysicalUnit unit, float from, float to, int detect = 1) {
        return Make<CDataCellWideband>([=](CDataCellWideband* c) {
            c->SetUnit(unit);
            c->SetFreqMin(from);
            c->SetFreqMax(to);
            c->SetDetectType(detect);
        });
    }
    CDataCellTime* Waveform(k220::PhysicalUnit unit, float fmax, float duration) {
        return Make<CDataCellTime>([=](CDataCellTime* c) {
            c->SetUnit(unit);
            c->SetFreqMax(fmax);
            c->SetDuration(duration);
        });
    }

    std::unique_ptr<ODQ_Unit> m_Unit;
    int m_Count = 0;
};

TEST_F(CtcCellsTest, SpectrumLinesFollowTheCellAndTheReading) {
    struct Case {
        const char* what;
        k220::PhysicalUnit unit;
        float range;
        int lines, window, rate;
        uint32_t samples;
        double hz, df;
        // The number of lines including the one at 0 Hz, the window code expected in the header,
        // and the index of the sine's line, hz / df.
        int count, fftWindow, line;
        // The RMS value on the sine's line and on the line before it. Window type 2 leaves half
        // the peak there, as a Hann window does with a sine centred on its line; the other types
        // leave nothing.
        double amplitude, neighbour;
    };
    // Integrating divides by 2 * pi * f: 9806.65 / 1256.64 = 7.804 mm/s peak, or 5.518 mm/s RMS.
    const double velocity = kG * 1000 / (2 * kPi * 200) / std::sqrt(2.0); // mm/s of 1 g at 200 Hz
    const Case cases[] = {
        {"1600 lines of 1000 Hz", k220::UnitG, 1000, 1600, 2, 25600, 12800, 200, 2, 501, 2, 100, 0.70710677,
         0.35355339},
        {"no window", k220::UnitG, 1000, 1600, 1, 25600, 12800, 200, 2, 501, 1, 100, 0.70710677, 0},
        {"window type 4", k220::UnitG, 1000, 1600, 4, 25600, 12800, 200, 2, 501, 1, 100, 0.70710677, 0},
        {"window type 3", k220::UnitG, 1000, 1600, 3, 25600, 12800, 200, 2, 501, 1, 100, 0.70710677, 0},
        {"800 lines of 32768 samples", k220::UnitG, 1000, 800, 2, 25600, 32768, 200, 1.25, 801, 2, 160,
         0.70710677, 0.35355339},
        {"mm/s, once integrated", k220::UnitMmPerS, 1000, 1600, 1, 25600, 12800, 200, 2, 501, 1, 100,
         velocity, 0},
        {"10000 Hz on 25600 Hz", k220::UnitG, 10000, 1600, 1, 25600, 25600, 1000, 6.25, 1601, 1, 160,
         0.70710677, 0},
    };
    for (const Case& c : cases) {
        CCTC_DC_Spec cell(m_Unit.get(), 40871, 1, Spectrum(c.unit, c.range, c.lines, c.window));
        ASSERT_TRUE(cell.Decode(CtcParams(c.rate, c.samples), Sine(c.samples, c.rate, c.hz, 1.0))) << c.what;
        LatestRecord r;
        ASSERT_TRUE(ReadLatest(cell, r)) << c.what;
        EXPECT_EQ(r.header.ItemCount, c.count) << c.what;
        EXPECT_DOUBLE_EQ(double{r.header.DataStep}, c.df) << c.what;
        EXPECT_EQ(r.header.FFTWindow, c.fftWindow) << c.what;
        EXPECT_EQ(r.header.Instrument, 17) << c.what;
        EXPECT_EQ(double{r.header.RedVal}, -1.0) << c.what;
        // 118 bytes beside the samples and 5 for each sample: 501 lines make 2623 bytes.
        EXPECT_EQ(r.blobSize, size_t(4 + 4 + 106 + 4 + 5 * c.count)) << c.what;
        ASSERT_EQ(r.items.size(), size_t(c.count)) << c.what;
        // The tolerance is relative, so it is equally strict for 0.707 g and 5.518 mm/s. The
        // neighbour below has an absolute one, as its expected value can be 0.
        EXPECT_NEAR(r.items[size_t(c.line)].value, c.amplitude, c.amplitude * 1e-3) << c.what;
        EXPECT_NEAR(r.items[size_t(c.line - 1)].value, c.neighbour * (c.amplitude / 0.70710677), 2e-3)
            << c.what;
        EXPECT_FLOAT_EQ(float{r.header.Max1}, r.items[size_t(c.line)].value) << c.what;
        EXPECT_EQ(r.header.Min1, 0.0f) << c.what;
    }
}

TEST_F(CtcCellsTest, LinesBelowTheLowerFrequencyAreZero) {
    CCTC_DC_Spec cell(m_Unit.get(), 1, 1, Spectrum(k220::UnitG, 1000, 1600, 1, 150));
    // 0.5 g at 100 Hz below the cell's 150 Hz, 1 g at 200 Hz above it.
    std::vector<float> s = Sine(12800, 25600, 200, 1.0);
    const std::vector<float> low = Sine(12800, 25600, 100, 0.5);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += low[i];
    ASSERT_TRUE(cell.Decode(CtcParams(25600, 12800), s));
    LatestRecord r;
    ASSERT_TRUE(ReadLatest(cell, r));
    EXPECT_EQ(testsupport::Unpacked(r.items[50].value), 0.0f);
    EXPECT_NEAR(r.items[100].value, 0.70710677, 1e-3);
    // The overall value is the root of the kept lines' squares.
    EXPECT_NEAR(LatestValue(cell), 0.70710677, 1e-3);
}

// Numbers from the reading or the cell that would divide by zero, size a transform of nothing or
// read past the buffer give no reading.
TEST_F(CtcCellsTest, UnusableReadingsAndCellsGiveNoReading) {
    struct Case {
        const char* what;
        // A function and not a finished cell, so a case's data cell is added to the file when its
        // turn comes.
        std::function<CDataCell*()> cell;
        int kind; // 1 wideband, 7 spectrum, 9 waveform
        int rate;
        uint32_t samples;
        // The real length of the buffer, apart from the announced sample count: 12800 announced
        // with 12799 present has to be refused.
        size_t buffer;
    };
    // The upper limit at a rate of 25600 is 25600 / 2.56 = 10000 Hz, which the ranges of 11000 and
    // 12000 Hz exceed. The waveform of 5000 Hz is refused although it lies below the limit,
    // because a waveform cell has to match the reading's rate.
    const Case cases[] = {
        {"spectrum, rate 0", [&] { return Spectrum(k220::UnitG, 1000, 1600, 2); }, 7, 0, 12800, 12800},
        {"spectrum, rate below 0", [&] { return Spectrum(k220::UnitG, 1000, 1600, 2); }, 7, -25600, 12800,
         12800},
        {"spectrum, no samples", [&] { return Spectrum(k220::UnitG, 1000, 1600, 2); }, 7, 25600, 0, 0},
        {"spectrum, buffer shorter", [&] { return Spectrum(k220::UnitG, 1000, 1600, 2); }, 7, 25600, 12800,
         12799},
        {"spectrum, 0 lines", [&] { return Spectrum(k220::UnitG, 1000, 0, 2); }, 7, 25600, 12800, 12800},
        {"spectrum, range 0", [&] { return Spectrum(k220::UnitG, 0, 1600, 2); }, 7, 25600, 12800, 12800},
        {"spectrum, range above rate / 2.56", [&] { return Spectrum(k220::UnitG, 11000, 1600, 2); }, 7, 25600,
         12800, 12800},
        {"spectrum in V", [&] { return Spectrum(k220::UnitVolt, 1000, 1600, 2); }, 7, 25600, 12800, 12800},
        {"spectrum of a wideband cell", [&] { return Wideband(k220::UnitG, 10, 1000); }, 7, 25600, 12800,
         12800},
        {"wideband, rate 0", [&] { return Wideband(k220::UnitG, 10, 1000); }, 1, 0, 12800, 12800},
        {"wideband, no samples", [&] { return Wideband(k220::UnitG, 10, 1000); }, 1, 25600, 0, 0},
        {"wideband above rate / 2.56", [&] { return Wideband(k220::UnitG, 10, 12000); }, 1, 25600, 12800,
         12800},
        {"wideband, peak detection", [&] { return Wideband(k220::UnitG, 10, 1000, 2); }, 1, 25600, 12800,
         12800},
        {"wideband in V", [&] { return Wideband(k220::UnitVolt, 10, 1000); }, 1, 25600, 12800, 12800},
        {"waveform, rate 0", [&] { return Waveform(k220::UnitG, 10000, 1); }, 9, 0, 12800, 12800},
        {"waveform, no samples", [&] { return Waveform(k220::UnitG, 10000, 1); }, 9, 25600, 0, 0},
        {"waveform of 5000 Hz at 25600 Hz", [&] { return Waveform(k220::UnitG, 5000, 1); }, 9, 25600, 12800,
         12800},
        {"waveform of 0 Hz", [&] { return Waveform(k220::UnitG, 0, 1); }, 9, 25600, 12800, 12800},
        {"waveform in mm/s", [&] { return Waveform(k220::UnitMmPerS, 10000, 1); }, 9, 25600, 12800, 12800},
    };
    for (const Case& c : cases) {
        CDataCell* data = c.cell();
        std::unique_ptr<CCTC_DC> cell;
        if (c.kind == 1)
            cell = std::make_unique<CCTC_DC_Wb>(m_Unit.get(), 1, 1, data);
        else if (c.kind == 7)
            cell = std::make_unique<CCTC_DC_Spec>(m_Unit.get(), 1, 1, data);
        else
            cell = std::make_unique<CCTC_DC_Time>(m_Unit.get(), 1, 1, data);
        // The sine is computed at a fixed 25600 even where the case's rate is 0 or negative, since
        // Sine divides by the rate; the bad rate reaches Decode through the parameters alone.
        const std::vector<float> samples = Sine(uint32_t(c.buffer), 25600, 200, 1.0);
        EXPECT_FALSE(cell->Decode(CtcParams(c.rate, c.samples), samples)) << c.what;
        // A refusal must also leave no value behind that a later save could take for a reading.
        EXPECT_TRUE(cell->AsQueueCell()->GetCurrentValue().points.empty()) << c.what;
    }
}

// A Hann window spreads a centred sine over three lines with squares in the ratio 1/4 : 1 : 1/4,
// together 1.5, and the band's RMS is divided by sqrt 1.5 to make up for it. A band that holds the
// sine and its neighbours therefore gives 0.7071, while the middle line alone gives 0.7071 /
// 1.2247 = 0.577.
TEST_F(CtcCellsTest, WidebandBandsAreTheWindowCorrectedRms) {
    struct Case {
        const char* what;
        k220::PhysicalUnit unit;
        float from, to;
        double hz, offset, expected;
    };
    const Case cases[] = {
        {"g, 10 to 1000 Hz", k220::UnitG, 10, 1000, 100, 0, 0.70710677},
        {"mm/s, once integrated", k220::UnitMmPerS, 10, 1000, 100, 0,
         kG * 1000 / (2 * kPi * 100) / std::sqrt(2.0)},
        {"g, a band beside the sine", k220::UnitG, 300, 1000, 100, 0, 0},
        // Bin 0 alone: the mean, not doubled, as an RMS value divided by sqrt 1.5.
        {"g, the band of bin 0", k220::UnitG, 0, 0, 100, 0.5, 0.5 * 0.70710677 / std::sqrt(1.5)},
        {"one line of the sine", k220::UnitG, 100, 100, 100, 0, 0.70710677 / std::sqrt(1.5)},
    };
    for (const Case& c : cases) {
        CCTC_DC_Wb cell(m_Unit.get(), 1, 3, Wideband(c.unit, c.from, c.to));
        ASSERT_TRUE(cell.Decode(CtcParams(25600, 25600), Sine(25600, 25600, c.hz, 1.0, c.offset))) << c.what;
        // The tolerance is 0.001 up to an expected value of 1 and relative above it: about 0.011
        // for the 11.04 mm/s of the integrated case.
        EXPECT_NEAR(LatestValue(cell), c.expected, 1e-3 * std::max(1.0, c.expected)) << c.what;
        // A wideband blob is one bare MeasValue, not the list of header and samples that
        // ReadLatest takes apart.
        EXPECT_EQ(cell.GetCurrentValue().blob.size(), sizeof(MeasValue)) << c.what;
    }
}

// The count is duration * rate + 1, cut to what the reading holds: 0.5 * 25600 + 1 = 12801, but
// 8000 of 8000 and 25600 where 25601 would be needed. The 10400 Hz cell is 4 % above 10000 Hz and
// still accepted.
TEST_F(CtcCellsTest, WaveformsTakeTheDurationsSamples) {
    struct Case {
        const char* what;
        k220::PhysicalUnit unit;
        float fmax, duration;
        uint32_t samples;
        int count;
        double scale;
    };
    const Case cases[] = {
        {"0.5 s of 25600 samples", k220::UnitG, 10000, 0.5f, 25600, 12801, 1},
        {"0.5 s of 8000 samples", k220::UnitG, 10000, 0.5f, 8000, 8000, 1},
        {"in m/s2", kMetrePerS2, 10000, 0.5f, 25600, 12801, kG},
        {"within 5 % of rate / 2.56", k220::UnitG, 10400, 1.0f, 25600, 25600, 1},
    };
    for (const Case& c : cases) {
        CCTC_DC_Time cell(m_Unit.get(), 1, 2, Waveform(c.unit, c.fmax, c.duration));
        ASSERT_TRUE(cell.Decode(CtcParams(25600, c.samples), Sine(c.samples, 25600, 200, 1.0))) << c.what;
        LatestRecord r;
        ASSERT_TRUE(ReadLatest(cell, r)) << c.what;
        EXPECT_EQ(r.header.ItemCount, c.count) << c.what;
        ASSERT_EQ(r.items.size(), size_t(c.count)) << c.what;
        EXPECT_EQ(double{r.header.DataStep}, double(1000.0f / 25600.0f)) << c.what;
        // With 128 samples to a period the sine's peaks fall exactly on samples 32 and 96, so both
        // extremes are met without loss between samples.
        EXPECT_NEAR(float{r.header.Max1}, c.scale, 1e-4 * c.scale) << c.what;
        EXPECT_NEAR(float{r.header.Min1}, -c.scale, 1e-4 * c.scale) << c.what;
        EXPECT_EQ(r.header.FFTWindow, 0) << c.what;
        EXPECT_EQ(r.header.Instrument, 17) << c.what;
        EXPECT_NEAR(r.items[25].value, c.scale * std::sin(2 * kPi * 200 * 25 / 25600), 1e-4 * c.scale);
        EXPECT_NEAR(LatestValue(cell), c.scale * 0.70710677, 2e-3 * c.scale) << c.what;
        EXPECT_EQ(r.blobSize, size_t(4 + 4 + 106 + 4 + 5 * c.count)) << c.what;
    }
}

// The readings of the three dynamic kinds and a wideband value saved by the framework: rows of
// the file with the header's columns and the unit's instrument code.
TEST_F(CtcCellsTest, SavedReadingsCarryTheHeaderColumns) {
    SetRunningInCollector(true);
    CDataCell* spec = Spectrum(k220::UnitG, 1000, 1600, 1);
    CDataCell* time = Waveform(k220::UnitG, 10000, 0.5f);
    CDataCell* wideband = Wideband(k220::UnitG, 10, 1000);
    auto* specCell = new CCTC_DC_Spec(m_Unit.get(), 7, 1, spec);
    auto* timeCell = new CCTC_DC_Time(m_Unit.get(), 7, 1, time);
    auto* widebandCell = new CCTC_DC_Wb(m_Unit.get(), 7, 1, wideband);
    const std::vector<float> samples = Sine(12800, 25600, 200, 1.0);
    // The list names the base type because the three pointers have different types and none could
    // be deduced for them.
    for (CCTC_DC* cell : std::initializer_list<CCTC_DC*>{specCell, timeCell, widebandCell}) {
        cell->AsQueueCell()->LoadSavingConditions();
        m_Unit->AppendCell(cell->AsQueueCell());
        ASSERT_TRUE(cell->Decode(CtcParams(25600, 12800), samples));
        cell->AsQueueCell()->ProcessLatest();
    }
    ASSERT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    SetRunningInCollector(false);
    // The ids are noted before the file is reopened, as the rows and the cells are looked up by
    // them afterwards.
    const int32_t specId = spec->GetId(), timeId = time->GetId(), widebandId = wideband->GetId();
    m_Unit.reset();
    Reopen();
    EXPECT_EQ(Tool(QStringLiteral("SELECT Instrument, DataLength, printf('%.4f', DataStep), FFTWindow FROM "
                                  "Tbl_Cell_Dyns WHERE CellId = %1;")
                       .arg(specId)),
              QStringLiteral("17|501|2.0000|1"));
    // The cell's 0.5 s would take 12801 samples, but the reading has 12800, and that is the stored
    // length. The step 1000 / 25600 = 0.0390625 ms is rounded by the query to 0.03906.
    EXPECT_EQ(Tool(QStringLiteral(
                       "SELECT Instrument, DataLength, printf('%.5f', DataStep), FFTWindow, MaxSeverityId "
                       "FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                       .arg(timeId)),
              QStringLiteral("17|12800|0.03906|0|0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(widebandId)),
              QStringLiteral("1"));
    // The program's reader gives the smallest and largest values back.
    struct Expected {
        int32_t cellId;
        int32_t count;
        float min1, max1;
    };
    for (const Expected& e :
         {Expected{specId, 501, 0.0f, 0.70710677f}, Expected{timeId, 12800, -1.0f, 1.0f}}) {
        CDataCell* reread = Cell(e.cellId);
        ASSERT_NE(reread, nullptr);
        // Works because one reading was saved for each cell, so the query returns a single ID.
        const int recordId =
            Tool(QStringLiteral("SELECT ID FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(e.cellId)).toInt();
        DynRecordHeader hdr;
        ASSERT_TRUE(reread->AsDynamic()->ReadDynRecordHeader(recordId, hdr)) << e.cellId;
        EXPECT_EQ(int32_t{hdr.ItemCount}, e.count);
        EXPECT_EQ(int32_t{hdr.Instrument}, 17);
        EXPECT_NEAR(float{hdr.Min1}, e.min1, 1e-3f) << e.cellId;
        EXPECT_NEAR(float{hdr.Max1}, e.max1, 1e-3f) << e.cellId;
    }
}

} // namespace
