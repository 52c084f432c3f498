#pragma once

#include <QString>

class QWidget;

// Hands a file a command has just written to the desktop's program for its type. When no program
// can be started for it, the user is told where the file is (or that it is not there), so that
// the command never ends in silence; false then.
bool OpenWrittenFile(QWidget* owner, const QString& path);

// Hands an existing file (one the command did not write) to the desktop's program for its type;
// when none can be started, the user is told that it could not be opened; false then.
bool OpenExistingFile(QWidget* owner, const QString& path);
