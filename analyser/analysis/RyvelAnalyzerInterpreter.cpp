/*
 * Turns the analyser's records into the report text: the machine's condition, then its detected
 * faults, then the bearings. Interpret drives it. MachineCondition and BearingCondition each load
 * limits through SetBounds, and Zone, OperatingAdvice and TrendChanges judge values by whatever
 * bounds were set last, so SetBounds has to run before text for a record is built. The Describe
 * methods build the fault section from the latest and comparison records that MachineCondition has
 * stored. The results are held by pointer and must outlive the interpreter.
 */
#include "analyser/analysis/RyvelAnalyzerInterpreter.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/ValueFunctions.h"
#include "core/NumericUtils.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace SignalAnalysis {

namespace sh = k220::shared;

namespace {

// A day in units of 100 ns, the FILETIME resolution: 86,400 s times 10,000,000.
constexpr int64_t TicksPerDay = 864000000000;
// An object rather than a literal, because the constructor keeps its address when the caller gives
// no minimum.
const int32_t NoMinimumChange = 0;

QString Indent() {
    return QString::fromUtf16(k220::PeakTextGap);
}

double ValueOf(const IndicatorRecord& indicator) {
    return GetCurrentValue(indicator.current);
}

// The text with "{pointlist}" replaced by the names.
QString WithPointList(const k220::SharedText& text, const std::vector<QString>& names) {
    QStringList list(names.begin(), names.end());
    return text.Text().replace(QStringLiteral("{pointlist}"), list.join(QStringLiteral(", ")));
}

// TrendChanges reads current.value directly and relies on this test to have turned away records
// without a usable number.
bool HasValue(const IndicatorRecord& indicator) {
    const double value = indicator.current.value;
    return indicator.current.valid && k220::IsValue(value);
}

// Zone() supplies the index, 0 to 7, for this table and the two below, so their entries must stay
// in the order of the zones, from good to extreme.
const k220::SharedText* const MachineZones[8] = {
    &sh::machineInGoodCondition, &sh::machineAproachingWarning, &sh::machineSlightlyAboveWarning,
    &sh::machineAboveWarning,    &sh::machineAproachingDanger,  &sh::machineSlightlyAboveDanger,
    &sh::machineAboveDanger,     &sh::machineExtremeDanger};
const k220::SharedText* const BearingZones[8] = {
    &sh::bearingInGoodCondition, &sh::bearingAproachingWarning, &sh::bearingSlightlyAboveWarning,
    &sh::bearingAboveWarning,    &sh::bearingAproachingDanger,  &sh::bearingSlightlyAboveDanger,
    &sh::bearingAboveDanger,     &sh::bearingExtremeDanger};
// The severity set has no "good" sentence: below the warning it is approaching it.
const k220::SharedText* const SeverityZones[8] = {
    &sh::severityAproachingWarning, &sh::severityAproachingWarning, &sh::severitySlightlyAboveWarning,
    &sh::severityAboveWarning,      &sh::severityAproachingDanger,  &sh::severitySlightlyAboveDanger,
    &sh::severityAboveDanger,       &sh::severityExtremeDanger};

} // namespace

// Keeps pointers to both arguments. The minimum change is read through its pointer whenever a
// trend is checked, so a later change of the caller's variable takes effect. Each set of trend
// texts must keep the order percent/reference, percent/last, extreme/reference, extreme/last,
// because TrendChanges computes its index from it.
RyvelAnalyzerInterpreter::RyvelAnalyzerInterpreter(const AnalyzerResults& results,
                                                   const int32_t* minChangePercent)
    : results(&results), minChangePercent(minChangePercent ? minChangePercent : &NoMinimumChange),
      machineTrendTexts{&sh::MachineConditionPercentChangeRef, &sh::MachineConditionPercentChangeLast,
                        &sh::MachineConditionExtremeChangeRef, &sh::MachineConditionExtremeChangeLast},
      bearingTrendTexts{&sh::BearingConditionPercentChangeRef, &sh::BearingConditionPercentChangeLast,
                        &sh::BearingConditionExtremeChangeRef, &sh::BearingConditionExtremeChangeLast},
      faultTrendTexts{&sh::FaultSeverityPercentChangeRef, &sh::FaultSeverityPercentChangeLast,
                      &sh::FaultSeverityExtremeChangeRef, &sh::FaultSeverityExtremeChangeLast} {
    anyWorse = 0;
}

void RyvelAnalyzerInterpreter::SetBounds(const IndicatorLimits& limits) {
    warning = limits.warning;
    danger = limits.danger;
    const double c = (danger - warning) / 3.0;
    approachWarning = warning - 0.2 * warning;
    aboveWarning = warning + c;
    approachDanger = danger - c;
    aboveDanger = danger + 0.3 * danger;
    extreme = 2.0 * danger;
}

// The tests run from the top down, and a value on a bound belongs to the upper zone. With a
// warning of 3 and a danger of 6, 5.0 gives zone 4, 6.0 gives zone 5 and 2.0 gives zone 0.
int RyvelAnalyzerInterpreter::Zone(double v) const {
    if (v >= extreme)
        return 7;
    if (v >= aboveDanger)
        return 6;
    if (v >= danger)
        return 5;
    if (v >= approachDanger)
        return 4;
    if (v >= aboveWarning)
        return 3;
    if (v >= warning)
        return 2;
    if (v >= approachWarning)
        return 1;
    return 0;
}

// Returns one of its arguments by reference, without a copy. Equal values give x, here and in
// Smaller, so the argument order at the call decides which record a tie uses.
const IndicatorRecord& RyvelAnalyzerInterpreter::Larger(const IndicatorRecord& x, const IndicatorRecord& y) {
    return ValueOf(y) > ValueOf(x) ? y : x;
}

const IndicatorRecord& RyvelAnalyzerInterpreter::Smaller(const IndicatorRecord& x, const IndicatorRecord& y) {
    return ValueOf(x) > ValueOf(y) ? y : x;
}

// The machine has to be finished before the bearings, as each bearing replaces the bounds. Both
// parts can set anyWorse, which is therefore cleared first and handed out last.
QString RyvelAnalyzerInterpreter::Interpret(bool* anyWorseOut) {
    anyWorse = 0;
    QString out;
    if (!results->machineName.isEmpty())
        out += sh::MachineName.Text() + QStringLiteral(": ") + results->machineName + QStringLiteral("\n");
    out += MachineCondition(results->current, results->previous);
    const std::vector<QString>& unassessed = results->unassessedBearings;
    if (!results->bearings.empty() || !unassessed.empty()) {
        out += sh::ConditionsOfBearings.Text() + QStringLiteral(":\n");
        worseBearings = 0;
        QString s;
        // The second record of the pair is the latest and the first the comparison, hence the
        // swapped look of the call. Bearings with nothing to report add no text.
        for (const auto& [pointId, pair] : results->bearings)
            s += BearingCondition(pair.second, pair.first);
        out += s;
        // The all-good sentence needs more than worseBearings at 0: a bearing that has dropped
        // below approachWarning can still leave a trend line in s, and an unassessed bearing rules
        // the sentence out altogether.
        if (!unassessed.empty())
            out += Indent() + WithPointList(sh::bearingsNotAssessed, unassessed) + QStringLiteral("\n");
        else if (worseBearings == 0 && s.isEmpty())
            out += Indent() + sh::allBearingsInGoodCondition.Text() + QStringLiteral("\n");
        // From three bearings at or above approachWarning on, a common remark follows the single
        // lines.
        if (worseBearings > 2)
            out += Indent() + sh::ManyBearings.Text() + QStringLiteral("\n");
    }
    if (anyWorseOut)
        *anyWorseOut = anyWorse != 0;
    return out;
}

QString RyvelAnalyzerInterpreter::MachineCondition(const ConditionRecord& latestRecord,
                                                   const ConditionRecord& comparisonRecord) {
    QString out = sh::MechanicalConditionOfMachine.Text() + QStringLiteral(":\n");
    // Stored before the first use, because the Describe methods get no records as arguments. These
    // are pointers to the caller's records, not copies.
    latest = &latestRecord;
    comparison = &comparisonRecord;
    const IndicatorRecord& machine = Latest(IndicatorMachine);
    // The machine's limits also judge all fault severities further down, whatever limits those
    // indicators carry themselves.
    SetBounds(machine.limits);
    if (!HasValue(machine)) {
        out += Indent() + sh::machineMissingInfo.Text() + QStringLiteral("\n");
        return out;
    }

    const double v = ValueOf(machine);
    // No clearance for a machine with points in alarm or with bearings left unassessed.
    const bool cleared = results->unassessedBearings.empty() && results->alarmPoints.empty();
    // Only the sentence for zone 0 is replaced; from zone 1 on the wording does not depend on the
    // clearance.
    const int zone = Zone(v);
    out += Indent() + (zone == 0 && !cleared ? sh::machineNoDefectsInVelocitySpectra.Text()
                                             : MachineZones[zone]->Text());
    if (v >= approachWarning)
        anyWorse = 1;
    if (v >= danger)
        out += QStringLiteral(" ") + sh::dangerAdvice.Text();
    else if (v >= warning)
        out += QStringLiteral(" ") + sh::warningAdvice.Text();
    out += QStringLiteral("\n");
    if (!results->alarmPoints.empty())
        out += Indent() + WithPointList(sh::pointsInAlarm, results->alarmPoints) + QStringLiteral("\n");
    // The trend item has an empty name, so TrendChanges makes no {name} replacement for the
    // machine.
    out += TrendChanges(machineTrendTexts, {TrendItem{QString(), &machine, &Comparison(IndicatorMachine)}});

    // The letters stand for unbalance (l), misalignment (m), looseness (o) and other fault (t).
    const double l = ValueOf(Latest(IndicatorUnbalance));
    const double m = ValueOf(Latest(IndicatorMisalignment));
    const double o = ValueOf(Latest(IndicatorLooseness));
    const double t = ValueOf(Latest(IndicatorOtherFault));
    // Four severities of exactly 0 leave no fault to name. The flags of the unbalance record
    // decide whether a missing speed is given as the reason.
    if (l == 0.0 && m == 0.0 && o == 0.0 && t == 0.0) {
        const uint32_t flags = Latest(IndicatorUnbalance).current.flags;
        out +=
            Indent() +
            ((flags & ConditionFlagSpeedZero) ? sh::speedNotDefined.Text() : sh::reasonMissingInfo.Text()) +
            QStringLiteral("\n");
        return out;
    }

    // The faults within 25 % of the strongest and at least approaching the warning.
    enum Fault { Unbalance = 1, Misalignment = 2, Looseness = 4 };
    std::vector<std::pair<double, int>> faults = {{l, Unbalance}, {m, Misalignment}, {o, Looseness}};
    std::stable_sort(faults.begin(), faults.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    int dominant = 0;
    // The list is sorted, so the first value that fails ends the search. With a warning of 3 and
    // severities 5, 4.2 and 3.5, the second joins as 1.25 * 4.2 = 5.25 reaches 5, and the third
    // does not as 1.25 * 3.5 = 4.375. The faults are powers of two, so the mask identifies each
    // combination.
    for (const auto& [value, fault] : faults) {
        if (value < approachWarning || !CloseToTop({value, faults.front().first}))
            break;
        dominant |= fault;
    }

    // For a point without a direction the analyser gives misalignment and looseness the same
    // severity, so the text may only offer them as alternatives. Points that are not registered
    // count as undefined too.
    const auto directionUndefined = [&] {
        return PointDirection(static_cast<int>(Latest(IndicatorMisalignment).pointId)) == 2 ||
               PointDirection(static_cast<int>(Latest(IndicatorLooseness).pointId)) == 2;
    };
    // Holds a function instead of finished text, so the sentences are built only once the order is
    // settled.
    struct Description {
        std::function<QString()> describe;
        double sortValue;
    };
    std::vector<Description> descriptions;
    // One description covers the whole dominant set and sorts by its strongest member. Faults
    // outside the set are not named, even when they exceed the warning themselves.
    switch (dominant) {
    case Unbalance | Misalignment | Looseness:
        if (directionUndefined())
            descriptions.push_back(
                {[this] { return DescribeUnbalanceAndMisalignmentOrLooseness(); }, std::max({l, m, o})});
        else
            descriptions.push_back(
                {[this] { return DescribeUnbalanceMisalignmentAndLooseness(); }, std::max({l, m, o})});
        break;
    case Misalignment | Looseness:
        if (directionUndefined())
            descriptions.push_back({[this] { return DescribeMisalignmentOrLooseness(); }, std::max(m, o)});
        else
            descriptions.push_back({[this] { return DescribeMisalignmentAndLooseness(); }, std::max(m, o)});
        break;
    case Unbalance | Looseness:
        descriptions.push_back({[this] { return DescribeUnbalanceAndLooseness(); }, std::max(l, o)});
        break;
    case Unbalance | Misalignment:
        descriptions.push_back({[this] { return DescribeUnbalanceAndMisalignment(); }, std::max(l, m)});
        break;
    case Looseness:
        descriptions.push_back({[this] { return DescribeLooseness(false); }, o});
        break;
    case Misalignment:
        descriptions.push_back({[this] { return DescribeMisalignment(false); }, m});
        break;
    case Unbalance:
        descriptions.push_back({[this] { return DescribeUnbalance(false); }, l});
        break;
    default:
        break;
    }
    // The other fault takes no part in the 25 % comparison; reaching approachWarning is enough,
    // also when no dominant fault was found.
    if (t >= approachWarning)
        descriptions.push_back({[this] { return DescribeOtherFault(false); }, t});
    // On equal values the combination stays first.
    std::stable_sort(descriptions.begin(), descriptions.end(),
                     [](const Description& a, const Description& b) { return a.sortValue > b.sortValue; });
    QString faultText;
    for (const Description& description : descriptions)
        faultText += description.describe();
    if (!faultText.isEmpty())
        out += sh::DetectedFaults.Text() + QStringLiteral(":\n") + faultText;
    return out;
}

// Returns an empty string for a bearing without a value or with nothing to report, and Interpret
// relies on that to detect a quiet list. The bounds come from this bearing's own limits and must
// be set before the trend is built.
QString RyvelAnalyzerInterpreter::BearingCondition(const ConditionRecord& latestRecord,
                                                   const ConditionRecord& comparisonRecord) {
    const IndicatorRecord& bearing = latestRecord.indicators[IndicatorBearing];
    SetBounds(bearing.limits);
    if (!HasValue(bearing))
        return QString();
    const QString name = PointName(static_cast<int>(bearing.pointId));
    const double v = ValueOf(bearing);
    if (v >= approachWarning) {
        anyWorse = 1;
        ++worseBearings;
    }
    const QString trend = TrendChanges(
        bearingTrendTexts, {TrendItem{name, &bearing, &comparisonRecord.indicators[IndicatorBearing]}});
    // A trend alone is enough for a line. With approachWarning at 2.4, a drop from 4 to 1 is
    // reported although the bearing is now in zone 0, provided it reaches the minimum change.
    if (!trend.isEmpty() || v >= approachWarning)
        return Indent() + name + QStringLiteral(" - ") + BearingZones[Zone(v)]->Text() +
               OperatingAdvice(bearing) + QStringLiteral("\n") + trend;
    return QString();
}

// Compares each latest value with its previous one and returns the sentences, largest change
// first, whether up or down. Items that give no sentence are left out, so the result can be empty.
QString RyvelAnalyzerInterpreter::TrendChanges(const TrendTexts& texts, const std::vector<TrendItem>& list) {
    std::vector<std::pair<int64_t, QString>> sentences;
    for (const auto& [name, cur, prev] : list) {
        if (!HasValue(*cur) || !HasValue(*prev))
            continue;
        const double x = cur->current.value;
        const double y = prev->current.value;
        // One of the two values must reach approachWarning; large percentages between two harmless
        // levels would only be noise.
        if (!(x >= approachWarning || y >= approachWarning))
            continue;
        // A previous value of 0 gives no sentence.
        if (y == 0.0)
            continue;
        // From 2 to 3 the change is +50, from 3 to 2 it is -33. Widening to 64 bits before taking
        // the magnitude keeps the smallest int from overflowing.
        const int f = RoundToInt((x - y) * 100.0 / y);
        const int64_t change = std::llabs(int64_t(f));
        if (change < *minChangePercent)
            continue;
        const bool reference = PointIsReference(static_cast<int>(prev->pointId));
        // Index 0 or 1 is the percent text and 2 or 3 the extreme one; the odd entry of each pair
        // serves when the previous value's point is not a reference. From 2 to 30 the change is
        // 1400 %, so the extreme text is taken and no percentage is filled in.
        const k220::SharedText* pattern = texts[(f > 1000 ? 2 : 0) + (reference ? 0 : 1)];
        QString sentence = Indent() + pattern->Text();
        if (f <= 1000)
            sentence.replace(QStringLiteral("{percent}"),
                             (f >= 0 ? QStringLiteral("+") : QString()) + QString::number(f));
        if (!name.isEmpty())
            sentence.replace(QStringLiteral("{name}"), name);
        const uint64_t curTime = cur->current.time;
        const uint64_t prevTime = prev->current.time;
        // The unsigned difference is made signed before the division, so a previous value with the
        // later time gives a negative number instead of a huge one. Part days are cut off: 36
        // hours count as 1.
        const int64_t days = static_cast<int64_t>(curTime - prevTime) / TicksPerDay;
        sentence.replace(QStringLiteral("{days}"), QString::number(static_cast<int>(days)));
        sentence += QStringLiteral("\n");
        sentences.emplace_back(change, std::move(sentence));
    }
    // Being stable, the sort keeps sentences with equal changes in the order of the list.
    std::stable_sort(sentences.begin(), sentences.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QString out;
    for (const auto& sentence : sentences)
        out += sentence.second;
    return out;
}

// Severity and operating advice come from record, while the point named in the advice can come
// from nameFrom, since a combined fault may have its highest value at another point than the one
// to act on. Without nameFrom, record names the point.
QString RyvelAnalyzerInterpreter::FaultLine(const QString& name, const QString& advice,
                                            const IndicatorRecord& record, bool substituteName,
                                            const IndicatorRecord* nameFrom) {
    QString text = advice;
    if (substituteName)
        text.replace(QStringLiteral("{name}"),
                     PointName(static_cast<int>((nameFrom ? nameFrom : &record)->pointId)));
    return Indent() + name + SeverityText(record) + QStringLiteral(" ") + text + OperatingAdvice(record) +
           QStringLiteral("\n");
}

// Unlike the machine and bearing texts, zones 0 and 1 read the same here.
QString RyvelAnalyzerInterpreter::SeverityText(const IndicatorRecord& record) {
    return QStringLiteral(" - ") + SeverityZones[Zone(ValueOf(record))]->Text();
}

// Danger is tested first because such a value normally exceeds the warning as well. The leading
// space lets callers append the result directly, and an empty string below the warning leaves no
// stray gap.
QString RyvelAnalyzerInterpreter::OperatingAdvice(const IndicatorRecord& record) {
    const double v = ValueOf(record);
    if (v >= danger)
        return QStringLiteral(" ") + sh::dangerAdvice.Text();
    if (v >= warning)
        return QStringLiteral(" ") + sh::warningAdvice.Text();
    return QString();
}

QString RyvelAnalyzerInterpreter::PointName(int pointId) const {
    auto found = results->points.find(pointId);
    return found != results->points.end() ? found->second.name : QString();
}

// An unknown point gets the same answer as one without a defined direction, which steers
// MachineCondition to the cautious wording.
int32_t RyvelAnalyzerInterpreter::PointDirection(int pointId) const {
    auto found = results->points.find(pointId);
    return found != results->points.end() ? found->second.direction : 2;
}

// An unknown point counts as no reference, so TrendChanges then takes the last-measurement text.
bool RyvelAnalyzerInterpreter::PointIsReference(int pointId) const {
    auto found = results->points.find(pointId);
    return found != results->points.end() && found->second.isReference != 0;
}

// The first of several equal records wins. An empty list gives nullptr, so callers that
// dereference the result must pass at least one record.
const IndicatorRecord*
RyvelAnalyzerInterpreter::StrongestIndicator(const std::vector<const IndicatorRecord*>& list) const {
    const IndicatorRecord* strongest = nullptr;
    for (const IndicatorRecord* indicator : list) {
        if (!strongest || ValueOf(*indicator) > ValueOf(*strongest))
            strongest = indicator;
    }
    return strongest;
}

// True when the largest value is at most 1.25 times the smallest: 4 and 5 pass, 3.9 and 5 do not.
// The empty case must return early, as there would be no element to dereference.
bool RyvelAnalyzerInterpreter::CloseToTop(const std::vector<double>& values) const {
    if (values.empty())
        return false;
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    return 1.25 * *smallest >= *largest;
}

// ---- the fault descriptions ----

QString RyvelAnalyzerInterpreter::Describe(const QString& lineName, const k220::SharedText& advice,
                                           const IndicatorRecord& record, bool substituteName,
                                           const IndicatorRecord* nameFrom,
                                           const std::vector<TrendItem>& trend) {
    // The fault line comes first and its trend sentences follow; the latter may be empty.
    return FaultLine(lineName, advice.Text(), record, substituteName, nameFrom) +
           TrendChanges(faultTrendTexts, trend);
}

// With suppressLine only the trend sentences are returned. The advice names the point that
// supplied the unbalance record.
QString RyvelAnalyzerInterpreter::DescribeUnbalance(bool suppressLine) {
    const IndicatorRecord& u = Latest(IndicatorUnbalance);
    const std::vector<TrendItem> trend = {{sh::Unbalance.Text(), &u, &Comparison(IndicatorUnbalance)}};
    if (suppressLine)
        return TrendChanges(faultTrendTexts, trend);
    return Describe(sh::Unbalance.Text(), sh::UnbalanceAdvice, u, true, nullptr, trend);
}

// The advice is used as it stands, without putting in a point name.
QString RyvelAnalyzerInterpreter::DescribeLooseness(bool suppressLine) {
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    const std::vector<TrendItem> trend = {{sh::Looseness.Text(), &lo, &Comparison(IndicatorLooseness)}};
    if (suppressLine)
        return TrendChanges(faultTrendTexts, trend);
    return Describe(sh::Looseness.Text(), sh::LoosenessAdvice, lo, false, nullptr, trend);
}

QString RyvelAnalyzerInterpreter::DescribeMisalignment(bool suppressLine) {
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    const std::vector<TrendItem> trend = {{sh::Misalignment.Text(), &mi, &Comparison(IndicatorMisalignment)}};
    if (suppressLine)
        return TrendChanges(faultTrendTexts, trend);
    return Describe(sh::Misalignment.Text(), sh::MisalignmentAdvice, mi, true, nullptr, trend);
}

// The trend sentence and the fault line use different names for this fault, so a change to one
// text does not carry over to the other.
QString RyvelAnalyzerInterpreter::DescribeOtherFault(bool suppressLine) {
    const IndicatorRecord& ot = Latest(IndicatorOtherFault);
    const std::vector<TrendItem> trend = {
        {sh::OtherFaultNotDescribed.Text(), &ot, &Comparison(IndicatorOtherFault)}};
    if (suppressLine)
        return TrendChanges(faultTrendTexts, trend);
    return Describe(sh::OtherFault.Text(), sh::OtherFaultAdvice, ot, false, nullptr, trend);
}

// The larger record sets the severity, but the advice names the unbalance point. Each fault keeps
// its own trend item, so one may have a sentence while the other has none.
QString RyvelAnalyzerInterpreter::DescribeUnbalanceAndLooseness() {
    const IndicatorRecord& u = Latest(IndicatorUnbalance);
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    return Describe(sh::UnbalanceAndLooseness.Text(), sh::UnbalanceAndLoosenessAdvice, Larger(lo, u), true,
                    &u,
                    {{sh::Unbalance.Text(), &u, &Comparison(IndicatorUnbalance)},
                     {sh::Looseness.Text(), &lo, &Comparison(IndicatorLooseness)}});
}

// Here the misalignment point is named in the advice, even when unbalance is the stronger fault
// and sets the severity.
QString RyvelAnalyzerInterpreter::DescribeUnbalanceAndMisalignment() {
    const IndicatorRecord& u = Latest(IndicatorUnbalance);
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    return Describe(sh::UnbalanceAndMisalignment.Text(), sh::UnbalanceAndMisalignmentAdvice, Larger(mi, u),
                    true, &mi,
                    {{sh::Unbalance.Text(), &u, &Comparison(IndicatorUnbalance)},
                     {sh::Misalignment.Text(), &mi, &Comparison(IndicatorMisalignment)}});
}

QString RyvelAnalyzerInterpreter::DescribeMisalignmentAndLooseness() {
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    return Describe(sh::MisalignmentAndLooseness.Text(), sh::MisalignmentAndLoosenessAdvice, Larger(lo, mi),
                    true, &mi,
                    {{sh::Misalignment.Text(), &mi, &Comparison(IndicatorMisalignment)},
                     {sh::Looseness.Text(), &lo, &Comparison(IndicatorLooseness)}});
}

// The strongest of the three sets the severity, while the point named is again that of the
// misalignment. The list is never empty, so the pointer can be dereferenced.
QString RyvelAnalyzerInterpreter::DescribeUnbalanceMisalignmentAndLooseness() {
    const IndicatorRecord& u = Latest(IndicatorUnbalance);
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    return Describe(sh::UnbalanceMisalignmentAndLooseness.Text(), sh::UnbalanceMisalignmentAndLoosenessAdvice,
                    *StrongestIndicator({&u, &mi, &lo}), true, &mi,
                    {{sh::Unbalance.Text(), &u, &Comparison(IndicatorUnbalance)},
                     {sh::Misalignment.Text(), &mi, &Comparison(IndicatorMisalignment)},
                     {sh::Looseness.Text(), &lo, &Comparison(IndicatorLooseness)}});
}

// Treats both faults as one, with a single trend that sets the larger latest value against the
// smaller comparison value. With 4 and 3 now and 2 and 2.5 before, it compares 4 with 2 and
// reports +100 %, the widest rise the records allow.
QString RyvelAnalyzerInterpreter::DescribeMisalignmentOrLooseness() {
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    const IndicatorRecord& larger = Larger(lo, mi);
    return Describe(sh::MisalignmentOrLooseness.Text() + QStringLiteral(" (") +
                        sh::DirectionNotDefined.Text() + QStringLiteral(")"),
                    sh::DirectionNotDefinedAdvice, larger, false, nullptr,
                    {{sh::MisalignmentOrLooseness.Text(), &larger,
                      &Smaller(Comparison(IndicatorLooseness), Comparison(IndicatorMisalignment))}});
}

// Unbalance does not depend on telling the other two apart and so keeps its own trend;
// misalignment and looseness share one, formed as in DescribeMisalignmentOrLooseness.
QString RyvelAnalyzerInterpreter::DescribeUnbalanceAndMisalignmentOrLooseness() {
    const IndicatorRecord& u = Latest(IndicatorUnbalance);
    const IndicatorRecord& mi = Latest(IndicatorMisalignment);
    const IndicatorRecord& lo = Latest(IndicatorLooseness);
    return Describe(sh::UnbalanceAndMisalignmentOrLooseness.Text() + QStringLiteral(" (") +
                        sh::DirectionNotDefined.Text() + QStringLiteral(")"),
                    sh::DirectionNotDefinedAdvice, *StrongestIndicator({&u, &mi, &lo}), false, nullptr,
                    {{sh::Unbalance.Text(), &u, &Comparison(IndicatorUnbalance)},
                     {sh::MisalignmentOrLooseness.Text(), &Larger(lo, mi),
                      &Smaller(Comparison(IndicatorLooseness), Comparison(IndicatorMisalignment))}});
}

} // namespace SignalAnalysis
