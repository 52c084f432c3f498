#pragma once

// The rules that the measurement definition builders share.
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetupSection2.h"
#include "core/FormatString.h"
#include "core/k220/PhysicalUnit.h"
#include "instruments/analysers/TransferMessage.h"

#include <QString>

#include <cstdint>

class CDataCell;

namespace mapping {

inline constexpr k220::PhysicalUnit kUnitMmPerS{36, 5, 5, {}, 0};
inline constexpr k220::PhysicalUnit kUnitG{36, 8, 4, {}, 0};
inline constexpr k220::PhysicalUnit kUnitMicrometre{36, 2, 6, {}, 0};
inline constexpr k220::PhysicalUnit kUnitPascal{36, 20, 4, {}, 0};
inline constexpr k220::PhysicalUnit kUnitMillivolt{36, 12, 5, {}, 0};
inline constexpr k220::PhysicalUnit kUnitRpm{36, 14, 4, {}, 0};
inline constexpr int32_t kMaxLines = 3276800;
inline constexpr int32_t kZemo3MaxLines = 25600;
inline constexpr int32_t kZemo3MaxSamples = 65536;

void AddMessage(TransferMessageList& messages, int32_t level, const QString& text, CDataCell* cell);
template <typename... Args>
void Report(TransferMessageList& messages, int32_t level, CDataCell* cell, const char* format,
            const Args&... args) {
    AddMessage(messages, level, FormatString(format, args...), cell);
}
// The instrument's display text.
QString InstrumentText(int32_t instrumentType);

// The data type, then `cover` bytes from offset 16 set to 0 and the block's size at 16.
void BeginBlock(k220::MeasDefinition& def, int32_t dataType, uint32_t size, uint32_t cover);
inline void BeginBlock(k220::MeasDefinition& def, int32_t dataType, uint32_t size) {
    BeginBlock(def, dataType, size, size);
}
inline void SetByte(k220::MeasDefinition& def, uint32_t offset, int value) {
    def.Set<uint8_t>(offset, uint8_t(value));
}
inline void SetInt(k220::MeasDefinition& def, uint32_t offset, int32_t value) {
    def.Set<int32_t>(offset, value);
}
inline void SetFloat(k220::MeasDefinition& def, uint32_t offset, float value) {
    def.Set<float>(offset, value);
}
inline void SetDouble(k220::MeasDefinition& def, uint32_t offset, double value) {
    def.Set<double>(offset, value);
}
inline void SetUnit(k220::MeasDefinition& def, uint32_t offset, const k220::PhysicalUnit& unit) {
    def.Set<k220::PhysicalUnit>(offset, unit);
}
inline void SetWindow(k220::MeasDefinition& def, uint32_t offset, const k220::WindowDefinition& window) {
    def.Set<k220::WindowDefinition>(offset, window);
}
void SetHanning(k220::MeasDefinition& def, uint32_t offset);

// The defaults blocks that more than one builder copies.
void WriteOverallDefaults(k220::MeasDefinition& def);
void WriteSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType);
void WriteEnvelopeSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType);
void WriteOrderSpectrumDefaults(k220::MeasDefinition& def, int32_t dataType);
void WriteOrderDefaults(k220::MeasDefinition& def, int32_t dataType);
void WriteSmaxDefaults(k220::MeasDefinition& def, int32_t dataType);
void WriteVornicTimeDefaults(k220::MeasDefinition& def, int32_t dataType);

// A single-value cell whose route entry is 3 (entered by hand).
bool IsManualEntryCell(const CDataCell* cell);
// Instruments 2, 7, 10, 15 and 16: those with trigger-counted acquisition.
bool TakesTriggerControl(int32_t instrumentType);
bool IsOnline(int32_t instrumentType);

// The averages count into the int and the byte field (255 above 255; 1 for none).
void ApplyAverages(const CDataCell* cell, k220::MeasDefinition& def, uint32_t intOffset, int32_t byteOffset);
// The count alone, at least 1.
int32_t AveragesAtLeastOne(const CDataCell* cell);
// 25 doubled up to the lines asked, at most 3276800.
int32_t SnapLines(int32_t lines);
// The lines rule with the Zemo3 Pro's 25600 and its warning.
int32_t LinesWithZemo3Limit(CDataCell* cell, int32_t lines, int32_t instrumentType,
                            TransferMessageList& messages);
// The order spectrum's rule: above 25600 becomes 25600 with a warning on every instrument.
int32_t OrderSpectrumLines(CDataCell* cell, int32_t instrumentType, TransferMessageList& messages);
float SnapRange(float range);
// A sample count above 65536 on the Zemo3 Pro becomes 65536 with a warning.
int32_t LimitZemo3Samples(CDataCell* cell, int32_t count, int32_t instrumentType,
                          TransferMessageList& messages);
// The refusal of trigger-counted acquisition.
void ReportNoTrigger(CDataCell* cell, int32_t instrumentType, TransferMessageList& messages);

// The input of the cell's first (index 0) or second sensor into the byte at the offset.
bool ResolveChannel(CDataCell* cell, k220::MeasDefinition& def, uint32_t offset, int32_t index,
                    int32_t instrumentType, TransferMessageList& messages);
// Both inputs of a two-channel kind; with `equalText` equal inputs are refused with it.
bool ResolveBothChannels(CDataCell* cell, k220::MeasDefinition& def, uint32_t first, uint32_t second,
                         int32_t instrumentType, TransferMessageList& messages, const char* equalText);

k220::PhysicalUnit UnitRuleU1(const CDataCell* cell, int32_t instrumentType);
k220::PhysicalUnit UnitRuleU2(const CDataCell* cell, int32_t instrumentType);
k220::PhysicalUnit UnitRuleU3(const CDataCell* cell);
// 2 gives 1, 3 gives 2, anything else 3, into the settings' amplitude detection.
void ApplyAmplitudeDetection(k220::MeasSetupSection2& settings, int32_t displayDetect);
// The cell's tracking maximum, cut to the instrument's limit (and reported so), at offset.
void WriteTrackingFmax(CDataCell* cell, k220::MeasDefinition& def, uint32_t offset, float limit,
                       TransferMessageList& messages);

} // namespace mapping
