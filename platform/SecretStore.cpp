#include "platform/SecretStore.h"

#include "platform/FdIo.h"
#include "platform/RandomBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mbedtls/gcm.h>
#include <mbedtls/platform_util.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Exactly kKeySize bytes from an existing key file; ENOENT tells a missing file.
bool ReadKeyFile(const QByteArray& path, std::array<uint8_t, 32>& key, int& error) {
    error = 0;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == off_t(kKeySize);
    size_t done = 0;
    while (ok && done < kKeySize) {
        const ssize_t n = read(fd, key.data() + done, kKeySize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    close(fd);
    if (!ok)
        error = EINVAL;
    return ok;
}

// A new key in a temporary file of mode 0600, linked in under the key file's name, so that
// two programs making it at once both end up with the one that got there first.
bool CreateKeyFile(const QByteArray& path) {
    QByteArray pattern = path + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    std::array<uint8_t, kKeySize> key{};
    bool ok = fchmod(fd, 0600) == 0 && platform::FillRandomBytes(key.data(), key.size()) &&
              platform::WriteFully(fd, QByteArrayView(key.data(), qsizetype(key.size()))) && fsync(fd) == 0;
    mbedtls_platform_zeroize(key.data(), key.size());
    close(fd);
    if (ok && link(pattern.constData(), path.constData()) != 0 && errno != EEXIST)
        ok = false;
    unlink(pattern.constData());
    return ok;
}

} // namespace

SecretStore::SecretStore(QString keyFilePath) : m_KeyFilePath(std::move(keyFilePath)) {}

QString SecretStore::Mark() {
    return QStringLiteral("$OVXS1$");
}

bool SecretStore::IsProtected(const QString& stored) {
    return stored.startsWith(Mark());
}

bool SecretStore::LoadKey() {
    if (m_bHaveKey)
        return true;
    const QByteArray path = QFile::encodeName(m_KeyFilePath);
    int error = 0;
    if (!ReadKeyFile(path, m_Key, error)) {
        if (error != ENOENT)
            return false;
        QDir().mkpath(QFileInfo(m_KeyFilePath).absolutePath());
        if (!CreateKeyFile(path) || !ReadKeyFile(path, m_Key, error))
            return false;
    }
    m_bHaveKey = true;
    return true;
}

bool SecretStore::Protect(const QString& clear, QString& stored) {
    stored.clear();
    if (clear.isEmpty())
        return true;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!LoadKey())
        return false;
    const QByteArray plain = clear.toUtf8();
    std::vector<uint8_t> out(kNonceSize + size_t(plain.size()) + kTagSize);
    uint8_t* nonce = out.data();
    uint8_t* cipher = nonce + kNonceSize;
    uint8_t* tag = cipher + plain.size();
    if (!platform::FillRandomBytes(nonce, kNonceSize))
        return false;
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    bool ok = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, m_Key.data(), kKeySize * 8) == 0 &&
              mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, size_t(plain.size()), nonce, kNonceSize,
                                        nullptr, 0, reinterpret_cast<const uint8_t*>(plain.constData()),
                                        cipher, kTagSize, tag) == 0;
    mbedtls_gcm_free(&gcm);
    if (!ok)
        return false;
    const QByteArray bytes(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
    stored = Mark() + QString::fromLatin1(bytes.toBase64());
    return true;
}

bool SecretStore::Unprotect(const QString& stored, QString& clear) {
    clear.clear();
    if (!IsProtected(stored)) {
        clear = stored;
        return true;
    }
    const QByteArray bytes =
        QByteArray::fromBase64(stored.mid(Mark().size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (size_t(bytes.size()) < kNonceSize + kTagSize)
        return false;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!LoadKey())
        return false;
    const auto* nonce = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t cipherSize = size_t(bytes.size()) - kNonceSize - kTagSize;
    const uint8_t* cipher = nonce + kNonceSize;
    const uint8_t* tag = cipher + cipherSize;
    std::vector<uint8_t> plain(cipherSize + 1);
    mbedtls_gcm_context gcm;
    mbedtls_gcm_init(&gcm);
    const bool ok = mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, m_Key.data(), kKeySize * 8) == 0 &&
                    mbedtls_gcm_auth_decrypt(&gcm, cipherSize, nonce, kNonceSize, nullptr, 0, tag, kTagSize,
                                             cipher, plain.data()) == 0;
    mbedtls_gcm_free(&gcm);
    if (ok)
        clear = QString::fromUtf8(reinterpret_cast<const char*>(plain.data()), qsizetype(cipherSize));
    mbedtls_platform_zeroize(plain.data(), plain.size());
    return ok;
}
