#pragma once

#include "online/servicelink/ServiceProtocol.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// A registered collector's connection. One thread of its own reads it: a reply goes to the
// exchange that waits for it, the collector's word that it stops (kCollectorStoppingCommand)
// and its end message (kCollectorEndCommand) to the link's state. Requests are sent by the
// exchanging thread, one at a time per link; no lock is held while the socket is waited on. The
// reader's first request, before any exchange, is the "PING" that names the unasked messages
// this service knows (kServiceKnowsField), so that the collector sends them.
class CollectorLink {
public:
    // Takes the socket over and starts its reader, which closes it when the connection ends.
    static std::shared_ptr<CollectorLink> Open(platform::SocketHandle socket);
    ~CollectorLink();
    CollectorLink(const CollectorLink&) = delete;
    CollectorLink& operator=(const CollectorLink&) = delete;

    enum class Outcome { Replied, Stopping, Failed };
    // Waits at most waitMs for an exchange before it on the link, sends the request and waits at
    // most waitMs for the reply, which replaces the request. Stopping, at once, once the collector stops or
    // has ended, or when it tells so while the exchange waits. With stops the request is the stop itself:
    // from then on the link counts as stopping.
    Outcome Exchange(ServiceMessage& message, int waitMs, bool stops = false);
    // The service has done with the connection: the collector sees it closed, and what it
    // still sends (its end message) is read.
    void Leave();
    // Ends the connection in both directions.
    void Shut();
    // Waits at most ms until the collector has closed the connection; told says whether it
    // sent its end message, end is that message.
    bool WaitForEnd(int ms, ServiceMessage& end, bool& told);
    // Since when the link counts as stopping (the STOP sent, or the collector's word); none
    // while it does not.
    std::optional<std::chrono::steady_clock::time_point> StoppingSince();
    // The same, only once the collector itself said it stops.
    std::optional<std::chrono::steady_clock::time_point> PeerStoppingSince();
    // The connection has ended (closed by the collector, or shut): no request goes over it again.
    bool Ended();

private:
    CollectorLink(platform::SocketHandle socket, platform::SocketHandle sending)
        : m_socket(socket), m_sending(sending) {}
    // Sends that "PING" and lets the exchanges go; its reply is owed.
    void Greet();
    void Read();
    void Deliver(ServiceMessage& message);
    // Under m_lock.
    void MarkStopping(bool byPeer);

    std::mutex m_lock;
    std::condition_variable m_changed;
    // The reader's own, closed by it at its end.
    platform::SocketHandle m_socket;
    // A copy for the requests and the shutdowns, open as long as the link: a send never meets
    // a number that the reader's close gave back.
    platform::SocketHandle m_sending;
    bool m_busy = false;
    bool m_replied = false;
    // Replies still to come for exchanges that gave up waiting: a late one is no other's reply.
    int m_owed = 0;
    bool m_stopping = false;
    // The collector itself said it stops, or has ended.
    bool m_peerStopping = false;
    std::chrono::steady_clock::time_point m_stoppingSince;
    bool m_told = false;
    bool m_closed = false;
    bool m_shut = false;
    ServiceMessage m_reply;
    ServiceMessage m_end;
};
