#include "app/accounts/PasswordHash.h"

#include "platform/RandomBytes.h"

#include <QStringList>

// This header of Mbed TLS 2.28 lacks the C++ linkage block of the others.
extern "C" {
#include <mbedtls/constant_time.h>
}
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/platform_util.h>

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");

QString HashText(uint32_t iterations, const QByteArray& salt, const QByteArray& key) {
    return kPrefix + u':' + QString::number(iterations) + u':' + QString::fromLatin1(salt.toBase64()) + u':' +
           QString::fromLatin1(key.toBase64());
}

// Base64 that decodes without error and is what the writer makes of those bytes.
bool DecodeBase64(const QString& text, QByteArray& bytes) {
    const QByteArray latin = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    bytes = decoded.decoded;
    return true;
}

} // namespace

bool DerivePbkdf2Sha256(const QByteArray& password, const QByteArray& salt, uint32_t iterations, int keySize,
                        QByteArray& key) {
    key.clear();
    if (keySize <= 0 || iterations == 0)
        return false;
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    if (!info)
        return false;
    mbedtls_md_context_t ctx;
    mbedtls_md_init(&ctx);
    QByteArray out(keySize, '\0');
    bool ok = mbedtls_md_setup(&ctx, info, 1) == 0 &&
              mbedtls_pkcs5_pbkdf2_hmac(
                  &ctx, reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()),
                  reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()), iterations,
                  uint32_t(keySize), reinterpret_cast<unsigned char*>(out.data())) == 0;
    mbedtls_md_free(&ctx);
    if (ok)
        key = out;
    mbedtls_platform_zeroize(out.data(), size_t(out.size()));
    return ok;
}

bool MakePasswordHash(const QString& password, QString& hashText) {
    hashText.clear();
    if (password.isEmpty())
        return true;
    QByteArray salt(kPasswordSaltSize, '\0');
    if (!platform::FillRandomBytes(reinterpret_cast<uint8_t*>(salt.data()), size_t(salt.size())))
        return false;
    QByteArray utf8 = password.toUtf8();
    QByteArray key;
    const bool ok = DerivePbkdf2Sha256(utf8, salt, kPasswordHashIterations, kPasswordKeySize, key);
    mbedtls_platform_zeroize(utf8.data(), size_t(utf8.size()));
    if (!ok)
        return false;
    hashText = HashText(kPasswordHashIterations, salt, key);
    return true;
}

bool PasswordMatchesHash(const QString& password, const QString& hashText) {
    if (hashText.isEmpty())
        return password.isEmpty();
    const QStringList parts = hashText.split(u':');
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool numeric = false;
    const uint32_t iterations = parts[1].toUInt(&numeric);
    QByteArray salt, stored;
    // A shorter key would match the start of the derived one.
    if (!numeric || iterations == 0 || !DecodeBase64(parts[2], salt) || !DecodeBase64(parts[3], stored) ||
        stored.size() != kPasswordKeySize)
        return false;
    QByteArray utf8 = password.toUtf8();
    QByteArray key;
    const bool derived = DerivePbkdf2Sha256(utf8, salt, iterations, kPasswordKeySize, key);
    mbedtls_platform_zeroize(utf8.data(), size_t(utf8.size()));
    return derived && key.size() == stored.size() &&
           mbedtls_ct_memcmp(key.constData(), stored.constData(), size_t(stored.size())) == 0;
}
