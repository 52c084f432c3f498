// A report page the user made and has not saved, when the frame closes or the page is closed
// (Report > Close, the tab bar): the question, and what each answer leaves for the next start
// (a new frame on the same database file); a page saved again over its stored set.
#include "BoxAnswerer.h"
#include "SamplePlantWindow.h"

#include "database/DbXmlBlobs.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabText.h"
#include "support/TestSupport.h"

#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// In a copy of this program started with ORVEX_CASE_RENAME_GATE naming a folder: before a
// recovery file (".pages") is renamed into place, "<folder>/paused-<pid>" is made and the rename
// waits (at most 20 s) until "<folder>/go" exists. The parent so lets two programs replace one
// recovery file in the order it chooses (StartupDatabaseTest, two programs ending at once).
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    static const char* gate = std::getenv("ORVEX_CASE_RENAME_GATE");
    const size_t length = std::strlen(to);
    if (gate && length > 6 && std::strcmp(to + length - 6, ".pages") == 0) {
        const std::string paused = std::string(gate) + "/paused-" + std::to_string(::getpid());
        const int fd = ::open(paused.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
        const std::string go = std::string(gate) + "/go";
        for (int i = 0; i < 2000 && ::access(go.c_str(), F_OK) != 0; ++i)
            ::usleep(10000);
    }
    return real(from, to);
}

namespace {

const QString kSentence = QStringLiteral("Bearing noise on the pump side since Monday.");

// The RTF of a text box holding the sentence, as the box stores it.
QString SentenceRtf(const QString& sentence = kSentence) {
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}").arg(sentence);
}

// The page of the title in the window's tab control, or null.
CTab* PageTitled(CDBChild* window, const QString& title) {
    CGraphTabCtrl* tabs = window ? window->GetGraphTabCtrl() : nullptr;
    return tabs ? tabs->FindPageByTitle(title) : nullptr;
}

// The first text box of the page, or null.
CTabText* TextBoxOf(CTab* page) {
    for (ITabWnd* window : page ? page->GetWindows() : std::vector<ITabWnd*>{})
        if (auto* box = dynamic_cast<CTabText*>(window))
            return box;
    return nullptr;
}

// The question asked about the page of that title.
QString QuestionFor(const QString& title) {
    return QStringLiteral("Do you want to save the changes to page '%1'?").arg(title);
}

// The ways the tab bar closes a page: the middle button on its tab, or an entry of the menu
// that a right click on the tab pops up.
enum class BarClose { kMiddleButton, kMenuClose, kMenuCloseAll };

// The sample file on another back-end of the same name: the database list holds both, as it
// tells databases apart by name and driver.
class OtherDriverDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    QString GetDriverName() override { return QStringLiteral("Other driver"); }
};

const char* NameOf(BarClose how) {
    switch (how) {
    case BarClose::kMiddleButton:
        return "middle button";
    case BarClose::kMenuClose:
        return "menu Close";
    default:
        return "menu Close All";
    }
}

class UnsavedPageCloseTest : public sampleplant::SamplePlantWindowTest {
protected:
    // Report > New, then a text box with the sentence on it; the page's title.
    QString MakeReportPage() { return MakeReportPageIn(m_child); }
    QString MakeReportPageIn(CDBChild* window) {
        CGraphTabCtrl* tabs = window->GetGraphTabCtrl();
        CTab* page = tabs->AddNumberedTab(false, CTab::kFormatA4);
        EXPECT_NE(page, nullptr);
        if (!page)
            return {};
        window->OnPageCmd(33864);
        CTabText* box = TextBoxOf(page);
        EXPECT_NE(box, nullptr);
        if (box)
            box->SetText(SentenceRtf());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->HasUnsavedChanges(page));
        return page->GetTitle();
    }
    // A copy of the sample file, made at the first call, opened as a database of the name on
    // the class's back-end.
    template <typename Db> std::unique_ptr<Db> OpenSampleCopy(const QString& name) {
        const QString path = m_folder.file(QStringLiteral("Copy.vxb"));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
            EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        }
        auto db = std::make_unique<Db>(name, nullptr);
        db->SetFilePath(path);
        int code = 0;
        EXPECT_TRUE(db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
        return db;
    }
    // A window of the database with a new report page, whose pages a termination signal keeps;
    // the window then closed, asking nothing. The page's title.
    QString KeepAPageAtASignal(I_Db* db) {
        QPointer<CDBChild> window = new CDBChild(db);
        EXPECT_TRUE(m_frame.AddDatabaseWindow(window));
        const QString title = MakeReportPageIn(window);
        window->KeepPagesForNextStart();
        modaltest::BoxAnswerer answers;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join('|').toStdString();
        return title;
    }
    // The frame closed through its close, the boxes answered with the button; whether it went.
    bool CloseFrame(QMessageBox::StandardButton answer, modaltest::BoxAnswerer*& seen) {
        m_answers = std::make_unique<modaltest::BoxAnswerer>(answer);
        seen = m_answers.get();
        QPointer<CDBChild> child = m_child;
        const bool closed = m_frame.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!child)
            m_child = nullptr;
        return closed;
    }
    // The page of the title closed from the tab bar; the message boxes are answered by the
    // caller's answerer.
    void CloseFromBar(BarClose how, const QString& title) {
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        QTabBar* bar = tabs->GetTabBar();
        const int index = tabs->GetPageIndex(PageTitled(m_child, title));
        ASSERT_GE(index, 0);
        const QPoint at = bar->tabRect(index).center();
        if (how == BarClose::kMiddleButton) {
            QTest::mouseClick(bar, Qt::MiddleButton, {}, at);
            return;
        }
        const QString entry =
            how == BarClose::kMenuClose ? QStringLiteral("Close") : QStringLiteral("Close All");
        modaltest::MenuEntryChooser choice(entry);
        QTest::mouseClick(bar, Qt::RightButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return choice.chosen; })) << NameOf(how);
        // The entry comes back as a posted command.
        QTest::qWait(50);
    }
    // The database file read anew, as the next start reads it.
    std::unique_ptr<DB_SQLite> ReadFileAgain() {
        return treetest::TreePlant::Open(m_folder.file(QStringLiteral("Orvex.vxb")));
    }
    // The next start on the same file: a new frame with a window on the database read anew.
    void StartAgain() {
        m_next = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_next->LoadFrame(WS_OVERLAPPEDWINDOW));
        m_next->resize(1024, 768);
        m_next->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_next.get()));
        m_nextDb = treetest::TreePlant::Open(m_folder.file(QStringLiteral("Orvex.vxb")));
        ASSERT_TRUE(m_nextDb && m_nextDb->GetTreeRoot());
        m_nextChild = new CDBChild(m_nextDb.get());
        ASSERT_TRUE(m_next->AddDatabaseWindow(m_nextChild));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        if (m_nextChild) {
            // Whatever the next start opened is unchanged: closing it asks nothing.
            modaltest::BoxAnswerer answers;
            m_nextChild->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join('|').toStdString();
        }
        // A page the test kept goes without being saved.
        m_answers = std::make_unique<modaltest::BoxAnswerer>(QMessageBox::No);
        SamplePlantWindowTest::TearDown();
        m_answers.reset();
    }

    std::unique_ptr<modaltest::BoxAnswerer> m_answers;
    std::unique_ptr<CMainFrame> m_next;
    std::unique_ptr<DB_SQLite> m_nextDb;
    QPointer<CDBChild> m_nextChild;
};

TEST_F(UnsavedPageCloseTest, CancelKeepsTheProgramAndThePage) {
    const QString title = MakeReportPage();
    modaltest::BoxAnswerer* seen = nullptr;
    EXPECT_FALSE(CloseFrame(QMessageBox::Cancel, seen));
    ASSERT_EQ(seen->boxes.size(), 1u);
    EXPECT_EQ(seen->boxes[0].text, QuestionFor(title));
    EXPECT_TRUE(m_frame.isVisible());
    ASSERT_NE(m_child, nullptr);
    CTab* page = PageTitled(m_child, title);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(m_child->GetGraphTabCtrl()->GetActiveTab(), page) << "the page asked about is shown";
    ASSERT_NE(TextBoxOf(page), nullptr);
    EXPECT_TRUE(TextBoxOf(page)->GetText().contains(kSentence));
    EXPECT_TRUE(m_db->GetTabTemplates().empty());
    treetest::SaveArtefact(&m_frame, QStringLiteral("unsaved-page-cancel"));
}

TEST_F(UnsavedPageCloseTest, DiscardDropsThePage) {
    const QString title = MakeReportPage();
    modaltest::BoxAnswerer* seen = nullptr;
    EXPECT_TRUE(CloseFrame(QMessageBox::No, seen));
    EXPECT_EQ(seen->boxes.size(), 1u);
    EXPECT_FALSE(m_frame.isVisible());
    EXPECT_EQ(m_child, nullptr);
    StartAgain();
    EXPECT_TRUE(m_nextDb->GetTabTemplates().empty());
    EXPECT_EQ(PageTitled(m_nextChild, title), nullptr);
    treetest::SaveArtefact(m_next.get(), QStringLiteral("unsaved-page-discard-next-start"));
}

TEST_F(UnsavedPageCloseTest, SaveKeepsThePageForTheNextStart) {
    const QString title = MakeReportPage();
    modaltest::BoxAnswerer* seen = nullptr;
    EXPECT_TRUE(CloseFrame(QMessageBox::Yes, seen));
    EXPECT_EQ(seen->boxes.size(), 1u) << "no other question: no set of that name was stored";
    EXPECT_FALSE(m_frame.isVisible());
    StartAgain();
    // Stored in the file as one page set of the page's name, opened at the start.
    ASSERT_EQ(m_nextDb->GetTabTemplates().size(), 1u);
    const Protocol& stored = *m_nextDb->GetTabTemplates().front();
    EXPECT_EQ(stored.m_Name, title);
    EXPECT_EQ(stored.bOpenOnStart, 1);
    ASSERT_EQ(stored.Tabs.GetCount(), 1);
    EXPECT_EQ(stored.Tabs[0]->TabType, CTab::kFormatA4);
    CTab* page = PageTitled(m_nextChild, title);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsReportPage());
    ASSERT_NE(TextBoxOf(page), nullptr);
    EXPECT_TRUE(TextBoxOf(page)->GetText().contains(kSentence));
    EXPECT_FALSE(m_nextChild->HasUnsavedChanges(page));
    m_nextChild->GetGraphTabCtrl()->ActivatePage(page);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(m_next.get(), QStringLiteral("unsaved-page-save-next-start"));
}

// Report > Close on such a page asks the same; Cancel keeps it, Discard closes it.
TEST_F(UnsavedPageCloseTest, ClosingThePageAsksToo) {
    const QString title = MakeReportPage();
    {
        modaltest::BoxAnswerer cancel(QMessageBox::Cancel);
        m_child->OnPageCmd(33385);
        EXPECT_EQ(cancel.boxes.size(), 1u);
    }
    EXPECT_NE(PageTitled(m_child, title), nullptr);
    {
        modaltest::BoxAnswerer discard(QMessageBox::No);
        m_child->OnPageCmd(33385);
        EXPECT_EQ(discard.boxes.size(), 1u);
    }
    EXPECT_EQ(PageTitled(m_child, title), nullptr);
    EXPECT_TRUE(m_db->GetTabTemplates().empty());
}

// The tab bar's closes ask the same: Cancel keeps the page, Discard closes it; a page without
// changes closes without a word.
TEST_F(UnsavedPageCloseTest, ClosingFromTheTabBarAsksToo) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    for (BarClose how : {BarClose::kMiddleButton, BarClose::kMenuClose, BarClose::kMenuCloseAll}) {
        SCOPED_TRACE(NameOf(how));
        const QString title = MakeReportPage();
        {
            modaltest::BoxAnswerer cancel(QMessageBox::Cancel);
            CloseFromBar(how, title);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !cancel.boxes.empty(); }));
            QTest::qWait(30);
            ASSERT_EQ(cancel.boxes.size(), 1u);
            EXPECT_EQ(cancel.boxes[0].text, QuestionFor(title));
            EXPECT_EQ(cancel.boxes[0].caption, QStringLiteral("Warning"));
        }
        CTab* kept = PageTitled(m_child, title);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(tabs->GetActiveTab(), kept) << "the page asked about is shown";
        EXPECT_TRUE(m_child->HasUnsavedChanges(kept));
        if (how == BarClose::kMiddleButton)
            treetest::SaveArtefact(&m_frame, QStringLiteral("unsaved-page-tab-bar-cancel"));
        {
            modaltest::BoxAnswerer discard(QMessageBox::No);
            CloseFromBar(how, title);
            EXPECT_TRUE(QTest::qWaitFor([&] { return PageTitled(m_child, title) == nullptr; }));
            EXPECT_EQ(discard.Texts(), QStringList{QuestionFor(title)});
        }
        EXPECT_TRUE(m_db->GetTabTemplates().empty());
    }
    CTab* plain = tabs->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(plain, nullptr);
    const QString title = plain->GetTitle();
    modaltest::BoxAnswerer none(QMessageBox::Cancel);
    CloseFromBar(BarClose::kMiddleButton, title);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PageTitled(m_child, title) == nullptr; }));
    EXPECT_TRUE(none.boxes.empty()) << none.Texts().join('|').toStdString();
}

// Save from the tab bar stores the page as the Save command does, and the page goes.
TEST_F(UnsavedPageCloseTest, SaveFromTheTabBarStoresThePage) {
    const QString title = MakeReportPage();
    {
        modaltest::BoxAnswerer save(QMessageBox::Yes);
        CloseFromBar(BarClose::kMenuClose, title);
        EXPECT_TRUE(QTest::qWaitFor([&] { return PageTitled(m_child, title) == nullptr; }));
        EXPECT_EQ(save.Texts(), QStringList{QuestionFor(title)});
    }
    std::unique_ptr<DB_SQLite> again = ReadFileAgain();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetTabTemplates().size(), 1u);
    const Protocol& stored = *again->GetTabTemplates().front();
    EXPECT_EQ(stored.m_Name, title);
    EXPECT_EQ(stored.bOpenOnStart, 0) << "closed by the user, the page does not come back by itself";
    ASSERT_EQ(stored.Tabs.GetCount(), 1);
    EXPECT_EQ(stored.Tabs[0]->TabType, CTab::kFormatA4);
    ASSERT_EQ(stored.Tabs[0]->Items.GetCount(), 1);
    EXPECT_TRUE(stored.Tabs[0]->Items[0]->text.contains(kSentence));
}

// A page opened from its stored set, saved over that set (Overwrite: Yes) and saved again: the
// page no longer leans on the set the first save replaced, and the file holds the page as shown.
TEST_F(UnsavedPageCloseTest, SavingAgainOverItsStoredSet) {
    const QString title = MakeReportPage();
    modaltest::BoxAnswerer yes(QMessageBox::Yes);
    m_child->OnSavePage(33392);
    ASSERT_EQ(m_db->GetTabTemplates().size(), 1u);
    // Opened from the set: the page of that name is closed first (its question answered Yes).
    ASSERT_TRUE(m_child->OpenPageSet(m_db->GetTabTemplates().front().get()));
    CTab* page = PageTitled(m_child, title);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetPageTemplate(), nullptr);
    m_child->GetGraphTabCtrl()->ActivatePage(page);
    yes.boxes.clear();
    m_child->OnSavePage(33392);
    m_child->OnSavePage(33392);
    EXPECT_EQ(yes.Texts(), (QStringList{QStringLiteral("Overwrite Page '%1'?").arg(title),
                                        QStringLiteral("Overwrite Page '%1'?").arg(title)}));
    std::unique_ptr<DB_SQLite> again = ReadFileAgain();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetTabTemplates().size(), 1u);
    const Protocol& stored = *again->GetTabTemplates().front();
    EXPECT_EQ(stored.m_Name, title);
    ASSERT_EQ(stored.Tabs.GetCount(), 1);
    EXPECT_EQ(stored.Tabs[0]->Name, title);
    EXPECT_EQ(stored.Tabs[0]->TabType, CTab::kFormatA4);
    EXPECT_EQ(stored.Tabs[0]->PagesNo, 1);
    ASSERT_EQ(stored.Tabs[0]->Items.GetCount(), 1);
    EXPECT_TRUE(stored.Tabs[0]->Items[0]->text.contains(kSentence));
    EXPECT_FALSE(m_child->HasUnsavedChanges(page));
}

// A page kept for the next start, changed there and saved over its set with Report > Save
// (Overwrite: Yes): the set still opens at the start after that, with the change on it.
TEST_F(UnsavedPageCloseTest, OverwritingAPageKeptForTheNextStartKeepsItOpeningThere) {
    const QString title = MakeReportPage();
    modaltest::BoxAnswerer* seen = nullptr;
    ASSERT_TRUE(CloseFrame(QMessageBox::Yes, seen));
    m_answers.reset();
    StartAgain();
    CTab* page = PageTitled(m_nextChild, title);
    ASSERT_NE(page, nullptr);
    CTabText* box = TextBoxOf(page);
    ASSERT_NE(box, nullptr);
    const QString changed = QStringLiteral("Noise gone after the regreasing.");
    box->SetText(SentenceRtf(changed));
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_nextChild->HasUnsavedChanges(page));
    m_nextChild->GetGraphTabCtrl()->ActivatePage(page);
    {
        modaltest::BoxAnswerer yes(QMessageBox::Yes);
        ASSERT_TRUE(m_next->GetRouter().Dispatch(33392));
        EXPECT_EQ(yes.Texts(), QStringList{QStringLiteral("Overwrite Page '%1'?").arg(title)});
    }
    EXPECT_FALSE(m_nextChild->HasUnsavedChanges(page));
    // Closed with nothing left to ask, then the start after that.
    {
        modaltest::BoxAnswerer none(QMessageBox::Cancel);
        ASSERT_TRUE(m_next->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(none.boxes.empty()) << none.Texts().join('|').toStdString();
    }
    m_nextChild = nullptr;
    m_next.reset();
    m_nextDb.reset();
    StartAgain();
    ASSERT_EQ(m_nextDb->GetTabTemplates().size(), 1u);
    EXPECT_EQ(m_nextDb->GetTabTemplates().front()->bOpenOnStart, 1);
    CTab* again = PageTitled(m_nextChild, title);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(TextBoxOf(again), nullptr);
    EXPECT_TRUE(TextBoxOf(again)->GetText().contains(changed));
    m_nextChild->GetGraphTabCtrl()->ActivatePage(again);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(m_next.get(), QStringLiteral("unsaved-page-overwrite-next-start"));
}

// Neither a summary page nor the preview is the user's: the frame closes without a question.
TEST_F(UnsavedPageCloseTest, SummaryAndPreviewPagesCloseAsBefore) {
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    tabs->ShowPreviewPage();
    CDataCell* cell = dynamic_cast<CDataCell*>(sampleplant::FindByPath(
        m_db->GetTreeRoot(), {QStringLiteral("Pump station"), QStringLiteral("Pump P1"),
                              QStringLiteral("Motor DE H"), QStringLiteral("Overall velocity")}));
    ASSERT_NE(cell, nullptr);
    std::vector<IGraphWnd*> created;
    tabs->GetPreviewTab()->ShowCellGraphs({cell}, &created);
    CTab* summary = tabs->CreateTab(QStringLiteral("Ovr - VEL"), 0);
    summary->ShowCellGraphs({cell}, &created);
    EXPECT_FALSE(m_child->HasUnsavedChanges(tabs->GetPreviewTab()));
    EXPECT_FALSE(m_child->HasUnsavedChanges(summary));
    modaltest::BoxAnswerer* seen = nullptr;
    EXPECT_TRUE(CloseFrame(QMessageBox::Cancel, seen));
    EXPECT_TRUE(seen->boxes.empty());
}

} // namespace

// At a termination signal two windows keep their unsaved pages, on databases of one name on
// two back-ends; the next start offers each database its own pages only.
TEST_F(UnsavedPageCloseTest, PagesKeptAtASignalStayWithTheirOwnDatabase) {
    const auto openOther = [&] { return OpenSampleCopy<OtherDriverDb>(m_db->GetName()); };
    const QString mine = QStringLiteral("Page of the file"), theirs = QStringLiteral("Page of the other");
    const auto named = [](CDBChild* window, const QString& title, const QString& name) {
        window->GetGraphTabCtrl()->SetPageTitle(PageTitled(window, title), name);
        ASSERT_NE(PageTitled(window, name), nullptr);
    };
    std::unique_ptr<OtherDriverDb> other = openOther();
    QPointer<CDBChild> otherWindow = new CDBChild(other.get());
    ASSERT_TRUE(m_frame.AddDatabaseWindow(otherWindow));
    named(m_child, MakeReportPage(), mine);
    named(otherWindow, MakeReportPageIn(otherWindow), theirs);

    m_child->KeepPagesForNextStart();
    otherWindow->KeepPagesForNextStart();
    {
        modaltest::BoxAnswerer answers;
        otherWindow->close();
        m_child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_child = nullptr;
        EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join('|').toStdString();
    }
    const auto quoted = [](const QString& title) { return QLatin1Char('\'') + title + QLatin1Char('\''); };

    // The other database opens first: its page only, and No drops it.
    std::unique_ptr<OtherDriverDb> otherAgain = openOther();
    {
        modaltest::BoxAnswerer answers(QMessageBox::No);
        QPointer<CDBChild> window = new CDBChild(otherAgain.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(window));
        QCoreApplication::processEvents();
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_TRUE(answers.boxes[0].text.contains(quoted(theirs))) << answers.boxes[0].text.toStdString();
        EXPECT_FALSE(answers.boxes[0].text.contains(quoted(mine))) << answers.boxes[0].text.toStdString();
        EXPECT_EQ(PageTitled(window, theirs), nullptr);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The file's database still finds its own page, and Yes opens it.
    modaltest::BoxAnswerer answers(QMessageBox::Yes);
    StartAgain();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.boxes[0].text.contains(quoted(mine))) << answers.boxes[0].text.toStdString();
    EXPECT_FALSE(answers.boxes[0].text.contains(quoted(theirs))) << answers.boxes[0].text.toStdString();
    CTab* page = PageTitled(m_nextChild, mine);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(TextBoxOf(page), nullptr);
    EXPECT_TRUE(TextBoxOf(page)->GetText().contains(kSentence));
    EXPECT_TRUE(m_nextChild->HasUnsavedChanges(page));
    m_nextChild->GetGraphTabCtrl()->ActivatePage(page);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(m_next.get(), QStringLiteral("kept-page-of-its-own-database"));
    // Dropped here, so that the close asks nothing.
    m_nextChild->GetGraphTabCtrl()->ClosePage(page);
}

// A database name that percent-encoded is longer than a file name may be still has its pages
// kept at a signal and offered at the next start.
TEST_F(UnsavedPageCloseTest, PagesKeptAtASignalOfADatabaseWithALongName) {
    const QString name(60, QChar(0x416));
    std::unique_ptr<DB_SQLite> db = OpenSampleCopy<DB_SQLite>(name);
    const QString title = KeepAPageAtASignal(db.get());
    std::unique_ptr<DB_SQLite> again = OpenSampleCopy<DB_SQLite>(name);
    modaltest::BoxAnswerer answers(QMessageBox::No);
    QPointer<CDBChild> window = new CDBChild(again.get());
    ASSERT_TRUE(m_frame.AddDatabaseWindow(window));
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.boxes[0].text.contains(QLatin1Char('\'') + title + QLatin1Char('\'')))
        << answers.boxes[0].text.toStdString();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Kept pages are offered to the database they came from only: not to another made later under
// its name and driver (a removed file copied anew), also for a recovery file of the previous
// version, which names no database and is offered when it was written after the file was made.
TEST_F(UnsavedPageCloseTest, PagesKeptAtASignalAreNotOfferedToADatabaseMadeAgain) {
    struct Case {
        const char* what;
        bool previousVersion;
        bool madeAgain;
    };
    const QString name = QStringLiteral("Made again");
    const QString database = m_folder.file(QStringLiteral("Copy.vxb"));
    for (const Case c : {Case{"this version's file, the database made again", false, true},
                         Case{"previous version's file, the same database", true, false},
                         Case{"previous version's file, the database made again after it", true, true}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(database);
        std::unique_ptr<DB_SQLite> db = OpenSampleCopy<DB_SQLite>(name);
        const QString title = KeepAPageAtASignal(db.get());
        const QString kept = CDBChild::KeptPagesPath(name, db->GetDriverName());
        db.reset();
        QByteArray text = testsupport::ReadBytes(kept);
        ASSERT_TRUE(text.contains("<Name>" + title.toUtf8() + "</Name>")) << text.constData();
        if (c.previousVersion) {
            // The previous version wrote the pages alone.
            const qsizetype from = text.indexOf("<KeptFrom>"), to = text.indexOf("</KeptFrom>");
            ASSERT_TRUE(from >= 0 && to > from) << text.constData();
            text.remove(from, to + qsizetype(sizeof "</KeptFrom>") - 1 - from);
            ASSERT_TRUE(testsupport::WriteBytes(kept, text));
        }
        if (c.madeAgain) {
            QThread::msleep(20); // a later birth than the recovery file's time, on any clock tick
            ASSERT_TRUE(QFile::remove(database));
        }
        std::unique_ptr<DB_SQLite> again = OpenSampleCopy<DB_SQLite>(name);
        modaltest::BoxAnswerer answers(QMessageBox::No);
        QPointer<CDBChild> window = new CDBChild(again.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(window));
        QCoreApplication::processEvents();
        if (c.madeAgain) {
            EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join('|').toStdString();
        } else {
            ASSERT_EQ(answers.boxes.size(), 1u);
            EXPECT_TRUE(answers.boxes[0].text.contains(QLatin1Char('\'') + title + QLatin1Char('\'')))
                << answers.boxes[0].text.toStdString();
        }
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(kept);
    }
}
