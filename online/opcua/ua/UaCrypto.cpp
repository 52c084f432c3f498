#include "online/opcua/ua/UaCrypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <mutex>

namespace ua {

namespace {

struct Generator {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool ok = false;
    std::mutex lock;
    Generator() {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        static const unsigned char personal[] = "orvex-ua-client";
        ok = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, personal, sizeof personal - 1) == 0;
    }
    ~Generator() {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

Generator& TheGenerator() {
    static Generator g;
    return g;
}

int Random(void*, unsigned char* out, size_t n) {
    Generator& g = TheGenerator();
    std::lock_guard<std::mutex> guard(g.lock);
    return g.ok ? mbedtls_ctr_drbg_random(&g.drbg, out, n) : -1;
}

} // namespace

QByteArray RandomBytes(int n) {
    QByteArray out(n, '\0');
    if (Random(nullptr, reinterpret_cast<unsigned char*>(out.data()), size_t(n)) != 0)
        qFatal("the random generator of the OPC UA client failed");
    return out;
}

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

} // namespace ua
