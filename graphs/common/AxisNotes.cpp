/*
 * Chooses where an axis puts its notes and what they say, for linear, integer, order, logarithmic,
 * listed-value and time axes. SetRange must come first, since the calculations read the range,
 * character size and transform it stores. Most of them work in two stages: a fill appends
 * positions with empty texts and keeps the values in m_pendingValues, then PendingFit formats only
 * the two end notes to judge the room. A rejected attempt is cleared and filled again more
 * sparsely; CompleteTexts writes the remaining texts of the final one. Notes and pending values
 * are matched by index, so they must be appended together.
 */
#include "graphs/common/AxisNotes.h"

#include "controls/DrawPrimitives.h"
#include "core/FormatString.h"
#include "core/NiceNumbers.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramLog.h"
#include "core/ValueText.h"
#include "graphs/common/LogarithmTransform.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

// Both flags are shared by all objects, and the atomic exchange lets one caller alone write each
// report, even with several threads drawing.
std::atomic<bool> CAxisNotes::s_fillLimitReported{false};
std::atomic<bool> CAxisNotes::s_orderLimitReported{false};

namespace {

// The largest 64-bit integer is one less than this, so comparisons with it must be strict.
constexpr double kTwoTo63 = 9223372036854775808.0;

double NiceStep(double x) {
    double out = 0;
    return NextNiceStep(x, out);
}

// The texts of logarithmic, order and band notes: the program's "Precision of Numbers".
QString ValueNoteText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// Logarithmic notes lie on 1-2-5 values of many decades. Below 1 the digit count is a count of
// decimals, which would show every note under its last decade as 0.0: such a note gets the
// decimals of its leading digit. Where the axis gives no room for its texts, a note below
// 0.001 takes the exponent form.
QString LogNoteText(double value, bool plain) {
    const int digits = g_UserGlobalSettings.ValPrec;
    // Written as a negation so that NaN, like zero and negative values, stays away from log10.
    if (!(value > 0 && value < 1))
        return ValueNoteText(value);
    // With a precision of 2, 0.05 (decade -2) keeps the ordinary text and 0.005 (decade -3) gets
    // three decimals. 0.0005 (decade -4) gets four when plain is set, else the exponent form.
    const int decade = int(std::floor(std::log10(value)));
    if (-decade <= digits)
        return ValueNoteText(value);
    if (plain || decade >= -3)
        return FormatNumberLocale(value, -decade, true, false);
    return FormatNumberLocale(value, digits, true, true);
}

// The exponent form of a logarithmic note: its leading digit and the power of ten, "5e-01".
QString LogNoteExponentText(double value) {
    // The value must be above 0, which CompleteTexts checks before calling. 0.5 has decade -1, and
    // dividing by 0.1 leaves the mantissa 5.
    const int decade = int(std::floor(std::log10(value)));
    const QString mantissa =
        FormatNumberLocale(value / std::pow(10.0, decade), g_UserGlobalSettings.ValPrec, true, false);
    return mantissa + FormatString(u"e%+03d", decade);
}

bool IsExponentText(const QString& text) {
    return text.contains(u'e');
}

} // namespace

void AddValueNote(double from, double to, double value, const ITransform* transform, const QString& text,
                  AxisNoteList& list) {
    // Both bounds are exclusive, so a value exactly on an end of the range gets no note.
    if (!transform || !(from < value && value < to))
        return;
    list.Append(AxisNote{text, RoundToInt(transform->Transform(value)), 0, 1});
}

void CAxisNotes::SetRange(double from, double to, double center, QSize charSize,
                          const ITransform* transform) {
    m_valMin = from;
    m_valMax = to;
    m_center = center;
    m_charWidth = charSize.width();
    m_charHeight = charSize.height();
    m_transform = transform;
    // A logarithmic range end at or below zero becomes exactly 0. The logarithmic calculations
    // then return an empty list for a lower end of 0.
    if (transform && transform->GetType() == kTransformLogarithmic) {
        if (m_valMin <= 0)
            m_valMin = 0;
        if (m_valMax <= 0)
            m_valMax = 0;
    }
}

double CAxisNotes::PixelSpan() const {
    if (!m_transform)
        return 0;
    // The absolute value serves axes whose pixel positions fall while the values rise.
    return std::fabs(m_transform->Transform(m_valMax) - m_transform->Transform(m_valMin));
}

int CAxisNotes::VerticalSpacing() const {
    return RoundToInt(m_charHeight * 1.7);
}

int CAxisNotes::PositionOf(double value) const {
    return RoundToInt(m_transform->Transform(value));
}

bool CAxisNotes::NotesFit(const AxisNoteList& list) const {
    const int n = list.GetCount();
    // An empty list or a single note fits by definition, which is what finally stops retries with
    // ever larger steps.
    if (n < 2)
        return true;
    const auto& notes = list.notes;
    // The differences are taken in 64 bits, as two int positions far apart could overflow an int.
    int64_t gap = std::abs(int64_t(notes[1].position) - notes[0].position);
    if (n >= 3)
        gap = std::max<int64_t>(gap, std::abs(int64_t(notes[2].position) - notes[1].position));
    for (int k = 0; k < n / 2; ++k)
        gap = std::max<int64_t>(gap, int64_t(notes[size_t(k) + 1].position) - notes[size_t(k)].position);
    // Only the first and last texts count, so PendingFit needs to format no others. With 5
    // characters of 6 pixels each, a gap of 29 is enough.
    const int64_t longest = std::max(notes.front().text.size(), notes.back().text.size());
    return gap >= longest * m_charWidth - 1;
}

void CAxisNotes::ReportFillLimit(int64_t index, double divisor, int decimals, double step) const {
    // Once a run: the painters fill their notes on every repaint.
    if (s_fillLimitReported.exchange(true))
        return;
    WriteLog(QStringLiteral("Unexpected error [func FillNoteArray(..)] Please send this error code to the "
                            "developers. m_valMin=%.15g; m_valMax=%.15g; m_center=%.15g; "
                            "index=%lld; exp=%.15g; precision=%d; niceStep=%.15g;"),
             m_valMin, m_valMax, m_center, (long long)index, divisor, decimals, step);
}

void CAxisNotes::ReportOrderLimit(int step) const {
    if (s_orderLimitReported.exchange(true))
        return;
    WriteLog(QStringLiteral("Unexpected error [func CalculateOrders(..)] Please send this error code to the "
                            "developers. m_valMin=%.15g; m_valMax=%.15g; step=%d;"),
             m_valMin, m_valMax, step);
}

// For a caller that has already settled on a step: there is no test for room here.
void CAxisNotes::FillNoteArray(AxisNoteList& list, double step, bool showNegative) {
    FillValueNotes(list, step, showNegative);
    CompleteTexts(list);
}

void CAxisNotes::FillValueNotes(AxisNoteList& list, double step, bool showNegative) {
    list.Clear();
    m_pendingValues.clear();
    m_pendingKind = PendingKind::Number;
    // The negated test turns away NaN together with zero, negative and vanishing steps.
    if (!(step >= 1e-100) || !m_transform)
        return;
    const double lo = std::min(m_valMin, m_valMax);
    const double hi = std::max(m_valMin, m_valMax);
    // Notes lie at m_center + index x step; this is the index, with its fraction, at which the
    // range begins.
    const double ratio = (lo - m_center) / step;
    const double floorRatio = std::floor(ratio);
    // The first index must convert to 64 bits.
    if (!(floorRatio > -kTwoTo63 && floorRatio < kTwoTo63))
        return;
    // Starts at or before the first visible index, and the loop skips what lies below the range.
    // From 23 with centre 0 and step 10, the ratio 2.3 gives 1, so 10 and 20 are skipped and 30 is
    // the first note.
    const int64_t first = int64_t(ratio - 1);
    const int e = EngineeringExponentForPair(lo, hi);
    // The texts show values divided by this power of ten, and list.exponent carries the exponent
    // along: with an exponent of 3, 1500 is written as 1.5.
    const double divisor = e == 0 ? 1.0 : std::pow(10.0, e);
    list.exponent = e;
    const int decimals = LabelDecimalsForPair(double(first) * step / divisor, step / divisor);
    m_numberFormat.Setup(decimals, e, ThousandsGroupingFlag);
    m_divisor = divisor;
    for (int64_t index = first;; ++index) {
        // From the index each time, so that long axes do not drift.
        const double u = double(index) * step + m_center;
        // A value equal to the upper end still gets a note; a NaN ends the loop.
        if (!(u <= hi))
            break;
        if (u < lo)
            continue;
        // Index 0 is the centre and is marked as the origin. With showNegative off, negative
        // values are still appended but marked invisible, so they count in the spacing and the
        // limits.
        AppendPending(list, u, index == 0, showNegative || u >= 0);
        if (list.GetCount() >= kMaxFillNotes) {
            ReportFillLimit(index, divisor, decimals, step / divisor);
            break;
        }
    }
    // Stored in the divided units of the texts, unlike the time calculations, which store the step
    // undivided.
    niceStep = step / divisor;
    precision = decimals;
}

void CAxisNotes::AppendPending(AxisNoteList& list, double value, bool origin, bool visible) {
    // The empty text is the mark by which CompleteTexts knows a note still to be formatted.
    list.Append(AxisNote{QString(), PositionOf(value), uint8_t(origin ? 1 : 0), uint8_t(visible ? 1 : 0)});
    m_pendingValues.push_back(value);
}

// Relies on the kind, divisor and formatter left by the latest fill, so it must run before another
// fill changes them.
void CAxisNotes::FormatPending(AxisNoteList& list, size_t i) const {
    const double value = m_pendingValues[i];
    QString& text = list.notes[i].text;
    switch (m_pendingKind) {
    case PendingKind::Number:
        m_numberFormat.Format(value / m_divisor, &text);
        break;
    case PendingKind::Time:
        m_timeFormat.Format(value, &text);
        break;
    case PendingKind::Value:
        // A known text room asks for plain decimals first; CompleteTexts decides afterwards
        // whether they are too long.
        text = LogNoteText(value, m_textRoom > 0);
        break;
    }
}

bool CAxisNotes::PendingFit(AxisNoteList& list) {
    const size_t n = std::min(list.notes.size(), m_pendingValues.size());
    // The two ends are formatted because NotesFit measures those texts. With one note both calls
    // write the same text.
    if (n > 0) {
        FormatPending(list, 0);
        FormatPending(list, n - 1);
    }
    return NotesFit(list);
}

void CAxisNotes::CompleteTexts(AxisNoteList& list) {
    const size_t n = std::min(list.notes.size(), m_pendingValues.size());
    // The end notes already formatted by PendingFit are left alone.
    for (size_t i = 0; i < n; ++i)
        if (list.notes[i].text.isEmpty())
            FormatPending(list, i);
    // A logarithmic axis reads in one number form, so that decades compare at a glance: plain
    // decimals where every note's fits in the axis' room, else the exponent on every note;
    // without a room, the exponent on all where one needs it.
    const auto begin = list.notes.begin();
    const auto end = begin + long(n);
    bool exponents = false;
    if (m_pendingKind == PendingKind::Value) {
        if (m_textRoom > 0)
            exponents =
                std::any_of(begin, end, [&](const AxisNote& note) { return note.text.size() > m_textRoom; });
        else
            exponents =
                std::any_of(begin, end, [](const AxisNote& note) { return IsExponentText(note.text); });
    }
    // One long text changes all: with room for 5 characters, "0.0005" has 6, so a note at 100
    // takes the exponent form too. Values not above 0 keep their text, as they have no logarithm.
    if (exponents)
        for (size_t i = 0; i < n; ++i)
            if (m_pendingValues[i] > 0)
                list.notes[i].text = LogNoteExponentText(m_pendingValues[i]);
    // From here on a further call finds no values and changes nothing.
    m_pendingValues.clear();
}

void CAxisNotes::Calculate(AxisNoteList& list, bool showNegative) {
    list.Clear();
    if (!m_transform)
        return;
    const int spacing = VerticalSpacing();
    // An axis shorter than half a spacing rounds to 0 and gets no notes.
    if (RoundHalfAway(PixelSpan() / spacing) < 1)
        return;
    // The value distance covered by one spacing, measured from pixel 0. With 0.2 per pixel and a
    // spacing of 17 it is 3.4.
    const double raw = std::fabs(m_transform->InverseTransform(0) - m_transform->InverseTransform(spacing));
    FillNoteArray(list, NiceStep(raw), showNegative);
}

void CAxisNotes::CalculateHorizontal(AxisNoteList& list, bool showNegative) {
    list.Clear();
    const int w = 5 * m_charWidth;
    // The range must rise, and the axis must be at least five characters long. The test of w also
    // keeps the division from a zero character width.
    if (!m_transform || !(m_valMin < m_valMax) || w < 1 || TruncToInt(PixelSpan()) / w < 1)
        return;
    double raw = m_transform->InverseTransform(w) - m_transform->InverseTransform(0);
    // An attempt that won't fit needs the texts of its two ends only.
    while (list.GetCount() < kMaxAttemptNotes) {
        const double step = NiceStep(raw);
        FillValueNotes(list, step, showNegative);
        if (PendingFit(list) || list.GetCount() >= kMaxAttemptNotes)
            break;
        // The rejected step becomes the start of the next search, which moves on to the following
        // nice step.
        raw = step;
    }
    CompleteTexts(list);
}

void CAxisNotes::CalculateIntegers(AxisNoteList& list) {
    list.Clear();
    const int w = 5 * m_charWidth;
    if (!m_transform || !(m_valMin < m_valMax) || w < 1 || TruncToInt(PixelSpan()) / w < 1)
        return;
    // Counting from 1 makes a step of 3 give 1, 4, 7. This replaces the centre given to SetRange,
    // and stays so until the next SetRange.
    m_center = 1;
    for (double step = 1; list.GetCount() < kMaxAttemptNotes; step += 1) {
        FillValueNotes(list, step, true);
        if (PendingFit(list))
            break;
    }
    CompleteTexts(list);
}

void CAxisNotes::CalculateOrders(AxisNoteList& list, bool halfOrder) {
    list.Clear();
    if (!m_transform || !(m_valMin < m_valMax))
        return;
    // The distance between orders grows by one per attempt, from 1 to 50. Starting at 1, an
    // attempt with a = 2 notes 1, 3, 5. The texts are written at once, so this method leaves
    // nothing pending.
    for (int attempt = 0, a = 1; attempt < 50; ++attempt, ++a) {
        list.Clear();
        for (double d = std::ceil(m_valMin); d <= m_valMax; d += a) {
            if (list.GetCount() >= kMaxFillNotes) {
                ReportOrderLimit(a);
                break;
            }
            // The extra note at 0.5 goes in just before the one at 1, keeping the list in order,
            // and only while each order has its note. With characters 6 wide it needs 15 pixels
            // between the two.
            if (halfOrder && a == 1 && d == 1) {
                const int half = PositionOf(0.5);
                if (std::abs(double(half) - PositionOf(1)) >= 2.5 * m_charWidth)
                    list.Append(AxisNote{ValueNoteText(0.5), half, 0, 1});
            }
            list.Append(AxisNote{ValueNoteText(d), PositionOf(d), uint8_t(d == 0 ? 1 : 0), 1});
        }
        if (NotesFit(list))
            break;
    }
}

void CAxisNotes::WalkLogHorizontal(AxisNoteList& list) {
    list.Clear();
    const int w = 5 * m_charWidth;
    if (!(m_valMin < m_valMax) || !(m_valMin > 0) || !dynamic_cast<const CLogarithmTransform*>(m_transform) ||
        w < 1 || TruncToInt(PixelSpan()) / w < 1)
        return;
    m_pendingKind = PendingKind::Value;
    // Density falls from 3 to 1 until the notes fit; the list of the last attempt stands even if
    // it doesn't.
    for (int density = 3; density >= 1; --density) {
        list.Clear();
        m_pendingValues.clear();
        double v = m_valMin;
        RoundToStep125(v, false);
        if (m_valMax > v) {
            // The start value is the first candidate.
            do {
                if (v > m_valMax)
                    break;
                // The rounded start may lie below the range, so each candidate is tested.
                // Logarithmic notes are all marked as origin and visible.
                if (v >= m_valMin)
                    AppendPending(list, v, true, true);
            } while (NextStep125(v, density, 1));
        }
        if (PendingFit(list))
            break;
    }
    CompleteTexts(list);
}

void CAxisNotes::CalculateLogHorizontal(AxisNoteList& list) {
    WalkLogHorizontal(list);
}

void CAxisNotes::CalculateBiLog(AxisNoteList& list) {
    list.Clear();
    // Any other transform leaves the list empty; the walk adds its own checks of range and room.
    if (!dynamic_cast<const CBiLogarithmTransform*>(m_transform))
        return;
    WalkLogHorizontal(list);
}

void CAxisNotes::CalculateLogVertical(AxisNoteList& list) {
    list.Clear();
    if (!(m_valMin < m_valMax) || !(m_valMin > 0) || !dynamic_cast<const CLogarithmTransform*>(m_transform))
        return;
    const int spacing = VerticalSpacing();
    const double candidates = RoundHalfAway(PixelSpan() / spacing);
    if (!(candidates >= 1))
        return;
    // Capped before the cast, as a double beyond 64 bits has no defined conversion. The count
    // bounds the candidates walked in one attempt.
    const int64_t c = candidates < 1e9 ? int64_t(candidates) : int64_t(1e9);
    int density = 3;
    int jump = 1;
    m_pendingKind = PendingKind::Value;
    // Thins the notes step by step: densities 3, 2 and 1 with a jump of 1, then density 1 with
    // jumps of 2, 3 and so on, so the fourth attempt is the first to use a jump of 2.
    for (int attempt = 0; attempt < 100; ++attempt) {
        list.Clear();
        m_pendingValues.clear();
        double v = m_valMin;
        RoundToStep125(v, false);
        // The start value itself never becomes a note.
        for (int64_t i = 0; i <= c; ++i) {
            if (!NextStep125(v, density, jump) || v > m_valMax)
                break;
            if (v >= m_valMin)
                AppendPending(list, v, true, true);
        }
        bool apart = true;
        // Every neighbouring pair is checked, because 1-2-5 values are unevenly spaced: 2 to 5
        // takes more of a decade than 1 to 2.
        for (size_t k = 1; apart && k < list.notes.size(); ++k)
            apart = std::abs(int64_t(list.notes[k].position) - list.notes[k - 1].position) >= spacing;
        if (apart)
            break;
        if (density == 1)
            ++jump;
        else
            --density;
    }
    CompleteTexts(list);
}

void CAxisNotes::CalculateFromValues(std::vector<double> values, AxisNoteList& list) {
    list.Clear();
    if (!(m_valMin < m_valMax))
        return;
    const size_t count = values.size();
    for (size_t stride = 1;; ++stride) {
        list.Clear();
        // The axis counts the values from 1, so values[0] stands at 1; the value itself only
        // supplies the text. AddValueNote drops those on or outside the range ends.
        for (size_t i = 0; i < count; i += stride)
            AddValueNote(m_valMin, m_valMax, double(i + 1), m_transform, ValueNoteText(values[i]), list);
        if (NotesFit(list))
            break;
        // Gives up once the next stride would exceed half the count: with 10 values, stride 5 is
        // the last tried, and if it fails the list is left empty.
        if (2 * (stride + 1) > count) {
            list.Clear();
            break;
        }
    }
}

QString CAxisNotes::FillTimeNotes(AxisNoteList& list, double& step, int* formatCode) {
    const QString label = FillTimePoints(list, step, formatCode);
    CompleteTexts(list);
    return label;
}

QString CAxisNotes::FillTimePoints(AxisNoteList& list, double& step, int* formatCode) {
    list.Clear();
    m_pendingValues.clear();
    m_pendingKind = PendingKind::Time;
    // An infinite step would pass the first comparison, so it is tested separately.
    if (!(step >= 1e-100) || !std::isfinite(step) || !m_transform)
        return QString();
    const double lo = std::min(m_valMin, m_valMax);
    const double hi = std::max(m_valMin, m_valMax);
    TimeStepIterator ticks;
    ticks.Reset();
    // Must come before the formatter is chosen: the step is rounded up here, and the format has to
    // suit the step really used. The caller gets the rounded step back through the reference.
    ticks.Start(lo, step);
    QString label;
    m_timeFormat.Choose(std::fabs(hi - lo), step, &label, 0);
    if (formatCode)
        *formatCode = m_timeFormat.GetKind();
    double point = ticks.currentTick;
    // The limit counts ticks tried, including those below the range.
    for (int i = 0; i < 5000; ++i, point = ticks.Next()) {
        if (point > hi)
            break;
        if (point < lo)
            continue;
        // The first tick inside the range is marked as the origin.
        AppendPending(list, point, list.GetCount() == 0, true);
    }
    return label;
}

QString CAxisNotes::CalculateTime(AxisNoteList& list, int* formatCode) {
    list.Clear();
    if (!m_transform || m_valMin > m_valMax)
        return QString();
    // A single moment has no step, so it gets one note, formatted at once by a local formatter
    // that leaves m_timeFormat as it was. Equal ends at or below 0 pass on and get no note, as
    // their pixel span is 0.
    if (m_valMin > 0 && m_valMin == m_valMax) {
        TimeAxisFormatter formatter;
        QString label;
        formatter.Choose(-1, 0, &label, 0);
        if (formatCode)
            *formatCode = formatter.GetKind();
        AxisNote note;
        formatter.Format(m_valMin, &note.text);
        note.position = PositionOf(m_valMin);
        note.isOrigin = 1;
        list.Append(note);
        return label;
    }
    const int w = 2 * m_charWidth;
    const int n = w < 1 ? 0 : TruncToInt(PixelSpan()) / w;
    if (n < 1)
        return QString();
    // The first guess allows two characters per note: 600 pixels with characters 6 wide make 50
    // notes, so a range of 100 starts with a step of 2.
    double step = std::fabs((m_valMax - m_valMin) / n);
    QString label;
    // Each fill rounds the step up to a larger entry of the tick table, so this ends.
    do {
        label = FillTimePoints(list, step, formatCode);
    } while (!PendingFit(list));
    CompleteTexts(list);
    niceStep = step;
    // The label is returned only with notes to go with it.
    return list.GetCount() > 0 ? label : QString();
}

QString CAxisNotes::CalculateTimeVertical(AxisNoteList& list, int* formatCode) {
    list.Clear();
    if (!m_transform)
        return QString();
    const double n = RoundHalfAway(PixelSpan() / VerticalSpacing());
    if (!(n >= 1))
        return QString();
    // One note per line spacing needs no retries for text width, so a single fill is enough.
    double step = NiceStep(std::fabs((m_valMax - m_valMin) / n));
    const QString label = FillTimeNotes(list, step, formatCode);
    niceStep = step;
    return list.GetCount() > 0 ? label : QString();
}

int VerticalAxisTextRoom(platform::ui::Dc* dc, const CFont* font, int areaLeft, int axisX) {
    if (!dc || !font || font->IsNull())
        return 0;
    const QFont qfont = font->GetQFont();
    QSize digit;
    MeasureTextExtent(dc, &qfont, QStringLiteral("0"), digit);
    // An unmeasurable digit counts as no known room, and would otherwise be a division by zero.
    if (digit.width() <= 0)
        return 0;
    // The texts end three quarters of a text height left of the axis.
    const int room = axisX - int(0.75 * digit.height()) - areaLeft;
    // The room is counted in digits, rounded down and not below 0. With the axis at 60, the area
    // at 0 and a digit of 6 x 12, 51 pixels remain, which hold 8.
    return std::max(room / digit.width(), 0);
}
