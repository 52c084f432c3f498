/*
 * Checks the written report on a machine's condition by comparing whole texts, so wording, line
 * order and line ends are all fixed. The tests fill a Report with indicator records, run the
 * interpreter on it and compare the result with the complete expected string. Values are chosen to
 * fall into a certain zone around the warning and danger limits; the first test works out the
 * bounds of these zones. The texts come from a global table that a language file can change, so
 * the test that loads one has to put the default back.
 */
#include "analyser/analysis/RyvelAnalyzerInterpreter.h"

#include "core/texts/StrPellan.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>

using namespace SignalAnalysis;

namespace {

// Ticks of 100 ns in a day. The trend tests rely only on offsets from T0.
constexpr uint64_t Day = 864000000000ull;
constexpr uint64_t T0 = 134000000000000000ull;
// Handed over by address, so it has to outlive the interpreter. A change smaller than this
// percentage gets no trend line.
const int32_t MinChange = 50;

// Goes with the three zones between the warning and the danger limit, for the machine and for
// single faults alike.
const QString WarningAdvice =
    QStringLiteral("The machine should be operated only for a limited time. Vibration measurements should be "
                   "carried out more "
                   "frequently. We recommend to schedule a repair for the next shutdown.");
const QString Heading = QStringLiteral("Mechanical condition of the machine:\n");
const QString ReasonMissing =
    QStringLiteral("   Some information is missing. The reason for the fault cannot be determined.\n");

// An indicator as the evaluation leaves it: finalised limits and a valid current value.
void Set(IndicatorRecord& indicator, double value, uint32_t pointId, uint64_t time, double warning = 2.8,
         double danger = 7.1) {
    indicator.enabled = 1;
    indicator.pointId = pointId;
    // The defaults must go in first, since they would overwrite the two limits set after them.
    indicator.limits = DefaultIndicatorLimits();
    indicator.limits.warning = warning;
    indicator.limits.danger = danger;
    indicator.current.value = value;
    indicator.current.valid = 1;
    indicator.current.flags = 0;
    indicator.current.time = time;
}

struct Report {
    AnalyzerResults results;
    Report() {
        results.points[1] = PointInfo{QStringLiteral("Fan DE"), 0, 0};
        results.points[2] = PointInfo{QStringLiteral("Fan NDE"), 1, 0};
        // Valid zeros put these indicators in the good zone, so a test sets only what it is about.
        // The previous records stay as constructed, and no trend is reported until a test fills
        // one.
        for (int i = 0; i < 6; ++i)
            if (i != IndicatorBearing)
                Set(results.current.indicators[i], 0.0, 1, T0);
    }
    IndicatorRecord& Latest(int i) { return results.current.indicators[i]; }
    IndicatorRecord& Previous(int i) { return results.previous.indicators[i]; }
    QString Text(bool* anyWorse = nullptr) {
        // A new interpreter for each call, so changes to the results or to the text table show in
        // the next report.
        RyvelAnalyzerInterpreter interpreter(results, &MinChange);
        bool worse = false;
        const QString text = interpreter.Interpret(&worse);
        if (anyWorse)
            *anyWorse = worse;
        return text;
    }
};

} // namespace

// gtest finds PrintTo by argument-dependent lookup, so it must stand in QString's own namespace,
// and Qt can be built inside a custom one.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

TEST(RyvelAnalyzerInterpreter, ZoneBoundsAndAboveWarning) {
    Report r;
    r.results.machineName = QStringLiteral("Pump 7");
    Set(r.Latest(IndicatorMachine), 4.5, 1, T0);
    RyvelAnalyzerInterpreter interpreter(r.results, &MinChange);
    bool worse = false;
    const QString text = interpreter.Interpret(&worse);
    // Limits 2.8 and 7.1 give 0.8 x 2.8 = 2.24, 2.8 + 4.3 / 3 = 4.2333, 2.8 + 2 x 4.3 / 3 =
    // 5.6667, 1.3 x 7.1 = 9.23 and 2 x 7.1 = 14.2. The machine's 4.5 lies between the second and
    // third, hence "above the warning limit". The fault indicators are all 0, so no reason can be
    // named.
    EXPECT_DOUBLE_EQ(interpreter.approachWarning, 2.24);
    EXPECT_DOUBLE_EQ(interpreter.aboveWarning, 2.8 + 4.3 / 3);
    EXPECT_NEAR(interpreter.aboveWarning, 4.2333, 1e-4);
    EXPECT_NEAR(interpreter.approachDanger, 5.6667, 1e-4);
    EXPECT_DOUBLE_EQ(interpreter.aboveDanger, 9.23);
    EXPECT_DOUBLE_EQ(interpreter.extreme, 14.2);
    EXPECT_TRUE(worse);
    EXPECT_EQ(text, QStringLiteral("Machine Name: Pump 7\n") + Heading +
                        QStringLiteral(
                            "   Regarding mechanical faults, the machine's condition is above the warning "
                            "limit. ") +
                        WarningAdvice + u'\n' + ReasonMissing);
}

TEST(RyvelAnalyzerInterpreter, MissingMachineValueAndSpeed) {
    Report r;
    // Without a valid machine value the report ends after one line, with nothing about causes.
    r.Latest(IndicatorMachine).current.valid = 0;
    bool worse = true;
    EXPECT_EQ(r.Text(&worse),
              Heading + QStringLiteral("   Some information is missing. The machine condition cannot "
                                       "be determined.\n"));
    Set(r.Latest(IndicatorMachine), 1.0, 1, T0);
    // This flag puts a line about the speed in place of a cause, even for a good machine. The
    // result for anyWorse is still false, as 1.0 is below 2.24.
    r.Latest(IndicatorUnbalance).current.flags = ConditionFlagSpeedZero;
    EXPECT_EQ(r.Text(&worse),
              Heading +
                  QStringLiteral(
                      "   Regarding mechanical faults, the machine is in good condition. No defects have "
                      "been detected. It can be operated without time restrictions.\n"
                      "   The machine speed is not defined. Therefore, the cause of the fault cannot be "
                      "determined.\n"));
    EXPECT_FALSE(worse);
}

TEST(RyvelAnalyzerInterpreter, UnbalanceAndLoosenessDominant) {
    Report r;
    Set(r.Latest(IndicatorMachine), 3.0, 1, T0);
    // 5.0 and 4.5 share the zone from 4.2333 to 5.6667 and are merged into one entry. Misalignment
    // at 3.0 is over the warning limit too, but is left out beside the two larger ones.
    Set(r.Latest(IndicatorUnbalance), 5.0, 1, T0);
    Set(r.Latest(IndicatorLooseness), 4.5, 1, T0);
    Set(r.Latest(IndicatorMisalignment), 3.0, 2, T0);
    EXPECT_EQ(r.Text(),
              Heading +
                  QStringLiteral(
                      "   Regarding mechanical faults, the machine's condition has slightly exceeded the "
                      "warning limit. ") +
                  WarningAdvice +
                  QStringLiteral(
                      "\nDetected faults and recommended repairs:\n"
                      "   Unbalance and looseness - The severity is above the warning limit. First, we "
                      "recommend measuring the vibrations at velocity on the mounting bolts. If any value "
                      "is significantly higher, the bolt may be loose - we recommend tightening it. If "
                      "all values are similar, we recommend trying to balance the rotor at point Fan DE. ") +
                  WarningAdvice + u'\n');
}

TEST(RyvelAnalyzerInterpreter, UnbalanceAndMisalignmentWhateverTheDirection) {
    Report r;
    // Differs from the direction that Report sets; the wording must not depend on it.
    r.results.points[2].direction = 2;
    Set(r.Latest(IndicatorMachine), 1.0, 1, T0);
    Set(r.Latest(IndicatorUnbalance), 5.0, 1, T0);
    Set(r.Latest(IndicatorMisalignment), 4.5, 2, T0);
    Set(r.Latest(IndicatorLooseness), 1.0, 2, T0);
    // 8.0 lies between 7.1 and 9.23, slightly over the danger limit, and this fault is listed
    // first. The joint entry after it names Fan NDE, the point of the misalignment, not that of
    // the unbalance.
    Set(r.Latest(IndicatorOtherFault), 8.0, 1, T0);
    EXPECT_EQ(r.Text(),
              Heading +
                  QStringLiteral(
                      "   Regarding mechanical faults, the machine is in good condition. No defects have "
                      "been detected. It can be operated without time restrictions.\n"
                      "Detected faults and recommended repairs:\n"
                      "   Other fault (e.g., gear teeth, cavitation, etc.) - The severity has slightly "
                      "exceeded the danger limit. We recommend performing further spectrum analysis or a "
                      "consultation with a specialist. The machine should not be operated any further.\n"
                      "   Unbalance and misalignment - The severity is above the warning limit. We "
                      "recommend trying to align the machine axis at point Fan NDE and then performing a "
                      "new measurement. ") +
                  WarningAdvice + u'\n');
}

TEST(RyvelAnalyzerInterpreter, MachineTrendAgainstAReference) {
    Report r;
    r.results.points[1].isReference = 1;
    // The 14.5 days are cut to 14, not rounded. The change is 6.3 / 3.0 - 1 = +110%, and
    // isReference on the point makes the text speak of a reference measurement.
    Set(r.Latest(IndicatorMachine), 6.3, 1, T0 + 14 * Day + Day / 2);
    Set(r.Previous(IndicatorMachine), 3.0, 1, T0);
    EXPECT_EQ(
        r.Text(),
        Heading +
            QStringLiteral(
                "   Regarding mechanical faults, the machine's condition is approaching the danger "
                "limit. ") +
            WarningAdvice +
            QStringLiteral("\n   The machine's condition has changed by +110% compared to the reference "
                           "measurement 14 days ago.\n") +
            ReasonMissing);
}

TEST(RyvelAnalyzerInterpreter, ExtremeAndFallingChanges) {
    Report r;
    // 7.0 is fourteen times 0.5; for a jump of this size the report says "extremely" and gives no
    // percentage.
    Set(r.Latest(IndicatorMachine), 7.0, 1, T0 + 3 * Day);
    Set(r.Previous(IndicatorMachine), 0.5, 1, T0);
    EXPECT_EQ(
        r.Text(),
        Heading +
            QStringLiteral(
                "   Regarding mechanical faults, the machine's condition is approaching the danger "
                "limit. ") +
            WarningAdvice +
            QStringLiteral("\n   The machine's condition has extremely changed compared to the measurement 3 "
                           "days ago.\n") +
            ReasonMissing);

    // 2.0 / 6.0 - 1 is -66.7%, rounded to -67%. At 2.0 the machine is good, yet the reported
    // change still brings in the line about the missing reason.
    Set(r.Latest(IndicatorMachine), 2.0, 1, T0 + 3 * Day);
    Set(r.Previous(IndicatorMachine), 6.0, 1, T0);
    const QString good =
        QStringLiteral("   Regarding mechanical faults, the machine is in good condition. No "
                       "defects have been detected. It can be operated without time restrictions.\n");
    EXPECT_EQ(r.Text(),
              Heading + good +
                  QStringLiteral("   The machine's condition has changed by -67% compared to the measurement "
                                 "3 days ago.\n") +
                  ReasonMissing);

    // 4.0 against 6.0 is -33%, smaller than MinChange, so the trend line is gone. The missing
    // reason is now due to the machine being over its warning limit.
    Set(r.Latest(IndicatorMachine), 4.0, 1, T0 + 3 * Day);
    EXPECT_EQ(r.Text(),
              Heading +
                  QStringLiteral(
                      "   Regarding mechanical faults, the machine's condition has slightly exceeded the "
                      "warning limit. ") +
                  WarningAdvice + u'\n' + ReasonMissing);
}

TEST(RyvelAnalyzerInterpreter, BearingsAllGoodAndMany) {
    Report r;
    Set(r.Latest(IndicatorMachine), 1.0, 1, T0);
    Set(r.Latest(IndicatorUnbalance), 1.0, 1, T0);
    const QString machine =
        Heading + QStringLiteral("   Regarding mechanical faults, the machine is in good "
                                 "condition. No defects have been detected. It can be operated "
                                 "without time restrictions.\n");
    // Bearing records are kept per point id, apart from the machine's indicators. Point 3 has no
    // PointInfo yet, but a report that all bearings are good names no point.
    for (int id : {1, 2, 3})
        Set(r.results.bearings[id].second.indicators[IndicatorBearing], 1.0, id, T0);
    bool worse = true;
    EXPECT_EQ(r.Text(&worse),
              machine +
                  QStringLiteral("Conditions of the bearings:\n   All bearings are in good condition.\n"));
    EXPECT_FALSE(worse);

    r.results.points[3] = PointInfo{QStringLiteral("Motor"), 0, 0};
    // 2.5 lies between 2.24 and 2.8, so each bearing gets its own line and anyWorse becomes true.
    // With all three affected, the report adds the doubt about limits set too low.
    for (int id : {1, 2, 3})
        Set(r.results.bearings[id].second.indicators[IndicatorBearing], 2.5, id, T0);
    EXPECT_EQ(
        r.Text(&worse),
        machine +
            QStringLiteral(
                "Conditions of the bearings:\n"
                "   Fan DE - The bearing's condition is approaching the warning limit.\n"
                "   Fan NDE - The bearing's condition is approaching the warning limit.\n"
                "   Motor - The bearing's condition is approaching the warning limit.\n"
                "   A worsened condition is found on many bearings. This may not be true. It is possible "
                "that "
                "you have set the Warning and Danger limits too low. We recommend checking the bearing "
                "conditions using demodulated spectra. If you do not find any higher amplitudes at the fault "
                "frequencies, it is possible that the limits for these bearings are set too low.\n"));
    EXPECT_TRUE(worse);
}

TEST(RyvelAnalyzerInterpreter, LanguageFileChangesTheReport) {
    Report r;
    Set(r.Latest(IndicatorMachine), 1.0, 1, T0);
    Set(r.Latest(IndicatorUnbalance), 5.0, 1, T0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lang.lng"));
    const QString text = QStringLiteral("[Pellan]\r\nUnbalance=Unwucht\r\n");
    // The byte order mark of UTF-16LE. The text follows as raw memory, two bytes per unit, which
    // fits this mark on a little-endian host.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(testsupport::WriteBytes(path, bytes));
    const QString before = r.Text();
    EXPECT_NE(before.indexOf(QStringLiteral("   Unbalance - The severity")), -1);
    g_strPellan.LoadFromFile(path);
    const QString after = r.Text();
    // The table is shared by the whole test program, so the default returns before the checks;
    // after already holds its text. An assertion that left the test between the load and this line
    // would pass the translation on to later tests.
    g_strPellan.Unbalance = QString::fromUtf16(k220::shared::Unbalance.DefaultText());
    EXPECT_NE(after.indexOf(QStringLiteral("   Unwucht - The severity")), -1);
    QString expected = before;
    // The spaces and the dash limit the replacement to the entry's heading; the rest of the report
    // must stay the same.
    expected.replace(QStringLiteral("   Unbalance - "), QStringLiteral("   Unwucht - "));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(r.Text(), before);
}
