/*
 * Works out the ticks of an axis: their values, their pixels through the transform, and their
 * labels. The three Compute functions differ in where the step comes from: the room labels need,
 * the caller, or a search for a step that divides the span. They then follow the same path, in
 * which values are walked from the start of the scale, turned into ticks by MakeTick, given a
 * shared number of decimals and labelled, and zeros common to the labels are cut. ComputeAutoTicks
 * empties the list it is given, while the other two append to it. No state is kept between calls;
 * separators are read from the regional settings as labels are made.
 */
#include "controls/DrawPrimitivesTicks.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/Scale.h"
#include "core/FormatString.h"
#include "core/NiceNumbers.h"
#include "core/NumericUtils.h"
#include "core/RegionalSettings.h"
#include "core/gui/FontUtils.h"

#include <cfloat>
#include <climits>
#include <cmath>

using platform::ui::Dc;

namespace {

bool HasFont(const CFont* font) {
    return font && !font->IsNull();
}

AxisTick MakeTick(const ITransform& transform, double value) {
    // The label stays empty until LabelTicks fills it, since the decimals depend on the whole set
    // of ticks.
    return {QString(), value, RoundToInt(transform.Transform(value))};
}

// Within DBL_EPSILON of a whole number.
bool DividesWhole(double quotient) {
    // An infinite or NaN quotient gives false, because the difference is then NaN; a span divided
    // by a zero step thus counts as not dividing.
    return std::fabs(quotient - std::round(quotient)) < DBL_EPSILON;
}

void LabelTicks(std::vector<AxisTick>& ticks, int decimals) {
    for (AxisTick& tick : ticks)
        tick.label = FormatTickNumber(tick.value, decimals);
}

void ChopLastCharacter(std::vector<AxisTick>& ticks) {
    for (AxisTick& tick : ticks)
        tick.label.chop(1);
}

// While every label ends in a zero that does not follow the decimal separator, the last
// character of every label goes.
void RemoveCommonTrailingZeros(std::vector<AxisTick>& ticks) {
    const QString separator = GetDecimalSeparator();
    const auto counts = [&separator](const QString& label) {
        // The size test keeps a lone "0" from being emptied, and the last test keeps one decimal:
        // "2.50" and "3.00" become "2.5" and "3.0", then "3.0" stops the loop.
        return label.size() >= 2 && label.endsWith(u'0') && !label.chopped(1).endsWith(separator);
    };
    while (!ticks.empty()) {
        // The labels are tested as a set before one is cut, so they keep the same number of
        // decimals.
        for (const AxisTick& tick : ticks)
            if (!counts(tick.label))
                return;
        ChopLastCharacter(ticks);
    }
}

// The same without the separator test: the labels keep their decimals only while one of them
// needs them.
void RemoveTrailingZeros(std::vector<AxisTick>& ticks) {
    while (!ticks.empty()) {
        for (const AxisTick& tick : ticks)
            if (!tick.label.endsWith(u'0'))
                return;
        ChopLastCharacter(ticks);
    }
}

// Ticks at start + k x step from k = firstIndex on while not above (below, without the flag)
// the end; a step too small to move the value ends the list.
void AddStepTicks(std::vector<AxisTick>& ticks, const ITransform& transform, double start, double step,
                  double end, bool endIncluded, int firstIndex) {
    double previous = -DBL_MAX;
    for (int k = firstIndex;; ++k) {
        // Multiplied out from the start rather than added up, so rounding errors do not pile up
        // along the axis.
        const double value = start + k * step;
        // From 0 in steps of 2.5 to 10 the last tick is 10 with the end included and 7.5 without.
        // The negated comparison with the previous value also ends the loop on NaN.
        if ((endIncluded ? value > end : !(value < end)) || !(value > previous))
            break;
        ticks.push_back(MakeTick(transform, value));
        previous = value;
    }
}

void AddEnds(std::vector<AxisTick>& ticks, const ITransform& transform, const CScale& scale) {
    ticks.push_back(MakeTick(transform, scale.GetFrom()));
    ticks.push_back(MakeTick(transform, scale.GetMax()));
}

} // namespace

double NiceNumber(double x, std::span<const double> table, bool atLeast) {
    if (x == 0)
        return table.empty() ? DBL_MAX : table.front();
    // Splits the size of x into a power of ten and a factor from 1 up to 10, which is looked up in
    // the table; the table must be ascending for the first match to be the nearest.
    const double p = std::pow(10.0, std::floor(std::log10(std::fabs(x))));
    const double q = std::fabs(x) / p;
    if (x > 0) {
        // With a table of 1, 2, 5 the value 30 gives 50. The value 50 gives 50 with atLeast and
        // 100 without, through the fallback to the next power of ten.
        for (const double e : table)
            if (atLeast ? e >= q : e > q)
                return e * p;
        return 10 * p;
    }
    // A negative x also moves upward, to the next smaller size, whatever atLeast says: with 1, 2,
    // 5 the value -30 gives -20. When no entry is smaller the result is -0.0, which a following
    // call treats as zero.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (*it < q)
            return -(*it * p);
    return -0.0;
}

bool IsWholeNumber(double x) {
    double whole = 0;
    // Infinity counts as whole, since its fractional part is 0; NaN does not.
    return std::modf(x, &whole) == 0;
}

int TickDecimals(const std::vector<AxisTick>& ticks) {
    // Starting at 1, this never gives 0 decimals; the callers choose 0 themselves when their
    // numbers are whole.
    int decimals = 1;
    for (const AxisTick& tick : ticks)
        decimals = std::max(decimals, DecimalsForMagnitude(tick.value));
    return decimals;
}

QString GetDecimalSeparator() {
    return CurrentRegionalSettings()->decimalSeparator;
}

QString FormatTickNumber(double value, int decimals) {
    const QString printed = FormatString("%.*f", decimals, value);
    const qsizetype point = printed.indexOf(u'.');
    QString integer = point < 0 ? printed : printed.left(point);
    const QString fraction = point < 0 ? QString() : printed.mid(point + 1);
    bool minus = false;
    // The sign is taken off so that the grouping below counts digits only, and is put back at the
    // end.
    if (integer.startsWith(u'-')) {
        minus = true;
        while (integer.startsWith(u'-'))
            integer.remove(0, 1);
    }
    const auto allZeros = [](const QString& text) {
        for (const QChar c : text)
            if (c != u'0')
                return false;
        return true;
    };
    // Both tests must hold: -1e-12 with 2 decimals loses its minus, while -0.001 prints as zeros
    // too but keeps it.
    if (std::fabs(value) < 1e-11 && allZeros(integer) && allZeros(fraction))
        minus = false;
    const auto settings = CurrentRegionalSettings();
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: in 1234567 before the 2
        // and before the 5.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += settings->thousandSeparator;
        grouped += integer[i];
    }
    QString result = grouped;
    if (!fraction.isEmpty())
        result += settings->decimalSeparator + fraction;
    if (minus)
        result.prepend(u'-');
    // A value such as -0.3 with 0 decimals prints as "-0" and is shown as a zero with one decimal
    // instead.
    if (result == u"-0" || (result == u"0" && decimals > 0))
        result = QStringLiteral("0") + settings->decimalSeparator + QStringLiteral("0");
    return result;
}

void FormatTickLabels(std::vector<AxisTick>& ticks, const CScale& scale, double step) {
    int decimals = TickDecimals(ticks);
    // With a whole start and step the stepped values are whole, and the end may be a tick of its
    // own, so all three are tested.
    if (IsWholeNumber(scale.GetFrom()) && IsWholeNumber(scale.GetMax()) && IsWholeNumber(step))
        decimals = 0;
    LabelTicks(ticks, decimals);
    // Only for labels with decimals: cutting zeros from 10 and 20 would turn them into 1 and 2.
    if (decimals > 0)
        RemoveCommonTrailingZeros(ticks);
}

bool ComputeAutoTicks(Dc* dc, const CFont* font, const ITransform& transform, const CScale& scale,
                      std::vector<AxisTick>& ticks) {
    const double from = scale.GetFrom();
    const double to = scale.GetMax();
    if (!dc || !HasFont(font) || !(from < to))
        return false;
    const int gap = LabelSpacing(dc, font);
    // The first step is the span of values covered by one label gap, measured from pixel 0.
    double step = std::fabs(transform.InverseTransform(0) - transform.InverseTransform(gap));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        ticks.clear();
        // The first attempt may keep a step that is already nice; later ones must take a strictly
        // larger one, so the ticks thin out from attempt to attempt.
        step = NiceNumber(step, NiceSteps, attempt == 1);
        // A transform that gives no positive value width has no step at all.
        if (!(step < scale.GetSpan()) || !(step > 0))
            return false;
        AddStepTicks(ticks, transform, from, step, to, true, 0);
        int decimals = TickDecimals(ticks);
        // The end of the scale is not tested, as it gets a tick only when a step lands on it.
        if (IsWholeNumber(from) && IsWholeNumber(step))
            decimals = 0;
        LabelTicks(ticks, decimals);
        if (decimals > 0)
            RemoveTrailingZeros(ticks);
        bool dense = false;
        for (size_t i = 1; i < ticks.size() && !dense; ++i) {
            const int end = ticks[i - 1].pixel + MeasureTextWidth(dc, font, ticks[i - 1].label, 0);
            dense = std::abs(double(ticks[i].pixel) - end) <= gap;
        }
        if (!dense)
            return true;
    }
    // The list still holds the ticks of the last attempt here, so the caller has to go by the
    // result.
    return false;
}

bool ComputeFixedStepTicks(Dc* dc, const CFont* font, const ITransform& transform, const CScale& scale,
                           double step, int axisLength, bool zeroTick, bool endTick,
                           std::vector<AxisTick>& ticks) {
    if (!dc || !HasFont(font))
        return false;
    const double from = scale.GetFrom();
    const double to = scale.GetMax();
    // The count in doubles: a zero, negative or NaN step gives no ticks, a count beyond the int
    // range more ticks than fit.
    const double quotient = scale.GetSpan() / step;
    if (!(step > 0) || std::isnan(quotient))
        return true;
    // The range test must come before the conversion, which is undefined for a double beyond int.
    // On an axis of length 100 the limit is 80: a span of 100 in steps of 1 would take 101 ticks,
    // so only the two ends are added, without labels.
    if (!(quotient + 1 < double(INT_MAX)) || int(quotient) + 1 >= 0.8 * axisLength) {
        AddEnds(ticks, transform, scale);
        return true;
    }
    const int n = int(quotient) + 1;
    const size_t first = ticks.size();
    bool hasZero = false;
    bool hasEnd = false;
    for (int i = 0; i < n; ++i) {
        const double value = from + i * step;
        hasZero = hasZero || value == 0;
        hasEnd = hasEnd || (endTick && std::fabs(value - to) < DBL_EPSILON);
        ticks.push_back(MakeTick(transform, value));
    }
    // Puts a zero between neighbours of opposite sign, such as -3 and 2. After the insertion the
    // next pair starts at 0, so no second zero follows.
    if (zeroTick && !hasZero)
        for (size_t i = first + 1; i < ticks.size(); ++i)
            if (ticks[i - 1].value < 0 && ticks[i].value > 0)
                ticks.insert(ticks.begin() + qsizetype(i), MakeTick(transform, 0.0));
    if (endTick && !hasEnd)
        ticks.push_back(MakeTick(transform, to));
    FormatTickLabels(ticks, scale, step);
    return true;
}

bool ComputeDividingTicks(Dc* dc, const CFont* font, const ITransform& transform, const CScale& scale,
                          std::vector<AxisTick>& ticks, bool alternative) {
    const double from = scale.GetFrom();
    const double to = scale.GetMax();
    if (!dc || !HasFont(font) || !(from < to))
        return false;
    const AxisTick a = MakeTick(transform, from);
    const AxisTick z = MakeTick(transform, to);
    const int gap = LabelSpacing(dc, font);
    // Subtracted as doubles, because two distant pixels could overflow an int.
    if (std::abs(double(a.pixel) - z.pixel) < FontLineHeight(dc, font) + gap)
        return false;
    const std::span<const double> table =
        alternative ? std::span<const double>(NiceStepsAlt) : std::span<const double>(NiceSteps);
    const double span = scale.GetSpan();
    double m = transform.InverseTransform(0) - transform.InverseTransform(gap);
    double firstCandidate = 0;
    bool divides = false;
    for (size_t k = 0; k < table.size(); ++k) {
        // Moves up from one nice step to the next until one divides the span: for a span of 10, a
        // step of 4 gives 2.5 and fails, while 5 gives 2 and is taken.
        m = NiceNumber(m, table, k == 0);
        if (k == 0)
            firstCandidate = m;
        if (DividesWhole(span / m)) {
            divides = true;
            break;
        }
    }
    // The first candidate does not divide the span either, so no ticks are placed between the
    // ends; it still takes part in the choice of decimals below.
    if (!divides)
        m = firstCandidate;
    const size_t first = ticks.size();
    ticks.push_back(a);
    // Only a positive step walks from `from` towards `to`.
    if (m > 0 && DividesWhole(span / m))
        AddStepTicks(ticks, transform, from, m, to, false, 1);
    // A last inner tick on the end's pixel gives way to the end. The size test protects the start
    // tick, which stays even when it shares that pixel.
    if (ticks.size() > first + 1 && ticks.back().pixel == z.pixel)
        ticks.pop_back();
    ticks.push_back(z);
    // Labelling works on a copy of the new ticks alone, so ticks already in the list neither
    // affect the decimals nor lose characters.
    std::vector<AxisTick> added(ticks.begin() + qsizetype(first), ticks.end());
    int decimals = TickDecimals(added);
    if (IsWholeNumber(from) && IsWholeNumber(to) && IsWholeNumber(m))
        decimals = 0;
    LabelTicks(added, decimals);
    if (decimals > 0)
        RemoveCommonTrailingZeros(added);
    std::move(added.begin(), added.end(), ticks.begin() + qsizetype(first));
    return true;
}

int MaxTickLabelWidth(Dc* dc, const CFont* font, const std::vector<AxisTick>& ticks) {
    if (!dc || !HasFont(font))
        return 0;
    int widest = 0;
    // The labels are measured as they stand, so the ticks must have been labelled before; an empty
    // list gives 0.
    for (const AxisTick& tick : ticks)
        widest = std::max(widest, MeasureTextWidth(dc, font, tick.label, 0));
    return widest;
}

void WidenToNiceRange(CScale& scale, double margin) {
    scale.SetNiceRangeFromZero(margin);
}
