// The sample database the build made: the plant in its tree, a year of readings, the bearing
// and unbalance stories, the spectra against their waveforms, and the same content from a
// second run of the tool. Read through a database object on a copy and with the sqlite3 tool.
#include "analyser/project/ProjectBalancer.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/alarms/LimitThresholds.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreeSeverity.h"
#include "model/tree/TreeXml.h"
#include "platform/ProgramPath.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tools/HarmAnalysis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sys/resource.h>

namespace {

const QString kBuilt = QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat");
const QString kTool = QStringLiteral(ORVEX_MAKE_SAMPLE_DB);
constexpr double kDayMs = 86400000.0;

QString Sqlite3(const QString& file, const QString& sql, const QStringList& options = {}) {
    QProcess process;
    // Other tests read the built file at the same time; a lock is waited out, not read as empty.
    process.start(QStringLiteral("sqlite3"), QStringList(options)
                                                 << QStringLiteral("-cmd") << QStringLiteral(".timeout 10000")
                                                 << file << sql);
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class Sink : public IDbError {
public:
    void OutputText(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

// The children of a tree item by name.
I_DB_TreeItem* Child(I_TreeItem* parent, const QString& name) {
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i) {
        I_DB_TreeItem* child = parent->GetChild(i) ? parent->GetChild(i)->AsDbItem() : nullptr;
        if (child && child->GetName() == name)
            return child;
    }
    return nullptr;
}
QStringList ChildNames(I_TreeItem* parent, int32_t kind) {
    QStringList names;
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i) {
        I_DB_TreeItem* child = parent->GetChild(i) ? parent->GetChild(i)->AsDbItem() : nullptr;
        if (child && child->GetItemKind() == kind)
            names << child->GetName();
    }
    return names;
}

// The spectrum of a waveform as the tool makes it: Hanning, FFT scaled by 1/N, integrated
// line by line, single-sided, g to mm/s, r.m.s. lines.
std::vector<double> VelocityLines(const std::vector<DynSample>& samples, double step, int lines) {
    std::vector<float> values;
    for (const DynSample& s : samples)
        values.push_back(s.value);
    const int n = int(values.size());
    kiss_fft_cpx* in = RealToComplexArray(values.data(), n);
    kiss_fft_cpx* out = nullptr;
    std::vector<double> result;
    if (in && ComputeComplexFft((ApplyHanningWindow(in, n), in), n, out)) {
        ScaleComplexArray(out, n, 1.0 / n);
        IntegrateSpectrum(out, n, 1.0 / (step * n));
        int count = n;
        MakeSingleSidedSpectrum(out, count);
        for (int i = 0; i < lines && i < count; ++i)
            result.push_back(std::hypot(out[i].r, out[i].i) * 9806.65 / std::numbers::sqrt2);
    }
    std::free(out);
    std::free(in);
    return result;
}

class SamplePlantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new testsupport::TempFolder;
        s_copy = s_folder->file(QStringLiteral("sample.vxb"));
        ASSERT_TRUE(QFile::copy(kBuilt, s_copy));
        // The program's own evaluation rule: the most severe since the confirmation.
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ASSERT_EQ(g_UserGlobalSettings.AlarmEvalType, 1);
        s_db = new DB_SQLite(QStringLiteral("Orvex"), &s_sink);
        int code = 1;
        ASSERT_TRUE(s_db->SetDatabaseFile(s_copy));
        ASSERT_TRUE(s_db->OpenAndCheck(&code, nullptr, nullptr));
    }
    static void TearDownTestSuite() {
        if (s_db)
            s_db->CloseDatabase();
        delete s_db;
        s_db = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }

    static CBranch* Root() { return dynamic_cast<CBranch*>(s_db->GetTreeRoot()); }
    // An item by its path of names below the root.
    static I_DB_TreeItem* Item(std::initializer_list<QString> path) {
        I_TreeItem* item = Root();
        for (const QString& name : path)
            item = Child(item, name);
        return item ? item->AsDbItem() : nullptr;
    }
    template <class Cell = CDataCell> static Cell* CellAt(std::initializer_list<QString> path) {
        return dynamic_cast<Cell*>(Item(path));
    }
    static std::vector<CDataCell*> AllCells() {
        std::vector<CDataCell*> cells;
        for (const auto& [id, cell] : s_db->GetCellMap())
            cells.push_back(cell);
        return cells;
    }
    static std::vector<DynRecordIndexEntry> Records(CDataCell* cell) {
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        std::vector<DynRecordIndexEntry> out;
        if (cell && cell->AsDynamic() && cell->AsDynamic()->GetRecordIndexByTime(entries, count))
            out.assign(entries.get(), entries.get() + count);
        return out;
    }
    // Fan F1's balancing project, the one file of its balancing record.
    static void LoadFanBalancing(k220::ProjectBalancer& job) {
        auto* balancing = CellAt({"Air handling", "Fan F1", "Fan rotor balancing"});
        ASSERT_NE(balancing, nullptr);
        std::vector<BalancingFileInfo> files;
        ASSERT_TRUE(balancing->ListBalancingFiles(files));
        ASSERT_EQ(files.size(), 1u);
        uint8_t* raw = nullptr;
        int size = 0;
        ASSERT_TRUE(balancing->ReadBalancingFileData(files[0].Id, raw, size));
        const std::unique_ptr<uint8_t[]> block(raw);
        k220::StreamMem stream;
        ASSERT_TRUE(stream.Attach(block.get(), uint32_t(size)));
        ASSERT_EQ(job.Load(stream), 0);
    }
    static int32_t Rank(int32_t severityId) {
        SeverityRec level;
        return s_db->FindSeverityLevel(severityId, level) ? level.Severity : 0;
    }
    // The reference date of the sample data, 30 November 2026.
    static double ReferenceDayMs() {
        SYSTEMTIME st{};
        st.wYear = 2026;
        st.wMonth = 11;
        st.wDay = 30;
        return SystemTimeToMs(st);
    }

    static inline testsupport::TempFolder* s_folder = nullptr;
    static inline QString s_copy;
    static inline Sink s_sink;
    static inline DB_SQLite* s_db = nullptr;
};

const QStringList kMachines{"Pump P1", "Pump P2", "Gearbox G1", "Fan F1", "Compressor C1"};

TEST_F(SamplePlantTest, TheFileHoldsThePlantWithItsPointsSensorsAndCellTypes) {
    EXPECT_EQ(Sqlite3(kBuilt, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_LT(QFileInfo(kBuilt).size(), 20 * 1024 * 1024);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetName(), QStringLiteral("Orvex sample plant"));
    EXPECT_EQ(ChildNames(Root(), TREE_ITEM_BRANCH), (QStringList{"Pump station", "Air handling"}));
    QStringList machines;
    for (const QString& site : {QStringLiteral("Pump station"), QStringLiteral("Air handling")})
        machines << ChildNames(Item({site}), TREE_ITEM_BRANCH);
    EXPECT_EQ(QSet<QString>(machines.begin(), machines.end()),
              QSet<QString>(kMachines.begin(), kMachines.end()));

    // Every measuring point has its sensor; the sensitivities of the kinds of sensor.
    std::map<QString, double> sensitivities;
    int points = 0;
    for (const auto& [id, cell] : s_db->GetCellMap()) {
        auto* point = dynamic_cast<CBranch*>(cell->GetParent());
        ASSERT_NE(point, nullptr);
        if (!point->IsMeasPoint())
            continue;
        // The first sensor at the first position of the point's type.
        ChannelSensorRec sensor;
        ASSERT_TRUE(point->GetChannelSensor(FirstSensorPosition(point->GetType()), sensor))
            << point->GetName().toStdString();
        SensorRec listed;
        ASSERT_TRUE(s_db->FindSensorCopy(sensor.SensorId, listed)) << point->GetName().toStdString();
        sensitivities[listed.Name] = listed.K;
        // One-axis sensors, listed among the catalogue's 1D sensors and offered for 1D points.
        EXPECT_EQ(GetSensorDimension(listed), 0) << listed.Name.toStdString();
        ++points;
    }
    EXPECT_GT(points, 20);
    EXPECT_EQ(sensitivities[QStringLiteral("Accelerometer 100 mV/g")], 100.0);
    EXPECT_EQ(sensitivities[QStringLiteral("Proximity probe X 7.87 V/mm")], 7.87);
    auto* journal = dynamic_cast<CBranch*>(Item({"Air handling", "Compressor C1", "Journal DE"}));
    ASSERT_NE(journal, nullptr);
    ChannelSensorRec y;
    SensorRec probe;
    // The second probe of a two-probe point at its position B.
    ASSERT_TRUE(journal->GetChannelSensor(3, y));
    ASSERT_TRUE(s_db->FindSensorCopy(y.SensorId, probe));
    EXPECT_EQ(probe.Name.toStdString(), "Proximity probe Y 7.87 V/mm");

    // Machines with their running speeds; the P2 pump bearing by its defect orders.
    auto* p2 = dynamic_cast<CBranch*>(Item({"Pump station", "Pump P2"}));
    ASSERT_NE(p2, nullptr);
    EXPECT_NEAR(p2->GetSpeedHz() * 60, 1480, 1e-9);
    auto* bearingPoint = dynamic_cast<CBranch*>(Child(p2, QStringLiteral("Pump DE H")));
    ASSERT_NE(bearingPoint, nullptr);
    std::vector<BearingRec> bearings;
    ASSERT_TRUE(bearingPoint->GetBearings(bearings));
    ASSERT_EQ(bearings.size(), 1u);
    EXPECT_EQ(bearings[0].BPFO, 3.58);

    // A cell of each type a user meets first, and the parameters of the main ones.
    std::set<int32_t> types;
    for (CDataCell* cell : AllCells())
        types.insert(cell->GetDataType());
    for (int32_t type : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 14, 17, 19, 25, 30, 35})
        EXPECT_TRUE(types.count(type)) << "type " << type;
    auto* overall = CellAt({"Pump station", "Pump P2", "Pump DE H", "Overall velocity"});
    ASSERT_NE(overall, nullptr);
    EXPECT_EQ(overall->GetFreqMin(), 10.f);
    EXPECT_EQ(overall->GetFreqMax(), 1000.f);
    EXPECT_EQ(overall->GetDetectType(), 1);
    EXPECT_TRUE(k220::UnitsEqual(overall->GetUnit(), k220::UnitMmPerS));
    auto* spectrum = CellAt({"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"});
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetLines(), 1600);
    EXPECT_EQ(spectrum->GetBandRange(), 1000.f);

    // Notes on P2 and F1, a saved selection, a route over the pump station, the text and the picture.
    EXPECT_EQ(
        Sqlite3(kBuilt, QStringLiteral("SELECT t.Name FROM Tbl_TreeNotes n JOIN Tbl_Tree t ON n.TreeId = "
                                       "t.ID ORDER BY t.Name;")),
        QStringLiteral("Fan F1\nPump P2"));
    EXPECT_TRUE(
        Sqlite3(kBuilt, QStringLiteral("SELECT Text FROM Tbl_TreeNotes WHERE TreeId = %1;").arg(p2->GetId()))
            .contains(QStringLiteral("Outer race")));
    EXPECT_EQ(Sqlite3(kBuilt, QStringLiteral("SELECT count(*) FROM Tbl_TreeSel;")), QStringLiteral("1"));
    EXPECT_EQ(Sqlite3(kBuilt, QStringLiteral("SELECT Name FROM Tbl_Routes;")),
              QStringLiteral("Pump station weekly"));
    QString text;
    ASSERT_TRUE(CellAt({"Pump station", "Route instructions"})->LoadTextItem(text));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Walk the pump station")));
    ImageItemInfo image;
    ASSERT_TRUE(CellAt({"Air handling", "Fan F1", "Machine sketch"})->LoadFirstImageInfo(image));
    EXPECT_EQ(image.width, 480);
}

TEST_F(SamplePlantTest, ReadingsAreWeeklyForAYearToTheReferenceDate) {
    const double reference = ReferenceDayMs();
    int statics = 0;
    int dynamics = 0;
    for (CDataCell* cell : AllCells()) {
        const std::string name = (cell->GetParent()->GetName() + "/" + cell->GetName()).toStdString();
        if (cell->IsStatic()) {
            std::vector<MeasValue> values;
            ASSERT_TRUE(s_db->ReadAllStatValues(cell, values)) << name;
            ASSERT_EQ(values.size(), 52u) << name;
            for (size_t i = 1; i < values.size(); ++i)
                EXPECT_EQ(FileTimeToMs(values[i].time) - FileTimeToMs(values[i - 1].time), 7 * kDayMs)
                    << name;
            const double last = FileTimeToMs(values.back().time);
            EXPECT_GE(last, reference) << name;
            EXPECT_LT(last, reference + kDayMs) << name;
            ++statics;
        } else if (cell->IsSpecType() || cell->IsTimeType()) {
            const std::vector<DynRecordIndexEntry> records = Records(cell);
            ASSERT_EQ(records.size(), 13u) << name;
            for (size_t i = 1; i < records.size(); ++i)
                EXPECT_EQ(FileTimeToMs(records[i].Header.Time) - FileTimeToMs(records[i - 1].Header.Time),
                          28 * kDayMs)
                    << name;
            EXPECT_GE(FileTimeToMs(records.back().Header.Time), reference) << name;
            ++dynamics;
        }
    }
    EXPECT_GT(statics, 30);
    EXPECT_GT(dynamics, 20);
}

TEST_F(SamplePlantTest, P2BearingShowsBpfoAndItsHarmonicsOnlyAtTheEnd) {
    auto* cell = CellAt<CDataCellDynamic>({"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"});
    ASSERT_NE(cell, nullptr);
    const std::vector<DynRecordIndexEntry> records = Records(cell);
    ASSERT_EQ(records.size(), 13u);
    const auto lines = [cell](const DynRecordIndexEntry& entry) {
        DynRecordHeader hdr;
        std::vector<DynSample> samples;
        EXPECT_TRUE(cell->LoadDynRecord(entry.Id, hdr, samples));
        std::vector<double> out;
        for (const DynSample& s : samples)
            out.push_back(s.value);
        return out;
    };
    const auto floor = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    // The largest line within one line of the frequency.
    const auto near = [](const std::vector<double>& v, double line) {
        const auto at = size_t(std::lround(line));
        return std::max({v[at - 1], v[at], v[at + 1]});
    };
    const DynRecordHeader& last = records.back().Header;
    const double bpfoLine = 3.58 * last.Speed / last.DataStep;
    const std::vector<double> latest = lines(records.back());
    const auto peak = std::max_element(latest.begin(), latest.end()) - latest.begin();
    EXPECT_LE(std::abs(double(peak) - bpfoLine), 1.0) << peak << " " << bpfoLine;
    const double noise = floor(latest);
    EXPECT_GT(near(latest, 2 * bpfoLine), 10 * noise);
    EXPECT_GT(near(latest, 3 * bpfoLine), 10 * noise);

    const std::vector<double> yearAgo = lines(records.front());
    EXPECT_LT(near(yearAgo, bpfoLine), 3 * floor(yearAgo));
}

// The 1x amplitude is stored r.m.s., as the trend reads it: as peak to peak it is the 1x of the
// journal's orbit on the same day.
TEST_F(SamplePlantTest, OneTimesAmplitudeIsStoredRmsLikeTheOrbitsFirstOrder) {
    const std::initializer_list<QString> journal{"Air handling", "Compressor C1", "Journal DE"};
    auto* aps = CellAt({"Air handling", "Compressor C1", "Journal DE", "1x amplitude and phase"});
    auto* orbit = CellAt<CDataCellOrbit>({"Air handling", "Compressor C1", "Journal DE", "Orbit"});
    ASSERT_TRUE(aps && orbit && Item(journal));
    std::vector<MeasValue> values;
    ASSERT_TRUE(s_db->ReadAllStatValues(aps, values));
    const std::vector<DynRecordIndexEntry> records = Records(orbit);
    ASSERT_FALSE(records.empty());
    for (const DynRecordIndexEntry& entry : records) {
        DynRecordHeader hdr;
        std::vector<OrbitSample> samples;
        ASSERT_TRUE(orbit->LoadOrbitRecord(entry.Id, hdr, samples));
        // The largest line of x's spectrum is its 1x, in peak.
        const size_t n = samples.size();
        double peak = 0;
        for (size_t k = 1; k < n / 2; ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < n; ++i) {
                re += samples[i].x * std::cos(2 * std::numbers::pi * double(k * i) / double(n));
                im += samples[i].x * std::sin(2 * std::numbers::pi * double(k * i) / double(n));
            }
            peak = std::max(peak, 2 * std::hypot(re, im) / double(n));
        }
        const double at = FileTimeToMs(hdr.Time);
        const auto nearest =
            std::min_element(values.begin(), values.end(), [at](const auto& a, const auto& b) {
                return std::abs(FileTimeToMs(a.time) - at) < std::abs(FileTimeToMs(b.time) - at);
            });
        ASSERT_LT(std::abs(FileTimeToMs(nearest->time) - at), kDayMs);
        double rms = 0;
        ASSERT_TRUE(GetMeasValueComponent(*nearest, 0, rms));
        EXPECT_NEAR(rms * 2 * std::numbers::sqrt2, 2 * peak, 0.03 * peak);
    }
}

// The run-up on the reference date ends at the running speed: there its 1x (r.m.s., as the order
// lines are stored) is the 1x trend's reading of the same day, amplitude and phase.
TEST_F(SamplePlantTest, RunUpEndsOnTheOneTimesTrendOfItsDay) {
    auto* runUp = CellAt({"Air handling", "Compressor C1", "Journal DE", "Run-up order analysis"});
    auto* aps = CellAt({"Air handling", "Compressor C1", "Journal DE", "1x amplitude and phase"});
    ASSERT_TRUE(runUp && aps);
    std::vector<MeasValue> values;
    ASSERT_TRUE(s_db->ReadAllStatValues(aps, values));
    ASSERT_FALSE(values.empty());
    const MeasValue& last = values.back();
    double trendAmplitude = 0, trendPhase = 0;
    ASSERT_TRUE(GetMeasValueComponent(last, 0, trendAmplitude) && GetMeasValueComponent(last, 1, trendPhase));
    int steady = 0;
    for (const DynRecordIndexEntry& entry : Records(runUp)) {
        DynRecordHeader hdr;
        std::vector<uint8_t> data;
        ASSERT_TRUE(s_db->ReadDynRecordRaw(runUp, entry.Id, hdr, data));
        ASSERT_EQ(data.size(), size_t(hdr.ItemCount) * sizeof(OrderLineSample));
        if (std::abs(hdr.Speed * 60 - 9000) > 1)
            continue;
        EXPECT_LT(std::abs(FileTimeToMs(hdr.Time) - FileTimeToMs(last.time)), kDayMs);
        std::vector<OrderLineSample> lines(size_t(hdr.ItemCount));
        std::memcpy(lines.data(), data.data(), data.size());
        const auto oneX =
            std::find_if(lines.begin(), lines.end(), [](const OrderLineSample& l) { return l.order == 1.f; });
        ASSERT_NE(oneX, lines.end());
        EXPECT_NEAR(oneX->amplitude, trendAmplitude, 0.05 * trendAmplitude);
        EXPECT_NEAR(std::remainder(oneX->phase - trendPhase, 360.0), 0, 1);
        ++steady;
    }
    EXPECT_EQ(steady, 1);
}

TEST_F(SamplePlantTest, SeveritiesComeFromTheDataAndStayOnReevaluation) {
    const auto machineRanks = [] {
        std::map<QString, int32_t> ranks;
        for (const QString& site : {QStringLiteral("Pump station"), QStringLiteral("Air handling")})
            for (const QString& machine : ChildNames(Item({site}), TREE_ITEM_BRANCH))
                ranks[machine] = Rank(RecomputeSubtreeSeverity(Item({site, machine})));
        return ranks;
    };
    const std::map<QString, int32_t> expected{
        {"Pump P1", 1}, {"Pump P2", 4}, {"Gearbox G1", 1}, {"Fan F1", 2}, {"Compressor C1", 1}};
    EXPECT_EQ(machineRanks(), expected);
    // P2's envelope overall rises through warning and alert to danger in the last two weeks.
    std::vector<MeasValue> envelope;
    ASSERT_TRUE(s_db->ReadAllStatValues(CellAt({"Pump station", "Pump P2", "Pump DE H", "Envelope overall"}),
                                        envelope));
    ASSERT_EQ(envelope.size(), 52u);
    std::vector<int32_t> ranks;
    for (const MeasValue& v : envelope)
        ranks.push_back(Rank(v.severity));
    EXPECT_EQ(std::vector<int32_t>(ranks.begin(), ranks.begin() + 40), std::vector<int32_t>(40, 1));
    EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
    EXPECT_TRUE(std::count(ranks.begin(), ranks.end(), 2) && std::count(ranks.begin(), ranks.end(), 3));
    EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 4), 2);
    // F1's fan bearing crosses from zone A into zone B of its machine group.
    std::vector<MeasValue> fan;
    ASSERT_TRUE(
        s_db->ReadAllStatValues(CellAt({"Air handling", "Fan F1", "Fan DE H", "Overall velocity"}), fan));
    ASSERT_EQ(fan.size(), 52u);
    EXPECT_EQ(Rank(fan.front().severity), 1);
    EXPECT_EQ(Rank(fan.back().severity), 2);
    const QString cellStates = QStringLiteral("SELECT ID, MaxSeverityId FROM Tbl_Cell ORDER BY ID;");
    const QString recordStates = QStringLiteral("SELECT ID, MaxSeverityId FROM Tbl_Cell_Dyns ORDER BY ID;");
    const QString cellsBefore = Sqlite3(s_copy, cellStates);
    const QString recordsBefore = Sqlite3(s_copy, recordStates);

    EvaluateSubtreeAlarms(Root(), nullptr, 0, 100, false);
    EXPECT_EQ(machineRanks(), expected);
    EXPECT_EQ(Sqlite3(s_copy, cellStates), cellsBefore);
    EXPECT_EQ(Sqlite3(s_copy, recordStates), recordsBefore);
}

TEST_F(SamplePlantTest, WaveformSpectraMatchTheStoredSpectra) {
    int pairs = 0;
    for (CDataCell* waveform : AllCells()) {
        if (waveform->GetDataType() != 9)
            continue;
        auto* spectrum = dynamic_cast<CDataCellDynamic*>(
            Child(waveform->GetParent(), QStringLiteral("Velocity spectrum")));
        ASSERT_NE(spectrum, nullptr);
        const std::vector<DynRecordIndexEntry> waves = Records(waveform);
        const std::vector<DynRecordIndexEntry> spectra = Records(spectrum);
        ASSERT_EQ(waves.size(), spectra.size());
        for (size_t r = 0; r < waves.size(); ++r) {
            ASSERT_EQ(waves[r].Header.Time, spectra[r].Header.Time);
            DynRecordHeader whdr, shdr;
            std::vector<DynSample> samples, lines;
            ASSERT_TRUE(
                dynamic_cast<CDataCellTimeType*>(waveform)->ReadTimeRecord(waves[r].Id, whdr, samples));
            ASSERT_TRUE(spectrum->LoadDynRecord(spectra[r].Id, shdr, lines));
            ASSERT_EQ(lines.size(), 1600u);
            EXPECT_NEAR(shdr.DataStep * 1600, 1000.0, 1e-9);
            // The waveform's step is in milliseconds.
            const std::vector<double> computed =
                VelocityLines(samples, whdr.DataStep / 1000, int(lines.size()));
            ASSERT_EQ(computed.size(), lines.size());
            EXPECT_NEAR(1000.0 / (whdr.DataStep * samples.size()), shdr.DataStep, 1e-12);
            double largest = 0;
            for (const DynSample& s : lines)
                largest = std::max(largest, double(s.value));
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].value <= 0.01 * largest)
                    continue;
                EXPECT_NEAR(computed[i], lines[i].value, 0.01 * lines[i].value)
                    << waveform->GetParent()->GetName().toStdString() << " line " << i;
            }
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 50);
}

// The velocity spectra integrated from acceleration carry no line at 0 Hz: a constant has no
// integral, so the first line lies within the noise of the lines above it.
TEST_F(SamplePlantTest, VelocitySpectraHaveNoLineAtZeroHertz) {
    int records = 0;
    for (CDataCell* cell : AllCells()) {
        if (!cell->IsSpecType() || !k220::UnitsEqual(cell->GetUnit(), k220::UnitMmPerS))
            continue;
        const std::string name = (cell->GetParent()->GetName() + "/" + cell->GetName()).toStdString();
        for (const DynRecordIndexEntry& entry : Records(cell)) {
            DynRecordHeader hdr;
            std::vector<DynSample> lines;
            ASSERT_TRUE(cell->AsDynamic()->LoadDynRecord(entry.Id, hdr, lines)) << name;
            ASSERT_GT(lines.size(), 100u) << name;
            std::vector<float> values;
            for (const DynSample& line : lines)
                values.push_back(line.value);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            EXPECT_LE(lines[0].value, values[values.size() / 2]) << name;
            ++records;
        }
    }
    EXPECT_GT(records, 50);
}

// The velocity spectra of every machine and their records, as the tests below read them.
struct VelocityRecord {
    CDataCellSpec* cell = nullptr;
    DynRecordHeader header{};
    std::vector<DynSample> lines;
    std::string name; // machine/point/cell
};

// The velocity spectra integrated from acceleration are cut as an analyser cuts them: each cell
// carries a low-frequency cut-off below the slowest shaft of its machine, its lines below the
// cut-off are empty, and below half the running speed (at most 2.5 Hz) no line reaches a tenth of
// the 1x.
TEST_F(SamplePlantTest, VelocitySpectraHaveNoLowFrequencyRise) {
    std::vector<VelocityRecord> records;
    std::map<const CBranch*, double> slowest;
    for (CDataCell* cell : AllCells()) {
        auto* spectrum = dynamic_cast<CDataCellSpec*>(cell);
        if (!spectrum || !k220::UnitsEqual(cell->GetUnit(), k220::UnitMmPerS))
            continue;
        double& low = slowest.try_emplace(cell->GetMachine(), DBL_MAX).first->second;
        for (const DynRecordIndexEntry& entry : Records(cell)) {
            VelocityRecord r;
            r.cell = spectrum;
            r.name =
                (cell->GetMachine()->GetName() + "/" + cell->GetParent()->GetName() + "/" + cell->GetName())
                    .toStdString();
            ASSERT_TRUE(spectrum->LoadDynRecord(entry.Id, r.header, r.lines)) << r.name;
            low = std::min(low, r.header.Speed);
            records.push_back(std::move(r));
        }
    }
    std::set<QString> machines;
    for (const auto& [machine, low] : slowest)
        machines.insert(machine->GetName());
    EXPECT_EQ(machines, (std::set<QString>{kMachines.begin(), kMachines.end()}));
    ASSERT_GT(records.size(), 150u);
    for (const VelocityRecord& r : records) {
        SCOPED_TRACE(r.name);
        const double cutOff = r.cell->GetFreqMin();
        ASSERT_GT(cutOff, 0);
        ASSERT_LT(cutOff, slowest[r.cell->GetMachine()]);
        const double df = r.header.DataStep;
        const double speed = r.header.Speed;
        const size_t k = size_t(std::lround(speed / df));
        ASSERT_LT(k + 1, r.lines.size());
        const double oneX = std::max({r.lines[k - 1].value, r.lines[k].value, r.lines[k + 1].value});
        const double band = std::min(2.5, speed / 2);
        for (size_t i = 0; double(i) * df < std::max(band, cutOff); ++i) {
            if (double(i) * df < cutOff) {
                EXPECT_EQ(r.lines[i].value, 0.f) << "line " << i;
            }
            if (i > 0 && double(i) * df < band) {
                EXPECT_LE(r.lines[i].value, 0.1 * oneX) << "line " << i << " 1x " << oneX;
            }
        }
    }
}

// "Find Harm" at its first press steps to the lowest family the harmonic analysis keeps (with the
// analysis' own defaults): on P1, P2, F1 and G1's input bearing that is a frequency of the
// machine, never a line of the integrated noise at the cut-off.
TEST_F(SamplePlantTest, FirstHarmonicFamilyIsAFrequencyOfTheMachine) {
    // A program folder without harm2.ini: the analysis' defaults, put back however the test ends.
    testsupport::TempFolder program;
    platform::SetProgramFolderForTesting(program.path());
    const std::unique_ptr<void, void (*)(void*)> restore(
        &program, [](void*) { platform::SetProgramFolderForTesting(QString()); });
    const double pump = 1480.0 / 60;
    const double motor = 1475.0 / 60, fan = 980.0 / 60, belt = std::numbers::pi * 0.2 * motor / 2;
    const double input = 1490.0 / 60, middle = input * 23 / 71, output = middle * 19 / 67;
    const std::map<QString, std::vector<double>> frequencies{
        {"Pump P1", {pump}},
        {"Pump P2", {pump}},
        {"Fan F1", {belt, fan, motor}},
        {"Gearbox G1", {output, middle, input, 23 * input, 19 * middle}}};
    int records = 0;
    for (CDataCell* cell : AllCells()) {
        auto* spectrum = dynamic_cast<CDataCellSpec*>(cell);
        const CBranch* machine = cell->GetMachine();
        if (!spectrum || !machine || !k220::UnitsEqual(cell->GetUnit(), k220::UnitMmPerS) ||
            !frequencies.contains(machine->GetName()) ||
            (machine->GetName() == QLatin1String("Gearbox G1") &&
             cell->GetParent()->GetName() != QLatin1String("Input DE H")))
            continue;
        const std::string name = (machine->GetName() + "/" + cell->GetParent()->GetName()).toStdString();
        for (const DynRecordIndexEntry& entry : Records(cell)) {
            DynRecordHeader hdr;
            std::vector<DynSample> lines;
            ASSERT_TRUE(spectrum->LoadDynRecord(entry.Id, hdr, lines)) << name;
            std::vector<float> values;
            for (const DynSample& line : lines)
                values.push_back(line.value);
            HarmAnalysis2 harm;
            harm.Run(nullptr, values.data(), int(values.size()), 0, hdr.DataStep, double(1.5f));
            ASSERT_FALSE(harm.results.empty()) << name;
            const double first = harm.results.front().frequency;
            EXPECT_GE(first, spectrum->GetFreqMin()) << name;
            const std::vector<double>& known = frequencies.at(machine->GetName());
            EXPECT_TRUE(std::any_of(known.begin(), known.end(),
                                    [&](double f) { return std::abs(first - f) <= hdr.DataStep / 2; }))
                << name << " record " << entry.Id << ": " << first << " Hz";
            ++records;
        }
    }
    EXPECT_GT(records, 100);
}

// Each point holds its sensors at the positions its type uses (a one-axis point at 1, a two-probe
// point at 2 and 3, a triaxial point at 4 to 6), every one of them, and its cells read them there.
TEST_F(SamplePlantTest, SensorsSitAtThePositionsOfTheirPointsType) {
    EXPECT_EQ(
        Sqlite3(kBuilt, QStringLiteral("SELECT t.Name, s.TreePos FROM Tbl_Tree_Sensors s JOIN Tbl_Tree t ON "
                                       "t.ID = s.TreeId WHERE s.SensorId <> 0 AND NOT ((t.Type = 3 AND "
                                       "s.TreePos = 1) OR (t.Type = 4 AND s.TreePos IN (2, 3)) OR (t.Type "
                                       "= 5 AND s.TreePos BETWEEN 4 AND 6));"))
            .toStdString(),
        "");
    EXPECT_EQ(Sqlite3(kBuilt, QStringLiteral("SELECT t.Name FROM Tbl_Tree t WHERE t.Type BETWEEN 3 AND 5 AND "
                                             "(SELECT count(*) FROM Tbl_Tree_Sensors s WHERE s.TreeId = t.ID "
                                             "AND s.SensorId <> 0) <> t.Type - 2;"))
                  .toStdString(),
              "");
    int inputs = 0;
    for (CDataCell* cell : AllCells()) {
        auto* point = dynamic_cast<CBranch*>(cell->GetParent());
        if (!point || !point->IsMeasPoint() || !cell->HasInput())
            continue;
        const int32_t first = FirstSensorPosition(point->GetType());
        const int32_t count = point->GetType() - BRANCH_POINT_1D + 1;
        for (int32_t channel = 0; channel < (cell->HasInputPair() ? 2 : 1); ++channel) {
            const int32_t position = cell->GetSensorPosition(channel);
            SCOPED_TRACE(point->GetName().toStdString() + "/" + cell->GetName().toStdString());
            EXPECT_GE(position, first);
            EXPECT_LT(position, first + count);
            ChannelSensorRec sensor;
            EXPECT_TRUE(point->GetChannelSensor(position, sensor) && sensor.SensorId != 0) << position;
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 40);
}

// Each sensor says which way it measures, as the point's sensor page sets it (H, V, X and Y
// radial, A axial, the tachometers none), and the journal's probes A and B are the X and the Y
// probe, at the positions its orbit reads.
TEST_F(SamplePlantTest, SensorsCarryTheirDirectionsAndTheJournalBothProbes) {
    EXPECT_EQ(
        Sqlite3(kBuilt, QStringLiteral("SELECT Pos, JParams, COUNT(*) FROM Tbl_Tree_Sensors WHERE SensorId "
                                       "<> 0 GROUP BY Pos, JParams ORDER BY Pos;"))
            .toStdString(),
        "|{\"direction\":\"undef\"}|3\n"
        "A|{\"direction\":\"axial\"}|6\n"
        "H|{\"direction\":\"radial\"}|16\n"
        "V|{\"direction\":\"radial\"}|7\n"
        "X|{\"direction\":\"radial\"}|1\n"
        "Y|{\"direction\":\"radial\"}|1");
    auto* orbit = CellAt({"Air handling", "Compressor C1", "Journal DE", "Orbit"});
    auto* journal = dynamic_cast<CBranch*>(Item({"Air handling", "Compressor C1", "Journal DE"}));
    ASSERT_TRUE(orbit && journal);
    const struct {
        int32_t channel;
        const char* sensor;
    } probes[] = {{0, "Proximity probe X 7.87 V/mm"}, {1, "Proximity probe Y 7.87 V/mm"}};
    for (const auto& probe : probes) {
        ChannelSensorRec channel;
        ASSERT_TRUE(journal->GetChannelSensor(orbit->GetSensorPosition(probe.channel), channel));
        const SensorRec* library = s_db->FindSensorByName(QString::fromLatin1(probe.sensor));
        ASSERT_NE(library, nullptr) << probe.sensor;
        EXPECT_EQ(channel.SensorId, library->Id) << probe.sensor;
    }
}

// Every reading of a point carries the speed of the shaft the point sits on, as the tree gives it
// (a gearbox's points by their stage, a belt drive's by their factor); only the run-up, which
// sweeps its speed, is left out, and records stored without a speed.
TEST_F(SamplePlantTest, EveryPointsReadingsCarryTheSpeedOfItsShaft) {
    std::map<int32_t, double> shafts;
    for (CDataCell* cell : AllCells()) {
        auto* point = dynamic_cast<CBranch*>(cell->GetParent());
        if (!point || !point->IsMeasPoint() || cell->GetDataType() == CDataCellOrder::kDataType)
            continue;
        QString source;
        const double shaft = GetTreeItemSpeedHz(point, source);
        ASSERT_NE(shaft, DBL_MAX) << point->GetName().toStdString();
        shafts[cell->GetId()] = shaft;
        if (!cell->IsStatic())
            continue;
        std::vector<MeasValue> values;
        ASSERT_TRUE(s_db->ReadAllStatValues(cell, values));
        for (const MeasValue& v : values)
            ASSERT_TRUE(v.speed == DBL_MAX || std::abs(v.speed - shaft) < 1e-9 * shaft)
                << v.speed << " " << shaft << " " << point->GetName().toStdString() << "/"
                << cell->GetName().toStdString();
    }
    const QStringList rows =
        Sqlite3(kBuilt, QStringLiteral("SELECT CellId, Speed_Hz FROM Tbl_Cell_Dyns ORDER BY ID;"))
            .split('\n');
    int dynamics = 0;
    for (const QString& row : rows) {
        const QStringList fields = row.split('|');
        ASSERT_EQ(fields.size(), 2) << row.toStdString();
        const auto shaft = shafts.find(fields[0].toInt());
        // A record without a speed (as the octave bands) carries none.
        if (shaft == shafts.end() || fields[1].toDouble() > 1e300)
            continue;
        EXPECT_NEAR(fields[1].toDouble(), shaft->second, 1e-9 * shaft->second) << row.toStdString();
        ++dynamics;
    }
    EXPECT_GT(dynamics, 100);
}

// Fan F1's own speed (its Default Output Speed, which the families of its spectra name) is the
// fan's, 980 rpm, as its description, its balancing runs and the readings of the fan's points
// say; the motor's points read the motor's 1,475 rpm through their belt factor.
TEST_F(SamplePlantTest, FanF1RunsAtTheSpeedItsFansReadingsCarry) {
    auto* fan = dynamic_cast<CBranch*>(Item({"Air handling", "Fan F1"}));
    ASSERT_NE(fan, nullptr);
    ASSERT_TRUE(fan->HasOwnSpeed());
    EXPECT_DOUBLE_EQ(fan->GetSpeedHz() * 60, 980.0);
    k220::ProjectBalancer job;
    ASSERT_NO_FATAL_FAILURE(LoadFanBalancing(job));
    EXPECT_DOUBLE_EQ(job.data.bal5, fan->GetSpeedHz());
    for (const k220::BalancingRun& run : job.runs)
        EXPECT_DOUBLE_EQ(run.values[2] / 60, fan->GetSpeedHz());
    const struct {
        const char* point;
        double rpm;
    } points[] = {
        {"Fan DE H", 980}, {"Fan DE V", 980}, {"Fan NDE H", 980}, {"Motor DE H", 1475}, {"Motor DE V", 1475}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.point);
        auto* point = dynamic_cast<CBranch*>(Child(fan, QString::fromLatin1(p.point)));
        ASSERT_NE(point, nullptr);
        QString source;
        EXPECT_NEAR(GetTreeItemSpeedHz(point, source) * 60, p.rpm, 1e-9 * p.rpm);
        // The speeds of the point's readings, static and dynamic; a record without one is left out.
        std::vector<double> speeds;
        for (uint64_t i = 0; i < point->GetChildCount(); ++i) {
            auto* cell = dynamic_cast<CDataCell*>(point->GetChild(i));
            if (!cell)
                continue;
            std::vector<MeasValue> values;
            if (cell->IsStatic()) {
                ASSERT_TRUE(s_db->ReadAllStatValues(cell, values));
            }
            for (const MeasValue& v : values)
                speeds.push_back(v.speed);
            for (const DynRecordIndexEntry& entry : Records(cell))
                speeds.push_back(entry.Header.Speed);
        }
        std::erase_if(speeds, [](double speed) { return speed > 1e300; });
        EXPECT_GT(speeds.size(), 10u);
        for (const double speed : speeds)
            EXPECT_NEAR(speed * 60, p.rpm, 1e-9 * p.rpm);
    }
}

// Waveforms and orbits: the sample step in milliseconds, the first sample at 0 ms (the zoom).
TEST_F(SamplePlantTest, TimeRecordsStoreTheirStepInMillisecondsFromZero) {
    struct Case {
        int32_t type;
        double stepMs;
        double durationMs;
    };
    // 4,096 samples at 2,560 per second; 64 per revolution of 9,000 rpm for eight revolutions.
    const Case cases[] = {{9, 0.390625, 1600.0}, {12, 1000.0 / (150.0 * 64), 8 * 1000.0 / 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int records = 0;
        for (CDataCell* cell : AllCells()) {
            if (cell->GetDataType() != c.type)
                continue;
            for (const DynRecordIndexEntry& entry : Records(cell)) {
                EXPECT_DOUBLE_EQ(entry.Header.DataStep, c.stepMs);
                EXPECT_EQ(entry.Header.Zoom, 0.f);
                EXPECT_NEAR(entry.Header.ItemCount * entry.Header.DataStep, c.durationMs, 1e-9);
                ++records;
            }
        }
        EXPECT_GE(records, 13);
    }
}

// What a first look at the plant needs: the centre line on the journal's two probes as its orbit,
// a user id on every machine, a triaxial point whose three spectra are measured at once, and a
// balancing record.
TEST_F(SamplePlantTest, CentreLineUserIdsTriaxialSpectraAndBalancingAreInTheFile) {
    auto* orbit = CellAt({"Air handling", "Compressor C1", "Journal DE", "Orbit"});
    auto* centre = CellAt({"Air handling", "Compressor C1", "Journal DE", "Shaft centre line"});
    ASSERT_TRUE(orbit && centre);
    for (int32_t channel : {0, 1}) {
        EXPECT_EQ(centre->GetSensorPosition(channel), orbit->GetSensorPosition(channel)) << channel;
        EXPECT_EQ(centre->GetSensorPosition(channel), channel + 2);
    }

    std::set<QString> ids;
    for (const QString& site : {QStringLiteral("Pump station"), QStringLiteral("Air handling")})
        for (const QString& name : ChildNames(Item({site}), TREE_ITEM_BRANCH)) {
            QString id;
            ASSERT_TRUE(dynamic_cast<CBranch*>(Item({site, name}))->GetUserId(id));
            EXPECT_FALSE(id.isEmpty()) << name.toStdString();
            ids.insert(id);
        }
    EXPECT_EQ(ids.size(), size_t(kMachines.size()));

    auto* triaxial = dynamic_cast<CBranch*>(Item({"Pump station", "Gearbox G1", "Input DE triaxial"}));
    ASSERT_NE(triaxial, nullptr);
    EXPECT_EQ(triaxial->GetType(), BRANCH_POINT_3D);
    std::vector<std::vector<uint64_t>> times;
    const QString axes[] = {"H", "V", "A"};
    for (int axis = 0; axis < 3; ++axis) {
        ChannelSensorRec sensor;
        ASSERT_TRUE(triaxial->GetChannelSensor(4 + axis, sensor));
        EXPECT_EQ(sensor.Pos, axes[axis]);
        auto* cell =
            CellAt({"Pump station", "Gearbox G1", "Input DE triaxial", "Velocity spectrum " + axes[axis]});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetChannelPosition(0), 4 + axis);
        std::vector<uint64_t> at;
        for (const DynRecordIndexEntry& entry : Records(cell))
            at.push_back(entry.Header.Time);
        EXPECT_EQ(at.size(), 13u);
        times.push_back(at);
    }
    EXPECT_EQ(times[0], times[1]);
    EXPECT_EQ(times[0], times[2]);

    // Fan F1's balancing record, a stored project file.
    EXPECT_EQ(
        Sqlite3(kBuilt, QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Name = 'Fan rotor balancing';")),
        QStringLiteral("1"));
    k220::ProjectBalancer job;
    ASSERT_NO_FATAL_FAILURE(LoadFanBalancing(job));
    EXPECT_EQ(job.PlaneCount(), 1);
    EXPECT_EQ(job.GroupCount(), 3);
}

// The constant-current (ICP) supply is on only for the sensors that take it: the accelerometers
// and the piezoelectric velocity sensor; the proximity probes have their drivers and the
// tachometers their own supply. So in the library and on every point that mounts them.
TEST_F(SamplePlantTest, OnlyTheSensorsThatTakeItHaveIcpSupply) {
    EXPECT_EQ(Sqlite3(kBuilt, QStringLiteral("SELECT Name, Powering FROM Tbl_Sensors ORDER BY Name;"))
                  .toStdString(),
              "Accelerometer 100 mV/g|1\n"
              "Proximity probe X 7.87 V/mm|0\n"
              "Proximity probe Y 7.87 V/mm|0\n"
              "Tachometer 1 pulse/rev|0\n"
              "Velocity sensor 4 mV/(mm/s)|1");
    EXPECT_EQ(
        Sqlite3(kBuilt, QStringLiteral("SELECT l.Name, s.Powering, COUNT(*) FROM Tbl_Tree_Sensors s JOIN "
                                       "Tbl_Sensors l ON l.Id = s.SensorId GROUP BY l.Name, s.Powering "
                                       "ORDER BY l.Name;"))
            .toStdString(),
        "Accelerometer 100 mV/g|1|28\n"
        "Proximity probe X 7.87 V/mm|0|1\n"
        "Proximity probe Y 7.87 V/mm|0|1\n"
        "Tachometer 1 pulse/rev|0|3\n"
        "Velocity sensor 4 mV/(mm/s)|1|1");
    // As the tree model reads them for the sensor page and the collectors.
    auto* journal = dynamic_cast<CBranch*>(Item({"Air handling", "Compressor C1", "Journal DE"}));
    auto* tacho = dynamic_cast<CBranch*>(Item({"Pump station", "Pump P1", "Tacho"}));
    auto* motor = dynamic_cast<CBranch*>(Item({"Pump station", "Pump P1", "Motor DE H"}));
    ASSERT_TRUE(journal && tacho && motor);
    const struct {
        CBranch* point;
        int32_t position;
        int32_t powering;
    } cases[] = {{journal, 2, 0}, {journal, 3, 0}, {tacho, 1, 0}, {motor, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point->GetName().toStdString() + " " + std::to_string(c.position));
        ChannelSensorRec sensor;
        ASSERT_TRUE(c.point->GetChannelSensor(c.position, sensor));
        EXPECT_EQ(sensor.Sensor.Powering, c.powering);
    }
}

// The 55 kW centrifugal pumps, each driven by a motor of its own, stand in the ISO page's group of
// pumps with a separate driver above 15 kW (Group 3, rigid: 2.3, 4.5 and 7.1 mm/s): the limits of
// their overall velocities and the advisor's pair are that group's, and their readings stay in
// zone A, as the README's findings have it.
TEST_F(SamplePlantTest, ThePumpsStandInTheGroupOfPumpsWithASeparateDriver) {
    for (const char* pump : {"Pump P1", "Pump P2"}) {
        SCOPED_TRACE(pump);
        auto* machine = dynamic_cast<CBranch*>(Item({"Pump station", pump}));
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(machine->GetParams()->IsoGroup, 5);
        EXPECT_EQ(machine->GetParams()->IsoFoundation, 3);
        int32_t mode = 0;
        double warning = 0, danger = 0;
        ASSERT_TRUE(machine->GetAdvVelLimits(mode, warning, danger));
        EXPECT_DOUBLE_EQ(warning, 2.3);
        EXPECT_DOUBLE_EQ(danger, 7.1);
        int overalls = 0;
        for (CDataCell* cell : AllCells()) {
            auto* point = dynamic_cast<CBranch*>(cell->GetParent());
            if (!point || point->GetParentBranch() != machine ||
                cell->GetName() != QLatin1String("Overall velocity"))
                continue;
            SCOPED_TRACE(point->GetName().toStdString());
            LimitThresholdSet set;
            ASSERT_TRUE(cell->GetMachineGroupLimits(set));
            EXPECT_EQ(set.thresholds, (std::vector<double>{2.3, 4.5, 7.1}));
            std::vector<MeasValue> values;
            ASSERT_TRUE(s_db->ReadAllStatValues(cell, values));
            for (const MeasValue& v : values) {
                double value = 0;
                GetMeasValueComponent(v, 0, value);
                EXPECT_EQ(Rank(v.severity), 1) << value;
            }
            ++overalls;
        }
        EXPECT_EQ(overalls, 8);
    }
}

// The centre line holds what its two proximity probes give: their gaps, positive and within the
// probes' linear range (2 to 18 V at 7.87 V/mm), with the gaps at rest before the first start as
// the cell's gap reference; running, the journal moves less than its bearing's clearance from
// there.
TEST_F(SamplePlantTest, TheCentreLineHoldsTheProbesGapsAboutTheirGapsAtRest) {
    auto* centre = CellAt({"Air handling", "Compressor C1", "Journal DE", "Shaft centre line"});
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(centre->GetParams(), nullptr);
    const double restA = centre->GetParams()->GapA;
    const double restB = centre->GetParams()->GapB;
    const auto inRange = [](double gap) { return gap > 2000 / 7.87 && gap < 18000 / 7.87; };
    EXPECT_TRUE(inRange(restA)) << restA;
    EXPECT_TRUE(inRange(restB)) << restB;
    std::vector<MeasValue> values;
    ASSERT_TRUE(s_db->ReadAllStatValues(centre, values));
    ASSERT_EQ(values.size(), 52u);
    EXPECT_GT(centre->GetParams()->GapDt, FileTimeToMs(values.front().time) - kDayMs);
    EXPECT_LT(centre->GetParams()->GapDt, FileTimeToMs(values.front().time));
    for (const MeasValue& v : values) {
        double a = 0, b = 0;
        ASSERT_TRUE(GetMeasValueComponent(v, 0, a) && GetMeasValueComponent(v, 1, b));
        SCOPED_TRACE(testing::Message() << a << " / " << b);
        EXPECT_TRUE(inRange(a));
        EXPECT_TRUE(inRange(b));
        EXPECT_LT(std::abs(a - restA), 180);
        EXPECT_LT(std::abs(b - restB), 180);
    }
}

// The bearing points carry acceleration spectra up to 10 kHz for the bearing analysis: a quiet
// carpet on the healthy bearings, a raised one on P2's pump bearing at the end of the year.
TEST_F(SamplePlantTest, BearingPointsCarryAccelerationSpectra) {
    std::set<QString> points;
    for (CDataCell* cell : AllCells()) {
        if (cell->GetName() != QLatin1String("Acceleration spectrum"))
            continue;
        points.insert(cell->GetParent()->GetParent()->GetName() + "/" + cell->GetParent()->GetName());
        EXPECT_TRUE(k220::UnitsEqual(cell->GetUnit(), k220::UnitG));
        EXPECT_EQ(cell->GetBandRange(), 10000.f);
        EXPECT_EQ(Records(cell).size(), 13u);
    }
    EXPECT_EQ(points.size(), 12u);
    EXPECT_TRUE(points.count(QStringLiteral("Pump P2/Pump DE H")));
    EXPECT_TRUE(points.count(QStringLiteral("Fan F1/Fan DE H")));
    // The median line of the latest record.
    const auto carpet = [](CDataCell* cell, bool latest) {
        const std::vector<DynRecordIndexEntry> records = Records(cell);
        DynRecordHeader hdr;
        std::vector<DynSample> lines;
        EXPECT_TRUE(
            cell->AsDynamic()->LoadDynRecord(latest ? records.back().Id : records.front().Id, hdr, lines));
        std::vector<float> values;
        for (const DynSample& s : lines)
            values.push_back(s.value);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return double(values[values.size() / 2]);
    };
    CDataCell* faulty = CellAt({"Pump station", "Pump P2", "Pump DE H", "Acceleration spectrum"});
    CDataCell* healthy = CellAt({"Pump station", "Pump P1", "Pump DE H", "Acceleration spectrum"});
    ASSERT_TRUE(faulty && healthy);
    EXPECT_GT(carpet(faulty, true), 10 * carpet(healthy, true));
    EXPECT_LT(carpet(faulty, false), 2 * carpet(healthy, false));
}

// Every bearing of the plant, in the library and on its points, is one geometry: its four
// defect frequencies are those of its rollers, their diameter against the pitch diameter and the
// contact angle (the outer ring fixed). Whatever the angle, BPFO and BPFI fix the projected
// ratio r and with it the largest BSF and the FTF.
TEST_F(SamplePlantTest, BearingFrequenciesComeFromOneGeometry) {
    ASSERT_TRUE(s_db->ReadBearings());
    std::vector<std::pair<QString, BearingRec>> bearings;
    for (const BearingRec& b : s_db->GetBearingLibrary())
        bearings.emplace_back(QStringLiteral("library/") + b.Name, b);
    std::vector<I_TreeItem*> items{Root()};
    while (!items.empty()) {
        I_TreeItem* item = items.back();
        items.pop_back();
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            items.push_back(item->GetChild(i));
        std::vector<BearingRec> own;
        if (auto* branch = dynamic_cast<CBranch*>(item); branch && branch->GetBearings(own))
            for (const BearingRec& b : own)
                bearings.emplace_back(branch->GetName() + QStringLiteral("/") + b.Name, b);
    }
    EXPECT_GE(bearings.size(), 18u);
    for (const auto& [where, b] : bearings) {
        SCOPED_TRACE(where.toStdString());
        EXPECT_EQ(b.NB, std::round(b.NB));
        EXPECT_GE(b.NB, 3);
        ASSERT_GT(b.PD, 0);
        EXPECT_GT(b.BD / b.PD, 0.05);
        EXPECT_LT(b.BD / b.PD, 0.5);
        EXPECT_GE(b.CA, 0);
        EXPECT_LT(b.CA, 45);
        const double x = b.BD / b.PD * std::cos(b.CA * std::numbers::pi / 180);
        EXPECT_NEAR(b.BPFO, b.NB / 2 * (1 - x), 1e-9);
        EXPECT_NEAR(b.BPFI, b.NB / 2 * (1 + x), 1e-9);
        EXPECT_NEAR(b.BSF, b.PD / (2 * b.BD) * (1 - x * x), 1e-9);
        EXPECT_NEAR(b.FTF, (1 - x) / 2, 1e-9);
        const double r = (b.BPFI - b.BPFO) / (b.BPFI + b.BPFO);
        EXPECT_LE(b.BSF, (1 - r * r) / (2 * r) + 1e-9);
        EXPECT_NEAR(b.FTF, (1 - r) / 2, 1e-9);
    }
}

// A bearing point's acceleration waveform and its acceleration spectrum of the same reading are
// one signal: the waveform's r.m.s. is the spectrum's total over the waveform's 1 kHz. On P2's
// failing pump bearing the waveform shows the impacts of the outer race: its envelope repeats at
// the BPFO period in the last reading, and did not a year before.
TEST_F(SamplePlantTest, BearingWaveformsAndAccelerationSpectraAreOneSignal) {
    const auto samplesOf = [](CDataCell* cell, const DynRecordIndexEntry& entry, DynRecordHeader& hdr) {
        std::vector<DynSample> samples;
        if (auto* time = dynamic_cast<CDataCellTimeType*>(cell))
            EXPECT_TRUE(time->ReadTimeRecord(entry.Id, hdr, samples));
        else
            EXPECT_TRUE(cell->AsDynamic()->LoadDynRecord(entry.Id, hdr, samples));
        std::vector<double> out;
        for (const DynSample& s : samples)
            out.push_back(s.value);
        return out;
    };
    int pairs = 0;
    for (CDataCell* waveform : AllCells()) {
        if (waveform->GetDataType() != 9)
            continue;
        CDataCell* spectrum =
            dynamic_cast<CDataCell*>(Child(waveform->GetParent(), QStringLiteral("Acceleration spectrum")));
        ASSERT_NE(spectrum, nullptr) << waveform->GetParent()->GetName().toStdString();
        const std::vector<DynRecordIndexEntry> waves = Records(waveform), spectra = Records(spectrum);
        ASSERT_EQ(waves.size(), spectra.size());
        for (size_t r = 0; r < waves.size(); ++r) {
            SCOPED_TRACE(waveform->GetParent()->GetParent()->GetName().toStdString() + "/" +
                         waveform->GetParent()->GetName().toStdString() + " record " + std::to_string(r));
            ASSERT_EQ(waves[r].Header.Time, spectra[r].Header.Time);
            DynRecordHeader whdr, shdr;
            const std::vector<double> wave = samplesOf(waveform, waves[r], whdr);
            const std::vector<double> lines = samplesOf(spectrum, spectra[r], shdr);
            ASSERT_FALSE(wave.empty());
            const double top = 1000.0 / (whdr.DataStep * 2.56);
            double power = 0;
            for (size_t i = 0; i < lines.size() && i * shdr.DataStep <= top; ++i)
                power += lines[i] * lines[i];
            // r.m.s. lines of a Hanning window, whose noise bandwidth is 1.5 lines.
            const double spectrumRms = std::sqrt(power / 1.5);
            double sum = 0;
            for (double v : wave)
                sum += v * v;
            const double waveRms = std::sqrt(sum / double(wave.size()));
            EXPECT_NEAR(waveRms, spectrumRms, 0.05 * spectrumRms);
            ++pairs;
        }
    }
    EXPECT_EQ(pairs, 12 * 13);

    // The envelope as the square of the waveform, its spectrum line by line from 10 to 200 Hz.
    CDataCell* p2 = CellAt({"Pump station", "Pump P2", "Pump DE H", "Acceleration waveform"});
    ASSERT_NE(p2, nullptr);
    const std::vector<DynRecordIndexEntry> records = Records(p2);
    ASSERT_EQ(records.size(), 13u);
    const auto envelopePeak = [&](const DynRecordIndexEntry& entry, double& bpfoHz, double& ratio) {
        DynRecordHeader hdr;
        const std::vector<double> wave = samplesOf(p2, entry, hdr);
        const size_t n = wave.size();
        double mean = 0;
        for (double v : wave)
            mean += v * v / double(n);
        const double seconds = n * hdr.DataStep / 1000;
        bpfoHz = 3.58 * hdr.Speed;
        double best = 0, bestHz = 0, atBpfo = 0;
        for (int k = int(10 * seconds); k <= int(200 * seconds); ++k) {
            double re = 0, im = 0;
            for (size_t i = 0; i < n; ++i) {
                const double e = wave[i] * wave[i] - mean;
                re += e * std::cos(2 * std::numbers::pi * double(k) * double(i) / double(n));
                im += e * std::sin(2 * std::numbers::pi * double(k) * double(i) / double(n));
            }
            const double a = std::hypot(re, im);
            if (a > best) {
                best = a;
                bestHz = k / seconds;
            }
            if (std::abs(k / seconds - bpfoHz) <= 0.02 * bpfoHz)
                atBpfo = std::max(atBpfo, a);
        }
        ratio = atBpfo / best;
        return bestHz;
    };
    double bpfoHz = 0, ratio = 0;
    const double latest = envelopePeak(records.back(), bpfoHz, ratio);
    EXPECT_NEAR(latest, bpfoHz, 0.02 * bpfoHz);
    envelopePeak(records.front(), bpfoHz, ratio);
    EXPECT_LT(ratio, 0.5);
}

// Baseband spectra: the first line of every spectrum record lies at 0 Hz.
TEST_F(SamplePlantTest, SpectraStartAtZeroHertz) {
    int records = 0;
    for (CDataCell* cell : AllCells()) {
        if (!cell->IsSpecType())
            continue;
        for (const DynRecordIndexEntry& entry : Records(cell)) {
            EXPECT_EQ(entry.Header.Zoom, 0.f)
                << cell->GetParent()->GetName().toStdString() << "/" << cell->GetName().toStdString();
            ++records;
        }
    }
    EXPECT_GT(records, 100);
}

// The third-octave bands carry their nominal centres, as a measured record does.
TEST_F(SamplePlantTest, ThirdOctaveBandsCarryTheNominalCentres) {
    auto* cell = CellAt<CDataCellDynamic>({"Air handling", "Fan F1", "Fan DE H", "Third-octave spectrum"});
    ASSERT_NE(cell, nullptr);
    const std::vector<DynRecordIndexEntry> records = Records(cell);
    ASSERT_EQ(records.size(), 13u);
    const std::vector<double> nominal{12.5, 16,  20,  25,  31.5, 40,  50,  63,  80, 100,
                                      125,  160, 200, 250, 315,  400, 500, 630, 800};
    for (const DynRecordIndexEntry& entry : records) {
        DynRecordHeader hdr;
        double a = 0, b = 0;
        int32_t weighting = 0;
        std::vector<uint8_t> items;
        ASSERT_TRUE(cell->LoadOctaveRecord(entry.Id, hdr, a, b, weighting, items));
        ASSERT_EQ(items.size(), nominal.size() * 17);
        std::vector<double> centres;
        for (size_t i = 0; i < nominal.size(); ++i) {
            double centre = 0;
            std::memcpy(&centre, items.data() + i * 17 + 8, 8);
            centres.push_back(centre);
        }
        EXPECT_EQ(centres, nominal);
    }
}

// What the user's lists show after the file is opened: the plant's bearings in the bearing
// library, a failure of the failure list for each finding with the note that reports it, and
// the installation's icons.
TEST_F(SamplePlantTest, BearingLibraryFailureListAndIconsHoldThePlantsEntries) {
    ASSERT_TRUE(s_db->ReadBearings());
    std::map<QString, BearingRec> library;
    for (const BearingRec& b : s_db->GetBearingLibrary())
        library[b.Name] = b;
    EXPECT_EQ(library.size(), 4u);
    ASSERT_TRUE(library.count(QStringLiteral("Pump bearing 63-series")));
    const BearingRec& pump = library[QStringLiteral("Pump bearing 63-series")];
    std::vector<BearingRec> onPoint;
    ASSERT_TRUE(dynamic_cast<CBranch*>(Item({"Pump station", "Pump P2", "Pump DE H"}))->GetBearings(onPoint));
    ASSERT_EQ(onPoint.size(), 1u);
    for (auto [stored, point] : {std::pair{pump.BPFO, onPoint[0].BPFO}, std::pair{pump.BPFI, onPoint[0].BPFI},
                                 std::pair{pump.BSF, onPoint[0].BSF}, std::pair{pump.FTF, onPoint[0].FTF}})
        EXPECT_EQ(stored, point);
    // Given by its geometry.
    EXPECT_EQ(pump.Ver & 1, 0);
    // The BPFO band of P2's envelope spectrum lies around the library bearing's BPFO.
    CDataCell* envelope = CellAt({"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"});
    ASSERT_NE(envelope, nullptr);
    std::vector<std::unique_ptr<BandXml>> bands;
    envelope->GetBands(bands, false);
    ASSERT_EQ(bands.size(), 1u);
    const double bpfoHz = pump.BPFO * 1480.0 / 60.0;
    EXPECT_LT(bands[0]->min, bpfoHz);
    EXPECT_GT(bands[0]->max, bpfoHz);

    std::vector<UserFailureRec> failures;
    ASSERT_TRUE(s_db->GetUserFailures(failures, true));
    QStringList names;
    for (const UserFailureRec& f : failures)
        names << f.Name;
    EXPECT_EQ(names, (QStringList{"Bearing outer race defect", "Fan rotor unbalance"}));
    struct Finding {
        std::initializer_list<QString> machine;
        const char* failure;
        int32_t severity;
    };
    for (const Finding& f : {Finding{{"Pump station", "Pump P2"}, "Bearing outer race defect", 80},
                             Finding{{"Air handling", "Fan F1"}, "Fan rotor unbalance", 40}}) {
        SCOPED_TRACE(f.failure);
        std::vector<TreeNoteRec> notes;
        ASSERT_TRUE(s_db->ReadTreeNotes(Item(f.machine), notes));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].failureType, 2);
        EXPECT_EQ(notes[0].failureUserText, QString::fromLatin1(f.failure));
        EXPECT_EQ(GetFailureTypeText(notes[0]), QString::fromLatin1(f.failure));
        EXPECT_EQ(notes[0].failureSeverity, f.severity);
        EXPECT_EQ(notes[0].failureSolved, 0);
    }

    // The icons a new database gets from the installation, each a PNG picture.
    std::vector<tImage*> icons;
    ASSERT_TRUE(s_db->ReadImagesOfType(&icons, 1));
    QStringList iconNames;
    for (tImage* icon : icons) {
        iconNames << icon->Name;
        EXPECT_TRUE(icon->Bytes.startsWith("\x89PNG\r\n")) << icon->Name.toStdString();
        delete icon;
    }
    EXPECT_EQ(iconNames, (QStringList{"Pump_48_S", "Sensor01_32_S", "Sensor02_32_S", "Sensor03_32_S"}));
}

// The tool once more, on one core: the same rows and blobs, table by table, in its time.
TEST_F(SamplePlantTest, SecondBuildGivesTheSameContent) {
    testsupport::TempFolder out;
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral("taskset"), {QStringLiteral("-c"), QStringLiteral("0"), kTool, out.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const qint64 ms = clock.elapsed();
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_LT(ms, 10000);
    const QString second = out.file(QStringLiteral("demoDbBckp.dat"));
    const QStringList tables =
        Sqlite3(kBuilt, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"))
            .split('\n');
    EXPECT_EQ(
        Sqlite3(second, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"))
            .split('\n'),
        tables);
    EXPECT_GT(tables.size(), 20);
    for (const QString& table : tables) {
        const QString rows = QStringLiteral("SELECT * FROM %1 ORDER BY rowid;").arg(table);
        const QString first = Sqlite3(kBuilt, rows, {QStringLiteral("-cmd"), QStringLiteral(".mode quote")});
        EXPECT_EQ(Sqlite3(second, rows, {QStringLiteral("-cmd"), QStringLiteral(".mode quote")}), first)
            << table.toStdString();
    }
    EXPECT_EQ(testsupport::ReadBytes(out.file(QStringLiteral("dbIniBckp.ini"))),
              testsupport::ReadBytes(QStringLiteral(ORVEX_INSTALL_ROOT "/data/dbIniBckp.ini")));
}

// On a disk that fills up, at the plant or before it, the tool fails and publishes nothing: the
// build would ship an empty sample database as made.
TEST(SamplePlantToolTest, AFullDiskFailsTheToolAndPublishesNothing) {
    for (const rlim_t limit : {rlim_t(256 * 1024), rlim_t(2 * 1024 * 1024)}) {
        testsupport::TempFolder out;
        QProcess tool;
        tool.setChildProcessModifier([limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit size{};
            size.rlim_cur = size.rlim_max = limit;
            ::setrlimit(RLIMIT_FSIZE, &size);
        });
        tool.start(kTool, {out.path()});
        ASSERT_TRUE(tool.waitForFinished(60000)) << limit;
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << limit;
        EXPECT_NE(tool.exitCode(), 0) << limit;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << limit;
    }
}

} // namespace
