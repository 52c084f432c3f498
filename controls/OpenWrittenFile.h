#pragma once

#include <QString>

class QWidget;

// Hands a file a command has just written to the desktop's program for its type. When no program
// can be started for it, the user is told where the file is (or that it is not there), so that
// the command never ends in silence; false then.
bool OpenWrittenFile(QWidget* owner, const QString& path);
