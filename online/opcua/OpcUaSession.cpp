/*
 * Opens, watches, reads and closes the unit's one session, with all client calls made under
 * ClientLock. OpenSession builds a client for the endpoint GetNetIdText picks, connects it and
 * creates a subscription. CheckSession runs that client until the session is active or gives it up
 * through Disconnect. ReadAll then copies the server's values into the variables the cell readers
 * name. A failed open or check raises m_ConnectionErrorCount, which also steers the choice of the
 * next endpoint.
 */
#include "online/opcua/OpcUaUnit.h"

#include "core/TickSource.h"
#include "online/opcua/OpcUaClientCert.h"
#include "online/units/OdqCell.h"

#include <algorithm>
#include <thread>

namespace {

// The connect states in which the session may still come up by itself.
bool MayStillActivate(ua::StatusCode s) {
    // Good must be in the list: CheckSession starts from it, before it has asked the client for a
    // status. A code outside the list, such as BadUserAccessDenied, ends the wait at once instead
    // of running into the timeout.
    switch (s) {
    case ua::status::Good:
    case ua::status::BadConnectionRejected:
    case ua::status::BadDisconnect:
    case ua::status::BadConnectionClosed:
    case ua::status::BadSessionClosed:
    case ua::status::BadSessionIdInvalid:
    case ua::status::BadSessionNotActivated:
        return true;
    default:
        return false;
    }
}

} // namespace

bool COPCUA_Unit::OpenSession() {
    std::lock_guard client(ClientLock);
    // The old client goes before anything can fail, so an early return never leaves a session with
    // outdated settings behind.
    m_pClient.reset();
    m_HaveClient.store(false);
    if (Anonymous == 0 && IsPasswordOfAnotherKey()) {
        // An empty password in place of the unread one would only be refused by the server.
        RefuseLoginOfOtherKey();
        m_ConnectStatus.store(ua::status::BadUserAccessDenied);
        // Counted like a failed connect, so with a backup endpoint set the next attempt goes to
        // the other address.
        m_ConnectionErrorCount.fetch_add(1);
        return false;
    }

    ua::ClientConfig config;
    if (ReadClientCertificate(GetUaFolder(), config.certificate, config.privateKey))
        LogUnitMessage(this, QStringLiteral("Using certificates"));
    else
        LogUnitMessage(this, QStringLiteral("Certificate was not found"));
    config.uaFolder = GetUaFolder();
    config.timeoutMs = Settings.timeout;
    config.secureChannelLifetimeMs = Settings.secureChannelLifeTime;
    config.applicationUri = "urn:quelm:orvex";
    config.name = GetName();
    // The callback holds a bare this; that works because the unit owns the client and drops it in
    // CloseSession at the latest. The line goes in as an argument of "%s", so percent signs in it
    // are not taken as formats.
    config.log = [this](const QString& line) { LogUnitMessage(this, QStringLiteral("%s"), line); };
    m_pClient = std::make_unique<ua::UaClient>(std::move(config));
    m_HaveClient.store(true);

    m_ConnectStatus.store(ua::status::Good);
    const QString endpoint = GetNetIdText();
    // OPC UA strings are UTF-8.
    const QByteArray url = endpoint.toUtf8();
    const ua::StatusCode status = Anonymous != 0
                                      ? m_pClient->Connect(url)
                                      : m_pClient->ConnectUsername(url, User.toUtf8(), Password.toUtf8());
    m_ConnectStatus.store(status);
    if (status != ua::status::Good) {
        LogUnitMessage(this, QStringLiteral("Error while connecting %x"), status);
        m_pClient.reset();
        m_HaveClient.store(false);
        m_ConnectionErrorCount.fetch_add(1);
        return false;
    }
    LogUnitMessage(this, QStringLiteral("connected to %s"), endpoint);
    if (m_SubscriptionId != 0) {
        m_pClient->DeleteSubscription(m_SubscriptionId);
        m_SubscriptionId = 0;
    }

    ua::SubscriptionParameters p;
    p.publishingInterval = Settings.requestedPublishingInterval;
    p.lifetimeCount = Settings.requestedLifetimeCount;
    p.maxKeepAliveCount = Settings.requestedMaxKeepAliveCount;
    p.maxNotificationsPerPublish = Settings.maxNotificationsPerPublish;
    p.publishingEnabled = Settings.publishingEnabled != 0;
    p.priority = Settings.priority;
    uint32_t id = 0;
    const ua::StatusCode created = m_pClient->CreateSubscription(p, id);
    if (created != ua::status::Good)
        LogUnitMessage(this, QStringLiteral("Error UA_Client_Subscriptions_create %d"), int32_t(created));
    // The id decides the result: 0 stands for no subscription, here and in CloseSession.
    m_SubscriptionId = id;
    if (m_SubscriptionId != 0) {
        LogUnitMessage(this, QStringLiteral("Created subscription %d"), int32_t(m_SubscriptionId));
        return true;
    }
    LogUnitMessage(this, QStringLiteral("Error creating OPC subscription %d"), int32_t(m_SubscriptionId));
    return false;
}

// Can be called repeatedly, also without a session. The subscription goes first, since deleting it
// needs the client.
bool COPCUA_Unit::CloseSession() {
    std::lock_guard client(ClientLock);
    if (m_SubscriptionId != 0 && m_pClient)
        m_pClient->DeleteSubscription(m_SubscriptionId);
    m_SubscriptionId = 0;
    m_pClient.reset();
    m_HaveClient.store(false);
    return true;
}

// Waits for an open channel and an activated session, with ClientLock held throughout, so other
// threads' client work queues behind it. The caller must not hold ClientLock itself: the lock is
// recursive, and the unlock before Disconnect would then not free it.
bool COPCUA_Unit::CheckSession() {
    std::unique_lock client(ClientLock);
    if (!m_pClient)
        return false;
    const uint32_t start = uint32_t(GetTickCountMs());
    int channelState = 0, sessionState = 0;
    ua::StatusCode connectStatus = ua::status::Good;
    uint32_t elapsed = 0;
    for (;;) {
        // Unsigned 32-bit subtraction survives a wrap of the counter: start 0xFFFFFFF0 and now
        // 0x10 give 32 ms. A total timeout of 0 ends the loop before the first poll.
        elapsed = uint32_t(GetTickCountMs()) - start;
        if (elapsed >= Settings.TotalIterateTimeoutMs)
            break;
        if (m_CurrentValuesStopFlag.load() != 0) {
            LogRead(QStringLiteral("Current data end rq"));
            client.unlock();
            Disconnect();
            return false;
        }
        // Unlike the stop above, this one leaves session and queue cells alone, because their
        // unsaved values are still needed.
        if (m_StopFlag.load() != 0) {
            LogRead(QStringLiteral("EndDataCollectionRq"));
            return false;
        }
        if (!MayStillActivate(connectStatus))
            break;
        channelState = int(m_pClient->GetChannelState());
        sessionState = int(m_pClient->GetSessionState());
        connectStatus = m_pClient->GetConnectStatus();
        if (channelState == int(ua::ChannelState::Open) && sessionState == int(ua::SessionState::Activated))
            return true;
        m_pClient->RunOnce(Settings.IterToutMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    LogUnitMessage(this, QStringLiteral("disconnected code : %x, scs : %d, ss : %d, tout: %d"), connectStatus,
                   channelState, sessionState, int32_t(elapsed));
    // Disconnect takes UnitLock and CellListLock, which come before ClientLock in the lock order;
    // keeping the client lock here could deadlock with ReadAll.
    client.unlock();
    Disconnect();
    m_ConnectionErrorCount.fetch_add(1);
    return false;
}

// UnitLock keeps the queue cells and their readers alive while their variables are filled. On an
// error the earlier batches are already stored, so callers decode only after Good.
ua::StatusCode COPCUA_Unit::ReadAll() {
    std::lock_guard unitLock(UnitLock);
    std::lock_guard client(ClientLock);
    if (!IsConnected() || !m_pClient) {
        LogRead(QStringLiteral("No connected..."));
        return ua::status::BadServerNotConnected;
    }
    std::vector<COPCUA_Node_Variable*> list;
    {
        std::vector<COPCUA_Node_Variable*> cellList;
        for (ODQ_Cell* cell : Cells) {
            auto* reader = dynamic_cast<IOpcUaCellReader*>(cell);
            if (!reader)
                continue;
            // CollectVariables appends, so without this the variables of the previous cell would
            // be listed again.
            cellList.clear();
            reader->CollectVariables(cellList);
            for (COPCUA_Node_Variable* v : cellList)
                if (v)
                    list.push_back(v);
        }
    }
    if (list.empty()) {
        LogRead(QStringLiteral("Nothing to read.."));
        return ua::status::Good;
    }

    std::vector<ua::ReadValueId> items;
    std::vector<ua::DataValue> results;
    int batch = 0;
    for (size_t from = 0; from < list.size();) {
        ++batch;
        // Read afresh for every batch: the collect loop may halve it; 0 would read nothing.
        const size_t size = std::max<uint32_t>(1, Settings.MaxBatchSize);
        // With 250 variables and a batch size of 100 the batches hold 100, 100 and 50.
        const size_t count = std::min(size, list.size() - from);
        items.clear();
        items.reserve(count);
        for (size_t i = 0; i < count; ++i)
            items.push_back(ua::ReadValueId{list[from + i]->NodeId});
        const ua::StatusCode s = m_pClient->Read(items, results);
        // The upper 16 bits hold the status code itself, the lower ones extra information, so
        // 0x00000400 passes and 0x80800000 fails. The count must match because results are
        // assigned to variables by position.
        if ((s & 0xFFFF0000u) != 0 || results.size() != count) {
            LogUnitMessage(
                this, QStringLiteral("Read result not ok or wrong number of results 0x%08X, %d/%d, batch %d"),
                s, int32_t(results.size()), int32_t(count), batch);
            // A Good answer with the wrong count is no read either.
            return (s & 0xFFFF0000u) != 0 ? s : ua::status::BadUnexpectedError;
        }
        for (size_t i = 0; i < count; ++i) {
            ua::DataValue& r = results[i];
            COPCUA_Node_Variable* v = list[from + i];
            bool logged = false;
            if (r.hasValue) {
                v->Value = std::move(r.value);
                v->HasValueFlag = 1;
            } else {
                // Stands only when the server sent no status either; otherwise the server's own
                // code replaces it below.
                v->Status = ua::status::BadUnexpectedError;
                v->HasValueFlag = 0;
                LogRead(QStringLiteral("%s does not have a value (0x%08X)"), v->GetPath(),
                        r.hasStatus ? r.status : 0u);
                logged = true;
            }
            if (r.hasStatus) {
                v->Status = r.status;
                // Any status but these two withdraws the value flag, unless IgnoreQuality is set.
                // The value itself stays stored.
                if (r.status != ua::status::Good && r.status != ua::status::GoodNoData) {
                    if (!Settings.IgnoreQuality)
                        v->HasValueFlag = 0;
                    if (!logged)
                        LogRead(QStringLiteral("%s value err (0x%08X)"), v->GetPath(), r.status);
                }
            } else if (r.hasValue) {
                // The encoding leaves out a Good status: a variable that was bad before is good
                // again.
                v->Status = ua::status::Good;
            }
        }
        from += count;
    }
    return ua::status::Good;
}
