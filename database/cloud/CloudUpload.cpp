// The cloud upload queue of the collector: the readings of the stored static values, thinned
// by each cell's send interval, and the thread that sends them one element at a time.
#include "database/cloud/CloudUpload.h"

#include "core/FormatString.h"
#include "core/ProgramKind.h"
#include "database/cloud/TirmonItems.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "model/tree/MeasValueJson.h"

#include <chrono>
#include <set>

namespace {

std::mutex g_uploadSettingsLock;
CloudUploadSettings g_uploadSettings;

constexpr uint64_t kTicksPerSecond = 10000000ull;
// FILETIME ticks of 1970-01-01.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;

uint64_t SecondsApart(uint64_t a, uint64_t b) {
    return (a > b ? a - b : b - a) / kTicksPerSecond;
}

} // namespace

void SetCloudUploadSettings(CloudUploadSettings settings) {
    std::lock_guard lock(g_uploadSettingsLock);
    g_uploadSettings = std::move(settings);
}

int GetCloudQueueMax() {
    std::lock_guard lock(g_uploadSettingsLock);
    return g_uploadSettings.queueMax ? g_uploadSettings.queueMax() : 2000;
}

int GetCloudDeleteDataVer() {
    std::lock_guard lock(g_uploadSettingsLock);
    return g_uploadSettings.deleteDataVer ? g_uploadSettings.deleteDataVer() : 2;
}

int32_t GetCloudSendIntervalSec(const CDataCell& cell) {
    const XmlCellParams* params = cell.GetParams();
    if (params && params->Regulator)
        return params->Regulator->saveIntervalSec;
    return XmlRegulator().saveIntervalSec;
}

uint64_t GetUtcFileTimeNow() {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochTicks + uint64_t(us) * 10u;
}

CTirmonCachedClient::CloudQueueElement::CloudQueueElement(std::vector<MeasValue> values, int32_t cellId)
    : values(std::move(values)), cellId(cellId) {}
CTirmonCachedClient::CloudQueueElement::CloudQueueElement(CloudQueueElement&& other) noexcept = default;
CTirmonCachedClient::CloudQueueElement&
CTirmonCachedClient::CloudQueueElement::operator=(CloudQueueElement&& other) noexcept = default;
CTirmonCachedClient::CloudQueueElement::~CloudQueueElement() = default;

bool CTirmonCachedClient::QueueCellValuesForCloud(CDataCell* cell, const std::vector<MeasValue>& values) {
    // The main program sends its values by its synchronisation.
    if (!IsRunningInCollector() || !cell || values.empty())
        return true;
    // The cell's switch first: the database's settings are not even looked at for other cells.
    if (cell->GetCloudExport() != 2 || !IsEnabled())
        return true;
    {
        std::lock_guard start(m_CloudStartLock);
        if (!IsWorkerRunning() && !IsStopRequested()) {
            StartWorker([this](WorkerState& state) { CloudUploadThread(state); });
            WriteCloudQueueLog(QStringLiteral("Cloud : starting thread"));
        }
    }
    const int queueMax = GetCloudQueueMax();
    {
        std::unique_lock lock(m_CloudQueueLock);
        if (int64_t(m_CloudQueue.size()) > int64_t(queueMax)) {
            const int before = int(m_CloudQueue.size());
            // Each cell keeps its oldest element, in the order they were queued.
            std::deque<CloudQueueElement> kept;
            std::set<int32_t> seen;
            for (CloudQueueElement& element : m_CloudQueue)
                if (seen.insert(element.cellId).second)
                    kept.push_back(std::move(element));
            m_CloudQueue = std::move(kept);
            const int after = int(m_CloudQueue.size());
            lock.unlock();
            WriteCloudQueueLog(
                FormatString(QStringLiteral("Cloud : !! cloudQueue size : %d !! reducing it"), before));
            WriteCloudQueueLog(FormatString(QStringLiteral("Cloud : !! cloudQueue reduced to %d "), after));
        }
    }

    const int32_t cellId = cell->GetId();
    std::vector<MeasValue> kept;
    {
        std::lock_guard lock(m_CellTimesLock);
        auto it = m_CellTimes.find(cellId);
        if (it == m_CellTimes.end())
            it = m_CellTimes.emplace(cellId, CloudSendRecord{0, GetCloudSendIntervalSec(*cell)}).first;
        CloudSendRecord& record = it->second;
        for (const MeasValue& value : values) {
            if (HasMeasValueRange(value))
                continue;
            const uint64_t utc = ComputeMeasValueUtc(value);
            if (int64_t(SecondsApart(utc, record.lastTime)) < int64_t(record.intervalSec))
                continue;
            record.lastTime = utc;
            if (kept.empty())
                kept.reserve(values.size());
            // With its UTC time stored, the reading writer looks up no zone rules again.
            MeasValue withUtc = value;
            SetMeasValueHasUtcTime(withUtc, true);
            SetMeasValueUtcTime(withUtc, utc);
            kept.push_back(withUtc);
        }
    }
    if (kept.empty())
        return true;
    bool wake = false;
    {
        std::lock_guard lock(m_CloudQueueLock);
        m_CloudQueue.emplace_back(std::move(kept), cellId);
        // Only a thread that found the queue empty waits for the event.
        wake = m_bCloudThreadWaiting;
    }
    if (wake)
        m_CloudQueueEvent.notify_one();
    return true;
}

void CTirmonCachedClient::MoveCloudSendTimeBack(int32_t cellId, int32_t intervalSec) {
    std::lock_guard lock(m_CellTimesLock);
    const auto it = m_CellTimes.find(cellId);
    if (it == m_CellTimes.end())
        return;
    const uint64_t back = uint64_t(std::max(intervalSec, 0)) * kTicksPerSecond;
    const uint64_t now = GetUtcFileTimeNow();
    it->second.lastTime = now > back ? now - back : 0;
}

size_t CTirmonCachedClient::GetCloudQueueLength() {
    std::lock_guard lock(m_CloudQueueLock);
    return m_CloudQueue.size();
}

void CTirmonCachedClient::CloudUploadThread(WorkerState& state) {
    using CMeasItem = Workspace::Project::CMeasItem;
    while (!state.stop.load()) {
        if (state.clientGone.load())
            return;
        CloudQueueElement element;
        {
            std::unique_lock lock(m_CloudQueueLock);
            if (m_CloudQueue.empty()) {
                m_bCloudThreadWaiting = true;
                m_CloudQueueEvent.wait(lock,
                                       [this, &state] { return state.stop.load() || !m_CloudQueue.empty(); });
                m_bCloudThreadWaiting = false;
                if (state.stop.load()) {
                    lock.unlock();
                    WriteCloudQueueLog(QStringLiteral("Cloud : thread end rq"));
                    break;
                }
            }
            element = std::move(m_CloudQueue.front());
            m_CloudQueue.pop_front();
        }
        // A closed database has freed its cells: their elements go unsent.
        if (!IsCloudCellLoaded(element.cellId))
            continue;
        CMeasItem* item = nullptr;
        const auto known = m_CloudMeasItems.find(element.cellId);
        if (known != m_CloudMeasItems.end()) {
            item = static_cast<CMeasItem*>(known->second.get());
        } else if (Workspace::Project* project = GetProject()) {
            std::unique_ptr<CMeasItem> found;
            if (project->GetMeasItem(element.cellId, found) && found) {
                item = found.get();
                m_CloudMeasItems[element.cellId] = std::move(found);
            }
        }
        if (!item)
            continue;
        const int version = GetCloudDeleteDataVer();
        if (version != 1 && version != 2) {
            WriteCloudQueueLog(FormatString(QStringLiteral("Cloud : remove data ver? (%d)"), version));
            continue;
        }
        Json::Value readings(Json::arrayValue);
        for (const MeasValue& value : element.values) {
            Json::Value reading;
            MakeValueReadingJson(reading, value);
            readings.append(std::move(reading));
        }
        if (version == 1)
            item->AppendReadings(readings);
        else
            item->AppendReadingsTrim(readings);
    }
    WriteCloudQueueLog(QStringLiteral("Cloud : thread ended"));
}
