/*
 * Creates RSA client certificate pairs in a temporary folder and checks them from outside: the
 * openssl program reads the DER files back, and a test OPC UA server has to accept a session made
 * with them. The fixture gives each test its own folder, file paths and fixed validity times, so
 * the tests share nothing on disk. A scripted asker stands in for the user, giving a preset answer
 * and recording the texts it is handed. The openssl program is started by its bare name, so it
 * must be found on the PATH.
 */
#include "core/IniTestSupport.h"
#include "online/opcua/OpcUaClientCert.h"
#include "online/opcua/UaTestServer.h"
#include "online/opcua/ua/UaClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Openssl {
    bool ok = false;
    QString out;
};

// Error output is merged into the normal output, so r.out also holds openssl's diagnostics for the
// failure messages. A program that cannot start, runs over 60 seconds, crashes or exits with a
// code other than 0 gives ok = false.
Openssl RunOpenssl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", args);
    Openssl r;
    r.ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
// ExistingFilesAndFailures uses this to expect "no file" with an empty QByteArray.
QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int Mode(const QString& path) {
    struct stat st {};
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // regular file of 0100600 gives 0600. A path that stat cannot read gives -1, which equals no
    // expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Answers the question as told and records what it was shown.
struct ScriptedAsker : IClientCertAsker {
    bool answer = true;
    // One string for each call, as kind:text|caption, in call order. Comparing the whole list
    // therefore checks which messages came, their wording and their sequence. It grows until a
    // test clears it.
    QStringList shown;
    bool AskOverwrite(const QString& text, const QString& caption) override {
        shown << "ask:" + text + "|" + caption;
        return answer;
    }
    void ShowCreated(const QString& text, const QString& caption) override {
        shown << "created:" + text + "|" + caption;
    }
    void ShowFailed(const QString& text, const QString& caption) override {
        shown << "failed:" + text + "|" + caption;
    }
};

// The certificate's text without the parts that differ between two pairs.
QString StableText(QString text) {
    static const QRegularExpression serial("Serial Number:\\s*\\n?\\s*[0-9a-f:]+",
                                           QRegularExpression::CaseInsensitiveOption);
    // A block is one or more indented lines of hex pairs joined by colons, with a colon at the
    // line end where the block goes on. This takes out the modulus and the signature but leaves
    // the exponent, which openssl prints as a plain number.
    static const QRegularExpression hexBlock(
        "(Modulus:|Signature Value:)?\\n(\\s+[0-9a-f]{2}(:[0-9a-f]{2})*:?\\n)+");
    text.replace(serial, "Serial Number: X");
    text.replace(hexBlock, "\n");
    return text;
}

class ClientCertificate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is only named here, not created, because MadeAsOpensslReadsIt checks that the
        // call under test makes it with the right mode.
        m_ua = m_dir.path() + "/data/ua";
        m_cert = m_ua + "/server_cert.der";
        m_key = m_ua + "/server_key.der";
    }
    // A function that returns a value cannot use ASSERT, so a failed run is recorded and its
    // output is still returned for the caller's comparisons.
    QString X509Text(const QString& der) {
        const Openssl r = RunOpenssl({"x509", "-inform", "DER", "-in", der, "-noout", "-text"});
        EXPECT_TRUE(r.ok) << r.out.toStdString();
        return r.out;
    }
    QTemporaryDir m_dir;
    QString m_ua, m_cert, m_key;
    // Fixed times let the validity lines be compared as exact text. They are taken as UTC:
    // 18:05:09 here must appear as 18:05:09 GMT in the certificate.
    const SYSTEMTIME m_start = MakeSystemTime(2026, 12, 27, 18, 5, 9);
    const SYSTEMTIME m_end = MakeSystemTime(2036, 12, 27, 18, 5, 9);
};

} // namespace

TEST_F(ClientCertificate, MadeAsOpensslReadsIt) {
    ScriptedAsker asker;
    ASSERT_TRUE(CreateClientCertificateIn(m_ua, m_start, m_end, &asker));
    // No file was there: no question, the folder made, the result shown.
    EXPECT_EQ(asker.shown, QStringList{"created:Certificate was created|Orvex 2026"});
    // The folder and the key are for the owner alone, while the certificate, which holds no
    // secret, may be read by others.
    EXPECT_EQ(Mode(m_ua), 0700);
    EXPECT_EQ(Mode(m_cert), 0644);
    EXPECT_EQ(Mode(m_key), 0600);
    // Hidden entries are listed too, so a leftover dot file would fail the comparison. entryList
    // sorts by name, which fixes the order of the two.
    EXPECT_EQ(QDir(m_ua).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"server_cert.der", "server_key.der"}));

    const QString text = X509Text(m_cert);
    // The strings follow the layout of openssl's text output, spaces included. The line end after
    // "Data Encipherment" and after the URI shows that no further usage or name follows.
    for (const char* expected :
         {"Version: 3 (0x2)", "Signature Algorithm: sha256WithRSAEncryption",
          "Issuer: CN = Orvex Client, O = Quelm, C = CZ", "Subject: CN = Orvex Client, O = Quelm, C = CZ",
          "Not Before: Dec 27 18:05:09 2026 GMT", "Not After : Dec 27 18:05:09 2036 GMT",
          "Public-Key: (2048 bit)", "Exponent: 65537 (0x10001)", "X509v3 Key Usage: critical",
          "Digital Signature, Non Repudiation, Key Encipherment, Data Encipherment\n",
          "X509v3 Subject Alternative Name: \n                URI:urn:quelm:orvex\n"}) {
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    }
    // Exactly the two extensions; the alternative name is not critical.
    EXPECT_EQ(text.count(QRegularExpression("X509v3 (?!extensions)[A-Za-z ]+:")), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("X509v3 Subject Alternative Name: critical"));
    const QRegularExpression serialRe("Serial Number:\\s*\\n\\s*([0-9a-f:]+)");
    const QString serial = serialRe.match(text).captured(1);
    // The capture is empty if the serial is not a bare hex line: openssl prints a short number
    // beside the heading and puts "(Negative)" before a negative one.
    EXPECT_FALSE(serial.isEmpty()) << text.toStdString();
    EXPECT_FALSE(serial.startsWith("(Negative)"));

    const Openssl check = RunOpenssl({"rsa", "-inform", "DER", "-in", m_key, "-check", "-noout", "-modulus"});
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("RSA key ok")) << check.out.toStdString();
    const Openssl certModulus = RunOpenssl({"x509", "-inform", "DER", "-in", m_cert, "-noout", "-modulus"});
    const QRegularExpression modulus("Modulus=([0-9A-F]+)");
    const QString keyModulus = modulus.match(check.out).captured(1);
    // A 2048-bit modulus has its top bit set, so it prints as 2048 / 4 = 512 hex digits.
    EXPECT_EQ(keyModulus.size(), 512);
    // Equal moduli show that the key file belongs to the certificate beside it.
    EXPECT_EQ(keyModulus, modulus.match(certModulus.out).captured(1));
}

TEST_F(ClientCertificate, SecondPairDiffersOnlyWhereItMust) {
    ScriptedAsker asker;
    ASSERT_TRUE(CreateClientCertificateIn(m_ua, m_start, m_end, &asker));
    const QByteArray cert1 = ReadFileBytes(m_cert), key1 = ReadFileBytes(m_key);
    const QString text1 = X509Text(m_cert);
    // Drops the messages of the first call, so that the next comparison sees the second call
    // alone.
    asker.shown.clear();
    ASSERT_TRUE(CreateClientCertificateIn(m_ua, m_start, m_end, &asker));
    EXPECT_EQ(asker.shown, (QStringList{"ask:Overwrite certificate?|Question",
                                        "created:Certificate was created|Orvex 2026"}));
    const QByteArray cert2 = ReadFileBytes(m_cert), key2 = ReadFileBytes(m_key);
    const QString text2 = X509Text(m_cert);
    EXPECT_NE(key1, key2);
    EXPECT_NE(cert1, cert2);
    auto serialOf = [](const QString& t) {
        return QRegularExpression("Serial Number:\\s*\\n\\s*([0-9a-f:]+)").match(t).captured(1);
    };
    EXPECT_NE(serialOf(text1), serialOf(text2));
    // A 2048-bit RSA signature takes 256 bytes and is the last field of a DER certificate.
    EXPECT_NE(cert1.right(256), cert2.right(256)); // the signature
    EXPECT_EQ(StableText(text1), StableText(text2));
}

TEST_F(ClientCertificate, ExistingFilesAndFailures) {
    ASSERT_TRUE(QDir().mkpath(m_ua));
    // The Before flags place old files. keyIsFolder puts a folder where the key file belongs, so
    // that writing the key fails. filesChange tells whether a new pair or the old content is
    // expected afterwards.
    struct Case {
        const char* name;
        bool certBefore, keyBefore, keyIsFolder;
        bool useAsker, answer;
        bool result;
        QStringList shown;
        bool filesChange;
    };
    // The certificate alone decides whether the question comes: with only a key present the pair
    // is made unasked, although the answer is set to No. With a certificate present and no asker,
    // nothing is overwritten.
    const Case cases[] = {
        {"answer No", true, true, false, true, false, false, {"ask:Overwrite certificate?|Question"}, false},
        {"no asker", true, true, false, false, false, false, {}, false},
        {"key without certificate",
         false,
         true,
         false,
         true,
         false,
         true,
         {"created:Certificate was created|Orvex 2026"},
         true},
        {"key write fails",
         true,
         false,
         true,
         true,
         true,
         false,
         {"ask:Overwrite certificate?|Question", "failed:Err creating certificates?|Orvex 2026"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_ua).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_ua));
        if (c.certBefore)
            WriteFileBytes(m_cert, "old certificate");
        if (c.keyBefore)
            WriteFileBytes(m_key, "old key");
        if (c.keyIsFolder) {
            ASSERT_TRUE(QDir().mkpath(m_key));
            // The content keeps the folder from being replaced as an empty one could be, and shows
            // later that it was left alone.
            WriteFileBytes(m_key + "/inside", "x");
        }
        ScriptedAsker asker;
        asker.answer = c.answer;
        EXPECT_EQ(CreateClientCertificateIn(m_ua, m_start, m_end, c.useAsker ? &asker : nullptr), c.result);
        EXPECT_EQ(asker.shown, c.shown);
        if (c.filesChange) {
            // 0x30 is the DER tag of a SEQUENCE, with which an RSA key file begins; "old key"
            // would begin with 'o'.
            EXPECT_EQ(ReadFileBytes(m_key).left(1), QByteArray("\x30"));
            EXPECT_TRUE(RunOpenssl({"rsa", "-inform", "DER", "-in", m_key, "-check", "-noout"}).ok);
            EXPECT_TRUE(RunOpenssl({"x509", "-inform", "DER", "-in", m_cert, "-noout"}).ok);
        } else {
            // This also holds when the user said Yes and the key write failed: the old certificate
            // must still be there, not a new one without its key.
            EXPECT_EQ(ReadFileBytes(m_cert), c.certBefore ? QByteArray("old certificate") : QByteArray());
            if (c.keyIsFolder)
                EXPECT_EQ(ReadFileBytes(m_key + "/inside"), QByteArray("x"));
            else
                EXPECT_EQ(ReadFileBytes(m_key), c.keyBefore ? QByteArray("old key") : QByteArray());
        }
        // No temporary file stays behind.
        for (const QString& name :
             QDir(m_ua).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            EXPECT_TRUE(name == "server_cert.der" || name == "server_key.der") << name.toStdString();
    }
}

TEST(ClientCertificateEnd, TenYearsLater) {
    struct Case {
        SYSTEMTIME start, end;
    };
    // The end year decides about 29 February. 2038 is no leap year, so the day becomes 28; 2100 is
    // divisible by 100 but not by 400, so 28 again; 2400 is divisible by 400 and keeps 29. A start
    // on 28 February stays on 28 even when the end year, 2040, is a leap year.
    const Case cases[] = {
        {MakeSystemTime(2026, 12, 27, 18, 5, 9), MakeSystemTime(2036, 12, 27, 18, 5, 9)},
        {MakeSystemTime(2028, 2, 29, 23, 59, 59), MakeSystemTime(2038, 2, 28, 23, 59, 59)},
        {MakeSystemTime(2030, 2, 28, 0, 0, 0), MakeSystemTime(2040, 2, 28, 0, 0, 0)},
        {MakeSystemTime(2090, 2, 29, 1, 2, 3), MakeSystemTime(2100, 2, 28, 1, 2, 3)},
        {MakeSystemTime(2390, 2, 29, 1, 2, 3), MakeSystemTime(2400, 2, 29, 1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.wYear);
        EXPECT_EQ(ClientCertificateEnd(c.start), c.end);
    }
}

// The pair made here opens a Basic256Sha256 session with the test server.
TEST_F(ClientCertificate, ServerAcceptsThePair) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    // No asker is needed, since the folder holds no certificate that would call for the question.
    ASSERT_TRUE(CreateClientCertificateIn(m_ua, m_start, m_end, nullptr));
    const QString base = m_dir.path() + "/server";
    // The URI in the alternative name must equal applicationUri below, because OPC UA ties a
    // certificate to its application by that URI. With -nodes the key is stored without a
    // passphrase.
    ASSERT_TRUE(RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", base + ".key.pem",
                            "-days", "30", "-subj", "/CN=UA Test Server", "-addext",
                            "subjectAltName=IP:127.0.0.1,URI:urn:orvex:test:server", "-out", base + ".pem"})
                    .ok);
    ASSERT_TRUE(RunOpenssl({"x509", "-in", base + ".pem", "-outform", "DER", "-out", base + ".der"}).ok);
    QDir().mkpath(m_ua + "/trusted");
    ASSERT_TRUE(QFile::copy(base + ".der", m_ua + "/trusted/server.der"));
    // One policy and one mode are configured, so the connection cannot succeed over a weaker or
    // unsigned channel.
    QJsonObject config{
        {"securityPolicies", QJsonArray{"Basic256Sha256"}},
        {"securityModes", QJsonArray{"SignAndEncrypt"}},
        {"applicationUri", "urn:orvex:test:server"},
        {"certificateFile", base + ".pem"},
        {"privateKeyFile", base + ".key.pem"},
        {"nodes", QJsonArray{QJsonObject{{"kind", "variable"},
                                         {"nodeId", "ns=2;s=Temp"},
                                         {"browseName", "Temp"},
                                         {"dataType", "Double"},
                                         {"value", 21.5}}}},
    };
    UaTestServer server(m_dir.path() + "/srv", config);
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    ua::ClientConfig cc;
    cc.timeoutMs = 5000;
    cc.uaFolder = m_ua;
    ASSERT_TRUE(ReadClientCertificate(m_ua, cc.certificate, cc.privateKey));
    ua::UaClient client(cc);
    ASSERT_EQ(client.Connect(server.Url()), ua::status::Good);
    ua::Variant v;
    ASSERT_EQ(client.ReadValue(ua::NodeId::String(2, "Temp"), v), ua::status::Good);
    double d = 0;
    EXPECT_TRUE(v.ToDouble(0, d));
    EXPECT_EQ(d, 21.5);
    // The server's own event confirms what was negotiated; it arrives separately from the client's
    // calls, hence the wait of up to 3 seconds.
    EXPECT_TRUE(server.WaitFor("channelOpened", 3000, [](const QJsonObject& e) {
        return e["policy"].toString() == "Basic256Sha256" && e["mode"].toString() == "SignAndEncrypt";
    }));
}
