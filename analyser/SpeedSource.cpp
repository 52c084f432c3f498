/*
 * Creates, copies, compares and converts the parameter objects that tell where a running speed
 * comes from. The free functions handle what surrounds an object (an absent source, the block
 * length, the type code or name), and the virtual methods handle its fields. Loading finds the
 * type, lets CreateSpeedSource make an object with default values, then calls its ReadPayload or
 * FromJson. The spectrum source with line frequency owns another source and calls the free
 * functions again, so these operations recurse. Payload size, write order and read order have to
 * agree.
 */
#include "analyser/SpeedSource.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/ValueFunctions.h"

#include <json/json.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace k220 {

namespace {

// The Equals methods with fields call this before they cast other down, so the static_cast runs
// only on an object of the same dynamic type.
bool SameClass(const SpeedSourceParam& a, const SpeedSourceParam& b) {
    return typeid(a) == typeid(b) && a.GetType() == b.GetType();
}

// A missing, negative or fractional member leaves the field as it was. Large values wrap to
// negative ones: 4294967295 becomes -1, the counterpart of WriteJsonInt.
void ReadJsonInt(const Json::Value& object, const char* name, int32_t& field) {
    const Json::Value& member = object[name];
    if (member.isUInt())
        field = static_cast<int32_t>(member.asUInt());
}

// JSON has no number for infinity, so two texts stand for it. Any other text or type leaves the
// field unchanged, without an error.
void ReadJsonDouble(const Json::Value& object, const char* name, double& field) {
    const Json::Value& member = object[name];
    if (member.isNumeric()) {
        field = member.asDouble();
    } else if (member.isString()) {
        const std::string text = member.asString();
        if (text == "Infinity")
            field = std::numeric_limits<double>::infinity();
        else if (text == "-Infinity")
            field = -std::numeric_limits<double>::infinity();
    }
}

// Written as unsigned because ReadJsonInt accepts nothing below zero: -1 goes out as 4294967295.
void WriteJsonInt(Json::Value& object, const char* name, int32_t field) {
    object[name] = Json::UInt(static_cast<uint32_t>(field));
}

bool IntPayloadWrite(BlockWriter& writer, int32_t field) {
    return writer.WriteField(field);
}

} // namespace

// Virtual because sources are owned and deleted through a unique_ptr to this base.
SpeedSourceParam::~SpeedSourceParam() = default;

// ---- common and no speed ----

std::unique_ptr<SpeedSourceParam> SpeedSourceCommonParam::Clone() const {
    return std::make_unique<SpeedSourceCommonParam>(*this);
}

bool SpeedSourceCommonParam::Equals(const SpeedSourceParam& other) const {
    return SameClass(*this, other);
}

std::unique_ptr<SpeedSourceParam> SpeedSourceNoSpeedParam::Clone() const {
    return std::make_unique<SpeedSourceNoSpeedParam>(*this);
}

bool SpeedSourceNoSpeedParam::Equals(const SpeedSourceParam& other) const {
    return SameClass(*this, other);
}

// ---- the int32 classes ----

#define K220_INT_SPEED_SOURCE_BODY(ClassName, member, jsonName)                                              \
    std::unique_ptr<SpeedSourceParam> ClassName::Clone() const {                                             \
        return std::make_unique<ClassName>(*this);                                                           \
    }                                                                                                        \
    bool ClassName::WritePayload(BlockWriter& writer) const {                                                \
        return IntPayloadWrite(writer, member);                                                              \
    }                                                                                                        \
    bool ClassName::ReadPayload(BlockReader& reader, int32_t) {                                              \
        return reader.ReadField(member);                                                                     \
    }                                                                                                        \
    void ClassName::FromJson(const Json::Value& object) {                                                    \
        ReadJsonInt(object, jsonName, member);                                                               \
    }                                                                                                        \
    void ClassName::ToJson(Json::Value& object) const {                                                      \
        WriteJsonInt(object, jsonName, member);                                                              \
    }                                                                                                        \
    bool ClassName::Equals(const SpeedSourceParam& other) const {                                            \
        return SameClass(*this, other) && member == static_cast<const ClassName&>(other).member;             \
    }

// Each use expands to the method bodies of one class; the second argument is the C++ field, the
// third the JSON member. A dc and an ac source with the same channel stay unequal because
// SameClass is tested first. A further class also needs a case in CreateSpeedSource.
K220_INT_SPEED_SOURCE_BODY(SpeedSourceDcParam, channel, "channel")
K220_INT_SPEED_SOURCE_BODY(SpeedSourceAcSignalParam, channel, "channel")
K220_INT_SPEED_SOURCE_BODY(SpeedSourceTachoParam, board, "board")
K220_INT_SPEED_SOURCE_BODY(SpeedSourceServerParam, id, "id")
#undef K220_INT_SPEED_SOURCE_BODY

// ---- value ----

std::unique_ptr<SpeedSourceParam> SpeedSourceValueParam::Clone() const {
    return std::make_unique<SpeedSourceValueParam>(*this);
}

bool SpeedSourceValueParam::WritePayload(BlockWriter& writer) const {
    return writer.WriteField(value);
}

bool SpeedSourceValueParam::ReadPayload(BlockReader& reader, int32_t) {
    return reader.ReadField(value);
}

void SpeedSourceValueParam::FromJson(const Json::Value& object) {
    ReadJsonDouble(object, "value", value);
}

void SpeedSourceValueParam::ToJson(Json::Value& object) const {
    object["value"] = value;
}

bool SpeedSourceValueParam::Equals(const SpeedSourceParam& other) const {
    return SameClass(*this, other) &&
           DoublesEqual(value, static_cast<const SpeedSourceValueParam&>(other).value);
}

// ---- spectrum ----

std::unique_ptr<SpeedSourceParam> SpeedSourceSpectrumParam::Clone() const {
    return std::make_unique<SpeedSourceSpectrumParam>(*this);
}

// 4 + 3 * 8 = 28 bytes, as GetPayloadSize reports. Nothing in the block names the fields, so
// ReadPayload depends on this order.
bool SpeedSourceSpectrumParam::WritePayload(BlockWriter& writer) const {
    return writer.WriteField(channel) && writer.WriteField(minimumSpeed) && writer.WriteField(maximumSpeed) &&
           writer.WriteField(minimumPeakRms);
}

// Fields past the end of a short block keep their values: one that stops after minimumSpeed leaves
// maximumSpeed at DBL_MAX.
bool SpeedSourceSpectrumParam::ReadPayload(BlockReader& reader, int32_t) {
    return reader.ReadField(channel) && reader.ReadField(minimumSpeed) && reader.ReadField(maximumSpeed) &&
           reader.ReadField(minimumPeakRms);
}

void SpeedSourceSpectrumParam::FromJson(const Json::Value& object) {
    ReadJsonInt(object, "channel", channel);
    ReadJsonDouble(object, "minimum_speed", minimumSpeed);
    ReadJsonDouble(object, "maximum_speed", maximumSpeed);
    ReadJsonDouble(object, "minimum_peak_rms", minimumPeakRms);
}

void SpeedSourceSpectrumParam::ToJson(Json::Value& object) const {
    WriteJsonInt(object, "channel", channel);
    object["minimum_speed"] = minimumSpeed;
    object["maximum_speed"] = maximumSpeed;
    object["minimum_peak_rms"] = minimumPeakRms;
}

bool SpeedSourceSpectrumParam::Equals(const SpeedSourceParam& other) const {
    if (!SameClass(*this, other))
        return false;
    const auto& o = static_cast<const SpeedSourceSpectrumParam&>(other);
    return channel == o.channel && DoublesEqual(minimumSpeed, o.minimumSpeed) &&
           DoublesEqual(maximumSpeed, o.maximumSpeed) && DoublesEqual(minimumPeakRms, o.minimumPeakRms);
}

// ---- spectrum with line frequency ----

SpeedSourceSpectrumWithLineFreqParam::SpeedSourceSpectrumWithLineFreqParam(
    const SpeedSourceSpectrumWithLineFreqParam& other)
    : SpeedSourceParam(other), channel(other.channel), minimumPeakRms(other.minimumPeakRms),
      lineFreqSource(CloneSpeedSource(other.lineFreqSource.get())), lineFreqCoef(other.lineFreqCoef) {}

// The copy constructor clones the nested source too, so the copy owns its whole chain and shares
// nothing with this object.
std::unique_ptr<SpeedSourceParam> SpeedSourceSpectrumWithLineFreqParam::Clone() const {
    return std::make_unique<SpeedSourceSpectrumWithLineFreqParam>(*this);
}

// The nested block counts even without a source, since its 4-byte length is still written. With a
// value source inside, it takes 8 + 8 = 16 and the sum is 4 + 8 + 16 + 8 = 36.
uint32_t SpeedSourceSpectrumWithLineFreqParam::GetPayloadSize() const {
    return 4 + 8 + SpeedSourceFieldSize(lineFreqSource.get()) + 8;
}

// The nested source becomes a block of its own on the same stream, ahead of the coefficient. The
// enclosing length includes its bytes.
bool SpeedSourceSpectrumWithLineFreqParam::WritePayload(BlockWriter& writer) const {
    return writer.WriteField(channel) && writer.WriteField(minimumPeakRms) &&
           WriteSpeedSourceField(lineFreqSource.get(), *writer.stream) && writer.WriteField(lineFreqCoef);
}

bool SpeedSourceSpectrumWithLineFreqParam::ReadPayload(BlockReader& reader, int32_t depth) {
    if (!reader.ReadField(channel) || !reader.ReadField(minimumPeakRms))
        return false;
    // Dropped before the position check, so a block that ends here leaves no earlier nested source
    // behind.
    lineFreqSource.reset();
    const int64_t position = reader.stream->Tell();
    if (position < 0)
        return false;
    // A block may stop after minimumPeakRms and still count as complete.
    if (position >= reader.end)
        return true; // the coefficient keeps its value
    return ReadSpeedSourceField(lineFreqSource, reader, depth + 1) && reader.ReadField(lineFreqCoef);
}

void SpeedSourceSpectrumWithLineFreqParam::FromJson(const Json::Value& object) {
    ReadJsonInt(object, "channel", channel);
    ReadJsonDouble(object, "minimum_peak_rms", minimumPeakRms);
    const Json::Value& nested = object["line_freq_speed_source"];
    // Null or a missing member leaves the present nested source alone. The result of the nested
    // read is not passed on: an unknown type name leaves the nested source empty, and the other
    // members still load.
    if (!nested.isNull())
        ReadSpeedSourceJson(nested, lineFreqSource);
    ReadJsonDouble(object, "line_freq_coef", lineFreqCoef);
}

void SpeedSourceSpectrumWithLineFreqParam::ToJson(Json::Value& object) const {
    WriteJsonInt(object, "channel", channel);
    object["minimum_peak_rms"] = minimumPeakRms;
    // The non-const operator[] creates the member, so the key is present with null when there is
    // no nested source.
    WriteSpeedSourceJson(object["line_freq_speed_source"], lineFreqSource.get());
    object["line_freq_coef"] = lineFreqCoef;
}

bool SpeedSourceSpectrumWithLineFreqParam::Equals(const SpeedSourceParam& other) const {
    if (!SameClass(*this, other))
        return false;
    const auto& o = static_cast<const SpeedSourceSpectrumWithLineFreqParam&>(other);
    return channel == o.channel && DoublesEqual(minimumPeakRms, o.minimumPeakRms) &&
           SpeedSourcesEqual(lineFreqSource.get(), o.lineFreqSource.get()) &&
           DoublesEqual(lineFreqCoef, o.lineFreqCoef);
}

// ---- factory, block and JSON forms ----

std::unique_ptr<SpeedSourceParam> CreateSpeedSource(int32_t typeCode) {
    // The result is never null. An unknown code such as 42 gives the common source, whose GetType
    // is 0, so writing it again does not bring back the 42.
    switch (typeCode) {
    case SpeedSourceNoSpeed:
        return std::make_unique<SpeedSourceNoSpeedParam>();
    case SpeedSourceDc:
        return std::make_unique<SpeedSourceDcParam>();
    case SpeedSourceValue:
        return std::make_unique<SpeedSourceValueParam>();
    case SpeedSourceAcSignal:
        return std::make_unique<SpeedSourceAcSignalParam>();
    case SpeedSourceSpectrum:
        return std::make_unique<SpeedSourceSpectrumParam>();
    case SpeedSourceSpectrumWithLineFreq:
        return std::make_unique<SpeedSourceSpectrumWithLineFreqParam>();
    case SpeedSourceTacho:
        return std::make_unique<SpeedSourceTachoParam>();
    case SpeedSourceServer:
        return std::make_unique<SpeedSourceServerParam>();
    default:
        return std::make_unique<SpeedSourceCommonParam>();
    }
}

// A dc source takes 8 + 4 = 12 bytes; without a source only the length itself remains.
uint32_t SpeedSourceFieldSize(const SpeedSourceParam* source) {
    return source == nullptr ? 4 : 8 + source->GetPayloadSize();
}

bool WriteSpeedSourceField(const SpeedSourceParam* source, Stream& stream) {
    BlockWriter writer;
    if (source == nullptr) {
        // Begin is skipped because an empty block has no type or payload to frame; the writer
        // needs just its stream.
        writer.stream = &stream;
        return writer.WriteEmptyNestedBlock();
    }
    const int32_t type = source->GetType();
    return writer.Begin(stream, SpeedSourceFieldSize(source)) && writer.WriteField(type) &&
           source->WritePayload(writer) && writer.End();
}

bool ReadSpeedSourceField(std::unique_ptr<SpeedSourceParam>& source, BlockReader& enclosing, int32_t depth) {
    // Emptied first, so a call past the end of the enclosing block leaves no earlier source
    // behind.
    source.reset();
    return enclosing.ReadNestedRecord([&](Stream& s) {
        BlockReader reader;
        if (!reader.Begin(s))
            return false;
        // A length of 4 covers only itself, so no source was stored. Tested before the depth, so
        // an empty block may close a chain of the greatest permitted depth.
        if (reader.length == 4)
            return reader.End();
        // A record's own source has depth 1, so 64 levels pass and the 65th is refused. This
        // bounds the recursion that runs through ReadPayload and back into this function.
        if (depth > MaxRecordNesting) {
            s.error = StreamErrorBlockBroken;
            return false;
        }
        // A block too short to hold the type code holds the common source.
        int32_t type = SpeedSourceCommon;
        const int64_t position = s.Tell();
        if (position < 0)
            return false;
        // With a block length of 6 only 2 bytes follow the length, so type stays
        // SpeedSourceCommon.
        if (reader.end - position >= 4 && !reader.ReadField(type))
            return false;
        // Assigned before the payload is read, so after a failure source can hold a partly filled
        // object.
        source = CreateSpeedSource(type);
        return source->ReadPayload(reader, depth) && reader.End();
    });
}

bool SpeedSourcesEqual(const SpeedSourceParam* a, const SpeedSourceParam* b) {
    // With one pointer null, a == b holds only if both are, and Equals is not reached.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(*b);
}

std::unique_ptr<SpeedSourceParam> CloneSpeedSource(const SpeedSourceParam* source) {
    return source == nullptr ? nullptr : source->Clone();
}

const char* SpeedSourceTypeName(int32_t typeCode) {
    const auto& names = SpeedSourceKindNames();
    const auto it = names.find(typeCode);
    // The pointer leads into the name table or to a literal, so the caller must not free it.
    return it != names.end() ? it->second.c_str() : "???";
}

void WriteSpeedSourceJson(Json::Value& value, const SpeedSourceParam* source) {
    if (source == nullptr) {
        value = Json::Value(Json::nullValue);
        return;
    }
    // Replaces whatever value held. ToJson then adds its members beside "type", so no class may
    // use that name for a field.
    value = Json::Value(Json::objectValue);
    value["type"] = SpeedSourceTypeName(source->GetType());
    source->ToJson(value);
}

bool ReadSpeedSourceJson(const Json::Value& value, std::unique_ptr<SpeedSourceParam>& source) {
    // Tested before the reset: a value that is not an object leaves source as it was, while a
    // missing or unknown type leaves it empty.
    if (!value.isObject())
        return false;
    source.reset();
    const Json::Value& type = value["type"];
    if (!type.isString())
        return false;
    const std::string name = type.asString();
    for (const auto& [code, kindName] : SpeedSourceKindNames()) {
        if (name == kindName) {
            source = CreateSpeedSource(code);
            // Members absent from the object keep the class defaults. FromJson reports no errors,
            // so a known type is enough for true.
            source->FromJson(value);
            return true;
        }
    }
    return false;
}

} // namespace k220
