// Captions and parameter texts of new cells under an English and a German user, with the
// program's default settings and with the frequency shown in other units.
#include "model/cells/CellTexts.h"

#include "core/LocaleTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCellTypes.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using CellTextsPrepare = std::function<void(CDataCell&)>;

enum class Text { Caption, Params, Short };

// One expected text of one cell type. An empty prepare leaves the cell as it was created, and
// "what" appears in the failure message to tell the rows apart.
struct TextCase {
    const char* what;
    int32_t type;
    CellTextsPrepare prepare;
    Text text;
    const char* english;
    const char* german; // null: as in English
};

QString TextOf(CDataCell& cell, Text which) {
    // The start value exposes a getter that reports success without writing. Several cases expect
    // an empty text and would otherwise pass by accident.
    QString text = QStringLiteral("unset");
    bool ok = false;
    switch (which) {
    case Text::Caption:
        ok = cell.GetCaption(text);
        break;
    case Text::Params:
        ok = cell.GetParamsText(text);
        break;
    case Text::Short:
        ok = cell.GetShortParamsText(text);
        break;
    }
    EXPECT_TRUE(ok);
    return text;
}

// The program defaults (no cfg.ini), the frequency unit as the case sets it.
class CellTexts : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        // A cfg.ini left by an earlier test would override the defaults that the expected texts
        // are built on, so it is removed before Load.
        QFile::remove(GetCfgIniPath());
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        ASSERT_TRUE(k220::UnitsEqual(g_UserGlobalSettings.Frequency, k220::UnitHz));
        m_Settings =
            std::make_unique<ScopedRegionalSettings>(German() ? GermanSettings() : EnglishSettings());
    }
    void TearDown() override {
        // The regional settings are put back first, then Load discards what the test changed in
        // the global settings, such as the frequency unit.
        m_Settings.reset();
        ASSERT_TRUE(g_UserGlobalSettings.Load());
    }
    bool German() const { return GetParam(); }

    void Check(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            // Each case gets a new cell, so the changes made by one prepare function cannot reach
            // the next case. The cells have no database.
            std::unique_ptr<CDataCell> cell(CreateNewDataCell(c.type, nullptr, nullptr));
            // A failed ASSERT returns from Check alone: the remaining cases of this table are
            // skipped, but the calling test continues.
            ASSERT_TRUE(cell) << c.what;
            if (c.prepare)
                c.prepare(*cell);
            const char* expected = German() && c.german ? c.german : c.english;
            // The expected texts are read as UTF-8 because some contain characters outside ASCII,
            // such as the degree sign.
            EXPECT_EQ(TextOf(*cell, c.text), QString::fromUtf8(expected)) << c.what;
        }
    }

    std::unique_ptr<ScopedRegionalSettings> m_Settings;
};

// Under these settings the measuring time is given in revolutions: "1 [s]" in the caption becomes
// "4 xRev", and "1 s" in the parameters becomes "4xR".
const CellTextsPrepare kTriggered = [](CDataCell& c) {
    c.SetTrigControl(2);
    c.SetTrigCount(4);
};

// The English and German columns differ in separators alone: 1,000 against 1.000, and 2.5 against
// 2,5. The words stay the same, since they come from the text tables and not from the regional
// settings.
TEST_P(CellTexts, DefaultSettings) {
    Check({
        {"overall",
         1,
         {},
         Text::Caption,
         "Ovr, mm/s, RMS, 10 - 1,000 [Hz], 1 [s], Avg Off",
         "Ovr, mm/s, RMS, 10 - 1.000 [Hz], 1 [s], Avg Off"},
        {"overall", 1, {}, Text::Params, "mm/s, 10-1,000 Hz, RMS, 1 s", "mm/s, 10-1.000 Hz, RMS, 1 s"},
        {"overall", 1, {}, Text::Short, "", nullptr},
        {"triggered overall", 1, kTriggered, Text::Caption,
         "Ovr, mm/s, RMS, 10 - 1,000 [Hz], 4 xRev, Avg Off",
         "Ovr, mm/s, RMS, 10 - 1.000 [Hz], 4 xRev, Avg Off"},
        {"triggered overall", 1, kTriggered, Text::Params, "mm/s, 10-1,000 Hz, RMS, 4xR",
         "mm/s, 10-1.000 Hz, RMS, 4xR"},
        {"overall of 2.5 s", 1, [](CDataCell& c) { c.SetDuration(2.5f); }, Text::Params,
         "mm/s, 10-1,000 Hz, RMS, 2.5 s", "mm/s, 10-1.000 Hz, RMS, 2,5 s"},
        {"spectrum",
         7,
         {},
         Text::Caption,
         "Spec, mm/s, 1,600 Lines, 1,600 Range[Hz], Hanning, Avg Off",
         "Spec, mm/s, 1.600 Lines, 1.600 Range[Hz], Hanning, Avg Off"},
        {"spectrum of one average with overlap", 7,
         [](CDataCell& c) {
             // Overlap and average type are set here but do not appear: with a single average the
             // caption still ends in "Avg Off". The next case raises the count and shows both.
             c.SetOverlap(50.0f);
             c.SetSpecAverageType(2);
         },
         Text::Caption, "Spec, mm/s, 1,600 Lines, 1,600 Range[Hz], Hanning, Avg Off",
         "Spec, mm/s, 1.600 Lines, 1.600 Range[Hz], Hanning, Avg Off"},
        {"spectrum of 1200 averages", 7,
         [](CDataCell& c) {
             // The numbers are chosen for their separators: 1200 needs a thousands separator and
             // 62.5 a decimal one, so both appear in one caption.
             c.SetAveragesCount(1200);
             c.SetOverlap(62.5f);
             c.SetSpecAverageType(2);
         },
         Text::Caption,
         "Spec, mm/s, 1,600 Lines, 1,600 Range[Hz], Hanning, Avg 1,200, 62.5% Overlap, Peak hold",
         "Spec, mm/s, 1.600 Lines, 1.600 Range[Hz], Hanning, Avg 1.200, 62,5% Overlap, Peak hold"},
        {"spectrum of 800 Hz", 7, [](CDataCell& c) { c.SetBandRange(800.0f); }, Text::Params,
         "mm/s, 800 Hz, 1,600", "mm/s, 800 Hz, 1.600"},
        {"spectrum of 800 Hz", 7, [](CDataCell& c) { c.SetBandRange(800.0f); }, Text::Short, "800 Hz",
         nullptr},
        {"demodulated overall", 2, [](CDataCell& c) { c.SetSignalComponent(1); }, Text::Caption,
         "Dmd-Ovr, g, RMS, AC, 500 - 25,600 [Hz], 1 [s], Avg Off",
         "Dmd-Ovr, g, RMS, AC, 500 - 25.600 [Hz], 1 [s], Avg Off"},
        {"low-speed bearing record",
         15,
         {},
         Text::Caption,
         "Vornic, g, 4 [s], 1,024 VornicFs",
         "Vornic, g, 4 [s], 1.024 VornicFs"},
        {"order", 13, {}, Text::Short, "ord. 1-10, spd. / 4", nullptr},
        {"order, set 3, factor 0", 13,
         [](CDataCell& c) {
             // Set 3 puts the half order in front of 1-10, and factor 0 changes the divisor from 4
             // to 8. The last order case uses set 7, which has no text, so the part after "ord."
             // stays blank while the divisor is still shown.
             c.SetOrderSet(3);
             c.SetResolutionFactor(0);
         },
         Text::Short, "ord. 1/2, 1-10, spd. / 8", nullptr},
        {"order, set outside 1 to 4", 13, [](CDataCell& c) { c.SetOrderSet(7); }, Text::Short,
         "ord. , spd. / 4", nullptr},
        {"manual", 3, {}, Text::Caption, "Man, °C, < None >", nullptr},
        {"manual", 3, {}, Text::Params, "°C", nullptr},
        {"text", 25, {}, Text::Caption, "Txt", nullptr},
        {"text", 25, {}, Text::Params, "", nullptr},
        {"text", 25, {}, Text::Short, "", nullptr},
    });
}

TEST_P(CellTexts, FrequenciesInTheDisplayUnit) {
    // The unit is changed after SetUp has loaded the defaults, and the texts pick it up when they
    // are built. One Hz is 60 CPM, so 10 to 1,000 Hz reads 600 to 60,000 and a range of 1,600 Hz
    // reads 96,000. The 1,600 lines are a count and stay as they are.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    EXPECT_FLOAT_EQ(HzToDisplayFreqFactor(), 60.0f);
    EXPECT_DOUBLE_EQ(ConvertHzToDisplayFreq(10.0), 600.0);
    Check({
        {"overall in CPM",
         1,
         {},
         Text::Caption,
         "Ovr, mm/s, RMS, 600 - 60,000 [CPM], 1 [s], Avg Off",
         "Ovr, mm/s, RMS, 600 - 60.000 [CPM], 1 [s], Avg Off"},
        {"overall in CPM",
         1,
         {},
         Text::Params,
         "mm/s, 600-60,000 CPM, RMS, 1 s",
         "mm/s, 600-60.000 CPM, RMS, 1 s"},
        {"spectrum in CPM",
         7,
         {},
         Text::Caption,
         "Spec, mm/s, 1,600 Lines, 96,000 Range[CPM], Hanning, Avg Off",
         "Spec, mm/s, 1.600 Lines, 96.000 Range[CPM], Hanning, Avg Off"},
    });
    // A unit that Hz does not convert into shows the values in Hz.
    g_UserGlobalSettings.Frequency = k220::UnitMmPerS;
    // The fallback factor is 1, so 10 Hz stays 10. A factor of 0 would wipe out every frequency in
    // the texts.
    EXPECT_FLOAT_EQ(HzToDisplayFreqFactor(), 1.0f);
    EXPECT_DOUBLE_EQ(ConvertHzToDisplayFreq(10.0), 10.0);
    Check({
        {"overall in mm/s",
         1,
         {},
         Text::Caption,
         "Ovr, mm/s, RMS, 10 - 1,000 [mm/s], 1 [s], Avg Off",
         "Ovr, mm/s, RMS, 10 - 1.000 [mm/s], 1 [s], Avg Off"},
        {"overall in mm/s",
         1,
         {},
         Text::Params,
         "mm/s, 10-1,000 mm/s, RMS, 1 s",
         "mm/s, 10-1.000 mm/s, RMS, 1 s"},
    });
}

// The generator names the two runs English and German; without it gtest would number them 0 and 1
// in its output.
INSTANTIATE_TEST_SUITE_P(Users, CellTexts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "English"; });

TEST(CellTextNames, TypeNamesAndDefaultNames) {
    // Numbers without a name, whether below, at or above the ends of the range, give an empty text
    // and are not used as an index.
    EXPECT_EQ(GetMeasurementTypeName(0), QString());
    EXPECT_EQ(GetMeasurementTypeName(51), QString());
    EXPECT_EQ(GetMeasurementTypeName(-1), QString());
    EXPECT_EQ(GetMeasurementTypeName(14), QStringLiteral("Amplitude+Phase"));
    EXPECT_EQ(GetMeasurementTypeName(1), QStringLiteral("Overall"));

    CDataCellAPS aps(nullptr, nullptr);
    SetDefaultNameFromType(&aps);
    // The default name is not the type name: type 14 is called "Amplitude+Phase", while a new cell
    // of that kind is named "amplitude phase".
    EXPECT_EQ(aps.GetName(), QStringLiteral("amplitude phase"));
    CDataCellVornic vornic(nullptr, nullptr);
    SetDefaultNameFromType(&vornic);
    EXPECT_EQ(vornic.GetName(), QStringLiteral("vornic"));
    // There is no result to check; the test passes if the call returns when given no cell.
    SetDefaultNameFromType(nullptr);
}

// Keeps the "Common" texts of the test and puts the built-in ones back after it.
class CommonTextsGuard {
public:
    CommonTextsGuard() {
        // Each entry points at the string it fills. The guard stores that pointer with a copy of
        // the text, and the destructor writes the copy back through it, so the strings must
        // outlive the guard.
        for (const TextEntry& e : g_strCommon.GetEntries())
            m_Saved.emplace_back(e.target, *e.target);
    }
    ~CommonTextsGuard() {
        for (auto& [target, text] : m_Saved)
            *target = text;
    }

private:
    std::vector<std::pair<QString*, QString>> m_Saved;
};

TEST(CellTextNames, ALanguageFileChangesTheWords) {
    QDir().mkpath(GetDataFolder());
    QFile::remove(GetCfgIniPath());
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    ScopedRegionalSettings english(EnglishSettings());
    // This must come before LoadFromFile, or the guard would save the German words as the ones to
    // restore. As a local object it also restores them when an ASSERT leaves the test early.
    CommonTextsGuard guard;
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("lang.lng"));
    // The word for the range carries its own %s, which the caption fills with the frequency unit:
    // "Bereich[%s]" becomes "Bereich[Hz]".
    const std::pair<const char*, const char*> words[] = {{"Lines", "Linien"}, {"Range", "Bereich[%s]"}};
    for (const auto& [key, word] : words)
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Common"), QString::fromUtf8(key),
                                                        QString::fromUtf8(word), path,
                                                        platform::ProfileEncoding::Utf16LE));
    // The file holds just two keys. The other words of the caption, such as "Spec" and "Avg Off",
    // keep their built-in text, so a partial language file is enough.
    g_strCommon.LoadFromFile(path);
    CDataCellSpec spec(nullptr, nullptr);
    QString caption;
    ASSERT_TRUE(spec.GetCaption(caption));
    EXPECT_EQ(caption, QStringLiteral("Spec, mm/s, 1,600 Linien, 1,600 Bereich[Hz], Hanning, Avg Off"));
}

} // namespace
