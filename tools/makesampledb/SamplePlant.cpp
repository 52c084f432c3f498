#include "SamplePlant.h"

#include "SampleSignals.h"

#include "analyser/MeasDefinition.h"
#include "analyser/project/ProjectBalancer.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/DensityHistogram.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "instruments/analysers/octave/OctaveCentres.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/MachParam.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace sampleplant {

double ReadingTimeMs(int week, int minuteOfDay) {
    constexpr double kDayMs = 86400000.0;
    return SystemTimeToMs(kReferenceDate) - double(kWeeks - 1 - week) * 7 * kDayMs + minuteOfDay * 60000.0;
}

namespace {

constexpr double kPi = std::numbers::pi;
// Spectra are stored as r.m.s. lines.
constexpr double kPeakToRms = 1 / std::numbers::sqrt2;
// The high-pass of the velocity spectra integrated from acceleration: below the slowest shaft
// of the plant (G1's output, 2.28 Hz), and one of the cell's own Fmin choices. Without it the
// integrated broadband noise rises as 1/f towards 0 Hz.
constexpr double kVelocityCutOffHz = 2.0;
// The broadband floor of the accelerations the velocity spectra come from, in g r.m.s.: low
// enough that its integral stays a small fraction of the slowest shaft's 1x just above the
// cut-off, where a noisy line would pass for a sub-synchronous peak.
constexpr double kVelocityPointNoiseG = 0.0002;
// A bearing point's signal: at the acceleration spectra's rate, as long as the waveform, which
// keeps every tenth sample of it.
constexpr double kBearingRate = 2.56 * kAccelerationFmax;
constexpr int kBearingDecimation = int(kBearingRate / kWaveformRate);
constexpr int kBearingSamples = kWaveformSamples * kBearingDecimation;

// Velocity tones of a point in a week (mm/s peak).
using ToneModel = std::function<std::vector<Tone>(int week)>;
// A scalar reading of a point in a week.
using ValueModel = std::function<double(int week)>;

// Growth of the P2 bearing fault: 0 until twelve weeks before the end, 1 on the last reading.
double BearingFault(int week) {
    const double s = std::clamp((week - (kWeeks - 13)) / 12.0, 0.0, 1.0);
    return s * s;
}

// The r.m.s. of the tones within the band, with a small floor for the broadband noise.
double OverallRms(const std::vector<Tone>& tones, double low, double high) {
    double sum = 0.0025;
    for (const Tone& t : tones)
        if (t.hz >= low && t.hz <= high)
            sum += t.amplitude * t.amplitude / 2;
    return std::sqrt(sum);
}

// The same tones as acceleration in g (the derivative: amplitude times 2πf, phase + 90°).
std::vector<Tone> AsAcceleration(const std::vector<Tone>& velocity) {
    std::vector<Tone> out;
    for (const Tone& t : velocity)
        out.push_back({t.hz, t.amplitude * 2 * kPi * t.hz / kMmPerS2PerG, t.phaseDeg + 90});
    return out;
}

struct BearingGeometry {
    const char* name;
    int rollers;
    double rollerMm, pitchMm, contactDeg;
};
// Invented bearings by their geometry, the outer ring fixed: the program works their defect
// frequencies out of it, so that the four agree with each other.
constexpr BearingGeometry kMotorBearing{"Motor bearing 62-series", 8, 9.5, 40.0, 0};
constexpr BearingGeometry kPumpBearing{"Pump bearing 63-series", 9, 9.2, 45.0, 0};
constexpr BearingGeometry kFanBearing{"Fan bearing 22-series", 17, 27.42, 170.0, 10};
constexpr BearingGeometry kGearBearing{"Gearbox input bearing", 11, 13.8, 55.0, 0};
constexpr const BearingGeometry* kPlantBearings[] = {&kMotorBearing, &kPumpBearing, &kFanBearing,
                                                     &kGearBearing};

// The ISO page's machine groups by their codes: Group 1 is 3, Group 3 (pumps with a separate
// driver above 15 kW) is 5; the foundations rigid 3, flexible 4.
constexpr int32_t kIsoGroupPumpsSeparateDriver = 5;
constexpr int32_t kFoundationRigid = 3;

// The journal's two probes, at their angles from the top towards the right, with their gaps at
// rest (-10 V and -9.8 V at 7.87 V/mm), and where the running journal lies from its place at
// rest: lifted off the bottom of a 180 µm clearance and carried to the side.
constexpr double kProbeAngleA = 45;
constexpr double kProbeAngleB = 135;
constexpr double kRestGapAUm = 1270;
constexpr double kRestGapBUm = 1245;
constexpr double kJournalSideUm = 30;
constexpr double kJournalLiftUm = 68;

// A probe's gap when the journal has moved by (x, y) from its place at rest: less by the move
// towards the probe.
double ProbeGap(double restGap, double angleDeg, double x, double y) {
    const double a = angleDeg * kPi / 180;
    return restGap - (x * std::sin(a) + y * std::cos(a));
}

// The direction a sensor placed H, V, A, X or Y measures in, as the point's sensor page sets it:
// across the shaft for the first four but A, along it for A; nothing for a sensor without a
// placing (the tachometers).
void SetPlacedDirection(ChannelSensorRec& channel) {
    if (channel.Pos.isEmpty())
        return;
    SetSensorDirection(channel.Sensor, channel.Pos == QLatin1String("A") ? 3 : 2);
}

// The bearing given by its geometry, with the defect frequencies (orders of the shaft speed)
// the program computes of it.
BearingRec ToBearingRec(const BearingGeometry& bearing) {
    BearingRec b;
    b.Name = QString::fromLatin1(bearing.name);
    b.NB = bearing.rollers;
    b.BD = bearing.rollerMm;
    b.PD = bearing.pitchMm;
    b.CA = bearing.contactDeg;
    b.Fixed = 1;
    b.Ver = 0;
    ComputeBearingFactors(&b);
    return b;
}
double Bpfo(const BearingGeometry& bearing) {
    return ToBearingRec(bearing).BPFO;
}

class PlantWriter {
public:
    PlantWriter(I_Db& db, QString& failure) : m_Db(db), m_Failure(failure) {}

    bool Write();

private:
    // --- Tree ---
    CBranch* Branch(CBranch* parent, int32_t type, const QString& name) {
        if (!parent)
            return nullptr;
        auto* branch = new CBranch(&m_Db, parent, type);
        branch->SetName(name);
        if (!m_Db.StoreBranch(branch)) {
            delete branch;
            Fail(QStringLiteral("branch ") + name);
            return nullptr;
        }
        parent->InsertChildSorted(branch);
        return branch;
    }
    template <class Cell> Cell* AddCell(CBranch* parent, const QString& name) {
        if (!parent)
            return nullptr;
        auto* cell = new Cell(&m_Db, parent);
        cell->SetName(name);
        // The first sensor of its measuring point, at the first position the point's type uses;
        // a cell of two inputs (orbit, centre line) takes the point's two probes.
        const int32_t first = parent->IsMeasPoint() ? FirstSensorPosition(parent->GetType()) : 1;
        if (cell->HasInputPair()) {
            cell->SetInput(first, 0);
            cell->SetInput(first + 1, 1);
        } else if (cell->HasInput()) {
            cell->SetInput(first, 0);
        }
        parent->InsertChildSorted(cell);
        if (!m_Db.AddCell(cell)) {
            Fail(QStringLiteral("cell ") + name);
            return nullptr;
        }
        return cell;
    }
    // A new cell in the unit, its row saved.
    template <class Cell>
    Cell* UnitCell(CBranch* parent, const QString& name, const k220::PhysicalUnit& unit) {
        Cell* cell = AddCell<Cell>(parent, name);
        if (cell) {
            cell->SetUnit(unit);
            Save(cell);
        }
        return cell;
    }
    // userId: the plant's own asset number, by which reports list the machine.
    CBranch* Machine(CBranch* site, const QString& name, const QString& userId, double rpm, double kw,
                     int32_t isoGroup, int32_t foundation, const QString& description);
    CBranch* Point(CBranch* machine, const QString& name, const SensorRec& sensor, const QString& direction,
                   const BearingGeometry* bearing, const SensorRec* second = nullptr);
    // A triaxial point: the sensor on the three axes of the positions 4 to 6, labelled H, V and A.
    CBranch* TriaxialPoint(CBranch* machine, const QString& name, const SensorRec& sensor);
    bool MakeSensors();
    // The bearings of the plant's points, in the database's bearing library.
    void BearingLibrary();

    // --- Cells and their data ---
    void OverallCell(CBranch* point, const ToneModel& tones, double speedHz, int minute);
    void EnvelopeCells(CBranch* point, const ToneModel& envelope, const ValueModel& overall, double speedHz,
                       double bpfoHz, int minute);
    // A point on a bearing with spectra: its acceleration waveform, velocity spectrum and
    // acceleration spectrum are taken of one signal.
    struct BearingPoint {
        CBranch* point = nullptr;
        ToneModel tones;
        double speedHz = 0;
        int minute = 0;
        bool faulty = false; // P2's outer race defect
        double bpfoHz = 0;
        uint32_t seed = 0;
    };
    // A velocity spectrum cell under the name, on the point's sensor at the input (0 the
    // default). On a bearing point, with the acceleration waveform it comes from, of the
    // bearing's signal; the bearing is remembered for its acceleration spectrum.
    void SpectrumAndWaveform(CBranch* point, const ToneModel& tones, double speedHz, int minute,
                             const BearingPoint* bearing,
                             const QString& name = QStringLiteral("Velocity spectrum"), int32_t input = 0);
    // The bearing point's acceleration in g of the week's reading, up to the acceleration
    // spectra's range.
    std::vector<float> BearingSignal(const BearingPoint& bearing, int week) const;
    // The cell's 52 readings, each a value of the type made by fill.
    void StoreReadings(CDataCellStatic* cell, int minute, double speedHz, int type,
                       const std::function<void(MeasValue&, int week)>& fill);
    void ValueCell(CDataCellStatic* cell, const ValueModel& value, double speedHz, int minute) {
        StoreReadings(cell, minute, speedHz, 1,
                      [&value](MeasValue& v, int week) { SetMeasValueMain(v, value(week)); });
    }
    template <class Cell>
    Cell* ScalarCell(CBranch* point, const QString& name, const k220::PhysicalUnit& unit,
                     const ValueModel& value, double speedHz, int minute) {
        Cell* cell = UnitCell<Cell>(point, name, unit);
        ValueCell(cell, value, speedHz, minute);
        return cell;
    }
    CBranch* PumpMachine(CBranch* site, const QString& name, bool faulty, int startMinute);
    CBranch* FanMachine(CBranch* site, int startMinute);
    CBranch* GearboxMachine(CBranch* site, int startMinute);
    void TriaxialGearboxPoint(CBranch* machine, int minute);
    void CompressorMachine(CBranch* site, int startMinute);
    void OctaveCell(CBranch* point, const ToneModel& tones, int minute);
    void AccelerationSpectrum(const BearingPoint& bearing);
    void BalancingRecord(CBranch* fan);
    // Every spectrum under the item gets its first reading as its reference.
    void ReferenceSpectra(CBranch* item);
    void DensityCell(CBranch* point, const ValueModel& overall, int minute);
    void ImageCell(CBranch* machine);
    void NotesSelectionAndRoute(CBranch* pumps, CBranch* p2, CBranch* f1);

    // --- Limits ---
    void IsoLimits(CDataCell* cell);
    void ThresholdLimits(CDataCell* cell, const QString& band, std::vector<double> levels);
    void EnvelopeBand(CDataCell* cell, double bpfoHz);

    void Save(CDataCell* cell) {
        if (cell && !cell->InsertIntoDb())
            Fail(QStringLiteral("cell row ") + cell->GetName());
    }
    // Keeps the first failure; false, so that a caller can end with it.
    bool Fail(const QString& what) {
        if (m_Failure.isEmpty())
            m_Failure = what;
        return false;
    }
    // Writes a branch row again after its parameters changed.
    void Resave(CBranch* branch) {
        if (!m_Db.StoreBranch(branch))
            Fail(QStringLiteral("branch ") + branch->GetName());
    }
    bool Ok() const { return m_Failure.isEmpty(); }
    // A fixed seed per cell, in the order the cells are made.
    uint32_t NextSeed() { return 0x5EED0000u + m_SeedCount++; }

    I_Db& m_Db;
    QString& m_Failure;
    uint32_t m_SeedCount = 0;
    std::vector<int32_t> m_LevelIds; // ok, warning, alert, danger
    SensorRec m_Accelerometer, m_Velocity, m_ProbeX, m_ProbeY, m_Tacho;
    std::vector<int32_t> m_RouteCells;
    std::vector<BearingPoint> m_BearingPoints;
    bool m_CollectRoute = false;
};

bool PlantWriter::MakeSensors() {
    const auto make = [this](SensorRec& s, const QString& name, double k, const k220::PhysicalUnit& unit,
                             const char* direction, bool icp) {
        s.Name = name;
        s.K = k;
        s.Unit = unit;
        s.Dimension = 0; // every one of them measures one axis
        s.Powering = icp ? 1 : 0;
        s.JParams["direction"] = direction;
        if (!m_Db.StoreSensor(s))
            Fail(QStringLiteral("sensor ") + name);
    };
    // The accelerometer and the piezoelectric velocity sensor take their constant-current supply
    // from the analyser; the probes have their own drivers and the tachometer its own supply.
    make(m_Accelerometer, QStringLiteral("Accelerometer 100 mV/g"), 100.0, k220::UnitG, "undef", true);
    make(m_Velocity, QStringLiteral("Velocity sensor 4 mV/(mm/s)"), 4.0, k220::UnitMmPerS, "undef", true);
    // 7.87 V/mm is 7.87 mV/µm.
    make(m_ProbeX, QStringLiteral("Proximity probe X 7.87 V/mm"), 7.87, k220::UnitMicrometre, "x", false);
    make(m_ProbeY, QStringLiteral("Proximity probe Y 7.87 V/mm"), 7.87, k220::UnitMicrometre, "y", false);
    make(m_Tacho, QStringLiteral("Tachometer 1 pulse/rev"), 1000.0, k220::UnitVolt, "undef", false);
    return Ok();
}

CBranch* PlantWriter::Machine(CBranch* site, const QString& name, const QString& userId, double rpm,
                              double kw, int32_t isoGroup, int32_t foundation, const QString& description) {
    auto* machine = new CBranch(&m_Db, site, BRANCH_MACHINE);
    machine->SetName(name);
    machine->SetUserId(userId);
    // The bearing analysis's limits of the acceleration carpet, in g; the velocity limits come
    // from the machine's ISO group.
    machine->SetAdvAccLimits(1, 1.0, 2.0);
    machine->SetSpeedHz(rpm / 60.0);
    machine->SetIsoGroup(isoGroup);
    machine->SetIsoFoundation(foundation);
    if (XmlTreeParams* params = machine->GetParams()) {
        JMachParam mach(*params);
        mach.SetRatedSpeed(rpm);
        mach.SetRatedPower(kw);
        mach.SetSupplyFrequency(50);
        mach.SetDescription(description);
    }
    if (!m_Db.StoreBranch(machine)) {
        delete machine;
        Fail(QStringLiteral("machine ") + name);
        return nullptr;
    }
    site->InsertChildSorted(machine);
    return machine;
}

CBranch* PlantWriter::Point(CBranch* machine, const QString& name, const SensorRec& sensor,
                            const QString& direction, const BearingGeometry* bearing,
                            const SensorRec* second) {
    CBranch* point = Branch(machine, second ? BRANCH_POINT_2D : BRANCH_POINT_1D, name);
    if (!point)
        return nullptr;
    ChannelSensorRec block[6];
    for (int i = 0; i < 6; ++i)
        block[i].TreePos = i + 1;
    // A one-axis point uses position 1, a two-probe point positions 2 and 3.
    ChannelSensorRec* used = block + FirstSensorPosition(point->GetType()) - 1;
    used[0].Channel = 0;
    used[0].SensorId = sensor.Id;
    used[0].Sensor = sensor;
    used[0].Pos = direction;
    SetPlacedDirection(used[0]);
    if (second) {
        used[0].Angle = kProbeAngleA;
        used[1].Channel = 1;
        used[1].SensorId = second->Id;
        used[1].Sensor = *second;
        used[1].Pos = QStringLiteral("Y");
        used[1].Angle = kProbeAngleB;
        SetPlacedDirection(used[1]);
    }
    if (!point->SetChannelSensors(block, false))
        Fail(QStringLiteral("sensors of ") + name);
    if (bearing && !point->SetBearings({ToBearingRec(*bearing)}))
        Fail(QStringLiteral("bearing of ") + name);
    return point;
}

CBranch* PlantWriter::TriaxialPoint(CBranch* machine, const QString& name, const SensorRec& sensor) {
    CBranch* point = Branch(machine, BRANCH_POINT_3D, name);
    if (!point)
        return nullptr;
    ChannelSensorRec block[6];
    for (int i = 0; i < 6; ++i)
        block[i].TreePos = i + 1;
    const char* axes[] = {"H", "V", "A"};
    for (int axis = 0; axis < 3; ++axis) {
        ChannelSensorRec& r = block[3 + axis];
        r.Channel = axis;
        r.SensorId = sensor.Id;
        r.Sensor = sensor;
        r.Pos = QString::fromLatin1(axes[axis]);
        SetPlacedDirection(r);
    }
    if (!point->SetChannelSensors(block, false))
        Fail(QStringLiteral("sensors of ") + name);
    return point;
}

void PlantWriter::BearingLibrary() {
    for (const BearingGeometry* bearing : kPlantBearings) {
        BearingRec b = ToBearingRec(*bearing);
        if (!m_Db.SaveBearing(b))
            Fail(QStringLiteral("bearing library"));
    }
}

void PlantWriter::StoreReadings(CDataCellStatic* cell, int minute, double speedHz, int type,
                                const std::function<void(MeasValue&, int week)>& fill) {
    if (!cell)
        return;
    std::vector<MeasValue> values;
    for (int week = 0; week < kWeeks; ++week) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, type);
        SetRecordTimeMs(v, ReadingTimeMs(week, minute));
        fill(v, week);
        v.speed = speedHz;
        values.push_back(v);
    }
    if (!cell->StoreStaticValues(values, nullptr, 0, 100))
        Fail(QStringLiteral("values of ") + cell->GetName());
    if (m_CollectRoute)
        m_RouteCells.push_back(cell->GetId());
}

// A reading-to-reading scatter of a few percent, the same on every build.
ValueModel Scattered(ValueModel base, uint32_t seed, double fraction) {
    auto scatter = std::make_shared<std::vector<double>>();
    std::mt19937 generator(seed);
    for (int week = 0; week < kWeeks; ++week)
        scatter->push_back(1.0 + fraction * ((double(generator()) / 4294967295.0) * 2 - 1));
    return [base = std::move(base), scatter](int week) { return base(week) * (*scatter)[size_t(week)]; };
}

void PlantWriter::IsoLimits(CDataCell* cell) {
    if (!cell->CreateIsoLimitPack())
        Fail(QStringLiteral("ISO limits of ") + cell->GetName());
    Save(cell);
}

void PlantWriter::ThresholdLimits(CDataCell* cell, const QString& band, std::vector<double> levels) {
    std::unique_ptr<LimitsPack> pack;
    if (!BuildLimitsPack(pack, band.isEmpty() ? QStringLiteral("Envelope") : QStringLiteral("BPFO band"),
                         band, QString(), cell->GetUnit(), 1, std::move(levels), m_LevelIds, 0)) {
        Fail(QStringLiteral("limits of ") + cell->GetName());
        return;
    }
    pack->type = LIMIT_PACK_THRESHOLD;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(std::move(pack));
    cell->AdoptLimitPacks(packs);
    Save(cell);
}

void PlantWriter::EnvelopeBand(CDataCell* cell, double bpfoHz) {
    auto band = std::make_unique<BandXml>();
    band->guid = CreateGuidString();
    band->name = QStringLiteral("BPFO");
    band->min = std::floor(bpfoHz * 0.92);
    band->max = std::ceil(bpfoHz * 1.08);
    band->unit = 1; // Hz
    band->detectTp = 1;
    const QString guid = band->guid;
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(std::move(band));
    cell->SetBands(bands);
    ThresholdLimits(cell, guid, {0.05, 0.12, 0.25});
}

void PlantWriter::OverallCell(CBranch* point, const ToneModel& tones, double speedHz, int minute) {
    auto* cell = AddCell<CDataCellWideband>(point, QStringLiteral("Overall velocity"));
    if (!cell)
        return;
    cell->SetUnit(k220::UnitMmPerS);
    cell->SetDetectType(1);
    cell->SetFreqMin(10);
    cell->SetFreqMax(1000);
    ValueCell(cell, Scattered([tones](int w) { return OverallRms(tones(w), 10, 1000); }, NextSeed(), 0.03),
              speedHz, minute);
    IsoLimits(cell);
}

void PlantWriter::EnvelopeCells(CBranch* point, const ToneModel& envelope, const ValueModel& overall,
                                double speedHz, double bpfoHz, int minute) {
    auto* value = AddCell<CDataCellEnvWideband>(point, QStringLiteral("Envelope overall"));
    if (value) {
        value->SetUnit(k220::UnitG);
        value->SetEnvFreqMin(500);
        value->SetEnvFreqMax(10000);
        ValueCell(value, overall, speedHz, minute);
        ThresholdLimits(value, QString(), {0.2, 0.4, 0.7});
    }
    auto* spectrum = AddCell<CDataCellEnvSpec>(point, QStringLiteral("Envelope spectrum"));
    if (!spectrum)
        return;
    spectrum->SetUnit(k220::UnitG);
    spectrum->SetEnvFreqMin(500);
    spectrum->SetEnvFreqMax(10000);
    spectrum->SetBandRange(float(kEnvelopeFmax));
    spectrum->SetLines(kEnvelopeLines);
    Save(spectrum);
    const uint32_t seed = NextSeed();
    const double rate = 2.56 * kEnvelopeFmax;
    const int samples = int(std::lround(kEnvelopeLines * 2.56));
    for (int week = 0; week < kWeeks; ++week) {
        if (!IsDynamicWeek(week))
            continue;
        const std::vector<float> signal = SynthesiseSignal(envelope(week), rate, samples, 0.004, seed + week);
        const std::vector<float> lines = AmplitudeSpectrum(signal, rate, kEnvelopeLines, false, kPeakToRms);
        std::vector<DynSample> items;
        for (float a : lines)
            items.push_back({a, 0});
        int32_t id = 0;
        // Baseband: the first line at 0 Hz.
        if (!spectrum->StoreDynRecordValues(id, MsToFileTime(ReadingTimeMs(week, minute)),
                                            int32_t(items.size()), rate / samples, speedHz, 2, 1,
                                            items.data(), 0.f, 0, 0))
            Fail(QStringLiteral("envelope spectrum of ") + point->GetName());
    }
    EnvelopeBand(spectrum, bpfoHz);
}

void PlantWriter::SpectrumAndWaveform(CBranch* point, const ToneModel& tones, double speedHz, int minute,
                                      const BearingPoint* bearing, const QString& name, int32_t input) {
    auto* spectrum = AddCell<CDataCellSpec>(point, name);
    CDataCellTime* waveform =
        bearing ? AddCell<CDataCellTime>(point, QStringLiteral("Acceleration waveform")) : nullptr;
    if (!spectrum)
        return;
    spectrum->SetUnit(k220::UnitMmPerS);
    spectrum->SetFreqMin(float(kVelocityCutOffHz));
    spectrum->SetBandRange(float(kSpectrumFmax));
    spectrum->SetLines(kSpectrumLines);
    spectrum->SetWindowType(2, 0);
    if (input > 0)
        spectrum->SetInput(input, 0);
    Save(spectrum);
    if (waveform) {
        waveform->SetUnit(k220::UnitG);
        waveform->SetFreqMin(0);
        waveform->SetFreqMax(float(kSpectrumFmax));
        waveform->SetSamplingFreq(float(kWaveformRate));
        waveform->SetDuration(float(kWaveformSamples / kWaveformRate));
        Save(waveform);
    }
    const uint32_t seed = NextSeed();
    if (bearing) {
        m_BearingPoints.push_back(*bearing);
        m_BearingPoints.back().seed = seed;
    }
    for (int week = 0; week < kWeeks; ++week) {
        if (!IsDynamicWeek(week))
            continue;
        const uint64_t time = MsToFileTime(ReadingTimeMs(week, minute));
        // A bearing's waveform is what the spectrum's range records of the bearing's signal.
        const std::vector<float> signal =
            bearing ? Decimate(BearingSignal(m_BearingPoints.back(), week), kBearingRate, kBearingDecimation,
                               kSpectrumFmax)
                    : SynthesiseSignal(AsAcceleration(tones(week)), kWaveformRate, kWaveformSamples,
                                       kVelocityPointNoiseG, seed + week);
        const std::vector<float> lines = AmplitudeSpectrum(signal, kWaveformRate, kSpectrumLines, true,
                                                           kMmPerS2PerG * kPeakToRms, kVelocityCutOffHz);
        std::vector<DynSample> items;
        for (float a : lines)
            items.push_back({a, 0});
        int32_t id = 0;
        // Baseband: the first line at 0 Hz.
        if (!spectrum->StoreDynRecordValues(id, time, int32_t(items.size()), kWaveformRate / kWaveformSamples,
                                            speedHz, 2, 1, items.data(), 0.f, 0, 0))
            Fail(QStringLiteral("spectrum of ") + point->GetName());
        if (!waveform)
            continue;
        std::vector<DynSample> samples;
        for (float s : signal)
            samples.push_back({s, 0});
        int32_t wid = 0;
        // The step in milliseconds; the first sample at 0 ms.
        if (!waveform->StoreTimeRecordValues(wid, time, int32_t(samples.size()), 1000.0 / kWaveformRate,
                                             speedHz, 1, samples.data(), 0.f, 0, 0.0, 0, 0))
            Fail(QStringLiteral("waveform of ") + point->GetName());
    }
}

// The acceleration floor of the plant in g per square root of a hertz: as quiet as the velocity
// spectra need up to 1.2 kHz (its integral would rise as 1/f towards their cut-off), then rising
// to the bearings' carpet above 2.5 kHz, which an outer race defect raises as it grows.
double AccelerationFloor(double hz, double fault) {
    const double quiet = kVelocityPointNoiseG / std::sqrt(kWaveformRate / 2);
    constexpr double kCarpet = 7e-4;
    constexpr double kDefectCarpet = 0.033;
    constexpr double kQuietTo = 1200, kCarpetFrom = 2500;
    const double rise = std::clamp(std::log(hz / kQuietTo) / std::log(kCarpetFrom / kQuietTo), 0.0, 1.0);
    return std::exp(std::log(quiet) + rise * (std::log(kCarpet + fault * kDefectCarpet) - std::log(quiet)));
}

// The machine's tones over the floor and, on the faulty bearing, the impacts of the rollers on the
// outer race defect: one every BPFO period with a little slip, each ringing the housing's mode
// near 3.2 kHz and, more weakly, the bearing pedestal's at 620 Hz.
std::vector<float> PlantWriter::BearingSignal(const BearingPoint& bearing, int week) const {
    const double fault = bearing.faulty ? BearingFault(week) : 0.0;
    const uint32_t seed = bearing.seed + uint32_t(week);
    std::vector<float> signal =
        SynthesiseSignal(AsAcceleration(bearing.tones(week)), kBearingRate, kBearingSamples, 0, seed);
    const std::vector<float> floor = ShapedNoise(
        kBearingSamples, kBearingRate, [fault](double hz) { return AccelerationFloor(hz, fault); },
        seed ^ 0x0F1002u);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += floor[i];
    if (fault > 0) {
        std::mt19937 generator(seed ^ 0x1A9AC7u);
        const auto spread = [&generator] { return double(generator()) / 4294967295.0 * 2 - 1; };
        const double period = 1 / bearing.bpfoHz;
        const double start = -period * (1 + 0.5 * (spread() + 1));
        std::vector<std::pair<double, double>> impacts;
        // From a period before the record, whose ringing reaches into it; each roller a little
        // early or late, the rate held by the cage.
        for (int k = 0; start + k * period < kBearingSamples / kBearingRate; ++k)
            impacts.emplace_back(start + (k + 0.005 * spread()) * period,
                                 2.0 * fault * (1 + 0.25 * spread()));
        AddImpacts(signal, kBearingRate, impacts, {{3200, 0.03, 1.0}, {620, 0.06, 0.25}});
    }
    return signal;
}

// The spectrum up to 10 kHz of the bearing's signal that the point's waveform is taken of,
// averaged over the waveform's length.
void PlantWriter::AccelerationSpectrum(const BearingPoint& bearing) {
    auto* spectrum = AddCell<CDataCellSpec>(bearing.point, QStringLiteral("Acceleration spectrum"));
    if (!spectrum)
        return;
    spectrum->SetUnit(k220::UnitG);
    spectrum->SetFreqMin(0);
    spectrum->SetBandRange(float(kAccelerationFmax));
    spectrum->SetLines(kAccelerationLines);
    spectrum->SetWindowType(2, 0);
    Save(spectrum);
    const int block = int(std::lround(2.56 * kAccelerationLines));
    for (int week = 0; week < kWeeks; ++week) {
        if (!IsDynamicWeek(week))
            continue;
        const std::vector<float> lines = AveragedAmplitudeSpectrum(BearingSignal(bearing, week), kBearingRate,
                                                                   block, kAccelerationLines, kPeakToRms);
        std::vector<DynSample> items;
        for (float a : lines)
            items.push_back({a, 0});
        int32_t id = 0;
        // Baseband: the first line at 0 Hz.
        if (!spectrum->StoreDynRecordValues(id, MsToFileTime(ReadingTimeMs(week, bearing.minute)),
                                            int32_t(items.size()), kBearingRate / block, bearing.speedHz, 2,
                                            kBearingSamples / block, items.data(), 0.f, 0, 0))
            Fail(QStringLiteral("acceleration spectrum of ") + bearing.point->GetName());
    }
}

// The reference measurement of each spectrum: its first reading, when the machines were new to
// the route, with the tolerances the spectrum window's "Set as Reference" proposes. The
// advisor trends each last reading against it.
void PlantWriter::ReferenceSpectra(CBranch* item) {
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    for (CDataCell* c : cells) {
        auto* cell = dynamic_cast<CDataCellSpec*>(c);
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!cell || !cell->GetRecordIndexByTime(index, count) || count == 0)
            continue;
        DynRecordHeader header;
        std::vector<DynSample> samples;
        if (!cell->LoadDynRecord(index[0].Id, header, samples)) {
            Fail(QStringLiteral("reference of ") + cell->GetName());
            continue;
        }
        RefSpec reference;
        reference.Defined = 1;
        reference.StepHz = header.DataStep;
        reference.FirstLineHz = header.Zoom;
        reference.Time = header.Time;
        reference.SpeedHz = header.Speed;
        reference.Tol_Hor_Hz = g_UserGlobalSettings.SpecRefHorHz;
        reference.TolVer_Plus = g_UserGlobalSettings.SpecRefVerPer;
        for (const DynSample& sample : samples)
            reference.lines.Add(new SDS_FLOAT(sample.value));
        if (!cell->SaveRefXml(reference))
            Fail(QStringLiteral("reference of ") + cell->GetName());
    }
}

// The fan's balancing in one plane on the reference date: the initial run with the trial weight
// put on for the next, the trial run, the correction the program works out of them, and the run
// after it.
void PlantWriter::BalancingRecord(CBranch* fan) {
    auto* cell = AddCell<CDataCellBalancing>(fan, QStringLiteral("Fan rotor balancing"));
    if (!cell)
        return;
    Save(cell);
    k220::ProjectBalancer job;
    job.data.planeConfig = 0;
    job.data.bal5 = 980.0 / 60.0;
    job.planeItems.resize(1);
    const auto run = [](double amplitude, double phase, double mass, double angle) {
        k220::BalancingRun r;
        r.values[0] = amplitude; // mm/s
        r.values[1] = phase;     // degrees
        r.values[2] = 980.0;     // rpm
        r.values[3] = mass;      // g
        r.values[4] = angle;
        return r;
    };
    // The run after the correction shows what is left.
    job.runs = {run(4.8, 62.0, 25.0, 0.0), run(2.9, 118.0, DBL_MAX, DBL_MAX),
                run(0.6, 201.0, DBL_MAX, DBL_MAX)};
    std::vector<uint8_t> image(16 * 1024);
    k220::StreamMem stream;
    if (!stream.Attach(image.data(), uint32_t(image.size())) || !job.Save(stream)) {
        Fail(QStringLiteral("balancing of ") + fan->GetName());
        return;
    }
    const SYSTEMTIME time = MsToSystemTime(ReadingTimeMs(kWeeks - 1, 14 * 60));
    if (!cell->SaveBalancingFile(time, QStringLiteral("Fan impeller, one plane"), 0, 1, image.data(),
                                 int32_t(stream.position)))
        Fail(QStringLiteral("balancing of ") + fan->GetName());
}

void PlantWriter::OctaveCell(CBranch* point, const ToneModel& tones, int minute) {
    auto* cell =
        UnitCell<CDataCellOctaveSpec>(point, QStringLiteral("Third-octave spectrum"), k220::UnitMmPerS);
    if (!cell)
        return;
    // Third-octave bands from 12.5 Hz to 800 Hz: the r.m.s. of the tones between the exact band
    // edges, stored with the nominal centres a measured record carries (those of an analyser's
    // 4,096 Hz range, whose top band is 1,250 Hz).
    std::vector<double> centres;
    for (int k = -9; k <= 9; ++k)
        centres.push_back(100.0 * std::pow(2.0, k / 3.0));
    k220::MeasDefinition thirdOctaves;
    thirdOctaves.SetDataType(19);
    thirdOctaves.Set<int32_t>(24, 1); // a third of an octave
    thirdOctaves.Set<int32_t>(28, 1); // 4,096 Hz
    std::vector<double> nominal;
    NominalOctaveCentres(thirdOctaves, int32_t(centres.size()) + 2, nominal);
    nominal.resize(centres.size());
    for (int week = 0; week < kWeeks; ++week) {
        if (!IsDynamicWeek(week))
            continue;
        const std::vector<Tone> t = tones(week);
        std::vector<uint8_t> bands(centres.size() * 17, 0);
        for (size_t i = 0; i < centres.size(); ++i) {
            const double edge = std::pow(2.0, 1.0 / 6.0);
            const double level = OverallRms(t, centres[i] / edge, centres[i] * edge);
            std::memcpy(bands.data() + i * 17, &level, 8);
            std::memcpy(bands.data() + i * 17 + 8, &nominal[i], 8);
        }
        DynRecordHeader hdr{};
        hdr.Time = MsToFileTime(ReadingTimeMs(week, minute));
        hdr.ItemCount = int32_t(centres.size());
        hdr.Avg = 1;
        hdr.Speed = DBL_MAX;
        int32_t id = 0;
        if (!cell->StoreOctaveRecord(id, hdr, bands.data(), 0, 0, 0))
            Fail(QStringLiteral("octave spectrum of ") + point->GetName());
    }
}

void PlantWriter::DensityCell(CBranch* point, const ValueModel& overall, int minute) {
    auto* cell =
        UnitCell<CDataCellDensity_WB>(point, QStringLiteral("Overall velocity density"), k220::UnitMmPerS);
    if (!cell)
        return;
    std::mt19937 generator(NextSeed());
    for (int week = 0; week < kWeeks; ++week) {
        if (!IsDynamicWeek(week))
            continue;
        // Four weeks of readings every ten minutes around the weekly value.
        k220::DensityHistogram density;
        density.interval = 2;
        density.bandsPerInterval = 5;
        for (int n = 0; n < 4 * 7 * 144; ++n) {
            const double v = overall(week) * (0.85 + 0.3 * (double(generator()) / 4294967295.0));
            density.positiveBands[int32_t(std::floor(5 * std::log2(v)))] += 1;
        }
        int32_t id = 0;
        if (!cell->WriteDensityRecord(id, MsToFileTime(ReadingTimeMs(week, minute)), 0, density, 0))
            Fail(QStringLiteral("density of ") + point->GetName());
    }
}

CBranch* PlantWriter::PumpMachine(CBranch* site, const QString& name, bool faulty, int startMinute) {
    const double f = 1480.0 / 60.0;
    CBranch* machine =
        Machine(site, name, faulty ? QStringLiteral("PS-102") : QStringLiteral("PS-101"), 1480, 55,
                kIsoGroupPumpsSeparateDriver, kFoundationRigid,
                QStringLiteral("Motor 1,480 rpm, 50 Hz, driving a centrifugal pump with 6 vanes"));
    if (!machine)
        return nullptr;
    const double phase = faulty ? 1.3 : 0.2;
    struct PointDef {
        const char* name;
        const char* direction;
        bool motor;
        const BearingGeometry* bearing;
        bool dynamic;
    };
    const PointDef points[] = {
        {"Motor NDE H", "H", true, &kMotorBearing, true}, {"Motor DE H", "H", true, &kMotorBearing, true},
        {"Motor DE V", "V", true, nullptr, false},        {"Motor DE A", "A", true, nullptr, false},
        {"Pump DE H", "H", false, &kPumpBearing, true},   {"Pump DE V", "V", false, nullptr, false},
        {"Pump DE A", "A", false, nullptr, false},        {"Pump NDE H", "H", false, &kPumpBearing, true},
    };
    m_CollectRoute = true;
    int minute = startMinute;
    for (const PointDef& def : points) {
        const QString pointName = QString::fromLatin1(def.name);
        CBranch* point =
            Point(machine, pointName, m_Accelerometer, QString::fromLatin1(def.direction), def.bearing);
        if (!point)
            return nullptr;
        const double dir = def.direction[0] == 'H' ? 1.0 : def.direction[0] == 'V' ? 0.8 : 0.6;
        const bool axial = def.direction[0] == 'A';
        const bool faultPoint = faulty && pointName == QLatin1String("Pump DE H");
        const double bpfo = Bpfo(kPumpBearing) * f;
        ToneModel tones = [=](int week) {
            std::vector<Tone> t{
                {f, 1.1 * dir * (1 + 0.08 * std::sin(2 * kPi * week / kWeeks + phase)), 30},
                {2 * f, 0.45 * (axial ? 1.5 : 1.0) * dir, 75},
                {3 * f, 0.18 * dir, 140},
                {6 * f, (def.motor ? 0.2 : 0.55) * dir, 10},
                {100.0, (def.motor ? 0.25 : 0.08) * dir, 0},
            };
            if (faultPoint)
                for (int h = 1; h <= 3; ++h)
                    t.push_back({h * bpfo, 0.12 * BearingFault(week) / h, 20.0 * h});
            return t;
        };
        OverallCell(point, tones, f, minute);
        if (def.bearing && def.direction[0] == 'H' && pointName.contains(QLatin1String("DE")) &&
            !pointName.contains(QLatin1String("NDE"))) {
            const double bearingBpfo = Bpfo(*def.bearing) * f;
            ToneModel envelope = [=](int week) {
                std::vector<Tone> t{{f, 0.01, 0}};
                if (faultPoint) {
                    const double amplitudes[] = {0.5, 0.3, 0.18, 0.1};
                    for (int h = 1; h <= 4; ++h)
                        t.push_back({h * bearingBpfo, amplitudes[h - 1] * BearingFault(week), 0});
                }
                return t;
            };
            // The fault adds to a scattered baseline: the danger level (0.7 g) only in the last
            // two weeks, warning and alert in the weeks before.
            const ValueModel baseline = Scattered([](int) { return 0.06; }, NextSeed(), 0.04);
            ValueModel overall = [=](int week) {
                return baseline(week) + (faultPoint ? 0.9 * BearingFault(week) : 0.0);
            };
            EnvelopeCells(point, envelope, overall, f, bearingBpfo, minute);
            ScalarCell<CDataCellDC>(point, QStringLiteral("Bearing temperature"), k220::UnitCelsius,
                                    Scattered(
                                        [=](int week) {
                                            return 48 + 6 * std::sin(2 * kPi * (week + 10) / kWeeks) +
                                                   (faultPoint ? 9 * BearingFault(week) : 0);
                                        },
                                        NextSeed(), 0.02),
                                    f, minute);
        }
        if (def.dynamic) {
            const BearingPoint bearing{point,  tones,      f,
                                       minute, faultPoint, def.bearing ? Bpfo(*def.bearing) * f : 0};
            SpectrumAndWaveform(point, tones, f, minute, def.bearing ? &bearing : nullptr);
        }
        minute += 3;
    }
    CBranch* tacho = Point(machine, QStringLiteral("Tacho"), m_Tacho, QString(), nullptr);
    if (tacho && tacho->GetParams()) {
        tacho->GetParams()->TachoHere = 1;
        Resave(tacho);
    }
    ScalarCell<CDataCellSpeed>(tacho, QStringLiteral("Speed"), k220::UnitRpm,
                               Scattered([](int) { return 1480.0; }, NextSeed(), 0.002), f, minute);
    if (!faulty) {
        auto* current =
            ScalarCell<CDataCellManual>(tacho, QStringLiteral("Motor current"), k220::UnitAmpere,
                                        Scattered([](int) { return 92.0; }, NextSeed(), 0.03), f, minute);
        // A motor current reads in amperes: the cell's own display unit holds over the
        // milliamperes that currents show in by default.
        if (current && current->GetGraphView()) {
            current->GetGraphView()->ViewUnit = k220::UnitAmpere;
            if (!current->SaveGraphView())
                Fail(QStringLiteral("display unit of ") + current->GetName());
        }
    }
    m_CollectRoute = false;
    return machine;
}

CBranch* PlantWriter::FanMachine(CBranch* site, int startMinute) {
    const double motor = 1475.0 / 60.0;
    const double fan = 980.0 / 60.0;
    // Pulleys of 200 and 301 mm on a 2,000 mm belt: the belt passes once per belt length.
    const double belt = kPi * 0.200 * motor / 2.0;
    // The machine's own speed is the fan's, the output of the belt drive.
    CBranch* machine =
        Machine(site, QStringLiteral("Fan F1"), QStringLiteral("AH-201"), 980, 30, 4, 4,
                QStringLiteral("Belt-driven fan: motor 1,475 rpm, fan 980 rpm, belt 2,000 mm"));
    if (!machine)
        return nullptr;
    if (XmlTreeParams* p = machine->GetParams()) {
        p->BeltLength = 2000;
        p->PulleyDiam = 200;
        Resave(machine);
    }
    // The fan's unbalance grows over the year.
    const auto unbalance = [](int week) { return 1.6 + 4.4 * std::pow(week / double(kWeeks - 1), 1.5); };
    struct PointDef {
        const char* name;
        const char* direction;
        bool fanSide;
        bool dynamic;
    };
    const PointDef points[] = {{"Motor DE H", "H", false, true},
                               {"Motor DE V", "V", false, false},
                               {"Fan DE H", "H", true, true},
                               {"Fan DE V", "V", true, false},
                               {"Fan NDE H", "H", true, true}};
    int minute = startMinute;
    for (const PointDef& def : points) {
        const QString pointName = QString::fromLatin1(def.name);
        CBranch* point = Point(machine, pointName, m_Accelerometer, QString::fromLatin1(def.direction),
                               def.fanSide ? &kFanBearing : &kMotorBearing);
        if (!point)
            return nullptr;
        // The motor's points sit on the motor shaft, which turns the belt at its own speed.
        if (!def.fanSide) {
            point->SetSpeedFactor(motor / fan);
            Resave(point);
        }
        const double dir = def.direction[0] == 'H' ? 1.0 : 0.8;
        const bool fanSide = def.fanSide;
        ToneModel tones = [=](int week) {
            return std::vector<Tone>{{fan, (fanSide ? 1.0 : 0.3) * unbalance(week) * dir, 60},
                                     {2 * fan, 0.3 * dir, 15},
                                     {motor, (fanSide ? 0.2 : 0.5) * dir, 100},
                                     {belt, 0.6 * dir, 0},
                                     {8 * fan, 0.3 * dir, 45}};
        };
        // The readings carry the speed of the point's shaft, as the tree gives it.
        QString source;
        const double speed = GetTreeItemSpeedHz(point, source);
        OverallCell(point, tones, speed, minute);
        if (def.dynamic) {
            const BearingPoint bearing{
                point, tones, speed, minute, false, Bpfo(def.fanSide ? kFanBearing : kMotorBearing) * speed};
            SpectrumAndWaveform(point, tones, speed, minute, &bearing);
        }
        if (pointName == QLatin1String("Fan DE H")) {
            const double bpfo = Bpfo(kFanBearing) * fan;
            ToneModel envelope = [=](int) { return std::vector<Tone>{{fan, 0.015, 0}}; };
            EnvelopeCells(point, envelope, Scattered([](int) { return 0.07; }, NextSeed(), 0.05), fan, bpfo,
                          minute);
            OctaveCell(point, tones, minute);
        }
        minute += 3;
    }
    ImageCell(machine);
    return machine;
}

CBranch* PlantWriter::GearboxMachine(CBranch* site, int startMinute) {
    const double input = 1490.0 / 60.0;
    const double middle = input * 23.0 / 71.0;
    const double output = middle * 19.0 / 67.0;
    const double mesh1 = 23 * input;
    const double mesh2 = 19 * middle;
    CBranch* machine =
        Machine(site, QStringLiteral("Gearbox G1"), QStringLiteral("PS-110"), 1490, 75, 4, 3,
                QStringLiteral("Two-stage gearbox: input 1,490 rpm, stages 23/71 and 19/67 teeth"));
    if (!machine)
        return nullptr;
    if (XmlTreeParams* p = machine->GetParams()) {
        for (auto [in, out] : {std::pair{23, 71}, std::pair{19, 67}}) {
            auto* stage = new XmlGearboxStage;
            stage->T_In = in;
            stage->T_Out = out;
            p->Gearbox->Stages.Add(stage);
        }
        Resave(machine);
    }
    // Each point on its shaft: the input shaft (the first stage's input), the intermediate one
    // (its output) and the output shaft (the second stage's output).
    const struct {
        const char* name;
        int32_t location; // 4 a stage's input, 5 its output
        int32_t stage;
    } points[] = {
        {"Input DE H", 4, 0}, {"Input DE A", 4, 0}, {"Intermediate H", 5, 0}, {"Output NDE H", 5, 1}};
    int minute = startMinute;
    for (int i = 0; i < 4; ++i) {
        const QString pointName = QString::fromLatin1(points[i].name);
        CBranch* point =
            Point(machine, pointName, m_Accelerometer, pointName.right(1), i == 0 ? &kGearBearing : nullptr);
        if (!point)
            return nullptr;
        point->SetLocation(points[i].location, points[i].stage);
        Resave(point);
        const double near1 = i <= 2 ? 1.0 : 0.4;
        const double near2 = i >= 2 ? 1.0 : 0.4;
        ToneModel tones = [=](int week) {
            const double wear = 1 + 0.05 * std::sin(2 * kPi * week / kWeeks);
            return std::vector<Tone>{{input, 0.5 * near1, 20},
                                     {middle, 0.3, 50},
                                     {output, 0.2, 0},
                                     {mesh1, 0.35 * near1 * wear, 0},
                                     {mesh1 - input, 0.1 * near1, 30},
                                     {mesh1 + input, 0.1 * near1, 60},
                                     {mesh2, 0.4 * near2 * wear, 0},
                                     {mesh2 - middle, 0.12 * near2, 90},
                                     {mesh2 + middle, 0.12 * near2, 120}};
        };
        // The readings carry the speed of the point's shaft, as the tree gives it.
        QString source;
        const double speed = GetTreeItemSpeedHz(point, source);
        OverallCell(point, tones, speed, minute);
        const BearingPoint bearing{point, tones, speed, minute, false, Bpfo(kGearBearing) * speed};
        if (i != 1)
            SpectrumAndWaveform(point, tones, speed, minute, i == 0 ? &bearing : nullptr);
        if (i == 0) {
            ToneModel envelope = [=](int) { return std::vector<Tone>{{input, 0.01, 0}, {mesh2, 0.008, 0}}; };
            EnvelopeCells(point, envelope, Scattered([](int) { return 0.08; }, NextSeed(), 0.05), input,
                          Bpfo(kGearBearing) * input, minute);
            ScalarCell<CDataCellDC>(
                point, QStringLiteral("Oil temperature"), k220::UnitCelsius,
                Scattered([](int week) { return 58 + 5 * std::sin(2 * kPi * week / kWeeks); }, NextSeed(),
                          0.02),
                speed, minute);
        }
        minute += 3;
    }
    return machine;
}

// Added after the rest of the plant, so that the ids of the earlier items stay as they were.
void PlantWriter::TriaxialGearboxPoint(CBranch* machine, int minute) {
    const double input = 1490.0 / 60.0;
    const double mesh1 = 23 * input;
    // The input bearing once more with a triaxial sensor: three spectra measured at once.
    CBranch* triaxial = TriaxialPoint(machine, QStringLiteral("Input DE triaxial"), m_Accelerometer);
    if (!triaxial)
        return;
    const char* axes[] = {"H", "V", "A"};
    for (int axis = 0; axis < 3; ++axis) {
        const double share = axis == 0 ? 1.0 : axis == 1 ? 0.8 : 0.5;
        ToneModel tones = [=](int) {
            return std::vector<Tone>{{input, 0.5 * share, 20},
                                     {mesh1, 0.35 * (axis == 2 ? 1.4 : share), 0},
                                     {mesh1 - input, 0.1 * share, 30},
                                     {mesh1 + input, 0.1 * share, 60}};
        };
        SpectrumAndWaveform(triaxial, tones, input, minute, nullptr,
                            QStringLiteral("Velocity spectrum ") + QLatin1String(axes[axis]), 4 + axis);
    }
}

void PlantWriter::CompressorMachine(CBranch* site, int startMinute) {
    const double f = 9000.0 / 60.0;
    CBranch* machine = Machine(site, QStringLiteral("Compressor C1"), QStringLiteral("AH-210"), 9000, 900, 3,
                               3, QStringLiteral("Turbo compressor, 9,000 rpm, sleeve bearings"));
    if (!machine)
        return;
    int minute = startMinute;
    CBranch* casing = Point(machine, QStringLiteral("Casing DE H"), m_Velocity, QStringLiteral("H"), nullptr);
    ToneModel tones = [=](int week) {
        return std::vector<Tone>{{f, 1.2 * (1 + 0.06 * std::sin(2 * kPi * week / kWeeks)), 0},
                                 {2 * f, 0.3, 40},
                                 {0.45 * f, 0.08, 0}};
    };
    OverallCell(casing, tones, f, minute);
    SpectrumAndWaveform(casing, tones, f, minute, nullptr);
    const ValueModel overall = [=](int week) { return OverallRms(tones(week), 10, 1000); };
    DensityCell(casing, overall, minute);
    minute += 3;

    CBranch* journal =
        Point(machine, QStringLiteral("Journal DE"), m_ProbeX, QStringLiteral("X"), nullptr, &m_ProbeY);
    CBranch* keyPhasor = Point(machine, QStringLiteral("Key phasor"), m_Tacho, QString(), nullptr);
    if (!journal || !keyPhasor)
        return;
    if (XmlTreeParams* p = keyPhasor->GetParams()) {
        p->TachoHere = 1;
        Resave(keyPhasor);
    }
    // 1x in µm peak with its phase: a slow seasonal change of the rotor's response.
    const auto amplitude = [](int week) { return 18.0 * (1 + 0.05 * std::sin(2 * kPi * week / kWeeks)); };
    const auto phase = [](int week) { return 135.0 + 4 * std::sin(2 * kPi * (week + 5) / kWeeks); };

    auto* aps =
        UnitCell<CDataCellAPS>(journal, QStringLiteral("1x amplitude and phase"), k220::UnitMicrometre);
    // Amplitude and phase; the amplitude is stored r.m.s., the trend shows it in the detection
    // the user picks.
    StoreReadings(aps, minute, f, 2, [&](MeasValue& v, int week) {
        SetMeasValueMain(v, amplitude(week) * kPeakToRms);
        SetMeasValueSecond(v, phase(week));
    });
    auto* centre = UnitCell<CDataCellCL>(journal, QStringLiteral("Shaft centre line"), k220::UnitMicrometre);
    // The probes' gaps in µm, as their DC voltages give them. At rest, before the first start, the
    // journal lies on the bottom of its bearing; those gaps are the cell's gap reference, so the
    // window draws the path from there. Running, the oil film lifts the journal and carries it to
    // the side, a little more or less with the seasons.
    StoreReadings(centre, minute, f, 3, [](MeasValue& v, int week) {
        const double x = kJournalSideUm + 3 * std::sin(2 * kPi * week / kWeeks);
        const double y = kJournalLiftUm + 4 * std::cos(2 * kPi * week / kWeeks);
        SetMeasValueMain(v, ProbeGap(kRestGapAUm, kProbeAngleA, x, y));
        SetMeasValueSecond(v, ProbeGap(kRestGapBUm, kProbeAngleB, x, y));
    });
    if (centre && centre->GetParams()) {
        centre->GetParams()->GapA = kRestGapAUm;
        centre->GetParams()->GapB = kRestGapBUm;
        centre->GetParams()->GapDt = ReadingTimeMs(0, minute) - 3600000.0;
        Save(centre);
    }
    auto* orbit = AddCell<CDataCellOrbit>(journal, QStringLiteral("Orbit"));
    if (orbit) {
        orbit->SetUnit(k220::UnitMicrometre);
        Save(orbit);
        const uint32_t seed = NextSeed();
        constexpr int kPerRev = 64;
        constexpr int kRevs = 8;
        for (int week = 0; week < kWeeks; ++week) {
            if (!IsDynamicWeek(week))
                continue;
            const double a = amplitude(week);
            const double p = phase(week);
            const std::vector<float> x = SynthesiseSignal({{f, a, p}, {2 * f, 3, 20}}, f * kPerRev,
                                                          kPerRev * kRevs, 0.3, seed + 2 * week);
            const std::vector<float> y =
                SynthesiseSignal({{f, 0.8 * a, p - 80}, {2 * f, 2.5, 110}}, f * kPerRev, kPerRev * kRevs, 0.3,
                                 seed + 2 * week + 1);
            std::vector<OrbitSample> samples;
            for (size_t i = 0; i < x.size(); ++i)
                samples.push_back({x[i], y[i], 0});
            // The sample step in milliseconds, as the orbit's time lines read it. The DC values
            // are in the cell's unit and the view adds them to the samples: the probes' gap
            // voltages are no micrometres, so the record carries none and the orbit stays about
            // the centre of its signals.
            if (!orbit->StoreOrbitRecordValues(0, MsToFileTime(ReadingTimeMs(week, minute)),
                                               int32_t(samples.size()), 1000.0 / (f * kPerRev), f, 1,
                                               samples.data(), 1.f, 2.f, 0.f, 0.f, 0, 0, 0))
                Fail(QStringLiteral("orbit of ") + journal->GetName());
        }
    }
    // A run-up on the morning of the reference date: a rotor critical speed near 4,800 rpm. The
    // rotor's response is scaled to the steady running speed, where the 1x and the 2x are those
    // of the journal's orbit on that day (in µm peak); the lines are stored r.m.s., as the 1x
    // trend stores its amplitude.
    auto* order =
        UnitCell<CDataCellOrder>(journal, QStringLiteral("Run-up order analysis"), k220::UnitMicrometre);
    if (order) {
        const auto rotor = [](double rpm, double& response, double& lag) {
            const double r = rpm / 4800.0;
            const double damping = 0.08;
            response = r * r / std::sqrt(std::pow(1 - r * r, 2) + std::pow(2 * damping * r, 2));
            lag = std::atan2(2 * damping * r, 1 - r * r) * 180 / kPi;
        };
        double steadyResponse = 0, steadyLag = 0;
        rotor(60 * f, steadyResponse, steadyLag);
        const double oneX = amplitude(kWeeks - 1);
        const double oneXPhase = phase(kWeeks - 1) + steadyLag;
        for (int step = 0; step <= 16; ++step) {
            const double rpm = 1000 + 500 * step;
            double response = 0, lag = 0;
            rotor(rpm, response, lag);
            const double scale = response / steadyResponse * kPeakToRms;
            const auto at = [&](double degrees) { return float(std::fmod(degrees - lag + 720, 360)); };
            const std::vector<OrderLineSample> lines{{float(0.6 * scale), at(400), 0, 0, 0.5f, 0},
                                                     {float(oneX * scale), at(oneXPhase), 0, 0, 1.f, 0},
                                                     {float(3 * scale), at(380), 0, 0, 2.f, 0},
                                                     {float(kPeakToRms), float(200), 0, 0, 3.f, 0}};
            int32_t id = 0;
            const double ms = ReadingTimeMs(kWeeks - 1, 6 * 60) + step * 15000.0;
            if (!order->StoreOrderRecordValues(id, MsToFileTime(ms), int32_t(lines.size()), rpm / 60.0, 1,
                                               lines.data(), 0, 0, 0, 0))
                Fail(QStringLiteral("run-up of ") + journal->GetName());
        }
    }
    minute += 3;
    ScalarCell<CDataCellSpeed>(keyPhasor, QStringLiteral("Speed"), k220::UnitRpm,
                               Scattered([](int) { return 9000.0; }, NextSeed(), 0.001), f, minute);
    ScalarCell<CDataCellDC>(
        keyPhasor, QStringLiteral("Bearing oil temperature"), k220::UnitCelsius,
        Scattered([](int week) { return 52 + 3 * std::sin(2 * kPi * week / kWeeks); }, NextSeed(), 0.01), f,
        minute);
}

void PlantWriter::ImageCell(CBranch* machine) {
    auto* cell = AddCell<CDataCellImg>(machine, QStringLiteral("Machine sketch"));
    if (!cell)
        return;
    // A side view of the fan set: motor, belt guard and fan housing on a base frame.
    QImage image(480, 300, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 240));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 3));
        p.setBrush(QColor(150, 150, 160));
        p.drawRect(40, 240, 400, 24); // base frame
        p.setBrush(QColor(40, 90, 160));
        p.drawRect(60, 150, 140, 90); // motor
        p.setBrush(QColor(230, 160, 40));
        p.drawRect(200, 60, 60, 180); // belt guard
        p.setBrush(QColor(110, 160, 110));
        p.drawEllipse(QPoint(350, 150), 80, 80); // fan housing
        p.setBrush(QColor(70, 70, 70));
        p.drawEllipse(QPoint(350, 150), 14, 14); // fan shaft
        p.drawEllipse(QPoint(130, 195), 10, 10); // motor shaft
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sketch.png"));
    if (!folder.isValid() || !image.save(path, "PNG")) {
        Fail(QStringLiteral("machine sketch"));
        return;
    }
    ImageItemInfo info;
    info.time = ReadingTimeMs(0, 10 * 60);
    info.name = QStringLiteral("Fan F1 side view");
    info.width = image.width();
    info.height = image.height();
    if (!cell->AddImageFile(info, path, false))
        Fail(QStringLiteral("machine sketch"));
}

void PlantWriter::NotesSelectionAndRoute(CBranch* pumps, CBranch* p2, CBranch* f1) {
    auto* text = AddCell<CDataCellTxt>(pumps, QStringLiteral("Route instructions"));
    if (text && !text->SaveTextItem(
                    QStringLiteral("Walk the pump station every Monday at nine. Measure P1 before P2, "
                                   "motor NDE to pump NDE, horizontal, vertical and axial. "
                                   "Clean the magnet base pads before each reading."),
                    ReadingTimeMs(0, 8 * 60)))
        Fail(QStringLiteral("route instructions"));

    // Each finding is a failure of the database's failure list, and its note reports it.
    const QString bearingFailure = QStringLiteral("Bearing outer race defect");
    const QString unbalanceFailure = QStringLiteral("Fan rotor unbalance");
    std::vector<UserFailureRec> failures(2);
    failures[0].Name = bearingFailure;
    failures[1].Name = unbalanceFailure;
    if (!m_Db.SaveUserFailures(failures))
        Fail(QStringLiteral("failure list"));
    const auto note = [this](CBranch* item, const QString& body, int week, const QString& failure,
                             int32_t severity) {
        TreeNoteRec rec;
        rec.treeId = item->GetId();
        rec.time = MsToFileTime(ReadingTimeMs(week, 12 * 60));
        rec.text = body;
        rec.failureType = 2; // a failure of the list, by its name
        rec.failureUserText = failure;
        rec.failureSeverity = severity;
        if (!m_Db.SaveTreeNote(item, rec))
            Fail(QStringLiteral("note on ") + item->GetName());
    };
    note(p2,
         QStringLiteral(
             "Outer race defect on the pump DE bearing: the envelope spectrum shows BPFO (3.58 orders, "
             "88.3 Hz) with its 2nd and 3rd harmonics, rising for twelve weeks; the envelope overall is "
             "past its danger level. Replace the bearing at the next stop."),
         kWeeks - 1, bearingFailure, 80);
    note(f1,
         QStringLiteral(
             "Unbalance on the fan rotor: 1x of the fan (980 rpm) keeps rising and the overall velocity "
             "is in ISO zone B. Clean the impeller and balance it at the next stop."),
         kWeeks - 2, unbalanceFailure, 40);

    auto* selection = new TreeSelection;
    selection->Name = QStringLiteral("Machines to watch");
    selection->Items = {{p2->GetId(), true}, {f1->GetId(), true}};
    std::vector<TreeSelection*> selections{selection};
    if (!m_Db.SaveTreeSelections(&selections))
        Fail(QStringLiteral("tree selection"));
    delete selection;

    // The database's route list owns a stored route.
    auto route = CreateNewRoute(&m_Db, QStringLiteral("Pump station weekly"));
    for (int32_t id : m_RouteCells)
        route->AddItem(m_Db.FindCell(id));
    if (route->Save())
        route.release();
    else
        Fail(QStringLiteral("route"));
}

bool PlantWriter::Write() {
    CBranch* root = dynamic_cast<CBranch*>(m_Db.GetTreeRoot());
    if (!root)
        return Fail(QStringLiteral("no tree root"));
    // Ok, warning, alert and danger by their ranks.
    std::vector<SeverityRec> levels = m_Db.GetSeverityLevels();
    std::sort(levels.begin(), levels.end(),
              [](const SeverityRec& a, const SeverityRec& b) { return a.Severity < b.Severity; });
    if (levels.size() < 4)
        return Fail(QStringLiteral("severity levels"));
    for (size_t i = 0; i < 4; ++i)
        m_LevelIds.push_back(levels[i].Id);

    root->SetName(QStringLiteral("Orvex sample plant"));
    if (!m_Db.StoreBranch(root) || !MakeSensors())
        return Fail(QStringLiteral("tree root"));
    CBranch* pumps = Branch(root, BRANCH_GENERAL, QStringLiteral("Pump station"));
    CBranch* air = Branch(root, BRANCH_GENERAL, QStringLiteral("Air handling"));
    if (!pumps || !air)
        return false;
    PumpMachine(pumps, QStringLiteral("Pump P1"), false, 9 * 60);
    CBranch* p2 = PumpMachine(pumps, QStringLiteral("Pump P2"), true, 9 * 60 + 30);
    CBranch* g1 = GearboxMachine(pumps, 10 * 60);
    CBranch* f1 = FanMachine(air, 10 * 60 + 30);
    CompressorMachine(air, 11 * 60);
    if (!Ok() || !p2 || !f1 || !g1)
        return Fail(QStringLiteral("machines"));
    TriaxialGearboxPoint(g1, 10 * 60 + 12);
    for (const BearingPoint& bearing : m_BearingPoints)
        AccelerationSpectrum(bearing);
    ReferenceSpectra(root);
    BalancingRecord(f1);
    BearingLibrary();
    NotesSelectionAndRoute(pumps, p2, f1);
    // The severities come from the data, by the program's own evaluation.
    EvaluateSubtreeAlarms(root, nullptr, 0, 100, false);
    return Ok();
}

} // namespace

bool WriteSamplePlant(I_Db& db, QString& failure) {
    // One transaction for the whole plant: thousands of small commits would each wait for
    // the disk. A failure leaves the file as it was.
    CDbTransaction transaction(&db);
    PlantWriter writer(db, failure);
    if (!writer.Write()) {
        transaction.Rollback();
        return false;
    }
    // The rows reach the file only with the commit: a full disk fails it, and the plant is
    // not written.
    if (transaction.Commit())
        return true;
    failure = QStringLiteral("the commit");
    return false;
}

} // namespace sampleplant
