// The copy-properties dialog beside a database window on the real frame, over cells of a real
// database file: its choices and OK rule, its place, and the checks of the tree selection with
// their messages, up to the message the window receives.
#include "app/dbtools/CopyCellPropDlg.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "controls/DialogDriving.h"
#include "controls/GraphStyleSet.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "platform/ui/App.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using namespace platform::ui;
using controlstest::ClickAnswering;
using controlstest::ClickButton;
using modaltest::BoxSeen;
using modaltest::ClickIndicator;
using modaltest::Item;

namespace {

// Ids by which the tests find the dialog's label and check boxes through Item; a lookup works only
// while they match the ids the dialog gives those controls.
constexpr int IDC_COPY_INFO = 1876;
constexpr int IDC_COPY_REFERENCE = 1873;
constexpr int IDC_COPY_LIMITS = 1482;

class CopyCellPropDlgInProcessApp : public App {};

// A database window whose tree selection is what the test sets, and which records the
// dialog's message.
class SelectionDbWindow : public CDBChild {
public:
    using CDBChild::CDBChild;
    void CollectSelectedCells(std::vector<CDataCell*>& cells) const override { cells = selection; }
    // Only records the two parameters, so a test can check both how many messages arrived and what
    // they carried; nothing is copied between cells here.
    intptr_t OnCopyCellPropsMsg(uintptr_t wParam, intptr_t lParam) override {
        received.emplace_back(wParam, lParam);
        return 0;
    }
    std::vector<CDataCell*> selection;
    std::vector<std::pair<uintptr_t, intptr_t>> received;
};

// Each test gets its own frame, database file and window. The tree is root, machine, point, and
// the five cells all hang from that one point.
class CopyCellPropDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings folder is created first, since mkpath makes missing parents and also
        // succeeds when the folder already exists.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetIniPath()).absolutePath()));
        g_FixedGdiSet.Init();
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Voltage = k220::UnitVolt;
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1000, 700);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));

        m_db.reset(
            DB_SQLite::CreateDatabaseAt(QStringLiteral("plant"), m_folder.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_db);
        int code = 0;
        ASSERT_TRUE(m_db->Connect(&code, nullptr));
        ASSERT_TRUE(m_db->CheckAndLoad(&code, nullptr));
        auto* root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        CBranch* machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"));
        m_point = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("1H"));
        source = AddCell(CDataCellSpec::kDataType, QStringLiteral("Spectrum"), k220::UnitMmPerS);
        spectrumA = AddCell(CDataCellSpec::kDataType, QStringLiteral("Spectrum A"), k220::UnitMmPerS);
        spectrumB = AddCell(CDataCellSpec::kDataType, QStringLiteral("Spectrum B"), k220::UnitMmPerS);
        // Differs from source in unit but not in type, while overall below differs in type but not
        // in unit. Each is therefore incompatible for a single reason, and a check that ignored
        // either one would show up.
        spectrumVolt = AddCell(CDataCellSpec::kDataType, QStringLiteral("Spectrum V"), k220::UnitVolt);
        overall = AddCell(kOverallType, QStringLiteral("Overall"), k220::UnitMmPerS);

        // The window works on a plain pointer to the database, so it has to be gone before m_db is
        // released; TearDown sees to that.
        m_window = new SelectionDbWindow(m_db.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(m_window, true));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        for (CDBChild* child : m_frame.GetDbChildren())
            child->close();
        // close() may only schedule deletion, and processEvents() alone need not carry out
        // deferred deletes. Sending them here destroys the windows while m_db is still alive; m_db
        // is declared after m_frame and so is destroyed before it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(m_db.get(), parent, type);
        branch->SetName(name);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns one. The same holds in AddCell and Open.
        EXPECT_TRUE(m_db->StoreBranch(branch));
        parent->InsertChildSorted(branch);
        return branch;
    }
    CDataCell* AddCell(int32_t type, const QString& name, const k220::PhysicalUnit& unit) {
        CDataCell* cell = CreateNewDataCell(type, m_db.get(), m_point);
        cell->SetName(name);
        cell->SetUnit(unit);
        m_point->InsertChildSorted(cell);
        EXPECT_TRUE(m_db->AddCell(cell));
        return cell;
    }
    // The defaults open the dialog with both boxes checked, so OK is available at once. Tests
    // about the choices themselves pass 0 or click a box first.
    CopyCellPropDlg* Open(CDataCell* cell, int reference = 1, int limits = 1) {
        CopyCellPropDlg* dialog =
            CopyCellPropDlg::Create(m_window, cell, reference, limits, RECT{0, 0, 200, 400});
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // OK with the selection, answering a box with the role; what the box showed.
    BoxSeen PressOk(CopyCellPropDlg* dialog, std::vector<CDataCell*> selection,
                    QMessageBox::StandardButton role = QMessageBox::NoButton) {
        // The selection must be in place before the click, because the window hands it out when
        // the dialog asks for it during OK.
        m_window->selection = std::move(selection);
        const BoxSeen seen = ClickAnswering(dialog, IDOK, role);
        // Runs queued events so that a message posted by OK has reached the window before the
        // caller looks at received.
        QCoreApplication::processEvents();
        return seen;
    }
    static void ExpectInfo(const BoxSeen& seen, const char* text) {
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, QString::fromUtf8(text));
        EXPECT_EQ(seen.caption, u"Info");
        EXPECT_EQ(seen.icon, QMessageBox::Information);
    }

    static constexpr int32_t kOverallType = 1;
    // Declared first so that the application object exists before the frame, which is a widget,
    // and outlives it.
    CopyCellPropDlgInProcessApp m_app;
    // Stands before m_db so that the database object is destroyed before the folder holding its
    // file.
    testsupport::TempFolder m_folder;
    CMainFrame m_frame;
    std::unique_ptr<DB_SQLite> m_db;
    // Set anew by SetUp for each test; the fixture never deletes these pointers itself.
    CBranch* m_point = nullptr;
    SelectionDbWindow* m_window = nullptr;
    CDataCell *source = nullptr, *spectrumA = nullptr, *spectrumB = nullptr, *spectrumVolt = nullptr,
              *overall = nullptr;
};

TEST_F(CopyCellPropDlgTest, OkNeedsAChoiceAndTheLimitsBoxNamesBandsForASpectrum) {
    CopyCellPropDlg* dialog = Open(source, 0, 0);
    auto* ok = Item<QPushButton>(dialog, IDOK);
    auto* reference = Item<QCheckBox>(dialog, IDC_COPY_REFERENCE);
    auto* limits = Item<QCheckBox>(dialog, IDC_COPY_LIMITS);
    EXPECT_FALSE(reference->isChecked());
    EXPECT_FALSE(limits->isChecked());
    EXPECT_FALSE(ok->isEnabled());
    // Checking, unchecking and then checking the other box shows that either choice alone enables
    // OK and that clearing the last one disables it again.
    ClickIndicator(limits);
    EXPECT_TRUE(ok->isEnabled());
    ClickIndicator(limits);
    EXPECT_FALSE(ok->isEnabled());
    ClickIndicator(reference);
    EXPECT_TRUE(ok->isEnabled());

    EXPECT_EQ(dialog->windowTitle(), u"Copy Data Cell Properties");
    EXPECT_EQ(reference->text(), u"Reference");
    EXPECT_EQ(limits->text(), u"Band and Limits");
    // A second dialog for a cell of another type, opened while the first still exists. Its limits
    // box has a shorter text, and the default arguments must arrive as two checked boxes.
    CopyCellPropDlg* statics = Open(overall);
    EXPECT_EQ(Item<QCheckBox>(statics, IDC_COPY_LIMITS)->text(), u"Limits");
    EXPECT_TRUE(Item<QCheckBox>(statics, IDC_COPY_LIMITS)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(statics, IDC_COPY_REFERENCE)->isChecked());
}

TEST_F(CopyCellPropDlgTest, SitsRightOfTheRectangleCentredOnItAsAChildOfTheWindow) {
    CopyCellPropDlg* dialog = CopyCellPropDlg::Create(m_window, source, 1, 1, RECT{100, 200, 300, 501});
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), m_window);
    const QRect frame = dialog->frameGeometry();
    // The rectangle's right edge is 300, so the frame starts 21 pixels beyond it.
    EXPECT_EQ(frame.left(), 321);
    // The odd height of 301 pins the rounding: 301 / 2 gives 150, so the centre lies at 350. A
    // frame 240 high would then have its top at 350 - 120 = 230.
    EXPECT_EQ(frame.top(), 200 + 301 / 2 - frame.height() / 2);
    // Without a window Create must return null instead of making a dialog with no parent.
    EXPECT_EQ(CopyCellPropDlg::Create(nullptr, source, 1, 1, RECT{}), nullptr);

    auto* info = Item<QLabel>(dialog, IDC_COPY_INFO);
    EXPECT_TRUE(info->font().bold());
    EXPECT_FALSE(Item<QCheckBox>(dialog, IDC_COPY_LIMITS)->font().bold());
    EXPECT_TRUE(info->text().startsWith(u"1. Select properties (References, Limits) to be copied.\n\n2."));
    const QImage picture = controlstest::SaveArtefact(dialog, QStringLiteral("CopyCellPropDlg"));
    // The instructions are drawn from the label's top left.
    int darkest = 255;
    // geometry() is relative to the label's parent, so these coordinates fit the picture as long
    // as the label sits directly in the dialog and the picture is not scaled.
    const QRect box = info->geometry();
    // Scans a strip 40 pixels wide and one text line high for its darkest grey. Text centred or
    // pushed down in the label would leave the strip light, and the value would stay near 255.
    for (int y = box.top(); y < box.top() + info->fontMetrics().height(); ++y)
        for (int x = box.left(); x < box.left() + 40; ++x)
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    EXPECT_LT(darkest, 80);
}

TEST_F(CopyCellPropDlgTest, RefusedSelectionsKeepTheDialogOpenAndPostNothing) {
    CopyCellPropDlg* dialog = Open(source);
    // The third case shows that a null entry is tolerated and that the source does not count as a
    // target: with only overall left, nothing can be copied. An empty selection gets the same
    // message as an incompatible one.
    struct Case {
        const char* name;
        std::vector<CDataCell*> selection;
        const char* message;
    } const cases[] = {
        {"the source alone", {source}, "Source data cell is the same as target data cell."},
        {"another type and another unit",
         {overall, spectrumVolt},
         "Are selected incompatible data cells. Change selection"},
        {"the source and an incompatible cell",
         {source, nullptr, overall},
         "Are selected incompatible data cells. Change selection"},
        {"nothing selected", {}, "Are selected incompatible data cells. Change selection"},
    };
    // One dialog goes through all the cases, so each refusal must also leave it able to take the
    // next OK.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectInfo(PressOk(dialog, c.selection), c.message);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(m_window->received.empty());
}

TEST_F(CopyCellPropDlgTest, IncompatibleCellsAskAndYesTellsTheWindow) {
    CopyCellPropDlg* dialog = Open(source);
    // Both boxes start checked, so this click clears the reference box and leaves limits 1,
    // reference 0.
    ClickIndicator(Item<QCheckBox>(dialog, IDC_COPY_REFERENCE)); // only the limits
    for (bool withSource : {false, true}) {
        SCOPED_TRACE(withSource ? "with the source" : "without the source");
        std::vector<CDataCell*> selection{spectrumA, overall, spectrumB};
        // With the source in front four cells are selected, yet the question must still say 2 and
        // 1: spectrumA and spectrumB are compatible, overall is not, and the source is in neither
        // count.
        if (withSource)
            selection.insert(selection.begin(), source);
        const BoxSeen seen = PressOk(dialog, selection, QMessageBox::No);
        EXPECT_EQ(seen.text,
                  u"Properties will be copied into 2 data cells. Are selected 1 incompatible data cells. "
                  u"Wish to continue?");
        EXPECT_EQ(seen.caption, u"Question");
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(m_window->received.empty());
    }
    const BoxSeen yes = PressOk(dialog, {spectrumA, overall, spectrumB}, QMessageBox::Yes);
    EXPECT_TRUE(yes.shown);
    EXPECT_FALSE(dialog->isVisible());
    // Exactly one message, with both parameters zero. The choices are not in it; they are read
    // from the dialog, which must therefore still exist after it is hidden.
    EXPECT_EQ(m_window->received, (std::vector<std::pair<uintptr_t, intptr_t>>{{0, 0}}));
    // -1 is neither choice value, so the checks pass only if GetChoices writes both variables.
    int limits = -1, reference = -1;
    CDataCell* cell = nullptr;
    // GetChoices gives limits before reference, the reverse of the order Create takes them in. The
    // unequal values 1 and 0 would reveal a swap.
    dialog->GetChoices(limits, reference, cell);
    EXPECT_EQ(limits, 1);
    EXPECT_EQ(reference, 0);
    EXPECT_EQ(cell, source);
}

TEST_F(CopyCellPropDlgTest, CompatibleCellsAloneAskNothing) {
    CopyCellPropDlg* dialog = Open(source);
    // The source among compatible cells is passed over without a box, unlike the source selected
    // alone, which is refused.
    EXPECT_FALSE(PressOk(dialog, {source, spectrumA, spectrumB}).shown);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_window->received.size(), 1u);
}

TEST_F(CopyCellPropDlgTest, AnotherActiveDatabaseWindowIsRefused) {
    CopyCellPropDlg* dialog = Open(source);
    std::unique_ptr<DB_SQLite> other(
        DB_SQLite::CreateDatabaseAt(QStringLiteral("other"), m_folder.file(QStringLiteral("other.vxb"))));
    ASSERT_TRUE(other);
    int code = 0;
    ASSERT_TRUE(other->Connect(&code, nullptr) && other->CheckAndLoad(&code, nullptr));
    auto* otherWindow = new CDBChild(other.get());
    ASSERT_TRUE(m_frame.AddDatabaseWindow(otherWindow, true));
    QCoreApplication::processEvents();
    // The refusal depends on which window is active, so the test makes sure that the new one
    // really took over.
    ASSERT_EQ(m_frame.GetActiveDbWindow(), otherWindow);
    // spectrumA alone would be accepted, so only the active window can be the reason for this box.
    ExpectInfo(PressOk(dialog, {spectrumA}), "Properties can only be copied within the same database.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(m_window->received.empty());
    // The local database is released when the test body ends, before TearDown runs, so its window
    // has to be closed and deleted here.
    otherWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CopyCellPropDlgTest, CancelTellsTheWindowNothing) {
    CopyCellPropDlg* dialog = Open(source);
    // A selection that OK would accept, so that the missing message can only come from Cancel.
    m_window->selection = {spectrumA};
    ClickButton(dialog, IDCANCEL);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_window->received.empty());
}

} // namespace
