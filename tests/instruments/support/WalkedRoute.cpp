#include "tests/instruments/support/WalkedRoute.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferRecordImage.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "analyser/project/RecordHeader.h"
#include "instruments/analysers/transfer/ZemoTransfers.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "tests/instruments/support/ZemoInfoFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace walkedtest {

namespace {

constexpr uint64_t kBase = 116444736000000000ull + 1709647629250ull * 10000ull;

// Static values, spectra, cepstra, waveforms and pictures (the buffer copies the files).
bool DefaultFill(k220::DataBuffer& writer, const WalkedEntry& e, uint32_t& count) {
    if (auto* scalar = dynamic_cast<k220::DataBufferStatic*>(&writer)) {
        scalar->value = e.value;
        count = 1;
        return true;
    }
    if (auto* images = dynamic_cast<k220::DataBufferImage*>(&writer)) {
        images->imageFiles = e.files;
        count = 0;
        return true;
    }
    count = uint32_t(e.amplitudes.size());
    writer.AllocateSamples(count);
    if (auto* spec = dynamic_cast<k220::DataBufferSpec*>(&writer)) {
        std::copy(e.amplitudes.begin(), e.amplitudes.end(), spec->amplitudes.get());
        std::copy(e.phases.begin(), e.phases.end(), spec->phases.get());
        return true;
    }
    if (auto* wave = dynamic_cast<k220::DataBufferTime*>(&writer)) {
        std::copy(e.amplitudes.begin(), e.amplitudes.end(), wave->samples.get());
        return true;
    }
    return false;
}

} // namespace

uint64_t WalkedTicksAt(double ms) {
    return kBase + uint64_t(ms * 10000.0);
}

FILETIME FileTimeAt(double ms) {
    const uint64_t t = WalkedTicksAt(ms);
    return FILETIME{uint32_t(t), uint32_t(t >> 32)};
}

WalkedRoute::WalkedRoute(Walker walker, const char* diskSize) {
    if (diskSize) {
        m_disk = std::make_unique<testsupport::SmallFileSystem>(m_data.path(), diskSize);
        if (!m_disk->mounted())
            m_disk.reset();
    }
    if (walker == Walker::Zemo5Pro)
        m_zemo = std::make_unique<CZemo5Instrument>();
    else
        m_zemo = std::make_unique<CZemo4ProInstrument>();
    m_volumes.Add(m_drive.path(), walker == Walker::Zemo5Pro ? QStringLiteral("Zemo5_W") : QStringLiteral("Zemo4_W"),
                  true);
    m_zemo->Connect();
    m_previousList = GetProgramDbList();
    SetProgramDbList(&m_list);
    AddPlant(QStringLiteral("Plant"));
}

WalkedRoute::~WalkedRoute() {
    m_built.reset();
    SetProgramDbList(m_previousList);
}

routetest::RoutePlant& WalkedRoute::Plant(size_t index) {
    return *m_plants.at(index);
}

routetest::RoutePlant& WalkedRoute::AddPlant(const QString& name) {
    const QString folder = m_data.path() + QStringLiteral("/db%1").arg(m_plants.size());
    QDir().mkpath(folder);
    m_plants.push_back(std::make_unique<routetest::RoutePlant>(folder, name));
    m_plants.back()->GiveTo(m_list);
    SensorRec sensor;
    sensor.Name = QStringLiteral("Accelerometer");
    m_plants.back()->Db().StoreSensor(sensor);
    m_sensorIds.push_back(sensor.Id);
    return *m_plants.back();
}

CBranch* WalkedRoute::Machine(const QString& name, size_t plant) {
    return Plant(plant).AddMachine(name);
}

CBranch* WalkedRoute::Point(CBranch* machine, const QString& name, int32_t type, size_t plant) {
    CBranch* point = Plant(plant).AddBranch(machine, type, name);
    ChannelSensorRec block[kChannelSensorCount];
    point->GetChannelSensors(block, false);
    for (ChannelSensorRec& channel : block) {
        channel.Channel = 0;
        channel.SensorId = m_sensorIds.at(plant);
    }
    point->SetChannelSensors(block, false);
    return point;
}

CDataCell* WalkedRoute::Cell(CBranch* point, int32_t type, const QString& name, const k220::PhysicalUnit& unit,
                             size_t plant) {
    return Plant(plant).AddCell(point, type, name, [&](CDataCell* c) {
        c->SetUnit(unit);
        c->SetViewUnit(unit);
    });
}

bool WalkedRoute::WriteRoute(const QString& name, const std::vector<CDataCell*>& cells) {
    m_items.clear();
    m_built.reset(static_cast<CZemo4InstrumentRoute*>(m_zemo->CreateRouteProject(name)));
    m_built->referenceKind = 1;
    for (CDataCell* cell : cells) {
        I_TreeItem* made = nullptr;
        if (!m_built->AddCell(cell, made, nullptr) || !made)
            return false;
        m_items[cell] = static_cast<CZemo4RouteItem*>(made);
    }
    m_routeName = name;
    if (!m_zemo->TransferRoute(m_built.get(), nullptr, 0, 100))
        return false;
    return m_zemo->BuildRouteProjectPath(m_built.get(), m_routeFolder);
}

CZemo4RouteItem* WalkedRoute::ItemOf(const CDataCell* cell) const {
    const auto found = m_items.find(cell);
    return found == m_items.end() ? nullptr : found->second;
}

bool WalkedRoute::WriteInfo() {
    return zemotest::WriteInfoFile(m_routeFolder + QStringLiteral("/info"), WalkedTicksAt(0));
}

bool WalkedRoute::Measure(const CDataCell* cell, const std::vector<WalkedEntry>& entries, const Fill& fill) {
    const CZemo4RouteItem* item = ItemOf(cell);
    return item && WriteMeasurement(m_routeFolder, item->Setup(), entries, fill);
}

bool WriteMeasurement(const QString& routeFolder, const k220::MeasSetup& setup, const std::vector<WalkedEntry>& entries,
                      const WalkedRoute::Fill& fill) {
    const QString data = routeFolder + QStringLiteral("/Data");
    QDir().mkpath(data);
    for (const WalkedEntry& e : entries) {
        std::unique_ptr<k220::DataBuffer> writer(k220::CreateDataBufferForSetup(&setup, nullptr));
        uint32_t count = 0;
        if (!writer || !(fill ? fill(*writer, e, count) : DefaultFill(*writer, e, count)))
            return false;
        k220::DataHeader header;
        k220::InitDataHeader(header);
        header.fileNumber = int32_t(setup.number);
        header.sampleCount = count;
        header.speed = e.speed;
        header.status = e.status;
        const FILETIME time = e.ticks ? FILETIME{uint32_t(e.ticks), uint32_t(e.ticks >> 32)} : FileTimeAt(e.ms);
        if (!writer->AddRecord(header, true, true) || !writer->SaveToFolder(data, time, routeFolder))
            return false;
    }
    return true;
}

QString WalkedRoute::Picture(const QString& name, int width, int height) {
    const QString path = m_camera.path() + u'/' + name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image.save(path) ? path : QString();
}

QString WalkedRoute::ThermalPicture(const QString& name, const thermaltest::ThermalFile& content) {
    const QString path = m_camera.path() + u'/' + name;
    return thermaltest::WriteThermalFile(path, content) ? path : QString();
}

bool WalkedRoute::Record(const CDataCell* cell, const std::vector<QString>& names) {
    const CZemo4RouteItem* item = ItemOf(cell);
    if (!item)
        return false;
    const QString folder = k220::RecordsFolderPath(m_routeFolder, int32_t(item->GetDataFileNumber()));
    for (const QString& name : names)
        if (!WriteRecording(folder + u'/' + name, 0.5f))
            return false;
    return true;
}

bool WriteRecording(const QString& folder, float lengthMinutes) {
    if (!QDir().mkpath(folder))
        return false;
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    header.acquisition.dynamicEnabled[1] = 1;
    header.acquisition.dcEnabled[2] = 1;
    header.acquisition.sampleRate = 32768;
    SetRecorderLengthMinutes(header, lengthMinutes);
    const QFileInfo where(folder);
    if (k220::WriteRecordHeaderFile(where.path(), where.fileName(), header) != 0)
        return false;
    for (const char* name : {"data", "preview", "tail"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(16, 'r'));
    }
    return true;
}

bool WalkedRoute::Notice(const QString& fileName, const QString& text) {
    const QString folder = m_routeFolder + QStringLiteral("/notices");
    QDir().mkpath(folder);
    QFile file(folder + u'/' + fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The analyser's notes document with one notice.
    file.write(QStringLiteral(R"({"notes": [{"time": "2024-03-05-15-00-00", "text": "%1"}]})").arg(text).toUtf8());
    return true;
}

std::vector<std::pair<DynRecordHeader, std::vector<DynSample>>> StoredWaveforms(I_Db& db, int32_t cellId) {
    std::vector<std::pair<DynRecordHeader, std::vector<DynSample>>> out;
    auto* cell = dynamic_cast<CDataCellTimeType*>(db.FindCell(cellId));
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell || !cell->GetRecordIndexByTime(index, count))
        return out;
    for (uint64_t i = 0; i < count; ++i) {
        DynRecordHeader header;
        std::vector<DynSample> samples;
        if (cell->ReadTimeRecord(index[i].Id, header, samples))
            out.emplace_back(header, std::move(samples));
    }
    return out;
}

QStringList Texts(const TransferMessageList& messages) {
    QStringList texts;
    for (const TransferMessage& m : messages)
        texts << QStringLiteral("%1|%2").arg(m.level).arg(m.text);
    return texts;
}

std::unique_ptr<CZemo4InstrumentRoute> WalkedRoute::ReadProject() const {
    auto project = std::make_unique<CZemo4InstrumentRoute>(m_zemo.get(), m_routeName, true);
    return project;
}

} // namespace walkedtest
