/*
 * Turns the secret and seed of one direction into a signing key, an encrypting key and an IV, then
 * uses them to secure outgoing chunks and open incoming ones. The constructor sets the keys once,
 * and later calls reuse the same contexts. Protect pads, sets the size, signs and encrypts in that
 * order; Check undoes it from the far end. Both rewrite the caller's chunk in place and share one
 * HMAC context, so an object must not serve two threads at once.
 */
#include "online/opcua/ua/UaSecurity.h"

#include <mbedtls/aes.h>
#include <mbedtls/md.h>

#include <cstring>

namespace ua {

namespace {

const mbedtls_md_info_t* Sha256() {
    return mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
}

using u8 = unsigned char;
const u8* U(const QByteArray& b) {
    return reinterpret_cast<const u8*>(b.constData());
}
// The non-const data() detaches a shared QByteArray first, so writing through this pointer leaves
// other copies of the bytes unchanged.
u8* U(QByteArray& b) {
    return reinterpret_cast<u8*>(b.data());
}

} // namespace

// Each round replaces a with HMAC(secret, a) and outputs HMAC(secret, a + seed), so a only chains
// the rounds and is never output itself. For 80 bytes the loop runs three times, makes 96 and
// drops the last 16.
QByteArray PSha256(const QByteArray& secret, const QByteArray& seed, int length) {
    QByteArray out;
    QByteArray a = seed;
    u8 mac[32];
    while (out.size() < length) {
        mbedtls_md_hmac(Sha256(), U(secret), size_t(secret.size()), U(a), size_t(a.size()), mac);
        a = QByteArray(reinterpret_cast<const char*>(mac), 32);
        const QByteArray block = a + seed;
        mbedtls_md_hmac(Sha256(), U(secret), size_t(secret.size()), U(block), size_t(block.size()), mac);
        out.append(reinterpret_cast<const char*>(mac), 32);
    }
    out.truncate(length);
    return out;
}

// Both sides must cut the 80 bytes alike: 0 to 31 sign, 32 to 63 encrypt and 64 to 79 are the IV.
SymmetricKeys SymmetricKeys::Derive(const QByteArray& secret, const QByteArray& seed) {
    const QByteArray all = PSha256(secret, seed, 32 + 32 + 16);
    return SymmetricKeys{all.left(32), all.mid(32, 32), all.mid(64, 16)};
}

// Defined here so that the header needs no Mbed TLS includes; the destructor therefore has to stay
// in this file, where the type is complete.
struct SymmetricCipher::Contexts {
    mbedtls_aes_context encrypt;
    mbedtls_aes_context decrypt;
    mbedtls_md_context_t hmac;
};

SymmetricCipher::SymmetricCipher(const SymmetricKeys& keys)
    : m_c(std::make_unique<Contexts>()), m_iv(keys.iv) {
    mbedtls_aes_init(&m_c->encrypt);
    mbedtls_aes_init(&m_c->decrypt);
    // AES needs separate key schedules for the two directions. The 256 is in bits, so
    // encryptingKey must hold 32 bytes.
    mbedtls_aes_setkey_enc(&m_c->encrypt, U(keys.encryptingKey), 256);
    mbedtls_aes_setkey_dec(&m_c->decrypt, U(keys.encryptingKey), 256);
    mbedtls_md_init(&m_c->hmac);
    // The final 1 asks for HMAC support, without which the keyed calls fail.
    mbedtls_md_setup(&m_c->hmac, Sha256(), 1);
    mbedtls_md_hmac_starts(&m_c->hmac, U(keys.signingKey), size_t(keys.signingKey.size()));
}

SymmetricCipher::~SymmetricCipher() {
    mbedtls_aes_free(&m_c->encrypt);
    mbedtls_aes_free(&m_c->decrypt);
    mbedtls_md_free(&m_c->hmac);
}

size_t SymmetricCipher::MaxBody(size_t chunkSize, size_t headerSize, bool encrypt) {
    if (!encrypt)
        return chunkSize - headerSize - 8 - kSymmetricSignatureSize;
    // Only whole AES blocks fit. With a chunk of 65535 and a header of 16, 65519 rounds down to
    // 65504; less 8, 32 and 1 for the padding size byte, 65463 bytes of body remain.
    const size_t secured = (chunkSize - headerSize) / kSymmetricBlockSize * kSymmetricBlockSize;
    return secured - 8 - kSymmetricSignatureSize - 1;
}

void SymmetricCipher::Protect(QByteArray& chunk, size_t securedFrom, bool encrypt) {
    if (encrypt) {
        // The 1 is the padding size byte, which is present even when no padding follows it. With
        // securedFrom 16 and a chunk of 44 bytes, plain is 61 and padding 3, so four bytes of
        // value 3 are added and the secured part becomes 28 + 4 + 32 = 64.
        const size_t plain = size_t(chunk.size()) - securedFrom + 1 + kSymmetricSignatureSize;
        const size_t padding = (kSymmetricBlockSize - plain % kSymmetricBlockSize) % kSymmetricBlockSize;
        chunk.append(qsizetype(padding + 1), char(padding));
    }
    // The size counts the signature still to come and must be written before the HMAC runs,
    // because the signature covers the header too.
    const uint32_t size = uint32_t(chunk.size() + kSymmetricSignatureSize);
    std::memcpy(chunk.data() + 4, &size, 4);
    u8 mac[32];
    mbedtls_md_hmac_reset(&m_c->hmac);
    mbedtls_md_hmac_update(&m_c->hmac, U(chunk), size_t(chunk.size()));
    mbedtls_md_hmac_finish(&m_c->hmac, mac);
    chunk.append(reinterpret_cast<const char*>(mac), 32);
    if (encrypt) {
        u8 iv[16];
        // CBC calls overwrite the IV they are given, so a copy is used and every chunk starts from
        // the derived one.
        std::memcpy(iv, m_iv.constData(), 16);
        u8* p = U(chunk) + securedFrom;
        mbedtls_aes_crypt_cbc(&m_c->encrypt, MBEDTLS_AES_ENCRYPT, size_t(chunk.size()) - securedFrom, iv, p,
                              p);
    }
}

// When encrypting, chunk is left decrypted even if a later check fails, and bodyEnd has meaning
// only after true.
bool SymmetricCipher::Check(QByteArray& chunk, size_t securedFrom, bool encrypt, size_t& bodyEnd) {
    const size_t total = size_t(chunk.size());
    // This minimum also keeps the unsigned subtraction of the signature size below from wrapping.
    if (total < securedFrom + 8 + kSymmetricSignatureSize)
        return false;
    if (encrypt) {
        if ((total - securedFrom) % kSymmetricBlockSize != 0)
            return false;
        u8 iv[16];
        std::memcpy(iv, m_iv.constData(), 16);
        u8* p = U(chunk) + securedFrom;
        mbedtls_aes_crypt_cbc(&m_c->decrypt, MBEDTLS_AES_DECRYPT, total - securedFrom, iv, p, p);
    }
    const size_t signedEnd = total - kSymmetricSignatureSize;
    u8 mac[32];
    mbedtls_md_hmac_reset(&m_c->hmac);
    mbedtls_md_hmac_update(&m_c->hmac, U(chunk), signedEnd);
    mbedtls_md_hmac_finish(&m_c->hmac, mac);
    // Compared in constant time.
    u8 diff = 0;
    for (int i = 0; i < kSymmetricSignatureSize; ++i)
        diff |= u8(mac[i] ^ u8(chunk[qsizetype(signedEnd) + i]));
    if (diff != 0)
        return false;
    bodyEnd = signedEnd;
    if (encrypt) {
        const size_t padding = u8(chunk[qsizetype(signedEnd) - 1]);
        // Keeps the padding from reaching back into the sequence header, and the loop below from
        // reading before it.
        if (signedEnd < securedFrom + 8 + padding + 1)
            return false;
        for (size_t i = 0; i <= padding; ++i)
            if (u8(chunk[qsizetype(signedEnd - 1 - i)]) != padding)
                return false;
        // For a chunk of 80 bytes, signedEnd is 48; a padding byte of 3 removes four bytes and the
        // body ends at 44.
        bodyEnd = signedEnd - padding - 1;
    }
    return true;
}

} // namespace ua
