#include "instruments/analysers/mapping/ValueSetupBuilders.h"

#include "analyser/DefinitionValues.h"
#include "core/NumericUtils.h"
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

using namespace mapping;
using k220::MeasDefinition;

namespace {

// Value-average types 1 linear, 3 minimum, 4 maximum, 5 median; -1 for any other.
int32_t ValueAverageCode(int32_t type) {
    switch (type) {
    case 1:
        return 0;
    case 3:
        return 2;
    case 4:
        return 1;
    case 5:
        return 3;
    default:
        return -1;
    }
}

bool ValueAverage(CDataCell* cell, MeasDefinition& def, uint32_t offset, const char* refusal,
                  TransferMessageList& messages) {
    const int32_t type = cell->GetValueAverageType();
    const int32_t code = ValueAverageCode(type);
    if (code < 0) {
        Report(messages, 2, cell, refusal, type);
        return false;
    }
    SetInt(def, offset, code);
    return true;
}

bool SupportsLevelKinds(int32_t instrumentType) {
    return TakesTriggerControl(instrumentType);
}

} // namespace

ORVEX_MEAS_BUILDER(BuildWidebandDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteOverallDefaults(def);
    ApplyAverages(cell, def, 92, 40);
    const int32_t code = ValueAverageCode(cell->GetValueAverageType());
    SetInt(def, 88, code < 0 ? 0 : code);
    if (code < 0) {
        Report(messages, 2, cell, "wb: unknown avgtype %d", cell->GetValueAverageType());
        return false;
    }
    SetUnit(def, 44, UnitRuleU1(cell, instrumentType));
    // An entered value needs no input: the manual-entry rule completes it.
    if (IsManualEntryCell(cell))
        return true;
    if (!ResolveChannel(cell, def, 32, 0, instrumentType, messages))
        return false;
    int32_t detect = 0;
    if (!MapCellDetectCode(cell->GetDetectType(), detect)) {
        Report(messages, 2, cell, "unknown detect %d", cell->GetDetectType());
        return false;
    }
    SetInt(def, 20, detect);
    SetFloat(def, 24, cell->GetFreqMin());
    SetFloat(def, 100, cell->GetFreqMax());
    if (cell->GetTrigControl() == 2) {
        if (!TakesTriggerControl(instrumentType)) {
            ReportNoTrigger(cell, instrumentType, messages);
            return false;
        }
        SetByte(def, 80, 1);
        SetInt(def, 36, std::max(cell->GetTrigCount(), 1));
        return true;
    }
    const int32_t count =
        SamplesForDuration(cell->GetFreqMax(), cell->GetDuration(), cell->GetSamplingFreq());
    SetByte(def, 80, 0);
    SetInt(def, 36, LimitZemo3Samples(cell, count, instrumentType, messages));
    return true;
}

ORVEX_MEAS_BUILDER(BuildEnvelopeWidebandDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 12, 80);
    SetFloat(def, 24, 500.0f);
    SetFloat(def, 28, 25600.0f);
    SetInt(def, 36, 4096);
    SetUnit(def, 40, kUnitG);
    SetByte(def, 76, 1);
    SetInt(def, 88, 1);
    ApplyAverages(cell, def, 88, 76);
    if (!ValueAverage(cell, def, 84, "ewb: unknown avgtype %d", messages))
        return false;
    if (!ResolveChannel(cell, def, 32, 0, instrumentType, messages))
        return false;
    int32_t detect = 0;
    if (!MapCellDetectCode(cell->GetEnvDetectType(), detect))
        return false;
    SetInt(def, 20, detect);
    SetFloat(def, 24, cell->GetEnvFreqMin());
    SetFloat(def, 28, cell->GetEnvFreqMax());
    const float fmax = cell->GetEnvFreqMax();
    const int32_t count = SamplesForDuration(fmax, cell->GetDuration(), k220::SampleRateForBand(fmax, 0.0));
    SetInt(def, 36, LimitZemo3Samples(cell, count, instrumentType, messages));
    const int32_t component = cell->GetSignalComponent();
    SetInt(def, 92, component == 1 || component == 2 ? component : 0);
    SetUnit(def, 40, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildDcDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 15, 56);
    SetByte(def, 21, 1);
    SetUnit(def, 24, kUnitMillivolt);
    SetInt(def, 68, 1);
    ApplyAverages(cell, def, 68, 21);
    if (!ValueAverage(cell, def, 64, "dc: unknown avgtype %d", messages))
        return false;
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    SetUnit(def, 24, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildSmaxDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteSmaxDefaults(def, 17);
    ApplyAverages(cell, def, 88, 32);
    if (!ValueAverage(cell, def, 80, "smax: unknown avgtype %d", messages))
        return false;
    if (!ResolveBothChannels(cell, def, 24, 25, instrumentType, messages, "SMax err ch1 = ch2 ??"))
        return false;
    const float fmax = cell->GetFreqMax();
    SetFloat(def, 96, std::min(fmax, 12800.0f));
    SetUnit(def, 36, UnitRuleU1(cell, instrumentType));
    if (cell->GetTrigControl() == 2) {
        if (!TakesTriggerControl(instrumentType)) {
            ReportNoTrigger(cell, instrumentType, messages);
            return false;
        }
        SetByte(def, 72, 1);
        SetInt(def, 28, std::max(cell->GetTrigCount(), 1));
        return true;
    }
    const float rate = cell->GetSamplingFreq();
    int32_t count = SamplesForDuration(fmax, cell->GetDuration(), rate);
    if (instrumentType == kInstrZemo3Pro)
        count = LimitZemo3Samples(cell, count, instrumentType, messages);
    else if (rate > 0.0f && rate < 100000.0f)
        SetFloat(def, 92, rate);
    SetByte(def, 72, 0);
    SetInt(def, 28, count);
    return true;
}

ORVEX_MEAS_BUILDER(BuildComplexSmaxDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteSmaxDefaults(def, 33);
    ApplyAverages(cell, def, 88, 32);
    const int32_t average = cell->GetSpecAverageType();
    if (average != 1 && average != 2) {
        Report(messages, 2, cell, "smax clpx: unknown avgtype %d", average);
        return false;
    }
    SetInt(def, 80, average == 1 ? 0 : 1);
    if (!ResolveBothChannels(cell, def, 24, 25, instrumentType, messages, "SMax cplx err ch1 = ch2 ??"))
        return false;
    const float fmax = cell->GetFreqMax();
    SetFloat(def, 96, std::min(fmax, 12800.0f));
    if (instrumentType == kInstrZemo4Pro || instrumentType == kInstrZemo5 ||
        instrumentType == kInstrVirtualUnit) {
        SetUnit(def, 36, cell->GetViewUnit(true));
    } else if (IsOnline(instrumentType)) {
        SetUnit(def, 36, cell->GetUnit());
    } else {
        Report(messages, 2, cell, "Complex SMAX measurements are not supprted in %s",
               InstrumentText(instrumentType));
        return false;
    }
    if (cell->GetTrigControl() == 2) {
        SetByte(def, 72, 1);
        SetInt(def, 28, std::max(cell->GetTrigCount(), 1));
    } else {
        const double rate = k220::SampleRateForBand(fmax, cell->GetSamplingFreq());
        SetInt(def, 28, SamplesForDuration(fmax, cell->GetDuration(), rate));
        SetByte(def, 72, 0);
    }
    return true;
}

ORVEX_MEAS_BUILDER(BuildSpeedDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 6, 56);
    SetByte(def, 21, 1);
    SetUnit(def, 24, kUnitRpm);
    SetInt(def, 68, 1);
    ApplyAverages(cell, def, 68, 21);
    if (!ValueAverage(cell, def, 64, "speed: unknown avgtype %d", messages))
        return false;
    const int32_t input = cell->GetSpeedChannel();
    k220::PhysicalUnit unit = cell->GetViewUnit(true);
    if (IsOnline(instrumentType)) {
        if (input < 0 || input > 3) {
            Report(messages, 2, cell, "speed: invalid speed channel <1 or >4 (%d)", int64_t(input) + 1);
            return false;
        }
        SetByte(def, 20, input);
        unit = cell->GetUnit();
    } else if (instrumentType == kInstrVirtualUnit) {
        const int32_t limit = g_UserGlobalSettings.GetVirtualUnitMaxChannels() / 4;
        if (input < 0 || input > limit) {
            Report(messages, 2, cell, "speed: invalid speed channel <1 or >%d (%d)", limit + 1,
                   int64_t(input) + 1);
            return false;
        }
        SetByte(def, 20, input);
    } else {
        SetByte(def, 20, 0);
    }
    SetUnit(def, 24, unit);
    return true;
}

ORVEX_MEAS_BUILDER(BuildApsDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 10, 96);
    SetInt(def, 20, 3);
    SetByte(def, 25, 1);
    SetUnit(def, 28, kUnitG);
    SetByte(def, 64, 255);
    SetInt(def, 72, 1);
    SetFloat(def, 76, 1.0f);
    SetInt(def, 80, 4);
    SetFloat(def, 104, 3200.0f);
    ApplyAverages(cell, def, 72, 25);
    SetByte(def, 64, 0);
    SetInt(def, 80, cell->GetResolutionFactor());
    // The stored selector is the analyser's own: above 0 an order, below 0 a frequency.
    const float v = float(-cell->GetFrequencyValue());
    if (v > 0.0f) {
        SetFloat(def, 76, v);
        SetDouble(def, 88, 0.0);
    } else if (v < 0.0f) {
        if (instrumentType == kInstrZemo3Pro) {
            AddMessage(messages, 2, QStringLiteral("ap: freq meas not supported in Zemo3 only xspeed"), cell);
            return false;
        }
        SetFloat(def, 76, 1.0f);
        SetDouble(def, 88, -double(v));
    } else {
        SetFloat(def, 76, 1.0f);
        SetDouble(def, 88, 0.0);
    }
    const int32_t average = cell->GetSpecAverageType();
    if (average != 1 && average != 2) {
        Report(messages, 2, cell, "aps: unknown avgtype %d", average);
        return false;
    }
    SetInt(def, 68, average == 1 ? 0 : 1);
    if (!ResolveChannel(cell, def, 24, 0, instrumentType, messages))
        return false;
    SetUnit(def, 28, UnitRuleU1(cell, instrumentType));
    ApplyAmplitudeDetection(settings, cell->GetViewType(true));
    WriteTrackingFmax(cell, def, 104, 6400.0f, messages);
    return true;
}

ORVEX_MEAS_BUILDER(BuildCentreLineDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 16, 48);
    SetByte(def, 21, 1);
    SetByte(def, 22, 1);
    SetUnit(def, 24, kUnitMicrometre);
    SetInt(def, 60, 1);
    if (!ResolveBothChannels(cell, def, 20, 21, instrumentType, messages, "CL err ch1 = ch2 ??"))
        return false;
    ApplyAverages(cell, def, 60, 22);
    SetUnit(def, 24, UnitRuleU3(cell));
    return true;
}

ORVEX_MEAS_BUILDER(BuildPhaseShiftDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 24, 40);
    SetByte(def, 21, 1);
    SetInt(def, 32, 1);
    SetFloat(def, 36, 1.0f);
    SetInt(def, 40, 4);
    SetFloat(def, 48, 3200.0f);
    if (!ResolveBothChannels(cell, def, 20, 21, instrumentType, messages, "PShift err ch1 = ch2 ??"))
        return false;
    ApplyAverages(cell, def, 32, 22);
    const int32_t resolution = cell->GetResolutionCode();
    SetByte(def, 23, resolution >= 1 && resolution <= 5 ? resolution - 1 : 0);
    const double v = cell->GetFrequencyValue();
    SetDouble(def, 24, v > 0.0 ? v : 0.0);
    if (v < 0.0)
        SetFloat(def, 36, DoubleToFloatSafe(-v));
    SetInt(def, 40, cell->GetResolutionFactor());
    WriteTrackingFmax(cell, def, 48, instrumentType == kInstrZemo3Pro ? 3200.0f : 6400.0f, messages);
    return true;
}

ORVEX_MEAS_BUILDER(BuildSoundLevelDefinition) {
    if (!cell)
        return false;
    if (!SupportsLevelKinds(instrumentType)) {
        Report(messages, 2, cell, "Unsupported instr type :%s (%d)", InstrumentText(instrumentType),
               instrumentType);
        return false;
    }
    MeasDefinition& def = settings.params;
    BeginBlock(def, 20, 68);
    SetInt(def, 40, 1);
    SetUnit(def, 44, kUnitPascal);
    SetInt(def, 80, AveragesAtLeastOne(cell));
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    const int32_t weighting = cell->GetFreqWeighting();
    if (weighting < 0 || weighting > 4) {
        Report(messages, 2, cell, "Unknown Sound Level - weighting %d", weighting);
        return false;
    }
    SetInt(def, 32, weighting);
    const int32_t average = cell->GetOctaveAverageType();
    if (average != 1 && average != 2) {
        Report(messages, 2, cell, "Unknown Sound Level - avg type %d", average);
        return false;
    }
    SetInt(def, 36, average == 1 ? 0 : 1);
    const k220::PhysicalUnit unit = UnitRuleU3(cell);
    if (k220::UnitsDiffer(unit, kUnitPascal)) {
        AddMessage(messages, 2, QStringLiteral("Unknown Sound Level - supports only Pascal unit"), cell);
        return false;
    }
    SetUnit(def, 44, unit);
    return true;
}

ORVEX_MEAS_BUILDER(BuildVfdBearingDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 53, 60);
    SetFloat(def, 20, 500.0f);
    SetFloat(def, 24, 25600.0f);
    SetUnit(def, 32, kUnitG);
    SetInt(def, 72, 1);
    if (!ResolveChannel(cell, def, 28, 0, instrumentType, messages))
        return false;
    SetFloat(def, 20, cell->GetVfdFreqMin());
    SetFloat(def, 24, cell->GetVfdFreqMax());
    SetUnit(def, 32, UnitRuleU3(cell));
    if (!ValueAverage(cell, def, 68, "vfd: unknown avgtype %d", messages))
        return false;
    SetInt(def, 72, AveragesAtLeastOne(cell));
    return true;
}

ORVEX_MEAS_BUILDER(BuildBinaryInputDefinition) {
    if (!cell)
        return false;
    if (!IsOnline(instrumentType)) {
        AddMessage(messages, 2, QStringLiteral("Bin input only for T500/T600"), cell);
        return false;
    }
    const int32_t input = cell->GetBinaryInput();
    if (input < 0 || input > 7) {
        Report(messages, 2, cell, "Bin input %d err channel (%d - %d)", input, 0, 8);
        return false;
    }
    MeasDefinition& def = settings.params;
    BeginBlock(def, 18, 8);
    SetByte(def, 20, input);
    return true;
}

bool ApplyDensitySettings(CDataCell* cell, k220::MeasSetupSection2& settings, TransferMessageList& messages) {
    if (!cell || !cell->IsDensityBranch())
        return false;
    MeasDefinition& def = settings.params;
    def.SetInnerType(def.DataType());
    def.SetDataType(k220::DataTypeDensity);
    def.SetDensityBands(uint32_t(cell->GetDensBandsPerInterval()));
    def.SetAccumulationDuration(uint32_t(cell->GetAccumDuration()));
    const int32_t interval = cell->GetDensInterval();
    if (interval != 2 && interval != 10) {
        Report(messages, 2, cell, "wb: unknown denisty interval %d", interval);
        return false;
    }
    def.SetDensityInterval(uint32_t(interval));
    return true;
}

ORVEX_MEAS_BUILDER(BuildManualValueDefinition) {
    (void)messages;
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    WriteOverallDefaults(def);
    def.SetEntryMode(k220::EntryModeManual);
    SetUnit(def, 44, UnitRuleU1(cell, instrumentType));
    return true;
}

ORVEX_MEAS_BUILDER(BuildDelvanDefinition) {
    if (!cell)
        return false;
    MeasDefinition& def = settings.params;
    BeginBlock(def, 23, 28);
    SetInt(def, 24, 5);
    SetFloat(def, 28, 10.0f);
    SetFloat(def, 32, 1.0f);
    SetFloat(def, 36, 500.0f);
    SetFloat(def, 40, 1.0f);
    if (!ResolveChannel(cell, def, 20, 0, instrumentType, messages))
        return false;
    const float velocity = cell->GetDelvanVelFmin();
    SetFloat(def, 28, velocity >= 1.0f && velocity <= 10.0f ? velocity : 10.0f);
    const float acceleration = cell->GetDelvanAccFmin();
    SetFloat(def, 36, acceleration >= 0.0f && acceleration <= 12800.0f ? acceleration : 10.0f);
    SetFloat(def, 32, DoubleToFloatSafe(cell->GetLimitLevel()));
    SetFloat(def, 40, DoubleToFloatSafe(cell->GetLimitLevelAcc()));
    return true;
}

ORVEX_MEAS_BUILDER(BuildIrTemperatureDefinition) {
    if (!cell)
        return false;
    if (instrumentType != kInstrZemo3Pro) {
        Report(messages, 2, cell, "Temperature(IR) datacell not supported in instrument(%d)", instrumentType);
        return false;
    }
    settings.params.SetDataType(26);
    return true;
}

ORVEX_MEAS_BUILDER(BuildUltrasoundDefinition) {
    (void)instrumentType;
    (void)messages;
    if (!cell)
        return false;
    settings.params.SetDataType(27);
    return true;
}

namespace {

bool BuildPicture(CDataCell* cell, k220::MeasSetupSection2& settings, int32_t instrumentType,
                  TransferMessageList& messages, int32_t dataType) {
    if (!cell)
        return false;
    if (instrumentType != kInstrZemo5) {
        AddMessage(messages, 2, QStringLiteral("Supported only for insturment Zemo5 Pro"), cell);
        return false;
    }
    settings.params.SetDataType(dataType);
    return true;
}

} // namespace

ORVEX_MEAS_BUILDER(BuildImageDefinition) {
    return BuildPicture(cell, settings, instrumentType, messages, 31);
}

ORVEX_MEAS_BUILDER(BuildThermalImageDefinition) {
    return BuildPicture(cell, settings, instrumentType, messages, 30);
}
