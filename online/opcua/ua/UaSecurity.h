#pragma once

#include "online/opcua/ua/UaTypes.h"

#include <QByteArray>

#include <memory>

// The symmetric part of the Basic256Sha256 policy: keys derived with P_SHA256 from the two
// nonces, HMAC-SHA256 signatures and AES-256-CBC with the padding of the binary mapping.
namespace ua {

inline constexpr int kSymmetricSignatureSize = 32;
inline constexpr int kSymmetricBlockSize = 16;

// P_SHA256 of TLS: length bytes from secret and seed.
QByteArray PSha256(const QByteArray& secret, const QByteArray& seed, int length);

struct SymmetricKeys {
    QByteArray signingKey, encryptingKey, iv;
    // The keys of one direction: secret the other side's nonce, seed this side's.
    static SymmetricKeys Derive(const QByteArray& secret, const QByteArray& seed);
};

// Protects and checks the chunks of one direction with one set of keys.
class SymmetricCipher {
public:
    explicit SymmetricCipher(const SymmetricKeys& keys);
    ~SymmetricCipher();
    SymmetricCipher(const SymmetricCipher&) = delete;
    SymmetricCipher& operator=(const SymmetricCipher&) = delete;

    // The largest body a chunk of chunkSize bytes carries after a header of headerSize bytes
    // (message header and token id) and the 8-byte sequence header.
    static size_t MaxBody(size_t chunkSize, size_t headerSize, bool encrypt);

    // chunk holds the header, the token, the sequence header and the body; securedFrom is
    // where the sequence header begins. Appends the padding (when encrypting) and the
    // signature, sets the size in the header and encrypts from securedFrom.
    void Protect(QByteArray& chunk, size_t securedFrom, bool encrypt);
    // The reverse on a received chunk: decrypts, checks the signature and the padding; the
    // plain sequence header and body end at bodyEnd. False when any check fails.
    bool Check(QByteArray& chunk, size_t securedFrom, bool encrypt, size_t& bodyEnd);

private:
    struct Contexts;
    std::unique_ptr<Contexts> m_c;
    QByteArray m_iv;
};

} // namespace ua
