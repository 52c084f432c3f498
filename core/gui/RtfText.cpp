#include "core/gui/RtfText.h"

#include "platform/CodePage.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// --- reading ---

// The code page that a font's character set stands for; 0 for the document's own page (the
// default and the symbol character sets, and a font without one).
uint32_t CharSetCodePage(int charSet) {
    switch (charSet) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Destinations whose text is never shown; a group opened by one of them is skipped whole.
bool IsSkippedDestination(const QByteArray& word) {
    static const char* const kSkipped[] = {"pict",
                                           "info",
                                           "stylesheet",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "object",
                                           "objdata",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "datastore",
                                           "colorschememapping",
                                           "latentstyles",
                                           "filetbl",
                                           "revtbl",
                                           "author",
                                           "operator",
                                           "title",
                                           "subject",
                                           "keywords",
                                           "comment",
                                           "doccomm",
                                           "fldinst",
                                           "nonshppict",
                                           "bkmkstart",
                                           "bkmkend",
                                           "pntext",
                                           "pntxta",
                                           "pntxtb",
                                           "annotation",
                                           "atnid",
                                           "atnauthor",
                                           "xe",
                                           "tc",
                                           "txe",
                                           "userprops",
                                           "mmathPr",
                                           "pgdsctbl",
                                           "template",
                                           "buptim",
                                           "creatim",
                                           "printim",
                                           "revtim",
                                           "company",
                                           "manager",
                                           "category",
                                           "hlinkbase",
                                           "field_private",
                                           "protusertbl",
                                           "wgrffmtfilter",
                                           "passwordhash",
                                           "shp",
                                           "sp"};
    for (const char* name : kSkipped)
        if (word == name)
            return true;
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct FontEntry {
    QString name;
    uint32_t codePage = 0;
};

enum class Destination { Text, FontTable, ColorTable, Skip };

// What a group carries; a closing brace restores the enclosing group's state.
struct GroupState {
    Destination destination = Destination::Text;
    int font = -1;
    int sizeHalfPoints = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int unicodeSkip = 1;

    bool SameRun(const GroupState& other) const {
        return font == other.font && sizeHalfPoints == other.sizeHalfPoints && color == other.color &&
               bold == other.bold && italic == other.italic && underline == other.underline &&
               strike == other.strike;
    }
};

class RtfReader {
public:
    RtfReader(const QByteArray& rtf, QTextDocument& document)
        : m_data(rtf.constData()), m_end(rtf.constData() + rtf.size()), m_cursor(&document) {
        m_documentCodePage = platform::ResolveCodePage(CP_ACP);
    }

    void Run();

private:
    void ReadControl();
    void Word(const QByteArray& word, bool hasParameter, int parameter);
    void Text(QChar c);
    void HexByte(uint8_t byte);
    void FlushBytes();
    void FlushText();
    void EndTableEntry();
    uint32_t FontCodePage() const;
    QTextCharFormat FormatOf(const GroupState& state);
    // A counted skip after \uN: true when the token is eaten by it.
    bool SkipFallback() {
        if (m_fallbackLeft <= 0)
            return false;
        --m_fallbackLeft;
        return true;
    }

    const char* m_data;
    const char* m_end;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    GroupState m_state;
    bool m_groupStart = false;
    int m_fallbackLeft = 0;
    uint32_t m_documentCodePage = 1252;
    int m_defaultFont = 0; // the font of text without \f

    QHash<int, FontEntry> m_fonts;
    int m_tableFont = -1;
    int m_tableCharSet = -1;
    QByteArray m_tableName;
    QList<QColor> m_colors; // index 0 is the automatic colour (invalid)
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;

    QByteArray m_bytes; // \'xx bytes waiting for their code page
    QString m_text;     // text waiting for its run to end
    GroupState m_textState;
    bool m_haveFormat = false;
    GroupState m_formatState;
    QTextCharFormat m_format;
};

void RtfReader::Run() {
    while (m_data < m_end) {
        const char c = *m_data;
        if (c == '{') {
            ++m_data;
            FlushBytes();
            m_fallbackLeft = 0;
            m_stack.push_back(m_state);
            m_groupStart = true;
            continue;
        }
        if (c == '}') {
            ++m_data;
            FlushBytes();
            m_fallbackLeft = 0;
            if (m_state.destination == Destination::FontTable)
                EndTableEntry();
            if (m_stack.empty())
                break;
            m_state = m_stack.back();
            m_stack.pop_back();
            m_groupStart = false;
            if (m_stack.empty())
                break; // the document's own group has ended: what follows is no text

            continue;
        }
        if (c == '\\') {
            ReadControl();
            m_groupStart = false;
            continue;
        }
        ++m_data;
        m_groupStart = false;
        if (c == '\r' || c == '\n')
            continue;
        if (m_state.destination == Destination::Skip)
            continue;
        FlushBytes();
        if (SkipFallback())
            continue;
        Text(QChar::fromLatin1(c));
    }
    FlushBytes();
    FlushText();
}

void RtfReader::ReadControl() {
    ++m_data; // the backslash
    if (m_data >= m_end)
        return;
    const char c = *m_data;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        // A control symbol.
        ++m_data;
        if (c == '\'') {
            // Two hex digits; a brace or other character in their place is left to be read.
            int value = 0;
            for (int digit = 0; digit < 2; ++digit) {
                const int v = m_data < m_end ? HexDigit(*m_data) : -1;
                if (v < 0)
                    return;
                value = value * 16 + v;
                ++m_data;
            }
            if (m_state.destination == Destination::Skip)
                return;
            if (SkipFallback())
                return;
            HexByte(uint8_t(value));
            return;
        }
        if (c == '*') {
            if (m_groupStart)
                m_state.destination = Destination::Skip;
            return;
        }
        if (m_state.destination == Destination::Skip)
            return;
        FlushBytes();
        if (SkipFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(QChar::fromLatin1(c));
            break;
        case '~':
            Text(QChar(0x00A0));
            break;
        case '_':
            Text(QChar(0x2011));
            break;
        case '\r':
        case '\n':
            Word("par", false, 0);
            break;
        default:
            break; // \- \: and the like show nothing
        }
        return;
    }
    const char* wordStart = m_data;
    while (m_data < m_end && ((*m_data >= 'a' && *m_data <= 'z') || (*m_data >= 'A' && *m_data <= 'Z')))
        ++m_data;
    const QByteArray word(wordStart, int(m_data - wordStart));
    bool hasParameter = false;
    bool negative = false;
    long long parameter = 0;
    if (m_data < m_end && *m_data == '-') {
        negative = true;
        ++m_data;
    }
    while (m_data < m_end && *m_data >= '0' && *m_data <= '9') {
        hasParameter = true;
        if (parameter < 100000000)
            parameter = parameter * 10 + (*m_data - '0');
        ++m_data;
    }
    if (negative)
        parameter = -parameter;
    if (m_data < m_end && *m_data == ' ')
        ++m_data; // the delimiter belongs to the word
    if (word == "bin") {
        // Binary data: its bytes are never text, whatever they hold.
        const long long skip = hasParameter && parameter > 0 ? parameter : 0;
        m_data += std::min<long long>(skip, m_end - m_data);
        return;
    }
    if (m_state.destination == Destination::Skip)
        return;
    if (m_groupStart && IsSkippedDestination(word)) {
        m_state.destination = Destination::Skip;
        return;
    }
    if (word != "u" && word != "uc" && SkipFallback())
        return;
    Word(word, hasParameter, int(parameter));
}

void RtfReader::Word(const QByteArray& word, bool hasParameter, int parameter) {
    const bool on = !hasParameter || parameter != 0;
    GroupState& s = m_state;
    if (s.destination == Destination::FontTable) {
        if (word == "f") {
            EndTableEntry();
            m_tableFont = parameter;
        } else if (word == "fcharset") {
            m_tableCharSet = parameter;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        if (word == "red")
            m_red = parameter, m_colorGiven = true;
        else if (word == "green")
            m_green = parameter, m_colorGiven = true;
        else if (word == "blue")
            m_blue = parameter, m_colorGiven = true;
        return;
    }
    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
        m_tableFont = -1;
        m_tableCharSet = -1;
        m_tableName.clear();
    } else if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_colorGiven = false;
        m_red = m_green = m_blue = 0;
    } else if (word == "deff") {
        m_defaultFont = hasParameter ? parameter : 0;
    } else if (word == "ansicpg") {
        if (hasParameter && parameter > 0 && platform::IsValidCodePage(uint32_t(parameter)))
            m_documentCodePage = uint32_t(parameter);
    } else if (word == "par") {
        FlushBytes();
        FlushText();
        m_cursor.insertBlock();
    } else if (word == "line") {
        FlushBytes();
        Text(QChar::LineSeparator);
    } else if (word == "tab") {
        FlushBytes();
        Text(QLatin1Char('\t'));
    } else if (word == "u" && hasParameter) {
        FlushBytes();
        Text(QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter)));
        m_fallbackLeft = s.unicodeSkip;
    } else if (word == "uc") {
        s.unicodeSkip = hasParameter && parameter >= 0 ? parameter : 1;
    } else if (word == "plain") {
        FlushBytes();
        s.font = -1;
        s.sizeHalfPoints = 0;
        s.color = 0;
        s.bold = s.italic = s.underline = s.strike = false;
    } else if (word == "b") {
        FlushBytes();
        s.bold = on;
    } else if (word == "i") {
        FlushBytes();
        s.italic = on;
    } else if (word == "ul") {
        FlushBytes();
        s.underline = on;
    } else if (word == "ulnone") {
        FlushBytes();
        s.underline = false;
    } else if (word == "strike") {
        FlushBytes();
        s.strike = on;
    } else if (word == "fs") {
        FlushBytes();
        s.sizeHalfPoints = hasParameter && parameter > 0 ? parameter : 0;
    } else if (word == "f") {
        FlushBytes();
        s.font = hasParameter ? parameter : -1;
    } else if (word == "cf") {
        FlushBytes();
        s.color = hasParameter && parameter > 0 ? parameter : 0;
    }
    // \rtf1, \ansi, \deff, \pard and every word not known here change nothing we keep.
}

uint32_t RtfReader::FontCodePage() const {
    const auto it = m_fonts.constFind(m_state.font < 0 ? m_defaultFont : m_state.font);
    if (it != m_fonts.constEnd() && it->codePage != 0)
        return it->codePage;
    return m_documentCodePage;
}

void RtfReader::HexByte(uint8_t byte) {
    if (m_state.destination == Destination::FontTable) {
        // A face name in the page of its own character set (known once the entry ends).
        m_tableName.append(char(byte));
        return;
    }
    if (m_state.destination != Destination::Text)
        return;
    m_bytes.append(char(byte));
}

// Bytes of a double-byte page come in pairs of \'xx, so they are converted together.
void RtfReader::FlushBytes() {
    if (m_bytes.isEmpty())
        return;
    QString text;
    if (!platform::DecodeCodePage(FontCodePage(), m_bytes, text))
        platform::DecodeCodePage(m_documentCodePage, m_bytes, text);
    m_bytes.clear();
    for (QChar c : std::as_const(text))
        Text(c);
}

void RtfReader::Text(QChar c) {
    switch (m_state.destination) {
    case Destination::Skip:
        return;
    case Destination::FontTable:
        if (c == QLatin1Char(';'))
            EndTableEntry();
        else
            m_tableName.append(c.toLatin1());
        return;
    case Destination::ColorTable:
        if (c == QLatin1Char(';')) {
            m_colors.append(m_colorGiven ? QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                                  std::clamp(m_blue, 0, 255))
                                         : QColor());
            m_colorGiven = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    case Destination::Text:
        break;
    }
    if (!m_text.isEmpty() && !m_textState.SameRun(m_state))
        FlushText();
    if (m_text.isEmpty())
        m_textState = m_state;
    m_text.append(c);
}

void RtfReader::EndTableEntry() {
    if (m_tableFont >= 0 && !m_tableName.trimmed().isEmpty()) {
        FontEntry entry;
        entry.codePage = CharSetCodePage(m_tableCharSet);
        QString name;
        if (!platform::DecodeCodePage(entry.codePage ? entry.codePage : m_documentCodePage,
                                      m_tableName.trimmed(), name))
            name = QString::fromLatin1(m_tableName.trimmed());
        entry.name = name;
        m_fonts.insert(m_tableFont, entry);
    }
    m_tableFont = -1;
    m_tableCharSet = -1;
    m_tableName.clear();
}

QTextCharFormat RtfReader::FormatOf(const GroupState& state) {
    if (m_haveFormat && m_formatState.SameRun(state))
        return m_format;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(state.font < 0 ? m_defaultFont : state.font);
    if (font != m_fonts.constEnd())
        format.setFontFamilies({font->name});
    if (state.sizeHalfPoints > 0)
        format.setFontPointSize(state.sizeHalfPoints / 2.0);
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    if (state.color > 0 && state.color < m_colors.size() && m_colors[state.color].isValid())
        format.setForeground(m_colors[state.color]);
    m_format = format;
    m_formatState = state;
    m_haveFormat = true;
    return format;
}

void RtfReader::FlushText() {
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, FormatOf(m_textState));
    m_text.clear();
}

// --- writing ---

// A run's attributes as the writer spells them.
struct RunState {
    int font = 0;
    int sizeHalfPoints = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    friend bool operator==(const RunState&, const RunState&) = default;
};

void AppendNumber(QByteArray& out, const char* word, int value) {
    out.append(word);
    out.append(QByteArray::number(value));
}

// Text as ASCII RTF: the three special characters escaped, the rest outside 7-bit ASCII
// as \uN? with the signed 16-bit number.
void AppendEscaped(QByteArray& out, QStringView text, bool& needSpace) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == QChar::LineSeparator) {
            out.append(u == u'\t' ? "\\tab" : "\\line");
            needSpace = true;
            continue;
        }
        if (u >= 0x20 && u < 0x7F) {
            if (needSpace && (u == u' ' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                              (u >= u'0' && u <= u'9') || u == u'-'))
                out.append(' ');
            needSpace = false;
            if (u == u'\\' || u == u'{' || u == u'}')
                out.append('\\');
            out.append(char(u));
            continue;
        }
        AppendNumber(out, "\\u", int(int16_t(u)));
        out.append('?');
        needSpace = false;
    }
}

} // namespace

bool ReadRtf(const QByteArray& rtf, QTextDocument& document) {
    qsizetype start = 0;
    while (start < rtf.size() &&
           (rtf[start] == ' ' || rtf[start] == '\r' || rtf[start] == '\n' || rtf[start] == '\t'))
        ++start;
    if (!rtf.mid(start, 5).startsWith("{\\rtf"))
        return false;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    {
        RtfReader reader(start ? rtf.mid(start) : rtf, document);
        reader.Run();
    }
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return true;
}

QByteArray WriteRtf(const QTextDocument& document) {
    const QString defaultFace = document.defaultFont().family();
    QStringList faces{defaultFace};
    QList<QColor> colors;
    std::vector<std::vector<std::pair<QString, RunState>>> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        std::vector<std::pair<QString, RunState>> runs;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Pictures and other objects are no text of the subset.
            if (!fragment.isValid() || fragment.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            RunState run;
            const QStringList families = format.fontFamilies().toStringList();
            const QString face = families.isEmpty() ? defaultFace : families.front();
            run.font = int(faces.indexOf(face));
            if (run.font < 0) {
                run.font = int(faces.size());
                faces << face;
            }
            if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
                run.sizeHalfPoints = qRound(format.fontPointSize() * 2);
            run.bold = format.fontWeight() >= QFont::Bold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            run.strike = format.fontStrikeOut();
            if (format.foreground().style() != Qt::NoBrush) {
                const QColor color = format.foreground().color().toRgb();
                const QColor opaque(color.red(), color.green(), color.blue());
                qsizetype index = colors.indexOf(opaque);
                if (index < 0) {
                    index = colors.size();
                    colors << opaque;
                }
                run.color = int(index) + 1;
            }
            runs.emplace_back(fragment.text(), run);
        }
        blocks.push_back(std::move(runs));
    }

    QByteArray out;
    out.reserve(document.characterCount() * 2 + 256);
    out.append("{\\rtf1\\ansi");
    AppendNumber(out, "\\ansicpg", int(platform::ResolveCodePage(CP_ACP)));
    out.append("\\deff0{\\fonttbl");
    for (int i = 0; i < faces.size(); ++i) {
        AppendNumber(out, "{\\f", i);
        out.append("\\fnil ");
        bool needSpace = false;
        AppendEscaped(out, faces[i], needSpace);
        out.append(";}");
    }
    out.append("}\n{\\colortbl ;");
    for (const QColor& color : std::as_const(colors)) {
        AppendNumber(out, "\\red", color.red());
        AppendNumber(out, "\\green", color.green());
        AppendNumber(out, "\\blue", color.blue());
        out.append(';');
    }
    out.append("}\n");
    RunState current;
    out.append("\\pard\\plain\\f0");
    bool needSpace = true;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (b > 0) {
            out.append("\\par\n");
            needSpace = false;
        }
        for (const auto& [text, run] : blocks[b]) {
            if (!(run == current)) {
                // A changed run states all its attributes afresh.
                out.append("\\plain");
                AppendNumber(out, "\\f", run.font);
                if (run.sizeHalfPoints > 0)
                    AppendNumber(out, "\\fs", run.sizeHalfPoints);
                if (run.color > 0)
                    AppendNumber(out, "\\cf", run.color);
                if (run.bold)
                    out.append("\\b");
                if (run.italic)
                    out.append("\\i");
                if (run.underline)
                    out.append("\\ul");
                if (run.strike)
                    out.append("\\strike");
                current = run;
                needSpace = true;
            }
            AppendEscaped(out, text, needSpace);
        }
    }
    out.append("}\n");
    return out;
}
