/*
 * Turns a data cell into a measurement definition by looking up its type in a table of builder
 * functions and then applying the steps that builders share. BuildMeasDefinition is the way in:
 * the builder fills the settings, some rows add a density step, one type has its data type
 * replaced, and a cell entered by hand gets its block rewritten last. The remaining functions
 * convert single cell values, such as frequencies, sample counts, overlaps, windows and input
 * channels, into what the analyser takes. They keep no state between calls. A refusal is a false
 * return, by which time the settings may be partly written.
 */
#include "instruments/analysers/mapping/MeasSetupMapping.h"

#include "core/CodeTexts.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrRouteReport.h"
#include "instruments/analysers/mapping/MappingRules.h"
#include "instruments/analysers/mapping/SpectrumSetupBuilders.h"
#include "instruments/analysers/mapping/ValueSetupBuilders.h"
#include "model/cells/CellPosition.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "settings/UserGlobalSettings.h"

using namespace mapping;

namespace {

using Builder = bool (*)(CDataCell*, k220::MeasSetupSection2&, int32_t, TransferMessageList&);

// The cell type is the index, so row 0 stays empty. With density set, ApplyDensitySettings runs
// after the builder has succeeded, which lets types 1 and 35 share one builder and differ only in
// that step.
struct DispatchRow {
    Builder build = nullptr;
    bool density = false;
};

// Cell types 1 to 50; a row without a builder is refused.
const DispatchRow kDispatch[51] = {
    {},
    {BuildWidebandDefinition},               // 1
    {BuildEnvelopeWidebandDefinition},       // 2
    {BuildManualValueDefinition},            // 3
    {BuildDcDefinition},                     // 4
    {BuildSmaxDefinition},                   // 5
    {BuildSpeedDefinition},                  // 6
    {BuildSpectrumDefinition},               // 7
    {BuildEnvelopeSpectrumDefinition},       // 8
    {BuildTimeDefinition},                   // 9
    {BuildEnvelopeTimeDefinition},           // 10
    {},                                      // 11
    {BuildOrbitDefinition},                  // 12
    {BuildOrderDefinition},                  // 13
    {BuildApsDefinition},                    // 14
    {BuildVornicTimeDefinition},             // 15
    {BuildRecordDefinition},                 // 16
    {BuildCentreLineDefinition},             // 17
    {BuildPhaseShiftDefinition},             // 18
    {BuildImageDefinition},                  // 19
    {BuildBinaryInputDefinition},            // 20
    {},                                      // 21
    {BuildFrfDefinition},                    // 22
    {BuildDelvanDefinition},                 // 23
    {BuildIrTemperatureDefinition},          // 24
    {},                                      // 25
    {BuildUltrasoundDefinition},             // 26
    {BuildFilteredOrbitDefinition},          // 27
    {},                                      // 28
    {BuildOrderSpectrumDefinition},          // 29
    {BuildOctaveDefinition},                 // 30
    {BuildThermalImageDefinition},           // 31
    {},                                      // 32
    {BuildSoundLevelDefinition},             // 33
    {BuildComplexSmaxDefinition},            // 34
    {BuildWidebandDefinition, true},         // 35
    {BuildMinMaxSpectrumDefinition},         // 36
    {BuildMinMaxEnvelopeSpectrumDefinition}, // 37
    {BuildMinMaxOrderSpectrumDefinition},    // 38
    {BuildMinMaxOrderDefinition},            // 39
    {BuildEnvelopeWidebandDefinition, true}, // 40
    {BuildSpeedDefinition, true},            // 41
    {BuildSmaxDefinition, true},             // 42
    {BuildDcDefinition, true},               // 43
    {BuildVornicEnvelopeTimeDefinition},     // 44
    {BuildVornicEnvelopeSpectrumDefinition}, // 45
    {},                                      // 46
    {BuildCepstrumDefinition},               // 47
    {BuildVfdBearingDefinition},             // 48
    {BuildSpectrumDefinition},               // 49
    {BuildFullSpectrumDefinition},           // 50
};

// The highest input of the instrument; -1 for an instrument the mapping does not know.
int32_t MaxInputChannel(int32_t instrumentType) {
    // Inputs count from 0, so 3 stands for four inputs. The virtual unit's limit is read from the
    // user settings at each call.
    switch (instrumentType) {
    case kInstrZemo4Pro:
    case kInstrZemo5:
        return 3;
    case kInstrZemo3Pro:
        return 2;
    case kInstrT516:
        return 63;
    case kInstrT600:
        return 15;
    case kInstrVirtualUnit:
        return g_UserGlobalSettings.GetVirtualUnitMaxChannels() - 1;
    default:
        return -1;
    }
}

QString PositionText(int32_t position) {
    return position == 0 ? g_strCommon.Undefined : GetChannelText(position, 1);
}

} // namespace

// Types 1 to 6 give 0 to 5, and 8 and 9 give 6 and 7, so the codes run on without a gap although
// type 7 has none.
bool MapCellDetectCode(int32_t cellDetectType, int32_t& code) {
    if (cellDetectType >= 1 && cellDetectType <= 6) {
        code = cellDetectType - 1;
        return true;
    }
    if (cellDetectType == 8 || cellDetectType == 9) {
        code = cellDetectType - 2;
        return true;
    }
    return false;
}

// Doubles 25 until it is no longer below the frequency: 3000 gives 3200, and 3200 stays 3200. Zero
// and negative input give 25. The doubling after 102400 would be 204800, which trips the 197000
// check.
double SnapToFrequencyGrid(double frequency) {
    double r = 25.0;
    while (r < frequency) {
        r *= 2.0;
        if (r >= 197000.0)
            return 65536.0;
    }
    return r;
}

// With no sampling rate given, the maximum is put on the 25, 50, 100 grid and multiplied by 2.56.
// A maximum of 1000 Hz goes to 1600 and a rate of 4096, so one second needs 4096 samples. A given
// rate is used as it is.
int32_t SamplesForDuration(float frequencyMaximum, float durationSeconds, double samplingRate) {
    double rate = samplingRate;
    if (rate <= 0.0) {
        rate = 25.0;
        bool capped = false;
        while (rate < frequencyMaximum) {
            rate *= 2.0;
            if (rate >= 197000.0) {
                capped = true;
                break;
            }
        }
        // The capped value already is the sampling rate, so it is not multiplied by 2.56.
        rate = capped ? 65536.0 : 2.56 * rate;
    }
    const double duration = durationSeconds <= 0.0f ? 0.5 : double(durationSeconds);
    const double n = duration * rate;
    if (!(n > 64.0))
        return 64;
    int32_t count = 64;
    // The second condition ends the doubling at 2^23, so a very long duration is cut there and the
    // count cannot overflow.
    while (count < n && count < 8388608)
        count *= 2;
    return count;
}

// Cuts down to the step below and does not round to the nearest: 74 gives 50. Negative values give
// 0.
int32_t QuantiseOverlap(float overlapPercent) {
    if (overlapPercent < 25.0f)
        return 0;
    if (overlapPercent < 50.0f)
        return 25;
    if (overlapPercent < 75.0f)
        return 50;
    return 75;
}

// Only the code is chosen here; the other fields keep the defaults of WindowDefinition. Cell
// window type 2 and unlisted types get code 0.
k220::WindowDefinition MakeWindowDefinition(int32_t cellWindowType) {
    k220::WindowDefinition window;
    switch (cellWindowType) {
    case 1:
        window.code = 1;
        break;
    case 3:
        window.code = 2;
        break;
    case 4:
        window.code = 3;
        break;
    case 5:
        window.code = 4;
        break;
    default:
        window.code = 0;
        break;
    }
    return window;
}

void LimitTrackingFmax(CDataCell* cell, TransferMessageList& messages, float& frequency, float limit) {
    if (frequency > limit) {
        // Reported before the assignment, because the text shows both the old and the new
        // frequency.
        Report(messages, 1, cell, "Zemo3Pro does not support %g Hz FMax(changed to %g Hz)", double(frequency),
               double(limit));
        frequency = limit;
    }
}

float SnapMaxOrder(int32_t maximumOrder) {
    static const float kOrders[] = {6.25f,  12.5f,  25.0f,  50.0f,   100.0f,
                                    200.0f, 400.0f, 800.0f, 1600.0f, 3200.0f};
    const float v = float(maximumOrder);
    // An order equal to a step keeps that step: 25 gives 25, while 30 gives 50. Zero or less gives
    // 6.25.
    for (float order : kOrders)
        if (!(order < v))
            return order;
    return 6400.0f;
}

// The cell's parameter block names a sensor position, the parent branch supplies the sensors, and
// the sensor at that position holds the input. The result is then checked against the inputs that
// the instrument has.
bool GetCellInputChannel(CDataCell* cell, uint8_t& channel, int32_t channelIndex, int32_t instrumentType,
                         TransferMessageList& messages) {
    if (!cell) {
        AddMessage(messages, 2, QStringLiteral("cell = NULL ?"), nullptr);
        return false;
    }
    ChannelSensorRec sensors[kChannelSensorCount];
    ResetChannelSensors6(sensors);
    I_TreeItem* parent = cell->GetParent();
    if (!parent) {
        AddMessage(messages, 2, QStringLiteral("cell parent = NULL ?"), cell);
        return false;
    }
    // A parent that is no branch is accepted: the sensors stay as reset above and the point type
    // counts as 0.
    auto* branch = dynamic_cast<CBranch*>(parent);
    if (branch)
        branch->GetChannelSensors(sensors, false);
    MeasParamBlock block{};
    if (!cell->GetMeasParamBlock(block)) {
        AddMessage(messages, 2, QStringLiteral("can't get meas conditions"), cell);
        return false;
    }
    // From here on a refusal leaves 255 in channel; the earlier ones leave it untouched.
    channel = 255;
    const int32_t position = GetCellSensorPosition(block, channelIndex);
    const int32_t pointType = branch ? branch->GetType() : 0;
    int32_t selected = 1;
    if (pointType == BRANCH_POINT_2D || pointType == BRANCH_POINT_3D) {
        const bool is2D = pointType == BRANCH_POINT_2D;
        // A 2D point uses positions 2 and 3, a 3D point 4 to 6. A position outside its range is
        // refused, since no other sensor could stand in for the direction.
        const bool fits = is2D ? (position == 2 || position == 3) : (position >= 4 && position <= 6);
        if (!fits) {
            Report(messages, 2, cell, "%s %s : %s",
                   is2D ? g_strChannelSensors.Point_2D : g_strChannelSensors.Point_3D, g_strCommon.Input,
                   PositionText(position));
            return false;
        }
        selected = position;
    } else if (position > 1) {
        // A plain point has position 1 alone, so a higher position is replaced with a note and not
        // refused.
        Report(messages, 0, cell, "channel %s modified to %s", PositionText(position), PositionText(1));
    }
    const ChannelSensorRec* sensor = GetChannelSensorSlot(sensors, uint32_t(selected));
    const int32_t input = sensor ? sensor->Channel : 0;
    const int32_t maxInput = MaxInputChannel(instrumentType);
    if (maxInput < 0) {
        Report(messages, 2, cell, "%s - %d", g_strRouteReport.unknown_instrument, instrumentType);
        return false;
    }
    // The whole channel is checked before it is narrowed into the byte.
    if (input < 0 || input > maxInput) {
        // Channels are shown counting from 1. Widening first keeps the addition from overflowing
        // at the largest int32_t.
        Report(messages, 2, cell, "%s %d?", g_strCommon.Channel, int64_t(input) + 1);
        return false;
    }
    channel = uint8_t(input);
    return true;
}

bool BuildMeasDefinition(CDataCell* cell, k220::MeasSetupSection2& settings, int32_t instrumentType,
                         TransferMessageList& messages) {
    if (!cell)
        return false;
    const int32_t type = cell->GetDataType();
    const DispatchRow* row = type >= 1 && type <= 50 ? &kDispatch[type] : nullptr;
    if (!row || !row->build) {
        Report(messages, 2, cell, "Unsupported datatype (%d)", type);
        return false;
    }
    if (!row->build(cell, settings, instrumentType, messages))
        return false;
    if (row->density && !ApplyDensitySettings(cell, settings, messages))
        return false;
    // Type 49 is built as a plain spectrum with data type 4, so 54 has to be set after the
    // builder.
    if (type == 49)
        settings.params.SetDataType(54);

    const bool manual = IsManualEntryCell(cell);
    switch (instrumentType) {
    case kInstrZemo4Pro:
    case kInstrZemo3Pro:
    case kInstrZemo5:
    case kInstrVirtualUnit:
        // The overall defaults go over what the builder wrote, so the entry mode and the unit must
        // be set after them.
        if (manual) {
            WriteOverallDefaults(settings.params);
            settings.params.SetEntryMode(k220::EntryModeManual);
            SetUnit(settings.params, 44, cell->GetUnit());
        }
        return true;
    case kInstrT516:
    case kInstrT600:
        if (manual) {
            AddMessage(messages, 2, QStringLiteral("Manual entry measurements are not supported in online"),
                       cell);
            return false;
        }
        return true;
    default:
        Report(messages, 2, cell, "Manual entry is currently not supported for instrument(%s)",
               InstrumentText(instrumentType));
        return false;
    }
}
