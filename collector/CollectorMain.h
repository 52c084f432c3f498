#pragma once

#include <QString>
#include <QStringList>

#include <map>

// The collector's entry: arguments[0] is the program, the rest "key:value" texts. Opens the
// main log, reads "-DB" and "-MODE", runs CollectorStart. Always 0.
int CollectorMain(const QStringList& arguments);

// Each argument after the program split at its first ':' (none: the key with an empty value);
// a later key replaces an earlier one. Keys compare case-sensitively.
std::map<QString, QString> ParseCollectorCommandLine(const QStringList& arguments);

// The start routine: sockets, crash report, database list, the worker, the service link on
// this thread, then the stop wait. Returns when the worker has stopped or nothing could start;
// ends the process with exit code 0 when the worker outlives the stop time-out.
void CollectorStart();

// What the collector sets before any unit exists: the collector flag, the unit types and the
// saving-progress sink of the status document.
void PrepareCollectorProcess();
