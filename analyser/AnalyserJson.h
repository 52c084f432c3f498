#pragma once

#include <json/json.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The analyser library's small JSON functions and the reader of a measuring point's notes file,
// which is either UTF-16 text with a date line before each note or a JSON document.
namespace k220 {

struct NoteTime {
    int32_t year = 2000;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;

    friend bool operator==(const NoteTime&, const NoteTime&) = default;
};

struct Note {
    NoteTime time;
    std::string text; // UTF-8
};

// The status ReadNotesFile leaves.
enum NotesReadStatus : int32_t {
    NotesRead = 0,
    NotesUnreadable = 1, // the file cannot be opened or read
    NotesUnparsable = 2, // the JSON text does not parse
};

// Stores the NUL-terminated text as a JSON string in UTF-8, converted from its code page first
// unless none is given or it is 65001.
void WriteJsonText(const char* text, std::optional<uint32_t> codePage, Json::Value& value);
void SetJsonUInt(uint32_t number, Json::Value& value);
void SetJsonDouble(double number, Json::Value& value);

// The library's reader settings and NaN, Infinity and -Infinity; the messages go to `errors`.
bool ParseJsonText(std::string& errors, const char* begin, const char* end, Json::Value& root);
// 0 read (or nothing to read: a missing file that need not exist), 25 read error, 26 cannot
// open, 27 does not parse. CR LF reads as LF; the text ends at the first byte 0xFF.
int32_t LoadJsonFile(std::string& errors, const QString& path, Json::Value& root, bool mustExist);

// Appends the file's notes in file order; false with status 1 or 2 (and nothing appended).
bool ReadNotesFile(int32_t& status, const QString& path, std::vector<Note>& notes);
// "2021-03-12-14-05-09"; the fields that cannot be read keep the defaults.
NoteTime ParseNoteTime(const std::string& text);
// "12.3.2021 14:05:09", "2021/3/12 14:05:09" or "3/12/2021 2:05:09 p.m.".
bool ParseNoteDateLine(const std::string& line, NoteTime& date);

} // namespace k220
