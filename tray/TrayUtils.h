#pragma once

#include "core/NumberText.h"
#include "platform/WinTime.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The small file, path and shell helpers of the tray program. Paths are "/"-separated; a
// "\" in a given path counts as "/". Those the core has are forwarders.

QString GetModulePath();
// The program's folder, ending with "/"; empty when the program's file is not found.
QString GetModuleDirectory();
bool PathExistsAttr(const QString& path);
bool PathExistsShell(const QString& path);
// Appends the full path of every file (not folder) of folder matching mask, sorted by name;
// false when the search finds nothing.
bool ListFilesByMask(const QString& folder, const QString& mask, QStringList& out);
// The all-users start-up folder (the common autostart folder); empty when unknown. The
// shell folders themselves are the core's GetShellFolderPath.
QString GetCommonStartupFolder();
// a without trailing "/", one "/", b without leading "/".
QString CombinePath(const QString& a, const QString& b);
QString MakePathFromParts(const QString& drive, const QString& folder, const QString& name,
                          const QString& extension);
// Only when all three are non-empty; out unchanged otherwise.
bool BuildFileName(const QString& folder, const QString& name, const QString& extension, QString& out);
// The drive is always empty; folder keeps its leading and trailing "/", extension its dot.
bool SplitPathParts(const QString& path, QString& drive, QString& folder, QString& name, QString& extension);
// Creates the one folder when it is missing; true when it exists afterwards.
bool EnsureFolder(const QString& path);
// A path with an extension names a file: only its folder is made.
bool CreateFolderTree(const QString& path);
bool CreateEmptyFile(const QString& path);
// UTF-8 without byte-order mark, created or truncated; true when the file could be opened.
bool WriteUtf8File(const QString& text, const QString& path);
bool CreateShortcutLink(const QString& target, const QString& linkPath, const QString& description);
void ShellOpenDefault(const QString& path);
void ShellOpenNormal(const QString& path);
// The parts between runs of separator characters; empty parts are skipped.
void SplitText(const QString& text, const QString& separators, QStringList& out);
int64_t UnixTimeMs();
// "%d/%02d/%02d %02d:%02d:%02d" of a time, empty for one never set.
QString FormatDateTimeText(const SYSTEMTIME& time);
