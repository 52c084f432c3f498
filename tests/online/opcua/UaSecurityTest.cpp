/*
 * These tests check the key derivation and the symmetric protection of chunks without a server or
 * a network. The first compares PSha256 with known output; the second derives one key set, gives
 * it to a sending and a receiving SymmetricCipher, and passes chunks through Protect and Check,
 * both signed only and signed with encryption.
 */
#include "online/opcua/ua/UaSecurity.h"

#include <gtest/gtest.h>

using namespace ua;

// The published test vector of the TLS 1.2 PRF with SHA-256.
TEST(UaSecurity, PSha256MatchesTheTlsVector) {
    const QByteArray secret = QByteArray::fromHex("9b63232436de25e783fae7d5b7c17e88");
    const QByteArray seed =
        QByteArray("test label") + QByteArray::fromHex("a0ba9f936cda311827a6f796ffd5198c");
    const QByteArray expected = QByteArray::fromHex(
        "e3f229ba727be17b8d122620557cd453c2aab21d07c3d495329b52d4e61edb5a6b301791e90d35c9c9a46b4e14baf9af0fa0"
        "22f7077def17"
        "abfd3797c0564bab4fbc91666e9def9b97fce34f796789baa48082d122ee42c5a72e5a5110fff70187347b66");
    // 100 bytes are more than three SHA-256 outputs of 32, so the chaining from block to block and
    // the cut within the fourth are covered too.
    EXPECT_EQ(PSha256(secret, seed, 100).toHex(), expected.toHex());
}

// Chunks of every body size around the block size: protected and checked back, and refused
// with any byte changed.
TEST(UaSecurity, SymmetricChunksRoundTripAndRefuseTampering) {
    const SymmetricKeys keys = SymmetricKeys::Derive(QByteArray(32, '\x11'), QByteArray(32, '\x22'));
    EXPECT_EQ(keys.signingKey.size(), 32);
    EXPECT_EQ(keys.encryptingKey.size(), 32);
    EXPECT_EQ(keys.iv.size(), 16);
    // Both ciphers serve all 80 chunks, so neither an earlier chunk nor a refused one may leave
    // state behind that spoils the next.
    SymmetricCipher sender(keys), receiver(keys);
    for (const bool encrypt : {false, true}) {
        for (int bodySize = 0; bodySize < 40; ++bodySize) {
            SCOPED_TRACE(testing::Message() << "encrypt " << encrypt << " body " << bodySize);
            // The lengths are given because the literals contain zero bytes, at which a plain C
            // string would end. Bytes 4 to 7 are the size, left zero for Protect to fill in.
            QByteArray chunk("MSGF\0\0\0\0\x01\0\0\0\x02\0\0\0", 16);
            chunk.append(QByteArray("\x05\0\0\0\x06\0\0\0", 8));
            QByteArray body;
            for (int i = 0; i < bodySize; ++i)
                body.append(char(i * 7));
            chunk.append(body);
            QByteArray sent = chunk;
            sender.Protect(sent, 16, encrypt);
            uint32_t size = 0;
            std::memcpy(&size, sent.constData() + 4, 4);
            EXPECT_EQ(size, uint32_t(sent.size()));
            if (encrypt) {
                // The first 16 bytes stay in the clear; what follows must fill whole cipher
                // blocks. The 8 bytes after the header must no longer be readable.
                EXPECT_EQ((sent.size() - 16) % 16, 0);
                EXPECT_FALSE(sent.contains(QByteArray("\x05\0\0\0\x06\0\0\0", 8)));
            }
            QByteArray received = sent;
            size_t end = 0;
            ASSERT_TRUE(receiver.Check(received, 16, encrypt, end));
            // The body starts at 16 + 8 = 24, and end is the offset just past it, with padding and
            // signature left out. For a body of 5 bytes end is 29.
            EXPECT_EQ(received.mid(24, qsizetype(end) - 24), body);
            // One byte each from the start of the clear header, its last field, the part that
            // encryption covers, and the very end of the chunk.
            for (const qsizetype at : {qsizetype(0), qsizetype(12), qsizetype(20), sent.size() - 1}) {
                QByteArray tampered = sent;
                tampered[at] = char(tampered[at] ^ 0x01);
                size_t ignored = 0;
                EXPECT_FALSE(receiver.Check(tampered, 16, encrypt, ignored)) << "byte " << at;
            }
        }
    }
}
