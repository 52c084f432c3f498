/*
 * Makes a 2048-bit RSA key with a self-signed certificate for it, stores both as DER files in one
 * folder and reads them back. CreateClientCertificateIn leads the work: it asks before replacing a
 * certificate, has a Maker build both parts in memory and passes the bytes to ReplacePair, which
 * swaps the files through temporaries. A key is of use only with its own certificate, so the two
 * are replaced as a pair.
 */
#include "online/opcua/OpcUaClientCert.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "platform/FdIo.h"

#include <QFile>
#include <QFileInfo>

#include <mbedtls/asn1write.h>
#include <mbedtls/bignum.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSubject[] = "CN=Orvex Client,O=Quelm,C=CZ";
// Goes into the certificate's alternative name. OPC UA servers may compare it with the application
// URI that the client declares, so the two have to stay equal.
const char kApplicationUri[] = "urn:quelm:orvex";
const char kPersonalisation[] = "orvex-ua-cert-make"; // 18 characters, sent without the terminator
static_assert(sizeof kPersonalisation - 1 == 18);

QString InFolder(const QString& folder, const char* name) {
    return folder.endsWith(u'/') ? folder + QLatin1String(name) : folder + u'/' + QLatin1String(name);
}

// The library takes validity times as 14 digits in UTC: 5 March 2024, 07:08:09 becomes
// 20240305070809. No time zone is converted here.
QString ValidityText(const SYSTEMTIME& t) {
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", int(t.wYear), int(t.wMonth), int(t.wDay),
                             int(t.wHour), int(t.wMinute), int(t.wSecond));
}

// Everything the library needs for one certificate, freed on every path.
struct Maker {
    mbedtls_pk_context key;
    mbedtls_x509write_cert crt;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_mpi serial;
    // Make can return at any step, so every context is initialised here; the destructor can then
    // free even those that were never filled.
    Maker() {
        mbedtls_pk_init(&key);
        mbedtls_x509write_crt_init(&crt);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_mpi_init(&serial);
    }
    ~Maker() {
        mbedtls_mpi_free(&serial);
        mbedtls_pk_free(&key);
        mbedtls_x509write_crt_free(&crt);
        mbedtls_entropy_free(&entropy);
        mbedtls_ctr_drbg_free(&drbg);
    }
    // A copy would share the library's allocations, and both destructors would free them.
    Maker(const Maker&) = delete;
    Maker& operator=(const Maker&) = delete;

    // The last n bytes of the buffer, where the writers put their output.
    static QByteArray Tail(const unsigned char* buffer, size_t size, int n) {
        // With a buffer of 4096 bytes and n = 1000 the copy starts at offset 3096. The bytes are
        // copied, so the buffer can be used again afterwards.
        return QByteArray(reinterpret_cast<const char*>(buffer + size - size_t(n)), n);
    }

    // The random generator is seeded first because the key, the serial number and the signing all
    // draw from it. The outputs count only when the result is true: certDer is already set if
    // writing the key fails.
    bool Make(const SYSTEMTIME& start, const SYSTEMTIME& end, QByteArray& certDer, QByteArray& keyDer) {
        if (mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                  reinterpret_cast<const unsigned char*>(kPersonalisation),
                                  sizeof kPersonalisation - 1) != 0)
            return false;
        if (mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) != 0 ||
            mbedtls_rsa_gen_key(mbedtls_pk_rsa(key), mbedtls_ctr_drbg_random, &drbg, 2048, 65537) != 0)
            return false;
        // 16 random bytes, the highest bit cleared so that the integer is positive, never zero.
        unsigned char serialBytes[16];
        do {
            if (mbedtls_ctr_drbg_random(&drbg, serialBytes, sizeof serialBytes) != 0)
                return false;
            // The first byte is the most significant one for mbedtls_mpi_read_binary, so 0x9C, for
            // example, becomes 0x1C.
            serialBytes[0] &= 0x7F;
        } while (std::all_of(std::begin(serialBytes), std::end(serialBytes),
                             [](unsigned char b) { return b == 0; }));
        if (mbedtls_mpi_read_binary(&serial, serialBytes, sizeof serialBytes) != 0)
            return false;

        mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
        mbedtls_x509write_crt_set_serial(&crt, &serial);
        // The same key as subject and issuer makes the certificate self-signed. The writer keeps
        // only pointers to it, so the key must live until the DER is written.
        mbedtls_x509write_crt_set_subject_key(&crt, &key);
        mbedtls_x509write_crt_set_issuer_key(&crt, &key);
        mbedtls_x509write_crt_set_subject_name(&crt, kSubject);
        mbedtls_x509write_crt_set_issuer_name(&crt, kSubject);
        const QByteArray from = ValidityText(start).toLatin1();
        const QByteArray to = ValidityText(end).toLatin1();
        mbedtls_x509write_crt_set_validity(&crt, from.constData(), to.constData());
        mbedtls_x509write_crt_set_key_usage(&crt, 0xF0);

        // GeneralNames holding one uniformResourceIdentifier, written backwards.
        unsigned char san[512];
        unsigned char* p = san + sizeof san;
        // Each writer moves p towards the start and returns the bytes it added; going backwards,
        // the length of the content is known before its header is written. The URI gives 15, its
        // length byte and tag make 17, and the outer length byte and tag make 19, so p ends at san
        // + 493.
        int length = 0;
        int n = mbedtls_asn1_write_raw_buffer(
            &p, san, reinterpret_cast<const unsigned char*>(kApplicationUri), sizeof kApplicationUri - 1);
        if (n <= 0)
            return false;
        length += n;
        if ((n = mbedtls_asn1_write_len(&p, san, size_t(length))) <= 0)
            return false;
        length += n;
        if ((n = mbedtls_asn1_write_tag(&p, san, 0x86)) <= 0)
            return false;
        length += n;
        if ((n = mbedtls_asn1_write_len(&p, san, size_t(length))) <= 0)
            return false;
        length += n;
        if ((n = mbedtls_asn1_write_tag(&p, san, 0x30)) <= 0)
            return false;
        length += n;
        static const char sanOid[] = "\x55\x1D\x11";
        // The 3 leaves out the literal's terminator, and the 0 marks the extension as not
        // critical. The library copies the bytes, so san may end with this call.
        if (mbedtls_x509write_crt_set_extension(&crt, sanOid, 3, 0, p, size_t(length)) != 0)
            return false;

        unsigned char buffer[4096];
        n = mbedtls_x509write_crt_der(&crt, buffer, sizeof buffer, mbedtls_ctr_drbg_random, &drbg);
        if (n <= 0)
            return false;
        certDer = Tail(buffer, sizeof buffer, n);
        n = mbedtls_pk_write_key_der(&key, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        keyDer = Tail(buffer, sizeof buffer, n);
        // The buffer still holds the private key. A plain memset before the return could be
        // optimised away; this call is not.
        mbedtls_platform_zeroize(buffer, sizeof buffer);
        return true;
    }
};

// A new file of the mode beside path holding the bytes, made durable; its name, or none.
std::optional<QByteArray> WriteTemporary(const QString& path, const QByteArray& bytes, mode_t mode) {
    // The temporary lies in the target's own folder, so the later rename stays within one file
    // system and replaces the target in one step. mkostemp writes the chosen name over the X
    // characters in this array.
    QByteArray name = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    platform::UniqueFd file(fd);
    // mkostemp creates the file with owner access only; fchmod then sets the exact mode, whatever
    // the umask. The data is synced before any rename can put the file in place.
    bool ok = ::fchmod(fd, mode) == 0 && platform::WriteFully(fd, bytes) && ::fdatasync(fd) == 0;
    // Close comes first in the expression, so it runs even after a failed write, and its own
    // failure counts too.
    ok = file.Close() && ok;
    if (!ok) {
        ::unlink(name.constData());
        return std::nullopt;
    }
    return name;
}

std::optional<QByteArray> ReadWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even when reading breaks off, so the error state is what tells a
    // partial file from a whole or an empty one.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Both files replaced, or neither: each is written beside its place first, then the key and
// then the certificate are renamed into place; when the certificate cannot follow, the old
// key is put back.
bool ReplacePair(const QString& certPath, const QByteArray& certDer, const QString& keyPath,
                 const QByteArray& keyDer) {
    const std::optional<QByteArray> certTemp = WriteTemporary(certPath, certDer, 0644);
    // The key is tried only after the certificate's temporary exists, so a present keyTemp implies
    // both.
    const std::optional<QByteArray> keyTemp = certTemp ? WriteTemporary(keyPath, keyDer, 0600) : std::nullopt;
    auto dropTemporaries = [&] {
        if (certTemp)
            ::unlink(certTemp->constData());
        if (keyTemp)
            ::unlink(keyTemp->constData());
    };
    // A folder in the place of either file would take the one rename and refuse the other.
    if (!keyTemp || QFileInfo(certPath).isDir() || QFileInfo(keyPath).isDir()) {
        dropTemporaries();
        return false;
    }
    const QByteArray keyNative = QFile::encodeName(keyPath);
    const bool hadKey = QFileInfo::exists(keyPath);
    // Read before the rename overwrites it. No old key gives an empty array, while one that cannot
    // be read gives no value and stops the replacement with both files untouched.
    const std::optional<QByteArray> oldKey =
        hadKey ? ReadWhole(keyPath) : std::optional<QByteArray>(QByteArray());
    if (!oldKey || ::rename(keyTemp->constData(), keyNative.constData()) != 0) {
        dropTemporaries();
        return false;
    }
    if (::rename(certTemp->constData(), QFile::encodeName(certPath).constData()) != 0) {
        ::unlink(certTemp->constData());
        // Without an earlier key the new one is removed, so that it does not stay behind without
        // its certificate.
        if (hadKey) {
            if (const std::optional<QByteArray> back = WriteTemporary(keyPath, *oldKey, 0600))
                ::rename(back->constData(), keyNative.constData());
        } else {
            ::unlink(keyNative.constData());
        }
        return false;
    }
    return true;
}

} // namespace

QString GetUaFolder() {
    return InFolder(GetDataFolder(), "ua");
}

// CreateClientCertificateIn and ReadClientCertificate spell out the same file names, so a change
// must reach all of them.
QString GetUaCertificatePath() {
    return InFolder(GetUaFolder(), "server_cert.der");
}

QString GetUaKeyPath() {
    return InFolder(GetUaFolder(), "server_key.der");
}

bool CreateClientCertificate(const SYSTEMTIME& start, const SYSTEMTIME& end, IClientCertAsker* asker) {
    return CreateClientCertificateIn(GetUaFolder(), start, end, asker);
}

// Without an asker an existing certificate is never replaced. That case and a declined question
// return false with no message shown.
bool CreateClientCertificateIn(const QString& uaFolder, const SYSTEMTIME& start, const SYSTEMTIME& end,
                               IClientCertAsker* asker) {
    const QString certPath = InFolder(uaFolder, "server_cert.der");
    const QString keyPath = InFolder(uaFolder, "server_key.der");
    if (FileExists(certPath) &&
        (asker == nullptr || !asker->AskOverwrite(g_strCommon.OverwriteCertQ, g_strCommon.Question)))
        return false;
    // The isDir test takes in a folder that was there before, so its mode is set back to
    // owner-only on each run.
    if (CreateFolderPath(uaFolder) || QFileInfo(uaFolder).isDir())
        ::chmod(QFile::encodeName(uaFolder).constData(), 0700);

    QByteArray certDer, keyDer;
    // The temporary Maker is destroyed at the end of this statement, which frees its key context
    // before any file is written.
    bool ok = Maker().Make(start, end, certDer, keyDer);
    ok = ok && ReplacePair(certPath, certDer, keyPath, keyDer);
    // Runs after success and failure alike, once ReplacePair no longer needs the key bytes.
    keyDer.fill('\0');
    if (asker) {
        if (ok)
            asker->ShowCreated(QStringLiteral("Certificate was created"), g_strCommon.Title);
        else
            asker->ShowFailed(QStringLiteral("Err creating certificates?"), g_strCommon.Title);
    }
    return ok;
}

SYSTEMTIME ClientCertificateEnd(const SYSTEMTIME& start) {
    SYSTEMTIME end = start;
    end.wYear = uint16_t(start.wYear + 10);
    const int y = end.wYear;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // A start on 29 February 2024 ends on 28 February 2034, since 2034 has no 29th.
    if (end.wMonth == 2 && end.wDay == 29 && !leap)
        end.wDay = 28;
    return end;
}

// True tells that both files were found; one that cannot be read still comes back as an empty
// array.
bool ReadClientCertificate(const QString& uaFolder, QByteArray& certificate, QByteArray& privateKey) {
    certificate.clear();
    privateKey.clear();
    const QString certPath = InFolder(uaFolder, "server_cert.der");
    const QString keyPath = InFolder(uaFolder, "server_key.der");
    if (!FileExists(certPath) || !FileExists(keyPath))
        return false;
    certificate = ReadWhole(certPath).value_or(QByteArray());
    privateKey = ReadWhole(keyPath).value_or(QByteArray());
    return true;
}
