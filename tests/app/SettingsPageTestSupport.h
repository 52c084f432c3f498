#pragma once

// A settings page on its own, in a tab widget of the test, over a cfg.ini of the
// test's data folder: its rows found by label and edited through the items' own paths,
// and what OK would write read back from the file.
#include "app/settings/SettingsPage.h"
#include "controls/GraphStyleSet.h"
#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace settingspagetest {

inline QString Value(const QString& section, const QString& key) {
    return platform::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), GetCfgIniPath());
}

inline void Store(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, GetCfgIniPath()));
}

// The value text of a row as the grid draws it, "<missing>" for no row of a known kind.
inline QString Shown(const ISettingsDlg& page, const QString& label) {
    if (auto* row = page.FindRow<CComboTextDataProperty>(label))
        return row->GetValueText();
    if (auto* row = page.FindRow<CComboIntTextProperty>(label))
        return row->GetValueText();
    if (auto* row = page.FindRow<CComboTextProperty>(label))
        return row->GetText();
    if (auto* row = page.FindRow<CEditIntProperty>(label))
        return QString::number(row->m_value);
    if (auto* row = page.FindRow<CEditDblProperty>(label))
        return QString::number(row->GetValue());
    return QStringLiteral("<missing>");
}

// What the user does in a row's combo or edit: hands the text over, then the change report.
template <class T> void Edit(const ISettingsDlg& page, const QString& label, const QString& text) {
    T* row = page.FindRow<T>(label);
    ASSERT_NE(row, nullptr) << label.toStdString();
    row->SetValueText(text);
    row->NotifyValueChanged();
}

// Each test starts from the settings of its cfg.ini (none: the defaults); the settings and
// graph styles that its pages loaded and applied are put back afterwards.
class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
    }
    void TearDown() override {
        page.reset();
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings = m_KeptSettings;
        g_GraphStyleSet = m_KeptStyles;
    }

    // Loads cfg.ini and builds the page in the host window.
    template <class Page = ISettingsDlg> Page& Open(ISettingsDlg* made) {
        EXPECT_TRUE(g_UserGlobalSettings.Load());
        page.reset(made);
        page->m_pTabCtrl = &host;
        page->m_rcPage = QRect(0, 0, 420, 640);
        EXPECT_TRUE(page->Create(&host));
        host.addTab(page.get(), QStringLiteral("Page"));
        host.resize(430, 680);
        host.show();
        return *static_cast<Page*>(page.get());
    }
    // OK for this page: its rows into the settings object, and the settings into cfg.ini.
    void Apply() {
        ASSERT_TRUE(page->ApplySettings());
        ASSERT_TRUE(g_UserGlobalSettings.Save());
    }
    QImage Grab(const QString& name) {
        QImage picture = host.grab().toImage();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/settings-%1.png").arg(name));
        return picture;
    }

    // A time-window row: each stored pair as the built page shows it, and the pair cfg.ini
    // holds once the page is built (an invalid pair is reset at once).
    struct StoredWindow {
        const char* type;
        const char* size;
        const char* shown;
        const char* storedType;
        const char* storedSize;
    };
    void ExpectStoredWindows(ISettingsDlg* (*make)(), const QString& label, const QString& section,
                             const QString& typeKey, const QString& sizeKey,
                             const std::vector<StoredWindow>& cases) {
        for (const StoredWindow& c : cases) {
            Store(section, typeKey, c.type);
            Store(section, sizeKey, c.size);
            ISettingsDlg& p = Open(make());
            EXPECT_EQ(Shown(p, label), c.shown) << c.type << "," << c.size;
            EXPECT_EQ(Value(section, typeKey), c.storedType) << c.type << "," << c.size;
            EXPECT_EQ(Value(section, sizeKey), c.storedSize) << c.type << "," << c.size;
        }
    }
    // Each typed text as the row then shows it, and the pair it applies.
    struct TypedWindow {
        const char* typed;
        const char* shown;
        int32_t type, size;
    };
    void ExpectTypedWindows(ISettingsDlg& p, const QString& label, const int32_t& type, const int32_t& size,
                            const std::vector<TypedWindow>& cases) {
        for (const TypedWindow& c : cases) {
            Edit<CComboTextProperty>(p, label, c.typed);
            EXPECT_EQ(Shown(p, label), c.shown) << c.typed;
            ASSERT_TRUE(p.ApplySettings());
            EXPECT_EQ(type, c.type) << c.typed;
            EXPECT_EQ(size, c.size) << c.typed;
        }
    }

    const cUserGlobalSettings m_KeptSettings = g_UserGlobalSettings;
    const CGraphStyleSet m_KeptStyles = g_GraphStyleSet;
    QTabWidget host;
    std::unique_ptr<ISettingsDlg> page;
};

} // namespace settingspagetest
