/*
 * Accepts or refuses a server's certificate. CheckServerCertificate parses it, looks for a
 * byte-for-byte copy in the "trusted" folder, then checks validity, host name and endpoint
 * certificate; the first check to fail decides the status. A certificate that parses but has no
 * copy there is stored under "rejected" for an operator to judge.
 */
#include "online/opcua/ua/UaCertificates.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <mbedtls/sha1.h>
#include <mbedtls/x509_crt.h>

#include <arpa/inet.h>
#include <cstring>
#include <sys/stat.h>

namespace ua {

namespace {

bool MakePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path))
        return false;
    // The mode is set on a folder that already existed too, so wider rights are narrowed to the
    // owner's.
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

bool IsTrusted(const QByteArray& der, const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        // The size is compared first, so files of another length are not opened.
        if (f.size() == der.size() && f.open(QIODevice::ReadOnly) && f.readAll() == der)
            return true;
    }
    return false;
}

void Reject(const QByteArray& der, const QString& uaFolder) {
    const QString folder = uaFolder + "/rejected";
    if (!MakePrivateFolder(uaFolder) || !MakePrivateFolder(folder))
        return;
    // Named by thumbprint, a certificate met again replaces its own file. QSaveFile puts it in
    // place only at commit(), so no half-written file appears.
    QSaveFile f(folder + "/" + QString::fromLatin1(Thumbprint(der).toHex()) + ".der");
    if (f.open(QIODevice::WriteOnly)) {
        f.write(der);
        f.commit();
    }
}

// Whether a subject alternative name of the certificate names host: an IP address entry
// with the same bytes, or a DNS name equal to it without regard to case.
bool NamesHost(const mbedtls_x509_crt& crt, const QByteArray& host) {
    unsigned char ip[16];
    int ipSize = 0;
    // ipSize stays 0 for a host name, so addresses are compared only with address entries and
    // names only with DNS entries.
    if (::inet_pton(AF_INET, host.constData(), ip) == 1)
        ipSize = 4;
    else if (::inet_pton(AF_INET6, host.constData(), ip) == 1)
        ipSize = 16;
    for (const mbedtls_x509_sequence* s = &crt.subject_alt_names; s != nullptr && s->buf.p != nullptr;
         s = s->next) {
        // The low five bits of the ASN.1 tag tell the kind of entry: 0x82 gives 2, a DNS name, and
        // 0x87 gives 7, an IP address.
        const int tag = s->buf.tag & 0x1F;
        const QByteArray value(reinterpret_cast<const char*>(s->buf.p), int(s->buf.len));
        if (ipSize > 0 && tag == 7 && value.size() == ipSize &&
            std::memcmp(value.constData(), ip, size_t(ipSize)) == 0)
            return true;
        if (ipSize == 0 && tag == 2 && value.compare(host, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray Thumbprint(const QByteArray& der) {
    unsigned char out[20];
    mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(der.constData()), size_t(der.size()), out);
    return QByteArray(reinterpret_cast<const char*>(out), 20);
}

StatusCode CheckServerCertificate(const QByteArray& der, const QByteArray& endpointCertificate,
                                  const QByteArray& host, const QString& uaFolder) {
    mbedtls_x509_crt crt;
    mbedtls_x509_crt_init(&crt);
    StatusCode result = status::Good;
    if (der.isEmpty() ||
        mbedtls_x509_crt_parse_der(&crt, reinterpret_cast<const unsigned char*>(der.constData()),
                                   size_t(der.size())) != 0)
        result = status::BadCertificateInvalid;
    else if (!IsTrusted(der, uaFolder + "/trusted")) {
        Reject(der, uaFolder);
        result = status::BadCertificateUntrusted;
    } else if (mbedtls_x509_time_is_past(&crt.valid_to) || mbedtls_x509_time_is_future(&crt.valid_from))
        result = status::BadCertificateTimeInvalid;
    else if (!NamesHost(crt, host))
        result = status::BadCertificateHostNameInvalid;
    else if (der != endpointCertificate)
        result = status::BadCertificateInvalid;
    // The checks set result instead of returning, so the parsed certificate is freed on every
    // path.
    mbedtls_x509_crt_free(&crt);
    return result;
}

} // namespace ua
