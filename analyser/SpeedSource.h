#pragma once

#include "core/k220/BlockFrame.h"

#include <cfloat>
#include <cstdint>
#include <memory>

namespace Json {
class Value;
}

// Where a measurement's running speed comes from: a small polymorphic parameter object, stored
// inside the setup records as a speed-source block (length, type code, payload) and in JSON.
namespace k220 {

// Nested speed sources and chained sections are refused deeper than this (a crafted file must
// not exhaust the stack).
inline constexpr int32_t MaxRecordNesting = 64;

enum SpeedSourceType : int32_t {
    SpeedSourceCommon = 0,
    SpeedSourceNoSpeed = 1,
    SpeedSourceDc = 2,
    SpeedSourceValue = 3,
    SpeedSourceAcSignal = 4,
    SpeedSourceSpectrum = 5,
    SpeedSourceSpectrumWithLineFreq = 6,
    SpeedSourceTacho = 7,
    SpeedSourceServer = 8,
};

class SpeedSourceParam {
public:
    virtual ~SpeedSourceParam();
    virtual std::unique_ptr<SpeedSourceParam> Clone() const = 0;
    virtual int32_t GetType() const = 0;
    virtual uint32_t GetPayloadSize() const = 0;
    // The fields straight into the enclosing block.
    virtual bool WritePayload(BlockWriter& writer) const = 0;
    // Each field while the enclosing block has bytes; `depth` is the nesting level of this
    // source's block (1 for a source of a record).
    virtual bool ReadPayload(BlockReader& reader, int32_t depth) = 0;
    virtual void FromJson(const Json::Value& object) = 0;
    virtual void ToJson(Json::Value& object) const = 0;
    virtual bool Equals(const SpeedSourceParam& other) const = 0;
};

class SpeedSourceCommonParam : public SpeedSourceParam {
public:
    std::unique_ptr<SpeedSourceParam> Clone() const override;
    int32_t GetType() const override { return SpeedSourceCommon; }
    uint32_t GetPayloadSize() const override { return 0; }
    bool WritePayload(BlockWriter&) const override { return true; }
    bool ReadPayload(BlockReader&, int32_t) override { return true; }
    void FromJson(const Json::Value&) override {}
    void ToJson(Json::Value&) const override {}
    bool Equals(const SpeedSourceParam& other) const override;
};

class SpeedSourceNoSpeedParam : public SpeedSourceParam {
public:
    std::unique_ptr<SpeedSourceParam> Clone() const override;
    int32_t GetType() const override { return SpeedSourceNoSpeed; }
    uint32_t GetPayloadSize() const override { return 0; }
    bool WritePayload(BlockWriter&) const override { return true; }
    bool ReadPayload(BlockReader&, int32_t) override { return true; }
    void FromJson(const Json::Value&) override {}
    void ToJson(Json::Value&) const override {}
    bool Equals(const SpeedSourceParam& other) const override;
};

// The classes whose one field is an int32: dc and ac channels, tacho board, server id.
#define K220_INT_SPEED_SOURCE(ClassName, typeCode, member)                                                   \
    class ClassName : public SpeedSourceParam {                                                              \
    public:                                                                                                  \
        std::unique_ptr<SpeedSourceParam> Clone() const override;                                            \
        int32_t GetType() const override { return typeCode; }                                                \
        uint32_t GetPayloadSize() const override { return 4; }                                               \
        bool WritePayload(BlockWriter& writer) const override;                                               \
        bool ReadPayload(BlockReader& reader, int32_t depth) override;                                       \
        void FromJson(const Json::Value& object) override;                                                   \
        void ToJson(Json::Value& object) const override;                                                     \
        bool Equals(const SpeedSourceParam& other) const override;                                           \
                                                                                                             \
        int32_t member = 0;                                                                                  \
    };

K220_INT_SPEED_SOURCE(SpeedSourceDcParam, SpeedSourceDc, channel)
K220_INT_SPEED_SOURCE(SpeedSourceAcSignalParam, SpeedSourceAcSignal, channel)
K220_INT_SPEED_SOURCE(SpeedSourceTachoParam, SpeedSourceTacho, board)
K220_INT_SPEED_SOURCE(SpeedSourceServerParam, SpeedSourceServer, id)
#undef K220_INT_SPEED_SOURCE

class SpeedSourceValueParam : public SpeedSourceParam {
public:
    std::unique_ptr<SpeedSourceParam> Clone() const override;
    int32_t GetType() const override { return SpeedSourceValue; }
    uint32_t GetPayloadSize() const override { return 8; }
    bool WritePayload(BlockWriter& writer) const override;
    bool ReadPayload(BlockReader& reader, int32_t depth) override;
    void FromJson(const Json::Value& object) override;
    void ToJson(Json::Value& object) const override;
    bool Equals(const SpeedSourceParam& other) const override;

    double value = 0.0;
};

class SpeedSourceSpectrumParam : public SpeedSourceParam {
public:
    std::unique_ptr<SpeedSourceParam> Clone() const override;
    int32_t GetType() const override { return SpeedSourceSpectrum; }
    uint32_t GetPayloadSize() const override { return 28; }
    bool WritePayload(BlockWriter& writer) const override;
    bool ReadPayload(BlockReader& reader, int32_t depth) override;
    void FromJson(const Json::Value& object) override;
    void ToJson(Json::Value& object) const override;
    bool Equals(const SpeedSourceParam& other) const override;

    int32_t channel = 0;
    double minimumSpeed = 0.0;
    double maximumSpeed = DBL_MAX; // no upper limit
    double minimumPeakRms = 0.0;
};

class SpeedSourceSpectrumWithLineFreqParam : public SpeedSourceParam {
public:
    SpeedSourceSpectrumWithLineFreqParam() = default;
    SpeedSourceSpectrumWithLineFreqParam(const SpeedSourceSpectrumWithLineFreqParam& other);
    SpeedSourceSpectrumWithLineFreqParam& operator=(const SpeedSourceSpectrumWithLineFreqParam&) = delete;

    std::unique_ptr<SpeedSourceParam> Clone() const override;
    int32_t GetType() const override { return SpeedSourceSpectrumWithLineFreq; }
    // 24 without a nested source, else 28 + its payload.
    uint32_t GetPayloadSize() const override;
    bool WritePayload(BlockWriter& writer) const override;
    bool ReadPayload(BlockReader& reader, int32_t depth) override;
    void FromJson(const Json::Value& object) override;
    void ToJson(Json::Value& object) const override;
    bool Equals(const SpeedSourceParam& other) const override;

    int32_t channel = 0;
    double minimumPeakRms = 0.0;
    std::unique_ptr<SpeedSourceParam> lineFreqSource;
    double lineFreqCoef = 0.0;
};

// Codes 1 to 8 give their classes, any other code the common source.
std::unique_ptr<SpeedSourceParam> CreateSpeedSource(int32_t typeCode);

// The speed-source block: the value 4 without a source, else length 8 + payload, type, payload.
bool WriteSpeedSourceField(const SpeedSourceParam* source, Stream& stream);
uint32_t SpeedSourceFieldSize(const SpeedSourceParam* source);
// Replaces `source` by the block's source, or none: also when the enclosing block has ended.
bool ReadSpeedSourceField(std::unique_ptr<SpeedSourceParam>& source, BlockReader& enclosing,
                          int32_t depth = 1);
// Both absent, or both present and equal.
bool SpeedSourcesEqual(const SpeedSourceParam* a, const SpeedSourceParam* b);
std::unique_ptr<SpeedSourceParam> CloneSpeedSource(const SpeedSourceParam* source);

// The JSON name of a type code; "???" for a code without one.
const char* SpeedSourceTypeName(int32_t typeCode);
// null for no source, else an object with "type" and the class's members.
void WriteSpeedSourceJson(Json::Value& value, const SpeedSourceParam* source);
// The value must be an object with a known "type" (exact case); otherwise no source and false.
bool ReadSpeedSourceJson(const Json::Value& value, std::unique_ptr<SpeedSourceParam>& source);

} // namespace k220
