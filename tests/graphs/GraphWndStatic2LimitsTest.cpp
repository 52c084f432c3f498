// The multi-cell trend window's limit and value editing, driven through its commands with the
// real limit-value, value and message dialogs and a recorded progress run; the limit packs, the
// stored values and their alarm states are checked in the file after it is reopened.
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrLimitsPack.h"
#include "core/texts/StrTreeAction.h"
#include "database/I_Db.h"
#include "database/sqlite/SqliteDb.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "graphs/dialogs/ValueMarker.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "support/FileLockHolder.h"
#include "support/SmallDiskFixture.h"
#include "tests/graphs/GraphWndStatic2Support.h"
#include "tests/graphs/HeldPressClock.h"
#include "tests/graphs/LimitValueDialogDriving.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>

#include <memory>
#include <thread>

using namespace statwnd2_test;
using namespace platform::ui;
using controlstest::AnswerBox;
using controlstest::ModalSequence;
using modaltest::BoxSeen;
using namespace limitdialog_test;

namespace {

constexpr int IDC_SET_VALUE = 1384;
constexpr int IDC_SET_VALUE_UNIT = 1498;

// Types the threshold into the value dialog (its unit label recorded) and presses OK.
std::function<void(QWidget*)> ThresholdDialog(const QString& typed, QString* unit = nullptr,
                                              QString* caption = nullptr) {
    return [typed, unit, caption](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>(QString::number(IDC_SET_VALUE_UNIT)); label && unit)
            *unit = label->text();
        if (caption)
            *caption = modal->windowTitle();
        controlstest::TypeInto(modal, IDC_SET_VALUE, typed);
        controlstest::ClickButton(modal, IDOK);
    };
}

// A limit pack as the file holds it.
struct GraphWndStatic2LimitsStoredPack {
    QString name;
    int type = 0;
    int ignore = 0;
    std::vector<double> limits;
    std::vector<int32_t> ids;
};

// One recorded progress run.
struct ProgressSeen {
    QString title;
    bool cancellable = false;
    CProgress* owner = nullptr;
    void* userData = nullptr;
};

class GraphWndStatic2LimitsTest : public Static2WndTest {
protected:
    void SetUp() override {
        Static2WndTest::SetUp();
        levels = m_Db->GetSeverityLevels();
        ASSERT_EQ(levels.size(), 4u);
        ok = levels[0].Id;
        warning = levels[1].Id;
        danger = levels[3].Id;
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            runs.push_back({job.title, job.cancelFlag != nullptr, &owner, job.userData});
            std::thread worker(job.worker, &job);
            worker.join();
        });
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        Static2WndTest::TearDown();
    }

    // The window closed and the file reopened.
    void CloseAndReopen() {
        CloseWindow();
        Reopen();
    }
    std::vector<GraphWndStatic2LimitsStoredPack> Packs(int32_t id) {
        std::vector<GraphWndStatic2LimitsStoredPack> out;
        CDataCell* cell = m_Db->FindCell(id);
        std::unique_ptr<LimPackVect> packs = cell ? cell->CloneLimitPacks() : nullptr;
        for (int i = 0; packs && i < packs->limVect.GetCount(); ++i) {
            const LimitsPack* p = packs->limVect.GetAt(i);
            out.push_back({p->name, p->type, p->ignore, GetPackLimits(*p), GetPackAlarmIds(*p)});
        }
        return out;
    }
    // The stored (main value, alarm state) pairs in time order.
    std::vector<std::pair<double, int32_t>> Stored(int32_t id) {
        std::vector<std::pair<double, int32_t>> out;
        CDataCell* cell = m_Db->FindCell(id);
        std::vector<MeasValue> values;
        if (!cell || !m_Db->ReadStaticValues(cell, values))
            return out;
        for (const MeasValue& v : values) {
            double main = 0;
            GetMeasValueComponent(v, 0, main);
            out.emplace_back(main, v.severity);
        }
        return out;
    }
    // The mouse over the painter at the value's height, at the time; the click's time.
    void HoverAt(double seconds, double value) {
        CGraphNStatic* p = Painter();
        ASSERT_NE(p, nullptr);
        const ITransform* x = p->GetXTransform();
        const ITransform* y = p->GetActiveYTransform();
        ASSERT_TRUE(x && y);
        const QPointF at(x->Transform(At(seconds)), y->Transform(value));
        QMouseEvent move(QEvent::MouseMove, at, p->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(p, &move);
        m_Window->activePainter = p;
        m_Window->clickValue = At(seconds);
    }
    // The limit overlay of the window's first cell.
    CMovableTrendLimit* Overlay() { return m_Window->buffer->GetGeneratorAt(0)->GetLimitOverlay(); }
    // The painter's pixel of the value at the time.
    QPoint PixelOf(double seconds, double value) {
        CGraphNStatic* p = Painter();
        return QPoint(int(p->GetXTransform()->Transform(At(seconds))),
                      int(p->GetActiveYTransform()->Transform(value)));
    }
    void AddLimit(std::vector<std::function<void(QWidget*)>> steps) {
        Driven(std::move(steps),
               [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_ADD, 0); });
    }

    std::vector<SeverityRec> levels;
    int32_t ok = 0;
    int32_t warning = 0;
    int32_t danger = 0;
    std::vector<ProgressSeen> runs;
};

TEST_F(GraphWndStatic2LimitsTest, AddedValuesGoIntoThePackByHeightAndTheStatesFollow) {
    struct Case {
        const char* name;
        std::vector<double> limits; // none: the cell has no pack
        std::vector<int> zones;     // 0 ok, 1 warning, 3 danger
        double height;
        int proposedBelow, proposedAbove;
        std::vector<double> limitsAfter;
        std::vector<int> zonesAfter;
    };
    const std::vector<Case> cases{
        // No limits yet: a pack "Defined" with the value and the first two levels.
        {"none", {}, {}, 3.5, 0, 1, {3.5}, {0, 1}},
        // Below every value: inserted first, one more state than values.
        {"below", {4, 5}, {0, 1, 3}, 2, 0, 1, {2, 4, 5}, {0, 1, 1, 3}},
        // Between: after the highest value below it, the zone's state and the next level.
        {"between", {2, 5}, {0, 1, 3}, 3.5, 1, 2, {2, 3.5, 5}, {0, 1, 2, 3}},
    };
    auto id = [&](int zone) { return levels[size_t(zone)].Id; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        m_Log->Clear();
        const int32_t cell = Velocity(QString::fromLatin1(c.name), {1, 3, 4.5, 6});
        if (!c.limits.empty()) {
            std::vector<int32_t> ids;
            for (int z : c.zones)
                ids.push_back(id(z));
            trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell), {{k220::UnitMmPerS, c.limits, ids}});
        }
        MakeWindow({cell});
        HoverAt(120, c.height);
        LimitDialogSeen seen;
        AddLimit({LimitDialog(seen, FormatValueText(c.height, 3))});
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, g_strLimitsPack.AddLimitVal);
        // The proposal is the height under the mouse, to a pixel.
        EXPECT_NEAR(seen.value, c.height, 0.1);
        EXPECT_EQ(seen.below, id(c.proposedBelow));
        EXPECT_EQ(seen.above, id(c.proposedAbove));
        // The limits are shown as bars so that the new value can be seen.
        EXPECT_EQ(View()->LimitViewType, 1);
        // One evaluation under the window's progress, not cancellable, then the tree's states.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].title, g_strCommon.Evaluation);
        EXPECT_FALSE(runs[0].cancellable);
        EXPECT_EQ(runs[0].owner, static_cast<CProgress*>(m_Window));
        EXPECT_EQ(runs[0].userData, m_Db->FindCell(cell));
        EXPECT_EQ(m_Log->Count("RefreshTreeStates"), 1u);

        CloseAndReopen();
        const std::vector<GraphWndStatic2LimitsStoredPack> packs = Packs(cell);
        ASSERT_EQ(packs.size(), 1u);
        if (c.limits.empty()) {
            EXPECT_EQ(packs[0].name, g_strCommon.Defined);
        }
        EXPECT_EQ(packs[0].type, LIMIT_PACK_THRESHOLD);
        EXPECT_EQ(packs[0].ignore, 0);
        EXPECT_EQ(packs[0].limits, c.limitsAfter);
        std::vector<int32_t> ids;
        for (int z : c.zonesAfter)
            ids.push_back(id(z));
        EXPECT_EQ(packs[0].ids, ids);
        // Every stored value carries the state of its zone under the new limits.
        for (const auto& [value, state] : Stored(cell)) {
            size_t zone = 0;
            while (zone < c.limitsAfter.size() && value >= c.limitsAfter[zone])
                ++zone;
            EXPECT_EQ(state, ids[zone]) << value;
        }
    }
}

TEST_F(GraphWndStatic2LimitsTest, ADisabledPackIsOnlyEnabled) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        runs.clear();
        const int32_t cell = Velocity(yes ? QStringLiteral("Y") : QStringLiteral("N"), {1, 3, 6});
        CDataCell* stored = m_Db->FindCell(cell);
        trendtest::TrendCellsTest::SetPacks(stored, {{k220::UnitMmPerS, {4}, {ok, danger}}});
        std::unique_ptr<LimPackVect> packs = stored->CloneLimitPacks();
        packs->limVect.GetAt(0)->ignore = 1;
        stored->SetLimitPacks(*packs);
        ASSERT_TRUE(stored->InsertIntoDb());
        MakeWindow({cell}, [](GraphView* view) { view->LimitViewType = 3; });
        HoverAt(60, 2);
        BoxSeen box;
        LimitDialogSeen dialog;
        AddLimit({AnswerBox(box, yes ? QMessageBox::Yes : QMessageBox::No), LimitDialog(dialog, "2")});
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, g_strLimitsPack.Msg_LimIsDefDisp);
        EXPECT_EQ(box.caption, g_strCommon.Info);
        EXPECT_FALSE(dialog.shown);
        EXPECT_EQ(runs.size(), yes ? 1u : 0u);
        CloseAndReopen();
        const std::vector<GraphWndStatic2LimitsStoredPack> after = Packs(cell);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].ignore, yes ? 0 : 1);
        EXPECT_EQ(after[0].limits, std::vector<double>{4});
        if (yes) {
            EXPECT_EQ(Stored(cell).back().second, danger);
        }
    }
}

TEST_F(GraphWndStatic2LimitsTest, DeletionsIncludeTheThresholdAndCommitAtOnce) {
    struct Case {
        uint32_t command;
        QString title;
        QString question;
        std::vector<double> kept;
    };
    const std::vector<Case> cases{
        {GraphWnd_Static2::ID_DELETE_LESS, g_strCommon.DltLssThn, g_strCommon.msgDltDatLess, {7}},
        {GraphWnd_Static2::ID_DELETE_GREATER, g_strCommon.DltLrgThn, g_strCommon.msgDltDatGreat, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        m_Log->Clear();
        const int32_t cell = Velocity(c.title, {3, 5, 7});
        trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell), {{k220::UnitMmPerS, {4}, {ok, danger}}});
        MakeWindow({cell});
        QString caption;
        BoxSeen sure, count;
        Driven({ThresholdDialog("5", nullptr, &caption), AnswerBox(sure, QMessageBox::Yes),
                AnswerBox(count, QMessageBox::Yes)},
               [&] { m_Window->SendMessage(WM_COMMAND, c.command, 0); });
        EXPECT_EQ(caption, c.title);
        EXPECT_EQ(sure.text, FormatString(c.question, FormatValueText(5, 2)));
        EXPECT_EQ(sure.caption, g_strCommon.Warning);
        EXPECT_EQ(count.text, FormatString(g_strCommon.msgWlBeDltNVal, QStringLiteral("2")));
        EXPECT_EQ(count.caption, g_strCommon.Info);
        // Committed before the window reloaded: nothing is left open.
        EXPECT_FALSE(m_Db->IsInTransaction());
        EXPECT_EQ(m_Log->Count("RefreshTreeStates"), 1u);
        CloseAndReopen();
        const auto stored = Stored(cell);
        ASSERT_EQ(stored.size(), c.kept.size());
        EXPECT_EQ(stored[0].first, c.kept[0]);
        // The kept value is evaluated against the cell's limits.
        EXPECT_EQ(stored[0].second, c.kept[0] < 4 ? ok : danger);
    }
}

using GraphWndStatic2LimitsOnASmallDisk = testsupport::OnASmallDisk<GraphWndStatic2LimitsTest>;

// The disk fills once the deletion is confirmed: its writes still succeed, its commit does not.
// The user is told, the file keeps every value, and the cell and the tree show the state the
// file holds, not the one the rolled-back evaluation gave.
TEST_F(GraphWndStatic2LimitsOnASmallDisk, ADeletionWhoseCommitFindsNoRoomIsToldAndKeepsTheFilesState) {
    const int32_t cell = Velocity(QStringLiteral("A"), {3, 5, 7});
    trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell), {{k220::UnitMmPerS, {4}, {ok, danger}}});
    // A state the evaluation of the value left (3) does not give.
    m_Db->FindCell(cell)->SetSeverityId(warning);
    ASSERT_TRUE(m_Db->FindCell(cell)->InsertIntoDb());
    m_Db->FindCell(cell)->RefreshParentSeverity();
    MakeWindow({cell});
    ASSERT_FALSE(m_Db->IsInTransaction());
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    bool full = false;
    BoxSeen sure, count, failed, kept;
    auto answerAndFill = [&](QWidget* modal) {
        full = testsupport::FillUp(filler);
        AnswerBox(count, QMessageBox::Yes)(modal);
    };
    Driven({ThresholdDialog("5"), AnswerBox(sure, QMessageBox::Yes), answerAndFill, AnswerBox(failed),
            AnswerBox(kept)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_DELETE_GREATER, 0); });
    ASSERT_TRUE(full);
    EXPECT_TRUE(failed.shown);
    EXPECT_EQ(failed.text, g_strCommon.MsgActionFailed);
    EXPECT_EQ(failed.caption, g_strCommon.Warning);
    EXPECT_EQ(kept.text.toStdString(), (g_strTreeAction.CellsKeepAlarmState + QLatin1Char('\n') +
                                        GetTreeItemPath(m_Db->FindCell(cell), true))
                                           .toStdString());
    EXPECT_EQ(m_Db->FindCell(cell)->GetSeverityId(), warning);
    const int32_t point = m_Point->GetSeverityId();
    ASSERT_TRUE(QFile::remove(filler));
    CloseAndReopen();
    EXPECT_FALSE(m_Db->IsInTransaction());
    EXPECT_EQ(m_Db->FindCell(cell)->GetSeverityId(), warning);
    RecomputeSubtreeSeverity(m_Point);
    EXPECT_EQ(m_Point->GetSeverityId(), point);
    EXPECT_EQ(Stored(cell).size(), 3u);
    EXPECT_EQ(
        graphtest::SqliteTool(
            m_Path, QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(cell)),
        QStringLiteral("3"));
}

// A block past the first cannot be read: the values read so far are not the cell's values, so
// nothing is asked and nothing is written; the user is told the deletion failed.
TEST_F(GraphWndStatic2LimitsTest, ACellWhoseValuesDoNotAllReadKeepsThemAll) {
    // Three blocks; every other value lies above the threshold, in every block.
    std::vector<double> series;
    for (int i = 0; i < 2 * I_Db::kStatBlockValues + 1; ++i)
        series.push_back(i % 2 ? 9 : 1);
    const int32_t cell = Velocity(QStringLiteral("A"), series);
    const auto sql = [&](const QString& statement) {
        return graphtest::SqliteTool(m_Path, statement.arg(cell)).toStdString();
    };
    ASSERT_EQ(sql(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Stats WHERE CellId = %1;")), "3");
    // The second block claims more raw values than its bytes hold.
    sql(QStringLiteral("UPDATE Tbl_Cell_Stats SET Flags = 0, Count = Size + 1 WHERE Id = (SELECT Id FROM "
                       "Tbl_Cell_Stats WHERE CellId = %1 ORDER BY TimeTo LIMIT 1 OFFSET 1);"));
    const QString sumOfCounts = QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = %1;");
    const std::string before = sql(sumOfCounts);
    MakeWindow({cell});
    for (uint32_t command : {GraphWnd_Static2::ID_DELETE_GREATER, GraphWnd_Static2::ID_DELETE_LESS}) {
        SCOPED_TRACE(command);
        // Whatever comes up is answered as a user going on would: threshold 5, then Yes.
        std::vector<BoxSeen> boxes;
        bool asked = false;
        auto answer = [&](QWidget* modal) {
            if (qobject_cast<QMessageBox*>(modal)) {
                boxes.emplace_back();
                AnswerBox(boxes.back(), QMessageBox::Yes)(modal);
            } else {
                asked = true;
                ThresholdDialog("5")(modal);
            }
        };
        Driven({answer, answer, answer, answer}, [&] { m_Window->SendMessage(WM_COMMAND, command, 0); });
        EXPECT_FALSE(asked);
        QStringList texts;
        for (const BoxSeen& box : boxes)
            texts << box.text;
        EXPECT_EQ(texts.join(u'|').toStdString(), g_strCommon.MsgActionFailed.toStdString());
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.front().caption, g_strCommon.Warning);
            EXPECT_EQ(boxes.front().icon, QMessageBox::Warning);
        }
    }
    CloseAndReopen();
    EXPECT_FALSE(m_Db->IsInTransaction());
    EXPECT_EQ(sql(sumOfCounts), before);
}

TEST_F(GraphWndStatic2LimitsTest, AThresholdInTheDisplayUnitIsConvertedFirst) {
    // 1 in/s is 25.4 mm/s.
    const int32_t cell = Velocity(QStringLiteral("A"), {10, 30, 50});
    MakeWindow({cell});
    m_Window->buffer->SetAmplitudeUnit(k220::UnitIps);
    QString unit;
    BoxSeen sure, count;
    Driven(
        {ThresholdDialog("1", &unit), AnswerBox(sure, QMessageBox::Yes), AnswerBox(count, QMessageBox::Yes)},
        [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_DELETE_GREATER, 0); });
    EXPECT_EQ(unit, k220::GetUnitDisplayText(k220::UnitIps));
    EXPECT_EQ(count.text, FormatString(g_strCommon.msgWlBeDltNVal, QStringLiteral("2")));
    CloseAndReopen();
    const auto stored = Stored(cell);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, 10);
}

TEST_F(GraphWndStatic2LimitsTest, NoMatchIsToldAndTwoCellsIgnoreTheDeletions) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2});
    const int32_t b = Velocity(QStringLiteral("B"), {3, 4});
    MakeWindow({a});
    BoxSeen sure, none;
    Driven({ThresholdDialog("5"), AnswerBox(sure, QMessageBox::Yes), AnswerBox(none)},
           [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_DELETE_GREATER, 0); });
    EXPECT_EQ(none.text, QStringLiteral("No values to delete were found"));
    EXPECT_EQ(none.caption, g_strCommon.Info);
    EXPECT_EQ(none.icon, QMessageBox::Information);

    MakeWindow({a, b});
    ModalSequence nothing({[](QWidget* modal) {
        ADD_FAILURE() << "a dialog came up";
        modal->close();
    }});
    Command(GraphWnd_Static2::ID_DELETE_GREATER);
    Command(GraphWnd_Static2::ID_DELETE_LESS);
    EXPECT_EQ(nothing.Done(), 0u);
    CloseAndReopen();
    EXPECT_EQ(Stored(a).size(), 2u);
    EXPECT_EQ(Stored(b).size(), 2u);
}

TEST_F(GraphWndStatic2LimitsTest, ALimitLineIsEditedAndDeletedFromItsMenu) {
    const int32_t cell = Velocity(QStringLiteral("A"), {1, 3, 6});
    trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell),
                                        {{k220::UnitMmPerS, {2, 5}, {ok, warning, danger}}});
    MakeWindow({cell}, [](GraphView* view) { view->LimitViewType = 3; });
    auto overlay = [&] { return m_Window->buffer->GetGeneratorAt(0)->GetLimitOverlay(); };
    ASSERT_NE(overlay(), nullptr);
    // A right click on the line offers only its own two commands.
    EXPECT_EQ(Texts(ContextMenu(overlay())), (QStringList{g_strCommon.Edit, g_strCommon.Delete}));

    overlay()->m_Selected = 1;
    LimitDialogSeen seen;
    Driven({LimitDialog(seen, QStringLiteral("4"))}, [&] {
        m_Window->menuItem.Set(m_Window->activePainter, overlay());
        m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_EDIT, 0);
    });
    EXPECT_EQ(seen.caption, g_strLimitsPack.EditLimVal);
    EXPECT_EQ(seen.value, 5);
    EXPECT_EQ(seen.below, warning);
    EXPECT_EQ(seen.above, danger);

    // The overlay stores a deletion only while its lines may be moved: "Change by mouse".
    g_UserGlobalSettings.EditLimByMouse = 0;
    m_Window->activePainter = Painter();
    Command(GraphWnd_Static2::ID_LIMIT_BY_MOUSE);
    EXPECT_EQ(g_UserGlobalSettings.EditLimByMouse, 1);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->m_Editable, 1);
    overlay()->m_Selected = 0;
    BoxSeen sure;
    Driven({AnswerBox(sure, QMessageBox::Yes)}, [&] {
        m_Window->menuItem.Set(m_Window->activePainter, overlay());
        m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_DELETE, 0);
    });
    EXPECT_EQ(sure.text, g_strCommon.msgReallyDelete);
    EXPECT_EQ(sure.caption, g_strCommon.Delete);
    EXPECT_EQ(sure.icon, QMessageBox::Information);

    CloseAndReopen();
    const std::vector<GraphWndStatic2LimitsStoredPack> packs = Packs(cell);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].limits, std::vector<double>{4});
    ASSERT_EQ(packs[0].ids.size(), 2u);
    // The values follow the edited limits: 6 lies above 4.
    EXPECT_EQ(Stored(cell).back().second, packs[0].ids[1]);
}

// A limit line moved, edited or deleted while another program holds the file's write lock: the cell
// keeps the stored pack, nothing is evaluated, the line goes back to the stored value, and a
// later save of the cell writes nothing of the change. With the lock free the same edit is
// stored and evaluated.
TEST_F(GraphWndStatic2LimitsTest, ALimitLineTheFileRefusesGoesBackAndIsNotEvaluated) {
    const int busyWait = CSqliteDb::GetBusyWaitMs();
    // The window's connection, made over the reopened file, gives up on the held lock soon.
    CSqliteDb::SetBusyWaitMs(300);
    const auto restore = qScopeGuard([busyWait] { CSqliteDb::SetBusyWaitMs(busyWait); });
    heldpress_test::HeldPressClock clock;
    g_UserGlobalSettings.EditLimByMouse = 1;
    g_UserGlobalSettings.ChangeLimitsByMouse = true;
    auto packText = [&](int32_t id) {
        QStringList text;
        for (const GraphWndStatic2LimitsStoredPack& pack : Packs(id)) {
            QStringList values;
            for (double limit : pack.limits)
                values << QString::number(limit);
            for (int32_t level : pack.ids)
                values << QString::number(level);
            text << QStringLiteral("%1 %2 %3: %4")
                        .arg(pack.name)
                        .arg(pack.type)
                        .arg(pack.ignore)
                        .arg(values.join(' '));
        }
        return text.join(QStringLiteral("; "));
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<double> stored;
    };
    const Case cases[] = {
        {"dragged",
         [&] {
             // The upper line taken with the mouse and let go at 4 after half a second.
             heldpress_test::DragHeld(Painter(), PixelOf(60, 5), PixelOf(60, 4), clock, [&] { Idle(); });
         },
         {2, 4}},
        {"edited",
         [&] {
             Overlay()->m_Selected = 1;
             LimitDialogSeen seen;
             Driven({LimitDialog(seen, QStringLiteral("4"))}, [&] {
                 m_Window->menuItem.Set(m_Window->activePainter, Overlay());
                 m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_EDIT, 0);
             });
             EXPECT_TRUE(seen.shown);
         },
         {2, 4}},
        {"deleted",
         [&] {
             Overlay()->m_Selected = 1;
             BoxSeen sure;
             Driven({AnswerBox(sure, QMessageBox::Yes)}, [&] {
                 m_Window->menuItem.Set(m_Window->activePainter, Overlay());
                 m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_DELETE, 0);
             });
         },
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t cell = Velocity(QStringLiteral("A"), {1, 3, 6});
        trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell),
                                            {{k220::UnitMmPerS, {2, 5}, {ok, warning, danger}}});
        const QString packs = packText(cell);
        const std::vector<std::pair<double, int32_t>> states = Stored(cell);
        MakeWindow({cell}, [](GraphView* view) { view->LimitViewType = 3; });
        m_Window->activePainter = Painter();
        ASSERT_NE(Overlay(), nullptr);
        ASSERT_EQ(Overlay()->m_Editable, 1);
        runs.clear();
        {
            testsupport::SqliteWriteHolder other(m_Path);
            ASSERT_TRUE(other.held());
            c.edit();
        }
        EXPECT_TRUE(runs.empty()) << "nothing is evaluated against limits the file does not hold";
        ASSERT_NE(Overlay(), nullptr);
        EXPECT_EQ(Overlay()->m_Limits.thresholds, (std::vector<double>{2, 5}));
        EXPECT_EQ(packText(cell), packs) << "the cell in memory holds the stored pack";
        // A later save of the cell for another reason writes nothing of the refused change.
        ASSERT_TRUE(m_Db->FindCell(cell)->InsertIntoDb());
        CloseAndReopen();
        EXPECT_EQ(packText(cell), packs);
        EXPECT_EQ(Stored(cell), states);

        // With the lock free the same edit is stored and evaluated.
        MakeWindow({cell}, [](GraphView* view) { view->LimitViewType = 3; });
        m_Window->activePainter = Painter();
        ASSERT_NE(Overlay(), nullptr);
        c.edit();
        EXPECT_FALSE(runs.empty());
        CloseAndReopen();
        const std::vector<GraphWndStatic2LimitsStoredPack> stored = Packs(cell);
        ASSERT_EQ(stored.size(), 1u);
        ASSERT_EQ(stored[0].limits.size(), c.stored.size());
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_NEAR(stored[0].limits[i], c.stored[i], 0.05) << i;
    }
}

// The file refuses any other alarm state in the cell's row (a rule another program put into it):
// each change of the limits stores and is evaluated, but the row keeps its state. The cell and
// the tree show the state the file holds, and a box names the cell.
TEST_F(GraphWndStatic2LimitsTest, AnEvaluationWhoseRowTheFileRefusesLeavesTheCellAsStoredAndIsTold) {
    heldpress_test::HeldPressClock clock;
    g_UserGlobalSettings.EditLimByMouse = 1;
    g_UserGlobalSettings.ChangeLimitsByMouse = true;
    using Steps = std::vector<std::function<void(QWidget*)>>;
    const auto then = [](Steps first, const Steps& after) {
        first.insert(first.end(), after.begin(), after.end());
        return first;
    };
    struct Case {
        const char* name;
        // The change, the windows after its own handled by the steps.
        std::function<void(const Steps& after)> edit;
        // The change is of the limits; else of the values.
        bool limits = true;
    };
    const Case cases[] = {
        {"dragged",
         [&](const Steps& after) {
             ModalSequence sequence(after);
             heldpress_test::DragHeld(Painter(), PixelOf(60, 5), PixelOf(60, 4), clock, [&] { Idle(); });
         }},
        {"edited",
         [&](const Steps& after) {
             Overlay()->m_Selected = 1;
             LimitDialogSeen seen;
             Driven(then({LimitDialog(seen, QStringLiteral("4"))}, after), [&] {
                 m_Window->menuItem.Set(m_Window->activePainter, Overlay());
                 m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_EDIT, 0);
             });
         }},
        {"deleted",
         [&](const Steps& after) {
             Overlay()->m_Selected = 1;
             BoxSeen sure;
             Driven(then({AnswerBox(sure, QMessageBox::Yes)}, after), [&] {
                 m_Window->menuItem.Set(m_Window->activePainter, Overlay());
                 m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_LIMIT_DELETE, 0);
             });
         }},
        {"added",
         [&](const Steps& after) {
             HoverAt(120, 3.5);
             LimitDialogSeen seen;
             AddLimit(then({LimitDialog(seen, QStringLiteral("3.5"))}, after));
         }},
        {"values below 2 deleted",
         [&](const Steps& after) {
             BoxSeen sure, count;
             Driven(then({ThresholdDialog("2"), AnswerBox(sure, QMessageBox::Yes),
                          AnswerBox(count, QMessageBox::Yes)},
                         after),
                    [&] { m_Window->SendMessage(WM_COMMAND, GraphWnd_Static2::ID_DELETE_LESS, 0); });
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t cell = Velocity(QString::fromLatin1(c.name), {1, 3, 6});
        trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell),
                                            {{k220::UnitMmPerS, {2, 5}, {ok, warning, danger}}});
        // A state none of the limits gives the last value.
        m_Db->FindCell(cell)->SetSeverityId(ok);
        ASSERT_TRUE(m_Db->FindCell(cell)->InsertIntoDb());
        MakeWindow({cell}, [](GraphView* view) { view->LimitViewType = 3; });
        m_Window->activePainter = Painter();
        ASSERT_NE(Overlay(), nullptr);
        ASSERT_TRUE(RefuseCellStates());
        BoxSeen box;
        c.edit({AnswerBox(box)});
        AllowCellStates();
        graphwnd_test::SaveArtefact(Painter()->grab().toImage(),
                                    QStringLiteral("graphs-static2-refused-state-%1.png")
                                        .arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), '-')));
        EXPECT_EQ(box.text.toStdString(), (g_strTreeAction.CellsKeepAlarmState + QLatin1Char('\n') +
                                           GetTreeItemPath(m_Db->FindCell(cell), true))
                                              .toStdString());
        EXPECT_EQ(m_Db->FindCell(cell)->GetSeverityId(), ok);
        const int32_t point = m_Point->GetSeverityId();
        CloseAndReopen();
        EXPECT_EQ(m_Db->FindCell(cell)->GetSeverityId(), ok);
        // The tree's state of the file, as the tree works it out when it loads.
        RecomputeSubtreeSeverity(m_Point);
        EXPECT_EQ(m_Point->GetSeverityId(), point);
        // The change itself did store.
        const std::vector<GraphWndStatic2LimitsStoredPack> packs = Packs(cell);
        ASSERT_EQ(packs.size(), 1u);
        EXPECT_EQ(packs[0].limits != (std::vector<double>{2, 5}), c.limits);
        const std::vector<std::pair<double, int32_t>> values = Stored(cell);
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.front().first, c.limits ? 1 : 3);
    }
}

// Another program takes the file's write lock as the evaluation of an added limit starts: the
// evaluation and the store of the row after it wait for the lock once, and the box says why.
TEST_F(GraphWndStatic2LimitsTest, AnAddedLimitWhoseEvaluationFindsTheLockHeldWaitsForItOnce) {
    constexpr int kWaitMs = 3000;
    const int busyWait = CSqliteDb::GetBusyWaitMs();
    const auto restore = qScopeGuard([busyWait] { CSqliteDb::SetBusyWaitMs(busyWait); });
    const int32_t cell = Velocity(QStringLiteral("A"), {1, 3, 6});
    trendtest::TrendCellsTest::SetPacks(m_Db->FindCell(cell),
                                        {{k220::UnitMmPerS, {2, 5}, {ok, warning, danger}}});
    // The window's connection waits for a held lock this long.
    CSqliteDb::SetBusyWaitMs(kWaitMs);
    Reopen();
    MakeWindow({cell});
    std::unique_ptr<testsupport::SqliteWriteHolder> other;
    QElapsedTimer held;
    SetProgressRunner([&](CProgress&, ProgressJob& job) {
        other = std::make_unique<testsupport::SqliteWriteHolder>(m_Path);
        held.start();
        std::thread worker(job.worker, &job);
        worker.join();
    });
    HoverAt(120, 3.5);
    LimitDialogSeen seen;
    BoxSeen box;
    AddLimit({LimitDialog(seen, QStringLiteral("3.5")), AnswerBox(box)});
    ASSERT_TRUE(held.isValid());
    const qint64 elapsed = held.elapsed();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->held());
    other.reset();
    // One wait, with a margin for a loaded machine well short of a second.
    EXPECT_GE(elapsed, kWaitMs);
    EXPECT_LT(elapsed, kWaitMs * 5 / 3);
    EXPECT_TRUE(box.text.endsWith(g_strDb.DataBusy)) << box.text.toStdString();
}

} // namespace
