// The notifier's mail: the HTML body, the settings, the sending schedule with its retries and
// escalations, and units filing from many threads while it sends, against the SMTP server of
// the tests on loopback.
#include "core/LocaleTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramSecrets.h"
#include "core/ProgramTime.h"
#include "core/ScrambledText.h"
#include "model/alarms/AlarmNotifier.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/SecretStore.h"
#include "settings/UserGlobalSettings.h"
#include "support/SmtpTestServer.h"

#include "TreeDbDouble.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

namespace {

using testsupport::SmtpTestServer;

CBranch* Add(CBranch* parent, int32_t type, const char* name) {
    auto* b = new CBranch(nullptr, parent, type);
    // The name is set before the sorted insert, so the branch is complete when the parent places
    // it.
    b->SetName(QString::fromUtf8(name));
    parent->InsertChildSorted(b);
    return b;
}

CDataCell* Cell(CBranch* parent, const char* name, bool withUnit = false) {
    CDataCell* cell = CreateNewDataCell(1, nullptr, parent);
    cell->SetName(QString::fromUtf8(name));
    // Without a unit the cell keeps an empty one, and the mail then shows the bare number.
    cell->SetUnit(withUnit ? k220::UnitMmPerS : k220::PhysicalUnit{});
    parent->InsertChildSorted(cell);
    return cell;
}

SeverityRec Level(const char* name, int32_t color, int32_t severity) {
    SeverityRec l;
    // The id equals the severity, so two levels of different severity are also different levels by
    // id.
    l.Id = severity;
    l.Name = QString::fromUtf8(name);
    // Red sits in the low byte: 255 comes out as #ff0000 in the mail, and 0x0080ff as #ff8000.
    l.Color = color;
    l.Severity = severity;
    return l;
}

// 5 January 2025 09:03:05 local program time, and seconds after it.
double At(double seconds = 0) {
    SYSTEMTIME st;
    st.wYear = 2025;
    st.wMonth = 1;
    st.wDay = 5;
    st.wHour = 9;
    st.wMinute = 3;
    st.wSecond = 5;
    // The result is in milliseconds while the argument is in seconds, so At(0.001) is one
    // millisecond after At().
    return SystemTimeToMs(st) + seconds * 1000;
}

// Shares one plant among the tests: Pump with A and B, Fan with C, Idle with I, and Loose directly
// below the root without a machine. The clock is the member now, so a test moves time by assigning
// to it instead of waiting.
class AlarmMail : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check, because without the listening server the URL set below would lead
        // nowhere.
        ASSERT_TRUE(server.ready());
        root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
        root->SetName(QStringLiteral("Plant"));
        pump = Add(root.get(), BRANCH_MACHINE, "Pump");
        fan = Add(root.get(), BRANCH_MACHINE, "Fan");
        idle = Add(root.get(), BRANCH_MACHINE, "Idle");
        CBranch* p1 = Add(pump, BRANCH_POINT_1D, "P1");
        a = Cell(p1, "A", true);
        b = Cell(p1, "B");
        c = Cell(Add(fan, BRANCH_POINT_1D, "F1"), "C", true);
        i = Cell(Add(idle, BRANCH_POINT_1D, "I1"), "I");
        loose = Cell(root.get(), "Loose");
        settings.Sender = QStringLiteral("alarms@plant.example.org");
        settings.SenderName = QStringLiteral("Plant");
        // The semicolon separates two recipients, which the server later sees as two separate
        // addresses.
        settings.Recipient = QStringLiteral("one@example.org;two@example.org");
        settings.Subject = QStringLiteral("Limits exceeded");
        settings.SmtpUrl = server.url();
        settings.UseSsl = 0;
        // Positive values are minutes, so repeated mails are 300 seconds apart unless a test sets
        // another interval.
        settings.MinNtfTmInt = 5;
        notifier.SetClock([this] { return now.load(); });
    }

    AlarmNotifyRecord Rec(CDataCell* cell, double value, const SeverityRec& level, double time = At()) {
        // A green OK level of severity 1 goes ahead of the given level, which is the one that the
        // mail shows.
        return {cell, time, value, Level("OK", 0x00ff00, 1), level};
    }
    // The bodies of the mails received, in order.
    std::vector<QString> Bodies() const {
        std::vector<QString> bodies;
        // The body begins after the first blank line of the message; the 4 skips the two line
        // breaks that form it.
        for (const auto& m : server.Mails())
            bodies.push_back(QString::fromUtf8(m.message.mid(m.message.indexOf("\r\n\r\n") + 4)));
        return bodies;
    }

    SmtpTestServer server;
    // Fixes the regional settings for the whole test, since the expected dates and decimal points
    // are compared as text.
    ScopedRegionalSettings regional{EnglishSettings()};
    std::unique_ptr<CBranch> root;
    CBranch *pump = nullptr, *fan = nullptr, *idle = nullptr;
    CDataCell *a = nullptr, *b = nullptr, *c = nullptr, *i = nullptr, *loose = nullptr;
    TreeDbDouble db;
    cUserGlobalSettings settings;
    // Declared before the notifier, whose clock reads it, so that it is still there while the
    // notifier is destroyed. It is atomic because the clock may be read from another thread.
    std::atomic<double> now{At()};
    AlarmNotifier notifier;
};

TEST_F(AlarmMail, TheBodyIsTheTableOfThePendingRecordsGroupedByMachine) {
    const SeverityRec alert = Level("Alert", 255, 3);
    const SeverityRec danger = Level("Danger", 0x0080ff, 5); // blue 0, green 0x80, red 0xff
    ASSERT_TRUE(notifier.ReadSettings(&settings, &db));
    // A group that was mailed before and has nothing now writes neither separator nor title.
    ASSERT_TRUE(notifier.Add(Rec(i, 1, alert)));
    ASSERT_EQ(notifier.SendIfDue(nullptr), 1);
    QString body = QStringLiteral("untouched");
    // With nothing pending the call returns false and leaves the caller's string as it was.
    EXPECT_FALSE(notifier.BuildMailBody(body));
    EXPECT_EQ(body, QStringLiteral("untouched"));

    ASSERT_TRUE(notifier.Add(Rec(a, 2.5, alert, At(1))));
    // DBL_MAX here and the NaN below stand for a missing value, and both are written as a dash
    // without a unit.
    ASSERT_TRUE(notifier.Add(Rec(b, DBL_MAX, danger, At(2))));
    ASSERT_TRUE(notifier.Add(Rec(c, std::nan(""), alert, At(3))));
    ASSERT_TRUE(notifier.Add(Rec(loose, 1.23456, danger, At(4))));
    // Filed after the loose cell but expected in the Fan group, above NO MACHINE: rows are
    // gathered by machine, not listed purely by time. The earlier Alert of the same cell keeps its
    // own row, as the level differs.
    ASSERT_TRUE(notifier.Add(Rec(c, 0.5, danger, At(5))));
    ASSERT_TRUE(notifier.BuildMailBody(body));
    // The English time pattern's "tt" writes the AM/PM text.
    const QString expected =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<style>\n"
        "table {border-collapse: collapse; width: 100%; max-width: 980px;}\n"
        "th {border: 1px solid #236e9f; padding: 3px; color: #ffffff;}\n"
        "td {border: 1px solid #236e9f; padding: 3px;}\n"
        ".circle { padding: 0px 0.65em; border-radius: 50%; }</style>\n"
        "</head>\n"
        "<body>\n"
        "<H3>The following limit values have been exceeded</H3>\n"
        "<p>Orvex detected exceeding vibration limit value(s). Pay attention on following machine(s). </p>\n"
        "<table><tr style=\"background-color: #2d8cca;\"><th>Name</th>\n"
        "<th>Date</th>\n"
        "<th>Value</th>\n"
        "<th>Alarm</th>\n"
        "</tr>\n"
        "<tr><td colspan=\"4\"><b>Plant\\Pump</b>\n"
        "</td>\n"
        "</tr>\n"
        "<tr><td>P1\\A</td>\n"
        "<td>1/5/2025 9:03:06 AM</td>\n"
        "<td>2.5 mm/s</td>\n"
        "<td><span class=\"circle\" style=\"background-color: #ff0000;\"></span> &nbsp;Alert</td>\n"
        "</tr>\n"
        "<tr><td>P1\\B</td>\n"
        "<td>1/5/2025 9:03:07 AM</td>\n"
        "<td>-</td>\n"
        "<td><span class=\"circle\" style=\"background-color: #ff8000;\"></span> &nbsp;Danger</td>\n"
        "</tr>\n"
        "<tr><td colspan=\"4\"></td>\n"
        "</tr>\n"
        "<tr><td colspan=\"4\"><b>Plant\\Fan</b>\n"
        "</td>\n"
        "</tr>\n"
        "<tr><td>F1\\C</td>\n"
        "<td>1/5/2025 9:03:08 AM</td>\n"
        "<td>-</td>\n"
        "<td><span class=\"circle\" style=\"background-color: #ff0000;\"></span> &nbsp;Alert</td>\n"
        "</tr>\n"
        "<tr><td>F1\\C</td>\n"
        "<td>1/5/2025 9:03:10 AM</td>\n"
        "<td>0.5 mm/s</td>\n"
        "<td><span class=\"circle\" style=\"background-color: #ff8000;\"></span> &nbsp;Danger</td>\n"
        "</tr>\n"
        "<tr><td colspan=\"4\"></td>\n"
        "</tr>\n"
        "<tr><td colspan=\"4\"><b>NO MACHINE</b>\n"
        "</td>\n"
        "</tr>\n"
        "<tr><td></td>\n"
        "<td>1/5/2025 9:03:09 AM</td>\n"
        "<td>1.23</td>\n" // no unit, no blank
        "<td><span class=\"circle\" style=\"background-color: #ff8000;\"></span> &nbsp;Danger</td>\n"
        "</tr>\n"
        "</table>\n"
        "\n"
        "</body>\n"
        "</html>";
    // The comparison covers the whole page, so a change to one blank, line break or style in the
    // notifier's output has to be made in the expected text too.
    EXPECT_EQ(body.toStdString(), expected.toStdString());

    // The mail carries it as HTML with the settings' subject.
    now = At(3600);
    // Building the body left the records pending, so they can still be mailed. An hour is well
    // past the 300 seconds since the first mail.
    ASSERT_EQ(notifier.SendIfDue(nullptr), 1);
    const auto mails = server.Mails();
    // The first of the two is the mail for Idle, so the one under test has index 1.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1].rcpt,
              QStringList({QStringLiteral("<one@example.org>"), QStringLiteral("<two@example.org>")}));
    EXPECT_TRUE(mails[1].message.contains(
        "\r\nSubject: Limits exceeded\r\nContent-Type: text/html; charset=utf-8\r\n"));
    // The message as received ends with one more line break than the body that was built.
    EXPECT_EQ(Bodies()[1], body + QStringLiteral("\r\n"));
    EXPECT_FALSE(notifier.HasPending());
}

TEST_F(AlarmMail, InsertedTextsAreEscaped) {
    // Machine, point, cell, unit and level name each carry markup characters, because each reaches
    // the page by its own insertion. Filing and building the body need no settings to have been
    // read.
    CBranch* odd = Add(root.get(), BRANCH_MACHINE, "Pump <1> & Co");
    CBranch* point = Add(odd, BRANCH_POINT_1D, "\"P\"");
    CDataCell* cell = Cell(point, "<b>x</b>");
    cell->SetUnit(MakeCustomUnit(QStringLiteral("m<s")));
    ASSERT_TRUE(notifier.Add(Rec(cell, 2, Level("Hi & <Lo>", 255, 3))));
    QString body;
    ASSERT_TRUE(notifier.BuildMailBody(body));
    EXPECT_TRUE(body.contains(QStringLiteral("<b>Plant\\Pump &lt;1&gt; &amp; Co</b>"))) << body.toStdString();
    // The backslash between point and cell is the path separator and stays as it is; only the
    // names around it are escaped.
    EXPECT_TRUE(body.contains(QStringLiteral("<td>&quot;P&quot;\\&lt;b&gt;x&lt;/b&gt;</td>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<td>2 m&lt;s</td>"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("&nbsp;Hi &amp; &lt;Lo&gt;</td>"))) << body.toStdString();
}

TEST_F(AlarmMail, SettingsArePasswordDecodedAndRefusedWhenIncomplete) {
    const SeverityRec alert = Level("Alert", 255, 3);
    ASSERT_TRUE(notifier.Add(Rec(a, 1, alert)));
    // Result 4 means that there are no usable settings, even though a record is waiting.
    EXPECT_EQ(notifier.SendIfDue(nullptr), 4); // never read
    EXPECT_FALSE(notifier.SendMail(QStringLiteral("S"), QStringLiteral("B")));
    EXPECT_FALSE(notifier.ReadSettings(nullptr, &db));
    EXPECT_FALSE(notifier.ReadSettings(&settings, nullptr));
    settings.SmtpPswdHash = QStringLiteral("not a stored form");
    EXPECT_FALSE(notifier.ReadSettings(&settings, &db));
    // The refused read has not left half a configuration behind: sending still reports 4 and
    // nothing reaches the server.
    EXPECT_EQ(notifier.SendIfDue(nullptr), 4);
    EXPECT_TRUE(server.Mails().empty());

    struct Case {
        const char* what;
        QString password;
    };
    QString protectedForm, scrambled;
    ASSERT_TRUE(ProgramSecretStore().Protect(QStringLiteral("new-secret"), protectedForm));
    ASSERT_TRUE(ScrambleText(QStringLiteral("old-secret"), scrambled));
    settings.SmtpUser = QStringLiteral("mailer");
    // The stored password may come in either of two forms, protected by the secret store or
    // scrambled, and both must decode to the original text.
    for (const auto& [form, password] : {std::pair{protectedForm, QStringLiteral("new-secret")},
                                         std::pair{scrambled, QStringLiteral("old-secret")}}) {
        SCOPED_TRACE(password.toStdString());
        settings.SmtpPswdHash = form;
        ASSERT_TRUE(notifier.ReadSettings(&settings, &db));
        // An undecodable one later keeps what was read.
        settings.SmtpPswdHash = QStringLiteral("not a stored form");
        EXPECT_FALSE(notifier.Init(&settings, &db));
        ASSERT_TRUE(notifier.SendMail(QStringLiteral("Start"), QStringLiteral("Plain <text>")));
        // The server keeps the mails of both rounds, so the last one belongs to this round.
        const auto mail = server.Mails().back();
        ASSERT_TRUE(mail.authenticated);
        EXPECT_EQ(mail.authUser, QStringLiteral("mailer"));
        // The server's challenge answered with the decoded password.
        const QByteArray digest =
            QMessageAuthenticationCode::hash("<1.2@loopback>", password.toUtf8(), QCryptographicHash::Md5)
                .toHex();
        EXPECT_EQ(mail.authDigest, QString::fromLatin1(digest));
        EXPECT_TRUE(mail.message.contains("\r\nSubject: Start\r\n\r\nPlain <text>\r\n"));
        // SendMail passes plain text: the angle brackets arrive unescaped and no HTML content type
        // is announced, unlike in the alarm mails.
        EXPECT_FALSE(mail.message.contains("Content-Type"));
    }
}

TEST_F(AlarmMail, TheScheduleKeepsTheIntervalAndMailsEscalationsAtOnce) {
    struct Case {
        int32_t minNtfTmInt;
        double intervalSeconds;
    };
    // Zero means a day, a negative number counts seconds and a positive one minutes: -90 gives 90
    // seconds, 5 gives 300 and 1440 gives 86400.
    const std::vector<Case> cases = {{0, 24 * 3600}, {-90, 90}, {5, 300}, {1440, 86400}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.minNtfTmInt);
        EXPECT_EQ(AlarmNotifier::IntervalMs(k.minNtfTmInt), k.intervalSeconds * 1000);
        // A new notifier for each case, so that no mailed level or send time carries over from the
        // previous interval.
        AlarmNotifier n;
        std::atomic<double> t{At()};
        n.SetClock([&] { return t.load(); });
        settings.MinNtfTmInt = k.minNtfTmInt;
        ASSERT_TRUE(n.ReadSettings(&settings, &db));
        // Result 2 means that nothing is pending, 1 that a mail went out and 3 that records wait
        // for their time.
        EXPECT_EQ(n.SendIfDue(nullptr), 2);
        ASSERT_TRUE(n.Add(Rec(a, 1, Level("Alert", 255, 3))));
        QString text = QStringLiteral("untouched");
        EXPECT_EQ(n.SendIfDue(&text), 1); // the first is due at once
        // A successful send clears the caller's text, which otherwise carries the error.
        EXPECT_EQ(text, QString());
        EXPECT_EQ(n.SendIfDue(nullptr), 2);
        // The same level of the same machine waits for the interval.
        ASSERT_TRUE(n.Add(Rec(b, 2, Level("Alert", 255, 3))));
        // One millisecond before the interval ends, which pins the limit from below.
        t = At(k.intervalSeconds - 0.001);
        EXPECT_EQ(n.SendIfDue(nullptr), 3);
        // A lower level of another machine too: its group starts below any level.
        ASSERT_TRUE(n.Add(Rec(c, 2, Level("Low", 255, 2))));
        // The mail set off by Fan also takes along the record of B that was still waiting.
        EXPECT_EQ(n.SendIfDue(nullptr), 1);
        t = At(k.intervalSeconds);
        // The first interval is over now, yet the result is 2 and not 1, which shows that B's
        // record is no longer pending.
        EXPECT_EQ(n.SendIfDue(nullptr), 2);
        ASSERT_TRUE(n.Add(Rec(a, 3, Level("Alert", 255, 3))));
        ASSERT_TRUE(n.Add(Rec(c, 3, Level("Low", 255, 2))));
        // The escalated mail went at the interval less 1 ms: the next is due an interval later.
        t = At(2 * k.intervalSeconds - 0.002);
        // With 300 seconds the last mail went at 299.999, so the next is due at 599.999; the clock
        // stands at 599.998.
        EXPECT_EQ(n.SendIfDue(nullptr), 3);
        // A higher level than the one mailed for the machine goes at once.
        ASSERT_TRUE(n.Add(Rec(a, 4, Level("Danger", 255, 5))));
        // Danger with severity 5 exceeds the 3 mailed for Pump. The two waiting records go in the
        // same mail, so nothing is left afterwards.
        EXPECT_EQ(n.SendIfDue(nullptr), 1);
        EXPECT_FALSE(n.HasPending());
    }
}

TEST_F(AlarmMail, FailedSendsAreRetriedAfterAMinuteTwiceThenAfterTheInterval) {
    settings.MinNtfTmInt = 10; // 600 s
    const QString working = settings.SmtpUrl;
    // The address points to a reserved loopback port instead of the test server, so sending fails
    // without leaving the machine.
    settings.SmtpUrl = QStringLiteral("smtp://127.0.0.1:%1").arg(testsupport::ReserveLoopbackPort());
    ASSERT_TRUE(notifier.ReadSettings(&settings, &db));
    ASSERT_TRUE(notifier.Add(Rec(a, 1, Level("Alert", 255, 3))));
    QString text;
    // Result 5 is a failed send, and the text then holds a reason.
    EXPECT_EQ(notifier.SendIfDue(&text), 5);
    EXPECT_FALSE(text.isEmpty());
    struct Step {
        double seconds;
        int result;
    };
    // Times count from the first failure at 0. Retries fall at 60 and 120, then 600 seconds later
    // at 720, and the next at 1320; each limit is also tested a millisecond early.
    const std::vector<Step> steps = {
        {59.999, 3},   {60, 5},  // first retry after a minute
        {119.999, 3},  {120, 5}, // the second after another
        {719.999, 3},  {720, 5}, // then after the interval
        {1319.999, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        now = At(s.seconds);
        EXPECT_EQ(notifier.SendIfDue(nullptr), s.result);
        // While failures are outstanding an escalation waits too.
        if (s.result == 5) {
            // The severity grows with the time, giving 65, 125 and 725, so each record is a real
            // escalation and a separate level. The early check in the next step still expects 3.
            ASSERT_TRUE(notifier.Add(Rec(a, 2, Level("Danger", 255, 5 + int(s.seconds)))));
        }
    }
    EXPECT_TRUE(server.Mails().empty());
    // The records were all kept: the mail that finally goes holds them.
    settings.SmtpUrl = working;
    // Reading the settings again changes the server but does not drop the pending records.
    ASSERT_TRUE(notifier.ReadSettings(&settings, &db));
    now = At(1320);
    EXPECT_EQ(notifier.SendIfDue(nullptr), 1);
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Four rows: the first Alert and the three Danger records added after the failures at 60, 120
    // and 720.
    EXPECT_EQ(bodies[0].count(QStringLiteral("<td>P1\\A</td>")), 4);
    // Success resets the count: the next escalation goes at once.
    ASSERT_TRUE(notifier.Add(Rec(a, 2, Level("Worse", 255, 9999))));
    now = At(1321);
    // Only a second after the last mail and far inside the 600 seconds, so it is the higher
    // severity that makes it go.
    EXPECT_EQ(notifier.SendIfDue(nullptr), 1);
}

TEST_F(AlarmMail, RecordsFiledByEightThreadsWhileSendingAreEachMailedOnceOrStillPending) {
    // Minus one means an interval of one second, which matches the step of the clock below.
    settings.MinNtfTmInt = -1;
    ASSERT_TRUE(notifier.ReadSettings(&settings, &db));
    // Every call of the clock is a second later: each send is due.
    std::atomic<int> ticks{0};
    notifier.SetClock([&] { return At(ticks.fetch_add(1) + 1.0); });
    constexpr int kThreads = 8;
    constexpr int kSends = 6;
    // The cells are put into the tree before the threads start, so the tree itself does not change
    // while they file. Odd threads use Pump and even ones Fan, which makes several threads share a
    // machine group.
    std::vector<CDataCell*> cells;
    for (int t = 0; t < kThreads; ++t)
        cells.push_back(
            Cell(Add(t % 2 ? pump : fan, BRANCH_POINT_1D, QStringLiteral("T%1").arg(t).toUtf8().constData()),
                 "X"));
    // The threads file until several mails have gone, so that filing and sending overlap.
    std::atomic<bool> stop{false};
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // plain integers are enough.
    std::vector<int> filed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The stop flag is checked before a record is filed, not between filing and counting,
            // so a filed record is also counted.
            for (int r = 0; !stop.load(); ++r) {
                // Distinct levels: no record replaces another.
                const QByteArray name = QStringLiteral("T%1R%2").arg(t).arg(r).toUtf8();
                notifier.Add(Rec(cells[t], r, Level(name.constData(), 255, 2 + r), At(r)));
                // The answer is ignored; the call is there to read the pending state while other
                // threads file and the main one sends.
                notifier.HasPending();
                filed[t] = r + 1;
            }
        });
    int sent = 0;
    // Only successful sends count. When nothing is pending yet the loop simply asks again, until
    // six mails have gone.
    while (sent < kSends)
        if (notifier.SendIfDue(nullptr) == 1)
            ++sent;
    // The threads must have ended before anything is counted, or records could still arrive
    // between reading the mails and the remainder.
    stop = true;
    for (std::thread& t : threads)
        t.join();
    // A multiset keeps repeats, so a record mailed twice shows up as a count of 2 instead of
    // vanishing.
    std::multiset<QString> mailed;
    const QRegularExpression name(QStringLiteral("&nbsp;(T\\d+R\\d+)</td>"));
    const auto bodies = Bodies();
    EXPECT_EQ(bodies.size(), size_t(kSends));
    for (const QString& body : bodies)
        for (const auto& m : name.globalMatch(body))
            mailed.insert(m.captured(1));
    QString rest;
    // Records filed after the last send are still pending and are read from a body built for them;
    // false means that none were left.
    if (notifier.BuildMailBody(rest)) {
        for (const auto& m : name.globalMatch(rest))
            mailed.insert(m.captured(1));
    }
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t) {
        total += size_t(filed[t]);
        // A count of 0 would be a lost record, and 2 one that was mailed twice or mailed and still
        // kept.
        for (int r = 0; r < filed[t]; ++r)
            ASSERT_EQ(mailed.count(QStringLiteral("T%1R%2").arg(t).arg(r)), 1u) << t << " " << r;
    }
    // Equal totals rule out names in the mails that no thread filed.
    EXPECT_EQ(mailed.size(), total);
}

} // namespace
