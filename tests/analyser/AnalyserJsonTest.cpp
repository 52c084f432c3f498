/*
 * Checks how notes files are read, in the dated UTF-16 text form and in the JSON form, and how
 * JSON files are loaded, parsed and given values. The notes tests write bytes to a temporary
 * folder, pass the path to ReadNotesFile and compare its result, its status and its list of notes.
 * Date lines, which divide a text file into notes, are also tested alone. The last test feeds cut
 * and altered images of both forms to the same reader.
 */
#include "analyser/AnalyserJson.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

using namespace k220;
using namespace Qt::Literals::StringLiterals;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// A notes file of the text format: UTF-16LE with its mark.
QByteArray Utf16File(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

NoteTime T(int y, int mo, int d, int h, int mi, int s) {
    return NoteTime{y, mo, d, h, mi, s};
}

} // namespace

TEST(AnalyserJson, TextNotesFile) {
    TempFolder dir;
    struct Case {
        const char* name;
        QString text;
        std::vector<std::pair<NoteTime, std::string>> notes;
    };
    // The expected texts show the line rule: lines are joined by one LF whether the file has CR LF
    // or LF, an empty line in the middle stays, and the line end before the next date line or at
    // the end of the file is dropped.
    const Case cases[] = {
        {"one note of two lines",
         u"12.3.2021 14:05:09\r\nfirst line\r\nsecond line\r\n"_s,
         {{T(2021, 3, 12, 14, 5, 9), "first line\nsecond line"}}},
        {"text before the first date line",
         u"undated\r\n12.3.2021 14:05:09\r\ndated"_s,
         {{T(2000, 1, 1, 0, 0, 0), "undated"}, {T(2021, 3, 12, 14, 5, 9), "dated"}}},
        {"an empty note is dropped",
         u"1.2.2020 10:00:00\r\n2.2.2020 11:00:00\r\nnote\r\n"_s,
         {{T(2020, 2, 2, 11, 0, 0), "note"}}},
        {"p.m. adds 12 hours",
         u"3/12/2021 2:05:09 p.m.\nafternoon\n"_s,
         {{T(2021, 3, 12, 14, 5, 9), "afternoon"}}},
        {"year first",
         u"2021/3/12 08:00:01\r\nmorning\r\n\r\nlast\r\n"_s,
         {{T(2021, 3, 12, 8, 0, 1), "morning\n\nlast"}}},
        {"unicode text becomes UTF-8",
         u"1.1.2022 0:0:0\r\nµm 20 °C\r\n"_s,
         {{T(2022, 1, 1, 0, 0, 0), "µm 20 °C"}}},
        {"only the mark", u""_s, {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.file("notes.txt");
        ASSERT_TRUE(WriteBytes(path, Utf16File(c.text)));
        std::vector<Note> notes;
        int32_t status = -1;
        ASSERT_TRUE(ReadNotesFile(status, path, notes)) << c.name;
        EXPECT_EQ(status, NotesRead);
        // Fatal on a mismatch, because the loop below indexes c.notes by the size of notes and a
        // surplus note would run past its end.
        ASSERT_EQ(notes.size(), c.notes.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].time, c.notes[i].first) << c.name;
            EXPECT_EQ(notes[i].text, c.notes[i].second) << c.name;
        }
    }
}

TEST(AnalyserJson, TextNotesEndAtTheFirstNul) {
    TempFolder dir;
    QByteArray bytes = Utf16File(u"1.1.2022 0:0:0\r\nkept"_s);
    // Two zero bytes make one UTF-16 NUL. The length is needed, since without it the bytes would
    // be taken as a C string and nothing appended.
    bytes.append("\0\0", 2);
    // mid(2) drops the mark that Utf16File puts in front, so this part would read as one more
    // dated note if the reader went on.
    bytes.append(Utf16File(u"\r\n2.2.2022 1:1:1\r\nlost"_s).mid(2));
    bytes.append('x'); // an odd last byte
    ASSERT_TRUE(WriteBytes(dir.file("n"), bytes));
    std::vector<Note> notes;
    int32_t status = -1;
    ASSERT_TRUE(ReadNotesFile(status, dir.file("n"), notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, "kept");
}

TEST(AnalyserJson, JsonNotesFile) {
    TempFolder dir;
    const QString path = dir.file("notes.json");
    ASSERT_TRUE(WriteBytes(path, R"({"notes": [{"time": "2021-03-12-14-05-09", "text": "bearing noise"},
                                              {"time": "2022-1", "text": "partial time"}, 7]})"));
    std::vector<Note> notes;
    int32_t status = -1;
    ASSERT_TRUE(ReadNotesFile(status, path, notes));
    EXPECT_EQ(status, NotesRead);
    // Two notes from three elements: the 7 is no object and is passed over without failing the
    // file.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].time, T(2021, 3, 12, 14, 5, 9));
    EXPECT_EQ(notes[0].text, "bearing noise");
    EXPECT_EQ(notes[1].time, T(2022, 1, 1, 0, 0, 0));

    // Documents of another shape hold no notes; members of another kind read as empty.
    for (const char* other : {"[1, 2]", R"({"notes": 3})", "12"}) {
        ASSERT_TRUE(WriteBytes(path, other));
        std::vector<Note> none;
        EXPECT_TRUE(ReadNotesFile(status, path, none)) << other;
        EXPECT_TRUE(none.empty()) << other;
    }
    ASSERT_TRUE(WriteBytes(path, R"({"notes": [{"time": 5, "text": []}]})"));
    notes.clear();
    EXPECT_TRUE(ReadNotesFile(status, path, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].time, NoteTime{});
    EXPECT_EQ(notes[0].text, "");
}

TEST(AnalyserJson, UnreadableNotesFiles) {
    TempFolder dir;
    // One note stands in the list beforehand, so the last check can tell a list left alone from
    // one cleared or added to.
    std::vector<Note> notes(1);
    int32_t status = -1;
    EXPECT_FALSE(ReadNotesFile(status, dir.file("missing"), notes));
    EXPECT_EQ(status, NotesUnreadable);
    EXPECT_FALSE(ReadNotesFile(status, dir.path(), notes));
    EXPECT_EQ(status, NotesUnreadable);
    ASSERT_TRUE(WriteBytes(dir.file("bad"), "{\"notes\": ["));
    EXPECT_FALSE(ReadNotesFile(status, dir.file("bad"), notes));
    EXPECT_EQ(status, NotesUnparsable);
    // An empty file can be opened, so it fails in parsing, not in reading. A file with the mark
    // alone is different: it reads as text without notes.
    ASSERT_TRUE(WriteBytes(dir.file("empty"), ""));
    EXPECT_FALSE(ReadNotesFile(status, dir.file("empty"), notes));
    EXPECT_EQ(status, NotesUnparsable);
    EXPECT_EQ(notes.size(), 1u) << "a failed read appends nothing";
}

TEST(AnalyserJson, NoteDateLines) {
    struct Case {
        const char* line;
        bool isDate;
        NoteTime time;
    };
    // The separators decide the order of the parts: 12.3.2021 is day first, 3/12/2021 month first
    // and 2021/3/12 year first. The p.m. mark is matched by case, so "P.M." still makes a date
    // line but leaves the hour at 2. A date without a full time is refused, and so is a day too
    // large for 32 bits.
    const Case cases[] = {
        {"12.3.2021 14:05:09", true, T(2021, 3, 12, 14, 5, 9)},
        {" 12 . 3 . 2021   14 : 05 : 09 ", true, T(2021, 3, 12, 14, 5, 9)},
        {"1.1.99 1:2:3", true, T(99, 1, 1, 1, 2, 3)}, // the first form does not test the year
        {"2021/3/12 14:05:09", true, T(2021, 3, 12, 14, 5, 9)},
        {"3/12/2021 2:05:09 p.m.", true, T(2021, 3, 12, 14, 5, 9)},
        {"3/12/2021 2:05:09 a.m.", true, T(2021, 3, 12, 2, 5, 9)},
        {"3/12/2021 2:05:09 P.M.", true, T(2021, 3, 12, 2, 5, 9)},
        {"3/12/1600 2:05:09 p.m.", false, {}},
        {"12.3.2021", false, {}},
        {"12.3.2021 14:05", false, {}},
        {"12-3-2021 14:05:09", false, {}},
        {"bearing noise", false, {}},
        {"", false, {}},
        {"99999999999.1.2021 1:1:1", false, {}},
    };
    for (const Case& c : cases) {
        NoteTime t;
        EXPECT_EQ(ParseNoteDateLine(c.line, t), c.isDate) << c.line;
        if (c.isDate) {
            EXPECT_EQ(t, c.time) << c.line;
        }
    }
    EXPECT_EQ(ParseNoteTime("2021-03-12-14-05-09"), T(2021, 3, 12, 14, 5, 9));
    // Parsing stops at the x: year and month are kept, the day falls to 1, and the 14 behind it is
    // not taken as the hour.
    EXPECT_EQ(ParseNoteTime("2021-03-x-14"), T(2021, 3, 1, 0, 0, 0));
    EXPECT_EQ(ParseNoteTime(""), NoteTime{});
}

TEST(AnalyserJson, LoadJsonFileCodes) {
    TempFolder dir;
    Json::Value root = 5;
    std::string errors;
    // The last argument says whether the file must exist: the same missing file gives 0 with false
    // and 26 with true.
    EXPECT_EQ(LoadJsonFile(errors, dir.file("missing"), root, false), 0);
    EXPECT_EQ(root, Json::Value(5)) << "nothing read";
    EXPECT_EQ(LoadJsonFile(errors, dir.file("missing"), root, true), 26);
    EXPECT_EQ(LoadJsonFile(errors, dir.path(), root, true), 26);

    ASSERT_TRUE(WriteBytes(dir.file("empty"), ""));
    EXPECT_EQ(LoadJsonFile(errors, dir.file("empty"), root, true), 27);
    ASSERT_TRUE(WriteBytes(dir.file("bad"), "{\"a\": }"));
    EXPECT_EQ(LoadJsonFile(errors, dir.file("bad"), root, false), 27);
    EXPECT_FALSE(errors.empty());

    ASSERT_TRUE(WriteBytes(dir.file("crlf"), "{\r\n\"text\": \"a\r\nb\",\r\n\"n\": 1\r\n}\r\n"));
    ASSERT_EQ(LoadJsonFile(errors, dir.file("crlf"), root, true), 0);
    EXPECT_EQ(root["text"].asString(), "a\nb") << "text mode: CR LF reads as LF";
    // The root value ends at the closing brace. What follows does not fail the load, not even a
    // 0xFF byte, which is not valid UTF-8.
    ASSERT_TRUE(WriteBytes(dir.file("ok"), "{\r\n\"n\": 1,\r\n\"s\": \"x\"\r\n}\r\n\xFFgarbage"));
    EXPECT_EQ(LoadJsonFile(errors, dir.file("ok"), root, true), 0);
    EXPECT_EQ(root["n"].asInt(), 1);
    EXPECT_EQ(root["s"].asString(), "x");
}

TEST(AnalyserJson, ParseAcceptsSpecialFloats) {
    const std::string text = "[NaN, Infinity, -Infinity, 1.5]";
    Json::Value root;
    std::string errors;
    ASSERT_TRUE(ParseJsonText(errors, text.data(), text.data() + text.size(), root)) << errors;
    EXPECT_TRUE(std::isnan(root[0].asDouble()));
    EXPECT_EQ(root[1].asDouble(), INFINITY);
    EXPECT_EQ(root[2].asDouble(), -INFINITY);
    const std::string bad = "[1,";
    EXPECT_FALSE(ParseJsonText(errors, bad.data(), bad.data() + bad.size(), root));
    EXPECT_FALSE(errors.empty());
    // Nesting is limited: 100000 open brackets must give false, where recursion without a limit
    // could use up the stack.
    const std::string deep(100000, '[');
    EXPECT_FALSE(ParseJsonText(errors, deep.data(), deep.data() + deep.size(), root)) << "too deep";
}

TEST(AnalyserJson, TextAndNumberSetters) {
    Json::Value v;
    // 0xB5 is µ in code page 1252, so the one byte is stored as the two UTF-8 bytes of µ.
    WriteJsonText("\xB5m", 1252u, v);
    EXPECT_EQ(v.asString(), "µm");
    WriteJsonText("\xB5m", std::nullopt, v);
    EXPECT_EQ(v.asString(), "\xB5m") << "no code page: bytes as they are";
    WriteJsonText("µm", 65001u, v);
    EXPECT_EQ(v.asString(), "µm");
    WriteJsonText(nullptr, std::nullopt, v);
    EXPECT_EQ(v.asString(), "");
    // Above 2147483647, the largest signed 32-bit value, so it must be held as unsigned.
    SetJsonUInt(4000000000u, v);
    EXPECT_TRUE(v.isUInt());
    EXPECT_EQ(v.asUInt(), 4000000000u);
    SetJsonDouble(INFINITY, v);
    EXPECT_TRUE(v.isDouble());
    EXPECT_EQ(v.asDouble(), INFINITY);
}

TEST(AnalyserJson, DamagedNotesFilesReadOrFailCleanly) {
    TempFolder dir;
    const QByteArray images[] = {
        Utf16File(u"undated\r\n12.3.2021 14:05:09\r\nfirst\r\n3/12/2021 2:05:09 p.m.\r\nsecond\r\n"_s),
        R"({"notes": [{"time": "2021-03-12-14-05-09", "text": "bearing noise"}]})",
    };
    const QString path = dir.file("n");
    for (const QByteArray& image : images) {
        std::vector<QByteArray> damaged;
        // The bound is inclusive, so the cuts run from the empty file to the whole image. With two
        // flips per byte, an image of n bytes gives 3n + 1 files.
        for (qsizetype cut = 0; cut <= image.size(); ++cut)
            damaged.push_back(image.left(cut));
        for (qsizetype at = 0; at < image.size(); ++at) {
            for (uint8_t flip : {0x01, 0xFF}) {
                QByteArray b = image;
                b[at] = static_cast<char>(b[at] ^ flip);
                damaged.push_back(b);
            }
        }
        for (const QByteArray& bytes : damaged) {
            ASSERT_TRUE(WriteBytes(path, bytes));
            std::vector<Note> notes;
            int32_t status = -1;
            // Damage may still leave a readable file, so either outcome is accepted. A failure
            // must be one of parsing, since the file exists, and must not leave the notes read
            // before the fault in the list.
            if (ReadNotesFile(status, path, notes)) {
                EXPECT_EQ(status, NotesRead);
            } else {
                EXPECT_EQ(status, NotesUnparsable);
                EXPECT_TRUE(notes.empty());
            }
        }
    }
}
