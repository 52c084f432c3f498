#pragma once

#include "analyser/analysis/RyvelAnalyzer.h"
#include "core/k220/SharedTexts.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

// The plain-text condition report of the advisor: the machine's vibration zone with operating
// advice, changes against the comparison measurement, the dominant faults with repair advice and
// the condition of every bearing. Every sentence is read from the shared texts when it is used,
// so a loaded translation shows.
namespace SignalAnalysis {

class RyvelAnalyzerInterpreter {
public:
    // The trend templates of one group: percent vs reference, percent vs older, extreme vs
    // reference, extreme vs older.
    using TrendTexts = const k220::SharedText* [4];
    // (name or empty, latest indicator, comparison indicator).
    using TrendItem = std::tuple<QString, const IndicatorRecord*, const IndicatorRecord*>;

    // Without a minimum change every change counts.
    explicit RyvelAnalyzerInterpreter(const AnalyzerResults& results,
                                      const int32_t* minChangePercent = nullptr);

    // The whole report; *anyWorseOut tells whether anything reached the approaching-warning level.
    QString Interpret(bool* anyWorseOut);

    QString MachineCondition(const ConditionRecord& latestRecord, const ConditionRecord& comparisonRecord);
    QString BearingCondition(const ConditionRecord& latestRecord, const ConditionRecord& comparisonRecord);
    QString TrendChanges(const TrendTexts& texts, const std::vector<TrendItem>& list);
    QString FaultLine(const QString& name, const QString& advice, const IndicatorRecord& record,
                      bool substituteName, const IndicatorRecord* nameFrom);
    QString SeverityText(const IndicatorRecord& record);
    QString OperatingAdvice(const IndicatorRecord& record);
    QString PointName(int pointId) const;
    int32_t PointDirection(int pointId) const;
    bool PointIsReference(int pointId) const;
    const IndicatorRecord* StrongestIndicator(const std::vector<const IndicatorRecord*>& list) const;
    // 1.25 x the smallest reaches the largest.
    bool CloseToTop(const std::vector<double>& values) const;

    QString DescribeUnbalance(bool suppressLine);
    QString DescribeLooseness(bool suppressLine);
    QString DescribeMisalignment(bool suppressLine);
    QString DescribeOtherFault(bool suppressLine);
    QString DescribeUnbalanceAndLooseness();
    QString DescribeUnbalanceAndMisalignment();
    QString DescribeMisalignmentAndLooseness();
    QString DescribeMisalignmentOrLooseness();
    QString DescribeUnbalanceMisalignmentAndLooseness();
    QString DescribeUnbalanceAndMisalignmentOrLooseness();

    const AnalyzerResults* results;
    const int32_t* minChangePercent;
    double warning = 0.0;
    double danger = 0.0;
    double approachWarning = 0.0;
    double aboveWarning = 0.0;
    double approachDanger = 0.0;
    double aboveDanger = 0.0;
    double extreme = 0.0;
    const ConditionRecord* latest = nullptr;
    const ConditionRecord* comparison = nullptr;
    int32_t worseBearings = 0;
    uint8_t anyWorse = 0;
    TrendTexts machineTrendTexts;
    TrendTexts bearingTrendTexts;
    TrendTexts faultTrendTexts;

private:
    void SetBounds(const IndicatorLimits& limits);
    // 0 good, 1 approaching warning, ... 7 exceeded more than twice.
    int Zone(double value) const;
    const IndicatorRecord& Latest(int indicator) const { return latest->indicators[indicator]; }
    const IndicatorRecord& Comparison(int indicator) const { return comparison->indicators[indicator]; }
    // Y when Y's value is strictly greater than X's, else X; and the other way round.
    static const IndicatorRecord& Larger(const IndicatorRecord& x, const IndicatorRecord& y);
    static const IndicatorRecord& Smaller(const IndicatorRecord& x, const IndicatorRecord& y);
    QString Describe(const QString& lineName, const k220::SharedText& advice, const IndicatorRecord& record,
                     bool substituteName, const IndicatorRecord* nameFrom,
                     const std::vector<TrendItem>& trend);
};

} // namespace SignalAnalysis
