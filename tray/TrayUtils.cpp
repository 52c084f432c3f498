/*
 * Builds and splits paths, makes folders and small files and passes shell requests on, mostly by
 * normalising separators and calling the core or platform function. The path builders work on text
 * alone and never look at the disk. CreateFolderTree and CreateEmptyFile split the path first and
 * take an extension as the sign that it names a file. The functions share no state, so they need
 * no order of calls.
 */
#include "tray/TrayUtils.h"

#include "core/FileUtils.h"
#include "core/IniValueText.h"
#include "core/ShellUtils.h"
#include "core/StringUtils.h"
#include "platform/FileSearch.h"
#include "platform/PathSeparators.h"

#include <QFile>

#include <chrono>
#include <vector>

QString GetModulePath() {
    return GetModuleFilePath();
}

QString GetModuleDirectory() {
    return GetModuleFolder();
}

bool PathExistsAttr(const QString& path) {
    return PathExists(path);
}

bool PathExistsShell(const QString& path) {
    return PathExists(path);
}

// Found entries carry a bare name and are joined to the folder again. When all matches are folders
// the result is true with nothing added.
bool ListFilesByMask(const QString& folder, const QString& mask, QStringList& out) {
    std::vector<platform::SearchEntry> entries;
    if (platform::FindEntries(folder + u'/' + mask, entries) != platform::SearchStatus::Found)
        return false;
    for (const platform::SearchEntry& entry : entries)
        if (!entry.isFolder)
            out.append(CombinePath(folder, entry.name));
    return true;
}

QString GetCommonStartupFolder() {
    QString folder;
    return GetCommonStartupFolder(folder) ? folder : QString();
}

// "/a/" and "/b" give "/a/b". An empty first part gives "/b", a path from the root, so callers
// test the folder for empty beforehand when that matters.
QString CombinePath(const QString& a, const QString& b) {
    QString left = platform::NormalizeSeparators(a);
    QString right = platform::NormalizeSeparators(b);
    while (left.endsWith(u'/'))
        left.chop(1);
    while (right.startsWith(u'/'))
        right.remove(0, 1);
    return left + u'/' + right;
}

// The separators and the dot are put in here whatever the parts bring along, so the output of
// SplitPathParts can go straight in: an empty drive, "/a/b/", "x" and ".log" give "/a/b/x.log".
QString MakePathFromParts(const QString& drive, const QString& folder, const QString& name,
                          const QString& extension) {
    QString d = platform::NormalizeSeparators(drive);
    QString f = platform::NormalizeSeparators(folder);
    QString e = extension;
    while (d.endsWith(u'/'))
        d.chop(1);
    while (f.startsWith(u'/'))
        f.remove(0, 1);
    while (f.endsWith(u'/'))
        f.chop(1);
    while (e.startsWith(u'.'))
        e.remove(0, 1);
    return d + u'/' + f + u'/' + name + u'.' + e;
}

// The extension is wanted without its dot, unlike in MakePathFromParts: it is not trimmed, and
// ".log" would give two dots.
bool BuildFileName(const QString& folder, const QString& name, const QString& extension, QString& out) {
    if (folder.isEmpty() || name.isEmpty() || extension.isEmpty())
        return false;
    QString f = platform::NormalizeSeparators(folder);
    while (f.endsWith(u'/'))
        f.chop(1);
    out = f + u'/' + name + u'.' + extension;
    return true;
}

bool SplitPathParts(const QString& path, QString& drive, QString& folder, QString& name, QString& extension) {
    return SplitPath(platform::NormalizeSeparators(path), drive, folder, name, extension);
}

bool EnsureFolder(const QString& path) {
    return EnsureFolderExists(platform::NormalizeSeparators(path));
}

// "/a/b" makes both folders, while "/a/b.txt" makes "/a/" only. A folder whose own name has a dot
// is therefore taken for a file unless more path follows. A path that yields no folder counts as
// done.
bool CreateFolderTree(const QString& path) {
    QString drive, folder, name, extension;
    if (!SplitPathParts(path, drive, folder, name, extension))
        return false;
    // Without an extension the last part is a folder too.
    const QString tree = extension.isEmpty() ? folder + name : folder;
    if (tree.isEmpty() || PathExists(tree))
        return true;
    return CreateFolderPath(tree);
}

// Truncates a file that is already there. Without an extension only folders are made, and the
// answer comes from looking for the file at the end, not from the open.
bool CreateEmptyFile(const QString& path) {
    if (!CreateFolderTree(path))
        return false;
    QString drive, folder, name, extension;
    if (SplitPathParts(path, drive, folder, name, extension) && !name.isEmpty() && !extension.isEmpty()) {
        QFile file(platform::NormalizeSeparators(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.close();
    }
    return FileExists(platform::NormalizeSeparators(path));
}

// The folder has to exist already; nothing here creates it.
bool WriteUtf8File(const QString& text, const QString& path) {
    QFile file(platform::NormalizeSeparators(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    file.close();
    return true;
}

// An empty link path is how GetStartupShortcutPath says there is no start-up folder, so it is
// refused before the core is called.
bool CreateShortcutLink(const QString& target, const QString& linkPath, const QString& description) {
    return !linkPath.isEmpty() && CreateShortcut(target, linkPath, description);
}

void ShellOpenDefault(const QString& path) {
    ShellOpenPath(path);
}

void ShellOpenNormal(const QString& path) {
    ShellOpenPath(path);
}

// Appends, so whatever the list held before stays in front.
void SplitText(const QString& text, const QString& separators, QStringList& out) {
    std::vector<QString> parts;
    TokenizeToVector(text, separators, parts);
    for (const QString& part : parts)
        out.append(part);
}

// Wall-clock time: setting the system clock moves it, and with it the intervals measured from it.
int64_t UnixTimeMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QString FormatDateTimeText(const SYSTEMTIME& time) {
    return FormatIniDateTime(time);
}
