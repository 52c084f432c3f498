#pragma once

#include "online/t516/T500Client.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// The exchanges of one pass of a T516 unit's save: the acknowledgement of the pass before, the
// queue size, the unit's log lines and the next queue block. They run on the saver's thread, or
// on a thread of their own that the saver waits for only so long; what they read then waits here
// for a later save. The exchange touches nothing of the unit but its client, which it shares.
struct T516QueueExchange {
    // --- What is asked ---
    std::shared_ptr<CT500_Client> client;
    int32_t ack = 0; // items of the pass before to acknowledge first; 0: none
    bool askSize = false;
    bool readLogs = false;
    bool fetch = false; // the next block is asked, unless the acknowledgement says there is none
    int dataTimeoutSec = 120;
    const std::atomic<int>* stop = nullptr; // the saver's; must outlive the exchange
    std::atomic<uint32_t> abandoned{0};     // set when the unit goes: the exchange ends

    // --- What came, read once Wait has returned true ---
    bool acked = false;
    bool more = true;
    bool sizeKnown = false;
    uint64_t size = 0;
    bool logsRead = false;
    QList<QByteArray> logs;
    bool fetched = false; // the block was asked
    int way = 0;          // 1 by frame, 2 by packet, 0 not read
    int32_t status = 0;   // of the frame request
    int result = 0;       // of the frame request
    int packetResult = 0; // of the packet request, when it was made
    QByteArray block;
    uint64_t elapsedMs = 0; // of the block's requests

    // On this thread when waitMs is negative, else on a thread of its own.
    static void Start(const std::shared_ptr<T516QueueExchange>& exchange, int waitMs);
    // True once the exchanges have ended; waits at most ms.
    bool Wait(int ms);

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_ownThread = false;
};
