#pragma once

#include <QString>

class QWidget;

// True when the path lies under the Program Files folder ("/opt/"), as a folder prefix: a
// plain substring of so short a name would also match "/home/u/opt-data".
bool IsInsideProgramFiles(const QString& path);

// Asks, task-modal with Yes and No, before a file under the Program Files folder is used;
// true when the path lies elsewhere or the user answered Yes.
bool ConfirmPathOutsideProgramFiles(const QString& path, QWidget* owner = nullptr);
// The same, under the name the start-up's callers use.
inline bool ConfirmLocationOutsideProgramFiles(const QString& path, QWidget* owner = nullptr) {
    return ConfirmPathOutsideProgramFiles(path, owner);
}
