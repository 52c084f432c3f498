#include "core/ProgramVersion.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramVersionConfig.h"
#include "core/StringUtils.h"

#include <vector>

ProgramFileVersion GetProgramFileVersion() {
    return {ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH, ORVEX_VERSION_TWEAK};
}

int GetProgramVersionNumber() {
    const ProgramFileVersion v = GetProgramFileVersion();
    return PackVersionNumber(v.major, v.minor, v.build, v.revision);
}

QString GetProgramVersionText() {
    return FormatVersionNumber(GetProgramVersionNumber());
}

QString FormatVersionNumber(int number) {
    if (number < 1000000)
        return FormatString("%d.%d.%d", number / 10000, (number / 100) % 100, number % 100);
    return FormatString("%d.%d.%d.%d", number / 1000000, (number / 10000) % 100, (number / 100) % 100,
                        number % 100);
}

int ParseVersionNumber(const QString& text) {
    std::vector<QString> fields;
    if (!SplitFields(text, fields, QStringLiteral(".")) || fields.size() != 4)
        return -1;
    int number = 0;
    for (const QString& field : fields) {
        const int32_t part = TextToInt(field);
        if (static_cast<uint32_t>(part) > 99)
            return -1;
        number = number * 100 + part;
    }
    return number;
}
