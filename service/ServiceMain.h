#pragma once

#include <QString>

// The program entry: the service face with "--service" among the arguments, the command-line
// client otherwise. Returns the exit code.
int ServiceEntry(int argc, char** argv);
// The service face: single instance, then start, the wait for a stop signal, and stop.
int RunServiceFace(int argc, char** argv);
// False when the service cannot run (its port cannot be used): told on standard error and in
// the log, which is closed again, and nothing started.
bool ServiceStart();
void ServiceStop();
// "<file>|a.b.c.d", or "<file>|can't get ver(<errno>)".
QString VersionText(const QString& path);
// The command-line client.
int ServiceCommandClient(int argc, char** argv);
