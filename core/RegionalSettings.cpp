#include "core/RegionalSettings.h"

#include <QLocale>

#include <mutex>

namespace {

struct State {
    std::mutex mutex;
    RegionalSettingsProvider provider;
    std::shared_ptr<const RegionalSettings> current;
    uint64_t generation = 0;
};

State& TheState() {
    static State state;
    return state;
}

// A time format of QLocale in the Windows letters. Quoted literal text is copied unchanged.
QString WindowsTimeFormat(const QString& qtFormat) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < qtFormat.size(); ++i) {
        const QChar c = qtFormat[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c == u'\'') {
            out += c;
        } else if (c == u't') {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
        } else if (c == u'A' || c == u'a') {
            if (i + 1 < qtFormat.size() && (qtFormat[i + 1] == u'P' || qtFormat[i + 1] == u'p'))
                ++i;
            out += u"tt";
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

// A year of one to three letters becomes four: "12/31/26" cannot be told from 1926.
QString WithFourDigitYear(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        qsizetype run = 1;
        if (!quoted && c == u'y') {
            while (i + run < format.size() && format[i + run] == u'y')
                ++run;
            out += run < 4 ? QStringLiteral("yyyy") : format.mid(i, run);
        } else {
            out += c;
        }
        i += run;
    }
    return out;
}

} // namespace

RegionalSettings LocaleRegionalSettings(const QLocale& locale) {
    RegionalSettings settings{locale.decimalPoint(),
                              locale.groupSeparator(),
                              WithFourDigitYear(locale.dateFormat(QLocale::ShortFormat)),
                              WindowsTimeFormat(locale.timeFormat(QLocale::LongFormat)),
                              locale.negativeSign(),
                              locale.name()};
    if (locale.language() == QLocale::C) {
        settings.shortDateFormat = QStringLiteral("yyyy-MM-dd");
        settings.timeFormat = QStringLiteral("HH:mm:ss");
    } else {
        settings.amText = locale.amText();
        settings.pmText = locale.pmText();
    }
    return settings;
}

RegionalSettings SystemRegionalSettings() {
    return LocaleRegionalSettings(QLocale::system());
}

void SetRegionalSettingsProvider(RegionalSettingsProvider provider) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
    s.current.reset();
    ++s.generation;
}

std::shared_ptr<const RegionalSettings> CurrentRegionalSettings() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.current)
        s.current =
            std::make_shared<const RegionalSettings>(s.provider ? s.provider() : SystemRegionalSettings());
    return s.current;
}

uint64_t RegionalSettingsGeneration() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.generation;
}
