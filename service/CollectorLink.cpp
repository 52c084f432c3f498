#include "service/CollectorLink.h"

#include "service/ServiceLog.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// How long the reader waits for bytes at a time before it looks whether the link was shut.
constexpr int kReadSliceMs = 1000;

QString TimedOut(int waitMs) {
    return QStringLiteral("tout for response reached...") + QString::number(waitMs);
}

} // namespace

std::shared_ptr<CollectorLink> CollectorLink::Open(platform::SocketHandle socket) {
    const platform::SocketHandle sending = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    // A collector that reads no requests lets a send wait no longer than a reply.
    platform::SetSocketTimeouts(socket, 0, kCollectorReplyWaitMs);
    std::shared_ptr<CollectorLink> link(new CollectorLink(socket, sending));
    if (sending == platform::kInvalidSocket) {
        ServiceLog("Socket %d - no copy for the collector's link (%d)", socket, errno);
        platform::CloseSocket(link->m_socket);
        link->m_closed = true;
        return link;
    }
    // The greeting goes first: no exchange sends before it.
    link->m_busy = true;
    std::thread([link] {
        link->Greet();
        link->Read();
    }).detach();
    return link;
}

void CollectorLink::Greet() {
    ServiceMessage greeting(QStringLiteral("PING"));
    greeting[kServiceKnowsField] = QString::fromLatin1(kCollectorStoppingCommand);
    const bool sent = SendServiceMessage(m_sending, greeting);
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_busy = false;
        // Its reply is nobody's.
        if (sent)
            ++m_owed;
    }
    m_changed.notify_all();
}

CollectorLink::~CollectorLink() {
    platform::CloseSocket(m_sending);
}

void CollectorLink::Read() {
    for (;;) {
        {
            std::lock_guard<std::mutex> held(m_lock);
            if (m_shut)
                break;
        }
        pollfd pfd{m_socket, POLLIN, 0};
        const int n = ::poll(&pfd, 1, kReadSliceMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0)
            continue;
        // A frame that has begun comes whole within the reply time; a closed peer ends the link.
        ServiceMessage message;
        if (!ReceiveServiceMessage(m_socket, message, kCollectorReplyWaitMs, kServiceStallMs, 0))
            break;
        Deliver(message);
    }
    // The copy keeps the connection open: the collector is to see it end.
    platform::ShutdownSocket(m_socket);
    platform::CloseSocket(m_socket);
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

void CollectorLink::Deliver(ServiceMessage& message) {
    const QString command = message.Get("command");
    {
        std::lock_guard<std::mutex> held(m_lock);
        if (command == QLatin1String(kCollectorEndCommand)) {
            m_end = message;
            m_told = true;
            MarkStopping(true);
        } else if (command == QLatin1String(kCollectorStoppingCommand)) {
            MarkStopping(true);
        } else if (m_owed > 0) {
            --m_owed;
            return;
        } else if (m_busy && !m_replied) {
            m_reply = std::move(message);
            m_replied = true;
        } else {
            return; // asked by nobody
        }
    }
    m_changed.notify_all();
}

CollectorLink::Outcome CollectorLink::Exchange(ServiceMessage& message, int waitMs, bool stops) {
    const auto freeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock<std::mutex> held(m_lock);
    const auto ended = [&] { return m_closed || m_shut; };
    if (m_stopping)
        return Outcome::Stopping;
    if (ended())
        return Outcome::Failed;
    if (!m_changed.wait_until(held, freeDeadline, [&] { return !m_busy || m_stopping || ended(); })) {
        message.SetError(TimedOut(waitMs));
        return Outcome::Failed;
    }
    if (m_stopping)
        return Outcome::Stopping;
    if (ended())
        return Outcome::Failed;
    m_busy = true;
    m_replied = false;
    if (stops)
        MarkStopping(false);
    held.unlock();
    const bool sent = SendServiceMessage(m_sending, message);
    const int error = errno;
    // The reply has the whole reply time, as when the link was free.
    const auto replyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    held.lock();
    if (sent)
        m_changed.wait_until(held, replyDeadline, [&] { return m_replied || m_peerStopping || ended(); });
    Outcome outcome = Outcome::Failed;
    if (m_replied) {
        message = std::move(m_reply);
        outcome = Outcome::Replied;
    } else if (m_peerStopping) {
        outcome = Outcome::Stopping;
    } else if (!sent) {
        message.SetError(QStringLiteral("err send ") + QString::number(error));
    } else {
        if (!ended())
            ++m_owed;
        message.SetError(ended() ? QStringLiteral("the collector closed its link") : TimedOut(waitMs));
    }
    m_busy = false;
    m_replied = false;
    m_reply.Clear();
    held.unlock();
    m_changed.notify_all();
    return outcome;
}

void CollectorLink::MarkStopping(bool byPeer) {
    if (!m_stopping)
        m_stoppingSince = std::chrono::steady_clock::now();
    m_stopping = true;
    m_peerStopping = m_peerStopping || byPeer;
}

std::optional<std::chrono::steady_clock::time_point> CollectorLink::PeerStoppingSince() {
    std::lock_guard<std::mutex> held(m_lock);
    if (!m_peerStopping)
        return std::nullopt;
    return m_stoppingSince;
}

std::optional<std::chrono::steady_clock::time_point> CollectorLink::StoppingSince() {
    std::lock_guard<std::mutex> held(m_lock);
    if (!m_stopping)
        return std::nullopt;
    return m_stoppingSince;
}

bool CollectorLink::Ended() {
    std::lock_guard<std::mutex> held(m_lock);
    return m_closed || m_shut;
}

void CollectorLink::Leave() {
    ::shutdown(m_sending, SHUT_WR);
}

void CollectorLink::Shut() {
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_shut = true;
    }
    // Wakes the reader's wait, and an exchange's.
    platform::ShutdownSocket(m_sending);
    m_changed.notify_all();
}

bool CollectorLink::WaitForEnd(int ms, ServiceMessage& end, bool& told) {
    std::unique_lock<std::mutex> held(m_lock);
    const bool closed = m_changed.wait_for(held, std::chrono::milliseconds(ms), [&] { return m_closed; });
    end = m_end;
    told = m_told;
    return closed;
}
