// The order-analysis limits page inside the real data cell dialog on a stored order cell: the
// default packs, switching orders on, the amplitude in the chosen detection type (kept in RMS),
// the refused amplitude while the type changes, and what OK stores (read back after
// reopening).
#include "dialogs/cell/CellOrdALimits.h"
#include "CellPageTestSupport.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCell.h"
#include "tests/support/LabelsWhole.h"

#include <QComboBox>
#include <QTreeWidget>

#include <cmath>

namespace {

using namespace cellpage_test;

// Drives the real limits page through its widgets and checks three places: the page's packs in
// memory, the save line in the program log, and the packs read back from the file. OrderCell
// writes a cell with chosen packs, ShowOn opens the dialog on it, and SelectRow, PickType and the
// edits act as the user. StoredPacks then reopens the database, so a dialog has to be destroyed
// before it is called, and cells are found again by id. The tests share the global settings, which
// the base fixture restores, and the first severity level's id.
class CellOrdALimitsPage : public CellPageFixture {
protected:
    CellOrdALimitsPage() : CellPageFixture({CellPageKind::OrdALimits}) {}
    // The base SetUp runs first because it saves the global settings: the detection type set after
    // it is then undone by TearDown. It is also what makes the database ready for reading the
    // severity levels. Type 1 is RMS, so by default shown and stored amplitudes agree.
    void SetUp() override {
        CellPageFixture::SetUp();
        RegisterCellDlgPage(CellPageKind::OrdALimits, CreateCellOrdALimitsPage);
        g_UserGlobalSettings.DetectType_Vel = 1;
        const std::vector<SeverityRec> levels = Db()->GetSeverityLevels();
        ASSERT_FALSE(levels.empty());
        firstLevel = levels.front().Id;
    }
    // A stored order cell in mm/s with the order setting and packs (orders with amplitude,
    // phase and limit values).
    struct PackSpec {
        double order, amplitude, phase;
        std::vector<double> limits;
        // 4 marks an order that is switched on. The first test shows the difference: the checked
        // order is stored with 4, the others with 1.
        int32_t type = 4;
    };
    // Builds one pack for each spec, sets the list on the cell and only then inserts the cell, so
    // the packs go into the file with it. Without specs the cell has no packs and the page must
    // supply its defaults. The limits are always built in mm/s; the test that passes other units
    // gives no specs.
    CDataCell* OrderCell(int32_t setting, const std::vector<PackSpec>& specs = {},
                         const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        CDataCell* cell = AddCell(P2(), 13, QStringLiteral("O"));
        cell->SetUnit(unit);
        cell->SetOrderSetting(setting);
        LimPackVect list;
        for (const PackSpec& spec : specs) {
            std::unique_ptr<LimitsPack> pack;
            // Limits divide the scale into one more range than there are limits, and each range
            // needs a level: {1.0, 2.0} takes three ids, an empty list one.
            std::vector<int32_t> ids(spec.limits.size() + 1, firstLevel);
            EXPECT_TRUE(BuildLimitsPack(pack, FormatValueText(spec.order, 10), {}, {}, k220::UnitMmPerS, 1,
                                        spec.limits, ids, 0));
            pack->type = spec.type;
            pack->ord_o = spec.order;
            pack->ord_a = spec.amplitude;
            pack->ord_p = spec.phase;
            // release() ends the unique_ptr's ownership, so the pack is not deleted at the end of
            // the loop pass while the list still points to it.
            list.limVect.Add(pack.release());
        }
        cell->SetLimitPacks(list);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    static CellOrdALimits* Page(CDataCellDlg& dlg) {
        return dynamic_cast<CellOrdALimits*>(dlg.GetPage(CellPageKind::OrdALimits));
    }
    // One text per visible row, with the check box of column 0 as a prefix to the order in column
    // 1: a checked order 2 reads "x 2", an unchecked one "- 2".
    static QStringList Rows(CellOrdALimits* page) {
        QStringList rows;
        for (int i = 0; i < page->GetList()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = page->GetList()->topLevelItem(i);
            rows << (item->checkState(0) == Qt::Checked ? "x " : "- ") + item->text(1);
        }
        return rows;
    }
    // Changing the current row also makes the page commit the edits of the row being left, which
    // several tests rely on.
    static void SelectRow(CellOrdALimits* page, int row) {
        page->GetList()->setCurrentItem(page->GetList()->topLevelItem(row));
        QApplication::processEvents();
    }
    static QLineEdit* Amplitude(CellOrdALimits* page) {
        return modaltest::Item<QLineEdit>(page, CellOrdALimits::IDC_AMPLITUDE);
    }
    static QComboBox* DetectBox(CellOrdALimits* page) {
        return modaltest::Item<QComboBox>(page, CellOrdALimits::IDC_DETECT);
    }
    // The user picks the detection type in the box.
    static void PickType(CellOrdALimits* page, int type) {
        QComboBox* box = DetectBox(page);
        box->setCurrentIndex(type - 1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand. Types count from 1 and indexes from 0: type 3 is index 2.
        emit box->activated(type - 1);
        QApplication::processEvents();
    }
    // The editor's limit values as they are shown.
    static std::vector<double> EditorValues(CellOrdALimits* page) {
        LimitsPack pack;
        // Saving into a scratch pack reads the editor without committing anything to the page's
        // own packs.
        page->GetLimitEditor()->SaveToPack(&pack);
        return GetPackLimits(pack);
    }
    // Reads from the reopened file, not from the tree the dialog worked on. A cell that is not
    // found gives an empty vector, just like a cell without packs.
    std::vector<LimitsPackPtr> StoredPacks(int32_t id) {
        Reopen();
        std::vector<LimitsPackPtr> packs;
        if (CDataCell* cell = Db()->FindCell(id))
            cell->GetLimitPacks(packs, true);
        return packs;
    }

    int32_t firstLevel = 0;
};

TEST_F(CellOrdALimitsPage, ANewCellGetsElevenOrdersAndStoresThemOnlyWhenOneIsSwitchedOn) {
    CDataCell* cell = OrderCell(2);
    const int32_t id = cell->GetId();
    {
        auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
        CellOrdALimits* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetPacks().size(), 11u);
        EXPECT_EQ(page->GetPacks().front()->ord_o, 0.5);
        EXPECT_EQ(page->GetPacks().front()->name, "0.5");
        EXPECT_EQ(GetPackAlarmIds(*page->GetPacks().front()), std::vector<int32_t>({firstLevel}));
        // The list shows fewer orders than there are packs: 0.5 is the first pack but has no row.
        // Row indexes and pack indexes therefore differ here, and row 1 is order 2.
        EXPECT_EQ(Rows(page), QStringList({"- 1", "- 2", "- 3", "- 4", "- 5"}));
        EXPECT_FALSE(Amplitude(page)->isEnabled()); // no row selected
        EXPECT_FALSE(page->GetLimitEditor()->isEnabled());
        PressOk(*dlg);
        EXPECT_EQ(SaveLine("m_ordALim"), "m_ordALim (0)");
    }
    EXPECT_TRUE(StoredPacks(id).empty());

    cell = Db()->FindCell(id);
    // SaveLine returns the first matching line, so the "(0)" of the first OK would hide the result
    // of the second one.
    ClearProgramLog();
    auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    page->GetList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    SelectRow(page, 1);
    SaveScreen(dlg.get(), QStringLiteral("cell-orda-limits"));
    PressOk(*dlg);
    EXPECT_EQ(SaveLine("m_ordALim"), "m_ordALim (1)");
    // The dialog works on cells of the tree that reopening replaces, so it has to go first.
    dlg.reset();
    const auto packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 11u);
    // Switching on a single order stores all eleven packs; only the type tells the enabled one
    // from the rest.
    for (const LimitsPackPtr& pack : packs)
        EXPECT_EQ(pack->type, pack->ord_o == 2 ? 4 : 1) << pack->ord_o;
}

// The page's labels show their whole texts, the amplitude's with the unit of each kind of cell.
TEST_F(CellOrdALimitsPage, TheLabelsShowTheirWholeTextsInEveryAmplitudeUnit) {
    const k220::PhysicalUnit units[] = {k220::UnitMmPerS, k220::UnitIps,        k220::UnitG,
                                        k220::UnitMPerS2, k220::UnitMicrometre, k220::UnitMil};
    for (const k220::PhysicalUnit& unit : units) {
        const QString amplitude = QStringLiteral("Amplitude [%1]").arg(UnitToText(unit));
        SCOPED_TRACE(amplitude.toStdString());
        auto dlg = ShowOn({OrderCell(2, {}, unit)}, CellPageKind::OrdALimits);
        CellOrdALimits* page = Page(*dlg);
        ASSERT_NE(page, nullptr);
        // The unit and its prefix are combined into the name so that the pictures of the passes do
        // not overwrite each other.
        SaveScreen(dlg.get(), QStringLiteral("cell-orda-labels-%1").arg(unit.unit * 100 + unit.prefix));
        labeltest::ExpectLabelsWhole(page, {QStringLiteral("Order"), amplitude, QStringLiteral("Phase"),
                                            QStringLiteral("Detect Type"), QStringLiteral("Distance")});
        labeltest::ExpectNoOverlap(page);
    }
}

// The orders list's headings show their whole texts.
TEST_F(CellOrdALimitsPage, TheOrdersListShowsItsHeadingsWhole) {
    auto dlg = ShowOn({OrderCell(2)}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    SaveScreen(dlg.get(), QStringLiteral("cell-orda-headings"));
    labeltest::ExpectHeadingsWhole(page->GetList()->header(),
                                   {QStringLiteral("Enabled"), QStringLiteral("Order")});
}

TEST_F(CellOrdALimitsPage, TheAmplitudeIsShownInTheDetectTypeAndStoredInRms) {
    g_UserGlobalSettings.DetectType_Vel = 2; // 0-P for velocity
    CDataCell* cell = OrderCell(3, {{1, 1.0, 0, {}}, {2, 1.0, 0, {}}});
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(DetectBox(page)->currentText(), GetDetectionText(2));
    SelectRow(page, 0);
    Amplitude(page)->setText(QStringLiteral("2.0"));
    SelectRow(page, 1); // commits row 0
    EXPECT_NEAR(page->GetPacks()[0]->ord_a, 2.0 / std::sqrt(2.0), 1e-15);
    SelectRow(page, 0);
    PickType(page, 3);
    EXPECT_EQ(Amplitude(page)->text(), FormatValueText(4.0, g_UserGlobalSettings.ValPrec));
    PressOk(*dlg);
    EXPECT_EQ(SaveLine("m_ordALim"), "m_ordALim (1)");
    dlg.reset();
    const auto packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_NEAR(packs[0]->ord_a, 1.41421356, 1e-8);
    EXPECT_EQ(packs[1]->ord_a, 1.0);
}

TEST_F(CellOrdALimitsPage, ChangingTheTypeScalesTheAmplitudeAndEveryLimitValue) {
    CDataCell* cell = OrderCell(3, {{1, 1.5, 10, {1.0, 2.0}}});
    auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    SelectRow(page, 0);
    EXPECT_EQ(EditorValues(page), std::vector<double>({1.0, 2.0}));
    PickType(page, 3);
    // 2 * sqrt(2), the factor from RMS to type 3. The RMS amplitude 1.5 is therefore shown as
    // about 4.243.
    const double k = 2.8284271247461903;
    EXPECT_EQ(page->GetDetectType(), 3);
    EXPECT_EQ(Amplitude(page)->text(), FormatValueText(1.5 * k, g_UserGlobalSettings.ValPrec));
    // The editor shows its values as texts of the program's precision.
    const auto shownText = [](double v) {
        return TextToDouble(FormatValueText(v, g_UserGlobalSettings.ValPrec));
    };
    EXPECT_EQ(EditorValues(page), std::vector<double>({shownText(1.0 * k), shownText(2.0 * k)}));
    // Committing takes them back to RMS exactly: the editor's rounded texts do not drift the
    // stored values. A changed value is converted.
    page->ApplyEdits();
    EXPECT_EQ(GetPackLimits(*page->GetPacks()[0]), std::vector<double>({1.0, 2.0}));
    EXPECT_DOUBLE_EQ(page->GetPacks()[0]->ord_a, 1.5);
    PickType(page, 1);
    EXPECT_EQ(EditorValues(page), std::vector<double>({1.0, 2.0}));
    PickType(page, 3);
    // Changes one limit as an edit in the editor would: its values are taken out, the second set
    // to 8.0, and all loaded back. On commit only that one is converted, to 8.0 / k = about 2.828
    // RMS, while the first stays exactly 1.0.
    LimitsPack edited;
    page->GetLimitEditor()->SaveToPack(&edited);
    edited.limits.GetAt(1)->dVal = 8.0;
    page->GetLimitEditor()->LoadFromPack(&edited);
    page->ApplyEdits();
    const std::vector<double> committed = GetPackLimits(*page->GetPacks()[0]);
    ASSERT_EQ(committed.size(), 2u);
    EXPECT_EQ(committed[0], 1.0);
    EXPECT_DOUBLE_EQ(committed[1], 8.0 / k);
}

TEST_F(CellOrdALimitsPage, AnUntouchedAmplitudeKeepsItsExactValueAndAPhaseEditIsStored) {
    // One third has no finite decimal text, so reading the shown text back into the pack would
    // change the value. Exact comparison after leaving the row, after OK and after reopening
    // detects that.
    const double third = 1.0 / 3.0;
    CDataCell* cell = OrderCell(3, {{1, third, 0, {}}, {2, 1.0, 0, {}}});
    const int32_t id = cell->GetId();
    {
        auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
        CellOrdALimits* page = Page(*dlg);
        SelectRow(page, 0);
        EXPECT_EQ(Amplitude(page)->text(), FormatValueText(third, g_UserGlobalSettings.ValPrec));
        SelectRow(page, 1);
        EXPECT_EQ(page->GetPacks()[0]->ord_a, third);
        PressOk(*dlg);
        EXPECT_EQ(SaveLine("m_ordALim"), "m_ordALim (0)");
    }
    EXPECT_EQ(StoredPacks(id)[0]->ord_a, third);

    ClearProgramLog();
    auto dlg = ShowOn({Db()->FindCell(id)}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    SelectRow(page, 1);
    modaltest::Item<QLineEdit>(page, CellOrdALimits::IDC_PHASE)->setText(QStringLiteral("30"));
    // The row is not left after typing the phase, so OK itself has to commit the edits of the
    // current row.
    PressOk(*dlg);
    EXPECT_EQ(SaveLine("m_ordALim"), "m_ordALim (1)");
    dlg.reset();
    const auto packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[1]->ord_p, 30.0);
    EXPECT_EQ(packs[0]->ord_a, third);
}

TEST_F(CellOrdALimitsPage, ARefusedAmplitudeDuringATypeChangeKeepsTheOldType) {
    CDataCell* cell = OrderCell(3, {{1, 1.5, 0, {2.0}}});
    const int32_t id = cell->GetId();
    auto dlg = ShowOn({cell}, CellPageKind::OrdALimits);
    CellOrdALimits* page = Page(*dlg);
    ASSERT_NE(page, nullptr);
    SelectRow(page, 0);
    Amplitude(page)->setText(QStringLiteral("abc"));
    modaltest::BoxSeen seen;
    // The answer has to be arranged before the type is picked, because the message box is modal
    // and PickType does not return until it is closed.
    modaltest::AnswerNextBox(seen, dlg.get());
    PickType(page, 3);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "Invalid value 'abc' in 'Ampl.'.");
    EXPECT_EQ(seen.caption, "Error");
    // The refusal undoes the whole change: box and page are back at type 1, and the limit still
    // reads 2.0, not the 5.657 of type 3.
    EXPECT_EQ(DetectBox(page)->currentText(), GetDetectionText(1));
    EXPECT_EQ(page->GetDetectType(), 1);
    EXPECT_EQ(EditorValues(page), std::vector<double>({2.0}));
    // Typed again, the amplitude goes to the pack in RMS as shown.
    Amplitude(page)->setText(QStringLiteral("3"));
    PressOk(*dlg);
    dlg.reset();
    const auto packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->ord_a, 3.0);
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>({2.0}));
}

} // namespace
