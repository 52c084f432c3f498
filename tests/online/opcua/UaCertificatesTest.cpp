/*
 * Runs CheckServerCertificate over certificates generated on the spot and compares the status for
 * unknown, trusted, mismatched, expired and malformed input. Two certificates come from the
 * openssl tool and one, long expired, is written with Mbed TLS; all are passed around as DER
 * bytes. The first check must run before anything is trusted, since it needs an unknown
 * certificate and also creates the folders the test then inspects. Trust then writes the three
 * certificates into the trusted folder, so the table of cases reaches the host, date and endpoint
 * checks.
 */
#include "online/opcua/ua/UaCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/oid.h>
#include <mbedtls/x509_crt.h>
#include <sys/stat.h>

using namespace ua;

namespace {

// A self-signed certificate made by the openssl tool with the given subject alternative name.
QByteArray OpenSslCertificate(const QString& folder, const QString& name, const QString& san) {
    const QString out = folder + "/" + name + ".der";
    QProcess p;
    p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        folder + "/" + name + ".key", "-days", "30", "-subj", "/CN=" + name, "-addext",
                        "subjectAltName=" + san, "-outform", "DER", "-out", out});
    // A missing or failing tool shows only through its output file: without it the function
    // returns an empty array, which the test asserts against before using the bytes.
    p.waitForFinished(60000);
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A certificate valid from 2000 to 2001, made with Mbed TLS (the openssl tool cannot date one back).
QByteArray ExpiredCertificate() {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    // The generator has to be seeded before the key generation and the signing below draw from it.
    mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA));
    mbedtls_rsa_gen_key(mbedtls_pk_rsa(key), mbedtls_ctr_drbg_random, &drbg, 2048, 65537);
    mbedtls_x509write_cert crt;
    mbedtls_x509write_crt_init(&crt);
    mbedtls_x509write_crt_set_version(&crt, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&crt, MBEDTLS_MD_SHA256);
    // One key as both subject and issuer, with equal names below, makes the certificate
    // self-signed.
    mbedtls_x509write_crt_set_subject_key(&crt, &key);
    mbedtls_x509write_crt_set_issuer_key(&crt, &key);
    mbedtls_x509write_crt_set_subject_name(&crt, "CN=old");
    mbedtls_x509write_crt_set_issuer_name(&crt, "CN=old");
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, 7);
    mbedtls_x509write_crt_set_serial(&crt, &serial);
    // The times are written as year, month, day, hour, minute and second, so validity ends at the
    // start of 2001.
    mbedtls_x509write_crt_set_validity(&crt, "20000101000000", "20010101000000");
    const unsigned char san[] = {0x30, 0x06, 0x87, 0x04, 127, 0, 0, 1};
    mbedtls_x509write_crt_set_extension(&crt, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                        MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0, san, sizeof san);
    unsigned char buffer[4096];
    // Mbed TLS writes the DER at the end of the buffer and returns its length, or a negative
    // error. With n = 800 the certificate starts at buffer + 3296, so reading from the front would
    // give the wrong bytes.
    const int n = mbedtls_x509write_crt_der(&crt, buffer, sizeof buffer, mbedtls_ctr_drbg_random, &drbg);
    QByteArray der =
        n > 0 ? QByteArray(reinterpret_cast<const char*>(buffer + sizeof buffer - n), n) : QByteArray();
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&crt);
    // The certificate context merely points at the key, so freeing the one does not free the
    // other.
    mbedtls_pk_free(&key);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
    return der;
}

// Makes a certificate trusted by writing it into the trusted folder, which is created if needed.
// The file name is free to choose: the test uses plain names here, not thumbprints. A failed
// ASSERT leaves this helper only, and the calling test goes on.
void Trust(const QString& uaFolder, const QByteArray& der, const QString& name) {
    QDir().mkpath(uaFolder + "/trusted");
    QFile f(uaFolder + "/trusted/" + name + ".der");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(der);
}

} // namespace

TEST(UaCertificates, TrustFoldersValidityHostAndEndpoint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ua = dir.path() + "/ua";
    const QByteArray byIp = OpenSslCertificate(dir.path(), "byip", "IP:127.0.0.1,URI:urn:test:server");
    const QByteArray byName =
        OpenSslCertificate(dir.path(), "byname", "DNS:plant-server,URI:urn:test:server");
    const QByteArray expired = ExpiredCertificate();
    ASSERT_FALSE(byIp.isEmpty());
    ASSERT_FALSE(byName.isEmpty());
    ASSERT_FALSE(expired.isEmpty());

    // Unknown: refused and put aside under its thumbprint, in folders only the user can open.
    EXPECT_EQ(CheckServerCertificate(byIp, byIp, "127.0.0.1", ua), status::BadCertificateUntrusted);
    // The hex of the thumbprint is in lower case, so the name must match in case on a
    // case-sensitive file system.
    const QString rejected = ua + "/rejected/" + QString::fromLatin1(Thumbprint(byIp).toHex()) + ".der";
    QFile r(rejected);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly)) << rejected.toStdString();
    EXPECT_EQ(r.readAll(), byIp);
    // The ua folder did not exist before the check above, so its mode, too, is the one the check
    // gave it.
    for (const QString& folder : {ua, ua + "/rejected"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask drops the file type bits; 0700 leaves read, write and search to the owner and
        // nothing to group or others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }

    Trust(ua, byIp, "byip");
    Trust(ua, byName, "byname");
    Trust(ua, expired, "expired");
    struct Case {
        const char* name;
        QByteArray certificate, endpoint, host;
        StatusCode expected;
    };
    const Case cases[] = {
        {"trusted, by its address", byIp, byIp, "127.0.0.1", status::Good},
        {"address certificate, host name", byIp, byIp, "localhost", status::BadCertificateHostNameInvalid},
        {"other address", byIp, byIp, "127.0.0.2", status::BadCertificateHostNameInvalid},
        {"host name, other case", byName, byName, "PLANT-Server", status::Good},
        {"name certificate, address", byName, byName, "127.0.0.1", status::BadCertificateHostNameInvalid},
        {"not the endpoint's certificate", byIp, byName, "127.0.0.1", status::BadCertificateInvalid},
        {"expired", expired, expired, "127.0.0.1", status::BadCertificateTimeInvalid},
        {"not a certificate", QByteArray("junk"), QByteArray("junk"), "127.0.0.1",
         status::BadCertificateInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckServerCertificate(c.certificate, c.endpoint, c.host, ua), c.expected);
    }
}
