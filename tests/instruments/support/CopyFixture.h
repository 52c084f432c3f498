#pragma once

// The fixture of the copy tests: a small real database with a machine and a point, measurements
// written into data files by the analyser library as an analyser leaves them and read back by a
// fresh buffer, and what the cells stored read from a second object on the file.
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "instruments/analysers/TransferMessage.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"
#include "support/SmallFileSystem.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ZemoScriptFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace copytest {

using routetest::RoutePlant;

// 2024-03-05 14:07:09.250 as FILETIME ticks.
constexpr uint64_t kBase = 116444736000000000ull + 1709647629250ull * 10000ull;

inline FILETIME At(double ms) {
    const uint64_t t = kBase + uint64_t(ms * 10000.0);
    return FILETIME{uint32_t(t), uint32_t(t >> 32)};
}
inline uint64_t TicksAt(double ms) {
    return kBase + uint64_t(ms * 10000.0);
}

struct Entry {
    double ms = 0;
    double value = 1.0;
    double speed = 25.0;
    int32_t status = 0;
    bool phaseFlag = false;
};

// Sets the setting for the test's scope.
class ScopedSaveIcp {
public:
    explicit ScopedSaveIcp(int32_t on) : m_old(g_UserGlobalSettings.RouteSaveICP) {
        g_UserGlobalSettings.RouteSaveICP = on;
    }
    ~ScopedSaveIcp() { g_UserGlobalSettings.RouteSaveICP = m_old; }

private:
    int32_t m_old;
};

class CopyFrame : public ::testing::Test {
protected:
    CopyFrame() = default;
    // The folder (and the database in it) on a small file system of that size; `disk` says
    // whether it could be mounted.
    explicit CopyFrame(const char* diskSize)
        : disk(std::make_unique<testsupport::SmallFileSystem>(folder.path(), diskSize)) {}
    void SetUp() override {
        ASSERT_TRUE(plant.IsOpen());
        machine = plant.AddMachine(QStringLiteral("M"));
        point = plant.AddPoint(machine, QStringLiteral("P"));
    }
    CDataCell* Cell(int type, const k220::PhysicalUnit& unit, CBranch* parent = nullptr) {
        return plant.AddCell(parent ? parent : point, type, QStringLiteral("C%1").arg(++m_cells),
                             [&](CDataCell* c) { c->SetUnit(unit); });
    }
    // A measurement of the data type with its unit (and detect code when the type has one).
    static k220::MeasSetup Setup(int32_t dataType, const k220::PhysicalUnit& unit, int32_t detect = -1) {
        k220::MeasSetup setup = zemotest::Record(k220::Measurement, 7, 0, "m");
        k220::MeasDefinition& def = setup.body.measurement.params;
        def.SetDataType(dataType);
        const k220::MeasDefinitionLayout* layout = k220::GetMeasDefinitionLayout(dataType);
        if (layout && layout->unit.present())
            def.Set(layout->unit.offset, unit);
        if (layout && layout->detect.present() && detect >= 0)
            def.Set(layout->detect.offset, detect);
        return setup;
    }
    // The entries written into the measurement's data file as an analyser does, then read back.
    // What one entry puts into the writer before it is saved.
    struct Written {
        double ms = 0;
        double speed = 25.0;
        int32_t status = 0;
        bool phaseFlag = false;
        uint32_t count = 1;
        int32_t preTrigger = 0;
        float dcLevels[2] = {0.0f, 0.0f};
    };
    using FillEntry = std::function<bool(k220::DataBuffer& writer, size_t index, Written& entry)>;
    // The entries written into the measurement's data file as an analyser does, then read back
    // by a fresh buffer.
    std::unique_ptr<k220::DataBuffer> WriteAndOpen(const k220::MeasSetup& setup, size_t count,
                                                   const FillEntry& fill) {
        const QString base = folder.path() + QStringLiteral("/route%1").arg(++m_routes);
        const QString data = base + QStringLiteral("/data");
        QDir().mkpath(data);
        for (size_t i = 0; i < count; ++i) {
            std::unique_ptr<k220::DataBuffer> writer(k220::CreateDataBufferForSetup(&setup, nullptr));
            Written e;
            if (!writer || !fill(*writer, i, e))
                return nullptr;
            k220::DataHeader header;
            k220::InitDataHeader(header);
            header.fileNumber = int32_t(setup.number);
            header.sampleCount = e.count;
            header.speed = e.speed;
            header.status = e.status;
            header.flags = e.phaseFlag ? 1 : 0;
            header.preTriggerCount = e.preTrigger;
            header.dcLevels[0] = e.dcLevels[0];
            header.dcLevels[1] = e.dcLevels[1];
            if (!writer->AddRecord(header, true, true) || !writer->SaveToFolder(data, At(e.ms), base))
                return nullptr;
        }
        std::unique_ptr<k220::DataBuffer> buffer(k220::CreateDataBufferForSetup(&setup, nullptr));
        if (!buffer || (count > 0 && !buffer->Open(data, base)))
            return nullptr;
        return buffer;
    }
    std::unique_ptr<k220::DataBuffer> Buffer(const k220::MeasSetup& setup,
                                             const std::vector<Entry>& entries) {
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* scalar = dynamic_cast<k220::DataBufferStatic*>(&writer);
            const Entry& e = entries[i];
            if (!scalar)
                return false;
            scalar->value = e.value;
            w = Written{e.ms, e.speed, e.status, e.phaseFlag, 1};
            return true;
        });
    }
    std::vector<MeasValue> Stored(const CDataCell* cell) {
        auto db = plant.OpenAgain();
        std::vector<MeasValue> values;
        if (db)
            db->ReadAllStatValues(db->FindCell(cell->GetId()), values);
        return values;
    }

    testsupport::TempFolder folder;
    std::unique_ptr<testsupport::SmallFileSystem> disk;
    RoutePlant plant{folder.path()};
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    TransferMessageList messages;

private:
    int m_cells = 0;
    int m_routes = 0;
};

// One spectrum or waveform entry as the analyser writes it.
// Every member has an initialiser, so that a brace list may stop early without a warning.
struct Signal {
    double ms = 0;
    double speed = 25.0;
    std::vector<double> values{}; // amplitudes or samples
    std::vector<double> phases{};
    std::vector<double> arrayB{}, arrayA{}; // spectra only, when not empty
    std::vector<uint8_t> markers{};
    int32_t status = 0;
    bool phaseFlag = false;
    int32_t preTrigger = 0; // time waveforms
    float dcLevel = 0.0f;
};

class RecordCopies : public CopyFrame {
protected:
    // A spectrum measurement: type 4, `lines` lines up to fmax from x0.
    static k220::MeasSetup Spectrum(const k220::PhysicalUnit& unit, int32_t lines, float fmax,
                                    float x0 = 0.0f) {
        k220::MeasSetup setup = Setup(4, unit);
        k220::MeasDefinition& def = setup.body.measurement.params;
        const k220::MeasDefinitionLayout* layout = k220::GetMeasDefinitionLayout(4);
        def.Set(layout->lines.offset, lines);
        def.Set<float>(24, fmax);
        def.Set<float>(20, x0);
        return setup;
    }
    static k220::MeasSetup Vornic(const k220::PhysicalUnit& unit, float rate) {
        k220::MeasSetup setup = Setup(7, unit);
        setup.body.measurement.params.Set<float>(k220::GetMeasDefinitionLayout(7)->samplingRate.offset, rate);
        return setup;
    }
    std::unique_ptr<k220::DataBuffer> Signals(const k220::MeasSetup& setup,
                                              const std::vector<Signal>& entries) {
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            const Signal& e = entries[i];
            const uint32_t n = uint32_t(e.values.size());
            writer.AllocateSamples(n);
            if (auto* spec = dynamic_cast<k220::DataBufferSpec*>(&writer)) {
                std::copy(e.values.begin(), e.values.end(), spec->amplitudes.get());
                std::copy(e.phases.begin(), e.phases.end(), spec->phases.get());
                spec->thirdColumn = e.arrayB;
                spec->fourthColumn = e.arrayA;
            } else if (auto* ceps = dynamic_cast<k220::DataBufferCeps*>(&writer)) {
                std::copy(e.values.begin(), e.values.end(), ceps->samples.get());
            } else if (auto* wave = dynamic_cast<k220::DataBufferTime*>(&writer)) {
                std::copy(e.values.begin(), e.values.end(), wave->samples.get());
                std::copy(e.markers.begin(), e.markers.end(), wave->flags.get());
            } else {
                return false;
            }
            w = Written{e.ms, e.speed, e.status, e.phaseFlag, n, e.preTrigger, {e.dcLevel, 0.0f}};
            return true;
        });
    }
    // The stored records of a cell after reopening the file, by time.
    template <class T>
    std::vector<std::pair<DynRecordHeader, std::vector<T>>> Records(const CDataCell* cell) {
        auto db = plant.OpenAgain();
        std::vector<std::pair<DynRecordHeader, std::vector<T>>> out;
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        auto* dynamic = again ? again->AsDynamic() : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        if (!dynamic || !dynamic->GetRecordIndexByTime(index, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader header;
            std::vector<T> items;
            if constexpr (std::is_same_v<T, PhaseSample>)
                dynamic->LoadSpecPhaseRecord(index[i].Id, header, items);
            else if constexpr (std::is_same_v<T, SpecTripleSample>)
                dynamic->LoadSpecTripleRecord(index[i].Id, header, items);
            else if (auto* timeCell = dynamic_cast<CDataCellTimeType*>(again))
                timeCell->ReadTimeRecord(index[i].Id, header, items);
            else
                dynamic->LoadDynRecord(index[i].Id, header, items);
            out.emplace_back(header, std::move(items));
        }
        return out;
    }
};

} // namespace copytest
