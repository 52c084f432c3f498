/*
 * Checks ReadRtf and WriteRtf by reducing a QTextDocument to paragraphs of runs, each a text with
 * its look, and comparing those. RunsOf does the reduction, while R and the small helpers after it
 * build the expected runs. The cases cover reading fixed texts, writing and reading back, text
 * that is no RTF, and damaged RTF, where whatever was read before the fault must be kept.
 */
#include "core/gui/RtfText.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <ostream>
#include <vector>

namespace {

// One run as the reader must give it: its text and what it looks like.
struct Run {
    QString text;
    QString face;
    double points = 0; // 0: the document's size
    QColor color;      // invalid: the automatic colour
    bool bold = false, italic = false, underline = false, strike = false;
    friend bool operator==(const Run&, const Run&) = default;
};
using Paragraph = std::vector<Run>;

std::ostream& operator<<(std::ostream& os, const Run& run) {
    return os << '"' << run.text.toStdString() << "\" " << run.face.toStdString() << ' ' << run.points << ' '
              << (run.color.isValid() ? run.color.name().toStdString() : "auto") << (run.bold ? " b" : "")
              << (run.italic ? " i" : "") << (run.underline ? " ul" : "") << (run.strike ? " s" : "");
}

// The document's paragraphs, adjacent fragments of one look joined into one run.
std::vector<Paragraph> RunsOf(const QTextDocument& document) {
    // A block without fragments still adds an empty Paragraph, so blank lines take part in the
    // comparison.
    std::vector<Paragraph> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            // The values follow the order of Run's fields, so a new or moved field must change
            // here too. A missing size, colour or family becomes 0, an invalid colour or the
            // document's default family.
            Run run{it.fragment().text(),
                    families.isEmpty() ? document.defaultFont().family() : families.front(),
                    f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0,
                    f.foreground().style() == Qt::NoBrush ? QColor() : f.foreground().color(),
                    f.fontWeight() >= QFont::Bold,
                    f.fontItalic(),
                    f.fontUnderline(),
                    f.fontStrikeOut()};
            if (!runs.empty()) {
                // Giving the copy the new run's text leaves the look as the sole difference that
                // == can find.
                Run last = runs.back();
                last.text = run.text;
                if (last == run) {
                    runs.back().text += run.text;
                    continue;
                }
            }
            runs.push_back(run);
        }
        paragraphs.push_back(runs);
    }
    return paragraphs;
}

Run R(const char* text, const char* face, double points = 0) {
    Run run;
    run.text = QString::fromUtf8(text);
    run.face = QString::fromUtf8(face);
    run.points = points;
    return run;
}
// Takes its run by value and returns the changed copy, as do the helpers below, so effects nest:
// Bold(Italic(R("c", "Arial"))).
Run Bold(Run run) {
    run.bold = true;
    return run;
}
Run Italic(Run run) {
    run.italic = true;
    return run;
}
Run Underline(Run run) {
    run.underline = true;
    return run;
}
Run Strike(Run run) {
    run.strike = true;
    return run;
}
Run Colored(Run run, QColor color) {
    run.color = color;
    return run;
}

struct ReadCase {
    const char* name;
    const char* rtf;
    std::vector<Paragraph> expected;
};

} // namespace

TEST(RtfTextTest, ReaderGivesTheRunsOfEachText) {
    const QColor red(255, 0, 0), blue(0, 0, 255);
    const ReadCase cases[] = {
        {"paragraphs",
         R"({\rtf1\ansi\deff1{\fonttbl{\f0\fswiss Arial;}{\f1 Times;}}\pard Hello\par World\f0 !})",
         {{R("Hello", "Times")}, {R("World", "Times"), R("!", "Arial")}}},
        {"effects on and off, faces, sizes and colours",
         R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
         R"(\f0\fs20 a\b b\b0 c\i\ul d\ulnone\i0\strike e\strike0\f1\cf2 f\cf0\fs0 g\plain h\cf1\ul0 i})",
         {{R("a", "Arial", 10), Bold(R("b", "Arial", 10)), R("c", "Arial", 10),
           Italic(Underline(R("d", "Arial", 10))), Strike(R("e", "Arial", 10)),
           Colored(R("f", "Courier New", 10), blue), R("g", "Courier New"), R("h", "Arial"),
           Colored(R("i", "Arial"), red)}}},
        {"bytes in the code page of their font",
         R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}{\f2\fcharset0 Times;}})"
         R"(\f1 \'e8\'9a\f0 \'e8\f2 \'e8})",
         {{R("čš", "Arial CE"), R("и", "Arial"), R("è", "Times")}}},
        {"unicode with its fallback skipped",
         R"({\rtf1{\fonttbl{\f0 Arial;}}\u268?x\uc2\u269\'3f\'3fy{\uc0\u-10179\u-8704 }z})",
         {{R("Čxčy\U0001F600z", "Arial")}}},
        {"destinations, unknown words and nested groups",
         R"({\rtf1{\fonttbl{\f0 Arial;{\*\panose 020b0604}}}{\*\generator Riched20;}{\stylesheet{\s0 Normal;}})"
         R"(\viewkind4\foobar12 a{\b b{\i c}d}e{\info{\title T}}{\pict\wmetafile8 0a0b}{\*\unknown q})"
         R"({\header hidden}f\line g\tab h\{\}\\\~})",
         {{R("a", "Arial"), Bold(R("b", "Arial")), Bold(Italic(R("c", "Arial"))), Bold(R("d", "Arial")),
           R("ef\u2028g\th{}\\\u00a0", "Arial")}}},
        {"binary data and text after the document's group",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}a{\\pict\\bin3 {}}}{}b}trailing",
         {{R("ab", "Arial")}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setPlainText("old");
        ASSERT_TRUE(ReadRtf(QByteArray(c.rtf), document));
        EXPECT_EQ(RunsOf(document), c.expected);
    }
}

TEST(RtfTextTest, WriteThenReadGivesTheSameRunsInPureAscii) {
    QTextDocument document;
    QTextCursor cursor(&document);
    const auto add = [&](const QString& text, auto&& shape) {
        QTextCharFormat format;
        shape(format);
        cursor.insertText(text, format);
    };
    add("Plain {braced} back\\slash ", [](QTextCharFormat&) {});
    add("bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    // This text and the next begin with a space and digits or with -3, which a reader could take
    // for the delimiter or the number of a control word written just before them.
    add(" 12", [](QTextCharFormat& f) { f.setFontFamilies({"Courier New"}); });
    add("-3 italic red", [](QTextCharFormat& f) {
        f.setFontItalic(true);
        f.setForeground(QColor(200, 10, 20));
        f.setFontPointSize(36);
    });
    cursor.insertBlock();
    cursor.insertBlock();
    add("Čeština 日本 \U0001F600\tand\u2028line", [](QTextCharFormat& f) {
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
        f.setFontFamilies({"DejaVu Serif"});
        f.setFontPointSize(10.5);
    });
    add(" blue", [](QTextCharFormat& f) { f.setForeground(QColor(0, 0, 255)); });
    // Characters that are text here even if no writer of RTF would make them.
    add(QString::fromUtf16(u"\u0001 \uFFFC end"), [](QTextCharFormat&) {});

    const QByteArray rtf = WriteRtf(document);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"));
    for (char c : rtf)
        ASSERT_EQ(uchar(c) & 0x80, 0) << "not ASCII";
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    // Comparing runs and not raw formats ignores how fragments are split. A size or colour that
    // the source left unset must stay unset, or 0 and the invalid colour would no longer match.
    EXPECT_EQ(RunsOf(back), RunsOf(document));
    EXPECT_EQ(back.toPlainText(), document.toPlainText());
}

TEST(RtfTextTest, EmptyDocumentAndTextThatIsNoRtf) {
    QTextDocument empty;
    const QByteArray rtf = WriteRtf(empty);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    QTextDocument back;
    back.setPlainText("before");
    ASSERT_TRUE(ReadRtf(rtf, back));
    EXPECT_TRUE(back.isEmpty());

    QTextDocument kept;
    kept.setPlainText("before");
    // RTF must be at the very start: a later {\rtf1 does not count. A refused text leaves the
    // document as it was.
    EXPECT_FALSE(ReadRtf("plain {\\rtf1 later}", kept));
    EXPECT_FALSE(ReadRtf("", kept));
    EXPECT_EQ(kept.toPlainText(), "before");
}

// Damage after a valid start is no failure: ReadRtf still returns true. An incomplete hex escape
// is dropped but the brace after it still closes its group, so the c in the fourth case is read,
// and a \bin count beyond the end swallows the rest. The 100000 nested groups could exhaust the
// stack of a reader that recurses for each group.
TEST(RtfTextTest, MalformedRtfGivesWhatCameBeforeTheFault) {
    const struct {
        QByteArray rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 open {{{{ groups", "open  groups"},
        {"{\\rtf1 cut\\'", "cut"},
        {"{\\rtf1 cut\\'4", "cut"},
        {"{\\rtf1 a{\\b b\\'4}c}", "abc"},
        {"{\\rtf1 a\\u", "a"},
        {"{\\rtf1 a\\bin999999 hidden}", "a"},
        {"{\\rtf1 a}}}} b", "a"},
        {"{\\rtf1 " + QByteArray(100000, '{') + "deep", "deep"},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        // The message is cut to 40 bytes because the last input is over 100000 long.
        ASSERT_TRUE(ReadRtf(c.rtf, document)) << c.rtf.left(40).constData();
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.text)) << c.rtf.left(40).constData();
    }
}
