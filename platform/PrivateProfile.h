#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Ini (private-profile) files with the rules of the Windows profile functions:
// section and key names match without regard to case, the first of duplicate sections
// or keys wins, values lose their surrounding blanks and one pair of enclosing quotes,
// a missing file, section or key gives the default; CR, LF and CR LF each end a line.
// A file keeps the encoding it was found in (UTF-16LE with BOM, UTF-8 with BOM or 8-bit
// in the ANSI code page); lines that a write does not touch stay byte for byte as they
// were, and a rewritten line keeps its own line end.
//
// Reads go through a cache of parsed files. A file given by a plain absolute path on a
// local file system is then known unchanged from one poll of a change watch (inotify on the
// file, fanotify on the folders above it, and the mount table); any other is checked against its
// identity, size and modification time, which costs a stat. Writes lock the
// file and replace it atomically (temporary file, then rename, mode kept), so that
// concurrent writers or a crash never leave a truncated file.
namespace platform {

// Encoding of a file that a write has to create; an existing file keeps its own.
enum class ProfileEncoding { Ansi, Utf16LE };

// Buffer size meaning "no limit" for GetPrivateProfileString.
constexpr qsizetype kProfileNoLimit = 0;

// The value of the key, or the default (without its trailing blanks) when the file,
// the section or the key is missing. A line without "=" is no key. The result is cut
// to bufferChars - 1 characters, as a buffer of that size would hold.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultText,
                                const QString& file, qsizetype bufferChars = kProfileNoLimit);

// The value read as an integer: optional sign, then the leading digits (the rest is
// ignored, no digit gives 0, more than 32 bits wrap as the unsigned conversion does);
// the default when the key is missing or its value empty.
int32_t GetPrivateProfileInt(const QString& section, const QString& key, int32_t defaultValue,
                             const QString& file);

// Every section name in file order (a duplicate name once, as first written).
QStringList GetPrivateProfileSectionNames(const QString& file);

// Every entry of the section in file order: "key=value" for a line with "=", the line
// itself for one without; blank lines are no entries.
QStringList GetPrivateProfileSection(const QString& section, const QString& file);

// The key names of the section in file order (lines without "=" have none).
QStringList GetPrivateProfileKeyNames(const QString& section, const QString& file);

// Sets key=value in the section, creating the file (in newFileEncoding), the section
// (at the end of the file) or the key (after the section's last entry) when missing.
// False when the file cannot be written, and without a write when the section, the key or
// the value holds a CR or an LF (it would add lines of its own to the file).
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file, ProfileEncoding newFileEncoding = ProfileEncoding::Ansi);

// Replaces the section's entries whole by these "key=value" lines, in one write under one lock
// (a reader finds the file as before or the new section complete): the section keeps its place,
// or is added at the end of the file (created in newFileEncoding); later sections of the same name
// are removed. False, with nothing written, when the file cannot be written (errno EWOULDBLOCK:
// another process kept its lock) or when the section or a line holds a CR or an LF.
bool WritePrivateProfileSection(const QString& section, const QStringList& entries, const QString& file,
                                ProfileEncoding newFileEncoding = ProfileEncoding::Ansi);

// Several reads and writes of one file under one lock, written back once: what a
// sequence of GetPrivateProfileString and WritePrivateProfileString calls would give,
// without rewriting the file for every key.
class PrivateProfileEditor {
public:
    virtual ~PrivateProfileEditor() = default;
    // As GetPrivateProfileString, seeing the writes made so far.
    virtual QString Get(const QString& section, const QString& key, const QString& defaultText,
                        qsizetype bufferChars = kProfileNoLimit) const = 0;
    // As WritePrivateProfileString; a refused Set changes nothing.
    virtual void Set(const QString& section, const QString& key, const QString& value) = 0;
    // As DeletePrivateProfileKey, within the edit.
    virtual void Delete(const QString& section, const QString& key) = 0;
};

// Many look-ups in one reading of the file: each Get gives what GetPrivateProfileString
// would give, without finding and checking the file again for every key.
class PrivateProfileReader {
public:
    virtual ~PrivateProfileReader() = default;
    virtual QString Get(const QString& section, const QString& key, const QString& defaultText,
                        qsizetype bufferChars = kProfileNoLimit) const = 0;
};

// Runs read on the file as it is now (a missing file answers every key with its default).
void ReadPrivateProfile(const QString& file, const std::function<void(const PrivateProfileReader&)>& read);

// Runs edit on the file (created in newFileEncoding when missing) and replaces the file
// once if anything changed. False when the file cannot be read or written, or when a Set
// was refused for a CR or LF (the other Sets are written). With refusedKeys, the refused Sets
// are listed there as "[section] key" and the result tells only whether the file was written.
bool EditPrivateProfile(const QString& file, ProfileEncoding newFileEncoding,
                        const std::function<void(PrivateProfileEditor&)>& edit,
                        QStringList* refusedKeys = nullptr);

// Runs edit on a copy of the file as it is now, held in memory only (an empty one for a missing
// file): the Gets see the Sets made so far, and the file is never written.
void EditPrivateProfileCopy(const QString& file, const std::function<void(PrivateProfileEditor&)>& edit);

// A CR or LF in the text: it would end a line of a line-based file or protocol and start another.
bool HoldsLineEnd(const QString& text);

// Removes the key from the section; true also when there was nothing to remove.
bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& file);

// Removes the section with all its lines; true also when there was nothing to remove.
bool DeletePrivateProfileSection(const QString& section, const QString& file);

} // namespace platform
