#pragma once

// The tray status program in the session's autostart while online collection runs: its
// start-up shortcut (a desktop entry in the user's or the common autostart folder), and
// starting it when no process of this installation's runs.
#include <QString>

class QWidget;

// The shortcut is in the user's or the common autostart folder; false when either folder
// is missing.
bool HasTrayShortcut();
// Makes the shortcut in the user's autostart folder unless one is there; warns and answers
// false when the tray program's file is missing.
bool StartTrayShortcut(QWidget* window);
// Deletes the shortcut from both folders; true when every deletion tried succeeded.
bool RemoveTrayShortcuts(QWidget* window);
// Starts the tray program unless a process of its file runs (a program of that name from
// another folder does not count); warns and answers false when its file is missing.
bool StartTrayProgram(QWidget* window);
bool IsTrayProgramRunning();

// The shortcut's path in the user's or the common autostart folder; empty when the folder
// can't be named.
QString GetTrayShortcutPath(bool common);

// Tests point the tray program's file elsewhere while the object lives; that file is then the
// program looked for.
class ScopedTrayProgramPath {
public:
    explicit ScopedTrayProgramPath(const QString& path);
    ~ScopedTrayProgramPath();
    ScopedTrayProgramPath(const ScopedTrayProgramPath&) = delete;
    ScopedTrayProgramPath& operator=(const ScopedTrayProgramPath&) = delete;

private:
    QString m_previous;
};
