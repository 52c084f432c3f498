// The notification mail against an SMTP server of the tests on loopback: the message text byte
// for byte, the recipients, the login and its options, the TLS levels, long mails, a server
// that never answers, and the stored password's decoding.
#include "settings/NotifyMail.h"
#include "core/CurlLibrary.h"
#include "core/ProgramLog.h"
#include "core/ProgramSecrets.h"
#include "core/ScrambledText.h"
#include "platform/SecretStore.h"
#include "settings/SmtpPassword.h"
#include "support/SmtpTestServer.h"
#include "support/TestSupport.h"

#include "SettingsTestSupport.h"
#include "support/FreshProgramLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <future>

#include <gtest/gtest.h>

namespace {

using testsupport::SmtpTestServer;

// Sunday, 5 January 2025, 09:03:05.007 UTC.
SYSTEMTIME FixedUtc() {
    // The single-digit values show which numbers are padded. The Date line pads the time to
    // 09:03:05 but leaves the day as 5; the Message-ID strings 2025, 1, 5, 9, 3, 5 and 7 together
    // unpadded, which gives the 2025159357 expected below.
    SYSTEMTIME st;
    st.wYear = 2025;
    st.wMonth = 1;
    // SYSTEMTIME counts weekdays from Sunday as 0, so this value has to fit the date if the date
    // is changed.
    st.wDayOfWeek = 0;
    st.wDay = 5;
    st.wHour = 9;
    st.wMinute = 3;
    st.wSecond = 5;
    st.wMilliseconds = 7;
    return st;
}

// Reads the whole log, so a test that checks for the absence of a line calls FreshProgramLog
// before the sending.
QString LogText() {
    return testsupport::ReadUtf16LeText(GetLogFilePath());
}

// GoogleTest builds a new fixture for each test, so each test has its own server. Within one test
// the received mails pile up, which is why loops compare the count before and after a sending. A
// server that is not ready ends the test in SetUp, before its body runs.
class NotifyMail : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshProgramLog();
        ASSERT_TRUE(server.ready());
    }
    SmtpTestServer server;
};

TEST(NotifyMailRecipients, TheRecipientsTextIsSplitAtEverySemicolonAsItStands) {
    struct Case {
        const char* text;
        std::vector<std::string> recipients;
    };
    // Blanks stay part of the recipient, and an empty piece at the front or in the middle is kept
    // as an empty recipient. Only the empty piece after a final semicolon is dropped, and an empty
    // text gives no recipient at all.
    const std::vector<Case> cases = {
        {"", {}},
        {"a@x.org", {"a@x.org"}},
        {"a@x.org; b@y.org", {"a@x.org", " b@y.org"}},
        {"a@x.org;;b@y.org", {"a@x.org", "", "b@y.org"}},
        {"a@x.org;", {"a@x.org"}},
        {";a@x.org", {"", "a@x.org"}},
        {"J\xc3\xbcrgen@x.org", {"J\xc3\xbcrgen@x.org"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNotifyMail mail(QString::fromUtf8(c.text), {}, {}, {}, {}, false);
        EXPECT_EQ(mail.m_recipients, c.recipients);
    }
}

TEST_F(NotifyMail, TheServerReceivesTheMessageTextByteForByte) {
    struct Case {
        const char* what;
        const char* recipients;
        const char* from;
        const char* fromName;
        bool html;
        std::vector<QString> rcpt;
        const char* message; // %ID% for the mail's random part
        const char* subject = "Pump \xc3\xa4 alarm";
    };
    // The blank after a semicolon is carried into both the envelope and the To line. A subject
    // outside ASCII becomes an encoded word, an ASCII one stands as it is. HTML brings the
    // Content-Type and Mime-version lines, which the plain ASCII mails go without, and the body
    // gets a closing CR LF in either case.
    const std::vector<Case> cases = {
        {"all ASCII: the lines as they always were",
         "one@example.org",
         "alarms@plant.example.org",
         "Plant Alarms",
         true,
         {"<one@example.org>"},
         "Date: Sun, 5 Jan 2025 09:03:05 -0000\r\n"
         "To: <one@example.org>\r\n"
         "From: Plant Alarms <alarms@plant.example.org>\r\n"
         "Message-ID: <2025159357%ID%@plant.example.org>\r\n"
         "Subject: Pump alarm\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Mime-version: 1.0\r\n"
         "\r\n"
         "<p>Body</p>\r\n",
         "Pump alarm"},
        {"two recipients, a display name, HTML",
         "one@example.org; two@example.org",
         "alarms@plant.example.org",
         "Plant Alarms",
         true,
         {"<one@example.org>", "< two@example.org>"},
         "Date: Sun, 5 Jan 2025 09:03:05 -0000\r\n"
         "To: <one@example.org>, < two@example.org>\r\n"
         "From: Plant Alarms <alarms@plant.example.org>\r\n"
         "Message-ID: <2025159357%ID%@plant.example.org>\r\n"
         "Subject: =?UTF-8?B?UHVtcCDDpCBhbGFybQ==?=\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Mime-version: 1.0\r\n"
         "\r\n"
         "<p>Body</p>\r\n"},
        {"no display name, no @ in the sender, plain text",
         "one@example.org",
         "collector",
         "",
         false,
         {"<one@example.org>"},
         "Date: Sun, 5 Jan 2025 09:03:05 -0000\r\n"
         "To: <one@example.org>\r\n"
         "From: <collector>\r\n"
         "Message-ID: <2025159357%ID%@collector>\r\n"
         "Subject: =?UTF-8?B?UHVtcCDDpCBhbGFybQ==?=\r\n"
         "\r\n"
         "<p>Body</p>\r\n"},
        {"the domain is what follows the first @",
         "one@example.org",
         "a@b@c.org",
         "",
         false,
         {"<one@example.org>"},
         "Date: Sun, 5 Jan 2025 09:03:05 -0000\r\n"
         "To: <one@example.org>\r\n"
         "From: <a@b@c.org>\r\n"
         "Message-ID: <2025159357%ID%@b@c.org>\r\n"
         "Subject: =?UTF-8?B?UHVtcCDDpCBhbGFybQ==?=\r\n"
         "\r\n"
         "<p>Body</p>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNotifyMail mail(QString::fromUtf8(c.recipients), QString::fromUtf8(c.from),
                         QString::fromUtf8(c.fromName), QString::fromUtf8(c.subject),
                         QStringLiteral("<p>Body</p>"), c.html);
        // The eight hex digits exist as soon as the mail is constructed, so the expected text
        // below can take them from the object.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$"))
                        .match(QString::fromStdString(mail.m_messageIdPart))
                        .hasMatch());
        // Has to come before Send, which puts the clock's time into the Date and Message-ID lines;
        // with the system clock the expected bytes could not be fixed.
        mail.SetClock(FixedUtc);
        const size_t before = server.Mails().size();
        ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0)) << mail.m_lastError;
        EXPECT_EQ(mail.m_lastResult, 0);
        const auto mails = server.Mails();
        ASSERT_EQ(mails.size(), before + 1);
        const auto& got = mails.back();
        // The random part is the one piece that differs from run to run; with it filled in, the
        // rest is compared byte for byte.
        EXPECT_EQ(got.message, QByteArray(c.message).replace("%ID%", mail.m_messageIdPart.c_str()));
        EXPECT_EQ(got.rcpt, QStringList(c.rcpt.begin(), c.rcpt.end()));
        EXPECT_EQ(got.from, QStringLiteral("<%1>").arg(QString::fromUtf8(c.from)));
        EXPECT_FALSE(got.authenticated);
    }
    // The system clock's line has the same form.
    CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {}, QStringLiteral("S"),
                     QStringLiteral("B"), false);
    ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0));
    // Date is the first header, so the text up to the first CR is that whole line. The pattern
    // asks for a day without a leading zero but two digits in each part of the time.
    const QByteArray first = server.Mails().back().message.split('\r').first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9][0-9]? "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} -0000$"))
                    .match(QString::fromLatin1(first))
                    .hasMatch())
        << first.toStdString();
}

// What a mail reader makes of a message: Python's email parser with its default policy.
QJsonObject ReadAsMailReader(const QByteArray& message) {
    // The body is handed back as hex because JSON carries text, not arbitrary bytes. The defects
    // are those of the message itself plus those the parser found in Subject, From and To.
    static const char* const kScript = R"(
import sys, json, email, email.policy
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
sender = m['From'].addresses[0]
defects = len(m.defects) + sum(len(m[h].defects) for h in ('Subject', 'From', 'To'))
print(json.dumps({'subject': str(m['Subject']), 'fromName': sender.display_name,
                  'fromAddress': sender.addr_spec, 'to': [a.addr_spec for a in m['To'].addresses],
                  'toNames': [a.display_name for a in m['To'].addresses],
                  'type': m.get_content_type(), 'charset': m.get_content_charset() or '',
                  'encoding': m.get('Content-Transfer-Encoding', ''),
                  'body': m.get_payload(decode=True).hex(), 'defects': defects}))
)";
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("mail.eml"));
    EXPECT_TRUE(testsupport::WriteBytes(file, message));
    QProcess python;
    // Needs a python3 that can be found through the search path; the message goes in as a file
    // name, so its bytes pass through no shell or text conversion.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), file});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // When Python fails, the checks above record it and the caller gets an empty object.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST_F(NotifyMail, TextsOutsideAsciiReachTheReaderAsWritten) {
    const QString subject = QString::fromUtf8("Alarm: L\u00fcfter 3 \u2013 Schwingung zu hoch \u2713");
    const QString sender = QString::fromUtf8("Stornet Sb\u011br");
    // Line breaks of both kinds, "=", blanks before a line break and a line far past 76.
    QString html = QString::fromUtf8(
        "<p>L\u00fcfter 3 \u2013 Schwingung zu hoch \u2713</p>\r\n<p>a=b, tab\t, end </p>\r\n");
    // Each of the 60 letters takes two bytes in UTF-8 and six characters in quoted-printable, so
    // this run alone grows to 360 characters and has to be broken into several lines. The last
    // line is a single dot, which SMTP would take for the end of the mail if it were sent without
    // escaping.
    html += QStringLiteral("<p>") + QString(60, u'\u00e4') +
            QStringLiteral(" and some more text to go past a line</p>\n.");
    struct Case {
        const char* what;
        QString body;
        bool html;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"HTML", html, true, "text/html"},
        {"plain text", QString::fromUtf8("Schwingung zu hoch\r\n\u017e"), false, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNotifyMail mail(
            QString::fromUtf8("Plant Ops <ops@example.test>;J\u00fcrgen B\u00e4r <jb@example.test>"),
            QStringLiteral("alarms@plant.example.org"), sender, subject, c.body, c.html);
        ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0)) << mail.m_lastError;
        const testsupport::ReceivedMail got = server.Mails().back();
        // The envelope takes just the bracketed address; the display names are left to the To
        // header, which is checked through the mail reader below.
        EXPECT_EQ(got.rcpt,
                  QStringList({QStringLiteral("<ops@example.test>"), QStringLiteral("<jb@example.test>")}));
        const QJsonObject read = ReadAsMailReader(got.message);
        EXPECT_EQ(read[QStringLiteral("subject")].toString(), subject);
        EXPECT_EQ(read[QStringLiteral("fromName")].toString(), sender);
        EXPECT_EQ(read[QStringLiteral("fromAddress")].toString(), QStringLiteral("alarms@plant.example.org"));
        EXPECT_EQ(read[QStringLiteral("to")].toArray(),
                  QJsonArray({QStringLiteral("ops@example.test"), QStringLiteral("jb@example.test")}));
        EXPECT_EQ(read[QStringLiteral("toNames")].toArray(),
                  QJsonArray({QStringLiteral("Plant Ops"), QString::fromUtf8("J\u00fcrgen B\u00e4r")}));
        EXPECT_EQ(read[QStringLiteral("type")].toString(), QLatin1String(c.type));
        EXPECT_EQ(read[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
        EXPECT_EQ(read[QStringLiteral("encoding")].toString(), QStringLiteral("quoted-printable"));
        // Decoding has to give back the exact bytes, with CR LF and bare LF each as they were and
        // the blanks before line breaks kept. The one addition is the closing CR LF.
        EXPECT_EQ(QByteArray::fromHex(read[QStringLiteral("body")].toString().toLatin1()),
                  c.body.toUtf8() + "\r\n");
        EXPECT_EQ(read[QStringLiteral("defects")].toInt(), 0);
        // Seven bits on the wire, and short lines: headers below 76 characters, the body at most 76.
        const qsizetype split = got.message.indexOf("\r\n\r\n");
        // Offset at which the current line starts. It is compared with split, the end of the
        // headers, to choose the length limit for the line.
        qsizetype at = 0;
        for (const QByteArray& line : got.message.split('\n')) {
            // The cast matters where char is signed: a byte from 0x80 up would be negative there
            // and pass as less than 0x80.
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return uchar(ch) < 0x80; }));
            // With its CR.
            EXPECT_LE(line.size(), at < split ? 76 : 77) << line.toStdString();
            // The split took away the LF, so one more byte is counted for it.
            at += line.size() + 1;
        }
        EXPECT_TRUE(got.message.contains("\r\nMime-version: 1.0\r\n"));
    }
}

// Line breaks in any header text (an alarm's subject, the sender's name or address, a
// recipient's name) stay inside that header: nobody can add a header or a recipient.
TEST_F(NotifyMail, LineBreaksInHeaderTextsAddNoHeader) {
    // The read texts are what a mail reader should show: each run of CR and LF has turned into one
    // blank, so "A", LF, "Bcc: x@y", CR, "B" is read as "A Bcc: x@y B".
    struct Case {
        const char* what;
        QString recipients, from, fromName, subject;
        QString readSubject, readFromName;
        bool wellFormed = true; // a name with ":" and "@" unquoted, an address with a blank: not
    };
    const std::vector<Case> cases = {
        {"subject", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org"), {},
         QStringLiteral("Alarm\r\nBcc: x@y"), QStringLiteral("Alarm Bcc: x@y"), {}},
        {"bare LF and CR", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org"), {},
         QStringLiteral("A\nBcc: x@y\rB"), QStringLiteral("A Bcc: x@y B"), {}},
        {"subject outside ASCII", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org"), {},
         QString::fromUtf8("L\u00fcfter\r\nBcc: x@y"), QString::fromUtf8("L\u00fcfter Bcc: x@y"), {}},
        {"sender name", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org"),
         QStringLiteral("Plant\r\nOps"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("Plant Ops")},
        {"sender name with a header", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org"),
         QStringLiteral("Ops\r\nBcc: x@y"), QStringLiteral("S"), QStringLiteral("S"), {}, false},
        {"recipient name with a header", QStringLiteral("Plant\r\nBcc: x@y <ops@example.test>"),
         QStringLiteral("s@x.org"), {}, QStringLiteral("S"), QStringLiteral("S"), {}, false},
        {"sender address", QStringLiteral("ops@example.test"), QStringLiteral("s@x.org\r\nBcc: x@y"), {},
         QStringLiteral("S"), QStringLiteral("S"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = server.Mails().size();
        CNotifyMail mail(c.recipients, c.from, c.fromName, c.subject, QStringLiteral("Body"), false);
        // The text is built directly as well, so the header checks also cover cases whose sending
        // the server refuses.
        const std::string text = mail.BuildMessage(FixedUtc());
        // Adding 2 keeps the CR LF that ends the last header line and leaves out the empty line
        // and the body.
        const std::string head = text.substr(0, text.find("\r\n\r\n") + 2);
        // Every line of the header part is a header of ours or a folded continuation.
        static const QRegularExpression ours(
            QStringLiteral("^(Date|To|From|Message-ID|Subject|Content-Type|Mime-version|Content-Transfer-"
                           "Encoding): |^ "));
        for (const QString& line : QString::fromStdString(head).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            EXPECT_TRUE(ours.match(line).hasMatch()) << line.toStdString();
        // The lines above are split at CR LF, so a bare LF would stay hidden inside one of them;
        // an extra one makes the two counts differ.
        EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), std::count(head.begin(), head.end(), '\r'));

        const bool sent = mail.Send(server.url(), {}, {}, 0);
        const auto mails = server.Mails();
        if (!sent) {
            // A server may refuse a mangled envelope address; then nothing at all went out.
            EXPECT_EQ(mails.size(), before);
            continue;
        }
        ASSERT_EQ(mails.size(), before + 1);
        const testsupport::ReceivedMail& got = mails.back();
        EXPECT_EQ(got.rcpt, QStringList({QStringLiteral("<ops@example.test>")}));
        // The letters Bcc: may well occur inside a header's text. What must not appear is a line
        // that starts with them, since that would be a header; a folded line starts with a blank
        // and does not match.
        EXPECT_FALSE(got.message.contains("\nBcc:"));
        // A parser may read the malformed headers in more than one way, so for these cases the
        // checks on the raw message and the envelope have to do.
        if (!c.wellFormed)
            continue;
        const QJsonObject read = ReadAsMailReader(got.message);
        EXPECT_EQ(read[QStringLiteral("subject")].toString(), c.readSubject);
        EXPECT_EQ(read[QStringLiteral("fromName")].toString(), c.readFromName);
        EXPECT_EQ(read[QStringLiteral("defects")].toInt(), 0);
    }
}

// A recipient text with a line end would name the address after it as a recipient of its own
// (the envelope takes the bracketed address): it is refused, and nothing goes to the server.
TEST_F(NotifyMail, ARecipientWithALineBreakIsRefusedAndNothingIsSent) {
    // The last case has a good first recipient and a line break in the second: the whole mail is
    // refused, not just the recipient at fault.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"LF", QStringLiteral("ops@example.org\nRCPT TO:<victim6@example.org>")},
        {"CR LF", QStringLiteral("ops@example.org\r\nRCPT TO:<victim6@example.org>")},
        {"CR", QStringLiteral("ops@example.org\rRCPT TO:<victim6@example.org>")},
        {"the second of two", QStringLiteral("ops@example.org;Plant\n<victim6@example.org>")},
    };
    for (const auto& [what, recipients] : cases) {
        SCOPED_TRACE(what);
        // A new log for each case, because the error text may be the same each time and an earlier
        // line would satisfy the check.
        testsupport::FreshProgramLog();
        CNotifyMail mail(recipients, QStringLiteral("s@x.org"), {}, QStringLiteral("S"), QStringLiteral("B"),
                         false);
        EXPECT_FALSE(mail.Send(server.url(), {}, {}, 0));
        // The refusal is reported with one of libcurl's own codes, so callers read it from
        // m_lastResult like a failed transfer.
        EXPECT_EQ(mail.m_lastResult, int(CURLE_BAD_FUNCTION_ARGUMENT));
        EXPECT_NE(mail.m_lastError.find("holds a line break"), std::string::npos) << mail.m_lastError;
        // The message is also written to the log, where a line break copied from the recipient
        // would start a new line.
        EXPECT_EQ(mail.m_lastError.find('\n'), std::string::npos);
        EXPECT_TRUE(LogText().contains(QString::fromStdString(mail.m_lastError))) << LogText().toStdString();
        // The server is shared by the cases, so its list has to stay empty through the whole loop.
        EXPECT_TRUE(server.Mails().empty());
    }
    // The same recipients without the line end go out.
    CNotifyMail mail(QStringLiteral("ops@example.org"), QStringLiteral("s@x.org"), {}, QStringLiteral("S"),
                     QStringLiteral("B"), false);
    ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0)) << mail.m_lastError;
    ASSERT_EQ(server.Mails().size(), 1u);
    EXPECT_EQ(server.Mails().back().rcpt, QStringList{QStringLiteral("<ops@example.org>")});
}

TEST_F(NotifyMail, MailsOfOneMillisecondHaveTheirOwnMessageIds) {
    QSet<QByteArray> ids;
    // With the clock fixed, the time part of the Message-ID is the same in each of the 1000 mails;
    // they can differ only in the eight hex digits.
    for (int i = 0; i < 1000; ++i) {
        CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {},
                         QStringLiteral("S"), QStringLiteral("B"), false);
        mail.SetClock(FixedUtc);
        ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0)) << i;
    }
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1000u);
    static const QRegularExpression id(QStringLiteral("\r\nMessage-ID: <2025159357[0-9a-f]{8}@x\\.org>\r\n"));
    for (const testsupport::ReceivedMail& got : mails) {
        const QRegularExpressionMatch match = id.match(QString::fromLatin1(got.message));
        ASSERT_TRUE(match.hasMatch()) << got.message.toStdString();
        // The whole matched line goes into the set, which drops repeats, so a size of 1000 means
        // that no two mails shared an ID.
        ids.insert(match.captured().toLatin1());
    }
    EXPECT_EQ(ids.size(), 1000);
}

TEST_F(NotifyMail, AMailFarLongerThanTheUploadBufferArrivesWhole) {
    QString body;
    for (int i = 0; body.size() < 200 * 1024; ++i)
        body += QStringLiteral("%1line %2 of the long mail, with some text to fill it up\r\n")
                    .arg(i % 7 == 0 ? QStringLiteral(".") : QString())
                    .arg(i);
    CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {}, QStringLiteral("Long"),
                     body, false);
    mail.SetClock(FixedUtc);
    ASSERT_TRUE(mail.Send(server.url(), {}, {}, 0)) << mail.m_lastError;
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_GT(mails[0].message.size(), 200 * 1024);
    // BuildMessage with the same time gives the same text again, because the random part belongs
    // to the object. The comparison stands inside EXPECT_TRUE, so a mismatch does not print both
    // long texts.
    EXPECT_TRUE(mails[0].message == QByteArray::fromStdString(mail.BuildMessage(FixedUtc())));
}

TEST_F(NotifyMail, TlsLevelsAreLoggedByNameAndApplyOnlyWithALogin) {
    // The server offers no STARTTLS: a level that demands TLS fails, one that tries goes on.
    struct Case {
        int level;
        const char* user;
        const char* password;
        bool sent;
        const char* logged; // "CURL use SSL level ..." or null when no level is set
    };
    // Level 7 has no name and is logged as UNKNOWN, yet it fails like levels 2 and 3 rather than
    // falling back to an unencrypted sending. In the last two rows half of the login is missing,
    // so level 3 is not applied and the mail goes out without TLS.
    const std::vector<Case> cases = {
        {0, "user", "secret", true, "CURL_USE_SSL_NONE"},
        {1, "user", "secret", true, "CURL_USE_SSL_TRY"},
        {2, "user", "secret", false, "CURL_USE_SSL_CONTROL"},
        {3, "user", "secret", false, "CURL_USE_SSL_ALL"},
        {7, "user", "secret", false, "UNKNOWN"},
        {3, "user", "", true, nullptr},
        {3, "", "secret", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " user [" << c.user << "] password [" << c.password << "]");
        testsupport::FreshProgramLog();
        const size_t before = server.Mails().size();
        CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {},
                         QStringLiteral("S"), QStringLiteral("B"), false);
        EXPECT_EQ(mail.Send(server.url(), QString::fromUtf8(c.user), QString::fromUtf8(c.password), c.level),
                  c.sent);
        const QString log = LogText();
        EXPECT_TRUE(log.contains(QStringLiteral("Email sending test")));
        EXPECT_FALSE(log.contains(QStringLiteral("CURLOPT_LOGIN_OPTIONS")));
        if (c.logged)
            EXPECT_TRUE(
                log.contains(QStringLiteral("CURL use SSL level %1\r\n").arg(QLatin1String(c.logged))))
                << log.toStdString();
        else
            EXPECT_FALSE(log.contains(QStringLiteral("CURL use SSL level"))) << log.toStdString();
        const auto mails = server.Mails();
        // A failed TLS demand must end the sending before a mail is taken, so the count stays as
        // it was.
        ASSERT_EQ(mails.size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            EXPECT_EQ(mail.m_lastResult, 0);
            // In this table a logged level and a complete login go together, so the level's name
            // also tells whether the server should have seen a login.
            EXPECT_EQ(mails.back().authenticated, c.logged != nullptr);
            if (c.logged) {
                EXPECT_EQ(mails.back().authUser, QStringLiteral("user"));
            }
        } else {
            // Each failing row gives the same code, since the server offers no TLS in any of them.
            EXPECT_EQ(mail.m_lastResult, int(CURLE_USE_SSL_FAILED));
            EXPECT_FALSE(mail.m_lastError.empty());
            EXPECT_TRUE(log.contains(QStringLiteral("CURL perform failed with error: ") +
                                     QString::fromStdString(mail.m_lastError)));
            EXPECT_TRUE(log.contains(QStringLiteral("Error buffer: ")));
        }
    }
}

TEST_F(NotifyMail, FailedSendingsReportLibcurlsCodeAndText) {
    testsupport::TempFolder folder;
    // The file must not come into being; its absence is checked once all cases have run.
    const QString target = folder.file(QStringLiteral("mail.txt"));
    struct Case {
        const char* what;
        QString url;
        int code;
    };
    const std::vector<Case> cases = {
        {"nothing listens", QStringLiteral("smtp://127.0.0.1:%1").arg(testsupport::ReserveLoopbackPort()),
         int(CURLE_COULDNT_CONNECT)},
        // The address is a setting: it never makes the mail a file write.
        {"a file address", QStringLiteral("file://") + target, int(CURLE_UNSUPPORTED_PROTOCOL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {},
                         QStringLiteral("S"), QStringLiteral("B"), false);
        EXPECT_FALSE(mail.Send(c.url, {}, {}, 0));
        EXPECT_EQ(mail.m_lastResult, c.code);
        EXPECT_FALSE(mail.m_lastError.empty());
        // A later success leaves the text of the failure.
        const std::string error = mail.m_lastError;
        // The same object can send again after a failure. The result goes back to 0 while the
        // error text stays, so success has to be judged by m_lastResult and not by an empty
        // m_lastError.
        EXPECT_TRUE(mail.Send(server.url(), {}, {}, 0));
        EXPECT_EQ(mail.m_lastResult, 0);
        EXPECT_EQ(mail.m_lastError, error);
    }
    EXPECT_FALSE(QFile::exists(target));
}

TEST(NotifyMailHanging, AServerThatStopsAnsweringFailsWithinTheTimeLimits) {
    struct Case {
        const char* what;
        SmtpTestServer::Mode mode;
        int bodyBytes; // large enough to fill the socket buffers of loopback
    };
    // The second body is 16 << 20 = 16777216 bytes. A short one would fit into the socket buffers,
    // and the sender would have handed it over completely without noticing that nobody reads.
    const std::vector<Case> cases = {
        {"never answers: the connect time-out", SmtpTestServer::Mode::Hang, 1},
        {"stops reading in DATA: the low-speed limit", SmtpTestServer::Mode::StallInData, 16 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a server of its own, since the way it falls silent is set at
        // construction.
        SmtpTestServer silent(c.mode);
        ASSERT_TRUE(silent.ready());
        CNotifyMail mail(QStringLiteral("one@example.org"), QStringLiteral("s@x.org"), {},
                         QStringLiteral("S"), QString(c.bodyBytes, u'x'), false);
        // Lowered limits, so that the failure comes well inside the 10000 ms allowed below.
        mail.SetTimeouts(2, 2);
        QElapsedTimer timer;
        timer.start();
        // Send blocks its caller, so it runs in a thread of its own; that lets the test stop
        // waiting after 20 seconds and report a hang instead of hanging too.
        auto sending = std::async(std::launch::async, [&] {
            return mail.Send(silent.url(), QStringLiteral("user"), QStringLiteral("secret"), 0);
        });
        const bool ended = sending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A sending that hangs ends when the server goes.
        silent.Stop();
        // Comes after Stop on purpose. A failing ASSERT returns at once, and the destructor of a
        // future from std::async waits for its thread, so a sending that still hung would block
        // the test here.
        ASSERT_TRUE(ended);
        // The mail's members are read only after the sending has ended, so the two threads do not
        // touch them at the same time.
        EXPECT_FALSE(sending.get());
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_EQ(mail.m_lastResult, int(CURLE_OPERATION_TIMEDOUT));
    }
}

// The probe reads "NtfCurlAuth" of cfg.ini afresh in its own process.
class NotifyMailLogin : public CfgIniTest {};

TEST_F(NotifyMailLogin, AuthOnlyWithUserAndPasswordAndTheMechanismFromTheSetting) {
    SmtpTestServer server;
    ASSERT_TRUE(server.ready());
    struct Case {
        const char* cfg; // the "Notify" section's NtfCurlAuth line, or null for no file
        const char* user;
        const char* password;
        const char* mech;    // null: no AUTH
        const char* options; // the logged login options, or null
    };
    // A blank value counts as no setting. The row with PLAIN and an empty password shows that the
    // option is set and logged even though no login follows.
    const std::vector<Case> cases = {
        // Without options libcurl takes the strongest mechanism offered.
        {nullptr, "user", "secret", "CRAM-MD5", nullptr},
        {"NtfCurlAuth= ", "user", "secret", "CRAM-MD5", nullptr},
        {"NtfCurlAuth=LOGIN", "user", "secret", "LOGIN", "AUTH=LOGIN"},
        {"NtfCurlAuth=PLAIN", "user", "secret", "PLAIN", "AUTH=PLAIN"},
        {"NtfCurlAuth=PLAIN", "user", "", nullptr, "AUTH=PLAIN"},
        {nullptr, "", "secret", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cfg ? c.cfg : "no file") << " user [" << c.user
                                        << "] password [" << c.password << "]");
        // Removed for each case, so that the rows without a file do not find the one written by
        // the row before.
        QFile::remove(CfgPath());
        if (c.cfg)
            WriteCfg(QStringLiteral("[Notify]\n%1\n").arg(QLatin1String(c.cfg)));
        // The probe's lines are looked up in this same log, so it has to be renewed before the
        // probe starts.
        testsupport::FreshProgramLog();
        const size_t before = server.Mails().size();
        QProcess p;
        // Address, user, password and TLS level are passed as arguments; the recipients are not,
        // so the two addresses expected below are the probe's own.
        p.start(
            QStringLiteral(ORVEX_NOTIFY_MAIL_PROBE),
            {server.url(), QString::fromUtf8(c.user), QString::fromUtf8(c.password), QStringLiteral("0")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("sent=1 result=0"));
        // Nothing of the dialogue (and so of the login's Base64) reaches standard error.
        EXPECT_EQ(p.readAllStandardError(), QByteArray());
        const auto mails = server.Mails();
        ASSERT_EQ(mails.size(), before + 1);
        EXPECT_EQ(mails.back().rcpt,
                  QStringList({QStringLiteral("<one@example.org>"), QStringLiteral("<two@example.org>")}));
        EXPECT_EQ(mails.back().authenticated, c.mech != nullptr);
        if (c.mech) {
            EXPECT_EQ(mails.back().authMech, QLatin1String(c.mech));
            EXPECT_EQ(mails.back().authUser, QStringLiteral("user"));
            // CRAM-MD5 answers the server's challenge with a digest and does not transmit the
            // password, so there is nothing to compare. LOGIN and PLAIN do transmit it.
            if (QLatin1String(c.mech) != QLatin1String("CRAM-MD5")) {
                EXPECT_EQ(mails.back().authPassword, QStringLiteral("secret"));
            }
        }
        const QString log = LogText();
        if (c.options)
            EXPECT_TRUE(log.contains(
                QStringLiteral("CURL CURLOPT_LOGIN_OPTIONS :  %1\r\n").arg(QLatin1String(c.options))))
                << log.toStdString();
        else
            EXPECT_FALSE(log.contains(QStringLiteral("CURLOPT_LOGIN_OPTIONS"))) << log.toStdString();
    }
}

TEST(SmtpPassword, TheStoredFormsDecodeAndAnythingElseIsRefused) {
    // Both forms are made here at run time, and the first password holds a letter outside ASCII,
    // so the round trip covers more than plain ASCII.
    QString protectedForm, scrambled;
    ASSERT_TRUE(ProgramSecretStore().Protect(QStringLiteral("s3cret-\u00e4"), protectedForm));
    ASSERT_TRUE(ScrambleText(QStringLiteral("older-pass"), scrambled));
    QString damaged = protectedForm;
    // A character in the middle: every bit of it belongs to the nonce or the cipher text.
    const qsizetype middle = SecretStore::Mark().size() + 20;
    // Puts B where an A stands and A anywhere else, so the character changes whatever it was.
    damaged[middle] = damaged[middle] == u'A' ? u'B' : u'A';
    struct Case {
        const char* what;
        QString code;
        bool ok;
        QString password;
    };
    // A refused code has to leave the output as it was, which is why the failing rows expect the
    // text that password is set to before the call. A clear text is refused too and not passed
    // through as a password.
    const std::vector<Case> cases = {
        {"the secret store's form", protectedForm, true, QStringLiteral("s3cret-\u00e4")},
        {"the scrambled form of older files", scrambled, true, QStringLiteral("older-pass")},
        {"a damaged protected form", damaged, false, QStringLiteral("untouched")},
        {"a clear text", QStringLiteral("plain"), false, QStringLiteral("untouched")},
        {"a scrambled form cut short", scrambled.left(100), false, QStringLiteral("untouched")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case; otherwise the result of one row could pass for that of the next.
        QString password = QStringLiteral("untouched");
        EXPECT_EQ(DecodeSmtpPassword(c.code, password), c.ok);
        EXPECT_EQ(password, c.password);
    }
}

} // namespace

namespace {

// Joins the temporary cfg.ini of CfgIniTest with a server. SetUp does not check the server here,
// so the test does it first.
class NotifyMailSettings : public CfgIniTest {
protected:
    SmtpTestServer server;
};

} // namespace

// A sender name typed with a line end in it cannot add a line to cfg.ini: the recipient that
// the collector reads back is the real one, and so is the only address the mail goes to.
TEST_F(NotifyMailSettings, ALineEndTypedIntoTheSenderNameAddsNoRecipient) {
    ASSERT_TRUE(server.ready());
    // Written out as it stands, the second half would form a Recipient line of its own in the INI
    // file.
    const QString typed = QStringLiteral("Ops\r\nRecipient=victim7@example.org");
    {
        cUserGlobalSettings s;
        s.Load();
        s.SmtpUrl = server.url();
        s.Sender = QStringLiteral("alarms@plant.example.org");
        s.Recipient = QStringLiteral("ops@example.org");
        // Saved once with good values, so the second save differs in the sender name alone and
        // what the file holds afterwards shows how that name was treated.
        s.Save();
        s.SenderName = typed;
        s.Save();
    }
    EXPECT_FALSE(CfgText().contains(QStringLiteral("victim7"))) << CfgText().toStdString();
    // Read as the collector reads it: the file as it lies on the disk, parsed anew.
    testsupport::TempFolder other;
    // A copy under another path, so the read cannot be answered with values kept in memory for the
    // path that was just saved.
    const QString copy = other.file(QStringLiteral("cfg.ini"));
    ASSERT_TRUE(testsupport::WriteBytes(copy, testsupport::ReadBytes(CfgPath())));
    // The default is an empty text, so a key that is absent and one without a value read the same.
    const auto read = [&](const char* key) {
        return platform::GetPrivateProfileString(QStringLiteral("Notify"), QString::fromLatin1(key), {},
                                                 copy);
    };
    EXPECT_EQ(read("Recipient"), QStringLiteral("ops@example.org"));
    // Refused: the name stays as it was before.
    EXPECT_TRUE(read("SenderName").isEmpty()) << read("SenderName").toStdString();
    // Built entirely from the values read back, the server's address included, so the sending
    // proves what the file says and not what the settings object held.
    CNotifyMail mail(read("Recipient"), read("Sender"), read("SenderName"),
                     QStringLiteral("Start of data collection"), QStringLiteral("Body"), false);
    ASSERT_TRUE(mail.Send(read("SmtpUrl"), {}, {}, 0)) << mail.m_lastError;
    ASSERT_EQ(server.Mails().size(), 1u);
    EXPECT_EQ(server.Mails().back().rcpt, QStringList{QStringLiteral("<ops@example.org>")});
}
