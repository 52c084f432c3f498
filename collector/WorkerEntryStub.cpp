#include "collector/Collector.h"

#include <thread>

// Stands in for the worker until it lands: waits for the stop request.
void RunWorker() {
    while (!IsStopRequested())
        WaitForWorkerWake(100);
    StopRequest.store(0);
}
