#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

// Paths, files and folders. Paths are "/"-separated; every function also takes "\" as a
// separator in the paths it is given. No function shows a message, logs or throws:
// failures are a false result or an empty text.
//
// Files and folders created for shared use get the modes of shared data (0644 and
// 0755, narrowed by the umask); existing ones are left as they are.

// One mounted volume, the counterpart of a drive.
struct DriveInfo {
    QString root;  // its mount point
    QString label; // the file system's label, empty when it has none
    bool removable = false;
};

// One item found below a folder.
struct FolderTreeEntry {
    QString path;
    bool isFolder = false;
};

// Shell folder numbers that GetShellFolderPath knows.
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_COMMON_STARTUP = 24;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_PROGRAM_FILESX86 = 42;

// --- Paths ---

// Splits into drive (always empty here), folder with its leading and trailing "/", title
// (the name up to its last dot) and extension (from that dot). False when the folder
// exceeds 4095 characters or the title or extension 255; the outs are then not to be used.
bool SplitPath(const QString& path, QString& drive, QString& folder, QString& title, QString& extension);
// The folder of a path, ending with "/" (empty for a bare name).
bool GetPathFolder(const QString& path, QString& out);
// The name with its extension; out unchanged on failure.
bool GetPathFileName(const QString& path, QString& out);
// The name without its extension.
bool GetPathFileTitle(const QString& path, QString& out);
// What follows the last dot of the whole text (so a dot in a folder name counts when the
// name has none); only for texts of more than three characters with something after that
// dot. Otherwise false and out unchanged.
bool GetFileExtension(const QString& path, QString& out);
// base + "/" + relative, with the separators and blanks between them trimmed; always true.
bool JoinPath(const QString& base, const QString& relative, QString& out);
// The text without leading white space and with : , \ / * ? . -> < > | replaced by "_"
// (runs such as "::" and "//" become one "_").
QString MakeSafeFileName(const QString& text);

// --- The running program and the standard folders ---

QString GetModuleFilePath();
// The program's folder, ending with "/".
QString GetModuleFolder();
// The program's file name without folder and suffix.
QString GetModuleFileTitle();
// The temporary folder, ending with "/".
QString GetSystemTempPath();
// out = the standard folder of a CSIDL number above, without a trailing "/"; false (out
// empty) for another number or a folder that can't be named. The folder need not exist.
bool GetShellFolderPath(int csidl, QString& out);
bool GetMyDocumentsFolder(QString& out);
bool GetStartupFolder(QString& out);
bool GetCommonStartupFolder(QString& out);
bool GetUserAppDataFolder(QString& out);
bool GetCommonAppDataFolder(QString& out);
bool GetProgramFilesFolder(QString& out);
bool GetProgramFilesX86Folder(QString& out);

// --- Existence and creation ---

// An existing file or folder.
bool PathExists(const QString& path);
// An existing entry that is not a folder; the name may hold wildcards ("/data/*.csv").
bool FileExists(const QString& path);
// True when the file exists; otherwise creates it empty (missing folders are not created).
bool EnsureFileExists(const QString& path);
// Creates one folder; false when it exists already or its parent is missing.
bool CreateFolderForEveryone(const QString& path);
// True when the path exists; otherwise CreateFolderForEveryone.
bool EnsureFolderExists(const QString& path);
// Creates every missing folder along the path; false for "/" alone and at the first
// folder that can't be made (the ones made before it stay).
bool CreateFolderPath(const QString& path);

// --- Copying and deleting ---

// Replaces the target's content by the source's, creating the target when missing.
// False when the target can't be created or the source can't be read whole.
bool CopyFileContents(const QString& source, const QString& target);
// Copies under a temporary name beside the target and renames only a complete copy, so a
// copy stopped part way (a full disk) leaves nothing that looks like the file: false then.
bool CopyFileComplete(const QString& source, const QString& target);
// Deletes a file, a folder with everything in it, or what a wildcard path names
// ("/data/tmp/*.*", dot-files included). A symbolic link is removed itself, never what it
// points to. Refuses an empty or relative path, the root folder and the root's contents.
bool DeletePathSilently(const QString& path);
// Deletes everything inside the folder and keeps the folder; false for an empty text.
bool DeleteFolderContents(const QString& folder);

// --- Listing (wildcards match as FileSearch.h describes) ---

// The names of the files matching folder/mask, sorted; false when the search found
// nothing at all (the folder's own "." counts for "*.*") or the folder is missing.
bool ListFilesInFolder(const QString& folder, const QString& mask, std::vector<QString>& out);
// The same into a set.
bool CollectFileNames(const QString& folder, const QString& mask, std::set<QString>& out);
// The names of the sub-folders; true with none for an empty folder, false for a missing one.
bool ListSubfolders(const QString& folder, std::vector<QString>& out);
// Appends every file and folder below the folder: a folder's files first, then each
// sub-folder followed by its own tree. A linked folder that leads back up is not entered.
bool ListFolderTree(const QString& folder, std::vector<FolderTreeEntry>& out);
// Appends the mounted volumes that can be read; always true.
bool ListDrives(std::vector<DriveInfo>& out);

// --- Facts about a file ---

// The size in bytes (0 for a folder); out = 0 and false when the file can't be asked.
bool GetFileSize64(const QString& path, uint64_t& out);
// The last-write time as a UTC FILETIME; out unchanged on failure.
bool GetFileLastWriteTime(const QString& path, FILETIME& out);
// The last-write time as local wall-clock time; out unchanged on failure.
bool GetFileWriteSystemTime(const QString& path, SYSTEMTIME& out);
// The file version that our executables carry (FileVersionStamp.h); all 0 and false for
// any other file.
bool GetFileVersionNumbers(const QString& path, uint16_t& major, uint16_t& minor, uint16_t& build,
                           uint16_t& revision);
