#pragma once

#include <QtGlobal>

#include <functional>

class QThreadPool;

// Parallel loops on a thread pool. The calling thread runs iterations itself and only
// borrows idle pool threads, so a loop nested inside another loop's body always makes
// progress even when every pool thread is busy with outer iterations.

// The pool that parallel loops use unless they are given another: hardware threads less
// one (the calling thread takes part), at least one.
QThreadPool* ParallelDefaultPool();

// Calls body(i) for every i in [0, count), concurrently, and returns when all calls have
// ended. Once a call has thrown, no further iterations are started; the first exception
// is thrown again here, in the calling thread.
void ParallelFor(qsizetype count, const std::function<void(qsizetype)>& body, QThreadPool* pool = nullptr);
