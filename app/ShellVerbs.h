#pragma once

#include <QString>
#include <QStringList>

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
// Starts the program and does not wait: "open" with the parameters split as a command line,
// or elevated ("runas", with the display); the result is not looked at.
void RunProgram(const QString& program, const QString& parameters, bool elevated);
// Runs the program elevated and waits for its end without limit. True with its exit code
// when it ran; false with the error when it did not (kErrorCancelled when the user declined).
bool RunElevatedAndWait(const QString& program, const QStringList& arguments, int& exitCode, int& error);
