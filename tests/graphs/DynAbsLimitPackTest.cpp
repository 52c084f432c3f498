// The limit pack dialog on a real spectrum cell, read back after reopening the file: editing
// the band's pack in place or giving a band its first pack, the fixed band and state boxes,
// a quantity change; and the limit value dialog with its question about 0.
#include "LimitEditorSupport.h"
#include "controls/DialogDriving.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "database/cloud/CloudUpload.h"
#include "graphs/dialogs/DynAbsLimitPack.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "model/cells/CellQueries.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeXml.h"
#include "support/ScopedFileSizeLimit.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

#include <set>

using namespace limittest;
using controlstest::ClickAnswering;
using controlstest::ClickButton;
using controlstest::RunDriven;
using modaltest::Item;

namespace {

const QString kBandA = QStringLiteral("band-a");
const QString kBandB = QStringLiteral("band-b");
// Ids of the buttons inside the dialogs, not to be confused with the results IDOK and IDCANCEL
// that the dialogs return.
constexpr int IDC_OK = 1459;
constexpr int IDC_CANCEL = 1460;

class LimitPackDialog : public LimitEditorTest {
protected:
    // Writes a cell with two bands. Band A has an enabled pack with the limits 2 and 4; n limits
    // part n + 1 states, here ok, warning and alert. The pack of band B has ignore set, so for the
    // dialog that band has no enabled pack. The detection type of the view, 2, differs from the 1
    // in pack A, so a test can tell which of the two a dialog took.
    void SetUp() override {
        LimitEditorTest::SetUp();
        g_UserGlobalSettings.UnitsSystem = 2; // both systems: mm/s and ips
        CDataCellSpecType* cell = AddSpectrumCell();
        ASSERT_NE(cell, nullptr);
        m_CellId = cell->GetId();
        std::vector<std::unique_ptr<BandXml>> bands;
        for (const auto& [guid, name] : {std::pair{kBandA, "1x"}, std::pair{kBandB, "2x"}}) {
            auto band = std::make_unique<BandXml>();
            band->guid = guid;
            band->name = QString::fromLatin1(name);
            bands.push_back(std::move(band));
        }
        cell->SetBands(bands);
        auto a = Pack({2, 4}, {ok, warning, alert});
        a->guid = QStringLiteral("pack-a");
        a->name = QStringLiteral("Alarm A");
        a->bandGuid = kBandA;
        a->unit = k220::UnitMmPerS;
        a->detectTp = 1;
        auto off = Pack({1}, {ok, danger});
        off->guid = QStringLiteral("pack-off");
        off->bandGuid = kBandB;
        off->ignore = 1;
        LimPackVect packs;
        // release() gives up ownership, so a and off are null from here on and must not be used
        // again.
        packs.limVect.Add(a.release());
        packs.limVect.Add(off.release());
        cell->SetLimitPacks(packs);
        cell->GetGraphView()->ViewUnit = k220::UnitMmPerS;
        cell->GetGraphView()->ViewDetectTp = 2;
        ASSERT_TRUE(cell->InsertIntoDb());
        Reopen();
    }
    // Closes and opens the file, so that cell becomes a new object read from it. The view settings
    // are made again on that object, because the tests expect to start from mm/s and detection
    // type 2.
    void Reopen() {
        m_Db->CloseDatabase();
        Open();
        cell = m_Db->FindCell(m_CellId);
        ASSERT_NE(cell, nullptr);
        cell->GetGraphView()->ViewUnit = k220::UnitMmPerS;
        cell->GetGraphView()->ViewDetectTp = 2;
    }
    // Reads the packs after a reopen, so they show what was stored and not what a dialog left in
    // memory. A pointer copied from cell before this call is no longer valid.
    std::vector<LimitsPackPtr> StoredPacks() {
        Reopen();
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacks(packs, true);
        return packs;
    }
    // Works the box by keyboard as a user would. A key press also emits the box's activated
    // signal, which setCurrentIndex does not.
    static void Key(QWidget* modal, int id, Qt::Key key) {
        auto* box = Item<QComboBox>(modal, id);
        box->setFocus();
        QTest::keyClick(box, key);
    }
    // Detection P-P and the value 6 added in the editor.
    static void ChangeDetectionAndAddSix(QWidget* modal, CDynAbsLimitPack& dialog) {
        // End picks the last detection, which is stored as 3. The answer for the value dialog has
        // to be prepared before the plus key, because that key brings the dialog up.
        Key(modal, 1471, Qt::Key_End);
        AnswerValueDialog(QStringLiteral("6"), modal);
        dialog.GetLimitEditor()->setFocus();
        QTest::keyClick(dialog.GetLimitEditor(), Qt::Key_Plus, Qt::KeypadModifier);
    }

    int32_t m_CellId = 0;
    CDataCell* cell = nullptr;
};

TEST_F(LimitPackDialog, TheBandsPackIsEditedAsACopyAndChangedInPlaceOnOk) {
    {
        // The inner scope ends the dialog before StoredPacks closes the database and replaces the
        // cell that the dialog was given.
        CDynAbsLimitPack dialog(kBandA, cell, &host);
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            ChangeDetectionAndAddSix(modal, dialog);
            // In the dialog's low editor the markers fit above the boxes, their texts inside.
            const QImage picture = controlstest::SaveArtefact(modal, QStringLiteral("DynAbsLimitPackValues"));
            CLimitsTool2* editor = dialog.GetLimitEditor();
            // The limits 2 and 4 and the added 6 have one marker each.
            ASSERT_EQ(editor->GetMarkers().size(), 3u);
            for (CPositionEdit* marker : editor->GetMarkers()) {
                EXPECT_GE(marker->y(), 0);
                // Marker positions are relative to the editor, while the picture shows the whole
                // dialog, so they are mapped first. A strip 10 pixels high at the top of the
                // marker must contain the text colour.
                const QRect text(editor->mapTo(modal, marker->pos()), QSize(marker->width(), 10));
                EXPECT_TRUE(AnyPixelNear(picture.convertToFormat(QImage::Format_RGB32), text,
                                         GetGuiDrawSet().clrText));
            }
            ClickButton(modal, IDC_CANCEL);
        });
        EXPECT_EQ(result, platform::ui::IDCANCEL);
    }
    // After Cancel the file still has the old detection and the limits 2 and 4: the dialog worked
    // on a copy.
    std::vector<LimitsPackPtr> packs = StoredPacks();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->detectTp, 1);
    EXPECT_EQ(GetPackLimits(*packs[0]), (std::vector<double>{2, 4}));

    {
        CDynAbsLimitPack dialog(kBandA, cell, &host);
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            ChangeDetectionAndAddSix(modal, dialog);
            ClickButton(modal, IDC_OK);
        });
        EXPECT_EQ(result, platform::ui::IDOK);
    }
    packs = StoredPacks();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->guid, QStringLiteral("pack-a"));
    EXPECT_EQ(packs[0]->name, QStringLiteral("Alarm A"));
    EXPECT_EQ(packs[0]->bandGuid, kBandA);
    EXPECT_EQ(packs[0]->detectTp, 3);
    EXPECT_TRUE(k220::UnitsEqual(packs[0]->unit, k220::UnitMmPerS));
    EXPECT_EQ(GetPackLimits(*packs[0]), (std::vector<double>{2, 4, 6}));
    // The value 6 splits the top zone. Below it stays alert, and the new zone above gets the next
    // state, danger, so three limits again have four states.
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), (std::vector<int32_t>{ok, warning, alert, danger}));
    EXPECT_EQ(packs[1]->guid, QStringLiteral("pack-off"));
    EXPECT_EQ(GetPackLimits(*packs[1]), (std::vector<double>{1}));
    // One pack-a in the stored column, as another reader sees the file.
    const QString column = graphtest::SqliteTool(
        m_Path, QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = %1;").arg(m_CellId));
    // Counts the guid in the raw column: a pack that was appended instead of replaced would show
    // up twice, even if reading the packs hid it.
    EXPECT_EQ(column.count(QStringLiteral("pack-a")), 1) << qPrintable(column);
}

// A store the database refuses ends nothing: the dialog stays open with the edit, the file
// keeps its pack, and OK with room again stores the edit once.
TEST_F(LimitPackDialog, ARefusedStoreKeepsTheDialogOpenAndTheFileUnchanged) {
    bool openAfterRefusal = false;
    {
        CDynAbsLimitPack dialog(kBandA, cell, &host);
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            ChangeDetectionAndAddSix(modal, dialog);
            {
                // The limit on the file size lasts for this inner block. It is lifted before the
                // second OK, which can then store the same edit.
                testsupport::ScopedFileSizeLimit full(1024);
                ClickAnswering(modal, IDC_OK, QMessageBox::Ok);
            }
            // Has to be read before the next click, which closes the dialog.
            openAfterRefusal = modal->isVisible();
            ClickButton(modal, IDC_OK);
        });
        EXPECT_EQ(result, platform::ui::IDOK);
    }
    EXPECT_TRUE(openAfterRefusal);
    const std::vector<LimitsPackPtr> packs = StoredPacks();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->guid, QStringLiteral("pack-a"));
    EXPECT_EQ(GetPackLimits(*packs[0]), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(packs[1]->guid, QStringLiteral("pack-off"));
}

TEST_F(LimitPackDialog, ABandWithoutAnEnabledPackGetsOneDefaultPack) {
    // Set after Reopen, which puts the view back to mm/s. The new pack should take its unit from
    // the view, and ips differs from the unit of pack A.
    cell->GetGraphView()->ViewUnit = k220::UnitIps; // the second velocity unit
    const uint64_t before = GetUtcFileTimeNow();
    CDynAbsLimitPack dialog(kBandB, cell, &host);
    QString caption, name, band, unit, quantity, detect, stateLabel;
    // These start with values other than the expected ones, so the checks fail if the driving code
    // does not run.
    bool bandEnabled = true, stateEnabled = true, stateLabelEnabled = true;
    int stateCount = -1;
    std::vector<int> zones;
    size_t markers = 99;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        controlstest::SaveArtefact(modal, QStringLiteral("DynAbsLimitPack"));
        caption = modal->windowTitle();
        // Copied while the dialog is open, because GetPack() returns null once OK has handed the
        // pack over.
        name = dialog.GetPack()->name;
        band = Item<QComboBox>(modal, 1478)->currentText();
        bandEnabled = Item<QComboBox>(modal, 1478)->isEnabled();
        stateEnabled = Item<QComboBox>(modal, 1428)->isEnabled();
        stateCount = Item<QComboBox>(modal, 1428)->count();
        stateLabel = Item<QLabel>(modal, 1476)->text();
        stateLabelEnabled = Item<QLabel>(modal, 1476)->isEnabled();
        quantity = Item<QComboBox>(modal, 1479)->currentText();
        unit = Item<QComboBox>(modal, 1463)->currentText();
        detect = Item<QComboBox>(modal, 1471)->currentText();
        zones = States(*dialog.GetLimitEditor());
        markers = dialog.GetLimitEditor()->GetMarkers().size();
        ClickButton(modal, IDC_OK);
    });
    const uint64_t after = GetUtcFileTimeNow();
    EXPECT_EQ(result, platform::ui::IDOK);
    EXPECT_EQ(dialog.GetPack(), nullptr);
    EXPECT_EQ(caption, QStringLiteral("Pack of Limits"));
    EXPECT_EQ(stateLabel, QStringLiteral("State:"));
    std::set<QString> names;
    // The default name contains the time in milliseconds at which the dialog made it, which is not
    // known exactly. File time counts steps of 100 ns, 10000 to a millisecond: the start is
    // rounded down to a whole millisecond, and each one up to the end gives a permitted name. A
    // start ending in 123456 is rounded to 120000, then come 130000, 140000 and so on.
    for (uint64_t t = before - before % 10000; t <= after; t += 10000)
        names.insert(QStringLiteral("Default ") + FormatFileTimeMs(t));
    EXPECT_TRUE(names.count(name)) << qPrintable(name);
    EXPECT_EQ(band, QStringLiteral("2x"));
    EXPECT_FALSE(bandEnabled);
    EXPECT_FALSE(stateEnabled);
    EXPECT_FALSE(stateLabelEnabled);
    EXPECT_EQ(stateCount, 0);
    EXPECT_EQ(quantity, g_strCommon.Vel);
    EXPECT_EQ(unit, UnitToText(k220::UnitIps));
    EXPECT_EQ(detect, QStringLiteral("0-P"));
    // A pack without limits is a single zone, ok, and has no marker.
    EXPECT_EQ(zones, (std::vector<int>{ok}));
    EXPECT_EQ(markers, 0u);

    const std::vector<LimitsPackPtr> packs = StoredPacks();
    // The new pack comes last, as the third. The ignored pack of band B stays in the list and is
    // not reused.
    ASSERT_EQ(packs.size(), 3u);
    const LimitsPack& added = *packs[2];
    EXPECT_EQ(added.name, name);
    EXPECT_FALSE(added.guid.isEmpty());
    EXPECT_EQ(added.bandGuid, kBandB);
    EXPECT_TRUE(k220::UnitsEqual(added.unit, k220::UnitIps));
    EXPECT_EQ(added.detectTp, 2);
    EXPECT_TRUE(GetPackLimits(added).empty());
    EXPECT_EQ(GetPackAlarmIds(added), (std::vector<int32_t>{ok}));
    EXPECT_EQ(packs[0]->guid, QStringLiteral("pack-a"));
}

TEST_F(LimitPackDialog, AnotherQuantityRefillsTheUnitsAndChangesThePackOnlyOnOk) {
    std::vector<k220::PhysicalUnit> accelerations;
    // Lists the units straight from the unit table, so the box is compared with the same source,
    // order included.
    ListUnitsOfQuantity(4, accelerations);
    ASSERT_GE(accelerations.size(), 2u);
    QStringList expected;
    for (const k220::PhysicalUnit& u : accelerations)
        expected << UnitToText(u);

    CDynAbsLimitPack dialog(kBandA, cell, &host);
    QStringList shown;
    int index = -1;
    bool unitKept = false;
    RunDriven(dialog, [&](QWidget* modal) {
        // One step up in the quantity box leads from velocity to acceleration, and the unit box is
        // refilled with the first entry selected.
        Key(modal, 1479, Qt::Key_Up);
        auto* units = Item<QComboBox>(modal, 1463);
        for (int i = 0; i < units->count(); ++i)
            shown << units->itemText(i);
        index = units->currentIndex();
        // While the dialog is open, the pack still has its old unit although the box shows
        // another; OK carries the choice over.
        unitKept = k220::UnitsEqual(dialog.GetPack()->unit, k220::UnitMmPerS);
        ClickButton(modal, IDC_OK);
    });
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(unitKept);
    const std::vector<LimitsPackPtr> packs = StoredPacks();
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_TRUE(k220::UnitsEqual(packs[0]->unit, accelerations[0]));
}

TEST_F(LimitPackDialog, ALimitValueOfZeroIsConfirmedFirst) {
    g_UserGlobalSettings.ValPrec = 3;
    CEditLimitValDlg dialog(m_Db.get(), 3.5, warning, alert, QStringLiteral("mm/s"),
                            QStringLiteral("Add Limit Value"), &host);
    QString caption, label, shownValue, okText, cancelText, keptText;
    int below = 0, above = 0;
    bool openAfterNo = false;
    modaltest::BoxSeen no, yes;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        controlstest::SaveArtefact(modal, QStringLiteral("EditLimitValDlg"));
        caption = modal->windowTitle();
        label = Item<QLabel>(modal, 1659)->text();
        shownValue = Item<QLineEdit>(modal, 1658)->text();
        okText = Item<QPushButton>(modal, IDC_OK)->text();
        cancelText = Item<QPushButton>(modal, IDC_CANCEL)->text();
        Item<CColorCombo_v2>(modal, 1656)->GetSelectedId(below);
        Item<CColorCombo_v2>(modal, 1657)->GetSelectedId(above);
        controlstest::TypeInto(modal, 1658, QStringLiteral("0"));
        // Answering No returns to the dialog with the typed 0 still in the field.
        no = ClickAnswering(modal, IDC_OK, QMessageBox::No);
        openAfterNo = modal->isVisible();
        keptText = Item<QLineEdit>(modal, 1658)->text();
        // One step down changes the upper state from alert to danger. This shows that the dialog
        // can still be edited after the refusal and that GetResult returns the later choice.
        Key(modal, 1657, Qt::Key_Down);
        yes = ClickAnswering(modal, IDC_OK, QMessageBox::Yes);
    });
    EXPECT_EQ(caption, QStringLiteral("Add Limit Value"));
    EXPECT_EQ(label, QStringLiteral("mm/s"));
    EXPECT_EQ(shownValue, QStringLiteral("3.5"));
    EXPECT_EQ(okText, QStringLiteral("OK"));
    EXPECT_EQ(cancelText, QStringLiteral("Cancel"));
    // These are the states first shown. They must be checked before GetResult below writes into
    // the same two variables.
    EXPECT_EQ(below, warning);
    EXPECT_EQ(above, alert);
    EXPECT_TRUE(no.shown);
    EXPECT_EQ(no.text,
              QStringLiteral("Do you really want to insert a limit value 0.0?\n\nIf you did not enter "
                             "this number, make sure you use the correct decimal separator."));
    EXPECT_EQ(no.caption, QStringLiteral("Question"));
    EXPECT_EQ(no.icon, QMessageBox::Question);
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(keptText, QStringLiteral("0"));
    EXPECT_TRUE(yes.shown);
    EXPECT_EQ(result, platform::ui::IDOK);
    double value = -1;
    dialog.GetResult(value, below, above);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(below, warning);
    EXPECT_EQ(above, danger);
}

TEST_F(LimitPackDialog, ALimitValueWithoutDatabaseKeepsItsStates) {
    // Without a database there are no states to choose from, so the state boxes are missing, and
    // the given 7 and 8 have to come back from GetResult as they are.
    CEditLimitValDlg dialog(nullptr, 1, 7, 8, QStringLiteral("g"), QStringLiteral("Edit"), &host);
    modaltest::BoxSeen seen;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(Item<CColorCombo_v2>(modal, 1656), nullptr);
        // The number at the start counts and the rest is dropped, which gives 2.5. As this is not
        // 0, no question appears.
        controlstest::TypeInto(modal, 1658, QStringLiteral("2.5abc"));
        seen = ClickAnswering(modal, IDC_OK);
    });
    EXPECT_EQ(result, platform::ui::IDOK);
    EXPECT_FALSE(seen.shown);
    double value = 0;
    int below = 0, above = 0;
    dialog.GetResult(value, below, above);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(below, 7);
    EXPECT_EQ(above, 8);
}

} // namespace
