// The band dialog driven through its controls: what it shows for a band, the refusals of OK in
// their order, the codes it gives back, limits typed under the user's separators, and the band
// unit codes it rests on.
#include "controls/DialogDriving.h"
#include "core/LocaleTestSupport.h"

#include "core/NumberText.h"
#include "core/ValueText.h"
#include "graphs/dialogs/BandAddEdit.h"
#include "model/cells/BandUnitCodes.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cfloat>

using namespace platform::ui;
using controlstest::ClickAnswering;
using controlstest::ClickButton;
using controlstest::RunDriven;
using controlstest::TypeInto;
using modaltest::BoxSeen;
using modaltest::Item;

namespace {

// The ids must match those the dialog gives its controls, because the helpers below find a control
// by its number and widget type.
constexpr int BAND_ADD_EDIT_IDC_BAND_NAME = 1474;
constexpr int BAND_ADD_EDIT_IDC_BAND_FMIN = 1468;
constexpr int BAND_ADD_EDIT_IDC_BAND_FMAX = 1469;
constexpr int IDC_BAND_UNIT = 1463;
constexpr int IDC_BAND_DETECT = 1471;
constexpr int BAND_ADD_EDIT_IDC_BAND_OK = 1459;
constexpr int IDC_BAND_CANCEL = 1460;
constexpr int IDC_BAND_NAME_LABEL = 1473;
constexpr int IDC_BAND_FMIN_LABEL = 1467;
constexpr int IDC_BAND_DETECT_LABEL = 1470;

QString Text(QWidget* modal, int id) {
    return Item<QLineEdit>(modal, id)->text();
}

QComboBox* Combo(QWidget* modal, int id) {
    return Item<QComboBox>(modal, id);
}

// Each entry becomes "text=code", such as "Hz=1", with the code read from the item's user data.
// Comparing the whole list therefore pins the texts, the codes and their order at once.
QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i) + u'=' + combo->itemData(i, Qt::UserRole).toString();
    return items;
}

// Each test gets a new fixture, so the English settings are in place before its body starts and
// are released after it ends. A test that needs other separators puts its own settings object on
// top of them.
class BandAddEditTest : public ::testing::Test {
protected:
    // Limits are formatted with this precision; the separators test passes the same 3 to
    // FormatValueText and expects equal text.
    void SetUp() override { g_UserGlobalSettings.ValPrec = 3; }
    ScopedRegionalSettings m_english{EnglishSettings()};
};

TEST_F(BandAddEditTest, OpenLimitsShowEmptyAndOkRefusesInTheOrderOfTheChecks) {
    // -DBL_MAX and DBL_MAX mark limits that are not set, and they must appear as empty boxes
    // rather than as huge numbers. Codes 2 and 7 select RPM and MAX Line; the last argument, 0,
    // opens the dialog for adding.
    CBandAddEdit dialog(QString(), -DBL_MAX, DBL_MAX, 2, 7, nullptr, 0);
    std::vector<BoxSeen> refusals;
    bool openAfterRefusals = true;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_TRUE(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMIN).isEmpty());
        EXPECT_TRUE(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMAX).isEmpty());
        // Name and both limits are empty here, yet one message is expected, the one about the
        // name. Each later step repairs just the field last complained about, so the next click
        // reaches the next check.
        refusals.push_back(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK));
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_NAME, QStringLiteral("Gear mesh"));
        refusals.push_back(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK));
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMIN, QStringLiteral("900"));
        refusals.push_back(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK));
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMAX, QStringLiteral("1100"));
        // Index -1 leaves the combo box with no selection. Both limits are filled by now, so the
        // unit is what stops OK.
        Combo(modal, IDC_BAND_UNIT)->setCurrentIndex(-1);
        refusals.push_back(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK));
        // Index 1 is RPM, code 2, the unit the dialog opened with. It has to be selected again
        // before the detect type is cleared, or the unit message would come up a second time.
        Combo(modal, IDC_BAND_UNIT)->setCurrentIndex(1);
        Combo(modal, IDC_BAND_DETECT)->setCurrentIndex(-1);
        refusals.push_back(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK));
        Combo(modal, IDC_BAND_DETECT)->setCurrentIndex(1);
        // Visibility is read before the last click, since that click is accepted and ends the run.
        // It shows that five refusals left the dialog open.
        openAfterRefusals = modal->isVisible();
        const BoxSeen accepted = ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK);
        EXPECT_FALSE(accepted.shown);
    });
    const char* const messages[] = {"Name must be entered!", "Minimum must be entered!",
                                    "Maximum must be entered!", "Unit must be selected!",
                                    "Detect Type must be selected!"};
    // This must be an ASSERT: the loop indexes both lists with one counter, and a surplus refusal
    // would read past the end of the messages.
    ASSERT_EQ(refusals.size(), std::size(messages));
    for (size_t i = 0; i < refusals.size(); ++i) {
        SCOPED_TRACE(messages[i]);
        EXPECT_TRUE(refusals[i].shown);
        EXPECT_EQ(refusals[i].text, QString::fromUtf8(messages[i]));
        EXPECT_EQ(refusals[i].caption, u"Warning");
        EXPECT_EQ(refusals[i].icon, QMessageBox::Warning);
    }
    EXPECT_TRUE(openAfterRefusals);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetName(), u"Gear mesh");
    EXPECT_EQ(dialog.GetLower(), 900);
    EXPECT_EQ(dialog.GetUpper(), 1100);
    EXPECT_EQ(dialog.GetUnitCode(), 2);
    EXPECT_EQ(dialog.GetDetectCode(), 7);
}

TEST_F(BandAddEditTest, OpensOnTheCodesAndFallsBackToTheFirstItems) {
    // Each row holds the codes passed in, the texts then shown, and the codes returned after OK
    // with nothing touched.
    struct Case {
        int32_t unit, detect;
        const char* unitShown;
        const char* detectShown;
        int32_t unitBack, detectBack;
    } const cases[] = {
        {9, 4, "Hz", "RMS", 1, 1},
        {5, 7, "x Speed", "MAX Line", 5, 7},
        {4, 1, "CPM", "RMS", 4, 1},
        {6, 0, "Hz", "RMS", 1, 1}, // milliseconds are not offered
    };
    // In the first row neither 9 nor 4 is an offered code, so both boxes show their first item, Hz
    // and RMS. OK then gives back 1 and 1: a code that is not offered does not survive an accepted
    // dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.detect);
        // The name and both limits are filled so that OK is not refused and the returned codes can
        // be read.
        CBandAddEdit dialog(QStringLiteral("B"), 1, 2, c.unit, c.detect, nullptr, 1);
        QStringList units, detections;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            units = Items(Combo(modal, IDC_BAND_UNIT));
            detections = Items(Combo(modal, IDC_BAND_DETECT));
            EXPECT_EQ(Combo(modal, IDC_BAND_UNIT)->currentText(), QString::fromUtf8(c.unitShown));
            EXPECT_EQ(Combo(modal, IDC_BAND_DETECT)->currentText(), QString::fromUtf8(c.detectShown));
            ClickButton(modal, BAND_ADD_EDIT_IDC_BAND_OK);
        });
        EXPECT_EQ(units, QStringList({"Hz=1", "RPM=2", "CPS=3", "CPM=4", "x Speed=5"}));
        EXPECT_EQ(detections, QStringList({"RMS=1", "MAX Line=7"}));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetUnitCode(), c.unitBack);
        EXPECT_EQ(dialog.GetDetectCode(), c.detectBack);
    }
}

TEST_F(BandAddEditTest, OnlyEmptinessIsChecked) {
    // Blanks are a name; a text that is no number converts as typed reading gives; the lower
    // limit may lie above the upper.
    CBandAddEdit dialog(QStringLiteral("   "), 50, 10, 1, 1, nullptr, 1);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMIN), u"50");
        EXPECT_EQ(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMAX), u"10");
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMAX, QStringLiteral("abc"));
        EXPECT_FALSE(ClickAnswering(modal, BAND_ADD_EDIT_IDC_BAND_OK).shown);
    });
    EXPECT_EQ(result, IDOK);
    // The three blanks come back untrimmed.
    EXPECT_EQ(dialog.GetName(), u"   ");
    EXPECT_EQ(dialog.GetLower(), 50);
    // The expected value comes from TextToDouble itself, so the test requires the same conversion
    // without fixing what "abc" turns into.
    EXPECT_EQ(dialog.GetUpper(), TextToDouble(QStringLiteral("abc")));
}

TEST_F(BandAddEditTest, LimitsFollowTheUsersSeparators) {
    // Declared in the body, this is destroyed before the fixture's English settings, so the two
    // are undone in reverse order.
    ScopedRegionalSettings german{GermanSettings()};
    CBandAddEdit dialog(QStringLiteral("B"), 12.5, 1234.5, 1, 1, nullptr, 1);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMIN), FormatValueText(12.5, 3));
        // The comparison above ties the box to the shared formatter; this one pins the result, a
        // decimal comma and no padding to "12,500".
        EXPECT_EQ(Text(modal, BAND_ADD_EDIT_IDC_BAND_FMIN), u"12,5");
        // A blank is accepted between digit groups, giving 1234.5, and so is the German point in
        // the next line, giving 2000.25.
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMIN, QStringLiteral("1 234,5"));
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMAX, QStringLiteral("2.000,25"));
        ClickButton(modal, BAND_ADD_EDIT_IDC_BAND_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetLower(), 1234.5);
    EXPECT_EQ(dialog.GetUpper(), 2000.25);
}

TEST_F(BandAddEditTest, CancelKeepsTheBand) {
    CBandAddEdit dialog(QStringLiteral("Band 1"), 10, 20, 3, 7, nullptr, 1);
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_NAME, QStringLiteral("Other"));
        TypeInto(modal, BAND_ADD_EDIT_IDC_BAND_FMIN, QStringLiteral("1"));
        // Index 0 is Hz, code 1, so an edit that leaked through Cancel would show up as 1 instead
        // of 3.
        Combo(modal, IDC_BAND_UNIT)->setCurrentIndex(0);
        ClickButton(modal, IDC_BAND_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dialog.GetName(), u"Band 1");
    EXPECT_EQ(dialog.GetLower(), 10);
    EXPECT_EQ(dialog.GetUpper(), 20);
    EXPECT_EQ(dialog.GetUnitCode(), 3);
    EXPECT_EQ(dialog.GetDetectCode(), 7);
}

TEST_F(BandAddEditTest, ShowsItsTitleAndTextsWithTheNameSelected) {
    // The last constructor argument chooses the title: 0 for adding, 1 for editing. The name is
    // selected in both cases.
    for (int edit : {0, 1}) {
        CBandAddEdit dialog(QStringLiteral("Band 3"), 1.5, 2.5, 1, 1, nullptr, edit);
        RunDriven(dialog, [&](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), edit ? u"Edit Band" : u"Add Band");
            EXPECT_EQ(Item<QLabel>(modal, IDC_BAND_NAME_LABEL)->text(), u"Name:");
            EXPECT_EQ(Item<QLabel>(modal, IDC_BAND_FMIN_LABEL)->text(), u"FMin:");
            EXPECT_EQ(Item<QLabel>(modal, IDC_BAND_DETECT_LABEL)->text(), u"Detect Type:");
            auto* name = Item<QLineEdit>(modal, BAND_ADD_EDIT_IDC_BAND_NAME);
            EXPECT_EQ(modal->focusWidget(), name);
            EXPECT_EQ(name->selectedText(), u"Band 3");
            if (edit) {
                const QImage picture = controlstest::SaveArtefact(modal, QStringLiteral("BandAddEdit"));
                // The "-" between the limit boxes is drawn in the gap between them.
                const QRect lower = Item<QLineEdit>(modal, BAND_ADD_EDIT_IDC_BAND_FMIN)->geometry();
                const QRect upper = Item<QLineEdit>(modal, BAND_ADD_EDIT_IDC_BAND_FMAX)->geometry();
                // The search starts at white, 255, and keeps the lowest grey level found between
                // the boxes. A blank gap on a light background would stay well above 100, so the
                // check fails if the dash is not drawn.
                int darkest = 255;
                for (int y = lower.top(); y <= lower.bottom(); ++y)
                    for (int x = lower.right() + 1; x < upper.left(); ++x)
                        darkest = std::min(darkest, qGray(picture.pixel(x, y)));
                EXPECT_LT(darkest, 100);
            }
            // Neither button is pressed here, so closing the window is what ends the modal run.
            modal->close();
        });
    }
}

TEST_F(BandAddEditTest, BandUnitCodesOfUnitsAndOfTheFrequencySetting) {
    k220::PhysicalUnit kiloHertz = k220::UnitHz;
    kiloHertz.prefix = 3;
    // The prefix alone makes the difference: plain Hz has code 1 in the dialog's list, while the
    // prefixed unit yields 0, which is not in that list.
    EXPECT_EQ(GetBandUnitCode(kiloHertz), 0);
    EXPECT_EQ(GetBandUnitCode(k220::UnitNone), 5);
    EXPECT_EQ(GetBandUnitCode(k220::UnitCpm), 4);
    // The setting is global, so it is put back at the end. The checks in between are EXPECTs,
    // which let the test run on to that line even when one fails.
    const k220::PhysicalUnit saved = g_UserGlobalSettings.Frequency;
    g_UserGlobalSettings.Frequency = kiloHertz;
    // The same prefixed unit counts as 1 here, so this function ignores the prefix that
    // GetBandUnitCode rejects.
    EXPECT_EQ(ClassifyGlobalUnitQuantity(), 1);
    g_UserGlobalSettings.Frequency = k220::UnitCps;
    EXPECT_EQ(ClassifyGlobalUnitQuantity(), 3);
    g_UserGlobalSettings.Frequency = saved;
}

} // namespace
