// Every text a user reads is English and reaches the screen without a developer's marker: the
// string literals of the program's sources and the text catalogue as the built English language
// file gives it.
#include "core/StrSection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace usertexts {
namespace {

// Gathers two lists of texts, the string literals scanned out of the C++ sources and the entries
// of the text catalogue, and searches them for Czech, developers' markers, misspelled double
// letters and glued parentheses. Both lists are built on first use and kept in function statics,
// so the tests share them and do not depend on their order. The finders look at one text at a
// time. Each test collects the hits into one list and expects it to be empty, so a single run
// reports them together. Literals that may stay as they are stand in tables with their file.
const QString kSourceRoot = QStringLiteral(ORVEX_SOURCE_DIR);
const QString kInstallRoot = QStringLiteral(ORVEX_INSTALL_ROOT);

struct Literal {
    QString file; // relative to the source root
    int line = 0;
    QString text; // as written, escapes kept
};

// The string literals of one C++ file; comments, character literals and #include lines are
// skipped, raw strings are read whole.
std::vector<Literal> LiteralsOf(const QString& file, const QString& src) {
    std::vector<Literal> out;
    const qsizetype n = src.size();
    int line = 1;
    bool lineStart = true;
    // The loop header does not advance i: each branch consumes one whole token and continues
    // behind it. The comment branches stand before the quote branches, so a quotation mark inside
    // a comment opens no literal.
    for (qsizetype i = 0; i < n;) {
        const QChar c = src[i];
        // Newlines between tokens are counted here. The branches for // comments and #include
        // therefore stop on the newline and leave it to this one, while those for block comments
        // and raw strings count the lines they jump over.
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        // Blanks leave lineStart set, so an indented #include still counts as standing at the
        // start of its line.
        if (c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        const bool atLineStart = lineStart;
        lineStart = false;
        if (src.mid(i, 2) == u"//") {
            i = src.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        if (src.mid(i, 2) == u"/*") {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(src).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c == u'#' && atLineStart && QStringView(src).mid(i).startsWith(u"#include")) {
            i = src.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        const bool wordBefore = i > 0 && (src[i - 1].isLetterOrNumber() || src[i - 1] == u'_');
        if (c == u'\'' && !wordBefore) {
            qsizetype j = i + 1;
            while (j < n && src[j] != u'\'' && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            i = j + 1;
            continue;
        }
        if (c == u'R' && i + 1 < n && src[i + 1] == u'"') {
            const qsizetype open = src.indexOf(u'(', i + 2);
            // The closing mark repeats the delimiter that stands before the parenthesis: for
            // R"x(a"b)x" it is )x" and the text is a"b, whose inner quote ends nothing.
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            const qsizetype stop = end < 0 ? n : end;
            out.push_back({file, line, src.mid(open + 1, stop - open - 1)});
            line += int(QStringView(src).mid(i, stop - i).count(u'\n'));
            i = stop + close.size();
            continue;
        }
        if (c == u'"') {
            qsizetype j = i + 1;
            while (j < n && src[j] != u'"' && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            out.push_back({file, line, src.mid(i + 1, j - i - 1)});
            i = j + 1;
            continue;
        }
        ++i;
    }
    return out;
}

// Every literal of the program's sources: the C++ files outside the tests, benchmarks,
// documents, scripts and build folders.
const std::vector<Literal>& ProductLiterals() {
    static const std::vector<Literal> all = [] {
        static const QSet<QString> kNotProduct = {"tests", "bench", "docs", "scripts", "cmake"};
        std::vector<Literal> out;
        // Only folders right under the root are walked, so a source file lying in the root itself
        // is not read. The names to leave out are compared at this level alone: a folder called
        // tests deeper down is still searched.
        QDirIterator top(kSourceRoot, QDir::Dirs | QDir::NoDotAndDotDot);
        while (top.hasNext()) {
            const QString name = QFileInfo(top.next()).fileName();
            if (name.startsWith(u'.') || name.startsWith(QLatin1String("build")) ||
                kNotProduct.contains(name))
                continue;
            QDirIterator it(top.filePath(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                // The + 1 drops the slash behind the root. The rest is compared in full with the
                // file names in kCzechAllowed and kMarkerAllowed, so those must be written
                // relative to the root.
                const QString relative = path.mid(kSourceRoot.size() + 1);
                for (Literal& l : LiteralsOf(relative, QString::fromUtf8(f.readAll())))
                    out.push_back(std::move(l));
            }
        }
        return out;
    }();
    return all;
}

struct CatalogueText {
    QString where; // section/key
    QString text;
};

// Every text of the catalogue as the program shows it with the built English language file.
const std::vector<CatalogueText>& CatalogueTexts() {
    static const std::vector<CatalogueText> all = [] {
        // This works on the program's global catalogue. The language file is loaded after the
        // sections are registered, and the texts are collected last; the list holds copies, so it
        // does not follow later changes of the catalogue.
        g_strManager.Reset();
        g_strManager.RegisterAllSections();
        g_strManager.LoadLanguageFile(kInstallRoot + QStringLiteral("/lng/eng.lng"));
        std::vector<CStrSection*> sections;
        g_strManager.GetSections(sections);
        std::vector<CatalogueText> out;
        for (const CStrSection* s : sections)
            for (const TextEntry& e : s->GetEntries())
                out.push_back({s->GetName() + u'/' + e.key, *e.target});
        return out;
    }();
    return all;
}

// --- Czech ---

const QString kCzechLetters = QString::fromUtf8("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");

// Common Czech words, written without their diacritics as the old texts often were.
const QSet<QString>& CzechWords() {
    // CzechIn looks up words folded to plain lower-case letters, so an entry with a capital or a
    // diacritic could not match. Each form of a word needs its own entry: bunka does not cover
    // bunky.
    static const QSet<QString> words = {
        "adresar",      "adresare",      "ano",           "bacha",       "bunek",        "bunka",
        "bunku",        "bunky",         "byl",           "byla",        "bylo",         "byt",
        "cas",          "chyba",         "chybe",         "chybne",      "cislo",        "citlivost",
        "databaze",     "databazi",      "datova",        "datove",      "dlouho",       "doslo",
        "editace",      "exportu",       "frekvence",     "funkce",      "generovani",   "hodnota",
        "hodnoty",      "importovanych", "jestli",        "jiz",         "jsou",         "konci",
        "konfiguracni", "konfiguracnim", "krok",          "ktere",       "mazani",       "mereni",
        "mezi",         "musi",          "nacist",        "nacitam",     "nalezen",      "nalezena",
        "nalezeny",     "nasobek",       "nasobkem",      "nastavit",    "nastavovat",   "nebo",
        "nebyl",        "nebyly",        "neexistuji",    "nejde",       "nejdou",       "nelze",
        "nenalezen",    "nenalezena",    "nenalezeny",    "nenastaven",  "neni",         "neocekavane",
        "nepodarila",   "nepodarilo",    "nepodporovana", "nepovolena",  "neznama",      "nule",
        "obrazku",      "obsah",         "obsahuje",      "odecitat",    "platne",       "pochuzkoveho",
        "pochuzkovy",   "pocet",         "podle",         "ponechat",    "pozice",       "pouzit",
        "pouziji",      "prazdne",       "prehravani",    "prevodnik",   "prikaz",       "pripojeni",
        "protokolu",    "provest",       "prvek",         "prvky",       "radku",        "rozsah",
        "rychlost",     "rychlosti",     "sekce",         "sekci",       "selhalo",      "seznamu",
        "smazan",       "smazani",       "smazat",        "soubor",      "souboru",      "spatny",
        "spektra",      "spustit",       "stromu",        "treba",       "trvat",        "ukladani",
        "ulozen",       "ulozeno",       "ulozit",        "vetsi",       "vyber",        "vyberte",
        "vykonat",      "zacatku",       "zacnu",         "zadej",       "zadne",        "zapnuto",
        "zaporny",      "zaznam",        "zaznamu",       "zkombinovat", "zkontrolujte", "zmena",
        "zvolit"};
    return words;
}

QString WithoutDiacritics(const QString& text) {
    QString out;
    // Decomposition splits Č into C and a combining caron; dropping the non-spacing marks leaves
    // the C.
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

// What makes the text Czech: its Czech letters and words; empty for other texts.
QStringList CzechIn(const QString& text) {
    // Letters are looked for in the text as it stands, because folding would remove them; words
    // are looked up in the folded text. "Není" gives í and neni, "neni" gives the word alone.
    QStringList found;
    for (QChar c : text)
        if (kCzechLetters.contains(c))
            found << QString(c);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = word.globalMatch(WithoutDiacritics(text)); it.hasNext();) {
        const QString w = it.next().captured().toLower();
        if (CzechWords().contains(w))
            found << w;
    }
    return found;
}

struct Allowed {
    const char* file;
    const char* text;
    const char* reason;
};

// Literals that stay as they are, with the reason.
constexpr Allowed kCzechAllowed[] = {
    {"app/tree/TxtImport.cpp", "Cas", "the column title of the text files the import reads"},
};

// Takes the table as a pointer range. File and text must both be equal in full, so Cas in another
// file, or inside a longer text of the same file, is still reported.
bool IsAllowed(const Allowed* begin, const Allowed* end, const Literal& l) {
    for (const Allowed* a = begin; a != end; ++a)
        if (l.file == QLatin1String(a->file) && l.text == QString::fromUtf8(a->text))
            return true;
    return false;
}

// A developer's marker: "#" or "##" right before the first word. A heading that is only "#", a
// number sign before a digit and a colour ("#a0b0c0") are no markers.
bool HasMarker(const QString& text) {
    // This expression also fits a colour that begins with a letter: in #a0b0c0 the a passes for
    // the start of a word. The second expression, three to eight hex digits up to the end, takes
    // such texts out again.
    static const QRegularExpression marker(QStringLiteral("^#+ ?[A-Za-z]"));
    static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{3,8}$"));
    return marker.match(text).hasMatch() && !colour.match(text).hasMatch();
}

// Files whose marked literals are names that no one reads, with the reason.
struct AllowedPattern {
    const char* file;
    // A regular expression that is searched for anywhere in the text. The entries anchor it with ^
    // and $, or a marked sentence that merely contains the name would pass too.
    const char* pattern;
    const char* reason;
};
constexpr AllowedPattern kMarkerAllowed[] = {
    {"dialogs/tree/TreeMachine.cpp", "^#[A-Z_]+$", "the names of the property rows, never shown"},
    {"dialogs/tree/TreeOther.cpp", "^#[A-Z_]+$", "the names of the property rows, never shown"},
    {"dialogs/tree/TreeAdvisor.cpp", "^#[A-Z_]+$", "the names of the property rows, never shown"},
    {"online/opcda/OpcDaUnit.h", "^##OPC_DA$",
     "the unit's type tag, stored with the unit and read by the collector"},
    {"online/wireless/CtcUnit.h", "^##CTC$",
     "the unit's type tag, stored with the unit and read by the collector"},
    {"online/wireless/NimbetUnit.h", "^##NIMBET$",
     "the unit's type tag, stored with the unit and read by the collector"},
    {"online/opcua/OpcUaUnit.h", "^##OPCUA_[A-Z]+$",
     "the units' type tags, stored with the unit and read by the collector"},
    {"core/texts/StrGSettings.cpp", "^##Enter Language Name$",
     "the language file's marker of a text to translate, dropped when the file is read"},
};

bool IsAllowedMarker(const Literal& l) {
    for (const AllowedPattern& a : kMarkerAllowed)
        if (l.file == QLatin1String(a.file) &&
            QRegularExpression(QString::fromLatin1(a.pattern)).match(l.text).hasMatch())
            return true;
    return false;
}

// The word lists that decide what an English word is (Debian's wamerican and wbritish), with the
// names and terms of the trade that they lack.
const QSet<QString>& EnglishWords() {
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const char* list : {"/usr/share/dict/american-english", "/usr/share/dict/british-english"}) {
            QFile file(QString::fromLatin1(list));
            // A list that is not installed adds nothing and raises no error here;
            // CatalogueTextsAreWhole asserts a known word before it relies on the set. Entries are
            // lower-cased because the lookup lower-cases its word.
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& line : file.readAll().split('\n'))
                    out.insert(QString::fromUtf8(line).trimmed().toLower());
        }
        for (const char* term : {"acc", "autocorrelation", "ecc", "lossy", "corrin", "datacell", "datacells",
                                 "deenergized", "emissivity", "hanning", "https", "impeller", "mms", "pellan",
                                 "postprocessing", "tessaly", "tooltips", "txxx"})
            out.insert(QString::fromLatin1(term));
        return out;
    }();
    return words;
}

// The words with a doubled letter that are no English words; words written in capitals or with a
// capital inside (acronyms, names, keys) are left alone.
QStringList MisspelledDoubles(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression doubled(QStringLiteral("([a-z])\\1"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        // The search starts at the second letter, so a capital that only opens the word does not
        // exempt it: Openning is still checked. The expression matches at least one letter, which
        // keeps begin() + 1 valid.
        const bool innerCapital = std::any_of(w.begin() + 1, w.end(), [](QChar c) { return c.isUpper(); });
        // Words under three letters go first: the unit mm and the ll of "we'll" are pairs but no
        // words. Of the rest, openning has a pair and is not in the lists, so it is reported;
        // opening has no pair and needs no lookup.
        if (w.size() < 3 || innerCapital || !doubled.match(w).hasMatch() ||
            EnglishWords().contains(w.toLower()))
            continue;
        found << w;
    }
    return found;
}

// "(" right after a letter or digit ("definition(radial"); the plural endings "(s)" and "(es)"
// belong to their word.
QStringList GluedParentheses(const QString& text) {
    // Up to twelve characters before the last one are captured only to make the report readable:
    // "definition(radial" gives "definition(". The lookahead refuses s) and es), so "point(s)"
    // passes, while "f(x)" is reported.
    static const QRegularExpression glued(QStringLiteral("\\w{0,12}[A-Za-z0-9]\\((?!e?s\\))"));
    QStringList found;
    for (auto it = glued.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace
} // namespace usertexts

using namespace usertexts;

TEST(UserTexts, NoSourceLiteralIsCzech) {
    const std::vector<Literal>& literals = ProductLiterals();
    // An empty list would let the test pass without having read anything, so the size is asserted
    // before the search.
    ASSERT_GT(literals.size(), 10000u) << "the sources were not found under " << kSourceRoot.toStdString();
    QStringList czech;
    for (const Literal& l : literals) {
        const QStringList found = CzechIn(l.text);
        // The text and the found words go in with one arg call, which replaces both places in a
        // single pass. With two calls, a literal that itself holds "%4" would have the found words
        // written into it.
        if (!found.isEmpty() && !IsAllowed(std::begin(kCzechAllowed), std::end(kCzechAllowed), l))
            czech
                << QStringLiteral("%1:%2: \"%3\" (%4)").arg(l.file).arg(l.line).arg(l.text, found.join(u' '));
    }
    EXPECT_TRUE(czech.isEmpty()) << czech.join(u'\n').toStdString();
}

TEST(UserTexts, NoCatalogueTextIsCzech) {
    const std::vector<CatalogueText>& texts = CatalogueTexts();
    // Guards against a catalogue that came up empty. Catalogue texts have no table of exceptions:
    // one Czech letter is enough to fail.
    ASSERT_GT(texts.size(), 1000u);
    QStringList czech;
    for (const CatalogueText& t : texts)
        if (const QStringList found = CzechIn(t.text); !found.isEmpty())
            czech << t.where + QStringLiteral(": \"") + t.text + QStringLiteral("\" (") + found.join(u' ') +
                         u')';
    EXPECT_TRUE(czech.isEmpty()) << czech.join(u'\n').toStdString();
}

TEST(UserTexts, NoSourceLiteralKeepsADevelopersMarker) {
    QStringList marked;
    for (const Literal& l : ProductLiterals())
        if (HasMarker(l.text) && !IsAllowedMarker(l))
            marked << QStringLiteral("%1:%2: \"%3\"").arg(l.file).arg(l.line).arg(l.text);
    EXPECT_TRUE(marked.isEmpty()) << marked.join(u'\n').toStdString();
}

// Each catalogue text as the program shows it: no marker, no doubled letter that makes no word, no
// parenthesis glued to the word before it.
TEST(UserTexts, CatalogueTextsAreWhole) {
    // Both directions are needed: a set that held the misspelling would hide it, and an empty set
    // would make correct words with a double letter look wrong.
    ASSERT_FALSE(EnglishWords().contains(QStringLiteral("openning")));
    ASSERT_TRUE(EnglishWords().contains(QStringLiteral("opening")))
        << "the English word lists are missing (Debian's wamerican and wbritish)";
    // Each check turns a text into its offending pieces, an empty list when there are none, so one
    // loop can run them. HasMarker only says yes or no, so its wrapper reports the first twelve
    // characters instead.
    const struct {
        const char* fault;
        std::function<QStringList(const QString&)> find;
    } checks[] = {
        {"developer's marker",
         [](const QString& t) { return HasMarker(t) ? QStringList{t.left(12)} : QStringList{}; }},
        {"doubled letter", MisspelledDoubles},
        {"glued parenthesis", GluedParentheses},
    };
    for (const auto& check : checks) {
        // Names the running check in the failure message. The expectation at the end of the round
        // does not stop the test, so the checks after a failing one still run.
        SCOPED_TRACE(check.fault);
        QStringList faults;
        for (const CatalogueText& t : CatalogueTexts())
            if (const QStringList found = check.find(t.text); !found.isEmpty())
                faults << t.where + QStringLiteral(": ") + found.join(QStringLiteral(" | "));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}
