// The cloud service's measure-now requests: the cells grouped by their unit, one task a unit,
// a bounded wait for the tasks and the retry timer.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "database/cloud/CloudUpload.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"

#include <atomic>
#include <chrono>
#include <map>
#include <system_error>
#include <thread>

namespace {

// The cells one unit is asked to measure, and the unit kept alive while its task runs.
struct UnitRequest {
    std::shared_ptr<IOnlineUnit> keep; // null for a unit the list does not own
    IOnlineUnit* unit = nullptr;
    std::vector<int32_t> cellIds;
    std::atomic<bool> finished{false};
};

void RunRequest(UnitRequest& request) {
    QString message;
    request.unit->MeasureNow(message, request.cellIds);
    request.finished.store(true);
}

} // namespace

void I_Db::ProcessMeasureNowRequests(const std::vector<int32_t>& cellIds) {
    LogMessage(QStringLiteral("MeasureNow"));

    std::map<IOnlineUnit*, std::unique_ptr<UnitRequest>> requests;
    {
        // The user may close the database meanwhile: the tree and its units stay while the
        // requests are grouped, and the tasks carry only cell ids.
        auto treeLock = LockTree();
        for (int32_t id : cellIds) {
            CDataCell* cell = FindCell(id);
            IOnlineUnit* unit = cell ? cell->GetPointSensor() : nullptr;
            if (!unit)
                continue;
            // --- cloud upload queue ---
            MoveCloudSendTimeBack(id, GetCloudSendIntervalSec(*cell));
            // --- end cloud upload queue ---
            std::unique_ptr<UnitRequest>& request = requests[unit];
            if (!request) {
                request = std::make_unique<UnitRequest>();
                request->unit = unit;
                std::lock_guard lock(m_OnlineUnitLock);
                if (m_pOnlineUnits)
                    request->keep = m_pOnlineUnits->ShareUnit(unit);
            }
            request->cellIds.push_back(id);
        }
    }

    std::vector<std::thread> tasks;
    for (auto& [unit, request] : requests) {
        (void)unit;
        try {
            tasks.emplace_back(RunRequest, std::ref(*request));
        } catch (const std::system_error&) {
            RunRequest(*request); // no thread to be had: asked here, in turn
        }
    }

    const int total = int(requests.size());
    int finished = 0;
    if (total > 0) {
        const uint64_t start = CurrentTick();
        while (CurrentTick() - start <= 4999) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = 0;
            for (const auto& [unit, request] : requests) {
                (void)unit;
                finished += request->finished.load() ? 1 : 0;
            }
            if (finished == total)
                break;
        }
    }
    LogMessage(FormatString(QStringLiteral("MeasureNow ended(%d/%d)"), finished, total));
    m_LastMeasureNowEnd.store(CurrentTick());

    for (std::thread& t : tasks)
        t.join();
}
