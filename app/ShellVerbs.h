#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The shell verbs "open" and "runas" on Linux, through the shell launcher: "open" starts
// the program detached; "runas" runs it through pkexec, the system's consent prompt.

// The Windows error of a consent the user declined.
constexpr int kErrorCancelled = 1223;
// The error of a program that could not be started at all.
constexpr int kErrorFileNotFound = 2;

// "pkexec" and its arguments: the absolute program path and the arguments; with withDisplay
// the program is started through "env" with the display variables of this process
// (DISPLAY, XAUTHORITY, WAYLAND_DISPLAY), so that a windowed program finds the display.
QStringList ElevatedCommandArguments(const QString& program, const QStringList& arguments, bool withDisplay);
// Replaces the test whether this process runs as root (nullptr or empty restores its own).
void SetRunAsRootQuery(std::function<bool()> query);
// Whether RunProgram could start the program now: false with what the user is told when the
// program (or pkexec, for an elevated start) is missing or will not run.
bool CanRunProgram(const QString& program, bool elevated, QString& whyNot);
// Starts the program and does not wait: "open" with the parameters split as a command line,
// or elevated ("runas", with the display). A process already running as root starts it
// directly, as its child keeps the rights. False with what the user is told when it could not
// be started.
bool RunProgram(const QString& program, const QString& parameters, bool elevated, QString& whyNot);
// Runs the program elevated and waits for its end without limit. True with its exit code
// when it ran; false with the error when it did not (kErrorCancelled when the user declined).
bool RunElevatedAndWait(const QString& program, const QStringList& arguments, int& exitCode, int& error);
