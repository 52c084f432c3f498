/*
 * Checks a file against a detached signature and a PEM file that may hold several public keys.
 * VerifyUpdateSignature reads keys and signature, hashes the file once with HashFile, then tries
 * that hash with one key block after another through VerifiesWith until one matches. A failure to
 * open, read, hash or parse ends as false, the same result as a signature that doesn't match.
 */
#include "app/update/UpdateSignature.h"

#include "core/FileUtils.h"

#include <QFile>

#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/sha256.h>

#include <array>

namespace {

bool HashFile(const QString& path, std::array<unsigned char, 32>& hash) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    mbedtls_sha256_context context;
    mbedtls_sha256_init(&context);
    // The 0 selects SHA-256; a 1 would select SHA-224.
    bool ok = mbedtls_sha256_starts_ret(&context, 0) == 0;
    // Reading in blocks of 1 MiB keeps memory use independent of the file's size.
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (ok && !file.atEnd()) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            ok = false;
        else
            ok =
                mbedtls_sha256_update_ret(&context, reinterpret_cast<const unsigned char*>(block.constData()),
                                          static_cast<size_t>(n)) == 0;
    }
    // The digest is completed only if each read and update succeeded; the context is freed either
    // way.
    ok = ok && mbedtls_sha256_finish_ret(&context, hash.data()) == 0;
    mbedtls_sha256_free(&context);
    return ok;
}

bool VerifiesWith(const QByteArray& pemKey, const std::array<unsigned char, 32>& hash,
                  const QByteArray& signature) {
    mbedtls_pk_context key;
    // Initialised before parsing, so the free below is valid even when the parse fails.
    mbedtls_pk_init(&key);
    // The parser wants the PEM text with its terminator counted.
    QByteArray text = pemKey;
    text.append('\0');
    bool ok = mbedtls_pk_parse_public_key(&key, reinterpret_cast<const unsigned char*>(text.constData()),
                                          static_cast<size_t>(text.size())) == 0;
    // The && keeps a key that failed to parse from reaching the verification.
    ok = ok && mbedtls_pk_verify(&key, MBEDTLS_MD_SHA256, hash.data(), hash.size(),
                                 reinterpret_cast<const unsigned char*>(signature.constData()),
                                 static_cast<size_t>(signature.size())) == 0;
    mbedtls_pk_free(&key);
    return ok;
}

QString g_keysPath;

} // namespace

QString GetUpdateKeysPath() {
    return g_keysPath.isEmpty() ? GetModuleFolder() + QStringLiteral("update_pub.pem") : g_keysPath;
}

void SetUpdateKeysPath(const QString& path) {
    g_keysPath = path;
}

bool VerifyUpdateSignature(const QString& filePath, const QString& signaturePath, const QString& keysPath) {
    QFile keysFile(keysPath);
    QFile signatureFile(signaturePath);
    if (!keysFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray keys = keysFile.readAll();
    // At most 16384 bytes are read; anything beyond them is ignored.
    const QByteArray signature = signatureFile.read(16384);
    std::array<unsigned char, 32> hash{};
    if (signature.isEmpty() || !HashFile(filePath, hash))
        return false;
    // Every public key block of the file is one accepted signer.
    static const QByteArray kBegin = "-----BEGIN PUBLIC KEY-----";
    static const QByteArray kEnd = "-----END PUBLIC KEY-----";
    // Searching on from begin + 1 finds the next block. A key that doesn't parse or match only
    // moves the loop on, while a block without an end marker stops it.
    for (qsizetype begin = keys.indexOf(kBegin); begin >= 0; begin = keys.indexOf(kBegin, begin + 1)) {
        const qsizetype end = keys.indexOf(kEnd, begin);
        if (end < 0)
            break;
        // The length includes the end marker: with begin 0 and end 400, the 24 characters of the
        // marker make it 424.
        if (VerifiesWith(keys.mid(begin, end + kEnd.size() - begin) + '\n', hash, signature))
            return true;
    }
    return false;
}
