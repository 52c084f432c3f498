/*
 * Gives the client its random bytes and its RSA operations on top of mbedtls: OAEP encryption and
 * decryption, SHA-256 signatures and key sizes. Keys and certificates come in as DER and are
 * parsed anew in every call, so a padding mode set on a key ends with that call. The only state
 * kept between calls is one seeded generator, which also feeds the OAEP padding and the private
 * key operations through Random. The RSA functions report failure by their result, while
 * RandomBytes ends the process.
 */
#include "online/opcua/ua/UaCrypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <mbedtls/sha256.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <mutex>

namespace ua {

namespace {

// Holds the entropy source together with the generator seeded from it. The lock exists because a
// draw changes the drbg state, and callers may be on different threads.
struct Generator {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool ok = false;
    std::mutex lock;
    Generator() {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        static const unsigned char personal[] = "orvex-ua-client";
        // The seed text is 15 bytes, as the terminating zero is left out. A failed seeding leaves
        // ok false, and it is not tried again.
        ok = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, personal, sizeof personal - 1) == 0;
    }
    ~Generator() {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

Generator& TheGenerator() {
    // Built on the first use; the language makes this initialisation safe against concurrent first
    // callers.
    static Generator g;
    return g;
}

// Has the signature mbedtls expects of a random callback, where non-zero means failure. The
// context argument is ignored because the generator is shared.
int Random(void*, unsigned char* out, size_t n) {
    Generator& g = TheGenerator();
    std::lock_guard<std::mutex> guard(g.lock);
    return g.ok ? mbedtls_ctr_drbg_random(&g.drbg, out, n) : -1;
}

} // namespace

QByteArray RandomBytes(int n) {
    QByteArray out(n, '\0');
    // mbedtls refuses a single request above MBEDTLS_CTR_DRBG_MAX_REQUEST, so a larger n also ends
    // in qFatal.
    if (Random(nullptr, reinterpret_cast<unsigned char*>(out.data()), size_t(n)) != 0)
        qFatal("the random generator of the OPC UA client failed");
    return out;
}

// Splits plain into blocks that are encrypted separately and joined. Empty input gives true and an
// empty cipher. After false, cipher may already hold earlier blocks and must not be used.
bool RsaOaepEncrypt(const QByteArray& certificateDer, const QByteArray& plain, QByteArray& cipher) {
    cipher.clear();
    mbedtls_x509_crt crt;
    mbedtls_x509_crt_init(&crt);
    bool ok =
        mbedtls_x509_crt_parse_der(&crt, reinterpret_cast<const unsigned char*>(certificateDer.constData()),
                                   size_t(certificateDer.size())) == 0 &&
        mbedtls_pk_get_type(&crt.pk) == MBEDTLS_PK_RSA;
    if (ok) {
        mbedtls_rsa_context* rsa = mbedtls_pk_rsa(crt.pk);
        mbedtls_rsa_set_padding(rsa, MBEDTLS_RSA_PKCS_V21, MBEDTLS_MD_SHA1);
        const size_t keySize = mbedtls_rsa_get_len(rsa);
        // OAEP with SHA-1 costs two 20-byte hashes and 2 bytes per block. A 256-byte key thus
        // takes 214 bytes at a time: 300 bytes become blocks of 214 and 86, giving 512 bytes of
        // cipher.
        const size_t block = keySize - 42;
        QByteArray out(qsizetype(keySize), '\0');
        for (qsizetype at = 0; ok && at < plain.size(); at += qsizetype(block)) {
            const size_t n = std::min(block, size_t(plain.size() - at));
            ok =
                mbedtls_rsa_rsaes_oaep_encrypt(rsa, Random, nullptr, MBEDTLS_RSA_PUBLIC, nullptr, 0, n,
                                               reinterpret_cast<const unsigned char*>(plain.constData() + at),
                                               reinterpret_cast<unsigned char*>(out.data())) == 0;
            if (ok)
                cipher.append(out);
        }
    }
    mbedtls_x509_crt_free(&crt);
    return ok;
}

namespace {

const unsigned char* U(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// A parsed key that frees itself.
struct Pk {
    mbedtls_pk_context pk;
    mbedtls_x509_crt crt;
    // Points into this same object, at pk or at crt.pk, so a Pk must not be copied. Null until
    // Certificate or Private has succeeded.
    mbedtls_pk_context* key = nullptr;
    Pk() {
        // Both contexts are initialised although a caller loads just one, since the destructor
        // frees both.
        mbedtls_pk_init(&pk);
        mbedtls_x509_crt_init(&crt);
    }
    ~Pk() {
        mbedtls_pk_free(&pk);
        mbedtls_x509_crt_free(&crt);
    }
    bool Certificate(const QByteArray& der) {
        if (mbedtls_x509_crt_parse_der(&crt, U(der), size_t(der.size())) != 0 ||
            mbedtls_pk_get_type(&crt.pk) != MBEDTLS_PK_RSA)
            return false;
        key = &crt.pk;
        return true;
    }
    bool Private(const QByteArray& der) {
        // No password is passed, so an encrypted key fails to parse.
        if (mbedtls_pk_parse_key(&pk, U(der), size_t(der.size()), nullptr, 0) != 0 ||
            mbedtls_pk_get_type(&pk) != MBEDTLS_PK_RSA)
            return false;
        key = &pk;
        return true;
    }
};

} // namespace

// The modulus length in bytes, 256 for a 2048-bit key; 0 means the certificate did not parse or
// its key is not RSA.
int CertificateKeyBytes(const QByteArray& certificateDer) {
    Pk k;
    return k.Certificate(certificateDer) ? int(mbedtls_pk_get_len(k.key)) : 0;
}

int PrivateKeyBytes(const QByteArray& keyDer) {
    Pk k;
    return k.Private(keyDer) ? int(mbedtls_pk_get_len(k.key)) : 0;
}

// Signs the SHA-256 hash of data with PKCS #1 v1.5 padding. signature is assigned only on success
// and otherwise keeps its old content.
bool RsaSignSha256(const QByteArray& keyDer, const QByteArray& data, QByteArray& signature) {
    Pk k;
    if (!k.Private(keyDer))
        return false;
    unsigned char hash[32];
    // The last argument 0 selects SHA-256; 1 would select SHA-224.
    mbedtls_sha256_ret(U(data), size_t(data.size()), hash, 0);
    QByteArray out(int(mbedtls_pk_get_len(k.key)), '\0');
    size_t n = 0;
    mbedtls_rsa_set_padding(mbedtls_pk_rsa(*k.key), MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE);
    if (mbedtls_pk_sign(k.key, MBEDTLS_MD_SHA256, hash, 32, reinterpret_cast<unsigned char*>(out.data()), &n,
                        Random, nullptr) != 0)
        return false;
    out.truncate(int(n));
    signature = out;
    return true;
}

bool RsaVerifySha256(const QByteArray& certificateDer, const QByteArray& data, const QByteArray& signature) {
    Pk k;
    if (!k.Certificate(certificateDer))
        return false;
    unsigned char hash[32];
    mbedtls_sha256_ret(U(data), size_t(data.size()), hash, 0);
    // Must be the padding that RsaSignSha256 sets, or its signatures would not verify.
    mbedtls_rsa_set_padding(mbedtls_pk_rsa(*k.key), MBEDTLS_RSA_PKCS_V15, MBEDTLS_MD_NONE);
    return mbedtls_pk_verify(k.key, MBEDTLS_MD_SHA256, hash, 32, U(signature), size_t(signature.size())) == 0;
}

bool RsaOaepDecrypt(const QByteArray& keyDer, const QByteArray& cipher, QByteArray& plain) {
    plain.clear();
    Pk k;
    if (!k.Private(keyDer))
        return false;
    mbedtls_rsa_context* rsa = mbedtls_pk_rsa(*k.key);
    mbedtls_rsa_set_padding(rsa, MBEDTLS_RSA_PKCS_V21, MBEDTLS_MD_SHA1);
    const size_t block = mbedtls_rsa_get_len(rsa);
    // The cipher must be whole blocks: with a 256-byte key, 512 bytes are two blocks and 300 bytes
    // are refused. Empty input passes and gives an empty plain.
    if (block == 0 || size_t(cipher.size()) % block != 0)
        return false;
    QByteArray out(int(block), '\0');
    for (qsizetype at = 0; at < cipher.size(); at += qsizetype(block)) {
        size_t n = 0;
        if (mbedtls_rsa_rsaes_oaep_decrypt(rsa, Random, nullptr, MBEDTLS_RSA_PRIVATE, nullptr, 0, &n,
                                           U(cipher) + at, reinterpret_cast<unsigned char*>(out.data()),
                                           block) != 0)
            return false;
        // A block yields n bytes, usually fewer than the key length, so only those are taken from
        // out. If a later block fails, the earlier ones remain in plain, which counts only when
        // the result is true.
        plain.append(out.constData(), qsizetype(n));
    }
    return true;
}

} // namespace ua
