// The blob list layout: what the writer gives byte for byte, and a reader that refuses every
// list whose fields run past its bytes.
#include "core/BlobList.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(BlobList, WriterLayoutAndRoundTrip) {
    const std::vector<Bytes> blobs = {{1, 2, 3}, {}, {0xFF}};
    Bytes list = {9, 9};
    ASSERT_TRUE(WriteBlobList(blobs, list));
    EXPECT_EQ(list, (Bytes{3, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF}));
    std::vector<Bytes> back = {{7}};
    ASSERT_TRUE(ParseBlobList(list.data(), list.size(), back));
    EXPECT_EQ(back, blobs);
    // Bytes after the counted blobs are no fault.
    list.push_back(42);
    EXPECT_TRUE(ParseBlobList(list.data(), list.size(), back));
    EXPECT_EQ(back, blobs);

    ASSERT_TRUE(WriteBlobList(std::vector<Bytes>{}, list));
    EXPECT_EQ(list, (Bytes{0, 0, 0, 0}));
}

TEST(BlobList, ReaderRefusesWhatItsBytesCannotHold) {
    Bytes good;
    ASSERT_TRUE(WriteBlobList(std::vector<Bytes>{{1, 2, 3}, {4}}, good));
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        size_t count;
    };
    const std::vector<Case> cases = {
        {"three bytes", {1, 0, 0}, false, 0},
        {"count 0", {0, 0, 0, 0}, true, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 5}, true, 0},
        {"size past the end", {1, 0, 0, 0, 5, 0, 0, 0, 1, 2}, false, 0},
        {"negative size", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, false, 0},
        {"size field cut", {1, 0, 0, 0, 5, 0}, false, 0},
        // 2^31 - 1 blobs claimed by nine bytes: refused, nothing reserved from the count.
        {"count beyond the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 9}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> blobs = {{1}};
        EXPECT_EQ(ParseBlobList(c.bytes.data(), c.bytes.size(), blobs), c.ok) << c.what;
        EXPECT_EQ(blobs.size(), c.count) << c.what;
    }
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<Bytes> blobs;
        EXPECT_FALSE(ParseBlobList(good.data(), cut, blobs)) << cut;
        EXPECT_TRUE(blobs.empty()) << cut;
    }
    std::vector<Bytes> blobs = {{1}};
    EXPECT_FALSE(ParseBlobList(nullptr, 8, blobs));
    EXPECT_TRUE(blobs.empty());

    // The views point into the bytes themselves.
    std::vector<std::span<const uint8_t>> views;
    ASSERT_TRUE(ParseBlobListViews(good.data(), good.size(), views));
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].data(), good.data() + 8);
    EXPECT_EQ(views[1].size(), 1u);
}

} // namespace
