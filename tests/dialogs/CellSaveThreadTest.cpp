// The data cell dialog's save thread, run by OK under a recording progress runner: the pages'
// steps in their order and on their threads, the trace in the program log, which cells are
// evaluated again, the progress and the rows written in one transaction, read back from the
// file after it has been reopened.
#include "CellSaveTestSupport.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/tree/TreePaths.h"
#include "support/ScopedFileSizeLimit.h"

#include <sqlite3.h>

#include <new>
#include <stdexcept>

namespace {

using namespace celldlg_test;
using namespace cellsave_test;

using PageMember = std::unique_ptr<ICellDlgPage> CDataCellDlg::*;

// Every page member with its kind, in the dialog's order.
const std::pair<CellPageKind, PageMember> kMembers[] = {
    {CellPageKind::Params, &CDataCellDlg::m_paramsDlg},
    {CellPageKind::Route, &CDataCellDlg::m_routeDlg},
    {CellPageKind::Image, &CDataCellDlg::m_imageDlg},
    {CellPageKind::File, &CDataCellDlg::m_fileDlg},
    {CellPageKind::Balance, &CDataCellDlg::m_balanceDlg},
    {CellPageKind::Bands, &CDataCellDlg::m_bandsDlg},
    {CellPageKind::StatLimits, &CDataCellDlg::m_statLimits},
    {CellPageKind::OctLimits, &CDataCellDlg::m_octLimits},
    {CellPageKind::UltrasoundLimits, &CDataCellDlg::m_ultrasoundLimits},
    {CellPageKind::DelvanLimits, &CDataCellDlg::m_delvanLimits},
    {CellPageKind::OrdALimits, &CDataCellDlg::m_ordALim},
    {CellPageKind::SpecAbsLimits, &CDataCellDlg::m_specAbsLimDlg},
    {CellPageKind::EditData, &CDataCellDlg::m_editDataDlg},
    {CellPageKind::StatRef, &CDataCellDlg::m_statRefDlg},
    {CellPageKind::SpecRef, &CDataCellDlg::m_specRefDlg},
    {CellPageKind::Online, &CDataCellDlg::m_onlineDlg},
    {CellPageKind::CenterLine, &CDataCellDlg::m_centerLineDlg},
};

// A recording page whose binary step runs a check of the test.
class CheckingPage : public RecordingPage {
public:
    using RecordingPage::RecordingPage;
    bool SaveBinary() override {
        RecordingPage::SaveBinary();
        if (onSaveBinary)
            onSaveBinary();
        return true;
    }
    std::function<void()> onSaveBinary;
};

// One column of a cell's row as another connection to the file sees it.
int64_t ColumnSeenOutside(const QString& path, int32_t id, const char* column) {
    sqlite3* db = nullptr;
    int64_t value = INT64_MIN;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID=%2").arg(column).arg(id).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// A statement run by another connection to the file; true when it ran.
bool RunOutside(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    bool ran = false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        ran = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ran;
}

class CellSaveThread : public CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        ClearProgramLog();
    }
    // Every page member the page rules left empty gets a recording page too.
    void FillAllPages(CDataCellDlg& dlg) {
        for (const auto& [kind, member] : kMembers)
            if (!(dlg.*member)) {
                auto page = std::make_unique<CheckingPage>(dlg, kind, log);
                extra[kind] = page.get();
                dlg.*member = std::move(page);
            }
    }
    // The steps the pages recorded, without the frame's other calls.
    std::vector<std::string> SaveSteps() const {
        std::vector<std::string> steps;
        for (const std::string& e : log->Events())
            for (const char* step :
                 {" PrepareSave", " ApplyToCells", " SaveStep", " ApplyBands", " SaveBinary"})
                if (e.find(step) != std::string::npos)
                    steps.push_back(e);
        return steps;
    }
    // The stored overall-value cell, with a value and an unevaluated state.
    CDataCell* OverallWithData() {
        CDataCell* cell = Stored(1);
        GiveData(cell);
        EXPECT_EQ(cell->GetSeverityId(), 0);
        return cell;
    }

    PumpingRunner runner;
    RecordingPages pages{log};
    std::map<CellPageKind, CheckingPage*> extra;
};

TEST_F(CellSaveThread, LogLevelFiveWritesNothingAndLevelOneEveryLineInOrder) {
    g_UserGlobalSettings.OrvexLogLevel = 5;
    {
        auto dlg = Show({OverallWithData()});
        FillAllPages(*dlg);
        PressOk(*dlg);
    }
    EXPECT_TRUE(ProgramLogLines().isEmpty()) << ProgramLogLines().join('\n').toStdString();
    EXPECT_EQ(runner.title, QStringLiteral("Saving"));
    EXPECT_FALSE(runner.cancellable);

    g_UserGlobalSettings.OrvexLogLevel = 1;
    const int32_t id = Stored(1)->GetId();
    {
        auto dlg = Show({Stored(1)});
        FillAllPages(*dlg);
        PressOk(*dlg);
    }
    // The first save evaluated the cell; its state is no longer 0, so it qualifies no more.
    const QStringList expected = {
        QStringLiteral("Start Saving Thread. DB: Cells, Cells count 1"),
        QStringLiteral("m_editDataDlg (0)"),
        QStringLiteral("m_bandsDlg (0)"),
        QStringLiteral("m_delvanLimits (0)"),
        QStringLiteral("m_Cells->eval (0), ID: %1").arg(id),
        QStringLiteral("m_statLimits (0)"),
        QStringLiteral("m_octLimits (0)"),
        QStringLiteral("m_ultrasoundLimits (0)"),
        QStringLiteral("m_specAbsLimDlg (0)"),
        QStringLiteral("m_ordALim (0)"),
        QStringLiteral("Start Cell Saving"),
        QStringLiteral("End Cell Saving"),
        QStringLiteral("End Saving Thread"),
    };
    EXPECT_EQ(ProgramLogLines(), expected);

    // A page that reports a change makes every cell evaluated, with its lines around each.
    ClearProgramLog();
    {
        auto dlg = Show({Stored(1)});
        FillAllPages(*dlg);
        static_cast<RecordingPage*>(dlg->m_statLimits.get())->saveChanged = 1;
        PressOk(*dlg);
    }
    QStringList evaluated = expected;
    evaluated[5] = QStringLiteral("m_statLimits (1)");
    evaluated.insert(11, QStringLiteral("Start Eval Cell (%1)").arg(id));
    evaluated.insert(12, QStringLiteral("End Eval Cell (%1)").arg(id));
    EXPECT_EQ(ProgramLogLines(), evaluated);
}

TEST_F(CellSaveThread, AnUnevaluatedCellWithDataIsEvaluatedAndAnOrderAnalysisPassedOver) {
    g_UserGlobalSettings.OrvexLogLevel = 1;
    CDataCell* overall = OverallWithData();
    CDataCell* order = Stored(13);
    GiveData(order);
    const int32_t overallId = overall->GetId();
    const int32_t orderId = order->GetId();
    {
        auto dlg = Show({order});
        PressOk(*dlg);
    }
    const QStringList orderLines = ProgramLogLines();
    EXPECT_FALSE(orderLines.join('\n').contains(QStringLiteral("m_Cells->eval")))
        << orderLines.join('\n').toStdString();
    EXPECT_FALSE(orderLines.join('\n').contains(QStringLiteral("Start Eval Cell")));
    {
        auto dlg = Show({overall});
        PressOk(*dlg);
    }
    const QStringList lines = ProgramLogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("m_Cells->eval (1), ID: %1").arg(overallId)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Start Eval Cell (%1)").arg(overallId)));

    Reopen();
    EXPECT_NE(ColumnSeenOutside(m_Path, overallId, "MaxSeverityId"), 0);
    EXPECT_NE(m_Db->FindCell(overallId)->GetSeverityId(), 0);
    EXPECT_EQ(ColumnSeenOutside(m_Path, orderId, "MaxSeverityId"), 0);
    EXPECT_EQ(m_Db->FindCell(orderId)->GetSeverityId(), 0);
}

TEST_F(CellSaveThread, SkippedEvaluationStillWritesTheRows) {
    g_UserGlobalSettings.OrvexLogLevel = 1;
    g_UserGlobalSettings.DbgSkipEval = 1;
    CDataCell* overall = OverallWithData();
    const int32_t id = overall->GetId();
    {
        auto dlg = Show({overall});
        FillAllPages(*dlg);
        static_cast<RecordingPage*>(dlg->m_statLimits.get())->saveChanged = 1;
        overall->SetInterval(33);
        PressOk(*dlg);
    }
    EXPECT_FALSE(ProgramLogLines().join('\n').contains(QStringLiteral("Eval Cell")));
    Reopen();
    EXPECT_EQ(m_Db->FindCell(id)->GetInterval(), 33);
    EXPECT_EQ(ColumnSeenOutside(m_Path, id, "MaxSeverityId"), 0);
}

TEST_F(CellSaveThread, NewCellsQualifyWithoutDataAndAreStored) {
    g_UserGlobalSettings.OrvexLogLevel = 1;
    CDataCell* fresh = AddCell(P1(), 1, QStringLiteral("Fresh"), false);
    {
        auto dlg = Show({fresh}, false);
        PressOk(*dlg);
    }
    const QStringList lines = ProgramLogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("Start Saving Thread. DB: -- no init --, Cells count 1"));
    EXPECT_TRUE(lines.contains(QStringLiteral("m_Cells->eval (1), ID: -1")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Start Eval Cell (-1)")));
    const int32_t id = fresh->GetId();
    EXPECT_GT(id, 0);

    Reopen();
    CDataCell* stored = m_Db->FindCell(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Fresh"));
}

TEST_F(CellSaveThread, TenCellsReportTheirShareOfTheBarThenOneHundred) {
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back(AddCell(P2(), 1, QStringLiteral("V%1").arg(i)));
    {
        auto dlg = Show(cells);
        PressOk(*dlg);
    }
    const std::vector<double> expected = {45, 50, 55, 60, 65, 70, 73, 75, 75, 77,
                                          79, 81, 83, 85, 87, 89, 91, 93, 100};
    ASSERT_EQ(runner.window.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(runner.window.values[i], expected[i], 1e-9) << i;
    // Each cell's path, with the root's name, is shown as it is written.
    ASSERT_EQ(runner.window.texts.size(), 10u);
    EXPECT_TRUE(runner.window.texts.front().endsWith(QStringLiteral("Pump\\P2\\V0")))
        << runner.window.texts.front().toStdString();
}

TEST_F(CellSaveThread, ThePagesStepsRunInOrderAfterPrepareOnTheGuiThread) {
    auto dlg = Show({Stored(1)});
    FillAllPages(*dlg);
    log->Clear();
    PressOk(*dlg);
    const std::vector<std::string> steps = SaveSteps();
    const size_t members = std::size(kMembers);
    ASSERT_GE(steps.size(), members);
    // First every page prepares on the GUI thread, in the dialog's page order.
    for (size_t i = 0; i < members; ++i)
        EXPECT_EQ(steps[i], std::string(KindName(kMembers[i].first)) + " PrepareSave (gui)") << i;
    const std::vector<std::string> worker(steps.begin() + long(members), steps.end());
    const std::vector<std::string> expected = {
        "Params ApplyToCells (worker)",      "Route ApplyToCells (worker)",
        "Online ApplyToCells (worker)",      "CenterLine ApplyToCells (worker)",
        "EditData SaveStep 0 40 (worker)",   "Bands ApplyBands (worker)",
        "Delvan SaveStep 45 50 (worker)",    "StatLimits SaveStep 55 60 (worker)",
        "OctLimits SaveStep 55 60 (worker)", "UltrasoundLimits SaveStep 55 60 (worker)",
        "Balance SaveStep 60 65 (worker)",   "SpecAbs SaveStep 70 73 (worker)",
        "OrdA SaveStep 73 75 (worker)",      "Image SaveBinary (worker)",
        "File SaveBinary (worker)",          "Balance SaveBinary (worker)",
    };
    EXPECT_EQ(worker, expected);
    // The views of the cell are refreshed after the thread.
    EXPECT_GT(log->IndexOf("RefreshCellViews"), log->IndexOf("File SaveBinary (worker)"));
}

TEST_F(CellSaveThread, AllRowsAreWrittenInOneTransaction) {
    std::vector<CDataCell*> cells = {AddCell(P2(), 1, QStringLiteral("A")),
                                     AddCell(P2(), 4, QStringLiteral("B")),
                                     AddCell(P3(), 7, QStringLiteral("C"))};
    auto dlg = Show(cells);
    FillAllPages(*dlg);
    std::vector<int64_t> seenOutside;
    bool inTransaction = false;
    extra[CellPageKind::Image]->onSaveBinary = [&] {
        inTransaction = Db()->IsInTransaction();
        for (CDataCell* c : cells)
            seenOutside.push_back(ColumnSeenOutside(m_Path, c->GetId(), "Interval"));
    };
    for (CDataCell* c : cells)
        c->SetInterval(40);
    PressOk(*dlg);
    dlg.reset();
    // Every row was written, none yet committed, while the thread ran; all are after it.
    EXPECT_TRUE(inTransaction);
    EXPECT_EQ(seenOutside, std::vector<int64_t>(3, 0));
    EXPECT_FALSE(Db()->IsInTransaction());
    const std::vector<int32_t> ids = {cells[0]->GetId(), cells[1]->GetId(), cells[2]->GetId()};
    Reopen();
    for (int32_t id : ids) {
        EXPECT_EQ(m_Db->FindCell(id)->GetInterval(), 40) << id;
        EXPECT_EQ(ColumnSeenOutside(m_Path, id, "Interval"), 40) << id;
    }
}

} // namespace

namespace {

TEST_F(CellSaveThread, AnExceptionOnTheThreadIsAFailedSaveAndTheDialogKeepsItsEdits) {
    CDataCell* cell = Stored(1);
    const int32_t id = cell->GetId();
    auto dlg = Show({cell});
    FillAllPages(*dlg);
    int throws = 1;
    extra[CellPageKind::File]->onSaveBinary = [&] {
        if (throws-- > 0)
            throw std::runtime_error("disk gone");
    };
    cell->SetInterval(40);
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, dlg.get());
    PressOk(*dlg);
    // Reported, logged, and the dialog is still open with its cells.
    EXPECT_TRUE(box.shown);
    EXPECT_TRUE(box.text.contains(u"disk gone")) << box.text.toStdString();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(ProgramLogLines().filter(QStringLiteral("Saving the data cells failed: disk gone")).size() ==
                1);
    EXPECT_EQ(dlg->m_Cells, std::vector<CDataCell*>{cell});
    EXPECT_FALSE(Db()->IsInTransaction());
    // OK again saves and closes.
    PressOk(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    dlg.reset();
    Reopen();
    ASSERT_NE(m_Db->FindCell(id), nullptr);
    EXPECT_EQ(m_Db->FindCell(id)->GetInterval(), 40);
}

// A new cell whose row the commit could not keep (the disk is full) is not taken for stored: the
// dialog stays open, the cell has its id of before and is not among the database's cells, and OK
// with room again stores it.
TEST_F(CellSaveThread, ANewCellWhoseCommitFailedKeepsNoIdAndTheNextOkStoresIt) {
    CDataCell* fresh = AddCell(P1(), 1, QStringLiteral("Fresh"), false);
    const int32_t before = fresh->GetId();
    auto dlg = Show({fresh}, false);
    modaltest::BoxSeen box;
    {
        testsupport::ScopedFileSizeLimit full(1024);
        modaltest::AnswerNextBox(box, dlg.get());
        PressOk(*dlg);
    }
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QString(g_strDb.ChangesNotSaved));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(fresh->IsStored());
    EXPECT_EQ(fresh->GetId(), before);
    for (const auto& [id, cell] : Db()->GetCellMap())
        EXPECT_NE(cell, fresh) << id;
    EXPECT_FALSE(Db()->IsInTransaction());

    PressOk(*dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), platform::ui::IDOK);
    const int32_t id = fresh->GetId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Db()->FindCell(id), fresh);
    dlg.reset();
    Reopen();
    ASSERT_NE(m_Db->FindCell(id), nullptr);
    EXPECT_EQ(m_Db->FindCell(id)->GetName(), QStringLiteral("Fresh"));
}

} // namespace

namespace {

// The rows the file holds under the name, as another connection sees them.
QString IdsNamedOutside(const QString& path, const QString& name) {
    sqlite3* db = nullptr;
    QStringList ids;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ID FROM Tbl_Cell WHERE Name = ? ORDER BY ID", -1, &st, nullptr) ==
            SQLITE_OK) {
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                ids << QString::number(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ids.join(u',');
}

// A throw after the rows were written undoes them: the file holds nothing of the save, a new
// cell keeps no id, the dialog stays open, and the next OK stores everything once.
TEST_F(CellSaveThread, AThrowAfterTheRowsLeavesNoneOfThemInTheFile) {
    struct Case {
        const char* name;
        bool stored;
    };
    const Case cases[] = {{"Kept", true}, {"Fresh", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        CDataCell* cell = AddCell(P2(), 1, name, c.stored);
        const int32_t before = cell->GetId();
        const QString rowsBefore = IdsNamedOutside(m_Path, name);
        const int64_t intervalBefore = ColumnSeenOutside(m_Path, before, "Interval");
        auto dlg = Show({cell}, c.stored);
        FillAllPages(*dlg);
        int throws = 1;
        extra[CellPageKind::File]->onSaveBinary = [&] {
            if (throws-- > 0)
                throw std::bad_alloc();
        };
        cell->SetInterval(40);
        modaltest::BoxSeen box;
        modaltest::AnswerNextBox(box, dlg.get());
        PressOk(*dlg);
        EXPECT_TRUE(box.shown);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(Db()->IsInTransaction());
        EXPECT_EQ(IdsNamedOutside(m_Path, name), rowsBefore);
        EXPECT_EQ(cell->GetId(), before);
        if (c.stored) {
            EXPECT_EQ(ColumnSeenOutside(m_Path, before, "Interval"), intervalBefore);
        } else {
            EXPECT_FALSE(cell->IsStored());
            for (const auto& [id, known] : Db()->GetCellMap())
                EXPECT_NE(known, cell) << id;
        }

        PressOk(*dlg);
        EXPECT_FALSE(dlg->isVisible());
        const int32_t id = cell->GetId();
        ASSERT_GT(id, 0);
        dlg.reset();
        EXPECT_EQ(IdsNamedOutside(m_Path, name), QString::number(id));
        EXPECT_EQ(ColumnSeenOutside(m_Path, id, "Interval"), 40);
    }
}

} // namespace

// A save whose rows were rolled back after the cells were evaluated again (the file refuses the
// new state, a later write fails) leaves each cell showing the state the file holds, and the one
// box names the cells; Cancel leaves the file as it was.
TEST_F(CellSaveThread, ARolledBackEvaluationLeavesTheCellsWithTheStoredStateAndNamesThem) {
    const int32_t id = OverallWithData()->GetId();
    const struct {
        const char* name;
        bool refuseStates;
        const char* reason;
    } cases[] = {{"state refused", true, "could not be written"},
                 {"write after the rows", false, "disk gone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCell* cell = m_Db->FindCell(id);
        ASSERT_NE(cell, nullptr);
        const int64_t before = ColumnSeenOutside(m_Path, id, "MaxSeverityId");
        if (c.refuseStates) {
            ASSERT_TRUE(RunOutside(m_Path, testdb::RefuseCellStatesSql()));
        }
        auto dlg = Show({cell});
        FillAllPages(*dlg);
        if (!c.refuseStates)
            extra[CellPageKind::File]->onSaveBinary = [] { throw std::runtime_error("disk gone"); };
        cell->SetInterval(40);
        modaltest::BoxSeen box;
        const QString picture = QStringLiteral("cell-dialog-rolled-back-state-%1")
                                    .arg(QString::fromLatin1(c.name).replace(' ', '-'));
        QPointer<QTimer> poll =
            modaltest::AnswerNextBox(box, dlg.get(), QMessageBox::NoButton,
                                     [&picture](QWidget* shown) { speedtest::SaveArtefact(shown, picture); });
        PressOk(*dlg);
        delete poll.data();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(box.shown);
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.reason))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(g_strTreeAction.CellsKeepAlarmState + QStringLiteral("\n") +
                                      GetTreeItemPath(cell, true)))
            << box.text.toStdString();
        EXPECT_EQ(cell->GetSeverityId(), before) << "the cell shows what its row holds";
        dlg->reject();
        dlg.reset();
        if (c.refuseStates) {
            ASSERT_TRUE(RunOutside(m_Path, testdb::AllowCellStatesSql()));
        }
        Reopen();
        ASSERT_NE(m_Db->FindCell(id), nullptr);
        EXPECT_EQ(m_Db->FindCell(id)->GetSeverityId(), before);
        EXPECT_NE(m_Db->FindCell(id)->GetInterval(), 40);
    }
}
