#include "core/StrSection.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "platform/PrivateProfile.h"

#include <cstdio>
#include <mutex>

constinit int32_t g_strSectionCount = 0;

CStrManager g_strManager;

namespace {

constexpr qsizetype kIniBufferChars = 4096;

qsizetype CountPercent(const QString& text) {
    return text.count(u'%');
}

// The value starts with one of the two markers, "??" or "##".
bool HasMarker(const QString& text) {
    return text.startsWith(QLatin1String("??")) || text.startsWith(QLatin1String("##"));
}

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

StrMessageSink& Sink() {
    static StrMessageSink sink;
    return sink;
}

} // namespace

CStrSection::CStrSection(const QString& name) : m_name(name) {
    ++g_strSectionCount;
}

CStrSection::~CStrSection() = default;

void CStrSection::AddText(const QString& key, QString* target, const QString& defaultText) {
    if (m_keys.contains(key))
        return;
    m_keys.insert(key);
    *target = defaultText;
    m_entries.push_back({key, target, defaultText});
}

void CStrSection::LoadFromFile(const QString& path) {
    platform::ReadPrivateProfile(
        path, [this](const platform::PrivateProfileReader& file) { LoadFromProfile(file); });
}

void CStrSection::LoadFromProfile(const platform::PrivateProfileReader& file) {
    for (TextEntry& e : m_entries) {
        QString text;
        // An empty result, like a missing key or file, falls back to the default.
        ReadIniString(file, m_name, e.key, e.defaultText, text);
        if (text.isEmpty())
            text = e.defaultText;

        // Few texts hold a line-end marker; the search is not made for the others.
        if (text.contains(u'<')) {
            ReplaceAll(text, QStringLiteral("<CR>"), QStringLiteral("\r"));
            ReplaceAll(text, QStringLiteral("<LF>"), QStringLiteral("\n"));
        }
        if (text == QLatin1String("**NoText"))
            text.clear();
        if (HasMarker(text))
            text.remove(0, 2);

        // A translation must keep the default's placeholders, or formatting it would
        // take the wrong arguments.
        *e.target = CountPercent(text) == CountPercent(e.defaultText) ? text : e.defaultText;
    }
}

QString EncodeLanguageFileText(QString text) {
    ReplaceAll(text, QStringLiteral("\r"), QStringLiteral("<CR>"));
    ReplaceAll(text, QStringLiteral("\n"), QStringLiteral("<LF>"));
    if (text.isEmpty())
        text = QStringLiteral("**NoText");
    return text;
}

void CStrSection::SaveToFile(const QString& path) {
    static const QString kMissing = QStringLiteral("aaaaaaa");
    // One read-modify-write of the file for the whole section; each key still sees what
    // the keys before it wrote (two keys can share one line of the file).
    platform::EditPrivateProfile(path, platform::ProfileEncoding::Utf16LE,
                                 [&](platform::PrivateProfileEditor& ini) {
                                     for (const TextEntry& e : m_entries) {
                                         QString current = ini.Get(m_name, e.key, kMissing, kIniBufferChars);
                                         if (current.isEmpty())
                                             current = kMissing;

                                         QString text = EncodeLanguageFileText(*e.target);

                                         if (current == kMissing || HasMarker(current))
                                             text.prepend(QLatin1String("??"));
                                         ini.Set(m_name, e.key, text);
                                     }
                                 });
}

void CStrSection::GetKeys(QStringList* out) const {
    if (!out)
        return;
    out->clear();
    out->reserve(static_cast<qsizetype>(m_entries.size()));
    for (const TextEntry& e : m_entries)
        out->append(e.key);
}

void SetStrMessageSink(StrMessageSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

void ShowStrMessage(const QString& caption, const QString& text) {
    StrMessageSink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

CStrManager::~CStrManager() = default;

void CStrManager::RegisterSection(CStrSection* section) {
    for (const CStrSection* s : m_sections) {
        if (s && section && s->GetName() == section->GetName())
            ShowStrMessage(QStringLiteral("ERROR"),
                           FormatString(u"TEXTS - 2nd reg section %s", section->GetName()));
    }
    m_sections.push_back(section);
}

void CStrManager::LoadLanguageFile(const QString& path) {
    m_languageFile = FileExists(path) ? path : QString();
    // One reading of the file for every section.
    platform::ReadPrivateProfile(path, [this](const platform::PrivateProfileReader& file) {
        for (CStrSection* s : m_sections) {
            if (s)
                s->LoadFromProfile(file);
        }
    });
}

void CStrManager::SaveLanguageFile(const QString& path) {
    if (path.isEmpty())
        return; // nothing was loaded: there is no file to save into
    if (!FileExists(path))
        CreateUnicodeTextFile(path);
    for (CStrSection* s : m_sections) {
        if (s)
            s->SaveToFile(path);
    }
}

void CStrManager::GetSections(std::vector<CStrSection*>& out) const {
    out.clear();
    for (CStrSection* s : m_sections) {
        if (s)
            out.push_back(s);
    }
}

void CStrManager::Reset() {
    m_sections.clear();
    m_languageFile.clear();
}
