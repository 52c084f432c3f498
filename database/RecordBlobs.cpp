/*
 * Turns the two stored blobs of a recording into usable data: first the header, then the preview
 * floats, which can only be split with the channel setup that header holds. The decoder makes a
 * channel object for an enabled channel, deals the rows out in a fixed order and then calibrates
 * the analog values. Results are written through the caller's pointers, and a return of 0 means
 * failure.
 */
#include "database/RecordBlobs.h"

#include "analyser/project/RecordHeader.h"
#include "core/k220/Stream.h"

#include <algorithm>
#include <new>

namespace {

// Starts the extremes inverted, so that the first value passed to Widen sets both. Null means the
// values could not be allocated, and the caller then leaves the channel out.
std::unique_ptr<RecordPreviewChannel> MakeChannel(int32_t index, size_t floats, double interval,
                                                  const k220::PhysicalUnit& unit) {
    auto channel = std::make_unique<RecordPreviewChannel>();
    channel->channel = index;
    channel->values.reset(new (std::nothrow) float[std::max<size_t>(floats, 1)]);
    if (!channel->values)
        return nullptr;
    channel->interval = interval;
    channel->minimum = FLT_MAX;
    channel->maximum = -FLT_MAX;
    channel->unit = unit;
    return channel;
}

void Widen(RecordPreviewChannel& channel, float value) {
    channel.minimum = std::min(channel.minimum, value);
    channel.maximum = std::max(channel.maximum, value);
}

} // namespace

int ParseRecordHeaderBlob(const uint8_t* blob, int size, k220::RecordHeader* header) {
    if (!header)
        return 0;
    k220::StreamMem stream;
    // The stream only reads; the const is given back at Detach.
    if (size <= 0 || !stream.Attach(const_cast<uint8_t*>(blob), uint32_t(size)))
        return 0;
    uint32_t version = 0;
    if (!stream.Read(&version, 4) || version != k220::RecordHeaderVersion) {
        stream.Detach();
        return 0;
    }
    // The stream stands just behind the version word here, where the recorder header begins.
    // Detach comes before either result is returned, as the blob remains the caller's.
    const bool read = k220::ReadRecorderHeader(*header, stream);
    stream.Detach();
    return read ? 1 : 0;
}

int DecodeRecordPreview(const k220::RecordHeader* header, const float* floats, uint32_t size,
                        RecordPreview* preview) {
    if (!header || !floats || size == 0 || !preview)
        return 0;
    preview->Clear();
    const k220::RecordChannelSetup& setup = header->channelSetup;
    const k220::RecordAcquisition& acquisition = setup.acquisition;
    const uint32_t rowSize = k220::PreviewPointSize(setup);
    // A partial row would mean that blob and setup disagree, so nothing is decoded. With a row
    // size of 6, a size of 18 gives 3 rows and 20 is refused.
    if (rowSize == 0 || size % rowSize != 0)
        return 0;
    const uint32_t rows = size / rowSize;
    // Dividing by ten million gives seconds: a duration of 5000000 becomes 0.5.
    const double interval = double(k220::DataBlockDuration(setup)) / 10000000.0;

    // Only the first speed channel has a share in the rows.
    if (acquisition.speedChannelCount > 0 && acquisition.speedGroupEnabled != 0)
        if (auto c = MakeChannel(0, rows, interval, k220::UnitHz))
            preview->speed.push_back(std::move(c));
    const uint32_t analogCount = std::min<uint32_t>(acquisition.dcChannelCount, k220::RecordGroupChannels);
    for (uint32_t i = 0; i < analogCount; ++i)
        if (acquisition.dcEnabled[i] != 0)
            if (auto c = MakeChannel(int32_t(i), rows, interval, setup.dcChannels[i].unit))
                preview->analog.push_back(std::move(c));
    const uint32_t pairCount = std::min<uint32_t>(acquisition.dynamicChannelCount, k220::RecordGroupChannels);
    for (uint32_t i = 0; i < pairCount; ++i)
        if (acquisition.dynamicEnabled[i] != 0)
            if (auto c = MakeChannel(int32_t(i), size_t(rows) * 2, interval, setup.dynamicChannels[i].unit))
                preview->pair.push_back(std::move(c));

    // The rows hold at least the floats of the channels made, so j stays inside the blob.
    const float* row = floats;
    size_t j = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        for (auto& c : preview->speed) {
            c->values[r] = row[j++];
            ++c->count;
            Widen(*c, c->values[r]);
        }
        for (auto& c : preview->analog) {
            c->values[r] = row[j++];
            ++c->count;
            Widen(*c, c->values[r]);
        }
        // A pair takes two floats of the row but counts as one row: row 3 fills values 6 and 7.
        for (auto& c : preview->pair) {
            c->values[2 * size_t(r)] = row[j];
            c->values[2 * size_t(r) + 1] = row[j + 1];
            j += 2;
            ++c->count;
            Widen(*c, c->values[2 * size_t(r)]);
            Widen(*c, c->values[2 * size_t(r) + 1]);
        }
    }

    // The extremes gathered from raw values are discarded, since a negative gain would swap them.
    // With offset 1 and gain 2, a raw 5 becomes 2.
    for (auto& c : preview->analog) {
        if (c->channel >= k220::RecordGroupChannels)
            continue;
        const k220::DcChannelSetup& calibration = setup.dcChannels[c->channel];
        c->minimum = FLT_MAX;
        c->maximum = -FLT_MAX;
        for (int32_t r = 0; r < c->count; ++r) {
            c->values[r] = (c->values[r] - calibration.offset) / calibration.gain;
            Widen(*c, c->values[r]);
        }
    }
    return 1;
}
