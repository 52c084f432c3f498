// The page list dialog on the fixture plant in its database window: the rows and their types,
// opening into the window's graph tabs, deleting after the question, the open-on-start marks
// stored only by Close, and the page files (bytes checked, imported back under a free name,
// their errors).
#include "dialogs/tree/TreeProtocolDlg.h"
#include "ModalDriver.h"
#include "TreeTestSupport.h"
#include "core/TextFiles.h"
#include "database/DbXmlBlobs.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using modaltest::AnswerNextBox;
using modaltest::BoxSeen;
using modaltest::Item;
using treetest::CountRows;
using treetest::TreePlant;

// Control ids that the tests hand to Item and GetDlgItem. They have to match the ids the dialog
// gives its controls, or the lookups find nothing.
constexpr int TREE_PROTOCOL_DLG_IDC_LIST = 1217;
constexpr int IDC_ACTION = 1382;
constexpr int TREE_PROTOCOL_DLG_IDC_IMPORT = 34416;
constexpr int IDC_EXPORT = 2156;
constexpr int IDC_DESC = 1676;

// The picture among the artefacts and the screens.
void TreeProtocolDlgSaveScreen(QWidget* widget, const QString& name) {
    treetest::SaveArtefact(widget, name);
    // QPixmap::save creates no folders, so the path is made first. mkpath also succeeds when the
    // folder is already there.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens"));
    widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/../screens/%1.png").arg(name));
}

// Builds one tab and puts it into the page. The returned pointer lets the caller go on filling the
// tab, as SetUp does with an item, after the page already holds it.
ProtocolTab* AddTab(Protocol& page, const QString& name, int32_t tabType, int32_t protocolType) {
    auto* tab = new ProtocolTab;
    tab->Name = name;
    tab->TabType = tabType;
    tab->ProtocolType = protocolType;
    page.Tabs.Add(tab);
    return tab;
}

// Answers the prompts (every modal window but the dialog and the file dialogs) in turn, each
// once; stops with the object.
class PromptAnswers {
public:
    // The timer starts here, so the object has to exist before the click that opens the first
    // prompt: that click runs the prompt's own event loop and does not return until the prompt is
    // closed. The poll still fires inside that nested loop.
    PromptAnswers(QWidget* dialog, std::vector<std::function<void(QWidget*)>> steps)
        : m_steps(std::move(steps)) {
        // The lambda holds this, which stays valid because the sender is the member timer: the
        // connection ends when the timer is destroyed with the object.
        QObject::connect(&m_poll, &QTimer::timeout, [this, dialog] {
            QWidget* modal = QApplication::activeModalWidget();
            // File dialogs are left to ClickAnsweringFile. The property on the window keeps a
            // prompt that is still on screen at the next tick from using up a second step, and
            // once the steps run out further windows are left alone.
            if (!modal || modal == dialog || !modal->isVisible() || qobject_cast<QFileDialog*>(modal) ||
                modal->property("answered").toBool() || m_next >= m_steps.size())
                return;
            // The window is marked and m_next is advanced before the step's body runs, so a tick
            // that fires while the step is working can neither answer the same window again nor
            // start the same step.
            modal->setProperty("answered", true);
            m_steps[m_next++](modal);
        });
        // Polls every 5 milliseconds.
        m_poll.start(5);
    }

private:
    // Members are destroyed in reverse order, so m_poll, declared last, stops before the steps and
    // the index it uses are gone. Keep the timer last.
    std::vector<std::function<void(QWidget*)>> m_steps;
    size_t m_next = 0;
    QTimer m_poll;
};

// Fixture with three stored pages that the tests address by row: 0 is Report, 1 is Plots, 2 is
// Templ. A page added in between would shift the row numbers and the expected counts in the tests
// below.
class TreeProtocolDlgTest : public treetest::TreeWindowTest<CDBChild> {
protected:
    void SetUp() override {
        // The base goes first because AddPage stores through plant.db.
        treetest::TreeWindowTest<CDBChild>::SetUp();
        // "Report": no tabs; "Plots": a plot tab with an item; "Templ": a template tab first.
        AddPage(QStringLiteral("Report"), 0, [](Protocol&) {});
        AddPage(QStringLiteral("Plots"), 1, [](Protocol& p) {
            // The tab name and the item text carry angle brackets and an ampersand, which the page
            // file test expects back unchanged after export and import.
            ProtocolTab* tab = AddTab(p, QStringLiteral("Trend <1>"), 1, 1);
            auto* item = new ProtocolItem;
            item->x = 1.5;
            item->text = QStringLiteral("a < b & c");
            tab->Items.Add(item);
            AddTab(p, QStringLiteral("Second"), 2, 1);
        });
        AddPage(QStringLiteral("Templ"), 0, [](Protocol& p) { AddTab(p, QStringLiteral("T1"), 1, 2); });
    }
    // The page is filled before it is saved, so its tabs are stored in the same call. A failed
    // ASSERT leaves this helper but not SetUp, which goes on to the next page.
    void AddPage(const QString& name, int32_t openOnStart, const std::function<void(Protocol&)>& fill) {
        auto* page = new Protocol;
        page->m_Name = name;
        page->bOpenOnStart = openOnStart;
        fill(*page);
        ASSERT_TRUE(plant.db->SaveProtocolPage(page));
    }
    // Null while the window has no graph pane. Tests that look up tabs assert on it first.
    CGraphTabCtrl* TabCtrl() const {
        return child->GetGraphPane() ? child->GetGraphPane()->GetTabCtrl() : nullptr;
    }
    // Runs the dialog of the mode with the steps once it shows.
    void Run(int mode, const std::function<void(TreeProtocolDlg&)>& steps) {
        // The dialog lives for one call, so a second Run in the same test builds a new one on the
        // same database. Steps may leave the dialog open.
        TreeProtocolDlg dlg(plant.db.get(), TabCtrl(), mode, child);
        modaltest::RunModalSteps(dlg, steps);
    }
    static QTreeWidget* List(TreeProtocolDlg& dlg) { return Item<QTreeWidget>(&dlg, TREE_PROTOCOL_DLG_IDC_LIST); }
    static void Click(TreeProtocolDlg& dlg, int id) {
        // Sends a mouse click instead of calling the handler, so a disabled button does not react,
        // just as for a user.
        QTest::mouseClick(Item<QPushButton>(&dlg, id), Qt::LeftButton);
    }
    static void SelectRows(TreeProtocolDlg& dlg, std::initializer_list<int> rows) {
        QTreeWidget* list = List(dlg);
        // Clearing first makes the selection exactly the given rows. The rows must exist, since
        // topLevelItem returns null for an index out of range.
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }
    // The stored pages as a second connection reads them, by name.
    std::map<QString, std::pair<int32_t, QString>> StoredPages() {
        // Keyed by page name, so two pages of one name would show up as a single entry and make
        // the map smaller than the table.
        std::map<QString, std::pair<int32_t, QString>> out;
        std::unique_ptr<DB_SQLite> other = TreePlant::Open(plant.path);
        if (!other)
            return out;
        for (const auto& page : other->GetTabTemplates()) {
            QString tabs;
            // The names are joined in tab order with a semicolon after each, so Plots reads as
            // "Trend <1>;Second;" and a page without tabs as an empty text.
            for (int i = 0; i < page->Tabs.GetCount(); ++i)
                tabs += page->Tabs[i]->Name + QStringLiteral(";");
            out[page->m_Name] = {page->bOpenOnStart, tabs};
        }
        return out;
    }
    // Answers the file dialog that the button opens with the file.
    static void ClickAnsweringFile(TreeProtocolDlg& dlg, int id, const QString& path) {
        // Registered before the click, because the click returns only after the file dialog has
        // closed.
        modaltest::WhenModal(
            [path](QWidget* shown) {
                auto* files = qobject_cast<QFileDialog*>(shown);
                if (!files)
                    return;
                files->selectFile(path);
                // Finds Qt's own file dialog by the object name of its name field. The field gets
                // the bare file name, so the directory set below must be the file's folder when
                // accept resolves it.
                if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(QFileInfo(path).fileName());
                files->setDirectory(QFileInfo(path).absolutePath());
                // QFileDialog declares accept as protected. The call through QDialog compiles and,
                // being virtual, still runs the file dialog's version.
                static_cast<QDialog*>(files)->accept();
            },
            &dlg);
        Click(dlg, id);
    }
};

TEST_F(TreeProtocolDlgTest, OpenModeListsMarksNamesAndTypes) {
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Open"));
        EXPECT_EQ(Item<QPushButton>(&dlg, IDC_ACTION)->text(), QStringLiteral("Open"));
        EXPECT_TRUE(Item<QPushButton>(&dlg, TREE_PROTOCOL_DLG_IDC_IMPORT)->isVisible());
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_EXPORT)->isVisible());
        EXPECT_EQ(platform::ui::GetWindowTextOf(dlg.GetDlgItem(IDC_DESC)),
                  QStringLiteral("X = Open on start"));
        QTreeWidget* list = List(dlg);
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // In open mode column 0 is the mark, 1 the name and 2 the type. Delete mode has no mark
        // column, so there the name is in 0 and the type in 1.
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("X"));
        EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Type"));
        EXPECT_EQ(list->columnWidth(0), 20);
        const QStringList names{QStringLiteral("Report"), QStringLiteral("Plots"), QStringLiteral("Templ")};
        // The type follows from the tabs: a page with none is a Report, ProtocolType 1 gives Plot
        // and 2 gives Template. That the first page is also named Report is a coincidence of the
        // fixture.
        const QStringList types{QStringLiteral("Report"), QStringLiteral("Plot"), QStringLiteral("Template")};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list->topLevelItem(row)->text(1), names[row]);
            EXPECT_EQ(list->topLevelItem(row)->text(2), types[row]);
        }
        EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Nothing selected: no action, no export.
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_ACTION)->isEnabled());
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_EXPORT)->isEnabled());
        // One selected row is what export needs. Row 1 is also the checked one, so the picture
        // below shows it selected and marked.
        SelectRows(dlg, {1});
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_EXPORT)->isEnabled());
        TreeProtocolDlgSaveScreen(&dlg, QStringLiteral("protocol-pages"));
        // The check mark of the page that opens on start is drawn in its first cell only.
        const QImage rows = list->viewport()->grab().toImage();
        // Counts the pixels with a lightness below 60 (of 255) in the first 20 pixels of the row,
        // which is the width of the mark column.
        auto darkPixels = [&](int row) {
            const QRect r = list->visualItemRect(list->topLevelItem(row));
            int dark = 0;
            for (int x = r.left(); x < r.left() + 20; ++x)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    dark += rows.pixelColor(x, y).lightness() < 60 ? 1 : 0;
            return dark;
        };
        // Row 1 is checked and has to show some dark pixels. Row 2 is unchecked and must have none
        // at all, so even a dark outline of an empty box would fail.
        EXPECT_GT(darkPixels(1), 5);
        EXPECT_EQ(darkPixels(2), 0);
    });
}

TEST_F(TreeProtocolDlgTest, TwoRowsDisableExportAndActionOpensBoth) {
    // Without a tab control the lookups after Run would go through a null pointer, so the test
    // stops here.
    ASSERT_NE(TabCtrl(), nullptr);
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        // Several rows are fine for the action but not for export, which writes one page to one
        // file.
        SelectRows(dlg, {1, 2});
        EXPECT_TRUE(Item<QPushButton>(&dlg, IDC_ACTION)->isEnabled());
        EXPECT_FALSE(Item<QPushButton>(&dlg, IDC_EXPORT)->isEnabled());
        Click(dlg, IDC_ACTION);
        // Opening pages does not close the dialog.
        EXPECT_TRUE(dlg.isVisible());
    });
    // Plots brings two tabs and Templ one, so three titles must be found.
    for (const QString& title : {QStringLiteral("Trend <1>"), QStringLiteral("Second"), QStringLiteral("T1")})
        EXPECT_NE(TabCtrl()->FindPageByTitle(title), nullptr) << title.toStdString();
}

TEST_F(TreeProtocolDlgTest, ADoubleClickOpensTheRow) {
    ASSERT_NE(TabCtrl(), nullptr);
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        QTreeWidget* list = List(dlg);
        const QRect r = list->visualItemRect(list->topLevelItem(2));
        // Ten pixels past the mark column, x = 20 + 10 = 30, so that the click lands on the name
        // and does not toggle the check box.
        const QPoint at(list->columnWidth(0) + 10, r.center().y());
        // Qt's item views treat a double click as a plain press unless the same item was pressed
        // before, so the single click has to come first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_NE(TabCtrl()->FindPageByTitle(QStringLiteral("T1")), nullptr);
    // A tab of row 1 must not be there: the double click opens its own row and no other.
    EXPECT_EQ(TabCtrl()->FindPageByTitle(QStringLiteral("Second")), nullptr);
}

TEST_F(TreeProtocolDlgTest, DeleteModeAsksOnceAndDeletesTheSelectedPages) {
    Run(TreeProtocolDlg::kDeleteMode, [&](TreeProtocolDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Delete"));
        EXPECT_FALSE(Item<QPushButton>(&dlg, TREE_PROTOCOL_DLG_IDC_IMPORT)->isVisible());
        QTreeWidget* list = List(dlg);
        ASSERT_EQ(list->columnCount(), 2);
        EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("Template"));
        SelectRows(dlg, {0, 2});
        BoxSeen no;
        // The answer is set up before the click, which blocks while the box is open.
        AnswerNextBox(no, &dlg, QMessageBox::No);
        Click(dlg, IDC_ACTION);
        // The names of the selected rows are listed in row order, joined by a comma and a space,
        // in one question for all of them.
        EXPECT_EQ(no.text, QStringLiteral("Delete Page 'Report, Templ' ?"));
        EXPECT_EQ(no.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(no.icon, QMessageBox::Critical);
        EXPECT_EQ(list->topLevelItemCount(), 3);

        BoxSeen yes;
        AnswerNextBox(yes, &dlg, QMessageBox::Yes);
        // The rows are not selected again: the refusal has kept both the rows and their selection,
        // so the second click asks about the same two pages.
        Click(dlg, IDC_ACTION);
        ASSERT_TRUE(yes.shown);
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Plots"));
    });
    // Checked in both places: the pages held by the open database and the rows in the file, 3 - 2
    // = 1.
    EXPECT_EQ(plant.db->GetTabTemplates().size(), 1u);
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TabTempl")), 1);
}

TEST_F(TreeProtocolDlgTest, OpenOnStartMarksAreStoredByCloseOnly) {
    // Turns both marks round from what is stored (Report 0 to 1, Plots 1 to 0), so the values read
    // back tell whether they were written.
    auto toggle = [](TreeProtocolDlg& dlg) {
        List(dlg)->topLevelItem(0)->setCheckState(0, Qt::Checked);
        List(dlg)->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    };
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        toggle(dlg);
        modaltest::Key(&dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    // Read through a second connection, so marks changed in the dialog alone would not show up
    // here.
    auto stored = StoredPages();
    EXPECT_EQ(stored[QStringLiteral("Report")].first, 0);
    EXPECT_EQ(stored[QStringLiteral("Plots")].first, 1);

    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        toggle(dlg);
        // The button that stores and closes carries the standard IDOK id.
        Click(dlg, platform::ui::IDOK);
        EXPECT_FALSE(dlg.isVisible());
    });
    stored = StoredPages();
    EXPECT_EQ(stored[QStringLiteral("Report")].first, 1);
    EXPECT_EQ(stored[QStringLiteral("Plots")].first, 0);
}

TEST_F(TreeProtocolDlgTest, ThePageFileIsUtf16WithCrLfAndItsFirstUnitIsSkipped) {
    // Index 1 is Plots, the second page saved in SetUp.
    const Protocol* plots = plant.db->GetTabTemplates()[1].get();
    const QString path = plant.folder.file(QStringLiteral("plots.orvexp"));
    QString error;
    ASSERT_TRUE(TreeProtocolDlg::ExportPageFile(*plots, path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_GE(bytes.size(), 4);
    // FF FE is the byte-order mark of little-endian UTF-16.
    EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
    // Skips the two bytes of the mark and counts two bytes per unit. Reading them as char16_t in
    // place takes a little-endian machine for granted.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<Protocol><bOpenOnStart>1</bOpenOnStart>\r\n")));
    // Each CR LF pair contains one line feed, so equal counts mean that no line feed stands alone.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\n'));
    // The less-than sign is written as an escape of the format's own while the ampersand stays
    // plain, so a standard XML parser would not take this text.
    EXPECT_TRUE(text.contains(QStringLiteral("<text>a &$&lt## b & c</text>")));

    // The import returns a page that the caller owns.
    std::unique_ptr<Protocol> back(TreeProtocolDlg::ImportPageFile(path, error));
    ASSERT_NE(back, nullptr);
    // The exported page was a stored one, yet its row id does not come back with it.
    EXPECT_EQ(back->m_Id, 0);
    ASSERT_EQ(back->Tabs.GetCount(), 2);
    EXPECT_EQ(back->Tabs[0]->Name, QStringLiteral("Trend <1>"));
    ASSERT_EQ(back->Tabs[0]->Items.GetCount(), 1);
    EXPECT_EQ(back->Tabs[0]->Items[0]->text, QStringLiteral("a < b & c"));
    EXPECT_EQ(back->Tabs[0]->Items[0]->x, 1.5);

    // Written without the byte-order mark: the first character is lost, and with it the page.
    const QString bare = plant.folder.file(QStringLiteral("bare.orvexp"));
    QFile out(bare);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QString xml = plots->ToText();
    // The size is in bytes, two for each UTF-16 unit.
    out.write(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    out.close();
    QString read;
    ASSERT_TRUE(ReadUnicodeTextFile(bare, read));
    // The reader drops the first unit whatever it is. Here that is the opening bracket of the
    // first tag instead of a byte-order mark.
    EXPECT_EQ(read, xml.mid(1));
    // Damaged text is not reported as an error: the result is a page without tabs, not null, and a
    // page without tabs counts as a Report.
    std::unique_ptr<Protocol> broken(TreeProtocolDlg::ImportPageFile(bare, error));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Tabs.GetCount(), 0);
    EXPECT_EQ(TreeProtocolDlg::PageTypeText(broken.get()), QStringLiteral("Report"));
}

TEST_F(TreeProtocolDlgTest, FileErrorsNameThePathAndTheSystemError) {
    // A plain file where the folder should be: nothing can be created below it.
    const QString blocker = plant.folder.file(QStringLiteral("blocker"));
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString bad = blocker + QStringLiteral("/page.orvexp");
    QString error;
    EXPECT_FALSE(TreeProtocolDlg::ExportPageFile(*plant.db->GetTabTemplates()[0], bad, error));
    // The number is the system's errno: a path that goes through a plain file gives ENOTDIR, and a
    // missing file, further down, gives ENOENT.
    EXPECT_EQ(error, QStringLiteral("Err creating file %1 (Err %2)").arg(bad).arg(ENOTDIR));
    const QString missing = plant.folder.file(QStringLiteral("missing.orvexp"));
    EXPECT_EQ(TreeProtocolDlg::ImportPageFile(missing, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Err reading file %1 (Err %2)").arg(missing).arg(ENOENT));
    const QString empty = plant.folder.file(QStringLiteral("empty.orvexp"));
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_EQ(TreeProtocolDlg::ImportPageFile(empty, error), nullptr);
    // For a file that exists but is empty, just the start of the message is compared and the error
    // number is left open.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Err reading file ") + empty));
}

TEST_F(TreeProtocolDlgTest, ExportAndImportThroughTheDialogAskUntilTheNameIsFree) {
    const QString path = plant.folder.file(QStringLiteral("Plots.orvexp"));
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        SelectRows(dlg, {1});
        ClickAnsweringFile(dlg, IDC_EXPORT, path);
        ASSERT_TRUE(QFile::exists(path));

        // The file's title is offered, refused twice as taken, then a free name is stored.
        QStringList offered;
        // Made after the export and before the import click, so the two steps meet the two name
        // prompts of the import. The lambdas write to offered, which is declared earlier and so
        // outlives them.
        PromptAnswers steps(&dlg, {
                                      [&](QWidget* prompt) {
                                          auto* edit = prompt->findChild<QLineEdit*>();
                                          offered << edit->text();
                                          // Templ is the name of a stored page, so this answer
                                          // must bring the prompt up again.
                                          edit->setText(QStringLiteral("Templ"));
                                          modaltest::PressOk(prompt);
                                      },
                                      [&](QWidget* prompt) {
                                          auto* edit = prompt->findChild<QLineEdit*>();
                                          offered << edit->text();
                                          edit->setText(QStringLiteral("Plots copy"));
                                          modaltest::PressOk(prompt);
                                      },
                                  });
        ClickAnsweringFile(dlg, TREE_PROTOCOL_DLG_IDC_IMPORT, path);
        // The first prompt offers the file's base name. The second starts with the name just
        // refused, not with the file's name again.
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Plots"), QStringLiteral("Templ")}));
        // The imported page is added as the last row, 3 + 1 = 4.
        ASSERT_EQ(List(dlg)->topLevelItemCount(), 4);
        EXPECT_EQ(List(dlg)->topLevelItem(3)->text(1), QStringLiteral("Plots copy"));
        // The mark travels in the file: Plots was exported with bOpenOnStart 1.
        EXPECT_EQ(List(dlg)->topLevelItem(3)->checkState(0), Qt::Checked);
    });
    auto stored = StoredPages();
    ASSERT_EQ(stored.size(), 4u);
    // Compares the mark and the joined tab names in one go.
    EXPECT_EQ(stored[QStringLiteral("Plots copy")], stored[QStringLiteral("Plots")]);
    EXPECT_EQ(stored[QStringLiteral("Plots copy")].second, QStringLiteral("Trend <1>;Second;"));
}

TEST_F(TreeProtocolDlgTest, ImportCancelledAtTheNameStoresNothing) {
    const QString path = plant.folder.file(QStringLiteral("Report.orvexp"));
    QString error;
    ASSERT_TRUE(TreeProtocolDlg::ExportPageFile(*plant.db->GetTabTemplates()[0], path, error));
    Run(TreeProtocolDlg::kOpenMode, [&](TreeProtocolDlg& dlg) {
        // Rejects the name prompt, which ends the import before anything is stored.
        PromptAnswers steps(&dlg, {
                                      [](QWidget* prompt) { static_cast<QDialog*>(prompt)->reject(); },
                                  });
        ClickAnsweringFile(dlg, TREE_PROTOCOL_DLG_IDC_IMPORT, path);
        EXPECT_EQ(List(dlg)->topLevelItemCount(), 3);
    });
    // The table still has the three fixture pages.
    EXPECT_EQ(CountRows(plant.path, QStringLiteral("Tbl_TabTempl")), 3);
}

} // namespace
