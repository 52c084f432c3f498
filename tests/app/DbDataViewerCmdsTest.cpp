// The database window's Data Viewer commands on a copy of the sample plant: the open list at
// creation and through "Open All", the chosen layout files, the reload of a Data Viewer tab,
// and the message that names the video tools' ffmpeg.
#include "ModalDriver.h"
#include "SamplePlantWindow.h"
#include "support/TestSupport.h"

#include "app/MainFrame.h"
#include "core/ProgramFolders.h"
#include "dataviewer/layout/DvTab.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "platform/ui/CmdRouter.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

namespace {

constexpr uint32_t kOpen = 34291, kOpenAll = 34324, kReload = 34297, kDownload = 34524;

// Both arguments are pasted into the JSON unescaped, so neither may hold a quote or a backslash.
// The name comes back as the title of the tab that opens the file.
QByteArray Layout(const char* name, const char* text = "Pumps") {
    return QByteArray(R"({"type": "layout", "name": ")") + name +
           R"(", "version": "0.2", "content": [{"class": "graph_text", "text": ")" + text + R"("}]})";
}

// The order of SetUp matters: a derived fixture fills m_listBeforeWindow and then calls this
// SetUp, whose BeforeChild step stores the list before the window reads it. Tests without a list
// start with no Data Viewer folder at all.
class DbDataViewerCmdsTest : public sampleplant::SamplePlantWindowTest {
protected:
    void SetUp() override {
        // Comes before the base SetUp, because the window opens the listed layouts while it is
        // being made and needs the pages registered by then.
        RegisterDataViewerPages();
        // Any box shown while the window is made is recorded and closed.
        m_creationBox = modaltest::WhenModal([this](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                creationBox = box->text();
                box->buttons().front()->click();
            }
        });
        SamplePlantWindowTest::SetUp();
        // The watcher must not answer boxes that the test itself brings up. The QPointer is null
        // if the timer is already gone, and deleting null does nothing.
        delete m_creationBox.data();
    }
    void TearDown() override {
        SamplePlantWindowTest::TearDown();
        SetLayoutPageFactory({});
        // The folder lies outside the fixture, so files left here would reach the next test, and
        // the one about a missing folder would fail.
        QDir(GetDataViewerFolder()).removeRecursively();
    }
    void BeforeChild() override {
        // With an empty list nothing may be written, since Write would create the folder as well.
        if (!m_listBeforeWindow.isEmpty())
            WriteList(m_listBeforeWindow);
    }
    // Creates the folders on the way, so "sub/a.json" works at once. Writing the same relative
    // path again replaces the content, which the reload test relies on. A failed write is
    // recorded, but the path is still returned.
    QString Write(const QString& relative, const QByteArray& bytes) {
        const QString path = GetDataViewerFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return path;
    }
    // The list is found by the database's title, so this can run only once m_db is open.
    void WriteList(const QByteArray& bytes) { Write(m_db->GetTitle() + QStringLiteral(".open"), bytes); }
    // The layout pages' titles in tab order.
    QStringList LayoutTitles() {
        QStringList titles;
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        for (int i = 0; i < tabs->GetTabCount(); ++i)
            if (CTab* page = tabs->GetPageAt(i); page && page->IsLayoutPage())
                titles << page->GetTitle();
        return titles;
    }
    // Asks the update handler alone; the command itself does not run.
    bool Enabled(uint32_t id) {
        platform::ui::CmdUI ui(id);
        m_child->RunCmdUpdate(ui);
        return ui.IsEnabled();
    }
    // The command with the box it shows answered; a box's button of the role, else its first.
    modaltest::BoxSeen Command(uint32_t id, QMessageBox::StandardButton role = QMessageBox::NoButton) {
        // The handler must accept the command whether or not a box comes up; the result's shown is
        // false when there was none.
        return modaltest::AnswerBoxDuring([&] { EXPECT_TRUE(m_child->RunCmdHandler(id, 0)); }, role);
    }

    QByteArray m_listBeforeWindow;
    // Stays empty when the window was made without a box; with several, the last text wins.
    QString creationBox;
    QPointer<QTimer> m_creationBox;
};

// The list is written before the window is made: it opens at creation.
class DbDataViewerListAtCreationTest : public DbDataViewerCmdsTest {
protected:
    // The layouts can be written right away, but the list's file name needs the database title, so
    // its bytes wait in m_listBeforeWindow until BeforeChild.
    void SetUp() override {
        Write(QStringLiteral("sub/a.json"), Layout("Alpha"));
        Write(QStringLiteral("sub/b.json"), Layout("Beta"));
        Write(QStringLiteral("sub/notes.txt"), "not a layout");
        // In the raw string the doubled backslash is a JSON escape, so the first entry reads .\sub
        // and tests a backslash as separator. The last two entries name a file and a folder that
        // do not exist.
        m_listBeforeWindow = R"({"auto_open": [".\\sub", "./sub/b.json", "./missing.json", "./nofolder"]})";
        DbDataViewerCmdsTest::SetUp();
    }
};

TEST_F(DbDataViewerListAtCreationTest, AFolderOpensEveryLayoutAndAFileInItOpensAgain) {
    EXPECT_TRUE(creationBox.isEmpty()) << creationBox.toStdString();
    // The folder gives Alpha and Beta and skips notes.txt, the file entry gives Beta a second
    // time, and the two missing entries add neither a tab nor a box.
    EXPECT_EQ(LayoutTitles(), (QStringList{"Alpha", "Beta", "Beta"}));
    CTab* active = m_child->GetGraphTabCtrl()->GetActiveTab();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetTitle(), QStringLiteral("Alpha"));
    EXPECT_EQ(active->GetLayoutPath(), GetDataViewerFolder() + QStringLiteral("/sub/a.json"));

    // "Open All" opens the list once more.
    EXPECT_FALSE(Command(kOpenAll).shown);
    // Three tabs from creation and three more: files that are already open are opened again, not
    // reused.
    EXPECT_EQ(LayoutTitles().size(), 6);
}

TEST_F(DbDataViewerCmdsTest, AMissingFolderIsSilentAtCreationAndReportedByOpenAll) {
    EXPECT_TRUE(creationBox.isEmpty()) << creationBox.toStdString();
    const modaltest::BoxSeen seen = Command(kOpenAll);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text,
              QStringLiteral("Directory ") + GetDataViewerFolder() + QStringLiteral(" not found!"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(LayoutTitles().isEmpty());
}

TEST_F(DbDataViewerCmdsTest, AMalformedOrMissingListOpensNothing) {
    Write(QStringLiteral("a.json"), Layout("Alpha"));
    // The closing bracket and brace are missing. Since a.json itself is a good layout, only the
    // broken list can keep it from opening.
    WriteList(R"({"auto_open": ["./a.json")");
    EXPECT_FALSE(Command(kOpenAll).shown);
    EXPECT_TRUE(LayoutTitles().isEmpty());

    // No list: the question; No ends it.
    QFile::remove(GetDataViewerFolder() + QLatin1Char('/') + m_db->GetTitle() + QStringLiteral(".open"));
    // The folder still exists because of a.json, so the message is about the list file and not
    // about the directory.
    const modaltest::BoxSeen seen = Command(kOpenAll, QMessageBox::No);
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Open file ") + GetDataViewerFolder() + QLatin1Char('/') +
                                     m_db->GetTitle() + QStringLiteral(".open not found!")))
        << seen.text.toStdString();
    EXPECT_TRUE(LayoutTitles().isEmpty());
}

TEST_F(DbDataViewerCmdsTest, OpenTakesTheChosenFilesAndActivatesTheFirst) {
    const QString a = Write(QStringLiteral("a.json"), Layout("Alpha"));
    Write(QStringLiteral("b.json"), Layout("Beta"));
    // Set up before the command runs, because the handler does not return until the file dialog is
    // closed.
    modaltest::WhenModalOf<QFileDialog>([&](QFileDialog* files) {
        files->setDirectory(QFileInfo(a).absolutePath());
        // Several names are given to Qt's own file dialog in quotes, relative to the directory set
        // above.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"b.json\" \"a.json\""));
        // Queued, so that the dialog closes from its event loop after this callback has returned.
        QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
    });
    EXPECT_TRUE(m_child->RunCmdHandler(kOpen, 0));
    const QStringList titles = LayoutTitles();
    // The order of the two tabs is left open; what counts is that both are there and that the
    // first one is active.
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles.contains(QStringLiteral("Alpha")) && titles.contains(QStringLiteral("Beta")));
    // The first of the chosen files is the active page.
    EXPECT_EQ(m_child->GetGraphTabCtrl()->GetActiveTab()->GetTitle(), titles.front());
}

TEST_F(DbDataViewerCmdsTest, ReloadIsForADataViewerTabAndReadsItsFileAgain) {
    const QString path = Write(QStringLiteral("board.json"), Layout("Board", "Pumps"));
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_EQ(m_child->OpenDataViewerTabs({path}), 1);
    auto* tab = dynamic_cast<DvLayoutTab*>(tabs->GetActiveTab());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(Enabled(kReload));
    // Kept only to compare addresses. The reload may destroy this element, so it must not be read
    // afterwards.
    const DVObject* before = tab->GetRootElement();
    ASSERT_NE(before, nullptr);
    Write(QStringLiteral("board.json"), Layout("Board", "Fans"));
    EXPECT_TRUE(m_child->RunCmdHandler(kReload, 0));
    EXPECT_NE(tab->GetRootElement(), nullptr);
    EXPECT_NE(tab->GetRootElement(), before) << "a new dashboard from the file";

    // A graph page: off.
    CTab* graphs = tabs->CreateScratchPage(QStringLiteral("Graphs"), 0);
    tabs->ActivatePage(graphs);
    ASSERT_EQ(tabs->GetActiveTab(), graphs);
    EXPECT_FALSE(Enabled(kReload));
}

TEST_F(DbDataViewerCmdsTest, DownloadNamesTheFfmpegFoundOrSaysItIsMissing) {
    testsupport::TempFolder bin;
    const QString ffmpeg = bin.file(QStringLiteral("ffmpeg"));
    ASSERT_TRUE(testsupport::WriteBytes(ffmpeg, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(ffmpeg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString named = g_UserGlobalSettings.FFmpegPath;
    // With no path in the settings, the program has to be found through PATH. The user's value is
    // put back at the end.
    g_UserGlobalSettings.FFmpegPath.clear();
    {
        // The inner block limits this PATH to the first run, so the second run sees only the empty
        // folder.
        testsupport::ScopedEnv path("PATH", bin.path().toUtf8());
        const modaltest::BoxSeen seen = Command(kDownload);
        EXPECT_EQ(seen.text,
                  QStringLiteral("The video tools use the FFmpeg program ") + ffmpeg + QStringLiteral("."));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
    }
    testsupport::TempFolder empty;
    testsupport::ScopedEnv path("PATH", empty.path().toUtf8());
    const modaltest::BoxSeen missing = Command(kDownload);
    EXPECT_TRUE(missing.text.contains(QStringLiteral("ffmpeg package"))) << missing.text.toStdString();
    EXPECT_EQ(missing.icon, QMessageBox::Critical);
    g_UserGlobalSettings.FFmpegPath = named;
}

} // namespace
