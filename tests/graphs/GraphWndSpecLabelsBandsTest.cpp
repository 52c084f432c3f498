// The spectrum window's label, band and hidden-line commands and the band edits from the
// picture, run on a real file through the real band, label and message dialogs; what they store
// is read back after the file is reopened, and the bands with their limits are drawn and probed.
#include "controls/AxisTransform.h"
#include "core/FormatString.h"
#include "core/NiceNumbers.h"
#include "core/NumberText.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecViewSettings.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/BandDialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QLineEdit>
#include <QMessageBox>

#include <thread>

using namespace specwnd_test;
using controlstest::AnswerBox;
using controlstest::ModalSequence;
using modaltest::BoxSeen;
using namespace banddialog_test;
using platform::ui::POINT;

namespace {

// The guid ties the inherited band together: the machine stores the band under it, overlays are
// looked up by it in the windows of different cells, and a cell's ignore list names it.
const QString kInherited = QStringLiteral("g-inherited");

// Handler for a dialog that must not appear. It fails the test and also closes the dialog, because
// a modal dialog left open would keep its event loop running and the test would hang.
std::function<void(QWidget*)> NoDialog() {
    return [](QWidget* modal) {
        ADD_FAILURE() << "a dialog came up: " << modal->windowTitle().toStdString();
        modal->close();
    };
}

// Fixture for tests that mostly follow one pattern: store cells, open a window, run a command,
// wait with Idle, then close the window and reopen the file to read back what was really written.
// Windows made by SecondWindow are tracked here because the base fixture's Idle and TearDown are
// extended to cover them.
class GraphWndSpecLabelsBandsTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        // A fatal assertion inside the base SetUp only returns from that function, so it has to be
        // checked for here before the fixture is used further.
        if (HasFatalFailure())
            return;
        // From here on evaluations counts the progress jobs. The tests read it to tell a cancelled
        // edit (0) from an applied one (1).
        RunProgressJobsCounted(evaluations);
    }
    void TearDown() override {
        // The further windows work on the database and sit on the page of the base fixture, so
        // they go before the base TearDown.
        for (GraphWnd_Spec* extra : extras)
            extra->DestroyWindow();
        // Objects handed to deleteLater are deleted here, while the base fixture still exists. A
        // null receiver means the pending deletions of every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SpecWndTest::TearDown();
    }

    // A cell of count records of 64 lines 1.25 Hz apart, with the bands given.
    CDataCellSpec* Cell(const QString& name, int count = 1,
                        std::vector<std::unique_ptr<BandXml>> bands = {}) {
        // Returns null when the cell could not be added; the record ids are noted only on success.
        // They stay in the order StoreSeries gives, and the hidden-line test relies on the last
        // one being the active record.
        CDataCellSpec* cell = AddSpec(name, k220::UnitMmPerS, std::move(bands));
        if (cell)
            recordIds[cell->GetId()] = StoreSeries(cell, 0, count, 64);
        return cell;
    }
    // A second window of the same page over the open file.
    GraphWnd_Spec* SecondWindow(int32_t cellId) {
        // The view settings are filled in by hand, since this window does not go through
        // MakeWindow. BandViewType 2 shows the bands, which the tests of several windows depend
        // on.
        auto* params = new GraphParams;
        params->ViewParams->ViewUnit = k220::UnitMmPerS;
        params->ViewParams->ViewDetectTp = 1;
        params->ViewParams->AxeXUnit = 1;
        params->ViewParams->ViewType = 1;
        params->ViewParams->BandViewType = 2;
        // The result is used unchecked, so cellId must belong to a cell of the database that is
        // open now.
        CDataCell* cell = m_Db->FindCell(cellId);
        params->AddCell(cellId, cell->GetName(), cell->GetDataType());
        params->ActiveCell = cellId;
        auto* window = new GraphWnd_Spec(params, m_Db.get());
        window->Create(&m_Page, platform::ui::RECT{10, 420, 610, 690},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1001);
        m_Page.windows.push_back(window);
        window->StartGraph();
        // The new window is not yet in extras, so Idle covers only the earlier windows and the new
        // one is waited for separately.
        Idle();
        window->WaitUntilIdle();
        extras.push_back(window);
        return window;
    }
    // The main window and the further ones idle: an edit of a band rebuilds, on its worker,
    // every window showing it.
    void Idle() {
        // Two rounds, because the events handled at the end of the first can give a window new
        // work, which the second then waits for. This Idle hides the base one, so a plain Idle()
        // in a test also waits for the further windows.
        for (int round = 0; round < 2; ++round) {
            SpecWndTest::Idle();
            for (GraphWnd_Spec* extra : extras)
                extra->WaitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    // The machine's band "Shaft" (20 to 40 Hz), which its cells inherit.
    bool MachineBandShaft() {
        // Call this before a window is opened, so that the band is already there when the window
        // loads its cell. The result tells whether the machine was written.
        std::vector<std::unique_ptr<BandXml>> machineBands;
        machineBands.push_back(Band(kInherited, QStringLiteral("Shaft"), 20, 40));
        m_Machine->SetBands(machineBands);
        return m_Machine->InsertIntoDb();
    }
    // The spacing falls back to 0, so a value from an earlier case does not leak into the next. In
    // the delta modes the same argument serves as the width of the range that starts at position.
    void SetCursor(int mode, double position, double spacing = 0) {
        m_Window->cursor.SetMode(mode);
        m_Window->cursor.SetPosition(position, false);
        m_Window->cursor.SetSidebandSpacing(spacing, false);
    }
    // Only for modes that yield lines, since a refusal counts as a failure here. Modes that must
    // refuse call CollectCursorLines directly.
    std::vector<int> Lines(int mode, double position, double spacing = 0) {
        SetCursor(mode, position, spacing);
        std::vector<int> lines;
        EXPECT_TRUE(m_Window->CollectCursorLines(m_Window->ampProvider, lines));
        return lines;
    }
    // Bit 0 of the stored flags of a record, line by line, read from the file.
    std::vector<int> HiddenLines(int32_t cellId, int32_t recordId) {
        std::vector<int> hidden;
        const std::vector<DynSample> items = StoredItems(cellId, recordId);
        // The index of a sample is its line number, so the result is ascending and can be compared
        // as a whole with Around when the centres lie far enough apart.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].flag & 1)
                hidden.push_back(int(i));
        return hidden;
    }
    CMovableBand* Overlay(GraphWnd_Spec* window, const QString& guid) {
        // The cast also yields null for a null provider, so a null result means either no
        // amplitude provider or no such band. A rebuild replaces the overlays: look the band up
        // again afterwards instead of keeping the pointer.
        auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(window->ampProvider);
        return amplitude ? amplitude->FindBandOverlay(guid) : nullptr;
    }
    // x is in the units the axis shows now, not necessarily in hertz: after a switch to cpm, 30 Hz
    // has to be passed as 1800. Without transforms the result is the corner (0, 0).
    POINT PixelOf(double x, double y) {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        m_Window->ampPainter->GetTransforms(&tx, &ty);
        if (!tx || !ty)
            return {0, 0};
        return POINT{int(std::lround(tx->Transform(x))), int(std::lround(ty->Transform(y)))};
    }
    static std::vector<int> Around(std::initializer_list<int> centres) {
        std::vector<int> out;
        for (int c : centres)
            for (int i = c - 2; i <= c + 2; ++i)
                out.push_back(i);
        return out;
    }

    std::map<int32_t, std::vector<int32_t>> recordIds;
    // A test that destroys these windows itself must also clear the list, or Idle and TearDown
    // would use them again.
    std::vector<GraphWnd_Spec*> extras;
    int evaluations = 0;
};

TEST_F(GraphWndSpecLabelsBandsTest, CursorLinesFollowTheModeAndStayInsideTheRecord) {
    CDataCellSpec* cell = Cell(QStringLiteral("A"));
    MakeWindow({cell->GetId()});
    ASSERT_NE(m_Window->ampProvider, nullptr);
    // The expected lines depend on these global counts, so they are set here instead of relying on
    // what another test left behind.
    g_UserGlobalSettings.HarmonicCount = 3;
    g_UserGlobalSettings.SidebandCount = 1;
    // Lines are 1.25 Hz apart: 12.5 Hz is line 10.
    EXPECT_EQ(Lines(kCursorSingle, 12.5), Around({10}));
    EXPECT_EQ(Lines(kCursorHarmonic, 12.5), Around({10, 20, 30, 40})) << "one harmonic more than the count";
    EXPECT_EQ(Lines(kCursorSideband, 25.0, 2.5), Around({18, 20, 22}));
    EXPECT_EQ(Lines(kCursorDeltaRms, 12.5, 5.0), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(Lines(kCursorDeltaMax, 75.0, 5.0), (std::vector<int>{60, 61, 62, 63}));

    // A width of 10^9 lines asks only for the record's own lines, from either side.
    std::vector<int> tail;
    for (int i = 10; i < 64; ++i)
        tail.push_back(i);
    EXPECT_EQ(Lines(kCursorDeltaRms, 12.5, 1e9 * 1.25), tail);
    std::vector<int> all;
    for (int i = 0; i < 64; ++i)
        all.push_back(i);
    EXPECT_EQ(Lines(kCursorDeltaMax, -1e9 * 1.25, 2e9 * 1.25), all);

    // The position stays valid at 12.5 Hz, so the refusal can only come from the mode.
    SetCursor(kCursorNone, 12.5);
    std::vector<int> none;
    EXPECT_FALSE(m_Window->CollectCursorLines(m_Window->ampProvider, none));
    SetCursor(kCursorBand, 12.5);
    EXPECT_FALSE(m_Window->CollectCursorLines(m_Window->ampProvider, none));
}

TEST_F(GraphWndSpecLabelsBandsTest, HiddenLinesAreStoredPerRecordAndClearedAgain) {
    CDataCellSpec* cell = Cell(QStringLiteral("A"), 3);
    const int32_t id = cell->GetId();
    const std::vector<int32_t> records = recordIds[id];
    ASSERT_EQ(records.size(), 3u);
    g_UserGlobalSettings.HarmonicCount = 3;
    // The stored flags start with every third line marked; the waterfall clears every record.
    MakeWindow({id}, [](GraphView* view) { view->ViewType = GraphWnd_Spec::kViewWaterfall; });
    // Clearing the initial marks first lets the later checks compare the hidden lines exactly
    // instead of telling new marks from old.
    m_Window->ShowHiddenLines();
    Idle();
    for (int32_t record : records)
        EXPECT_TRUE(HiddenLines(id, record).empty());

    MakeWindow({id});
    SetCursor(kCursorHarmonic, 12.5);
    m_Window->HideCursorLines();
    Idle();
    // Hiding the lines leaves the cursor switched on.
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorHarmonic);
    CloseWindow();
    Reopen();
    // Only the active (last) record of the plain view.
    EXPECT_EQ(HiddenLines(id, records.back()), Around({10, 20, 30, 40}));
    EXPECT_TRUE(HiddenLines(id, records.front()).empty());

    // The waterfall works on every listed record.
    MakeWindow({id}, [](GraphView* view) { view->ViewType = GraphWnd_Spec::kViewWaterfall; });
    SetCursor(kCursorSingle, 50.0);
    m_Window->HideCursorLines();
    Idle();
    CloseWindow();
    Reopen();
    // Only the presence of the lines is checked, because the last record still carries the marks
    // around 10, 20 and 30 from the harmonic step.
    for (int32_t record : records) {
        std::vector<int> hidden = HiddenLines(id, record);
        for (int line : Around({40}))
            EXPECT_TRUE(std::count(hidden.begin(), hidden.end(), line)) << record << " line " << line;
    }

    // The spectrograph does nothing; "Display hidden lines" clears every record.
    MakeWindow({id}, [](GraphView* view) { view->ViewType = GraphWnd_Spec::kViewSpectrograph; });
    SetCursor(kCursorSingle, 5.0);
    m_Window->HideCursorLines();
    Idle();
    CloseWindow();
    Reopen();
    const std::vector<int> front = HiddenLines(id, records.front());
    EXPECT_FALSE(std::count(front.begin(), front.end(), 4));
    MakeWindow({id}, [](GraphView* view) { view->ViewType = GraphWnd_Spec::kViewWaterfall; });
    m_Window->ShowHiddenLines();
    Idle();
    CloseWindow();
    Reopen();
    for (int32_t record : records)
        EXPECT_TRUE(HiddenLines(id, record).empty()) << record;
}

TEST_F(GraphWndSpecLabelsBandsTest, UserLabelsAreAddedSavedAndDeleted) {
    CDataCellSpec* cell = Cell(QStringLiteral("A"));
    const int32_t id = cell->GetId();
    // User labels start switched off, so that adding one can be seen to switch them on.
    MakeWindow({id}, [](GraphView* view) { view->DisplayUserLabel = 0; });
    IProviderSpecLine* provider = m_Window->ampProvider;
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(GraphWnd_Spec::LabelText(provider, 100, 2.5), QStringLiteral("100 Hz; \r\n2.5 mm/s (RMS)"));

    // With the cursor on the label is added at the cursor without a dialog.
    m_Window->activePainter = m_Window->ampPainter;
    SetCursor(kCursorSingle, 12.5);
    {
        ModalSequence none({NoDialog()});
        EXPECT_TRUE(m_Window->AddLabelAtCursor());
        Idle();
    }
    EXPECT_EQ(View()->DisplayUserLabel, 1) << "user labels switched on";

    // A generated bearing label becomes a user label titled by its bearing.
    CMovableLabel generated;
    generated.Setup(QStringLiteral("6205"), QStringLiteral("BPFO"), 0, 0, 90.0, 1.0, CMovableLabel::kShowAll,
                    CMovableLabel::kPlacedLabel, 0);
    m_Window->activePainter = m_Window->ampPainter;
    m_Window->clickedOverlay.Set(m_Window->activePainter, &generated);
    EXPECT_TRUE(m_Window->SaveLabelAsUser());
    Idle();

    CloseWindow();
    const auto shown = [](GraphView* view) { view->DisplayUserLabel = 1; };
    MakeWindow({id}, shown);
    // Asks the current provider on every call, so the same helper works again after the window has
    // been closed and remade. Generated labels are skipped.
    auto texts = [&] {
        QStringList out;
        if (std::vector<CMovableLabel*>* labels = m_Window->ampProvider->GetLabelList())
            for (CMovableLabel* label : *labels)
                if (label && label->m_LabelType == CMovableLabel::kUserLabel)
                    out << label->m_Text;
        return out;
    };
    // The label added at the cursor carries the amplitude of the record at that place, so the
    // expected text is built from the provider's value at 12.5 Hz.
    const double y = m_Window->ampProvider->GetValueAt(12.5);
    // The stored text comes back with its CR LF as a bare CR (the label store's own form).
    QString atCursor = GraphWnd_Spec::LabelText(m_Window->ampProvider, 12.5, y);
    atCursor.remove(QLatin1Char('\n'));
    EXPECT_EQ(texts(), (QStringList{atCursor, QStringLiteral("6205, BPFO")}));

    // Deleting asks Yes/No; No keeps it.
    std::vector<CMovableLabel*>* labels = m_Window->ampProvider->GetLabelList();
    ASSERT_TRUE(labels && !labels->empty());
    m_Window->activePainter = m_Window->ampPainter;
    // The front entry is the label made at the cursor, as the comparison of the texts above has
    // just shown.
    m_Window->clickedOverlay.Set(m_Window->activePainter, labels->front());
    BoxSeen no, yes;
    {
        ModalSequence sequence({AnswerBox(no, QMessageBox::No)});
        EXPECT_FALSE(m_Window->DeleteClickedLabel());
    }
    EXPECT_EQ(no.text, g_strCommon.msgReallyDelete);
    EXPECT_EQ(no.caption, g_strCommon.Delete);
    EXPECT_EQ(no.icon, QMessageBox::Question);
    {
        ModalSequence sequence({AnswerBox(yes, QMessageBox::Yes)});
        EXPECT_TRUE(m_Window->DeleteClickedLabel());
        Idle();
    }
    // The deleted label must not stay behind as the clicked overlay, where a later command would
    // reach it.
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
    CloseWindow();
    MakeWindow({id}, shown);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("6205, BPFO")});
}

TEST_F(GraphWndSpecLabelsBandsTest, LabelKindsToggleAndTheMachinePanelFollows) {
    CDataCellSpec* cell = Cell(QStringLiteral("A"));
    g_UserGlobalSettings.KeepLabelType = 1;
    // The kept views are shared by the whole process, so an entry from another test could pass for
    // the one expected here.
    GetKeptSpecViews().LabelModes.clear();
    MakeWindow({cell->GetId()});
    m_Window->ChooseLabelKind(3);
    EXPECT_EQ(View()->DisplayLabel, 3);
    EXPECT_EQ(GetKeptSpecViews().LabelModes[kSpecGraphKind], 3);
    m_Window->ChooseLabelKind(3);
    EXPECT_EQ(View()->DisplayLabel, 0) << "the same kind switches labels off";
    // Switching off is kept as well: the entry becomes 0 instead of staying at 3.
    EXPECT_EQ(GetKeptSpecViews().LabelModes[kSpecGraphKind], 0);
    g_UserGlobalSettings.KeepLabelType = 0;

    // Induction motor: a decibel axis around the marks, and back.
    m_Window->ChooseLabelKind(8);
    Idle();
    EXPECT_EQ(View()->SpecAxeTypeY, 3);
    m_Window->ChooseLabelKind(8);
    Idle();
    EXPECT_EQ(View()->SpecAxeTypeY, 1);
    EXPECT_EQ(View()->DisplayLabel, 0);

    const int only = g_UserGlobalSettings.OnlyActBearingLbl;
    m_Window->ToggleOnlySelectedBearing();
    EXPECT_EQ(g_UserGlobalSettings.OnlyActBearingLbl, only ? 0 : 1);

    // The machine kind shows the panel, filled with the machine, and gives the focus back.
    m_Window->setFocus();
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    // The cursor is switched on first, otherwise finding it off after the panel closes would prove
    // nothing.
    SetCursor(kCursorSingle, 12.5);
    m_Window->ChooseLabelKind(9);
    CMachLblDlg_Spec* panel = m_Window->GetLabelPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->GetRows().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // Another kind is chosen this time, not the same one again, so the panel must also hide when
    // labels stay on.
    m_Window->ChooseLabelKind(2);
    Idle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_Window->cursor.GetMode(), kCursorNone) << "the cursor goes with the panel";
    // The panel goes with the window, before its view.
    CloseWindow();
}

TEST_F(GraphWndSpecLabelsBandsTest, AddBandProposesARangeByTheCursorAndTheNextName) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g-1"), QStringLiteral("Band 1"), 60, 70));
    CDataCellSpec* cell = Cell(QStringLiteral("A"), 1, std::move(bands));
    const int32_t id = cell->GetId();
    // The window starts with bands off (1), so that adding one has to change the view to 2.
    MakeWindow({id}, [](GraphView* view) { view->BandViewType = 1; });
    CScale scale;
    m_Window->ampPainter->GetXScale(&scale);
    double half = 0;
    // Half the proposed width, worked out as the command is expected to do it: 3 % of the visible
    // x span, rounded up to a coarse nice step. A span of 80 would give 2.4 before rounding.
    CeilToCoarseNiceStep(0.03 * std::fabs(scale.GetSpan()), half);
    ASSERT_GT(half, 0.0);

    struct Case {
        int mode;
        double position;
        double spacing;
        double clickX;
        double from;
        double to;
    };
    // Without a cursor the click at 42 is rounded and becomes the centre. A single cursor is the
    // centre itself, a sideband cursor spans 30 ± 5, and a delta cursor runs from 30 to 35. In the
    // last case the low edge would fall below zero, so the range is moved to start at 0 and keeps
    // its full width of 2 * half.
    const Case cases[] = {
        {kCursorNone, 0, 0, 42.0, RoundToStandardNiceStep(42.0) - half, RoundToStandardNiceStep(42.0) + half},
        {kCursorSingle, 30.0, 0, 0, 30.0 - half, 30.0 + half},
        {kCursorSideband, 30.0, 5.0, 0, 25.0, 35.0},
        {kCursorDeltaRms, 30.0, 5.0, 0, 30.0, 35.0},
        {kCursorSingle, 0.5, 0, 0, 0.0, 2 * half},
    };
    // Holds the names used so far, beginning with the band already stored. Its size plus one is
    // the next number, so the five cases expect Band 2 to Band 6.
    QStringList names{QStringLiteral("Band 1")};
    for (const Case& test : cases) {
        SetCursor(test.mode, test.position, test.spacing);
        BandDialogSeen seen;
        ModalSequence sequence({BandDialog(seen)});
        // The cursor cases click at x = 0, far from the cursor, which shows that the cursor and
        // not the click decides the range. The pixel is worked out anew each time, as the picture
        // is rebuilt after every band.
        EXPECT_TRUE(m_Window->AddBandAtPoint(m_Window->ampPainter, PixelOf(test.clickX, 1.0)));
        Idle();
        EXPECT_EQ(View()->BandViewType, 2) << "Off becomes Basic";
        EXPECT_EQ(seen.name, FormatString(QStringLiteral("Band %d"), int(names.size()) + 1));
        EXPECT_NEAR(seen.from, test.from, 1e-9) << test.mode;
        EXPECT_NEAR(seen.to, test.to, 1e-9) << test.mode;
        names << seen.name;
    }
    CloseWindow();
    Reopen();
    std::vector<std::unique_ptr<BandXml>> stored;
    m_Db->FindCell(id)->GetBands(stored, true);
    QStringList storedNames;
    for (const auto& band : stored)
        storedNames << band->name;
    EXPECT_EQ(storedNames, names);
    // The last band stored comes from the case at the zero edge, so its moved range has survived
    // the file too.
    EXPECT_NEAR(stored.back()->max, 2 * half, 1e-9);
}

TEST_F(GraphWndSpecLabelsBandsTest, AnInheritedBandIsEditedForEveryCellAndWindowShowingIt) {
    ASSERT_TRUE(MachineBandShaft());
    const int32_t a = Cell(QStringLiteral("A"))->GetId();
    const int32_t b = Cell(QStringLiteral("B"))->GetId();
    const int32_t c = Cell(QStringLiteral("C"))->GetId();
    // Cell C opts out of the band before any window opens, which makes its window the
    // counterexample to the one of cell B.
    m_Db->FindCell(c)->SetIgnoredInheritedBands(kInherited + QStringLiteral(";"));
    ASSERT_TRUE(m_Db->FindCell(c)->InsertIntoDb());

    MakeWindow({a}, [](GraphView* view) { view->BandViewType = 2; });
    GraphWnd_Spec* second = SecondWindow(b);
    GraphWnd_Spec* third = SecondWindow(c);
    EXPECT_TRUE(second->ShowsBand(kInherited));
    EXPECT_FALSE(third->ShowsBand(kInherited)) << "set to ignored";
    ASSERT_NE(Overlay(second, kInherited), nullptr);
    CMovableBand* band = Overlay(m_Window, kInherited);
    ASSERT_NE(band, nullptr);

    // Cancel in the question opens no dialog.
    BoxSeen cancelled;
    {
        // The second handler catches the band dialog, should it come up despite the Cancel.
        ModalSequence sequence({AnswerBox(cancelled, QMessageBox::Cancel), NoDialog()});
        EXPECT_FALSE(m_Window->EditBandFromPicture(m_Window->ampPainter, band));
        Idle();
    }
    const QString path = GetTreeItemPath(m_Machine, true);
    EXPECT_EQ(cancelled.text, FormatString(g_strBands.Msg_EditInherBand, path, path));
    EXPECT_EQ(cancelled.caption, g_strCommon.Info);
    EXPECT_EQ(cancelled.icon, QMessageBox::Information);
    // No job has run, so nothing was rebuilt and the overlay pointer can be used again for the
    // next attempt.
    EXPECT_EQ(evaluations, 0);

    BoxSeen asked;
    BandDialogSeen seen;
    {
        // The question comes first and the band dialog second, so the handlers stand in that
        // order. The dialog gets a new name and 45 as its upper edge.
        ModalSequence sequence({AnswerBox(asked, QMessageBox::Ok),
                                BandDialog(seen, QStringLiteral("Shaft 2"), QStringLiteral("45"))});
        EXPECT_TRUE(m_Window->EditBandFromPicture(m_Window->ampPainter, band));
        Idle();
    }
    // seen holds what the dialog showed before the new values went in, hence still the old name.
    EXPECT_EQ(seen.name, QStringLiteral("Shaft"));
    // One edit is one job, however many windows show the band.
    EXPECT_EQ(evaluations, 1);
    // The other window showing the band was rebuilt with the new edge; the ignoring one not.
    ASSERT_NE(Overlay(second, kInherited), nullptr);
    EXPECT_DOUBLE_EQ(Overlay(second, kInherited)->m_High, 45.0);

    // Deleting asks once and takes the band from the machine.
    BoxSeen sure;
    {
        // Both questions are joined into a single box; a second box would run into NoDialog.
        ModalSequence sequence({AnswerBox(sure, QMessageBox::Yes), NoDialog()});
        // The overlay is looked up afresh, because the edit has rebuilt this window since band was
        // fetched.
        EXPECT_TRUE(m_Window->DeleteBand(Overlay(m_Window, kInherited)));
        Idle();
    }
    EXPECT_EQ(sure.text, FormatString(g_strBands.Msg_DelInherBand, path, path) + QStringLiteral("\n\n") +
                             g_strCommon.msgReallyDelete);
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(Overlay(second, kInherited), nullptr);

    // The further windows hold the database, so they must be gone before the file is reopened.
    // Clearing the list keeps TearDown from destroying them a second time.
    for (GraphWnd_Spec* extra : extras)
        extra->DestroyWindow();
    extras.clear();
    CloseWindow();
    Reopen();
    std::vector<std::unique_ptr<BandXml>> left;
    m_Machine->GetBands(left, true);
    EXPECT_TRUE(left.empty());
}

TEST_F(GraphWndSpecLabelsBandsTest, BandsWithLimitValuesAreDrawn) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g-1"), QStringLiteral("Low"), 10, 30));
    bands.push_back(Band(QStringLiteral("g-2"), QStringLiteral("High"), 45, 65));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // A limits pack belongs to its band through the guid, so each band gets its own pack.
    for (const QString& guid : {QStringLiteral("g-1"), QStringLiteral("g-2")})
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {20.0, 40.0}, {1, 2, 3},
                                                 k220::UnitMmPerS, 1, guid, 0));
    CDataCellSpec* cell = AddSpec(QStringLiteral("A"), k220::UnitMmPerS, std::move(bands), std::move(packs));
    StoreSeries(cell, 0, 1, 64);
    MakeWindow({cell->GetId()}, [](GraphView* view) { view->BandViewType = 3; });
    CMovableBand* low = Overlay(m_Window, QStringLiteral("g-1"));
    ASSERT_NE(low, nullptr);
    low->GetValue();
    ASSERT_EQ(low->GetLevels().thresholds.size(), 2u);
    const QImage picture = PainterPicture(m_Window->ampPainter);
    Save(picture, QStringLiteral("graphs-spectrum-band-limits.png"));

    // The column of a band differs from the plot beside it at the same height.
    const POINT inside = PixelOf(20.0, 30.0);
    const POINT beside = PixelOf(38.0, 30.0);
    const QRgb background = picture.pixel(beside.x, beside.y);
    int differing = 0;
    // Seven neighbouring pixels are probed and one that differs is enough, so a single pixel that
    // happens to match the background does not decide the result.
    for (int dx = -3; dx <= 3; ++dx)
        differing += picture.pixel(inside.x + dx, inside.y) != background ? 1 : 0;
    EXPECT_GT(differing, 0);
}

// A band keeps its place on the spectrum when the x axis goes to another frequency unit and back.
TEST_F(GraphWndSpecLabelsBandsTest, ABandFollowsTheFrequencyUnitOfTheAxis) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g-1"), QStringLiteral("Low"), 20, 40));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {20.0, 40.0}, {1, 2, 3}, k220::UnitMmPerS, 1,
                                             QStringLiteral("g-1"), 0));
    CDataCellSpec* cell = AddSpec(QStringLiteral("A"), k220::UnitMmPerS, std::move(bands), std::move(packs));
    StoreSeries(cell, 0, 1, 64);
    MakeWindow({cell->GetId()}, [](GraphView* view) { view->BandViewType = 3; });
    struct Case {
        uint32_t command;
        double factor; // display units per hertz
        const char* picture;
    };
    // The order matters: the second case starts from cpm and so proves the way back. In cpm the
    // band from 20 to 40 Hz must read 1200 to 2400.
    const Case cases[] = {
        {GraphWnd_Spec::ID_X_UNIT_CPM, 60.0, "graphs-spectrum-band-in-cpm.png"},
        {GraphWnd_Spec::ID_X_UNIT_HZ, 1.0, "graphs-spectrum-band-in-hz.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        m_Window->SendMessage(WM_COMMAND, c.command, 0);
        Idle();
        // Fetched inside the loop, since the change of unit rebuilds the picture and its overlays.
        CMovableBand* band = Overlay(m_Window, QStringLiteral("g-1"));
        ASSERT_NE(band, nullptr);
        EXPECT_DOUBLE_EQ(band->m_Low, 20.0 * c.factor);
        EXPECT_DOUBLE_EQ(band->m_High, 40.0 * c.factor);
        const QImage picture = PainterPicture(m_Window->ampPainter);
        Save(picture, QString::fromLatin1(c.picture));
        // The band's column differs from the plot beside it at the same height.
        const POINT inside = PixelOf(30.0 * c.factor, 30.0);
        // 60 Hz lies outside the band, while 30 Hz is its middle; both are scaled because PixelOf
        // expects the unit now on the axis.
        const POINT beside = PixelOf(60.0 * c.factor, 30.0);
        const QRgb background = picture.pixel(beside.x, beside.y);
        int differing = 0;
        for (int dx = -3; dx <= 3; ++dx)
            differing += picture.pixel(inside.x + dx, inside.y) != background ? 1 : 0;
        EXPECT_GT(differing, 0);
    }
}

} // namespace

namespace {

// A reload releases the records the window's providers live in: until its worker has loaded
// the new ones, the window points into none of the released records.
TEST_F(GraphWndSpecLabelsBandsTest, AReloadLeavesNoProviderOfTheReleasedRecords) {
    ASSERT_TRUE(MachineBandShaft());
    const int32_t a = Cell(QStringLiteral("A"))->GetId();
    const int32_t b = Cell(QStringLiteral("B"))->GetId();
    MakeWindow({a}, [](GraphView* view) { view->BandViewType = 2; });
    GraphWnd_Spec* second = SecondWindow(b);
    // The band must be there before the reload, or finding it missing afterwards would show
    // nothing.
    ASSERT_NE(Overlay(second, kInherited), nullptr);

    // The worker held back, so nothing loads the new records yet.
    second->updatesEnabled = false;
    second->RebuildPainters(1, 0);
    EXPECT_EQ(second->ampProvider, nullptr);
    EXPECT_EQ(second->lineFlagProvider, nullptr);
    EXPECT_EQ(Overlay(second, kInherited), nullptr);
    // Only the records are released: the window still knows which cell it shows.
    EXPECT_EQ(second->GetActiveDataCell()->GetId(), b);
    // Forces a paint in the state between release and load, when the painters have to cope without
    // a provider. The picture itself is not needed.
    second->grab();

    // Let go, the window shows the band of the new records.
    second->updatesEnabled = true;
    // The update is requested once the flag is back on, and Idle then waits until the records are
    // loaded.
    second->RequestUpdate(2);
    Idle();
    ASSERT_NE(Overlay(second, kInherited), nullptr);
    // 40 is the upper edge as the machine stores it, so the overlay was built anew from the band.
    EXPECT_DOUBLE_EQ(Overlay(second, kInherited)->m_High, 40.0);
}

} // namespace
