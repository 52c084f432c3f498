#include "core/BlobList.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

bool ParseBlobListViews(const uint8_t* bytes, size_t size, std::vector<std::span<const uint8_t>>& blobs) {
    blobs.clear();
    if (!bytes || size < 4)
        return false;
    const int32_t count = int32_t(ReadLe32(bytes));
    size_t pos = 4;
    try {
        // No room is reserved from the count: a list can claim more blobs than it holds.
        for (int32_t i = 0; i < count; ++i) {
            if (size - pos < 4)
                return blobs.clear(), false;
            const int32_t length = int32_t(ReadLe32(bytes + pos));
            pos += 4;
            if (length < 0 || size_t(length) > size - pos)
                return blobs.clear(), false;
            blobs.emplace_back(bytes + pos, size_t(length));
            pos += size_t(length);
        }
    } catch (const std::bad_alloc&) {
        blobs.clear();
        return false;
    }
    return true;
}

bool ParseBlobList(const uint8_t* bytes, size_t size, std::vector<std::vector<uint8_t>>& blobs) {
    blobs.clear();
    std::vector<std::span<const uint8_t>> views;
    if (!ParseBlobListViews(bytes, size, views))
        return false;
    try {
        blobs.reserve(views.size());
        for (const auto& view : views)
            blobs.emplace_back(view.begin(), view.end());
    } catch (const std::bad_alloc&) {
        blobs.clear();
        return false;
    }
    return true;
}

bool WriteBlobList(std::span<const std::span<const uint8_t>> blobs, std::vector<uint8_t>& out) {
    out.clear();
    constexpr size_t kMaxField = size_t(std::numeric_limits<int32_t>::max());
    if (blobs.size() > kMaxField)
        return false;
    size_t total = 4;
    for (const auto& blob : blobs) {
        if (blob.size() > kMaxField || total > SIZE_MAX - 4 - blob.size())
            return false;
        total += 4 + blob.size();
    }
    try {
        out.resize(total);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    uint8_t* p = out.data();
    WriteLe32(p, uint32_t(blobs.size()));
    p += 4;
    for (const auto& blob : blobs) {
        WriteLe32(p, uint32_t(blob.size()));
        p += 4;
        if (!blob.empty())
            std::memcpy(p, blob.data(), blob.size());
        p += blob.size();
    }
    return true;
}

bool WriteBlobList(const std::vector<std::vector<uint8_t>>& blobs, std::vector<uint8_t>& out) {
    std::vector<std::span<const uint8_t>> views;
    try {
        views.reserve(blobs.size());
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    for (const auto& blob : blobs)
        views.emplace_back(blob.data(), blob.size());
    return WriteBlobList(views, out);
}
