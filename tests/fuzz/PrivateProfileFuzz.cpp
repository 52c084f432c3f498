// Ini files from outside read through the profile engine: every section, its entries and
// keys, each key's value as text and as a number, and a value cut to a small buffer.
#include "platform/PrivateProfile.h"

#include "FuzzSupport.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = fuzz::WriteInput("input.ini", data, size);
    const QStringList sections = GetPrivateProfileSectionNames(file);
    int keysRead = 0;
    for (const QString& section : sections) {
        GetPrivateProfileSection(section, file);
        for (const QString& key : GetPrivateProfileKeyNames(section, file)) {
            if (++keysRead > 64)
                break;
            const QString value = GetPrivateProfileString(section, key, QStringLiteral("dflt"), file);
            const QString cut = GetPrivateProfileString(section, key, QStringLiteral("dflt"), file, 4);
            if (cut.size() > 3 || !value.startsWith(cut))
                fuzz::Fail("a value cut to a buffer of 4 is not its first 3 characters");
            GetPrivateProfileInt(section, key, -7, file);
        }
    }
    GetPrivateProfileString(QStringLiteral("no such section"), QStringLiteral("k"), QStringLiteral("d "),
                            file);
    return 0;
}
