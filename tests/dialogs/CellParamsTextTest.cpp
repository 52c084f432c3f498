// The parameters page's texts read back into values, the messages for bad input, the unit
// row texts, the imperial standard units, and the unit the page hands to the dialog.
#include "CellParamsApplySupport.h"

#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"

#include <cmath>
#include <functional>

using namespace paramstest;

namespace {

class CellParamsTextTest : public ParamsModelFixture {};

// One table row: the text is put into the page field named by the member pointer, then read back
// through the function. The value is compared only when ok is true.
struct ReadCase {
    const char* what;
    QString CDataCellParams::*text;
    QString typed;
    std::function<bool(CDataCellParams&, double&)> read;
    bool ok;
    double value;
    bool message; // the not-a-number message with the typed text
};

// Adapts a reader with a float result to the double used in the table. The result is copied even
// when the reader fails; the caller has to look at the returned flag.
bool Float(CDataCellParams& p, bool (CDataCellParams::*reader)(float&), double& out) {
    float v = 0;
    const bool ok = (p.*reader)(v);
    out = v;
    return ok;
}

// Wraps a member reader for the table. Despite its name it is not tied to frequencies: GetLength
// goes through it as well.
auto Hz(bool (CDataCellParams::*reader)(float&)) {
    return [reader](CDataCellParams& p, double& out) { return Float(p, reader, out); };
}

TEST_F(CellParamsTextTest, ReadersOfTheRowTexts) {
    CDataCell* cell = AddCell(m_P1, CDataCellWideband::kDataType);
    // Out-of-range numbers are pulled to the nearest limit without a message: demodulation Fmin 2
    // becomes 5 and Fmax 100000 becomes 90000, VFD Fmin -4 becomes 0 and Fmax 70000 becomes 65536.
    // "< None >" and an empty text read as 0, also silently. Only text that is no number, such as
    // "1x", fails with a message.
    const ReadCase cases[] = {
        {"none", &CDataCellParams::fminValue, "< None >", Hz(&CDataCellParams::GetFmin), true, 0, false},
        {"fmin", &CDataCellParams::fminValue, "1,000.5", Hz(&CDataCellParams::GetFmin), true, 1000.5, false},
        {"fmin letters", &CDataCellParams::fminValue, "1x", Hz(&CDataCellParams::GetFmin), false, 0, true},
        {"empty fmax", &CDataCellParams::fmaxValue, "", Hz(&CDataCellParams::GetFmax), true, 0, false},
        {"fmax", &CDataCellParams::fmaxValue, "abc", Hz(&CDataCellParams::GetFmax), false, 0, true},
        {"demod fmin", &CDataCellParams::demodFminValue, "2", Hz(&CDataCellParams::GetDemodFmin), true, 5,
         false},
        {"demod fmax", &CDataCellParams::demodFmaxValue, "100000", Hz(&CDataCellParams::GetDemodFmax), true,
         90000, false},
        {"vfd fmin", &CDataCellParams::vfdFminValue, "-4", Hz(&CDataCellParams::GetVfdFmin), true, 0, false},
        {"vfd fmax", &CDataCellParams::vfdFmaxValue, "70000", Hz(&CDataCellParams::GetVfdFmax), true, 65536,
         false},
        {"length", &CDataCellParams::lengthValue, "0.25", Hz(&CDataCellParams::GetLength), true, 0.25, false},
        {"overlap 100", &CDataCellParams::overlapValue, "100%",
         [](CDataCellParams& p, double& v) {
             // The comma operator stores the value and then yields true, since this conversion
             // returns a number and has no failure result.
             return v = CDataCellParams::PercentFromText(p.overlapValue), true;
         },
         true, 100, false},
        {"overlap 1000", &CDataCellParams::overlapValue, "1000%",
         [](CDataCellParams& p, double& v) {
             return v = CDataCellParams::PercentFromText(p.overlapValue), true;
         },
         true, 100, false},
        {"overlap a5", &CDataCellParams::overlapValue, "a5%",
         [](CDataCellParams& p, double& v) {
             // Text that is no number gives 0 percent without a message, while "1000%" above is
             // limited to 100.
             return v = CDataCellParams::PercentFromText(p.overlapValue), true;
         },
         true, 0, false},
        {"avg off", &CDataCellParams::averagesValue, "Off",
         [](CDataCellParams& p, double& v) {
             // "Off" means one average, not zero. A negative count such as -3 ends at 1 too, so
             // the count does not fall below one here.
             return v = CDataCellParams::AveragesFromText(p.averagesValue), true;
         },
         true, 1, false},
        {"avg 8", &CDataCellParams::averagesValue, "8",
         [](CDataCellParams& p, double& v) {
             return v = CDataCellParams::AveragesFromText(p.averagesValue), true;
         },
         true, 8, false},
        {"avg -3", &CDataCellParams::averagesValue, "-3",
         [](CDataCellParams& p, double& v) {
             return v = CDataCellParams::AveragesFromText(p.averagesValue), true;
         },
         true, 1, false},
        {"trigger on", &CDataCellParams::triggerControlValue, "On",
         [](CDataCellParams& p, double& v) {
             int32_t c = -1;
             const bool ok = p.GetTriggerControl(c);
             v = c;
             return ok;
         },
         true, 2, false},
        {"trigger other", &CDataCellParams::triggerControlValue, "Maybe",
         [](CDataCellParams& p, double& v) {
             // An unknown trigger text makes the reader return false, but unlike the number
             // readers it shows no message.
             int32_t c = -1;
             const bool ok = p.GetTriggerControl(c);
             v = c;
             return ok;
         },
         false, 0, false},
    };
    for (const ReadCase& c : cases) {
        CDataCellParams& page = Model({cell});
        page.*c.text = c.typed;
        // Created after the model, so that just the boxes shown by the reader are recorded.
        BoxRecorder boxes;
        // A start value that no case expects, so a reader that reports success without setting a
        // result is noticed.
        double value = -99;
        EXPECT_EQ(c.read(page, value), c.ok) << c.what;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-6) << c.what;
        }
        if (c.message) {
            EXPECT_EQ(boxes.texts, QStringList(FormatString(g_strCommon.NotNumberFmt, c.typed))) << c.what;
            EXPECT_EQ(boxes.captions, QStringList(QStringLiteral("Error")));
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << c.what;
        }
        // Limiting acts on the value alone: a field with "2" still says "2" although 5 was read
        // from it.
        EXPECT_EQ(page.*c.text, c.typed) << c.what << ": the text stays";
    }
}

TEST_F(CellParamsTextTest, FrequenciesAreReadInTheDisplayUnit) {
    CDataCell* cell = AddCell(m_P1, CDataCellWideband::kDataType);
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    CDataCellParams& page = Model({cell});
    page.fminValue = QStringLiteral("10");
    page.fmaxValue = QStringLiteral("6,000");
    float fmin = 0, fmax = 0;
    ASSERT_TRUE(page.GetFrequencyRange(fmin, fmax));
    // Counts per minute are divided by 60 to give Hz: 10 becomes about 0.1667 and 6,000 becomes
    // 100.
    EXPECT_NEAR(fmin, 10.0 / 60, 1e-6);
    EXPECT_FLOAT_EQ(fmax, 100);
}

TEST_F(CellParamsTextTest, SamplingFrequencyText) {
    CDataCell* cell = AddCell(m_P1, CDataCellTime::kDataType);
    CDataCellParams& page = Model({cell});
    float fs = 7;
    // Without a marked FS row the reader returns false. MarkRow enters the row on the model, which
    // lets the same call succeed in the loop.
    EXPECT_FALSE(page.GetSamplingFrequency(fs)) << "no row";
    page.MarkRow(RowFs);
    // Three results are kept apart: an empty text gives -1, the band entry gives 0, and a number
    // gives itself. Bad input is handled differently from the frequency readers above: "-3" and
    // "abc" give 0, show no message, and the field's text is replaced by "By Band Fmax".
    struct Case {
        QString typed;
        float value;
        QString after;
    } cases[] = {{"", -1, ""},
                 {"By Band Fmax", 0, "By Band Fmax"},
                 {"4,096", 4096, "4,096"},
                 {"-3", 0, "By Band Fmax"},
                 {"abc", 0, "By Band Fmax"}};
    for (const Case& c : cases) {
        page.fsValue = c.typed;
        BoxRecorder boxes;
        ASSERT_TRUE(page.GetSamplingFrequency(fs)) << c.typed.toStdString();
        EXPECT_FLOAT_EQ(fs, c.value) << c.typed.toStdString();
        EXPECT_EQ(page.fsValue, c.after);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

TEST_F(CellParamsTextTest, DurationTexts) {
    // A text without colons is in hours, so "1.5" and "1:30" both give 5400 seconds. With colons
    // it is hours, minutes and optional seconds: "1:2:3" is 3600 + 120 + 3 = 3723. Minutes or
    // seconds of 60 are refused, as are zero and negative durations. An empty text is accepted and
    // gives -1, the value that FormatDurationText turns into the marker for differing cells.
    struct Case {
        QString text;
        bool ok;
        int32_t seconds;
    } cases[] = {{"1:30", true, 5400},  {"1.5", true, 5400},     {"2", true, 7200},
                 {"0:00", false, 0},    {"0", false, 0},         {"1:60", false, 0},
                 {"1:2:3", true, 3723}, {"1:59:59", true, 7199}, {"1:2:60", false, 0},
                 {"1h", false, 0},      {"1:2:3:4", false, 0},   {"", true, -1},
                 {"-1", false, 0},      {"100:00", true, 360000}};
    for (const Case& c : cases) {
        BoxRecorder boxes;
        int32_t seconds = 0;
        EXPECT_EQ(CDataCellParams::DurationFromText(c.text, seconds), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text.toStdString();
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            // A refused text must give exactly one message, and that message quotes the text as
            // typed.
            EXPECT_EQ(boxes.texts, QStringList(FormatString(g_strCommon.Err_NotAValidInputFmt, c.text)))
                << c.text.toStdString();
        }
    }
}

TEST_F(CellParamsTextTest, CodesOfChoiceTexts) {
    // Here On is 1 and Off is 2, whereas the trigger control reader gives 2 for "On". The two
    // codings must not be exchanged.
    EXPECT_EQ(CDataCellParams::OnOffFromText(QStringLiteral("On")), 1);
    EXPECT_EQ(CDataCellParams::OnOffFromText(QStringLiteral("Off")), 2);
    EXPECT_EQ(CDataCellParams::OnOffFromText(QString()), 0);
    CDataCell* cell = AddCell(m_P1, CDataCellWideband::kDataType);
    CDataCellParams& page = Model({cell});
    // The position in the array is the expected code, so the order of the texts matters; "X" at
    // index 4 is channel code 4.
    const char* channels[] = {"", "1D", "A", "B", "X", "Y", "Z"};
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(page.ChannelFromText(QString::fromUtf8(channels[code])), code);
    int32_t detection = 0;
    EXPECT_FALSE(page.GetDetectionType(detection)) << "no detection row";
    page.MarkRow(RowDetectFull);
    // Again the index is the code. Index 0 is not used by the loop, and code 7 has no text here
    // and is skipped.
    const char* detections[] = {"",         "RMS", "True 0-P", "True P-P",   "Crest",
                                "Kurtosis", "Avg", "",         "Scaled 0-P", "Scaled P-P"};
    for (int code = 1; code <= 9; ++code) {
        if (code == 7)
            continue;
        page.detectValueFull = QString::fromUtf8(detections[code]);
        ASSERT_TRUE(page.GetDetectionType(detection));
        EXPECT_EQ(detection, code) << detections[code];
    }
    page.detectValueFull = QStringLiteral("?");
    // With the row marked, an unknown text is not a failure: the reader succeeds and gives 0.
    // False is returned only while there is no detection row.
    ASSERT_TRUE(page.GetDetectionType(detection));
    EXPECT_EQ(detection, 0);
}

// A unit row names the display unit of its quantity, whatever unit the cell is stored in.
TEST_F(CellParamsTextTest, UnitRowTexts) {
    // The stored unit only selects the quantity. m/s and mm/s both give "Velocity [mm/s]", because
    // mm/s is the display unit for velocity; rpm gives "Speed [Hz]" in the same way.
    const QString velocity = CDataCellParams::UnitToRowText(k220::UnitMPerS);
    EXPECT_EQ(velocity, QStringLiteral("Velocity [mm/s]"));
    EXPECT_EQ(CDataCellParams::UnitToRowText(k220::UnitMmPerS), velocity);
    EXPECT_TRUE(k220::UnitsEqual(CDataCellParams::UnitFromRowText(velocity), k220::UnitMmPerS));
    EXPECT_EQ(CDataCellParams::UnitToRowText(k220::UnitPercent), QStringLiteral("Percent [%]"));
    EXPECT_EQ(CDataCellParams::UnitToRowText(k220::UnitRpm), QStringLiteral("Speed [Hz]"));
    // No unit and seconds both give an empty row text, so an empty text cannot be traced back to
    // one unit.
    EXPECT_EQ(CDataCellParams::UnitToRowText(k220::UnitNone), QString());
    EXPECT_EQ(CDataCellParams::UnitToRowText(k220::UnitSecond), QString());
    EXPECT_EQ(CDataCellParams::UnitToRowText(MakeCustomUnit(QStringLiteral("bar"))), QStringLiteral("bar"));
    // A text that matches no known entry is kept as a free-text unit under its own name.
    const k220::PhysicalUnit custom = CDataCellParams::UnitFromRowText(QStringLiteral("rings"));
    EXPECT_TRUE(k220::IsFreeTextUnit(custom));
    EXPECT_EQ(UnitToText(custom), QStringLiteral("rings"));
    // Every entry of both unit lists but the user-unit entry reads back as its display unit.
    CDataCell* cell = AddCell(m_P1, CDataCellWideband::kDataType);
    CDataCellParams& page = Model({cell});
    // The first ten entries of the second list are taken, which leaves out the user-unit entry
    // named above. A new entry placed among them has to survive the round trip through
    // UnitFromRowText and UnitToRowText.
    for (const QString& entry : page.unitChoicesA + page.unitChoicesB.mid(0, 10)) {
        const k220::PhysicalUnit unit = CDataCellParams::UnitFromRowText(entry);
        EXPECT_FALSE(k220::IsFreeTextUnit(unit)) << entry.toStdString();
        EXPECT_EQ(CDataCellParams::UnitToRowText(unit), entry);
    }
    // This function takes the bare symbol, such as "mil", and not a row text of the form "Velocity
    // [mm/s]". An unknown symbol becomes a free-text unit here as well.
    EXPECT_TRUE(k220::UnitsEqual(CDataCellParams::UnitFromSymbol(QStringLiteral("mil")), k220::UnitMil));
    EXPECT_TRUE(k220::UnitsEqual(CDataCellParams::UnitFromSymbol(QStringLiteral("CPM")), k220::UnitCpm));
    EXPECT_TRUE(
        k220::UnitsEqual(CDataCellParams::UnitFromSymbol(QStringLiteral("kPa")), k220::UnitKilopascal));
    EXPECT_TRUE(k220::IsFreeTextUnit(CDataCellParams::UnitFromSymbol(QStringLiteral("furlong"))));
}

// Under the imperial system a new cell shown first takes the imperial standard unit of its
// quantity; units of both systems and quantities without a standard unit stay.
TEST_F(CellParamsTextTest, NewCellsAdoptImperialStandardUnits) {
    g_UserGlobalSettings.UnitsSystem = 1;
    // The flag tells whether the unit was replaced. m/s becomes ips and the flag is true; psi
    // stays psi and the flag is false, even though the unit is a valid one.
    struct Case {
        k220::PhysicalUnit unit, expected;
        bool adopted;
    } cases[] = {{k220::UnitMPerS, k220::UnitIps, true},        {k220::UnitMPerS2, k220::UnitG, true},
                 {k220::UnitMillimetre, k220::UnitInch, true},  {k220::UnitPsi, k220::UnitPsi, false},
                 {k220::UnitCelsius, k220::UnitCelsius, false}, {k220::UnitG, k220::UnitG, false}};
    for (const Case& c : cases) {
        CDataCell* fresh = NewCell(m_P1, CDataCellWideband::kDataType);
        fresh->SetUnit(c.unit);
        // Building the page is enough to change a new cell's unit; no apply step is needed.
        CDataCellParams& page = Page({fresh});
        EXPECT_TRUE(k220::UnitsEqual(fresh->GetUnit(), c.expected)) << UnitToText(c.unit).toStdString();
        // AdoptStandardUnit is tried on a separate copy of the starting unit, since the cell's own
        // unit has already been replaced by the page.
        k220::PhysicalUnit unit = c.unit;
        EXPECT_EQ(page.AdoptStandardUnit(unit), c.adopted) << UnitToText(c.unit).toStdString();
    }
    // A stored cell is left as it is, and so is everything under the metric system.
    CDataCell* stored =
        AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetUnit(k220::UnitMPerS); });
    Page({stored});
    EXPECT_TRUE(k220::UnitsEqual(stored->GetUnit(), k220::UnitMPerS));
    g_UserGlobalSettings.UnitsSystem = 0;
    CDataCell* fresh = NewCell(m_P1, CDataCellWideband::kDataType);
    fresh->SetUnit(k220::UnitMPerS);
    Page({fresh});
    EXPECT_TRUE(k220::UnitsEqual(fresh->GetUnit(), k220::UnitMPerS));
}

// The page's unit is that of the shown unit row; no shown row, or speed cells of which one
// holds data, give the undefined unit and never a free-text unit without a name.
TEST_F(CellParamsTextTest, CurrentUnitOfTheShownRow) {
    CDataCell* overall =
        AddCell(m_P1, CDataCellWideband::kDataType, [](CDataCell* c) { c->SetUnit(k220::UnitMPerS); });
    CDataCellParams& page = Page({overall});
    EXPECT_EQ(page.GetCurrentUnitText(), QStringLiteral("Velocity [mm/s]"));
    // The current unit comes from the shown row, so it is mm/s although the cell is stored in m/s.
    EXPECT_TRUE(k220::UnitsEqual(page.GetCurrentUnit(), k220::UnitMmPerS));

    CDataCell* speed1 = AddCell(m_P1, CDataCellSpeed::kDataType);
    CDataCell* speed2 = AddCell(m_P1, CDataCellSpeed::kDataType);
    // One cell with data among the selected ones is enough: the speed row stays visible but no
    // longer supplies a unit.
    AddValue(speed2);
    CDataCellParams& speeds = Page({speed1, speed2});
    // The helper gives "<no row>" for an absent label. This separates a row that is shown without
    // counting from one that is not there.
    EXPECT_NE(Text(List(), QStringLiteral("Quantity")), QStringLiteral("<no row>")) << "the row is shown";
    EXPECT_EQ(speeds.GetCurrentUnitText(), QString());
    const k220::PhysicalUnit unit = speeds.GetCurrentUnit();
    EXPECT_TRUE(k220::IsUnitUndefined(unit));
    EXPECT_FALSE(k220::IsFreeTextUnit(unit));
}

} // namespace
