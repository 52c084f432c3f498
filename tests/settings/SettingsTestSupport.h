#pragma once

#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/RegionalSettings.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The user's regional settings of the tests.
using ScopedRegional = ScopedRegionalSettings;
inline RegionalSettings English() {
    return EnglishSettings();
}
inline RegionalSettings German() {
    return GermanSettings();
}

// The warnings of the code under test, while the object lives.
class WarningRecorder {
public:
    WarningRecorder() : m_Previous(qInstallMessageHandler(&Record)) { s_Lines.clear(); }
    ~WarningRecorder() { qInstallMessageHandler(m_Previous); }
    static QStringList Lines() { return s_Lines; }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            s_Lines << text;
    }
    QtMessageHandler m_Previous;
    static inline QStringList s_Lines;
};

// Each test starts without cfg.ini, with the data folder present, the global object at its
// value precision of 3 and no key-state query.
class CfgIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(CfgPath());
        g_UserGlobalSettings.ValPrec = 3;
        SetShiftCtrlKeyStateQuery({});
        SetColourFontSaveHook({});
    }
    void TearDown() override {
        SetShiftCtrlKeyStateQuery({});
        SetColourFontSaveHook({});
        QFile::remove(CfgPath());
    }
    static QString CfgPath() { return GetCfgIniPath(); }
    // Writes cfg.ini (or another file of its form) as UTF-16LE with BOM, lines joined by CR LF.
    static void WriteCfg(const QString& text) { WriteCfgAt(CfgPath(), text); }
    static void WriteCfgAt(const QString& path, const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        const QString crlf = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        bytes.append(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2);
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
    }
    static QString Value(const QString& section, const QString& key) {
        return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), CfgPath());
    }
    // The file as text (UTF-16LE after its BOM).
    static QString CfgText() {
        const QByteArray b = testsupport::ReadBytes(CfgPath());
        if (!b.startsWith("\xFF\xFE"))
            return QString::fromUtf8(b);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    }
    // Section names and their "key=value" entries in file order.
    static std::vector<std::pair<QString, QStringList>> Sections() {
        std::vector<std::pair<QString, QStringList>> out;
        for (const QString& name : platform::GetPrivateProfileSectionNames(CfgPath()))
            out.emplace_back(name, platform::GetPrivateProfileSection(name, CfgPath()));
        return out;
    }
};
