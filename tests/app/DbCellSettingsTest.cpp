// The cell settings commands on the plant's window: Set Speed from the tree and from a graph
// window, the machine's control cell, and the copy of cell properties (0x432), each read back
// from a second opening of the file.
#include "DbCommandTestSupport.h"

#include "BoxAnswerer.h"
#include "app/dbtools/CopyCellPropDlg.h"
#include "core/ProgramTime.h"
#include "core/texts/StrTreeAction.h"
#include "dialogs/SetSpeedDlg.h"
#include "model/cells/CellXml.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RefSpec.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreePaths.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <cfloat>

using namespace cmdtest;
using namespace modaltest;
using namespace treetest;

namespace {

// Commands go to the tree or to the child window by number, and most results are compared after
// the plant's file is opened a second time. A value changed in memory but not stored therefore
// makes a test fail.
class DbCellSettingsTest : public TreeWindowTest<CommandChild> {
protected:
    void SetUp() override {
        // The base comes first, because the next lines use the tree. Rows are reloaded before they
        // are expanded, so that the cells the tests select have a row.
        TreeWindowTest<CommandChild>::SetUp();
        tree->ReloadRows();
        ExpandAll();
    }
    // Set Speed run; what its dialog was given, the dialog cancelled.
    struct SpeedSeen {
        // Stays false when the command opens no dialog, which tells that apart from an interval of
        // zeros.
        bool shown = false;
        double from = 0;
        double to = 0;
        bool withSpeed = false;
    };
    // The dialog is modal, so the command does not return until it is closed. The driver must
    // stand before the command runs; its one step reads the dialog and cancels it, and the results
    // travel out through the reference to the local result.
    SpeedSeen RunSetSpeed() {
        SpeedSeen seen;
        ModalSteps driver({[&seen](QWidget* modal) {
                              auto* dlg = dynamic_cast<CSetSpeedDlg*>(modal);
                              ASSERT_NE(dlg, nullptr);
                              seen.shown = true;
                              seen.from = dlg->GetIntervalStart();
                              seen.to = dlg->GetIntervalEnd();
                              seen.withSpeed = !dlg->GetSpeedChoices().empty();
                              Cancel(modal);
                          }},
                          nullptr);
        child->RunCmdHandler(34222, 0);
        return seen;
    }
    // Held by value, yet a test gives it the frame as parent. A Qt parent deletes its children, so
    // this widget must be destroyed before the frame, which would otherwise delete an object not
    // made with new.
    TestGraph graph;
};

// The interval is one second to either side of a moment, in milliseconds. With the graph focused
// the moment is the record's time, and the record's speed gives the dialog a choice; with the tree
// focused it is the present time, and no speed is offered.
TEST_F(DbCellSettingsTest, SetSpeedTakesTheFocusedGraphsRecordOrTheTreesItemNow) {
    graph.setParent(&frame);
    graph.setFocusPolicy(Qt::StrongFocus);
    graph.show();
    graph.cell = plant.wave;
    graph.hasRecord = true;
    graph.recordId = 7;
    graph.recordSpeed = 12.5;
    graph.recordTime = At(500);
    child->graph = &graph;
    // Qt reports a focus widget only for the active window, so the frame is activated and waited
    // for before the focus is set.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    graph.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &graph);
    SpeedSeen fromGraph = RunSetSpeed();
    EXPECT_TRUE(fromGraph.shown);
    EXPECT_DOUBLE_EQ(fromGraph.from, At(500) - 1000);
    EXPECT_DOUBLE_EQ(fromGraph.to, At(500) + 1000);
    EXPECT_TRUE(fromGraph.withSpeed);

    // The graph keeps its record and stays attached to the window during the second run. What
    // changes is the focus, so the result shows that the focus decides the source.
    ASSERT_TRUE(tree->SelectItem(plant.p1H));
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    tree->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return child->IsTreeFocused(); }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // The command reads the clock somewhere between these two readings, so its result can be
    // bounded but not predicted. With before 5000, after 5040 and a moment of 5020, the start 4020
    // is not below 4000 and the end 6020 not above 6040. The width of 2000 is then checked
    // exactly.
    const double before = GetLocalTimeMs();
    SpeedSeen fromTree = RunSetSpeed();
    const double after = GetLocalTimeMs();
    EXPECT_TRUE(fromTree.shown);
    EXPECT_GE(fromTree.from, before - 1000);
    EXPECT_LE(fromTree.to, after + 1000);
    EXPECT_DOUBLE_EQ(fromTree.to - fromTree.from, 2000);
    EXPECT_FALSE(fromTree.withSpeed);
}

// The first selection is one static cell, so it passes the selection check and fails later with
// the critical message. A spectrum, or two cells at once, is turned away by the earlier check with
// a warning.
TEST_F(DbCellSettingsTest, MachineConditionNeedsAMachineAndAStaticCell) {
    CDataCell* loose = plant.AddCell(plant.north, 1, QStringLiteral("Loose"));
    // The cell was added after SetUp built the rows, so they are built again before it can be
    // selected.
    tree->ReloadRows();
    ExpandAll();
    struct Case {
        std::vector<I_DB_TreeItem*> selection;
        QString text;
        QMessageBox::Icon icon;
    };
    const std::vector<Case> cases{
        {{loose}, QStringLiteral("Set cell as Mach. Condition failed!"), QMessageBox::Critical},
        {{plant.spec1H}, QStringLiteral("Please select only one static Data Cell!"), QMessageBox::Warning},
        {{plant.overall, plant.env},
         QStringLiteral("Please select only one static Data Cell!"),
         QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        tree->SelectItems(c.selection);
        // A new answerer for each case makes the count of one box belong to that case alone. It
        // must exist before the command, which waits on its box.
        BoxAnswerer boxes;
        tree->OnCommand(34497, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].icon, c.icon);
    }
}

// The selected cell becomes the control cell of the machine's other cells, and the change is
// checked in the file rather than in the objects the command worked on.
TEST_F(DbCellSettingsTest, MachineConditionSetsAndStoresEveryOtherCellOfTheMachine) {
    XmlRegulator* regulator = plant.overall->GetParams()->Regulator;
    // The lower limits are emptied and stored before the command. The range expected from the
    // copies is then the whole range of a double, from -DBL_MAX to DBL_MAX.
    regulator->min.RemoveAll();
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    std::vector<CDataCell*> machineCells;
    // The list includes the selected cell itself, which is why the message is expected to report
    // one less: a machine of five cells reports four.
    plant.pump->CollectCells(machineCells);
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    BoxAnswerer boxes;
    tree->OnCommand(34497, 0);
    // The question comes first and is answered by the answerer; the second box gives the count.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Question"));
    EXPECT_EQ(boxes.boxes[1].text,
              QStringLiteral("Set cell as Mach.  Condition. Cell was sucessfull for %1 data cells.")
                  .arg(machineCells.size() - 1));

    Reopened again(plant.path);
    for (CDataCell* cell : machineCells) {
        SCOPED_TRACE(cell->GetName().toStdString());
        XmlCellParams* params = again.Item(cell)->GetParams();
        ASSERT_NE(params, nullptr);
        // The source must not control itself, so its own id stays at -1, the same value the cell
        // of the other machine is checked for at the end.
        if (cell == plant.overall) {
            EXPECT_EQ(params->CtrlCellId, -1);
            continue;
        }
        EXPECT_EQ(params->CtrlCellId, plant.overall->GetId());
        EXPECT_EQ(params->CtrlSaveType, 2);
        EXPECT_EQ(params->CtrlAlarm, -1);
        EXPECT_EQ(params->CtrlFrom, -DBL_MAX);
        EXPECT_EQ(params->CtrlTo, DBL_MAX);
        EXPECT_EQ(params->DstCellId, -1);
    }
    // The fan's cells are another machine's.
    EXPECT_EQ(again.Item(plant.env)->GetParams()->CtrlCellId, -1);
}

// --- Copy Data Cell Properties and its completion ---

class DbCopyCellPropsTest : public DbCellSettingsTest {
protected:
    // Prepares one source and four targets: a cell without limits, one with other limits, one with
    // the source's limits and a spectrum. Together they show where a copy is made, where it is
    // skipped and which cells are evaluated afterwards.
    void SetUp() override {
        DbCellSettingsTest::SetUp();
        SetPack(plant.overall, {1.5, 2.5});
        int n = 0;
        // The loop runs over the addresses of the members, so that the new cells land in the
        // fixture. They are named T1, T2 and T3 in this order, so the member called same is the
        // cell T3.
        for (CDataCell** target : {&t1, &t2, &same}) {
            *target = plant.AddCell(plant.p2V, 1, QStringLiteral("T%1").arg(++n));
            plant.StoreValues(*target, 3);
        }
        // The first target gets no pack on purpose: it covers the copy to a cell that has no
        // limits at all.
        SetPack(t2, {10, 20});
        SetPack(same, {1.5, 2.5});
        // A severity no evaluation gives: it shows which cells were evaluated again.
        for (CDataCell* cell : {t1, t2, same, plant.spec1H}) {
            // Set after the packs are stored and then stored itself, because the tests look for
            // the marker both in the window's cells and in the second opening of the file.
            cell->SetSeverityId(kMarker);
            ASSERT_TRUE(cell->InsertIntoDb());
        }
        tree->ReloadRows();
        ExpandAll();
    }
    // Replaces the cell's limits with a single threshold pack and stores the row. The pack, its
    // limits and its alarm ids are made with new and handed to their lists; nothing is deleted
    // here.
    void SetPack(CDataCell* cell, const std::vector<double>& thresholds) {
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->type = LIMIT_PACK_THRESHOLD;
        pack->unit = cell->GetUnit();
        pack->detectTp = 1;
        for (double t : thresholds)
            pack->limits.Add(new SDS_DOUBLE(t));
        // The bound is inclusive because n thresholds part the scale into n + 1 bands, and each
        // band needs a level: 1.5 and 2.5 take the levels 0, 1 and 2.
        for (size_t i = 0; i <= thresholds.size(); ++i)
            pack->alarmId.Add(new SDS_INT(plant.Level(i)));
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
        ASSERT_TRUE(cell->InsertIntoDb());
    }
    // Joins the thresholds of the cell's packs into one list, in pack order. An empty result means
    // that the cell has no thresholds; where one pack ends and the next begins is not kept.
    static std::vector<double> Thresholds(const CDataCell* cell) {
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacks(packs, true);
        std::vector<double> out;
        for (const LimitsPackPtr& pack : packs)
            for (int i = 0; i < pack->limits.GetCount(); ++i)
                out.push_back(pack->limits.GetAt(i)->dVal);
        return out;
    }
    // The dialog opened on the source (the overall cell unless given) with the choices as last
    // used, the targets selected.
    CopyCellPropDlg* Open(int limits, int reference, CDataCell* source = nullptr) {
        // The choices are written before the command, since the dialog starts from the last used
        // ones.
        g_UserGlobalSettings.ClPropCpLim = limits;
        g_UserGlobalSettings.ClPropCpRef = reference;
        tree->SelectItems({source ? source : plant.overall});
        tree->OnCommand(34232, 0);
        // The command returns while the dialog is still open. The cast gives null when no dialog
        // came up or it is of another type, so callers check the result before they use it.
        auto* dialog = dynamic_cast<CopyCellPropDlg*>(child->m_pCopyPropDlg.data());
        // The order matters: what is selected when the command runs is the source, and what is
        // selected while the dialog is open are the targets.
        tree->SelectItems({t1, t2, same, plant.spec1H});
        return dialog;
    }
    static constexpr int32_t kMarker = 9999;
    CDataCell* t1 = nullptr;
    CDataCell* t2 = nullptr;
    CDataCell* same = nullptr;
};

// Of the four targets, two end up with new limits and a new severity. The cell that already had
// the limits and the spectrum keep the marker, which shows that neither was evaluated.
TEST_F(DbCopyCellPropsTest, LimitsGoWhereTheyDifferAndOnlyThoseCellsAreEvaluated) {
    CopyCellPropDlg* dialog = Open(1, 0);
    ASSERT_NE(dialog, nullptr);
    SaveArtefact(dialog, QStringLiteral("copy-cell-properties-dialog"));
    // Beside the tree: 21 pixels right of it, centred on its height.
    const QPoint treeTopLeft = tree->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dialog->frameGeometry().left(), treeTopLeft.x() + tree->width() + 21);
    EXPECT_EQ(dialog->frameGeometry().top(),
              treeTopLeft.y() + tree->height() / 2 - dialog->frameGeometry().height() / 2);

    // The spectrum among the targets asks whether to go on: yes.
    BoxAnswerer boxes;
    QTest::mouseClick(Item<QPushButton>(dialog, platform::ui::IDOK), Qt::LeftButton);
    // The work goes on after the click, so the test waits twice: for the window to let go of the
    // dialog, then for the evaluation to replace the marker.
    ASSERT_TRUE(QTest::qWaitFor([this] { return child->m_pCopyPropDlg.isNull(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return t1->GetSeverityId() != kMarker; }, 5000));
    // The question about the spectrum is the one box expected; a second one would mean that a
    // failure was reported.
    EXPECT_EQ(boxes.boxes.size(), 1u);

    Reopened again(plant.path);
    EXPECT_EQ(Thresholds(again.Item(t1)), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(Thresholds(again.Item(t2)), (std::vector<double>{1.5, 2.5}));
    EXPECT_NE(again.Item(t1)->GetSeverityId(), kMarker);
    EXPECT_NE(again.Item(t2)->GetSeverityId(), kMarker);
    EXPECT_EQ(again.Item(same)->GetSeverityId(), kMarker);
    EXPECT_EQ(again.Item(plant.spec1H)->GetSeverityId(), kMarker);
    EXPECT_TRUE(Thresholds(again.Item(plant.spec1H)).empty());
    EXPECT_EQ(g_UserGlobalSettings.ClPropCpLim, 1);
    EXPECT_EQ(g_UserGlobalSettings.ClPropCpRef, 0);
    EXPECT_GT(child->listRefreshes, 0);
}

// The reference a cell reads (its values, or its spectrum's lines) as one text: "none" when it
// has none.
QString ReferenceText(CDataCell* cell) {
    QStringList texts;
    if (cell && cell->IsSpecType()) {
        std::unique_ptr<RefSpec> spec;
        // A reference that cannot be read and one that is not there both give the text "none";
        // callers cannot tell them apart. A spectrum with no lines gives an empty text instead.
        if (!cell->LoadRefSpec(spec) || !spec)
            return QStringLiteral("none");
        // The number is written with Qt's default of six significant digits, so small float errors
        // from a unit conversion do not show in the comparison.
        for (int i = 0; i < spec->lines.GetCount(); ++i)
            texts << QString::number(spec->lines.GetAt(i)->fVal);
        return texts.join(u',');
    }
    std::vector<MeasValue> values;
    if (!cell || !cell->LoadRefValues(values))
        return QStringLiteral("none");
    for (const MeasValue& v : values)
        texts << QString::number(v.value1);
    return texts.join(u',');
}

// The values as the cell's reference: values for a static cell, lines for a spectrum.
bool SaveReference(CDataCell* cell, const std::vector<double>& values) {
    // The values are given times 60 apart, counted from 0: 7.5 is stored at 0 and 8.5 at 60.
    if (!cell->IsSpecType()) {
        std::vector<MeasValue> stored;
        for (size_t i = 0; i < values.size(); ++i)
            stored.push_back(StaticValue(double(i) * 60, values[i]));
        return cell->SaveRefValues(stored);
    }
    RefSpec spec;
    spec.Defined = 1;
    spec.StepHz = 2.5;
    for (double v : values)
        spec.lines.Add(new SDS_FLOAT(float(v)));
    return cell->SaveRefXml(spec);
}

// Runs six cases for static cells and again for spectra. When the file refuses a write, neither
// the reference nor the limits of a target may change, in the file or in the window's cells, and
// the last message must name the targets.
TEST_F(DbCopyCellPropsTest, ATargetWhoseReferenceOrRowDoesNotStoreKeepsWhatTheFileHolds) {
    CDataCell* s1 = plant.AddCell(plant.p2V, 7, QStringLiteral("S1"));
    CDataCell* s2 = plant.AddCell(plant.p2V, 7, QStringLiteral("S2"));
    tree->ReloadRows();
    ExpandAll();
    struct Kind {
        const char* name;
        CDataCell* source;
        std::vector<CDataCell*> targets;
        // One list for each target, in the order of the targets. It is also what is expected after
        // the run, since no case here ends with new limits stored.
        std::vector<std::vector<double>> limitsBefore;
    };
    const Kind kinds[] = {
        {"static cells", plant.overall, {t1, t2}, {{}, {10, 20}}},
        {"spectra", plant.spec1H, {s1, s2}, {{}, {}}},
    };
    // What the source's row holds as its reference.
    enum class Source { Reference, None, Unreadable };
    struct Case {
        const char* name;
        // The column whose writes the file refuses; none when empty.
        const char* refused;
        Source source;
        int limits;
        // The heading the targets are named under; none when null.
        const QString* told;
        // The targets' reference afterwards.
        const char* reference;
    };
    const QString* notSaved = &g_strTreeAction.CellsNotChanged;
    // The refused row still expects "3", so a reference must not stay copied when the limits
    // written along with it fail.
    const Case cases[] = {
        {"the reference refused, the reference alone", "Ref", Source::Reference, 0, notSaved, "3"},
        {"the reference refused, with the limits", "Ref", Source::Reference, 1, notSaved, "3"},
        {"the row refused, with the reference", "Limits", Source::Reference, 1, notSaved, "3"},
        {"a source without a reference", "", Source::None, 0, nullptr, "3"},
        // Nothing failed to save: what the source was to give could not be read.
        {"a source whose reference cannot be read, with the limits", "", Source::Unreadable, 1,
         &g_strTreeAction.CellsSourceNotRead, "3"},
        {"nothing refused", "", Source::Reference, 0, nullptr, "7.5,8.5"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Builds the tail of the expected message, a line break and a path for each target in the
        // order they are selected. The heading is put before it at the comparison.
        QString paths;
        for (const CDataCell* cell : k.targets)
            paths += QLatin1Char('\n') + GetTreeItemPath(cell, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Saving an empty list of values takes the source's reference away, for a spectrum as
            // well as for a static cell.
            ASSERT_TRUE(c.source == Source::None ? k.source->SaveRefValues({})
                                                 : SaveReference(k.source, {7.5, 8.5}));
            // Bytes that are neither whole values nor a packed reference spectrum.
            if (c.source == Source::Unreadable) {
                // Written with plain SQL after the normal save, which would otherwise overwrite
                // the bytes again.
                ASSERT_TRUE(
                    RunOnFile(plant.path, QStringLiteral("UPDATE Tbl_Cell SET Ref = X'010203' WHERE ID = %1;")
                                              .arg(k.source->GetId())));
            }
            // Each case begins from the cells as the fixture made them.
            t1->SetLimitPacks(LimPackVect{});
            ASSERT_TRUE(t1->InsertIntoDb());
            SetPack(t2, {10, 20});
            for (CDataCell* cell : k.targets)
                ASSERT_TRUE(SaveReference(cell, {3}));
            // The trigger is made after the preparing writes, because it would refuse those too.
            // SQLite fires it when an UPDATE names the column, even with an unchanged value, and
            // ABORT undoes that whole statement, so the other columns in it keep their old values
            // as well.
            if (*c.refused) {
                ASSERT_TRUE(RunOnFile(plant.path,
                                      QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF %1 ON "
                                                     "Tbl_Cell BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                          .arg(QLatin1String(c.refused))));
            }
            CopyCellPropDlg* dialog = Open(c.limits, 1, k.source);
            ASSERT_NE(dialog, nullptr);
            // Replaces the four targets that Open selected with those of this kind, so that the
            // types match the source's.
            tree->SelectItems({k.targets.begin(), k.targets.end()});
            BoxAnswerer boxes;
            // Read before the click, so that the wait below sees the increase that this run makes.
            const int updates = child->allGraphUpdates;
            QTest::mouseClick(Item<QPushButton>(dialog, platform::ui::IDOK), Qt::LeftButton);
            // The completion comes as a message; its boxes are answered before it returns.
            ASSERT_TRUE(QTest::qWaitFor([&] { return child->allGraphUpdates > updates; }, 60000));
            // Dropped once the completion is in, so that the copy met the trigger but the next
            // case's preparing writes do not. Some cases made no trigger, hence IF EXISTS.
            ASSERT_TRUE(RunOnFile(plant.path, QStringLiteral("DROP TRIGGER IF EXISTS refuse;")));

            // The last box is compared, so a question before it does no harm. Where no heading is
            // expected, both sides are empty texts, and a box of any wording fails the case.
            const QStringList texts = boxes.Texts();
            EXPECT_EQ(texts.isEmpty() ? std::string() : texts.back().toStdString(),
                      c.told ? (*c.told + paths).toStdString() : std::string());
            Reopened again(plant.path);
            for (size_t i = 0; i < k.targets.size(); ++i) {
                CDataCell* cell = k.targets[i];
                SCOPED_TRACE(cell->GetName().toStdString());
                CDataCell* stored = again.Item(cell);
                ASSERT_NE(stored, nullptr);
                // The reference the file holds is read alike through the window's connection.
                EXPECT_EQ(ReferenceText(stored).toStdString(), c.reference);
                EXPECT_EQ(ReferenceText(cell).toStdString(), ReferenceText(stored).toStdString());
                // The limits are checked in the file and then in the window's own cell. A failed
                // store that left the new limits in memory would pass the first check and fail the
                // second.
                EXPECT_EQ(Thresholds(stored), k.limitsBefore[i]);
                EXPECT_EQ(Thresholds(cell), Thresholds(stored));
            }
        }
    }
}

// One run has a target that takes the converted values and one that keeps its own. The message
// must name the second target alone, which shows that one unsuitable cell does not stop the rest.
TEST_F(DbCopyCellPropsTest, AReferenceWhoseUnitDoesNotConvertIsKeptAndTold) {
    const OneDisplayUnit settings;
    // Spectra and static cells alike: the source in mm/s, a target of another unit that converts
    // (in/s) beside one of acceleration, which does not.
    const std::pair<const char*, int> kinds[] = {{"spectra", 7}, {"static cells", 1}};
    int n = 0;
    for (auto [name, type] : kinds) {
        SCOPED_TRACE(name);
        // The spectrum source comes from the plant, while the static one is made here. The counter
        // runs on over both kinds, so the targets are S1 and S2, then S3 and S4.
        CDataCell* source = type == 7 ? plant.spec1H : plant.AddCell(plant.p2V, type, QStringLiteral("R"));
        CDataCell* s1 = plant.AddCell(plant.p2V, type, QStringLiteral("S%1").arg(++n));
        CDataCell* s2 = plant.AddCell(plant.p2V, type, QStringLiteral("S%1").arg(++n));
        const std::pair<CDataCell*, k220::PhysicalUnit> units[] = {
            {source, k220::UnitMmPerS}, {s1, k220::UnitIps}, {s2, k220::UnitG}};
        for (auto [cell, unit] : units) {
            cell->SetUnit(unit);
            ASSERT_TRUE(cell->InsertIntoDb());
        }
        // One inch is 25.4 mm, so 25.4 and 50.8 mm/s arrive in the in/s target as 1 and 2. The
        // target in g must still hold its 3.
        ASSERT_TRUE(SaveReference(source, {25.4, 50.8}));
        for (CDataCell* cell : {s1, s2})
            ASSERT_TRUE(SaveReference(cell, {3}));
        tree->ReloadRows();
        ExpandAll();
        CopyCellPropDlg* dialog = Open(0, 1, source);
        ASSERT_NE(dialog, nullptr);
        tree->SelectItems({s1, s2});
        BoxAnswerer boxes;
        const int updates = child->allGraphUpdates;
        QTest::mouseClick(Item<QPushButton>(dialog, platform::ui::IDOK), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return child->allGraphUpdates > updates; }, 60000));

        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join('|').toStdString();
        EXPECT_EQ(boxes.boxes[0].text.toStdString(),
                  (g_strTreeAction.CellsKeepReference + QLatin1Char('\n') + GetTreeItemPath(s2, true))
                      .toStdString());
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
        Reopened again(plant.path);
        EXPECT_EQ(ReferenceText(again.Item(s1)).toStdString(), "1,2");
        EXPECT_EQ(ReferenceText(again.Item(s2)).toStdString(), "3");
    }
}

// The completion handler is called directly instead of through the button. It has returned before
// the checks, so no waiting is needed: the dialog is gone, no graph update was counted and the
// first target is as the fixture made it.
TEST_F(DbCopyCellPropsTest, NeitherChoiceChangesNothing) {
    CopyCellPropDlg* dialog = Open(0, 0);
    ASSERT_NE(dialog, nullptr);
    const int updates = child->allGraphUpdates;
    child->OnCopyCellPropsMsg(0, 0);
    EXPECT_TRUE(child->m_pCopyPropDlg.isNull());
    EXPECT_EQ(child->allGraphUpdates, updates);
    Reopened again(plant.path);
    EXPECT_TRUE(Thresholds(again.Item(t1)).empty());
    EXPECT_EQ(again.Item(t1)->GetSeverityId(), kMarker);
}

} // namespace
