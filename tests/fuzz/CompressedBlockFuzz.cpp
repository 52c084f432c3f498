// Compressed blocks from outside: the length a header claims, the decoding, and a node read
// from a block. Any bytes also round-trip through a block of our own.
#include "core/CompressedBlock.h"
#include "core/XmlNode.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

class Node : public XML_Node {
public:
    Node() : XML_Node(QStringLiteral("Node")) {
        AddItem(QStringLiteral("text"), &text, 0, XmlStringToText, XmlTextToString);
        AddItem(QStringLiteral("n"), &n, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("bin"), bin, sizeof(bin), XmlBinaryToText, XmlTextToBinary);
    }
    QString text;
    int32_t n = 0;
    uint8_t bin[16] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t stored = 0;
    if (GetBlockUncompressedSize(data, size, stored)) {
        // A length given out is one a block of this size can hold, so it may be reserved.
        if (!BlockLengthFits(stored, size))
            fuzz::Fail("a length the block cannot hold was given out");
        std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t(stored) + 1]);
        if (!out)
            fuzz::Fail("no memory for a length the block can hold");
        uint32_t produced = stored;
        if (UncompressBlock(data, size, out.get(), produced) && produced > stored)
            fuzz::Fail("decoded more than the stored length");
        // Less room than the stored length is refused.
        if (stored > 0) {
            produced = stored - 1;
            if (UncompressBlock(data, size, out.get(), produced))
                fuzz::Fail("decoded into less room than the stored length");
        }
    }
    try {
        Node node;
        node.FromCompressedBlock(data, size);
    } catch (const XmlException&) {
    }

    // Our own block of the input reads back as the input.
    const uint32_t bound = CompressBlockBound(size);
    std::unique_ptr<uint8_t[]> block(new uint8_t[bound]);
    uint32_t blockSize = bound;
    if (!CompressBlock(data, size, block.get(), blockSize))
        fuzz::Fail("compressing failed");
    std::unique_ptr<uint8_t[]> back(new uint8_t[size + 1]);
    uint32_t produced = uint32_t(size);
    if (!GetBlockUncompressedSize(block.get(), blockSize, stored) || stored != size ||
        !UncompressBlock(block.get(), blockSize, back.get(), produced) || produced != size ||
        std::memcmp(back.get(), data, size) != 0)
        fuzz::Fail("a block of our own did not read back");
    return 0;
}
