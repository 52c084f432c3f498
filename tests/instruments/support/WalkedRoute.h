#pragma once

// A walked analyser route as the tests read it back: real database files with machines, points
// and cells, an analyser route built from those cells and written onto a drive that is a
// temporary folder, then what an analyser leaves after walking it, written through the analyser
// library: data files, the "info" file, recording folders and notices.
#include "analyser/buffers/DataBuffer.h"
#include "core/I_InfoWnd.h"
#include "database/DbList.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/zemo/ZemoModels.h"
#include "support/ScopedMountedVolumes.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/RoutePlant.h"
#include "tests/instruments/support/ThermalFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace walkedtest {

// 2024-03-05 14:07:09.250 as FILETIME ticks, plus ms.
uint64_t WalkedTicksAt(double ms);
FILETIME FileTimeAt(double ms);

// One entry of a measurement as the analyser writes it.
// Every member has an initialiser, so that a brace list may stop early without a warning.
struct WalkedEntry {
    double ms = 0;
    double speed = 25.0;
    int32_t status = 0;
    double value = 1.0;               // static kinds
    std::vector<double> amplitudes{}; // spectra and waveforms
    std::vector<double> phases{};
    std::vector<QString> files{}; // pictures: the camera's files of the entry
    uint64_t ticks = 0;           // when set, the entry's time instead of ms
};

// The analyser that walks the route: only the Zemo5 Pro takes pictures.
enum class Walker { Zemo4Pro, Zemo5Pro };

class WalkedRoute {
public:
    // With a disk size the databases lie on a small file system of their own (`SmallDisk`).
    explicit WalkedRoute(Walker walker = Walker::Zemo4Pro, const char* diskSize = nullptr);
    ~WalkedRoute();
    WalkedRoute(const WalkedRoute&) = delete;
    WalkedRoute& operator=(const WalkedRoute&) = delete;

    // The first database, and further ones on request; all in the program's list.
    routetest::RoutePlant& Plant(size_t index = 0);
    routetest::RoutePlant& AddPlant(const QString& name);
    CDbList& List() { return m_list; }
    CZemo4ProInstrument& Instrument() { return *m_zemo; }
    QString DrivePath() const { return m_drive.path(); }
    // The databases' file system; null without a disk size or where mounting is refused.
    const testsupport::SmallFileSystem* SmallDisk() const { return m_disk.get(); }
    // A file beside the databases.
    QString DataFile(const QString& name) const { return m_data.file(name); }

    // A machine, a one-channel point on input 0 with a sensor, in the plant.
    CBranch* Machine(const QString& name, size_t plant = 0);
    CBranch* Point(CBranch* machine, const QString& name, int32_t type = BRANCH_POINT_1D, size_t plant = 0);
    CDataCell* Cell(CBranch* point, int32_t type, const QString& name, const k220::PhysicalUnit& unit,
                    size_t plant = 0);

    // Builds the route of the cells (in order) and writes it onto the drive; false when a cell
    // was refused or the write failed.
    bool WriteRoute(const QString& name, const std::vector<CDataCell*>& cells);
    // The route item made for the cell.
    CZemo4RouteItem* ItemOf(const CDataCell* cell) const;
    const QString& RouteFolder() const { return m_routeFolder; }

    // The analyser's leavings: the "info" file once, data files per measurement.
    bool WriteInfo();
    using Fill = std::function<bool(k220::DataBuffer& writer, const WalkedEntry& entry, uint32_t& count)>;
    // The entries of the cell's measurement into its data file, through the buffer class of its
    // setup; the default fill writes static values, spectra, waveforms and pictures.
    bool Measure(const CDataCell* cell, const std::vector<WalkedEntry>& entries, const Fill& fill = {});
    // A camera's files, apart from the route until a measurement takes them: a picture of one
    // colour in the format its suffix names, and a thermal camera file.
    QString Picture(const QString& name, int width, int height);
    QString ThermalPicture(const QString& name, const thermaltest::ThermalFile& content);
    // One recording folder per name below the item's recordings folder.
    bool Record(const CDataCell* cell, const std::vector<QString>& names);
    // "notices/<name>" holding one notice at 2024-03-05 15:00.
    bool Notice(const QString& fileName, const QString& text);

    // A fresh route project read from the drive, as the download finds it.
    std::unique_ptr<CZemo4InstrumentRoute> ReadProject() const;

private:
    testsupport::TempFolder m_drive;
    testsupport::TempFolder m_data;
    testsupport::TempFolder m_camera;
    std::unique_ptr<testsupport::SmallFileSystem> m_disk;
    testsupport::ScopedMountedVolumes m_volumes;
    std::vector<std::unique_ptr<routetest::RoutePlant>> m_plants;
    CDbList m_list{nullptr};
    CDbList* m_previousList = nullptr;
    std::unique_ptr<CZemo4ProInstrument> m_zemo;
    std::unique_ptr<CZemo4InstrumentRoute> m_built;
    std::map<const CDataCell*, CZemo4RouteItem*> m_items;
    QString m_routeName;
    QString m_routeFolder;
    std::vector<int32_t> m_sensorIds;
};

// The entries of the measurement into its data file below the route folder.
bool WriteMeasurement(const QString& routeFolder, const k220::MeasSetup& setup, const std::vector<WalkedEntry>& entries,
                      const WalkedRoute::Fill& fill = {});

// A recording as the recorder leaves it: its header (channel 2 dynamic, channel 3 DC, 32768 Hz,
// the length in minutes) and small data, preview and tail files.
bool WriteRecording(const QString& folder, float lengthMinutes);

// The waveform records of a time cell with their samples, by time; empty for another cell.
std::vector<std::pair<DynRecordHeader, std::vector<DynSample>>> StoredWaveforms(I_Db& db, int32_t cellId);

// "level|text" per message.
QStringList Texts(const TransferMessageList& messages);

// Counts what a progress sink is shown.
class RecordingSink : public I_InfoWnd {
public:
    int SetInfoText(const QString& text) override {
        texts.push_back(text);
        return 1;
    }
    int SetInfoValue(double percent) override {
        values.push_back(percent);
        return 1;
    }
    std::vector<QString> texts;
    std::vector<double> values;
};

} // namespace walkedtest
