/*
 * Provides the shared steps for translating a data cell into an instrument's measurement
 * definition. The default writers clear the parameter block and set a starting value for each data
 * type's layout, so they have to run before values from the cell are written at their offsets. The
 * other functions resolve input channels, choose units and bring line counts, ranges, samples and
 * averages within limits. Where an instrument limit changes a value or a request can't be met,
 * they add a message for the cell.
 */
#include "instruments/analysers/mapping/MappingRules.h"

#include "core/CodeTexts.h"
#include "core/NumericUtils.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"

#include <cstring>

namespace mapping {

using k220::MeasDefinition;

// The rules here use level 1 for a value that was changed but is still used, and level 2 for
// something that is refused.
void AddMessage(TransferMessageList& messages, int32_t level, const QString& text, CDataCell* cell) {
    messages.push_back(TransferMessage{level, text, cell});
}

QString InstrumentText(int32_t instrumentType) {
    return GetInstrumentTypeText(instrumentType);
}

// Starts a definition over: parameters that a default writer doesn't set afterwards are 0. The
// first 16 bytes are not cleared, and the cover is cut so that clearing ends with the record. The
// size is set after the clearing, which therefore can't wipe it.
void BeginBlock(k220::MeasDefinition& def, int32_t dataType, uint32_t size, uint32_t cover) {
    def.SetDataType(dataType);
    if (cover > k220::MeasDefinitionSize - 16)
        cover = k220::MeasDefinitionSize - 16;
    std::memset(def.bytes + 16, 0, cover);
    def.SetParameterBlockSize(size);
}

// Writes a default-constructed WindowDefinition, so changing that type's member defaults changes
// every block that uses this function.
void SetHanning(k220::MeasDefinition& def, uint32_t offset) {
    SetWindow(def, offset, k220::WindowDefinition{});
}

void WriteOverallDefaults(k220::MeasDefinition& def) {
    BeginBlock(def, 1, 88);
    SetFloat(def, 24, 10.0f);
    SetInt(def, 36, 4096);
    SetByte(def, 40, 1);
    SetUnit(def, 44, kUnitMmPerS);
    SetInt(def, 92, 1);
    SetFloat(def, 100, 1000.0f);
}

// The data type comes from the caller because the layout isn't tied to a single type; only the
// type written by BeginBlock differs between such calls.
void WriteSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 124);
    SetFloat(def, 20, 10.0f);
    SetFloat(def, 24, 1600.0f);
    SetInt(def, 32, 1600);
    SetByte(def, 36, 1);
    SetHanning(def, 40);
    SetUnit(def, 60, kUnitMmPerS);
    SetFloat(def, 104, 6400.0f);
    SetByte(def, 109, 1);
    SetHanning(def, 112);
    SetInt(def, 132, 1);
}

void WriteEnvelopeSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 96);
    SetFloat(def, 20, 500.0f);
    SetFloat(def, 24, 25600.0f);
    SetFloat(def, 32, 1600.0f);
    SetInt(def, 40, 1600);
    SetHanning(def, 44);
    SetUnit(def, 64, kUnitG);
    SetByte(def, 100, 1);
    SetInt(def, 108, 1);
}

void WriteOrderSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 92);
    SetByte(def, 21, 1);
    SetUnit(def, 24, kUnitG);
    SetInt(def, 64, 400);
    SetFloat(def, 68, 25.0f);
    SetFloat(def, 72, 3200.0f);
    SetInt(def, 76, 256);
    SetInt(def, 80, 1);
    SetHanning(def, 84);
}

void WriteOrderDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 72);
    SetInt(def, 20, 3);
    SetByte(def, 25, 1);
    SetInt(def, 28, 8);
    SetByte(def, 33, 10);
    SetUnit(def, 36, kUnitG);
    SetInt(def, 76, 1);
    SetInt(def, 80, 4);
    SetFloat(def, 84, 3200.0f);
}

void WriteSmaxDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 84);
    SetByte(def, 25, 1);
    SetInt(def, 28, 4096);
    SetByte(def, 32, 1);
    SetUnit(def, 36, kUnitMicrometre);
    SetInt(def, 88, 1);
    SetFloat(def, 96, 1000.0f);
}

void WriteVornicTimeDefaults(k220::MeasDefinition& def, int32_t dataType) {
    BeginBlock(def, dataType, 60);
    SetFloat(def, 20, 500.0f);
    SetFloat(def, 24, 1024.0f);
    SetInt(def, 32, 4096);
    SetUnit(def, 36, kUnitG);
}

// A missing cell counts as not entered by hand, so callers may pass null.
bool IsManualEntryCell(const CDataCell* cell) {
    return cell && cell->IsSingleValue() && cell->GetRouteEntry() == 3;
}

// Instruments not listed count as unable, so a new type has to be added here before trigger
// control is used for it.
bool TakesTriggerControl(int32_t instrumentType) {
    switch (instrumentType) {
    case kInstrZemo4Pro:
    case kInstrT516:
    case kInstrT600:
    case kInstrZemo5:
    case kInstrVirtualUnit:
        return true;
    default:
        return false;
    }
}

bool IsOnline(int32_t instrumentType) {
    return instrumentType == kInstrT516 || instrumentType == kInstrT600;
}

// The count is at least 1, even if the cell has none. The byte copy stops at 255 while the integer
// keeps the full number: 300 averages are written as 300 and 255. A negative byteOffset means that
// the block has no byte copy.
void ApplyAverages(const CDataCell* cell, k220::MeasDefinition& def, uint32_t intOffset, int32_t byteOffset) {
    const int32_t n = cell->GetAveragesCount();
    const int32_t count = n > 0 ? n : 1;
    SetInt(def, intOffset, count);
    if (byteOffset >= 0)
        SetByte(def, uint32_t(byteOffset), count > 255 ? 255 : count);
}

int32_t AveragesAtLeastOne(const CDataCell* cell) {
    const int32_t n = cell->GetAveragesCount();
    return n > 0 ? n : 1;
}

// Rounds up to the next step of 25, 50, 100 and so on: 1000 gives 1600 and 1600 stays, as long as
// kMaxLines allows it. Zero and negative counts give 25, and a doubling that passes the cap is
// brought back to it.
int32_t SnapLines(int32_t lines) {
    // Doubling stops at the cap, so a damaged count cannot overflow the loop.
    int32_t l = 25;
    while (l < lines && l < kMaxLines)
        l *= 2;
    return l > kMaxLines ? kMaxLines : l;
}

// The instrument's limit is applied before the rounding. Only the limit is reported; rounding up
// to the next step happens without a message.
int32_t LinesWithZemo3Limit(CDataCell* cell, int32_t lines, int32_t instrumentType,
                            TransferMessageList& messages) {
    if (instrumentType == kInstrZemo3Pro && lines > kZemo3MaxLines) {
        lines = kZemo3MaxLines;
        Report(messages, 1, cell, "Zemo3Pro lines changed to %d", kZemo3MaxLines);
    }
    return SnapLines(lines);
}

// Here the count is rounded first and limited afterwards, and the limit holds for every
// instrument. A count below the limit can thus still be reported if its rounded value lies above
// it.
int32_t OrderSpectrumLines(CDataCell* cell, int32_t instrumentType, TransferMessageList& messages) {
    (void)instrumentType;
    int32_t lines = SnapLines(cell->GetLines());
    if (lines > kZemo3MaxLines) {
        lines = kZemo3MaxLines;
        Report(messages, 1, cell, "Lines changed to %d", kZemo3MaxLines);
    }
    return lines;
}

// The two upper ranges are fixed steps and round down: 40000 gives 25600, and anything from 90000
// up gives 90000. Only lower ranges go through the frequency grid.
float SnapRange(float range) {
    if (range >= 90000.0f)
        return 90000.0f;
    if (range >= 25600.0f)
        return 25600.0f;
    return DoubleToFloatSafe(SnapToFrequencyGrid(range));
}

int32_t LimitZemo3Samples(CDataCell* cell, int32_t count, int32_t instrumentType,
                          TransferMessageList& messages) {
    if (instrumentType == kInstrZemo3Pro && count > kZemo3MaxSamples) {
        Report(messages, 1, cell, "Zemo3Pro samples changed to %d", kZemo3MaxSamples);
        return kZemo3MaxSamples;
    }
    return count;
}

void ReportNoTrigger(CDataCell* cell, int32_t instrumentType, TransferMessageList& messages) {
    Report(messages, 2, cell, "Trig. control measurements are not supprted in %s",
           InstrumentText(instrumentType));
}

// The byte is written only if the channel was found, so on failure the definition keeps what it
// had at that offset.
bool ResolveChannel(CDataCell* cell, MeasDefinition& def, uint32_t offset, int32_t index,
                    int32_t instrumentType, TransferMessageList& messages) {
    uint8_t channel = 255;
    if (!GetCellInputChannel(cell, channel, index, instrumentType, messages))
        return false;
    SetByte(def, offset, channel);
    return true;
}

// Each channel is written as soon as it is found, so after a failure the definition may already
// hold the first or both. Passing null as equalText allows both inputs to use the same channel;
// otherwise equal channels are refused with that text.
bool ResolveBothChannels(CDataCell* cell, MeasDefinition& def, uint32_t first, uint32_t second,
                         int32_t instrumentType, TransferMessageList& messages, const char* equalText) {
    uint8_t a = 255;
    uint8_t b = 255;
    if (!GetCellInputChannel(cell, a, 0, instrumentType, messages))
        return false;
    SetByte(def, first, a);
    if (!GetCellInputChannel(cell, b, 1, instrumentType, messages))
        return false;
    SetByte(def, second, b);
    if (equalText && a == b) {
        AddMessage(messages, 2, QString::fromLatin1(equalText), cell);
        return false;
    }
    return true;
}

// Online instruments measure in the unit the cell stores, the others in the unit it is viewed in.
k220::PhysicalUnit UnitRuleU1(const CDataCell* cell, int32_t instrumentType) {
    return IsOnline(instrumentType) ? cell->GetUnit() : cell->GetViewUnit(true);
}

// A view unit is accepted only if it belongs to the same quantity as the stored unit; otherwise
// the cell's display unit is used. For online instruments the first rule already gives the stored
// unit, so the fallback is not needed there.
k220::PhysicalUnit UnitRuleU2(const CDataCell* cell, int32_t instrumentType) {
    const k220::PhysicalUnit unit = UnitRuleU1(cell, instrumentType);
    if (k220::GetUnitQuantity(unit) != k220::GetUnitQuantity(cell->GetUnit()))
        return GetCellDisplayUnit(cell);
    return unit;
}

k220::PhysicalUnit UnitRuleU3(const CDataCell* cell) {
    return cell->GetUnit();
}

// Display type 2 becomes 1 and 3 becomes 2; every other value, including unknown ones, becomes 3.
void ApplyAmplitudeDetection(k220::MeasSetupSection2& settings, int32_t displayDetect) {
    settings.settings.s12 = displayDetect == 2 ? 1 : displayDetect == 3 ? 2 : 3;
}

// The cell's frequency is passed through the limit before it is written, so the definition
// receives the value that LimitTrackingFmax leaves in the variable.
void WriteTrackingFmax(CDataCell* cell, k220::MeasDefinition& def, uint32_t offset, float limit,
                       TransferMessageList& messages) {
    float tracking = cell->GetTrackFreqMax();
    LimitTrackingFmax(cell, messages, tracking, limit);
    SetFloat(def, offset, tracking);
}

} // namespace mapping
