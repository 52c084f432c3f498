// The manual and measure-and-save commands on a real database with units of the tests and a
// simulated OPC DA unit: which cells each unit gets, the two result boxes, the interval
// questions and the one-shot refresh timer.
#include "OnlineCommandsTestSupport.h"

#include "controls/TimeIntLenDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOnline.h"

#include <QLineEdit>

using namespace onlinecmdtest;
using namespace treetest;

namespace {

// The lines of a result box in sorted order (the units answer in parallel, so the box lists
// them as they finished); empty when the box is not of the pattern.
QStringList Listed(const QString& text, const QString& pattern, const QString& title,
                   const QString& separator = QStringLiteral("\r\n")) {
    const QString head = FormatString(pattern, title, QString());
    if (!text.startsWith(head))
        return {};
    QStringList lines = text.mid(head.size()).split(separator);
    lines.sort();
    return lines;
}

class DbManualMeasureTest : public OnlineWindowTest {
protected:
    void SetUp() override {
        OnlineWindowTest::SetUp();
        pumpUnit = AddRecordingUnit(plant.db.get(), QStringLiteral("u-pump"), QStringLiteral("A"));
        fanUnit = AddRecordingUnit(plant.db.get(), QStringLiteral("u-fan"), QStringLiteral("Pump3"));
        ASSERT_TRUE(pumpUnit && fanUnit);
        plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("u-pump"));
        plant.w1->SetOnlineInstrumentGuid(QStringLiteral("u-fan"));
        ExpandAll();
    }
    void Select(const std::vector<I_DB_TreeItem*>& items) { tree->SelectItemList(items, true); }
    // The command run; the interval question, when one comes, answered with the text (Cancel
    // for an empty one).
    onlinecmdtest::Answerer& Command(uint32_t id, const QString& interval = QString()) {
        answerer = std::make_unique<onlinecmdtest::Answerer>(QMessageBox::Ok);
        answerer->onOther = [this, interval](QWidget* modal) {
            if (auto* dlg = dynamic_cast<TimeIntLenDlg*>(modal)) {
                questions << dlg->windowTitle();
                auto* edit = dlg->findChild<QLineEdit*>();
                if (interval.isEmpty() || !edit) {
                    dlg->reject();
                    return;
                }
                edit->setText(interval);
                modaltest::PressOk(dlg);
            }
        };
        child->RunCmdHandler(id, 0);
        return *answerer;
    }
    RecordingUnit* pumpUnit = nullptr;
    RecordingUnit* fanUnit = nullptr;
    std::unique_ptr<onlinecmdtest::Answerer> answerer;
    QStringList questions;
};

TEST_F(DbManualMeasureTest, AWholePointGoesAsTheWholeUnitAndPartOfItAsIds) {
    Select({plant.p1H});
    Command(34508);
    ASSERT_EQ(pumpUnit->Calls().size(), 1u);
    EXPECT_EQ(pumpUnit->Calls()[0], (UnitCall{"one", {}, 0}));
    EXPECT_TRUE(fanUnit->Calls().empty());
    EXPECT_EQ(answerer->Texts(),
              QStringList{FormatString(g_strCommon.msgCommandSentToFmt,
                                       QString(g_strCommon.MeasureAndSave_OneValue), QStringLiteral("A"))});

    Select({plant.overall, plant.spec1H, plant.wave});
    Command(34506);
    ASSERT_EQ(pumpUnit->Calls().size(), 2u);
    EXPECT_EQ(pumpUnit->Calls()[1],
              (UnitCall{"stop", {plant.overall->GetId(), plant.spec1H->GetId(), plant.wave->GetId()}, 0}));

    // Cells of no unit: the notice, and nothing is sent.
    Select({plant.pP1});
    Command(34504);
    EXPECT_EQ(answerer->Texts(), QStringList{QString(g_strCommon.NoDataCellsWereFoundInSelection)});
    EXPECT_EQ(pumpUnit->Calls().size(), 2u);
}

TEST_F(DbManualMeasureTest, TheCompatibilitySettingSendsToEveryEnabledUnit) {
    AddRecordingUnit(plant.db.get(), QStringLiteral("u-off"), QStringLiteral("Off"), 0);
    auto* off =
        dynamic_cast<RecordingUnit*>(plant.db->GetOnlineUnitManager()->FindUnit(QStringLiteral("u-off")));
    int32_t& compat = CDBChild::ManualCommandsToAllUnits();
    const int32_t saved = compat;
    compat = 1;
    Select({plant.pP1});
    Command(34508);
    compat = saved;
    EXPECT_EQ(pumpUnit->Calls(), (std::vector<UnitCall>{{"one", {}, 0}}));
    EXPECT_EQ(fanUnit->Calls(), (std::vector<UnitCall>{{"one", {}, 0}}));
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->Calls().empty());
    // Both names in the one box.
    ASSERT_EQ(answerer->boxes.size(), 1u);
    EXPECT_EQ(
        Listed(answerer->boxes[0].text, g_strCommon.msgCommandSentToFmt, g_strCommon.MeasureAndSave_OneValue),
        (QStringList{"A", "Pump3"}));
}

TEST_F(DbManualMeasureTest, TheManualIntervalIsAskedInMinutesAndKept) {
    ScopedSetting minutes(g_UserGlobalSettings.ManCollTimeInt, 30);
    ScopedSetting largest(g_UserGlobalSettings.ManTimeInt_MaxMin, 60);
    Select({plant.pump});
    Command(34505);
    EXPECT_EQ(questions, QStringList{QString(g_strCommon.StartManColl)});
    EXPECT_TRUE(pumpUnit->Calls().empty());
    EXPECT_TRUE(answerer->boxes.empty());
    Command(34505, QStringLiteral("2"));
    EXPECT_EQ(pumpUnit->Calls(), (std::vector<UnitCall>{{"interval", {}, 120}}));
    EXPECT_EQ(g_UserGlobalSettings.ManCollTimeInt, 2);
}

TEST_F(DbManualMeasureTest, RefusingUnitsAreListedWithTheirReasons) {
    IOnlineUnit* opc = AddUnit(plant.db.get(), QStringLiteral("u-opc"), QStringLiteral("Opc"), 6);
    ASSERT_NE(opc, nullptr);
    plant.p2V->SetOnlineInstrumentGuid(QStringLiteral("u-opc"));
    pumpUnit->accepts = false;
    pumpUnit->reply = QStringLiteral("busy");
    fanUnit->reply = QStringLiteral("queued");
    Select({plant.pump, plant.fan});
    Command(34504);
    const QString title = g_strCommon.MeasureAndSave_OneValue;
    const QString unsupported = QStringLiteral("Opc: ") + g_strOnline.Unit_UnsupportedFunction;
    ASSERT_EQ(answerer->boxes.size(), 2u);
    EXPECT_EQ(answerer->boxes[0].text,
              FormatString(g_strCommon.msgCommandSentToFmt, title, QStringLiteral("Pump3: (queued)")));
    EXPECT_EQ(Listed(answerer->boxes[1].text, g_strCommon.msgErrSendinCommandToFmt, title),
              (QStringList{"A: busy", unsupported}));
    EXPECT_EQ(answerer->boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(answerer->boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer->boxes[1].caption, QString(g_strCommon.Title));
    // The stop of manual readings joins both lists with commas.
    fanUnit->accepts = false;
    Command(34506);
    ASSERT_EQ(answerer->boxes.size(), 1u);
    EXPECT_EQ(Listed(answerer->boxes[0].text, g_strCommon.msgErrSendinCommandToFmt, g_strCommon.Stop,
                     QStringLiteral(", ")),
              (QStringList{"A: busy", unsupported, "Pump3: queued"}));
}

TEST_F(DbManualMeasureTest, MeasureAndSaveAtAnIntervalArmsTheOneShotRefresh) {
    ScopedSetting largest(g_UserGlobalSettings.MaSTimeInt_MaxSec, 60);
    Select({plant.p1H});
    Command(34507, QStringLiteral("30"));
    EXPECT_EQ(questions, QStringList{QString(g_strCommon.StartAllDataColl)});
    EXPECT_EQ(pumpUnit->Calls(), (std::vector<UnitCall>{{"save interval", {}, 30}}));
    EXPECT_TRUE(child->IsRefreshTimerRunning());
    // One reading for display only ends the run's refresh without refreshing.
    const int before = child->graphUpdates;
    Command(34508);
    EXPECT_FALSE(child->IsRefreshTimerRunning());
    EXPECT_EQ(child->graphUpdates, before);
    // One reading saved leaves the timer and refreshes at once.
    Command(34507, QStringLiteral("1"));
    ASSERT_TRUE(child->IsRefreshTimerRunning());
    const QDateTime armed = QDateTime::currentDateTime();
    Command(34504);
    EXPECT_TRUE(child->IsRefreshTimerRunning());
    EXPECT_EQ(child->graphUpdates, before + 1);
    // The expiry refreshes once, a second after it was armed, and ends the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !child->IsRefreshTimerRunning(); }, 5000));
    EXPECT_GE(armed.msecsTo(QDateTime::currentDateTime()), 900);
    EXPECT_EQ(child->graphUpdates, before + 2);
    // The stop kills a running timer.
    Command(34507, QStringLiteral("30"));
    ASSERT_TRUE(child->IsRefreshTimerRunning());
    Command(34301);
    EXPECT_FALSE(child->IsRefreshTimerRunning());
    EXPECT_EQ(pumpUnit->Calls().back(), (UnitCall{"save stop", {}, 0}));
}

} // namespace
