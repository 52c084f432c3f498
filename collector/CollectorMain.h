#pragma once

#include <QString>
#include <QStringList>

#include <map>

// The program's main: blocks the stop signals before any thread exists (only the collector's
// signal thread takes them), makes the Qt application, then CollectorMain.
int RunCollectorProgram(int argc, char** argv);

// The collector's entry: arguments[0] is the program, the rest "key:value" texts. Opens the
// main log, reads "-DB" and "-MODE", runs CollectorStart and returns what it does.
int CollectorMain(const QStringList& arguments);

// Each argument after the program split at its first ':' (none: the key with an empty value);
// a later key replaces an earlier one. Keys compare case-sensitively.
std::map<QString, QString> ParseCollectorCommandLine(const QStringList& arguments);

// The start routine: sockets, crash report, database list, the worker, the service link on
// this thread, then the stop wait. Returns when the worker has stopped or nothing could start;
// ends the process with exit code 0 when the worker outlives the stop time-out. 1 when another
// collector holds the database, else 0.
int CollectorStart();

// The upload queue reads its "QueueMax" and "DeleteDataVer" through the collector's settings
// getters ("Cloud" of cfg.ini) at each use.
void UseCollectorCloudUploadSettings();

// What the collector sets before any unit exists: the collector flag, the unit types and the
// saving-progress sink of the status document.
void PrepareCollectorProcess();
