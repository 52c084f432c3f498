#pragma once

#include "core/StrSection.h"
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

// Tests in one process share the global sections: a test that loads a language file
// keeps this guard, which puts every text of the given sections back when it ends.
class SectionTextsGuard {
public:
    SectionTextsGuard(std::initializer_list<CStrSection*> sections) {
        for (CStrSection* s : sections) {
            for (const TextEntry& e : s->GetEntries())
                m_saved.emplace_back(e.target, *e.target);
        }
    }
    ~SectionTextsGuard() {
        for (auto& [target, text] : m_saved)
            *target = text;
    }
    SectionTextsGuard(const SectionTextsGuard&) = delete;
    SectionTextsGuard& operator=(const SectionTextsGuard&) = delete;

private:
    std::vector<std::pair<QString*, QString>> m_saved;
};

// Writes one key of a UTF-16LE language file, creating the file when missing.
inline void WriteLanguageText(const QString& path, const QString& section, const QString& key,
                              const QString& value) {
    ASSERT_TRUE(
        platform::WritePrivateProfileString(section, key, value, path, platform::ProfileEncoding::Utf16LE));
}
