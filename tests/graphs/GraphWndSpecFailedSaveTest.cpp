// The spectrum window's band and band-limit edits when the cell's or the machine's row cannot be
// written (another program holds the file's write lock past the wait for it): the items in
// memory keep what the file holds, nothing is evaluated, the overlays show the stored bands, and
// a later save writes no part of the edit. The same edit with the lock free is stored and
// evaluated.
#include "controls/AxisTransform.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/painters/GraphSpec.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "model/tree/TreeXml.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/BandDialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/HeldPressClock.h"
#include "tests/graphs/LimitValueDialogDriving.h"
#include "tests/support/FileLockHolder.h"
#include "tests/support/SmallDiskFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using namespace specwnd_test;
using controlstest::AnswerBox;
using controlstest::ModalSequence;
using modaltest::BoxSeen;
using namespace banddialog_test;
using namespace limitdialog_test;
using platform::ui::POINT;

namespace {

const QString kOwnBand = QStringLiteral("b-own");
const QString kInheritedBand = QStringLiteral("b-machine");

class GraphWndSpecFailedSaveTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        if (HasFatalFailure())
            return;
        levels = m_Db->GetSeverityLevels();
        ASSERT_GE(levels.size(), 3u);
        g_UserGlobalSettings.EditLimByMouse = 1;
        RunProgressJobsCounted(evaluations);
        // The window's connection gives up on a held lock soon; it is made over the reopened file.
        CSqliteDb::SetBusyWaitMs(300);
    }
    void TearDown() override {
        SpecWndTest::TearDown();
        CSqliteDb::SetBusyWaitMs(m_BusyWaitMs);
    }

    // A cell with the band 10 to 30 Hz and its pack of limits 2 and 5, three records, below the
    // machine's band 45 to 55 Hz (with inheritedLimits, limits of its own on that band too); the
    // window on it showing bands with their limits.
    int32_t MakeCell(bool inheritedLimits = false) {
        std::vector<std::unique_ptr<BandXml>> machineBands;
        machineBands.push_back(Band(kInheritedBand, QStringLiteral("Shaft"), 45, 55));
        m_Machine->SetBands(machineBands);
        EXPECT_TRUE(m_Machine->InsertIntoDb());
        std::vector<std::unique_ptr<BandXml>> bands;
        bands.push_back(Band(kOwnBand, QStringLiteral("Low"), 10, 30));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2, 5},
                                                 {levels[0].Id, levels[1].Id, levels[2].Id}, k220::UnitMmPerS,
                                                 1, kOwnBand, 0));
        if (inheritedLimits)
            packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2, 5},
                                                     {levels[0].Id, levels[1].Id, levels[2].Id},
                                                     k220::UnitMmPerS, 1, kInheritedBand, 0));
        CDataCellSpec* cell =
            AddSpec(QStringLiteral("Bearing H"), k220::UnitMmPerS, std::move(bands), std::move(packs));
        records = StoreSeries(cell, 0, 3, 64);
        const int32_t id = cell->GetId();
        MakeWindow({id}, [](GraphView* view) { view->BandViewType = 3; });
        return id;
    }
    static QString Columns(const CellRec& row) {
        return QStringList{row.Bands, row.Limits, row.IgnrInhBands, QString::number(row.MaxSeverityId)}.join(
            QLatin1Char('|'));
    }
    // The cell's band and limit columns and severity as the sqlite3 tool reads them from the
    // file, with the severities of its records and the machine's bands.
    QString Stored(int32_t id) {
        const QString machine = graphtest::SqliteTool(
            m_Path, QStringLiteral("SELECT Bands FROM Tbl_Tree WHERE ID = %1;").arg(m_Machine->GetId()));
        QString text = graphtest::SqliteTool(
            m_Path,
            QStringLiteral("SELECT Bands, Limits, IgnrInhBands, MaxSeverityId FROM Tbl_Cell WHERE ID = %1;")
                .arg(id));
        for (int32_t record : records) {
            DynRecordHeader header;
            StoredItems(id, record, &header);
            text += QStringLiteral("\n#%1").arg(int32_t(header.MaxSeverityId));
        }
        return text + QStringLiteral("\n#") + machine;
    }
    // The same columns as the cell in memory would write them.
    QString InMemory(int32_t id) {
        CDataCell* cell = m_Db->FindCell(id);
        if (!cell)
            return {};
        CellRec row;
        cell->FillDbRow(row);
        return Columns(row);
    }
    static QString RowPart(const QString& stored) { return stored.section(QStringLiteral("\n#"), 0, 0); }

    CMovableBand* Overlay() { return AmplitudeBand(kOwnBand); }
    QWidget* Painter() { return m_Window->ampPainter; }
    void Drag(QPoint from, QPoint to) {
        heldpress_test::DragHeld(Painter(), from, to, clock, [this] { Idle(); });
    }
    // The upper edge of the machine's band dragged to 58 Hz, the question about the inherited
    // band answered with the button, the windows after it handled by the steps; true when the band no longer
    // shows its stored edge.
    bool DragInherited(int button, const std::vector<std::function<void(QWidget*)>>& after) {
        std::vector<std::function<void(QWidget*)>> steps{[button](QWidget* modal) {
            auto* answer = modal->findChild<QAbstractButton*>(QString::number(button));
            if (!answer) {
                ADD_FAILURE() << "no question about the inherited band";
                modal->close();
                return;
            }
            QTest::mouseClick(answer, Qt::LeftButton);
        }};
        steps.insert(steps.end(), after.begin(), after.end());
        ModalSequence sequence(steps);
        Drag(At(55.0, 1.0), At(58.0, 1.0));
        CMovableBand* inherited = AmplitudeBand(kInheritedBand);
        return !inherited || inherited->m_High != 55.0;
    }
    // The colour most of five rows around the point hold: a hatch line or the signal crosses one.
    QRgb ColourAround(const QImage& image, QPoint at) {
        std::map<QRgb, int> seen;
        for (int dy = -2; dy <= 2; ++dy)
            if (image.rect().contains(at.x(), at.y() + dy))
                ++seen[image.pixel(at.x(), at.y() + dy)];
        const auto most = std::max_element(seen.begin(), seen.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        return most == seen.end() ? 0 : most->first;
    }
    QPoint At(double hz, double value) {
        return QPoint(XOf(m_Window->ampPainter, hz), YOf(m_Window->ampPainter, value));
    }

    // The modal windows an edit raises after those of its own, each handled in turn.
    using Steps = std::vector<std::function<void(QWidget*)>>;
    static Steps Then(Steps first, const Steps& after) {
        first.insert(first.end(), after.begin(), after.end());
        return first;
    }
    struct Case {
        const char* name;
        // The edit through the window, the windows after its own handled by the steps; false
        // when the window tells that nothing was done.
        std::function<bool(const Steps& after)> edit;
        // The evaluations the stored edit runs (a new band has no limits yet).
        int evaluated;
    };
    // The edits of the cell's bands and band limits the window offers.
    std::vector<Case> EditCases() {
        return {
            {"band added",
             [this](const Steps& after) {
                 BandDialogSeen seen;
                 ModalSequence sequence(Then({BandDialog(seen)}, after));
                 const bool added = m_Window->AddBandAtPoint(m_Window->ampPainter, POINT{0, 0});
                 Idle();
                 return added && seen.shown;
             },
             0},
            {"band edited",
             [this](const Steps& after) {
                 BandDialogSeen seen;
                 ModalSequence sequence(
                     Then({BandDialog(seen, QStringLiteral("Wider"), QStringLiteral("45"))}, after));
                 const bool edited = m_Window->EditBandFromPicture(m_Window->ampPainter, Overlay());
                 Idle();
                 return edited;
             },
             1},
            {"band deleted",
             [this](const Steps& after) {
                 BoxSeen sure;
                 ModalSequence sequence(Then({AnswerBox(sure, QMessageBox::Yes)}, after));
                 const bool deleted = m_Window->DeleteBand(Overlay());
                 Idle();
                 return deleted;
             },
             1},
            {"band limit added",
             [this](const Steps& after) {
                 LimitDialogSeen seen;
                 ModalSequence sequence(Then({LimitDialog(seen, QStringLiteral("3.5"))}, after));
                 const POINT at{XOf(m_Window->ampPainter, 20.0), YOf(m_Window->ampPainter, 3.5)};
                 const bool added = m_Window->AddBandLimitValue(m_Window->ampPainter, Overlay(), at);
                 Idle();
                 return added;
             },
             1},
            {"band limit edited",
             [this](const Steps& after) {
                 // The upper limit line hovered, its value typed in the dialog.
                 CMovableBand* band = Overlay();
                 const ITransform* x = nullptr;
                 const ITransform* y = nullptr;
                 m_Window->ampPainter->GetTransforms(&x, &y);
                 platform::ui::RECT plot;
                 m_Window->ampPainter->GetPlotClientRect(&plot);
                 int hit = 0;
                 const QPoint at = At(20.0, 5.0);
                 band->UpdateHit(x, y, &plot, POINT{at.x(), at.y()}, &hit);
                 band->SetHitState(hit);
                 LimitDialogSeen seen;
                 ModalSequence sequence(Then({LimitDialog(seen, QStringLiteral("6"))}, after));
                 const bool edited = m_Window->EditBandLimitValue(m_Window->ampPainter, band, POINT{0, 0});
                 Idle();
                 return edited && seen.shown;
             },
             1},
            {"band edge dragged",
             [this](const Steps& after) {
                 ModalSequence sequence(after);
                 Drag(At(30.0, 1.0), At(40.0, 1.0));
                 return Overlay() && Overlay()->m_High != 30.0;
             },
             1},
            {"inherited band moved where it is defined",
             [this](const Steps& after) { return DragInherited(CMovableBand::kInOriginalLocation, after); },
             1},
            {"inherited band copied into the cell",
             [this](const Steps& after) { return DragInherited(CMovableBand::kMakeLocalCopy, after); }, 1},
            {"band limit dragged",
             [this](const Steps& after) {
                 ModalSequence sequence(after);
                 Drag(At(20.0, 5.0), At(20.0, 20.0));
                 CMovableBand* band = Overlay();
                 return band && band->GetLevels().thresholds != std::vector<double>{2, 5};
             },
             1},
        };
    }

    const int m_BusyWaitMs = CSqliteDb::GetBusyWaitMs();
    heldpress_test::HeldPressClock clock;
    std::vector<SeverityRec> levels;
    std::vector<int32_t> records;
    int evaluations = 0;
};

TEST_F(GraphWndSpecFailedSaveTest, AnEditTheFileRefusesLeavesTheCellAsStoredAndIsNotEvaluated) {
    const std::vector<Case> cases = EditCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = MakeCell();
        ASSERT_NE(Overlay(), nullptr);
        Overlay()->GetValue();
        ASSERT_EQ(Overlay()->GetLevels().thresholds, (std::vector<double>{2, 5}));
        const QString before = Stored(id);
        ASSERT_EQ(InMemory(id), RowPart(before));

        evaluations = 0;
        bool told = true;
        {
            testsupport::SqliteWriteHolder other(m_Path);
            ASSERT_TRUE(other.held());
            told = c.edit({});
        }
        EXPECT_FALSE(told);
        EXPECT_EQ(evaluations, 0) << "nothing is evaluated against limits the file does not hold";
        EXPECT_EQ(Stored(id), before);
        EXPECT_EQ(InMemory(id), RowPart(before));
        // The picture shows the stored band.
        if (CMovableBand* band = Overlay()) {
            EXPECT_EQ(band->m_Low, 10.0);
            EXPECT_EQ(band->m_High, 30.0);
            band->GetValue();
            EXPECT_EQ(band->GetLevels().thresholds, (std::vector<double>{2, 5}));
        } else {
            ADD_FAILURE() << "the stored band is not shown";
        }
        if (CMovableBand* inherited = AmplitudeBand(kInheritedBand)) {
            EXPECT_EQ(inherited->m_Low, 45.0);
            EXPECT_EQ(inherited->m_High, 55.0);
        } else {
            ADD_FAILURE() << "the machine's band is not shown";
        }
        const QImage picture = PainterPicture(Painter());
        Save(picture, QStringLiteral("graphs-spec-failed-save-%1.png")
                          .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-')));
        // The band ends at 30 Hz, and its upper zone starts at 5.
        const QRgb outside = ColourAround(picture, At(70.0, 80.0));
        EXPECT_EQ(ColourAround(picture, At(35.0, 40.0)), outside);
        const QRgb upper = ColourAround(picture, At(20.0, 40.0));
        EXPECT_NE(upper, outside);
        EXPECT_EQ(ColourAround(picture, At(20.0, 12.0)), upper);
        EXPECT_NE(ColourAround(picture, At(20.0, 3.5)), upper);

        // A later save of the cell and the machine for another reason writes nothing of the
        // refused edit.
        ASSERT_TRUE(m_Db->FindCell(id)->InsertIntoDb());
        ASSERT_TRUE(m_Machine->InsertIntoDb());
        EXPECT_EQ(Stored(id), before);

        // With the lock free the same edit is stored and evaluated.
        EXPECT_TRUE(c.edit({}));
        EXPECT_EQ(evaluations, c.evaluated);
        const QString after = Stored(id);
        EXPECT_NE(after, before);
        EXPECT_EQ(InMemory(id), RowPart(after));
        CloseWindow();
        Reopen();
        EXPECT_EQ(InMemory(id), RowPart(after));
    }
}

// The file refuses any other alarm state in the cells' rows (a rule another program put into it):
// each edit stores and its evaluation commits, but the rows keep their state. The cells show the
// state the file holds, and a box names them.
TEST_F(GraphWndSpecFailedSaveTest, AnEvaluationWhoseRowsTheFileRefusesLeavesTheCellsAsStoredAndIsTold) {
    // A level no limit gives.
    ASSERT_GT(levels.size(), 3u);
    const int32_t kMarker = levels.back().Id;
    for (const Case& c : EditCases()) {
        if (c.evaluated == 0)
            continue;
        SCOPED_TRACE(c.name);
        const int32_t id = MakeCell(true);
        ASSERT_NE(Overlay(), nullptr);
        // Every cell of the machine, those of the cases before too, starts at the marker.
        std::vector<CDataCell*> cells;
        m_Machine->CollectCells(cells);
        for (CDataCell* cell : cells) {
            cell->SetSeverityId(kMarker);
            ASSERT_TRUE(cell->InsertIntoDb());
            cell->RefreshParentSeverity();
        }
        ASSERT_TRUE(RefuseCellStates());
        const QString before = Stored(id);
        BoxSeen box;
        evaluations = 0;
        const bool edited = c.edit({AnswerBox(box)});
        AllowCellStates();
        EXPECT_TRUE(edited);
        EXPECT_EQ(evaluations, c.evaluated);
        Save(PainterPicture(Painter()), QStringLiteral("graphs-spec-refused-state-%1.png")
                                            .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-')));
        // The edit itself stored.
        EXPECT_NE(Stored(id), before);
        EXPECT_TRUE(box.shown);
        const QString named = QLatin1Char('\n') + GetTreeItemPath(m_Db->FindCell(id), true);
        EXPECT_TRUE(box.text.startsWith(g_strTreeAction.CellsKeepAlarmState)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(named)) << box.text.toStdString();
        EXPECT_EQ(InMemory(id), RowPart(Stored(id)));
        // Memory and the tree's states as the file holds them.
        std::map<int32_t, int32_t> shown;
        for (CDataCell* cell : cells) {
            shown[cell->GetId()] = cell->GetSeverityId();
            EXPECT_EQ(cell->GetSeverityId(), kMarker) << cell->GetName().toStdString();
        }
        const int32_t point = m_Point->GetSeverityId();
        const int32_t machine = m_Machine->GetSeverityId();
        CloseWindow();
        Reopen();
        for (const auto& [cellId, severity] : shown) {
            ASSERT_NE(m_Db->FindCell(cellId), nullptr);
            EXPECT_EQ(m_Db->FindCell(cellId)->GetSeverityId(), severity);
        }
        // The tree's states of the file, as the tree works them out when it loads.
        RecomputeSubtreeSeverity(m_Machine);
        EXPECT_EQ(m_Point->GetSeverityId(), point);
        EXPECT_EQ(m_Machine->GetSeverityId(), machine);
    }
}

// The same refusal, where another program takes the file's write lock as the evaluation ends:
// the store of the row after it waits for the lock once, and the box says why as well.
TEST_F(GraphWndSpecFailedSaveTest, ARowStoreAfterTheEvaluationThatFindsTheLockHeldTellsIt) {
    const int32_t id = MakeCell();
    ASSERT_NE(Overlay(), nullptr);
    CDataCell* cell = m_Db->FindCell(id);
    const int32_t marker = levels.back().Id;
    cell->SetSeverityId(marker);
    ASSERT_TRUE(cell->InsertIntoDb());
    ASSERT_TRUE(RefuseCellStates());
    std::unique_ptr<testsupport::SqliteWriteHolder> other;
    SetProgressRunner([&](CProgress&, ProgressJob& job) {
        std::thread worker(job.worker, &job);
        worker.join();
        other = std::make_unique<testsupport::SqliteWriteHolder>(m_Path);
    });
    BoxSeen box;
    LimitDialogSeen seen;
    {
        ModalSequence sequence({LimitDialog(seen, QStringLiteral("3.5")), AnswerBox(box)});
        const POINT at{XOf(m_Window->ampPainter, 20.0), YOf(m_Window->ampPainter, 3.5)};
        EXPECT_TRUE(m_Window->AddBandLimitValue(m_Window->ampPainter, Overlay(), at));
        Idle();
    }
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->held());
    other.reset();
    AllowCellStates();
    EXPECT_EQ(box.text.toStdString(),
              (g_strTreeAction.CellsKeepAlarmState + QLatin1Char('\n') + GetTreeItemPath(cell, true) +
               QStringLiteral("\n\n") + g_strDb.DataBusy)
                  .toStdString());
    EXPECT_EQ(cell->GetSeverityId(), marker);
    CloseWindow();
    Reopen();
    ASSERT_NE(m_Db->FindCell(id), nullptr);
    EXPECT_EQ(m_Db->FindCell(id)->GetSeverityId(), marker);
}

using GraphWndSpecFailedSaveOnASmallDisk = testsupport::OnASmallDisk<GraphWndSpecFailedSaveTest>;

// The disk fills as the evaluation of dragged band limits starts: its writes still succeed, the
// commit of the limits with it does not. The user is told, and the cell and the tree show the
// state the file holds, not the one the rolled-back evaluation gave.
TEST_F(GraphWndSpecFailedSaveOnASmallDisk, ALimitDragWhoseCommitFindsNoRoomIsToldAndKeepsTheFilesState) {
    const int32_t id = MakeCell();
    ASSERT_NE(Overlay(), nullptr);
    CDataCell* cell = m_Db->FindCell(id);
    // A level no limit gives.
    const int32_t marker = levels.back().Id;
    cell->SetSeverityId(marker);
    ASSERT_TRUE(cell->InsertIntoDb());
    cell->RefreshParentSeverity();
    const QString before = Stored(id);
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    bool full = false;
    SetProgressRunner([&](CProgress&, ProgressJob& job) {
        full = testsupport::FillUp(filler);
        std::thread worker(job.worker, &job);
        worker.join();
    });
    BoxSeen failed, kept;
    {
        ModalSequence sequence({AnswerBox(failed), AnswerBox(kept)});
        Drag(At(20.0, 5.0), At(20.0, 20.0));
    }
    ASSERT_TRUE(full);
    EXPECT_EQ(failed.text, g_strCommon.MsgActionFailed);
    EXPECT_EQ(failed.caption, g_strCommon.Warning);
    EXPECT_EQ(kept.text.toStdString(),
              (g_strTreeAction.CellsKeepAlarmState + QLatin1Char('\n') + GetTreeItemPath(cell, true))
                  .toStdString());
    EXPECT_EQ(cell->GetSeverityId(), marker);
    const int32_t point = m_Point->GetSeverityId();
    const int32_t machine = m_Machine->GetSeverityId();
    ASSERT_TRUE(QFile::remove(filler));
    CloseWindow();
    Reopen();
    EXPECT_EQ(Stored(id), before);
    ASSERT_NE(m_Db->FindCell(id), nullptr);
    EXPECT_EQ(m_Db->FindCell(id)->GetSeverityId(), marker);
    RecomputeSubtreeSeverity(m_Machine);
    EXPECT_EQ(m_Point->GetSeverityId(), point);
    EXPECT_EQ(m_Machine->GetSeverityId(), machine);
}

} // namespace
