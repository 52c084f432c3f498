// Writes the English language file of the installation from the text catalogue: every
// registered section and key with its built-in text in the language-file form, so that
// the program finds the file that it needs to run.
//
//     orvex_make_lng OUTPUT
#include "core/StrSection.h"
#include "platform/PrivateProfile.h"
#include "tools/makelng/EnglishTexts.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

using englishfile::EnglishTextOf;

bool Insert(QSet<QString>& set, const QString& value) {
    const qsizetype before = set.size();
    set.insert(value);
    return set.size() > before;
}

// Values are read trimmed and with one pair of enclosing quotes taken off, so a text with
// blanks at its ends, or enclosed in quotes itself, is written inside quotes.
QString ProtectEnds(const QString& text) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const bool blankEnd = !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
    const bool quoted =
        text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
    return blankEnd || quoted ? u'"' + text + u'"' : text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvex_make_lng OUTPUT\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    // Written beside the target and renamed, so a failed run never leaves a cut file.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);

    g_strManager.RegisterAllSections();
    std::vector<CStrSection*> sections;
    g_strManager.GetSections(sections);

    const bool written = platform::EditPrivateProfile(
        partial, platform::ProfileEncoding::Utf16LE, [&](platform::PrivateProfileEditor& ini) {
            for (const CStrSection* section : sections) {
                // Keys are matched without case and the first of two wins when read, so a
                // later key of the same name must not overwrite the first one's text.
                QSet<QString> written;
                for (const TextEntry& entry : section->GetEntries()) {
                    if (!Insert(written, entry.key.toCaseFolded()))
                        continue;
                    ini.Set(section->GetName(), entry.key,
                            ProtectEnds(EncodeLanguageFileText(EnglishTextOf(section->GetName(), entry))));
                }
            }
        });
    if (!written || (QFile::exists(output) && !QFile::remove(output)) || !QFile::rename(partial, output)) {
        QFile::remove(partial);
        std::fprintf(stderr, "orvex_make_lng: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
