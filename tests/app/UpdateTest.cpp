// The update information, the download and the frame's update check against a fake update
// server over HTTPS on loopback.
#include "FrameTestSupport.h"
#include "ModalDriver.h"
#include "app/MainFrame.h"
#include "app/update/Download.h"
#include "app/update/UpdateDialogs.h"
#include "app/update/UpdateInfo.h"
#include "app/update/UpdateSignature.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramVersion.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/PrivateProfile.h"
#include "service/ServiceHarness.h"
#include "settings/UserGlobalSettings.h"
#include "support/RecordingShellLauncher.h"
#include "support/ScopedProgramFolder.h"
#include "support/UpdateServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

namespace {

using namespace platform::ui;

// Folder for the window pictures; the path is fixed at build time by the ORVEX_ARTEFACT_DIR macro,
// which must expand to a string literal.
const QString kUpdateArtefactDir = QStringLiteral(ORVEX_ARTEFACT_DIR);

// Grabs the window as it is painted now, so callers must run while the dialog is still open. A
// failed save is a non-fatal expectation and the calling test goes on.
void UpdateSaveArtefact(QWidget* window, const QString& name) {
    QDir().mkpath(kUpdateArtefactDir);
    EXPECT_TRUE(window->grab().save(kUpdateArtefactDir + "/" + name));
}

// Version, link and extra go in unescaped, so callers must pass text that is already valid XML.
// The extra block lands inside the release element after txtVer, which is where the notes cases
// need it.
QByteArray UpdateXml(const QString& version, const QString& link, const QByteArray& extra = {},
                     const QByteArray& txtVer = "1") {
    return "<?xml version=\"1.0\"?>\n<release>\n<version>" + version.toUtf8() + "</version>\n<link>" +
           link.toUtf8() + "</link>\n<txtVer>" + txtVer + "</txtVer>\n" + extra + "</release>\n";
}

// Keeps a reference to the field, so the field must outlive this object. The old value is copied
// in the initialiser list, before the body overwrites it, and comes back on every way out of the
// scope.
struct ScopedText {
    QString& field;
    QString saved;
    ScopedText(QString& f, const QString& value) : field(f), saved(f) { field = value; }
    ~ScopedText() { field = saved; }
};

TEST(UpdateInfoTest, ParseTableOfFiles) {
    testsupport::TempFolder folder;
    const QString english = QStringLiteral("eng.lng");
    const auto saved = g_UserGlobalSettings.Language;
    // Matches the text_deu block below. With notes in both languages the parser must pick
    // "Erstens"; with text_eng alone it must fall back to English.
    g_UserGlobalSettings.Language.second = QStringLiteral("deu.lng");
    struct Case {
        const char* name;
        QByteArray text;
        bool ok;
        QString version;
        QStringList items;
        int format;
    };
    // The stray line breaks around the items must be trimmed. The XML decoder turns "&amp;ndash;"
    // into "&ndash;", which the parser must then turn into a plain hyphen, giving "First - fix".
    const QByteArray notesEng =
        "<text_eng>\n<li> First &amp;ndash; fix \n</li><li>\r\nSecond</li></text_eng>\n";
    const QByteArray notesDeu = "<text_deu><li>Erstens</li></text_deu>";
    const QByteArray big = QByteArray(200, 'x') + "\n";
    QByteArray longFile = "<release><version>1.2.3.4</version><link>a/b.run</link>";
    while (longFile.size() < 30000)
        longFile += big;
    // A three-part version is expected back with ".0" added. Rows with ok false leave the
    // remaining columns empty because the loop below never compares them.
    const std::vector<Case> cases = {
        {"four parts", UpdateXml("4.3.1.2", "x/y.run"), true, "4.3.1.2", {}, 1},
        {"three parts", UpdateXml("4.3.1", "x/y.run"), true, "4.3.1.0", {}, 1},
        {"user's language",
         UpdateXml("1.0.0", "l/s.run", notesEng + notesDeu),
         true,
         "1.0.0.0",
         {"Erstens"},
         1},
        {"English fallback",
         UpdateXml("1.0.0", "l/s.run", notesEng),
         true,
         "1.0.0.0",
         {"First - fix", "Second"},
         1},
        {"no notes",
         UpdateXml("1.0.0", "l/s.run", "<text_fra><li>x</li></text_fra>"),
         true,
         "1.0.0.0",
         {},
         1},
        {"format 2", UpdateXml("1.0.0", "l/s.run", notesDeu, "2"), true, "1.0.0.0", {"Erstens"}, 2},
        {"no link", "<release><version>1.0.0</version><txtVer>1</txtVer></release>", false, {}, {}, 0},
        {"no release", "<version>1.0.0</version><link>a</link><txtVer>1</txtVer>", false, {}, {}, 0},
        // The rest comes after the limit: txtVer is never read.
        {"past the limit", longFile + big + "<txtVer>1</txtVer></release>\n", false, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QString::fromLatin1(c.name) + ".xml");
        ASSERT_TRUE(testsupport::WriteBytes(path, c.text));
        // A fresh object for each case, so items or a version from an earlier file cannot hide a
        // value the parser failed to set.
        UpdateInfo info;
        EXPECT_EQ(info.Parse(path), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(info.version, c.version);
        EXPECT_EQ(info.items, c.items);
        EXPECT_EQ(info.notesFormat, c.format);
    }
    // A file that does not exist must give false, just like a malformed one.
    UpdateInfo missing;
    EXPECT_FALSE(missing.Parse(folder.file("none.xml")));
    g_UserGlobalSettings.Language = saved;
    (void)english;
}

TEST(UpdateInfoTest, ComparisonRulesAndTarget) {
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    UpdateInfo info;
    // Status 0 stands for a successful fetch here. The end of the test sets it to 1 and expects
    // both the target and the link to be refused, however good the link is.
    info.status = 0;
    const int own = GetProgramVersionNumber();
    // Adding 1 changes only the fourth part of the version. The check called with true ignores
    // that part, the one called with false counts it. Adding 100 reaches the third part, which
    // counts for both.
    info.version = FormatVersionNumber(own + 1);
    EXPECT_FALSE(info.IsNewerThanProgram(true));
    EXPECT_TRUE(info.IsNewerThanProgram(false));
    info.version = FormatVersionNumber(own + 100);
    EXPECT_TRUE(info.IsNewerThanProgram(true));
    info.version = QStringLiteral("1.2.3.9");
    EXPECT_TRUE(info.IsNewerThan(ParseVersionNumber("1.2.3.4")));
    EXPECT_EQ(ParseVersionNumber("1.2.3.9") / 100, ParseVersionNumber("1.2.3.4") / 100);
    // A part of 100 makes the version unusable: it must not count as newer even against 0, which
    // any valid version above zero would beat.
    info.version = QStringLiteral("99.100.0.0");
    EXPECT_FALSE(info.IsNewerThanProgram(false));
    EXPECT_FALSE(info.IsNewerThan(0));

    QString target;
    // The target name is the last path segment without the query, so "setup-4.1.run?x=1" becomes
    // "setup-4.1.run" in the temp folder. A last segment without an extension, as in the next
    // link, is refused.
    info.link = QStringLiteral("https://host/files/setup-4.1.run?x=1");
    ASSERT_TRUE(info.GetDownloadTarget(target));
    EXPECT_EQ(target, GetTempFolder() + "/setup-4.1.run");
    info.link = QStringLiteral("https://host/files/setup");
    EXPECT_FALSE(info.GetDownloadTarget(target));
    info.status = 1;
    info.link = QStringLiteral("https://host/a.run");
    EXPECT_FALSE(info.GetDownloadTarget(target));
    EXPECT_FALSE(info.GetDownloadLink(target));
}

TEST(DownloadTest, StateNames) {
    const QStringList names = {"DWLD_UNDEF",  "DWLD_IN_PROGRESS",      "DWLD_OK",           "DWLD_ABORT",
                               "DWLD_FAILED", "DWLD_SOURCE_NOT_FOUND", "DWLD_UNKNOWN_ERROR"};
    // The position in the list is the numeric state, so the order matters: 5 is
    // DWLD_SOURCE_NOT_FOUND, the number users see in the error message. Values outside the range
    // fall back to the unknown error.
    for (int state = 0; state <= 6; ++state)
        EXPECT_EQ(DownloadStateName(state), names[state]);
    EXPECT_EQ(DownloadStateName(9), QStringLiteral("DWLD_UNKNOWN_ERROR"));
}

class DownloadServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test tries to build
        // URLs without a server.
        ASSERT_FALSE(m_server.Host().isEmpty());
        m_data.resize(300000);
        // The bytes run through 0 to 250 in steps of 7 and repeat after 251, a prime that does not
        // line up with usual block sizes. A lost, doubled or swapped block therefore shows up in
        // the comparison.
        for (qsizetype i = 0; i < m_data.size(); ++i)
            m_data[i] = char(i * 7 % 251);
        ASSERT_TRUE(m_server.Put("file.bin", m_data));
    }
    // Runs one transfer without a dialog and returns its final state. Each call in a test writes
    // to the same target, so the file must be checked before the next call.
    int Download(const QString& url, bool httpsOnly = false) {
        DownloadRequest request;
        request.url = url;
        request.target = m_target;
        request.httpsOnly = httpsOnly;
        return DownloadToFile(request);
    }
    testsupport::UpdateServer m_server;
    testsupport::TempFolder m_folder;
    // Initialised from m_folder, so it must stay declared after it.
    QString m_target = m_folder.file("target.bin");
    QByteArray m_data;
};

TEST_F(DownloadServerTest, StatesOfTheTransfers) {
    EXPECT_EQ(Download(m_server.Url("/file.bin"), true), DWLD_OK);
    EXPECT_EQ(testsupport::ReadBytes(m_target), m_data);
    // The mask 0x0077 covers the group and other bits of QFile's permissions. None may be set: the
    // downloaded file belongs to the user alone.
    EXPECT_EQ(QFile::permissions(m_target) & 0x0077, QFile::Permissions());
    // A file the server does not have is told apart from a connection that breaks: the first gives
    // its own state, the reset and the refused connection both give DWLD_FAILED.
    EXPECT_EQ(Download(m_server.Url("/missing.bin")), DWLD_SOURCE_NOT_FOUND);
    EXPECT_EQ(Download(m_server.Url("/reset/file.bin")), DWLD_FAILED);
    // A port nobody listens on.
    EXPECT_EQ(Download(QStringLiteral("https://127.0.0.1:1/file.bin")), DWLD_FAILED);
    // The update file comes over https only.
    EXPECT_NE(Download(QStringLiteral("http://") + m_server.Host() + "/file.bin", true), DWLD_OK);
}

TEST_F(DownloadServerTest, DialogThrottlesItsProgressAndCancelStopsTheTransfer) {
    // The slow path keeps the transfer going well past the moment of the cancel below; with the
    // plain path the dialog would end by itself first.
    DownloadProgressDlg dialog(QStringLiteral("Orvex Update"), m_server.Url("/slow/file.bin"), m_target);
    QElapsedTimer clock;
    QString label;
    int bar = -1;
    bool barFilled = false;
    bool barEmptyRight = false;
    // Must be set up before DoModal, which blocks until the dialog ends. The locals captured by
    // reference stay valid because the test is held inside DoModal meanwhile.
    modaltest::WhenModal([&](QWidget* window) {
        // The window pointer is copied because the outer lambda's parameter is gone when the timer
        // fires. With the window as context, the callback is dropped if the dialog has already
        // been destroyed.
        QTimer::singleShot(1700, window, [&, window] {
            label = modaltest::Item<QLabel>(window, 1785)->text();
            bar = modaltest::Item<QProgressBar>(window, 1401)->value();
            UpdateSaveArtefact(window, "update-download.png");
            // The bar's picture: filled left of its value, empty right of it.
            auto* progress = modaltest::Item<QProgressBar>(window, 1401);
            const QImage picture = window->grab().toImage();
            const QRect box(progress->mapTo(window, QPoint(0, 0)), progress->size());
            // Turns the percentage into a pixel column: a bar 300 wide at 40 percent has its edge
            // 120 pixels from the left. The samples lie 6 pixels to each side, away from the
            // blended border, and the right one stays inside the frame.
            const int edge = box.left() + box.width() * bar / 100;
            const QColor filled = picture.pixelColor(edge - 6, box.center().y());
            const QColor empty = picture.pixelColor(std::min(edge + 6, box.right() - 4), box.center().y());
            barFilled = filled.blue() > filled.red() + 40;
            barEmptyRight = empty.red() > 200 && empty.green() > 200;
            // The click comes last because it ends the dialog; label, bar value and picture must
            // have been read by then.
            QTest::mouseClick(modaltest::Item<QPushButton>(window, 1460), Qt::LeftButton);
        });
    });
    clock.start();
    dialog.DoModal();
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(dialog.m_state, DWLD_ABORT);
    // The cancel falls at about 1700 ms, so this leaves some two seconds for closing. A dialog
    // that waited for the slow transfer to finish would run over it.
    EXPECT_LT(elapsed, 4000);
    EXPECT_GE(dialog.ProgressUpdates(), 2);
    // At most one update per interval, plus the first one. With an interval of 500 ms, for
    // example, 1800 ms would allow 1800 / 500 + 1 = 4.
    EXPECT_LE(dialog.ProgressUpdates(), elapsed / DownloadProgressDlg::kProgressIntervalMs + 1);
    EXPECT_TRUE(label.startsWith("Downloading.. ")) << label.toStdString();
    EXPECT_TRUE(label.endsWith("%"));
    EXPECT_GT(bar, 0);
    EXPECT_LT(bar, 100);
    EXPECT_TRUE(barFilled);
    EXPECT_TRUE(barEmptyRight);
}

TEST_F(DownloadServerTest, DialogEndsByItselfWithTheWholeFile) {
    DownloadProgressDlg dialog(QStringLiteral("Orvex Update"), m_server.Url("/file.bin"), m_target);
    // Nothing is set up to click here, so DoModal returns only if the dialog closes itself once
    // the transfer is done.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_state, DWLD_OK);
    EXPECT_EQ(testsupport::ReadBytes(m_target), m_data);
}

TEST(UpdateDlgTest, ShowsTheOfferAndItsNotesAndGivesTheChoice) {
    UpdateInfo info;
    info.status = 0;
    info.version = QStringLiteral("9.1.0.0");
    info.items = {QStringLiteral("Faster spectra"), QStringLiteral("New route editor")};
    info.notesFormat = 1;
    // The three ways to answer the offer, each with its own result: 1771 postpones (1), 1772
    // installs (2) and 1839 skips this version (4). All three end with IDOK, so callers must look
    // at m_result.
    for (int id : {1771, 1772, 1839}) {
        UpdateDlg dialog(info);
        modaltest::WhenModal([id](QWidget* window) {
            auto* notes = modaltest::Item<QTextEdit>(window, 1238);
            EXPECT_EQ(notes->toPlainText(), QStringLiteral("Faster spectra\n\nNew route editor"));
            EXPECT_EQ(notes->cursorWidth(), 0);
            EXPECT_TRUE(notes->isReadOnly());
            EXPECT_TRUE(
                modaltest::Item<QLabel>(window, 1770)->text().startsWith("Orvex 9.1.0.0 is now available"));
            if (id == 1771) {
                UpdateSaveArtefact(window, "update-offer.png");
                // The picture: the blue disc around the white arrow, at the button's centre line.
                auto* picture = modaltest::Item<QWidget>(window, 1782);
                const QImage shot = window->grab().toImage();
                const QPoint centre = picture->mapTo(window, picture->rect().center());
                // Three eighths of the width left of the centre is still within the disc but
                // beside the arrow: in a picture 48 pixels wide, 18 of the 24 pixels to its edge.
                const QColor disc = shot.pixelColor(centre.x() - picture->width() * 3 / 8, centre.y());
                const QColor arrow = shot.pixelColor(centre.x(), centre.y());
                EXPECT_GT(disc.blue(), disc.red() + 80);
                EXPECT_GT(arrow.red(), 200);
                EXPECT_GT(arrow.blue(), 200);
            }
            QTest::mouseClick(modaltest::Item<QPushButton>(window, id), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_result, id == 1771 ? 1 : id == 1772 ? 2 : 4);
    }
    // The items are still filled in, so this shows that the format alone decides: notes in format
    // 2 are replaced by the fixed text.
    info.notesFormat = 2;
    UpdateDlg unavailable(info);
    modaltest::WhenModal([](QWidget* window) {
        EXPECT_EQ(modaltest::Item<QTextEdit>(window, 1238)->toPlainText(),
                  QStringLiteral("Release notes are unavailable.."));
        // Closing the window without a choice must give IDCANCEL, not one of the three answers.
        window->close();
    });
    EXPECT_EQ(unavailable.DoModal(), IDCANCEL);
}

// --- the frame's check ---

class UpdateCountingFrame : public CMainFrame {
public:
    // Counts after the base class has finished, so a test that sees the counter rise knows the
    // frame's own handling is over.
    void OnUpdateCheckDone() override {
        CMainFrame::OnUpdateCheckDone();
        ++done;
    }
    int done = 0;
};

// Answers every modal window of a check while it lives: the offer with its button (none:
// the offer is only recorded and closed), a question with the answer, any other box with
// its first button; records what the boxes showed.
class ModalAnswerer {
public:
    explicit ModalAnswerer(int offerButton = 1771, QMessageBox::StandardButton answer = QMessageBox::Yes)
        : m_offerButton(offerButton), m_answer(answer) {
        // The timer is a member, so the connection ends with this object and the captured pointer
        // cannot be used after it.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        // Timers also fire in the nested event loop of a modal dialog. That lets the answers
        // arrive while the frame is blocked inside DoModal.
        m_poll.start(10);
    }
    bool offered = false;
    // Must be set before the check starts. When false, the progress dialog is left alone and ends
    // with its transfer.
    bool cancelDownload = false;
    std::vector<modaltest::BoxSeen> boxes;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // Each window is handled once, though it may stay up for several polls. The QPointer turns
        // null when a window is destroyed, so a later dialog at the same address still counts as
        // new.
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (cancelDownload && dynamic_cast<DownloadProgressDlg*>(modal)) {
            QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1460), Qt::LeftButton);
        } else if (dynamic_cast<UpdateDlg*>(modal)) {
            offered = true;
            QTest::mouseClick(modaltest::Item<QPushButton>(modal, m_offerButton), Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Recorded before the click, which may end the box.
            boxes.push_back({true, box->text(), box->windowTitle(), box->icon()});
            // A box without the wanted button, such as a plain message with only OK, returns null
            // here and gets its first button clicked.
            QAbstractButton* button = box->button(m_answer);
            (button ? button : box->buttons().front())->click();
        }
    }
    QTimer m_poll;
    QPointer<QWidget> m_last;
    int m_offerButton;
    QMessageBox::StandardButton m_answer;
};

class FrameUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Host().isEmpty());
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.show();
        // The settings are global and outlive each test, so a skipped version left by one test
        // would hide the offer in the next.
        g_UserGlobalSettings.CheckUpdate = 1;
        g_UserGlobalSettings.SkipUpdateVer = 0;
        m_installer = QByteArray(100000, 'I');
        ASSERT_TRUE(m_server.Put("files/setup.run", m_installer));
        // The default offer differs in the third part, so automatic checks show it too. Tests that
        // need another version or link call Offer again.
        Offer(FormatVersionNumber(GetProgramVersionNumber() + 100));
    }
    // Drops the path that Sign may have set, since the folder it points to goes away with the
    // fixture.
    void TearDown() override { SetUpdateKeysPath({}); }
    void Offer(const QString& version, const QString& link = {}) {
        QDir().mkpath(m_server.Root() + "/orvex_scripts");
        ASSERT_TRUE(
            m_server.Put("orvex_scripts/orvex_update.xml",
                         UpdateXml(version, link.isEmpty() ? m_server.Url("/files/setup.run") : link)));
    }
    // Runs a check to its end.
    void Check(bool manual) {
        // Compared as a difference, since one test may run several checks on the same frame. The
        // final expectation fails both on a timeout after 20 seconds and on a check that reports
        // its end twice.
        const int before = m_frame.done;
        m_frame.StartUpdateCheck(manual, manual, manual);
        QElapsedTimer clock;
        clock.start();
        while (m_frame.done == before && clock.elapsed() < 20000)
            QTest::qWait(10);
        EXPECT_EQ(m_frame.done, before + 1);
    }
    QString Cfg(const char* key) const {
        // The default text tells a key that was never written from one with an empty value.
        return platform::GetPrivateProfileString("Other_v2", key, "<none>", GetCfgIniPath());
    }
    QString Target() const { return GetTempFolder() + "/setup.run"; }
    // A key pair made by openssl: the public key in place, the installer signed, or not.
    void Sign(bool withKey, bool sign, bool rightData) {
        const QString privateKey = m_keys.file("private.pem");
        const QString publicKey = m_keys.file("update_pub.pem");
        // Set even when no key will be written, so that the case without a key looks in this
        // folder and finds nothing.
        SetUpdateKeysPath(publicKey);
        ASSERT_EQ(QProcess::execute("openssl", {"genpkey", "-algorithm", "EC", "-pkeyopt",
                                                "ec_paramgen_curve:P-256", "-out", privateKey}),
                  0);
        // The folder is shared by all cases of a test; the public key of an earlier case would
        // otherwise remain and the case without a key would verify.
        QFile::remove(publicKey);
        if (withKey) {
            ASSERT_EQ(QProcess::execute("openssl", {"pkey", "-in", privateKey, "-pubout", "-out", publicKey}),
                      0);
        }
        if (!sign)
            return;
        // Signing other bytes gives a well-formed signature from the right key that does not fit
        // the installer, so only the actual verification can reject it.
        const QString signed_ = m_keys.file("signed.bin");
        ASSERT_TRUE(testsupport::WriteBytes(signed_, rightData ? m_installer : QByteArray("other")));
        ASSERT_EQ(QProcess::execute("openssl", {"dgst", "-sha256", "-sign", privateKey, "-out",
                                                m_server.Root() + "/files/setup.run.sig", signed_}),
                  0);
    }

    testsupport::UpdateServer m_server;
    testsupport::TempFolder m_keys;
    // Reads the host from m_server, so it must be declared after it. It stands before m_frame so
    // that the frame is created and destroyed while the setting points to the test server.
    ScopedText m_host{g_UserGlobalSettings.QuelmServer, m_server.Host()};
    UpdateCountingFrame m_frame;
    QByteArray m_installer;
};

TEST_F(FrameUpdateTest, EqualVersionIsReportedOnlyToTheManualCheck) {
    Offer(GetProgramVersionText());
    ModalAnswerer answerer;
    // The automatic check stays silent when there is nothing to install; only the one started by
    // the user gets the message.
    Check(false);
    EXPECT_TRUE(answerer.boxes.empty());
    Check(true);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text,
              QStringLiteral("You already have the latest version of Orvex installed"));
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Information);
    EXPECT_FALSE(answerer.offered);
}

TEST_F(FrameUpdateTest, FailedFetchIsReportedOnlyToTheManualCheck) {
    // Removes what SetUp published, so the server is reachable but has no update information. The
    // user is told the same as for a failed connection.
    ASSERT_TRUE(QFile::remove(m_server.Root() + "/orvex_scripts/orvex_update.xml"));
    ModalAnswerer answerer;
    Check(false);
    EXPECT_TRUE(answerer.boxes.empty());
    Check(true);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, QStringLiteral("Failed to connect to the update server"));
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
}

TEST_F(FrameUpdateTest, WhatEachCheckOffers) {
    const int own = GetProgramVersionNumber();
    struct Case {
        const char* name;
        int offered;
        int checkUpdate;
        bool atStartUp, manually;
    };
    // SkipUpdateVer is own + 100 in every case but takes effect only with CheckUpdate 3. So
    // "newer" is offered at start-up, "skipped" only by hand, and own + 200 in "past skipped" is
    // offered again because it lies beyond the skipped version.
    for (const Case& c :
         {Case{"fourth part", own + 1, 1, false, true}, Case{"newer", own + 100, 1, true, true},
          Case{"skipped", own + 100, 3, false, true}, Case{"past skipped", own + 200, 3, true, true}}) {
        SCOPED_TRACE(c.name);
        Offer(FormatVersionNumber(c.offered));
        g_UserGlobalSettings.CheckUpdate = c.checkUpdate;
        g_UserGlobalSettings.SkipUpdateVer = own + 100;
        for (bool manual : {false, true}) {
            ModalAnswerer answerer;
            Check(manual);
            EXPECT_EQ(answerer.offered, manual ? c.manually : c.atStartUp) << manual;
        }
    }
}

TEST_F(FrameUpdateTest, SkipWritesTheSettingsAndRemindChangesNothing) {
    {
        // The inner scope ends this answerer before the next one starts; otherwise both would poll
        // and the first could answer the second offer with its own button.
        ModalAnswerer remind(1771);
        Check(false);
        EXPECT_TRUE(remind.offered);
    }
    EXPECT_EQ(g_UserGlobalSettings.CheckUpdate, 1);
    EXPECT_EQ(g_UserGlobalSettings.SkipUpdateVer, 0);
    ModalAnswerer skip(1839);
    Check(false);
    EXPECT_TRUE(skip.offered);
    // Read back from the ini file, which shows that the choice was saved and not just kept in
    // memory.
    EXPECT_EQ(Cfg("CheckUpdate"), "3");
    EXPECT_EQ(Cfg("SkipUpdateVer").toInt(), GetProgramVersionNumber() + 100);
}

TEST_F(FrameUpdateTest, TwoQuickPressesStartOneWorker) {
    const int before = m_frame.UpdateWorkersStarted();
    ModalAnswerer answerer;
    m_frame.GetRouter().Dispatch(CMainFrame::ID_CHECK_UPDATE);
    // Sent without returning to the event loop, so the first check cannot have been reported as
    // done yet. The second press must be ignored, not queued.
    m_frame.GetRouter().Dispatch(CMainFrame::ID_CHECK_UPDATE);
    EXPECT_EQ(m_frame.UpdateWorkersStarted(), before + 1);
    QElapsedTimer clock;
    clock.start();
    while (m_frame.done == 0 && clock.elapsed() < 20000)
        QTest::qWait(10);
    // Gives a second check time to report its end, which would raise the counter to 2.
    QTest::qWait(200);
    EXPECT_EQ(m_frame.done, 1);
    EXPECT_TRUE(answerer.offered);
}

TEST_F(FrameUpdateTest, InstallOpensOnlyAVerifiedInstaller) {
    struct Case {
        const char* name;
        bool key, sign, rightData;
        QMessageBox::StandardButton answer;
        bool opened, kept;
    };
    // Only the valid signature with the answer Yes opens the installer. Failed verification
    // deletes the file, while answering No leaves it on disk unopened, so kept is true there.
    for (const Case& c : {Case{"valid", true, true, true, QMessageBox::Yes, true, true},
                          Case{"wrong signature", true, true, false, QMessageBox::Yes, false, false},
                          Case{"no signature", true, false, true, QMessageBox::Yes, false, false},
                          Case{"no key", false, true, true, QMessageBox::Yes, false, false},
                          Case{"no", true, true, true, QMessageBox::No, false, true}}) {
        SCOPED_TRACE(c.name);
        // The server folder is shared by the cases, so an earlier signature would otherwise serve
        // the case without one.
        QFile::remove(m_server.Root() + "/files/setup.run.sig");
        // An ASSERT inside Sign only leaves Sign itself; this wrapper stops the test as well,
        // before it runs with half-made keys.
        ASSERT_NO_FATAL_FAILURE(Sign(c.key, c.sign, c.rightData));
        testsupport::RecordingShellLauncher launcher;
        ModalAnswerer answerer(1772, c.answer);
        Check(false);
        ASSERT_GE(answerer.boxes.size(), 1u);
        EXPECT_TRUE(answerer.boxes[0].text.startsWith("Orvex update has been successfully downloaded (" +
                                                      Target() + ")."))
            << answerer.boxes[0].text.toStdString();
        // Verification comes after the user's Yes. For "no signature" this gives two boxes, the
        // question and the error; for "no" it is false and one box remains.
        const bool failed = !c.opened && c.answer == QMessageBox::Yes;
        ASSERT_EQ(answerer.boxes.size(), failed ? 2u : 1u);
        if (failed) {
            EXPECT_EQ(answerer.boxes[1].text,
                      QStringLiteral("The downloaded update could not be verified and was deleted."));
            EXPECT_FALSE(QFile::exists(Target() + ".sig"));
        }
        ASSERT_EQ(launcher.calls.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(launcher.calls[0].arguments.last(), Target());
        }
        EXPECT_EQ(QFile::exists(Target()), c.kept);
        // The kept installer must go, or the next case could find a file that it did not download.
        QFile::remove(Target());
    }
}

TEST_F(FrameUpdateTest, AbortedDownloadLeavesNoFileAndNoMessage) {
    // The slow path has the same file name at its end, so Target() still names the file that must
    // be gone after the cancel.
    Offer(FormatVersionNumber(GetProgramVersionNumber() + 100), m_server.Url("/slow/files/setup.run"));
    ModalAnswerer answerer(1772);
    answerer.cancelDownload = true;
    Check(false);
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_FALSE(QFile::exists(Target()));
}

TEST_F(FrameUpdateTest, FailedDownloadIsReportedAndLeavesNoFile) {
    Offer(FormatVersionNumber(GetProgramVersionNumber() + 100), m_server.Url("/files/gone.run"));
    ModalAnswerer answerer(1772);
    Check(false);
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text,
              QStringLiteral("Downloading the update failed with error 5 [DWLD_SOURCE_NOT_FOUND]"));
    EXPECT_FALSE(QFile::exists(GetTempFolder() + "/gone.run"));
}

// Installing is refused while the service runs a database's collection.
using FrameUpdateServiceTest = FrameUpdateTest;

TEST_F(FrameUpdateServiceTest, RunningCollectionRefusesTheInstall) {
    using namespace servicetest;
    testsupport::TempFolder folder;
    const testsupport::ScopedProgramFolder programFolder; // service.ini of this test alone
    ServiceRoot root;
    root.WriteIni();
    const QString ini = GetModuleFolder() + QStringLiteral("service.ini");
    // Points the frame's service link to the port of this test's service. It must be written
    // before StartServiceLink.
    ASSERT_TRUE(testsupport::WriteBytes(ini, "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                 QByteArray::number(root.port()) + "\n"));
    std::unique_ptr<DB_SQLite> db = frametest::OpenNewDatabase(folder.path(), QStringLiteral("line"), true);
    ASSERT_NE(db, nullptr);
    const QString name = db->GetName();
    // In the database list: the service starts only listed databases.
    servicetest::WriteDbIni("[" + name.toUtf8() + "]\nMode=stopped\n");
    SetBehaviour(name, "");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(StartServiceLink());
    QString error;
    // The link connects in the background, and a start request needs it to be up. The running
    // state also arrives later, hence the second wait before the update check.
    ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
    ASSERT_TRUE(SendStartDb(name, 1, error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return IsDbRunning(name); }, 5000));

    ModalAnswerer answerer(1772);
    Check(false);
    // A single box, the refusal, means that neither the download message nor the install question
    // came up: the check for running collections stops the install before anything is fetched.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text,
              "Data collection in these projects is running: \n" + name +
                  "\n\nBefore starting the update, first stop all running data collection.");
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(QFile::exists(Target()));
    // Ends the link while the service still exists; root is destroyed only at the end of the
    // scope.
    StopServiceLink();
    QFile::remove(ini);
}

} // namespace
