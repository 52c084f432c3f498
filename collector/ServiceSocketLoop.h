#pragma once

#include <QString>

// The collector's connection to the service, served by a thread of its own: connect (every
// 100 ms until it works), register {"kx", db, pid, mode}, then answer "PING", "INFO",
// "DOWNLOADDATANOW", "STOP", "CRASH" and anything else as unknown; a broken connection
// registers anew. Once the stop has begun the thread goes on answering on that connection until
// TellServiceEnd, so that no service ends a stopping collector for silence.

// Port "ServiceSocket" of "Setup" in service.ini beside the program, on "localhost". Returns
// once "STOP" has been answered or LeaveServiceSocketLoop was called, the connection kept for
// TellServiceEnd.
void ServiceSocketThread();
// The same loop on a given host and port.
void RunServiceSocketLoop(const QString& host, int port);

// Any thread: ends the current connection by shutting its socket down, which wakes the loop's
// receive; the loop closes it and registers again.
void DropServiceConnection();
// Any thread (the signal thread on SIGTERM): the loop returns as after "STOP", without reply,
// having told the service that it stops (kCollectorStoppingCommand) where the service's "PING"
// named that word (kServiceKnowsField).
void LeaveServiceSocketLoop();
// After the loop has returned: whether a service holds a connection to the collector (the one
// kept for TellServiceEnd, or the one a stop by signal still serves): that service follows the
// stop and ends the collector by force past its wait.
bool IsServiceLinked();
// After the loop has returned: the answers stop, and the exit code and what the stop gave up are
// told to the service over the connection the loop kept (kCollectorEndCommand), which is then
// closed. Nothing without one.
void TellServiceEnd(int exitCode, int valuesLost, const QString& told);
