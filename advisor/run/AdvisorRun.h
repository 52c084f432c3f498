#pragma once

#include "advisor/run/AdvisorRunContext.h"
#include "advisor/run/AdvisorTypes.h"

#include "analyser/analysis/ConditionRecord.h"

#include <QString>

#include <vector>

namespace k220 {
struct PhysicalUnit;
}

// The advisor run on its worker thread: the machine check with the validation of every point,
// then for every machine the speed determination, the gathering of its spectra and the engine's
// evaluation and report. Everything shown goes through the context.

// The whole run; returns when it ends.
void RunAdvisor(AdvisorRunContext& ctx);

// One machine: analysis time, points and limits, validated cells and remarks. A result code.
int CheckMachine(AdvisorMachine& machine, AdvisorRunContext& ctx, AdvisorCheckResult& result);

// Files the point's spectrum cells by direction and kind; fills six sets of the result.
void ValidatePoint(AdvisorPoint& point, AdvisorRunContext& ctx, AdvisorCheckResult& result,
                   double analysisTime);

// Readings of the kind (0 last, 1 previous) without a speed get one: 3 done, 1 no speed given,
// 0 the spectrum for the estimation cannot be read.
int TestSpeeds(AdvisorMachine& machine, AdvisorRunContext& ctx, int which);
// Gives every velocity reading of the kind without a defined speed the machine speed times
// its cell's factor, in the entry and in the stored record or reference spectrum.
void SetPointSpeeds(AdvisorPoint& point, AdvisorRunContext& ctx, int which, double machineSpeed);

// Reads the reading (0 last, 1 previous) converted to the unit into the buffer, which the input
// then points at. firstLineHz receives the first line's frequency when given.
bool ReadCellSpectrum(const AdvisorCellEntry& entry, SignalAnalysis::MeasurementInput& input,
                      std::vector<double>& buffer, const k220::PhysicalUnit& target, int which,
                      double* firstLineHz = nullptr);

// The input of one entry of the point: the point's limits of the kind, the dialog's settings.
SignalAnalysis::MeasurementInput MakeSpectrumInput(const AdvisorCellEntry& entry, const AdvisorPoint& point,
                                                   int32_t direction, bool velocity,
                                                   const AdvisorSettings& s);
// The engine's report as the report box shows it: one final line feed less, CR LF line ends.
QString AdvisorReportText(QString report);

// Speeds, spectra, evaluation and report of one checked machine; askHint tells whether the
// report recommends the assistant.
void AnalyseMachineData(AdvisorMachine& machine, AdvisorRunContext& ctx, bool& askHint);

// The diagnostic view of an evaluation result.
QString FormatConditionBlock(const QString& title, const SignalAnalysis::ConditionRecord& record, I_Db* db);
QString FormatFaultValueLine(const QString& label, const SignalAnalysis::IndicatorRecord& value, I_Db* db);
QString FormatBearingValueLine(const QString& label, const SignalAnalysis::ConditionValue& value, I_Db* db);
