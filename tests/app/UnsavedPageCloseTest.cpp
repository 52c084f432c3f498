// A report page the user made and has not saved, when the frame closes: the question, and what
// each answer leaves for the next start (a new frame on the same database file).
#include "BoxAnswerer.h"
#include "SamplePlantWindow.h"

#include "database/DbXmlBlobs.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabText.h"

#include <QMessageBox>
#include <QPointer>

namespace {

const QString kSentence = QStringLiteral("Bearing noise on the pump side since Monday.");

// The RTF of a text box holding the sentence, as the box stores it.
QString SentenceRtf() {
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %1\\par}").arg(kSentence);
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

class UnsavedPageCloseTest : public sampleplant::SamplePlantWindowTest {
protected:
    // Report > New, then a text box with the sentence on it; the page's title.
    QString MakeReportPage() {
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        CTab* page = tabs->AddNumberedTab(false, CTab::kFormatA4);
        EXPECT_NE(page, nullptr);
        if (!page)
            return {};
        m_child->OnPageCmd(33864);
        CTabText* box = TextBoxOf(page);
        EXPECT_NE(box, nullptr);
        if (box)
            box->SetText(SentenceRtf());
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_child->HasUnsavedChanges(page));
        return page->GetTitle();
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
    EXPECT_EQ(seen->boxes[0].text,
              QStringLiteral("Do you want to save the changes to page '%1'?").arg(title));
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
