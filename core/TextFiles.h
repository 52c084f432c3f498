#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <vector>

// Whole-file reading under a size limit, and the program's small text files in its three
// encodings: UTF-16LE with a byte-order mark (settings, lists, exports), UTF-8 with a
// byte-order mark (files for other programs) and 8-bit text (files from outside).
// Paths may use "\" or "/". Line ends are written as CR LF, as the stored files have them.

// --- Whole files ---

// Reads the whole file into a new malloc() block of exactly its size (no terminator) that
// the caller frees. False with one of the error texts "Can't open file %s - %d", "Can't get
// file size %s %d", "File %s too big (%d, %lld)" or "Err reading file %s - %d" (the number
// is the system error); an empty file is refused as a read error. A file of exactly
// `limit` bytes is read.
bool ReadWholeFile(const QString& path, uint8_t*& buffer, uint32_t& size, QString& error, int32_t limit);

// --- Creating and writing ---

// Creates the file or empties it, leaving only the UTF-16LE byte-order mark.
bool CreateUnicodeTextFile(const QString& path);
// Creates the file or empties it and writes the UTF-8 byte-order mark; with `close` clear
// the open file is left in `file` for WriteUtf8Text and the caller closes it.
bool CreateUtf8TextFile(const QString& path, FILE*& file, bool close);
// Writes the text (up to its first NUL) as UTF-8 to an open file; nothing for an empty text.
void WriteUtf8Text(FILE* file, const QString& text);
// Writes the text as UTF-16LE, every LF as CR LF: a new or emptied file starts with the
// byte-order mark; with `append` the text follows what the file holds.
bool WriteUnicodeTextFile(const QString& path, const QString& text, bool append);
// The bytes of WriteUnicodeTextFile in a new file of the user's own (mode 0600) for a name
// others can foresee in a shared folder: an older file of that name goes first, and nothing
// is written through a link planted there.
bool WriteNewPrivateUnicodeTextFile(const QString& path, const QString& text);
// Writes the lines as a new UTF-16LE file with byte-order mark, each followed by CR LF.
bool WriteUnicodeTextLines(const QString& path, const std::vector<QString>& lines);
// Writes the bytes of an 8-bit text as the whole file.
bool WriteNarrowTextFile(const QString& path, const QByteArray& text);
// The same through a temporary file that replaces the target only when every byte got there:
// a write that fails part-way (a full disk) leaves no cut file and an older file unchanged.
bool SaveNarrowTextFile(const QString& path, const QByteArray& text);

// --- Reading ---

// A file of more than one byte beginning with FF FE is read by ReadUnicodeTextLines,
// any other by ReadAnsiTextLines.
bool ReadTextFileLines(const QString& path, std::vector<QString>& lines);
// The same reading for files that may be UTF-16LE: one with FF FE is split at LF only, every
// line kept with its CR; any other is read byte by byte, empty lines dropped.
bool ReadTextFileLinesAnyEncoding(const QString& path, std::vector<QString>& lines);
// Appends the non-empty lines of the file, ended by CR, LF or the end, each byte taken as
// the character of the same code.
bool ReadAnsiTextLines(const QString& path, std::vector<QString>& lines);
// Appends the lines of a UTF-16LE file (its byte-order mark skipped), ended by LF; a CR
// before the LF stays in the line and empty lines are kept.
bool ReadUnicodeTextLines(const QString& path, std::vector<QString>& lines);
// The UTF-16LE units after the first two bytes (taken as the byte-order mark); false for
// a file shorter than two bytes. An odd last byte is dropped.
bool ReadUnicodeTextFile(const QString& path, QString& text);
// Appends the lines of an UTF-8 file, each followed by LF, and stops after the line that
// takes the count of line bytes read past `limit`. A CR LF line end reads as LF.
bool ReadUtf8TextLimited(const QString& path, QString& text, uint32_t limit);
// The same for a file in the ANSI code page.
bool ReadAnsiTextLimited(const QString& path, QString& text, uint32_t limit);
