// The OPC DA unit at work: connection and cells, the collection and current-values loops, the
// item list for the dialogs and the diagnostic log.
#include "online/opcda/OpcDaUnit.h"

#include "core/FileUtils.h"
#include "core/ParallelFor.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "core/ProgramLog.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/TickSource.h"
#include "core/texts/StrOnline.h"
#include "database/CellMeasureNow.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "online/opcda/OpcDaCell.h"
#include "online/opcda/OpcDaWatchdog.h"
#include "platform/CodePage.h"
#include "platform/FdIo.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

namespace {

// The system time as UTC FILETIME ticks.
uint64_t UtcNowTicks() {
    using namespace std::chrono;
    constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
    // Nanoseconds divided by 100 are ticks: one second after the Unix epoch gives
    // 116444736010000000.
    return uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 +
                    kUnixEpochTicks);
}

// Gives an empty text for a null cell, so the log calls need no check of their own.
QString PathOf(CDataCell* cell) {
    return cell ? GetTreeItemPath(cell, true) : QString();
}

} // namespace

// --- Connection ---

bool COpcDA_Unit::Connect() {
    // The whole connection under the unit lock: two loops that find the unit disconnected at
    // once connect one after the other, and no cell is made on a half-made connection.
    std::lock_guard unitLock(UnitLock);
    m_LastError.clear();
    QString text;
    // The qualifier is needed because this class's own Connect hides the base one. The message is
    // kept in m_LastError, which the current-values loop and the item search show after a failure.
    const bool connected =
        DACOMM::Connect(GetName(), GetNetId(), m_pTypeParams ? m_pTypeParams->Instance : QString(), text);
    m_LastError = text;
    if (!connected)
        return false;
    std::vector<CDataCell*> dataCells;
    if (!GetAssignedCells(dataCells))
        return false;

    const int timeout = GetWatchdogTimeout();
    // The watchdog cell is made for the DAZ 6000 type with a positive timeout. Otherwise the
    // message prints both type and timeout, which shows the condition that did not hold.
    if (GetUnitType() == OnlineUnitType::Daz6000OpcDa && timeout > 0) {
        LogUnitMessage(this, QStringLiteral("WD : Enabled : tout %d sec"), timeout);
        auto* watchdog = new COpcDa_WDCell(this);
        watchdog->BindLeafs();
        if (watchdog->PrepareLines()) {
            AppendCell(watchdog);
        } else {
            LogUnitMessage(this, QStringLiteral("WD !!! is not available !!!!"));
            // The watchdog was not appended to the list, so it still belongs to this method.
            delete watchdog;
        }
    } else {
        LogUnitMessage(this, QStringLiteral("WD : not enabled (%d, %d)"), GetUnitType(), timeout);
    }

    for (CDataCell* dataCell : dataCells) {
        if (!dataCell || !dataCell->GetEnableInOnline())
            continue;
        COpcDaCell* cell = CreateOpcDaCell(this, dataCell);
        if (!cell)
            continue;
        // Unlike the watchdog, a data cell whose lines cannot be prepared is only reported; it
        // still joins the list.
        if (!cell->PrepareLines())
            LogUnitMessage(this, QStringLiteral("%s is not available"), PathOf(dataCell));
        cell->AsQueueCell()->LoadThresholds();
        AppendCell(cell->AsQueueCell());
    }
    RestoreQueuedValues();
    LogUnitMessage(this, QStringLiteral("%d cells prepared"), int(Cells.size()));
    // A second pass, because by now the list is complete and binding does not depend on the order
    // in which the cells were created.
    for (ODQ_Cell* cell : Cells)
        cell->BindControlCell();
    // Taken at the very end, so the time spent connecting does not count towards InitDelaySec.
    m_ConnectTick.store(GetTickCountMs());
    LogUnitMessage(this, QStringLiteral("Unit is connected ..."));
    return true;
}

// Both loops also call this on a lost connection before they connect again. Connect only appends
// cells, so without DeleteCells here the old ones would stay beside the new.
bool COpcDA_Unit::Disconnect() {
    std::lock_guard unitLock(UnitLock);
    LogUnitMessage(this, QStringLiteral("Disconnect RQ"));
    DACOMM::Disconnect(0);
    DeleteCells();
    LogUnitMessage(this, QStringLiteral("Disconnected"));
    return true;
}

bool COpcDA_Unit::ErrorDisconnect() {
    std::lock_guard unitLock(UnitLock);
    LogUnitMessage(this, QStringLiteral("Err Disconnect RQ"));
    // With the default setting the pause is 7 ms. The unit lock is held throughout, so the other
    // loop cannot reconnect in between.
    DACOMM::Disconnect(m_Settings.ErrDisconnectToutSec);
    DeleteCells();
    LogUnitMessage(this, QStringLiteral("Disconnected"));
    return true;
}

bool COpcDA_Unit::ReadAllLeafs(QString& text) {
    // RunCollection and CurrentValuesLoop already hold this lock when they call, so UnitLock has
    // to allow repeated locking by one thread.
    std::lock_guard unitLock(UnitLock);
    // Done before the read, so that the new-value marks looked at below come from this read.
    ResetNewFlags();
    if (!ReadLeafs(text))
        return false;
    for (ODQ_Cell* queueCell : Cells) {
        auto* cell = dynamic_cast<COpcDaCell*>(queueCell);
        if (!cell)
            continue;
        for (const QString& name : cell->GetLeafNames()) {
            DALeaf* leaf = nullptr;
            if (GetLeaf(name, leaf) && leaf && leaf->newValue) {
                cell->SetNewData(true);
                // One new leaf is enough: if the second of three has a new value, the third is not
                // looked up.
                break;
            }
        }
    }
    return true;
}

// --- Collection ---

void COpcDA_Unit::RunCollection() {
    LogUnitMessage(this, QStringLiteral("Collecting data..."));
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetPrepared();
    double lastPoll = 0;
    std::atomic<uint32_t> lastTypecastReport{0};
    while (StopFlag().load() == 0) {
        // The sleep sets the grain of the polling: an interval of 250 ms gives a poll about every
        // 300 ms. It also bounds how long a stop request goes unnoticed while no poll is running.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double now = GetLocalTimeMs();
        // The absolute difference matters when the local clock is set back: a jump of an hour
        // makes a poll due at once instead of holding polls off for that hour.
        if (double(m_Settings.PoolingIntervalmSec) > std::fabs(now - lastPoll))
            continue;
        // Set before the work, so the interval runs from the start of one poll to the start of the
        // next.
        lastPoll = now;
        if (!IsConnected()) {
            Disconnect();
            if (!Connect()) {
                LogUnitMessage(this, QStringLiteral("Collect thread - unit is not connected"));
                WaitForStop(10000);
                continue;
            }
        }
        // The list stays as it is from the read to the end of the poll.
        std::lock_guard unitLock(UnitLock);
        QString text;
        if (!ReadAllLeafs(text)) {
            LogUnitMessage(this, QStringLiteral("Collect thread - Read leafs failed - disconnecting?? - %s"),
                           text);
            ErrorDisconnect();
            continue;
        }
        // The leaves are read during the delay too, so a broken connection is noticed, but no cell
        // is evaluated. After a connect at tick 50000 with a delay of 10, tick 59999 still counts
        // as 9 seconds and 60000 ends the wait. A negative setting is raised to 0, as the unsigned
        // cast would turn it into a huge delay.
        if ((GetTickCountMs() - m_ConnectTick.load()) / 1000 < uint64_t(std::max(0, m_Settings.InitDelaySec)))
            continue;
        // Taken once, so every cell stamped with the poll time in this round gets the same one.
        const uint64_t pollTime = UtcNowTicks();
        const std::vector<ODQ_Cell*> cells = Cells;
        // This thread holds UnitLock while the tasks run, so CollectCellValue must not take it or
        // it could wait forever. The lambda refers to locals of this pass and therefore relies on
        // ParallelFor returning after the last task.
        ParallelFor(qsizetype(cells.size()),
                    [&](qsizetype i) { CollectCellValue(cells[size_t(i)], pollTime, lastTypecastReport); });
        if (IsQueueOverLimit()) {
            LogUnitMessage(this, QStringLiteral("Reached mem limit(%d)(%d) reducing queue sizes"),
                           m_Settings.QueueLimitMB, GetQueuedBytes());
            for (ODQ_Cell* cell : cells)
                cell->ReduceQueue();
            LogUnitMessage(this, QStringLiteral("Reduced to(%d)"), GetQueuedBytes());
        }
    }
    LogUnitMessage(this, QStringLiteral("Collecting data End..."));
}

void COpcDA_Unit::CollectCellValue(ODQ_Cell* queueCell, uint64_t pollTime,
                                   std::atomic<uint32_t>& lastReport) {
    // Lets the remaining tasks of a poll end quickly once a stop is requested.
    if (StopFlag().load() != 0)
        return;
    auto* cell = dynamic_cast<COpcDaCell*>(queueCell);
    if (!cell) {
        const uint32_t tick = uint32_t(GetTickCountMs());
        // The unsigned 32-bit difference stays right when the tick wraps: 1000 after 4294966296
        // gives 2000. The shared atomic holds the message to about one in five seconds across the
        // tasks.
        if (uint32_t(tick - lastReport.load()) > 5000) {
            LogUnitMessage(this, QStringLiteral("Collect thread - err typecast"));
            lastReport.store(tick);
        }
        return;
    }
    if (!cell->HasNewData())
        return;
    // Cleared before decoding, so a value that cannot be decoded is not tried again until a leaf
    // brings a new one.
    cell->SetNewData(false);
    QString reason;
    if (!cell->Decode(reason))
        return;
    // Has to stand between Decode and EvaluateCurrent, so that the evaluation already sees the
    // poll time. With any other setting the time stays as Decode left it.
    if (m_Settings.TimeFromOPC == 0)
        queueCell->SetCurrentTime(pollTime);
    queueCell->EvaluateCurrent();
}

// --- Current values ---

void COpcDA_Unit::MarkCells(const std::vector<CDataCell*>& cells, int32_t state, const QString& text) {
    I_Db* db = GetDatabase();
    if (!db)
        return;
    for (CDataCell* cell : cells)
        db->SetCellMeasureNowState(cell, state, text, cell->GetUnit());
}

void COpcDA_Unit::CurrentValuesLoop() {
    // Read once, so a changed log setting takes effect when the loop is next started.
    const bool logDetail = g_UserGlobalSettings.IsLogDa() != 0;
    if (!IsEnabled() || !GetCurrentValuesAvailable())
        return;
    I_Db* db = GetDatabase();
    std::vector<CDataCell*> listed; // only data cells: no queue cell outlives a disconnection
    bool firstCycle = true;
    for (;;) {
        if (WaitForCurrentValuesStop(uint32_t(std::max(0, g_UserGlobalSettings.GetOnlineRefreshMsec()))))
            break;
        if (!IsConnected()) {
            Disconnect();
            if (!Connect()) {
                if (logDetail)
                    WriteLog(QStringLiteral("Unit %s is not connected"), GetSourceText());
                // These are the cells of the last cycle, still usable because data cells outlive
                // the connection. Clearing the list afterwards means repeated failed attempts do
                // not mark them again; before the first successful connect it is empty and nothing
                // is marked.
                MarkCells(listed, 1, m_LastError.isEmpty() ? QStringLiteral("?") : m_LastError);
                listed.clear();
                continue;
            }
        }
        // Held to the end of the cycle, because the pointers gathered below die when another
        // thread disconnects and DeleteCells runs.
        std::lock_guard unitLock(UnitLock);
        std::vector<COpcDaCell*> cells;
        listed.clear();
        for (ODQ_Cell* queueCell : Cells) {
            // Cells also holds queue cells of other kinds, such as the watchdog; those that fail
            // the cast or have none of the four kinds get no current value.
            auto* cell = dynamic_cast<COpcDaCell*>(queueCell);
            if (cell &&
                (cell->IsStaticKind() || cell->IsOrbitKind() || cell->IsOrderKind() || cell->IsTimeKind())) {
                cells.push_back(cell);
                listed.push_back(queueCell->GetDataCell());
            }
        }
        if (logDetail && firstCycle) {
            WriteLog(QStringLiteral("Unit %s all cell list : (%d)"), GetSourceText(), int(cells.size()));
            for (COpcDaCell* cell : cells) {
                WriteLogText(PathOf(cell->AsQueueCell()->GetDataCell()));
                for (const QString& name : cell->GetLeafNames())
                    WriteLog(QStringLiteral("Leaf : %s"), name);
            }
            firstCycle = false;
        }
        // Here the delay is checked before the read, unlike in RunCollection, so no leaf is read
        // for the display while it lasts.
        if ((GetTickCountMs() - m_ConnectTick.load()) / 1000 <
            uint64_t(std::max(0, m_Settings.InitDelaySec))) {
            MarkCells(listed, 2, QString());
            continue;
        }
        QString text;
        if (!ReadAllLeafs(text)) {
            WriteLog(QStringLiteral("Unit %s cant read leafs ? %s"), GetSourceText(), text);
            MarkCells(listed, 1, QString());
            // Deletes the queue cells that the local list points to, so the cycle must end here.
            // The data cells were marked before that, with the list still filled.
            ErrorDisconnect();
            listed.clear();
            continue;
        }
        QString reason;
        for (COpcDaCell* cell : cells) {
            CDataCell* dataCell = cell->AsQueueCell()->GetDataCell();
            if (!dataCell || !db)
                continue;
            const QString path = PathOf(dataCell);
            if (!cell->Decode(reason)) {
                if (logDetail)
                    WriteLog(QStringLiteral("%s err decoding value ? %s"), path, reason);
                db->SetCellMeasureNowState(dataCell, 2, QString(), dataCell->GetUnit());
            }
            int result = 2;
            if (cell->IsStaticKind()) {
                MeasValue value;
                result = cell->GetStaticValue(value, reason);
                // A server value with an unchanged time is not written again. The record kinds
                // below have no such check and are stored in every cycle that yields one.
                if (result == 0 && IsStoredValueOlder(dataCell, value))
                    db->SetCellMeasureNowValue(dataCell, 5, value, dataCell->GetUnit());
            } else if (cell->IsTimeKind() || cell->IsOrbitKind() || cell->IsOrderKind()) {
                DynRecordHeader header{};
                const uint8_t* data = nullptr;
                int itemSize = 0;
                if (cell->IsTimeKind()) {
                    result = cell->GetTimeRecord(header, data, reason);
                    // The size of one item in bytes, multiplied by the header's item count for the
                    // stored length: 400 items take 2000 bytes here, 3600 for an orbit and 8400
                    // for an order record.
                    itemSize = 5;
                } else if (cell->IsOrbitKind()) {
                    result = cell->GetOrbitRecord(header, data, reason);
                    itemSize = 9;
                } else {
                    result = cell->GetOrderRecord(header, data, reason);
                    itemSize = 21;
                }
                if (result == 0)
                    db->SetCellMeasureNowRecord(dataCell, 5, header, dataCell->GetUnit(), data,
                                                header.ItemCount * itemSize);
            } else {
                reason = QStringLiteral("Undefined DA Type");
            }
            if (result != 0) {
                if (logDetail)
                    WriteLog(QStringLiteral("%s err reading value %s"), path, reason);
                db->SetCellMeasureNowState(dataCell, 2, reason, dataCell->GetUnit());
            }
        }
    }
    // A stop breaks out at the top of the loop, so the list is the one left by the last cycle.
    MarkCells(listed, 0, QString());
    Disconnect();
}

bool COpcDA_Unit::IsStoredValueOlder(CDataCell* cell, const MeasValue& value) {
    MeasValue stored{};
    int32_t state = 0;
    double stateTimeMs = 0;
    // Without a stored value anything is newer.
    if (!RequestCellMeasureNow(GetDatabase(), cell, state, stored, stateTimeMs) || state != 5)
        return true;
    // Equal times give false. State 5 is the one CurrentValuesLoop stores with a value, so after a
    // cell was marked with another state the next good value is written even if its time did not
    // change.
    return CompareFileTimes(stored.time, value.time) < 0;
}

// --- The server's items ---

bool COpcDA_Unit::FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) {
    items.clear();
    std::regex expression;
    // Compiled before the lock and the connection, so a faulty pattern costs neither.
    if (!CompileItemPattern(pattern, expression, error))
        return false;
    // The unit's current-values thread connects and disconnects the same server: under the
    // unit lock it cannot take the connection away between the connect and the browse, and a
    // connection it holds is used and left to it.
    std::lock_guard unitLock(UnitLock);
    // Must be noted before Connect, after which the unit is connected in either case and a
    // borrowed connection could not be told from one made here.
    const bool ownConnection = !IsConnected();
    if (ownConnection && !Connect()) {
        error = m_LastError;
        return false;
    }
    std::set<QString> available;
    const bool browsed = GetAvailableLeafs(available);
    if (ownConnection)
        Disconnect();
    if (!browsed) {
        error = g_strOnline.Unit_NotConnected;
        return false;
    }
    for (const QString& id : available)
        if (std::regex_match(id.toStdString(), expression))
            items.push_back(id);
    return true;
}

QString COpcDA_Unit::GetSourceText() {
    return GetNetId() + QStringLiteral(" - ") + (m_pTypeParams ? m_pTypeParams->Instance : QString());
}

// --- The diagnostic log ---

QString COpcDA_Unit::GetDiagLogPath() const {
    I_Db* db = GetDatabase();
    // Database "Main" and unit "Pump" give "Main_DA_Pump.log"; without a database the first part
    // is empty.
    const QString name = MakeSafeFileName(
        FormatString(QStringLiteral("%s_DA_%s"), db ? db->GetDisplayName() : QString(), GetName()));
    return GetLogFolder() + QStringLiteral("/") + name + QStringLiteral(".log");
}

void COpcDA_Unit::OpenDiagLog() {
    std::lock_guard lock(m_DiagLock);
    OpenDiagLogLocked();
}

// The caller must hold m_DiagLock. The rollover in WriteDiagLine comes here with the lock taken,
// and a std::mutex cannot be locked twice by one thread, so OpenDiagLog would not do there.
void COpcDA_Unit::OpenDiagLogLocked() {
    if (!IsLogEnabled() || m_DiagLog >= 0)
        return;
    const QString path = GetDiagLogPath();
    CreateFolderPath(GetLogFolder());
    EnsureFileExists(path);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Set before the first line is written, since WriteDiagLine drops everything while the
    // descriptor is negative. O_APPEND continues a log left by an earlier run.
    m_DiagLog = fd;
    WriteDiagLine(QStringLiteral("Diag Log Started"));
}

void COpcDA_Unit::CloseDiagLog() {
    std::lock_guard lock(m_DiagLock);
    if (m_DiagLog >= 0)
        ::close(m_DiagLog);
    m_DiagLog = -1;
}

// Needs m_DiagLock held. Lines are dropped silently while no log is open, so callers need not ask
// first.
void COpcDA_Unit::WriteDiagLine(const QString& line) {
    if (m_DiagLog < 0)
        return;
    SYSTEMTIME st{};
    platform::GetLocalTime(st);
    const QString text =
        FormatString(QStringLiteral("%04d/%02d/%02d-%02d:%02d:%02d(%03d) - "), int(st.wYear), int(st.wMonth),
                     int(st.wDay), int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds)) +
        line + QStringLiteral("\r\n");
    if (!platform::WriteFully(m_DiagLog, WideToCodePage(text, platform::GetAnsiCodePage()))) {
        // A log that cannot be written is given up; the unit goes on.
        ::close(m_DiagLog);
        m_DiagLog = -1;
        return;
    }
    struct stat info {};
    // Checked after the write, so the file may pass the limit by its last line. The default of 500
    // allows 524288000 bytes.
    if (::fstat(m_DiagLog, &info) != 0 ||
        uint64_t(info.st_size) <= (uint64_t(std::max(0, m_Settings.DiagMBMax)) << 20))
        return;
    ::close(m_DiagLog);
    // Without this OpenDiagLogLocked would take the log for open and return at once.
    m_DiagLog = -1;
    const QString path = GetDiagLogPath();
    const QString backup = path + QStringLiteral(".bkp");
    // QFile::rename does not overwrite, so the old backup has to go first. One backup is kept.
    QFile::remove(backup);
    QFile::rename(path, backup);
    OpenDiagLogLocked();
}

void COpcDA_Unit::LogLine(const QString& line) {
    std::lock_guard lock(m_DiagLock);
    WriteDiagLine(line);
}

// --- Destruction ---

void COpcDA_Unit::StopBeforeDestruction() {
    // The variant's destructor and then the base destructor both call this; the second call does
    // nothing.
    if (m_Stopped)
        return;
    m_Stopped = true;
    LogUnitMessage(this, QStringLiteral("Closing Unit"));
    if (IsCollectionThreadRunning()) {
        LogUnitMessage(this, QStringLiteral("Ending Data collection"));
        // UnitLock is not held here: the loops take it themselves, and waiting for them while
        // holding it could block both sides.
        StopCollectionThread();
    }
    StopThreads();
}

COpcDA_Unit::~COpcDA_Unit() {
    StopBeforeDestruction();
    LogUnitMessage(this, QStringLiteral("Disconnecting..."));
    {
        std::lock_guard unitLock(UnitLock);
        LogUnitMessage(this, QStringLiteral("Disconnect RQ"));
        // The steps of Disconnect are written out, so the destructor depends on no virtual call
        // for them. The threads have ended by now, and the cells go before the type parameters.
        DACOMM::Disconnect(0);
        DeleteCells();
        LogUnitMessage(this, QStringLiteral("Disconnected"));
    }
    LogUnitMessage(this, QStringLiteral("Disconnected"));
    m_pTypeParams.reset();
    LogUnitMessage(this, QStringLiteral("Mem released"));
    // Closed last, so lines that arrive through LogLine during the disconnection still reach the
    // log.
    CloseDiagLog();
}
