// The data collection of a T516 unit: the unit's queue emptied into the data cells.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/TickSource.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrOnline.h"
#include "database/DbTransaction.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "online/t516/T516QueueExchange.h"
#include "online/t516/T516Records.h"
#include "online/t516/T516Script.h"
#include "online/t516/T516StaticSave.h"
#include "online/t516/T516Unit.h"
#include "online/units/SaveProgress.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

namespace {

constexpr int kPassLimit = 10;
constexpr qsizetype kLargeBlock = 5000000;
constexpr uint64_t kProgressLineMs = 10000;

// The point-state text of a status word; empty for bit 13 alone (no text).
QString StatusText(const CT500ClientMeas& meas, bool& currentTime) {
    const uint32_t s = meas.GetStatus();
    currentTime = false;
    if (s & 0x2Cu)
        return g_strOnline.Err_ICP;
    if (s & 0x80u)
        return g_strOnline.Err_LoSpeed;
    if (s & 0x100u)
        return g_strOnline.Err_HiSpeed;
    if (s & 0x13u)
        return g_strOnline.Err_Overload;
    if (meas.IsMachineNotRunning())
        return g_strOnline.Err_MachineNotRunning;
    if (meas.IsConditionNotMet())
        return g_strOnline.Err_ConditionNotMet;
    if (meas.IsWaitingForTrigger())
        return g_strOnline.Err_WaitingTrig;
    if (meas.IsWaitingForStart())
        return g_strOnline.Err_WaitingStart;
    if (meas.IsControlCellError())
        return g_strOnline.Err_CtrlCellError;
    if (meas.IsInvalidSetup())
        return g_strOnline.Err_InvalidSetup;
    currentTime = true;
    if (meas.IsTimeInvalid())
        return g_strOnline.Err_InvalidTime;
    if (meas.IsSpeedOutOfBounds())
        return g_strOnline.Err_MachineSpeedOutOufBounds;
    if (meas.IsStatusBit13())
        return QString();
    currentTime = false;
    return FormatString(QStringLiteral("Code : 0x%08X"), s);
}

QString ItemName(const char* p) {
    const char* end = static_cast<const char*>(std::memchr(p, 0, kT500NameFieldSize));
    const QByteArray name(p, end ? end - p : qsizetype(kT500NameFieldSize));
    return QString::fromLatin1(name);
}

struct PassCounters {
    int read = 0, dynSaved = 0, dynFailed = 0, invalid = 0, corrupted = 0, icp = 0, decodeFailed = 0;
    int dynRefused = 0; // of dynFailed: by the database
};

} // namespace

bool CT516_Unit::BuildMeasurementIndex(std::map<QString, T516Assignment*>& index) {
    std::lock_guard lock(m_UnitLock);
    index.clear();
    QByteArray script;
    std::vector<UnitReportMessage> report;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> opcNames;
    if (!BuildMeasurementScript(script, report, limits, opcNames))
        return false;
    for (const auto& entry : m_Assignments)
        if (entry)
            index[GetMeasSetupNameW(entry->setup)] = entry.get();
    return true;
}

void T516QueueExchange::Run() {
    // The unit's end is watched only on a thread of its own: on the saver's the unit outlives it.
    const T500ThreadCancel cancel({.flag = stop, .stop = m_ownThread ? &abandoned : nullptr});
    CT500_Client& c = *client;
    if (ack > 0) {
        acked = c.AckQueueData(ack, more);
        if (!acked)
            more = false;
    }
    if (askSize && more)
        sizeKnown = c.GetQueueSize(size);
    if (fetch && more) {
        if (!(askSize && sizeKnown && size == 0)) {
            if (readLogs)
                logsRead = c.ReadLogs(logs);
            fetched = true;
            const uint64_t start = GetTickCountMs();
            if (c.GetQueueData(block, dataTimeoutSec, status, result)) {
                way = 1;
            } else if (status != 6) {
                packetResult = c.GetQueueDataByPacket(block);
                way = packetResult == T500_PACKET_OK ? 2 : 0;
            }
            elapsedMs = GetTickCountMs() - start;
        }
    }
    {
        std::lock_guard held(m_lock);
        m_done = true;
    }
    m_ended.notify_all();
}

void T516QueueExchange::Start(const std::shared_ptr<T516QueueExchange>& exchange, int waitMs) {
    if (waitMs >= 0) {
        try {
            exchange->m_ownThread = true;
            std::thread([exchange] { exchange->Run(); }).detach();
            return;
        } catch (const std::system_error&) {
            exchange->m_ownThread = false;
            // No thread to be had: the exchange runs on the saver's, as without a bound.
        }
    }
    exchange->Run();
}

bool T516QueueExchange::Wait(int ms) {
    std::unique_lock held(m_lock);
    return m_ended.wait_for(held, std::chrono::milliseconds(std::max(ms, 0)), [this] { return m_done; });
}

bool CT516_Unit::SaveData(const std::atomic<int>* stopFlag, AlarmNotifier* notices) {
    I_Db* db = GetDatabase();
    if (!db)
        return false;
    std::lock_guard lock(m_UnitLock);
    m_SaveExchangeLeft = false;
    // A lock held elsewhere is waited for once a call, not once a record (the caller's round may
    // hold the bound already).
    const SaveWaitBound lockWait(db);
    // Stopped before anything was asked: the items stay in the unit, as after a stop before the
    // first pass.
    if (stopFlag && stopFlag->load() != 0)
        return true;
    // The caller's stop ends the waits for the unit too, not only the item loop: the connect's here
    // as well. With a bound of the caller's the exchanges run on a thread of their own, and connect
    // there.
    std::optional<T500ThreadCancel> cancel;
    if (stopFlag)
        cancel.emplace(T500Cancel{.flag = stopFlag});
    const int waitMs = GetSaveExchangeWait();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    if (!m_pQueueExchange) {
        if (waitMs < 0)
            EnsureClient();
        else
            CreateClient();
        if (!m_pClient)
            return false;
    }
    const QString unitName = GetName();
    auto log = [db](const QString& format, const auto&... args) { ReportToDbSink(db, format, args...); };
    auto stopped = [stopFlag] { return stopFlag && stopFlag->load() != 0; };

    std::map<QString, T516Assignment*> index;
    bool indexBuilt = false;
    const bool saveIcp = g_UserGlobalSettings.IsSaveIcpValues();
    const bool copyLogs = g_UserGlobalSettings.IsLogTrexo();
    const int timeoutSec = g_UserGlobalSettings.GetOnlineGetDataTimeoutSec();
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    SeverityTracker tracker;

    bool askSize = true;
    bool sizeKnown = false;
    int32_t owed = 0; // items of the last pass, acknowledged with the next exchange
    bool more = true;
    int passes = 0;
    qsizetype lastBlock = 0;
    double total = 0;
    double processed = 0;
    for (;;) {
        const bool another = !stopped() && more && (passes < kPassLimit || lastBlock < kLargeBlock);
        if (!another && owed == 0)
            break;
        // An exchange left to run by an earlier call comes first: it may hold its acknowledgement.
        std::shared_ptr<T516QueueExchange> exchange = std::move(m_pQueueExchange);
        const bool earlier = exchange != nullptr;
        if (!earlier) {
            if (!m_pClient)
                break;
            exchange = std::make_shared<T516QueueExchange>();
            exchange->client = m_pClient;
            exchange->ack = owed;
            exchange->askSize = askSize && another;
            // The first block is asked once the index is there to match its items with.
            exchange->fetch = another && indexBuilt;
            exchange->readLogs = copyLogs && exchange->fetch;
            exchange->dataTimeoutSec = timeoutSec;
            exchange->stop = stopFlag;
            T516QueueExchange::Start(exchange, waitMs);
        }
        owed = 0;
        // An earlier one is not waited for again: the unit has had its time. The exchanges of one
        // call share the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!exchange->Wait(earlier ? 0 : int(std::max<int64_t>(0, left.count())))) {
            m_pQueueExchange = std::move(exchange);
            m_SaveExchangeLeft = true;
            if (!earlier)
                log(QStringLiteral(
                        "%s - the exchange with the unit has not ended within %d ms - left to run"),
                    unitName, waitMs);
            SetSaveProgressText(this, QString());
            return true;
        }
        const T516QueueExchange& x = *exchange;
        if (x.ack > 0) {
            log(QStringLiteral("AckQueueData - %d %d %d"), x.acked ? 1 : 0, int(x.ack), x.more ? 1 : 0);
            more = x.acked && x.more;
            if (more)
                CommitAndRestartTransaction(db);
        }
        if (x.askSize) {
            askSize = false;
            sizeKnown = x.sizeKnown;
            total = double(x.size);
            if (sizeKnown && x.size == 0) {
                log(QStringLiteral("%s Queuesize=0"), unitName);
                return true;
            }
        }
        if (!indexBuilt && (x.askSize || x.fetched)) {
            if (!m_Assignments.empty()) {
                for (const auto& entry : m_Assignments)
                    if (entry)
                        index[GetMeasSetupNameW(entry->setup)] = entry.get();
                indexBuilt = true;
            } else {
                indexBuilt = BuildMeasurementIndex(index);
            }
            // Without a script there is nothing to match the items with; they stay in the unit.
            if (!indexBuilt) {
                log(QStringLiteral("Data kept"));
                return false;
            }
        }
        if (!x.fetched) {
            // The size alone was asked: the block comes with the next exchange. An earlier call's
            // exchange that carried only its acknowledgement: this call asks the unit itself.
            if ((x.askSize && x.ack == 0 && more) || (earlier && !x.askSize && more))
                continue;
            break;
        }

        ++passes;
        PassCounters n;
        SeverityWrites severities;
        StaticValueBatch batch(this, &severities);
        // A pass the database refuses is undone back to its savepoint, so that its next try stores
        // each item once. Outside a transaction each write is in the file when it returns.
        std::optional<CDbTransaction> passScope;
        if (db->IsInTransaction())
            passScope.emplace(db);
        // A lost connection ends the transaction, and the server drops what the pass wrote.
        const bool passInTransaction = passScope.has_value();
        const auto transactionGone = [&] { return passInTransaction && !db->IsInTransaction(); };
        // The cells give back the levels the pass gave them once nothing of it stays: undone to
        // its savepoint, or gone with the whole transaction.
        const auto undoPass = [&] {
            if (passScope && (passScope->Rollback() || transactionGone()))
                severities.Undo();
            passScope.reset();
        };

        if (x.readLogs) {
            log(QStringLiteral("Reading logs"));
            if (x.logsRead) {
                log(QStringLiteral("Read %d logs"), int(x.logs.size()));
                WriteUnitLog(x.logs.join());
            } else
                log(QStringLiteral("Err reading logs"));
        }

        more = false;
        const QByteArray& block = x.block;
        if (x.way == 1) {
            log(QStringLiteral("%s - GetQueueData1 - %d sz : %d TO:%d ms"), unitName, x.status,
                int(block.size()), int(x.elapsedMs));
        } else if (x.status == 6) {
            log(QStringLiteral("%s - GetQueueData ME not running yet"), unitName);
            return true;
        } else if (x.way == 2) {
            log(QStringLiteral("%s - GetQueueData2 - %d sz : %d TO:%d ms"), unitName, x.packetResult,
                int(block.size()), int(x.elapsedMs));
        } else {
            log(QStringLiteral("%s - GetQueueData err - 1-%d,%d 2-%d TO:%d ms"), unitName, x.status, x.result,
                x.packetResult, int(x.elapsedMs));
            return false;
        }
        const qsizetype size = block.size();
        if (!sizeKnown) {
            processed = 0;
            total = double(size);
        }
        total = std::max(total, processed + double(size));
        lastBlock = size;

        const char* data = block.constData();
        const uint64_t loopStart = GetTickCountMs();
        uint64_t lastLine = loopStart;
        int64_t shownHundredths = -1;
        qsizetype o = 0;
        // A first item that cannot be read would come back at the head of every later block: it
        // is counted as read, so that its acknowledgement drops it, and the next block follows.
        const auto skipIfFirst = [&] {
            if (o != 0)
                return;
            ++n.read;
            log(QStringLiteral("Error: the first item of a queue block of %d bytes is malformed and skipped"),
                int(size));
        };
        while (o < size) {
            if (stopped()) {
                log(QStringLiteral("Saving interrupted..."));
                return false;
            }
            const uint64_t now = GetTickCountMs();
            if (now - lastLine > kProgressLineMs) {
                lastLine = now;
                log(QStringLiteral("Processed %d values, Size : %d of %d bytes"), n.read, int(o), int(size));
            }
            if (size - o < 4) {
                log(QStringLiteral("QueueDataErr - BS:%d, DS:%d "), int(o), int(size));
                skipIfFirst();
                break;
            }
            const int32_t length = qFromLittleEndian<int32_t>(data + o);
            const int64_t itemSize = int64_t(length) + 4;
            if (length < 0 || o + itemSize > size) {
                log(QStringLiteral("QueueDataErr2 - BSt%d, BSz:%d, DS:%d "), int(o), int(itemSize),
                    int(size));
                skipIfFirst();
                break;
            }
            const qsizetype next = o + qsizetype(itemSize);
            processed += double(itemSize);
            // The text shows hundredths of a percent: it is made again only when they change.
            const double percent = processed * 100.0 / total;
            if (int64_t(percent * 100.0) != shownHundredths) {
                shownHundredths = int64_t(percent * 100.0);
                SetSaveProgressText(this, FormatString(QStringLiteral("dyn %2.2f%%"), percent));
            }
            if (size - o - 4 < qsizetype(kT500NameFieldSize)) {
                log(QStringLiteral("QueueDataErr3 - BSt:%d, BSz:%d, BP:%d, DS:%d "), int(next), int(itemSize),
                    int(o + 4), int(size));
                skipIfFirst();
                break;
            }
            ++n.read;
            const QString name = ItemName(data + o + 4);
            const qsizetype itemStart = o;
            o = next;
            auto found = index.find(name);
            if (found == index.end() || !found->second || !found->second->meas) {
                log(QStringLiteral("QueueDataErr4 - unknown measurement %s "), name);
                continue;
            }
            T516Assignment& entry = *found->second;
            CT500ClientMeas& meas = *entry.meas;
            const qsizetype resultStart = itemStart + 132;
            if (next - resultStart < 0 ||
                !meas.SetValueBlob(QByteArrayView(data + resultStart, next - resultStart))) {
                log(QStringLiteral("QueueDataErr5 -  %s BSt:%d, BSz:%d, BP:%d, DS:%d "), name, int(next),
                    int(itemSize), int(resultStart), int(size));
                continue;
            }
            CDataCell* cell = entry.valueCell;
            if (!cell) {
                ++n.decodeFailed;
                continue;
            }
            if (meas.HasStatus() || meas.IsTimeInvalid()) {
                if (!meas.IsStatusBit13()) {
                    bool currentTime = false;
                    const QString text = StatusText(meas, currentTime);
                    if (!text.isEmpty())
                        AddPointState(cell,
                                      currentTime ? GetLocalFileTime()
                                                  : platform::FileTimeToTicks(meas.GetMeasTime()),
                                      text);
                }
                const uint32_t s = meas.GetStatus();
                if (saveIcp && s != 0 && (s & ~0x2Cu) == 0) {
                    ++n.icp;
                } else {
                    ++n.corrupted;
                    continue;
                }
            }
            if (!meas.IsValid()) {
                ++n.invalid;
                continue;
            }
            T516Scaling scaling;
            k220::PhysicalUnit from{};
            const k220::PhysicalUnit to = cell->GetUnit();
            double factor = 1, offset = 0;
            if (meas.GetSetupUnit(from) && k220::GetUnitQuantity(from) == k220::GetUnitQuantity(to) &&
                k220::GetUnitConversion(from, to, factor, offset))
                scaling = {factor, offset};
            int changed = 0;
            if (!cell->RefreshIfModifiedInDb(changed, 0))
                return false;
            if (changed) {
                const SeverityRec level = FindSeverityOrFresh(db, cell->GetSeverityId());
                log(QStringLiteral("%s was modified/reload - (%d/%d/%s)"), GetTreeItemPath(cell, true),
                    level.Id, level.Severity, level.Name);
            }
            switch (SaveT516Record(*this, meas, cell, scaling, batch, tracker, levels)) {
            case T516RecordResult::DynSaved:
                ++n.dynSaved;
                break;
            case T516RecordResult::DynFailed:
                ++n.dynFailed;
                break;
            case T516RecordResult::DynRefused:
                ++n.dynFailed;
                ++n.dynRefused;
                break;
            case T516RecordResult::NoData:
                ++n.decodeFailed;
                break;
            default:
                break;
            }
            // The items after it would meet the same lock.
            if (lockWait.HeldOut())
                break;
        }

        int statSaved = 0, statFailed = 0, exported = 0;
        if (!lockWait.HeldOut())
            batch.Save(statSaved, statFailed, exported, notices);
        // Nothing of the pass is stored nor acknowledged: the unit keeps it for the next
        // transfer, which a lock held elsewhere does not count as a refused one.
        if (lockWait.HeldOut()) {
            undoPass();
            log(QStringLiteral("Data kept: another workstation is using the data"));
            SetSaveProgressText(this, QString());
            return false;
        }
        tracker.Apply(notices, &severities);
        SavePointStateNotes();
        const std::pair<const char*, int> lines[] = {
            {"Saved %d dyn values", n.dynSaved},        {"ErrSaving %d dyn values", n.dynFailed},
            {"Saved %d static values", statSaved},      {"Exported %d static values", exported},
            {"ErrSaving %d static values", statFailed}, {"Corrupted %d values", n.corrupted},
            {"Invalid %d values", n.invalid},           {"ICP vals : %d", n.icp},
            {"ErrDecoded vals : %d", n.decodeFailed},
        };
        for (const auto& [format, count] : lines)
            if (count > 0)
                log(QString::fromLatin1(format), count);
        const int refused = n.dynRefused + statFailed;
        if (refused == 0) {
            m_FailedTransfers = 0;
        } else if (++m_FailedTransfers < kSaveAttempts) {
            // Not acknowledged: the unit keeps the pass for the next transfer.
            undoPass();
            log(QStringLiteral("Data kept"));
            SetSaveProgressText(this, QString());
            return false;
        } else {
            m_FailedTransfers = 0;
            log(QStringLiteral("Error: %d values not saved in %d transfers are given up"), refused,
                int(kSaveAttempts));
        }
        passScope.reset();
        if (db->IsReadableExportOn()) {
            int rows = 0;
            if (db->CountReadableValues(rows))
                log(QStringLiteral("Values in stat export table -  %d "), rows);
            else
                log(QStringLiteral("Err reading count from export table"));
        }
        if (db->IsReady()) {
            if (n.read > 0) {
                // What the unit drops must already be in the file: a failed commit keeps the
                // pass in the unit for a later call.
                if (!CommitAndRestartTransaction(db)) {
                    severities.Undo();
                    log(QStringLiteral("Data kept"));
                    SetSaveProgressText(this, QString());
                    return false;
                }
                // Acknowledged with the next exchange, which asks for more once the unit says so.
                owed = n.read;
                more = true;
            }
        } else {
            if (transactionGone())
                severities.Undo();
            log(QStringLiteral("Data kept"));
        }
    }
    SetSaveProgressText(this, QString());
    return true;
}
