// The tick notes of axes: value axes with their steps, exponents and decimals, hidden negative
// notes, the 1-2-5 walks of logarithmic axes, orders, band lists, time axes, a comma-decimal
// user, and the bound on the notes of one fill with its single log line.
#include "controls/TimeTestSupport.h"
#include "core/LocaleTestSupport.h"

#include "core/NumericUtils.h"
#include "core/ProgramLog.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/LogarithmTransform.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "support/FreshProgramLog.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QSet>
#include <QStringList>

namespace {

// Drives CAxisNotes without a painter: a test builds a transform from values to pixels, sets range
// and character size, runs one of the Calculate functions into an AxisNoteList and compares texts,
// pixel positions and flags. The expected texts depend on process-wide settings (digits, grouping
// flag, regional separators), so the fixture sets these before a test body runs. The two tests of
// the note limit also read the program log and therefore begin with FreshLog.
class AxisNotesTest : public ::testing::Test {
protected:
    // ValPrec is a global that some logarithmic tests overwrite and do not put back; setting it
    // before each test keeps their order from mattering.
    void SetUp() override {
        g_UserGlobalSettings.ValPrec = 3;
        ThousandsGroupingFlag = 1;
    }

    // The program log starts empty and the once-a-run reports are forgotten.
    static void FreshLog() {
        // The report flags belong to the class, not to one object, and outlive a test. If only the
        // log were emptied, a limit already reported in this process would stay silent and the
        // counts of log lines would come out as 0.
        testsupport::FreshProgramLog();
        CAxisNotes::ResetFillLimitReport();
    }
    static QStringList LogLinesWith(const QString& text) {
        return testsupport::ReadUtf16LeText(GetLogFilePath()).split(u'\n').filter(text);
    }

    // Notes of the axis `from`..`to` over the transform with the character size.
    CAxisNotes Notes(double from, double to, const ITransform& transform, int charWidth = 10,
                     int charHeight = 10) {
        // SetRange gets the address of the caller's transform, so the tests keep it alive in a
        // local while they calculate. The character height decides the spacing of vertical notes
        // on value axes: 17 px for 10, 32 px for 19.
        CAxisNotes notes;
        notes.SetRange(from, to, 0, QSize(charWidth, charHeight), &transform);
        return notes;
    }

    static QStringList Texts(const AxisNoteList& list) {
        QStringList texts;
        for (const AxisNote& note : list.notes)
            texts << note.text;
        return texts;
    }

    // As a member it is constructed before SetUp runs and destroyed after the test body, so these
    // separators hold for the whole test unless a test lays a second scope over them.
    ScopedRegionalSettings m_settings{RegionalSettings{
        QStringLiteral("."), QStringLiteral(","), QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")}};
};

QStringList Split(const char* texts) {
    return QString::fromUtf8(texts).split(u' ');
}

} // namespace

TEST_F(AxisNotesTest, VerticalValueAxis) {
    // 0..100 over 300 px, spacing 17: raw step 5.67, nice step 10.
    const CLinearTransform transform(0, 100, 300, 0);
    CAxisNotes notes = Notes(0, 100, transform);
    AxisNoteList list;
    notes.Calculate(list, true);
    ASSERT_EQ(list.GetCount(), 11);
    EXPECT_EQ(Texts(list), Split("0 10 20 30 40 50 60 70 80 90 100"));
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(list[i].position, 300 - 30 * i);
        EXPECT_EQ(list[i].isOrigin, i == 0 ? 1 : 0);
        EXPECT_EQ(list[i].isVisible, 1);
    }
    EXPECT_EQ(list.exponent, 0);
    EXPECT_EQ(notes.GetPrecision(), 0);
    EXPECT_EQ(notes.GetNiceStep(), 10);
}

TEST_F(AxisNotesTest, EngineeringExponentOfLargeRanges) {
    const CLinearTransform big(0, 2.5e8, 300, 0);
    CAxisNotes notes = Notes(0, 2.5e8, big);
    AxisNoteList list;
    notes.Calculate(list, true);
    EXPECT_EQ(Texts(list), Split("0e+06 25e+06 50e+06 75e+06 100e+06 125e+06 150e+06 175e+06 200e+06 225e+06 "
                                 "250e+06"));
    EXPECT_EQ(list.exponent, 6);
    // 2.5e8 * 17 / 300 gives a raw step of about 1.42e7 and a nice step of 2.5e7. With exponent 6
    // the getter returns it in units of 1e6, hence 25; below, where the exponent is 0, it returns
    // the full 2.5e6.
    EXPECT_EQ(notes.GetNiceStep(), 25);
    EXPECT_EQ(notes.GetPrecision(), 0);

    // A decimal exponent of 7 stays without one; the list is refilled in place.
    const CLinearTransform smaller(0, 2.5e7, 300, 0);
    notes = Notes(0, 2.5e7, smaller);
    notes.Calculate(list, true);
    EXPECT_EQ(list.exponent, 0);
    EXPECT_EQ(notes.GetNiceStep(), 2.5e6);
    ASSERT_EQ(list.GetCount(), 11);
    EXPECT_EQ(list[1].text, "2,500,000");
}

TEST_F(AxisNotesTest, RawStepsBecomeTheNextNiceStep) {
    // Character height 19: spacing 32 px, so that a target span of 32 px gives the raw step exactly.
    struct Case {
        // A raw step that is already nice still moves up: 1 becomes 2.5, 2.5 becomes 5 and 10
        // becomes 25. One between two nice steps takes the larger, as 7 takes 10.
        double raw, step;
    } const cases[] = {{1, 2.5}, {2.5, 5}, {7, 10}, {0.3, 0.5}, {10, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const CLinearTransform transform(0, c.raw, 0, 32);
        CAxisNotes notes = Notes(0, 10 * c.raw, transform, 10, 19);
        AxisNoteList list;
        notes.Calculate(list, true);
        EXPECT_DOUBLE_EQ(notes.GetNiceStep(), c.step);
        ASSERT_GE(list.GetCount(), 2);
        // For 7 this is 32 * 10 / 7 = 45.7, rounded to 46 px. The first note is at pixel 0, so the
        // expected value needs just one rounding.
        EXPECT_EQ(list[1].position - list[0].position, RoundToInt(32 * c.step / c.raw));
    }
}

TEST_F(AxisNotesTest, NegativeNotesKeepTheirPlaceButMayHide) {
    const CLinearTransform transform(-50, 50, 300, 0);
    for (bool showNegative : {false, true}) {
        CAxisNotes notes = Notes(-50, 50, transform);
        AxisNoteList list;
        notes.Calculate(list, showNegative);
        ASSERT_EQ(list.GetCount(), 11);
        EXPECT_EQ(Texts(list), Split("-50 -40 -30 -20 -10 0 10 20 30 40 50"));
        // Hidden notes stay in the list with their texts, so indexes do not shift: -50 to -10 are
        // 0 to 4, and the value 0 is index 5 in both passes.
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(list[i].isVisible, showNegative || i >= 5 ? 1 : 0) << i;
        EXPECT_EQ(list[5].isOrigin, 1);
    }
}

TEST_F(AxisNotesTest, HorizontalValueAxisWidensItsStepUntilTextsFit) {
    struct Case {
        const char* name;
        double from, to;
        int pixels, charWidth;
        const char* texts;
    } const cases[] = {
        {"room for every step", 0, 100, 500, 10, "0 25 50 75 100"},
        {"long texts take larger steps", 0, 1000000, 500, 10, "0 250,000 500,000 750,000 1,000,000"},
        {"decimals", 0, 1, 500, 10, "0.00 0.25 0.50 0.75 1.00"},
        {"grid off the range's start", 3, 17, 700, 10, "5.0 7.5 10.0 12.5 15.0"},
        {"too short for one note", 0, 100, 49, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Notes lie on multiples of the step, not on offsets from the start of the range: for 3 to
        // 17 with step 2.5 the first is 5.0 and the last 15.0. The decimals follow the step, one
        // for 2.5 and two for 0.25.
        const CLinearTransform transform(c.from, c.to, 0, c.pixels);
        CAxisNotes notes = Notes(c.from, c.to, transform, c.charWidth);
        AxisNoteList list;
        notes.CalculateHorizontal(list, true);
        EXPECT_EQ(Texts(list).join(u' '), QString::fromUtf8(c.texts));
        // This holds for the 49 px case too: a list without notes counts as fitting.
        EXPECT_TRUE(notes.NotesFit(list));
    }
    // A reversed range has no notes.
    const CLinearTransform transform(0, 100, 0, 500);
    CAxisNotes notes = Notes(100, 0, transform);
    AxisNoteList list;
    notes.CalculateHorizontal(list, true);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AxisNotesTest, LogarithmicHorizontalWalksThinOut) {
    struct Case {
        int pixels;
        const char* texts;
    } const cases[] = {
        {600, "1 2 5 10 20 50 100 200 500 1,000"},
        {250, "1 2 10 20 100 200 1,000"},
        {160, "1 10 100 1,000"},
        {100, "1 10 100 1,000"}, // nothing fits: the last attempt stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        // Three decades share the width. At 600 px a decade has 200 px and shows 1, 2 and 5; at
        // 250 px it has 83 px and loses the 5; at 160 px it has 53 px and keeps just the power of
        // ten.
        CLogarithmTransform transform(1, 1000, 0, c.pixels, 1);
        CAxisNotes notes = Notes(1, 1000, transform);
        AxisNoteList list;
        notes.CalculateLogHorizontal(list);
        EXPECT_EQ(Texts(list).join(u' '), QString::fromUtf8(c.texts));
        // On a logarithmic axis isOrigin is set on every note, unlike on the value axes above,
        // where it marks the 0.
        for (const AxisNote& note : list.notes)
            EXPECT_TRUE(note.isOrigin && note.isVisible);
        // The same walk on a bi-logarithmic axis, which a plain logarithmic one is not.
        CBiLogarithmTransform biTransform(1, 1000, 0, c.pixels, 1);
        CAxisNotes biNotes = Notes(1, 1000, biTransform);
        AxisNoteList biList;
        biNotes.CalculateBiLog(biList);
        EXPECT_EQ(Texts(biList), Texts(list));
        // biList still holds the notes of the call before, so the count of 0 shows that a
        // transform of the wrong kind empties the list instead of leaving old notes in it.
        notes.CalculateBiLog(biList);
        EXPECT_EQ(biList.GetCount(), 0);
    }
}

TEST_F(AxisNotesTest, LogarithmicVerticalNeverShowsItsStart) {
    CLogarithmTransform tall(1, 1000, 600, 0, 1);
    CAxisNotes notes = Notes(1, 1000, tall);
    AxisNoteList list;
    notes.CalculateLogVertical(list);
    EXPECT_EQ(Texts(list).join(u' '), "2 5 10 20 50 100 200 500 1,000");

    // 40 px: three candidates; the densities drop, then the decade jump grows to 2.
    CLogarithmTransform low(1, 1000, 40, 0, 1);
    notes = Notes(1, 1000, low);
    notes.CalculateLogVertical(list);
    // With a jump of two decades the walk goes 1, 100, 10000. The first is the axis start, which
    // is left out, and the last lies beyond 1000, so 100 remains.
    EXPECT_EQ(Texts(list).join(u' '), "100");
}

// The value a note's text reads and half a unit of its last shown digit.
struct ReadBack {
    bool ok = false;
    double value = 0;
    double halfUnit = 0;
};
ReadBack ReadNoteText(QString text) {
    text.remove(u',');
    const qsizetype e = text.indexOf(u'e');
    const QString mantissa = e < 0 ? text : text.left(e);
    const int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
    ReadBack r;
    r.value = text.toDouble(&r.ok);
    r.halfUnit = 0.5 * std::pow(10.0, exponent - decimals);
    return r;
}

// Ranges over decades below 0.001 at three, one and no digits: every note reads its own value,
// all the notes of an axis in one number form.
TEST_F(AxisNotesTest, LogarithmicNotesReadTheirValuesInEveryDecade) {
    struct Case {
        double from, to;
        int digits;
        bool vertical;
    } const cases[] = {
        {1e-5, 1e-1, 3, true}, {1e-5, 1e-1, 3, false}, {1e-4, 10, 3, true}, {1e-4, 10, 3, false},
        {2e-9, 5e-6, 3, true}, {1e-6, 1e3, 3, false},  {1e-3, 1, 1, true},  {1e-7, 1, 1, false},
        {3e-5, 0.2, 0, true},  {1e-2, 1e4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << ", " << c.digits << " digits"
                                        << (c.vertical ? ", vertical" : ", horizontal"));
        g_UserGlobalSettings.ValPrec = c.digits;
        const CLogarithmTransform transform(c.from, c.to, c.vertical ? 600 : 0, c.vertical ? 0 : 1500, 1);
        CAxisNotes notes = Notes(c.from, c.to, transform, 7, 10);
        AxisNoteList list;
        if (c.vertical)
            notes.CalculateLogVertical(list);
        else
            notes.CalculateLogHorizontal(list);
        ASSERT_GE(list.GetCount(), 4);
        const QStringList texts = Texts(list);
        // Texts that repeat would mean that digits were rounded away: with two decimals 0.001 and
        // 0.002 would both read 0.00.
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size())
            << texts.join(u' ').toStdString();
        // One number form an axis: the exponent on every note or on none.
        const auto exponents =
            std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.contains(u'e'); });
        EXPECT_TRUE(exponents == 0 || exponents == texts.size()) << texts.join(u' ').toStdString();
        for (const AxisNote& note : list.notes) {
            // The value is taken from the note's pixel, so text and place are checked against each
            // other. On 1e-5 to 1e-1 over 600 px a decade has 150 px and half a pixel shifts the
            // value by about 0.8 %, which the tolerance of 1 % covers.
            const double value = transform.InverseTransform(note.position);
            const ReadBack r = ReadNoteText(note.text);
            ASSERT_TRUE(r.ok) << note.text.toStdString();
            // The position is rounded to a pixel: the note's value is the 1-2-5 value nearest.
            EXPECT_NEAR(r.value, value, std::max(r.halfUnit, value * 0.01)) << note.text.toStdString();
            EXPECT_LE(r.halfUnit, 0.5 * r.value) << note.text.toStdString(); // a significant digit
            EXPECT_NE(note.text, QStringLiteral("0.0"));
        }
    }
}

// Given the room of its column, a vertical logarithmic axis writes plain decimals where every
// note fits in it, else every note in the exponent form of its leading digit.
TEST_F(AxisNotesTest, LogarithmicNotesArePlainDecimalsWhereTheyFitTheRoom) {
    g_UserGlobalSettings.ValPrec = 3;
    const CLogarithmTransform transform(1e-6, 1, 600, 0, 1);
    struct Case {
        int room;
        const char* texts;
    } const cases[] = {
        {10, "0.000002 0.000005 0.00001 0.00002 0.00005 0.0001 0.0002 0.0005 0.001 0.002 0.005 0.01 0.02 "
             "0.05 0.1 0.2 0.5 1"},
        {8, "0.000002 0.000005 0.00001 0.00002 0.00005 0.0001 0.0002 0.0005 0.001 0.002 0.005 0.01 0.02 "
            "0.05 0.1 0.2 0.5 1"},
        {7, "2e-06 5e-06 1e-05 2e-05 5e-05 1e-04 2e-04 5e-04 1e-03 2e-03 5e-03 1e-02 2e-02 5e-02 1e-01 "
            "2e-01 5e-01 1e+00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        CAxisNotes notes = Notes(1e-6, 1, transform, 7, 10);
        // The room is counted in characters. The longest plain texts, such as 0.000002, have 8, so
        // rooms of 10 and 8 keep the plain form. At 7 they no longer fit and the whole axis
        // changes, even the 1, which becomes 1e+00.
        notes.SetTextRoom(c.room);
        AxisNoteList list;
        notes.CalculateLogVertical(list);
        EXPECT_EQ(Texts(list).join(u' ').toStdString(), c.texts);
    }
}

TEST_F(AxisNotesTest, LogarithmicAxesFromZeroHaveNoNotes) {
    CLogarithmTransform transform(1, 1000, 0, 600, 1);
    CBiLogarithmTransform biTransform(1, 1000, 0, 600, 1);
    for (double from : {0.0, -5.0}) {
        SCOPED_TRACE(from);
        CAxisNotes notes = Notes(from, 1000, transform);
        EXPECT_EQ(notes.m_valMin, 0); // stored as 0 for a logarithmic transform
        AxisNoteList list;
        // A note is put in before each call in this loop, so that a count of 0 proves the list was
        // emptied and not just left as it was.
        list.Append(AxisNote{});
        notes.CalculateLogHorizontal(list);
        EXPECT_EQ(list.GetCount(), 0);
        list.Append(AxisNote{});
        notes.CalculateLogVertical(list);
        EXPECT_EQ(list.GetCount(), 0);
        CAxisNotes biNotes = Notes(from, 1000, biTransform);
        list.Append(AxisNote{});
        biNotes.CalculateBiLog(list);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // Without an inner transform (a range from 0) there are no pixels either.
    CLogarithmTransform fromZero(0, 1000, 0, 600, 1);
    CAxisNotes notes = Notes(1, 1000, fromZero);
    AxisNoteList list;
    notes.CalculateLogHorizontal(list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AxisNotesTest, SetRangeOnLogarithmicTransforms) {
    struct Case {
        const char* name;
        int type;
        double from, to, storedFrom, storedTo;
    } const cases[] = {
        {"logarithmic", 2, -5, 100, 0, 100},
        {"logarithmic, both below", 2, -5, -1, 0, 0},
        {"linear keeps", 1, -5, 100, -5, 100},
        {"bi-logarithmic keeps", 4, -5, 100, -5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ITransform> transform;
        // The transform spans 1 to 100 in all four cases, so the type alone decides whether
        // SetRange changes the bounds. Type 2 raises negative bounds to 0, the upper one as well;
        // types 1 and 4 keep them.
        ASSERT_TRUE(CreateAxisTransform(1, 100, 0, 100, transform, c.type, 1));
        CAxisNotes notes = Notes(c.from, c.to, *transform);
        EXPECT_EQ(notes.m_valMin, c.storedFrom);
        EXPECT_EQ(notes.m_valMax, c.storedTo);
    }
    CAxisNotes notes;
    notes.SetRange(-5, 100, 0, QSize(8, 12), nullptr);
    EXPECT_EQ(notes.m_valMin, -5);
    EXPECT_EQ(notes.m_charWidth, 8);
    EXPECT_EQ(notes.m_charHeight, 12);
    AxisNoteList list;
    notes.Calculate(list, true);
    notes.CalculateHorizontal(list, true);
    notes.CalculateLogHorizontal(list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AxisNotesTest, Orders) {
    struct Case {
        const char* name;
        double from, to;
        int pixels;
        bool half;
        const char* texts;
    } const cases[] = {
        {"step 1", 0.3, 10, 400, false, "1 2 3 4 5 6 7 8 9 10"},
        {"step 2", 0.3, 10, 150, false, "1 3 5 7 9"},
        {"half order without room", 0.3, 10, 400, true, "1 2 3 4 5 6 7 8 9 10"},
        {"half order", 0.3, 10, 1000, true, "0.5 1 2 3 4 5 6 7 8 9 10"},
        {"half order only with step 1", 0.3, 10, 150, true, "1 3 5 7 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On 400 px one order takes 41 px and the step is 1; on 150 px it takes 15 px and the step
        // grows to 2. The half order needs room beside the 1: at 1000 px it is 52 px away, at 400
        // px just 21 px, and there it is dropped.
        const CLinearTransform transform(c.from, c.to, 0, c.pixels);
        CAxisNotes notes = Notes(c.from, c.to, transform);
        AxisNoteList list;
        notes.CalculateOrderAxis(list, c.half ? 1 : 0);
        EXPECT_EQ(Texts(list).join(u' '), QString::fromUtf8(c.texts));
    }
    // The order 0 is the origin.
    const CLinearTransform transform(-0.5, 3, 0, 700);
    CAxisNotes notes = Notes(-0.5, 3, transform);
    AxisNoteList list;
    notes.CalculateOrders(list, false);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0].isOrigin, 1);
    EXPECT_EQ(list[1].isOrigin, 0);
    EXPECT_EQ(list[1].position, 300);
}

TEST_F(AxisNotesTest, WholeNumbersStartAtOne) {
    struct Case {
        double from, to;
        int pixels;
        const char* texts;
    } const cases[] = {
        {1, 10, 500, "1 2 3 4 5 6 7 8 9 10"},
        {0, 20, 200, "1 3 5 7 9 11 13 15 17 19"},
        {1, 100, 330, "1 7 13 19 25 31 37 43 49 55 61 67 73 79 85 91 97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // The step need not be a nice one: 99 units over 330 px are 3.33 px each, and 6 of them
        // make the 20 px that two digits of width 10 take, giving 1, 7, 13.
        const CLinearTransform transform(c.from, c.to, 0, c.pixels);
        CAxisNotes notes = Notes(c.from, c.to, transform);
        AxisNoteList list;
        notes.CalculateOrders(list); // the order notes of the painters without an option
        EXPECT_EQ(Texts(list).join(u' '), QString::fromUtf8(c.texts));
        // The notes sit on a grid through 1. With step 2 on the axis from 0, the next place below
        // 1 is -1, outside the range, so 0 gets no note.
        EXPECT_EQ(notes.m_center, 1);
        EXPECT_TRUE(notes.NotesFit(list));
    }
}

TEST_F(AxisNotesTest, BandsThinOutAndVanish) {
    std::vector<double> bands;
    for (int i = 0; i < 30; ++i)
        bands.push_back(100 + 10 * i);
    // Three-character texts need 29 px; at 10 px a band the third band fits.
    const CLinearTransform wide(0, 31, 0, 310);
    CAxisNotes notes = Notes(0, 31, wide);
    AxisNoteList list;
    // The value at index i belongs to axis position i + 1: 130 has index 3 and is drawn at 4 * 10
    // = 40 px.
    notes.CalculateFromValues(bands, list);
    EXPECT_EQ(Texts(list).join(u' '), "100 130 160 190 220 250 280 310 340 370");
    EXPECT_EQ(list[1].position, 40);

    // At 58 px a stride of 15 falls 1 px short, where 16 would fit: no notes.
    const CLinearTransform narrow(0, 31, 0, 58);
    notes = Notes(0, 31, narrow);
    notes.CalculateFromValues(bands, list);
    EXPECT_EQ(list.GetCount(), 0);

    // Values outside the axis are left out; an empty range gives nothing.
    const CLinearTransform part(5, 10, 0, 500);
    notes = Notes(5, 10, part);
    notes.CalculateFromValues(bands, list);
    // 140 sits at position 5 and 190 at position 10, right on the two ends of the range, and
    // neither gets a note; positions 6 to 9 remain.
    EXPECT_EQ(Texts(list).join(u' '), "150 160 170 180");
    notes = Notes(10, 10, part);
    notes.CalculateFromValues(bands, list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AxisNotesTest, TimeAxisOverTwoDays) {
    const double start = controlstest::ProgramMs(2024, 5, 17);
    const double end = controlstest::ProgramMs(2024, 5, 19);
    const CLinearTransform transform(start, end, 0, 1000);
    CAxisNotes notes = Notes(start, end, transform, 8);
    AxisNoteList list;
    int code = -1;
    const QString label = notes.CalculateTime(list, &code);

    TimeAxisLabelFormat formatter;
    QString expectedLabel;
    // Choose picks the format from the span and the step, so it has to run before GetKind and
    // Format are asked. It is given the step the axis arrived at, so that both sides choose from
    // the same numbers.
    formatter.Choose(end - start, notes.GetNiceStep(), &expectedLabel, 0);
    EXPECT_EQ(label, expectedLabel);
    EXPECT_FALSE(label.isEmpty());
    EXPECT_EQ(code, formatter.GetKind());
    // Six hours in milliseconds: 48 hours over 1000 px put the notes 125 px apart, and with both
    // ends of the axis that makes 9.
    EXPECT_EQ(notes.GetNiceStep(), 6 * 3600000.0);
    ASSERT_EQ(list.GetCount(), 9);
    for (int i = 0; i < list.GetCount(); ++i) {
        const double t = start + i * 6 * 3600000.0;
        QString text;
        formatter.Format(t, &text);
        EXPECT_EQ(list[i].text, text) << i;
        EXPECT_EQ(list[i].position, 125 * i);
        EXPECT_EQ(list[i].isOrigin, i == 0 ? 1 : 0);
        EXPECT_EQ(list[i].isVisible, 1);
    }
    EXPECT_EQ(list[1].text, "17.05 06:00");

    // One point in time: a single note with the full date and time.
    CAxisNotes single = Notes(start, start, transform, 8);
    EXPECT_EQ(single.CalculateTime(list, &code), "DD.MM.YYYY hh:mm:ss.ms");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].position, 0);
    EXPECT_EQ(list[0].isOrigin, 1);

    // Reversed, and too short for one note.
    CAxisNotes reversed = Notes(end, start, transform, 8);
    EXPECT_TRUE(reversed.CalculateTime(list, &code).isEmpty());
    EXPECT_EQ(list.GetCount(), 0);
    CAxisNotes narrow = Notes(start, end, transform, 600);
    EXPECT_TRUE(narrow.CalculateDateTime(list, &code).isEmpty());
    EXPECT_EQ(list.GetCount(), 0);

    // Vertically: one fill with the nice step of the spacing.
    const CLinearTransform vertical(start, end, 1000, 0);
    CAxisNotes upright = Notes(start, end, vertical, 8, 10);
    EXPECT_FALSE(upright.CalculateTimeVertical(list, &code).isEmpty());
    ASSERT_GE(list.GetCount(), 2);
    // Time runs upwards, from pixel 1000 to 0, so the earlier note has the larger position. 17 px
    // is the spacing for a character height of 10.
    for (int i = 1; i < list.GetCount(); ++i)
        EXPECT_GE(list[i - 1].position - list[i].position, 17);
}

TEST_F(AxisNotesTest, CommaDecimalTexts) {
    // Replaces the fixture's separators until the end of this test: the comma becomes the decimal
    // sign and the point the grouping sign.
    ScopedRegionalSettings german(GermanSettings());
    const CLinearTransform transform(0, 1, 0, 32);
    CAxisNotes notes = Notes(0, 10, transform, 10, 19);
    AxisNoteList list;
    notes.Calculate(list, true);
    EXPECT_EQ(Texts(list).join(u' '), "0,0 2,5 5,0 7,5 10,0");
    const CLinearTransform wide(0, 5000, 0, 400);
    notes = Notes(0, 5000, wide);
    notes.CalculateHorizontal(list, true);
    EXPECT_EQ(Texts(list).join(u' '), "0 1.000 2.000 3.000 4.000 5.000");
}

TEST_F(AxisNotesTest, AFillEndsAtTenThousandNotesWithOneLogLine) {
    FreshLog();
    const auto reportLines = [] {
        return LogLinesWith(QStringLiteral("Unexpected error [func FillNoteArray(..)]"));
    };

    const CLinearTransform transform(1, 1e9, 0, 500);
    CAxisNotes notes = Notes(1, 1e9, transform);
    AxisNoteList list;
    notes.CalculateIntegers(list);
    EXPECT_GT(list.GetCount(), 0);
    EXPECT_LE(list.GetCount(), CAxisNotes::kMaxFillNotes);
    EXPECT_TRUE(CAxisNotes::FillLimitReported());
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"m_valMin=1; m_valMax=1000000000; m_center=1; index="));
    EXPECT_TRUE(lines[0].contains(u"index=9999; exp=1000000000; precision=9; niceStep=1e-09;"));

    notes.CalculateIntegers(list);
    EXPECT_LE(list.GetCount(), CAxisNotes::kMaxFillNotes);
    // The same bound holds for a plain fill.
    notes.FillNoteArray(list, 1, true);
    EXPECT_EQ(list.GetCount(), CAxisNotes::kMaxFillNotes);
    EXPECT_EQ(reportLines().size(), 1);
    CloseLog();
}

TEST_F(AxisNotesTest, OrderNotesEndAtTenThousandWithOneLogLine) {
    FreshLog();
    // Orders 0 to 1e9 on a narrow axis, with and without the half order.
    for (bool half : {false, true}) {
        SCOPED_TRACE(half);
        const CLinearTransform transform(0, 1e9, 0, 500);
        // FreshLog ran once, before the loop. The second pass uses a new CAxisNotes object and
        // still adds no line to the log.
        CAxisNotes notes = Notes(0, 1e9, transform);
        AxisNoteList list;
        notes.CalculateOrders(list, half);
        EXPECT_GT(list.GetCount(), 0);
        EXPECT_LE(list.GetCount(), CAxisNotes::kMaxFillNotes);
        EXPECT_TRUE(CAxisNotes::OrderLimitReported());
    }
    const QStringList lines = LogLinesWith(QStringLiteral("Unexpected error [func CalculateOrders(..)]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"m_valMin=0; m_valMax=1000000000;"));
    // An axis that needs fewer notes is not touched by the bound.
    const CLinearTransform transform(0, 20, 0, 2000);
    CAxisNotes notes = Notes(0, 20, transform);
    AxisNoteList list;
    notes.CalculateOrders(list, false);
    EXPECT_EQ(list.GetCount(), 21);
    CloseLog();
}
