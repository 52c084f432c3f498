#pragma once

// What the data page's tests share: the real data page inside the real dialog (the other
// pages recording), the recording progress runner, stored values and records made in the
// test's file, the value editor answered through its controls, and the list read as text.
#include "CellDlgTestSupport.h"
#include "CellSaveTestSupport.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "dialogs/EditValueDlg.h"
#include "dialogs/cell/CellEditData.h"
#include "model/cells/DataCellBranches.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cfloat>

namespace celldata_test {

using celldlg_test::kDataTime;

// Program time `s` seconds after the fixture's data time.
inline double At(double s) {
    return kDataTime + s * 1000.0;
}

// A single value (type 1) at the time with the main value; speed in Hz or none.
inline MeasValue Value(double ms, double main, double speedHz = DBL_MAX, int instrument = 0) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    v.time = MsToFileTime(ms);
    SetMeasValueMain(v, main);
    v.speed = speedHz;
    SetMeasValueInstrType(v, instrument);
    return v;
}

// The page, open in its dialog.
struct OpenPage {
    std::unique_ptr<CDataCellDlg> dlg;
    CellEditData* page = nullptr;
};

class EditDataFixture : public celldlg_test::CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        RegisterCellDlgPages();
        g_FixedGdiSet.Init();
        pages = std::make_unique<celldlg_test::RecordingPages>(
            log, std::set<CellPageKind>{CellPageKind::EditData});
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.DispDataInMultiEdit = 1;
    }
    void TearDown() override {
        SetRecordAnalysisHandler(nullptr);
        pages.reset();
        CellDlgFixture::TearDown();
    }

    // The values stored into the static cell.
    void StoreValues(CDataCell* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(cell->AppendStaticValues(values));
    }
    // A plain record of `lines` lines at the time; its id.
    int32_t StoreRecord(CDataCell* cell, double ms, double speedHz, float dcA = 0, float dcB = 0,
                        int32_t instrument = 3) {
        auto* dyn = cell->AsDynamic();
        EXPECT_TRUE(dyn);
        DynRecordHeader hdr{};
        hdr.Time = MsToFileTime(ms);
        hdr.ItemCount = 4;
        hdr.DataStep = 2.5;
        hdr.Zoom = 10.0f;
        hdr.Speed = speedHz;
        hdr.DC_A = dcA;
        hdr.DC_B = dcB;
        hdr.Instrument = instrument;
        hdr.Avg = 8;
        hdr.FFTWindow = 2;
        hdr.Flags[2] = 5;
        hdr.MaxSeverityId = 2;
        int32_t id = 0;
        if (cell->IsOrbit()) {
            OrbitSample s[4] = {};
            EXPECT_TRUE(dyn->StoreOrbitRecord(id, hdr, s));
            if (id <= 0)
                id = LastRecordId(dyn);
        } else {
            DynSample s[4] = {{1.f, 0}, {2.f, 0}, {3.f, 0}, {4.f, 0}};
            EXPECT_TRUE(dyn->StoreDynRecord(id, hdr, s));
        }
        // The store sets its own DC values, flags and severity: these are the test's.
        EXPECT_TRUE(dyn->UpdateDynRecordInfo(id, speedHz, dcA, dcB, instrument, hdr.Flags));
        EXPECT_TRUE(dyn->SetDynRecordMaxSeverity(id, 2));
        return id;
    }
    static int32_t LastRecordId(CDataCellDynamic* dyn) {
        int id = 0;
        dyn->GetLastRecordId(id);
        return id;
    }
    // A signal recording at the time.
    void StoreRecording(CDataCell* cell, double ms, int32_t instrument = 7) {
        testsupport::TempFolder folder;
        ASSERT_TRUE(testsupport::WriteBytes(folder.file(QStringLiteral("data")), "abc"));
        ASSERT_TRUE(testsupport::WriteBytes(folder.file(QStringLiteral("header")), "Habc"));
        RecordingRec rec;
        rec.Id = 0;
        rec.Time = MsToSqlTimestamp(ms);
        rec.Instrument = instrument;
        ASSERT_TRUE(cell->GetDb()->SaveRecordAndMark(cell, rec, folder.path(), nullptr, 0, 0));
    }

    // The dialog over the cells with the data page's tab opened once.
    OpenPage Open(const std::vector<CDataCell*>& cells) {
        OpenPage out;
        out.dlg = Show(cells);
        out.page = dynamic_cast<CellEditData*>(out.dlg->GetPage(CellPageKind::EditData));
        EXPECT_TRUE(out.page);
        if (out.page)
            out.dlg->GetTabs()->SelectPageByTitle(g_strCommon.Data);
        QApplication::processEvents();
        return out;
    }
    // OK on the dialog: the save thread runs under the recording runner.
    void PressDialogOk(CDataCellDlg& dlg) {
        QTest::mouseClick(Item<QPushButton>(dlg, platform::ui::IDOK), Qt::LeftButton);
        QApplication::processEvents();
    }

    // The stored values of the cell read after reopening the file.
    std::vector<MeasValue> StoredAfterReopen(int32_t cellId) {
        Reopen();
        std::vector<MeasValue> values;
        auto* source = dynamic_cast<IReportStaticDataIf*>(Db()->FindCell(cellId));
        EXPECT_TRUE(source && source->GetStaticValues(values, 0));
        return values;
    }

    static QStringList Headers(const CellEditData& page) {
        QStringList out;
        for (const StoredValueColumn& c : page.columns)
            out << c.title;
        return out;
    }
    // The texts of the column with the title, top to bottom, as the list shows them.
    static QStringList Column(const CellEditData& page, const QString& title) {
        QStringList out;
        const QStringList heads = Headers(page);
        const int c = int(heads.indexOf(title));
        for (int r = 0; r < page.GetModel()->rowCount(); ++r)
            out << page.GetModel()->index(r, c).data().toString();
        return out;
    }
    // Only these rows selected, as the user's clicks leave them.
    static void Select(CellEditData& page, const std::vector<int>& rows) {
        QAbstractItemView* list = page.GetList();
        list->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(page.GetModel()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    static QPushButton* Button(CellEditData& page, int id) { return modaltest::Item<QPushButton>(&page, id); }
    static void Click(CellEditData& page, int id) {
        QTest::mouseClick(Button(page, id), Qt::LeftButton);
        QApplication::processEvents();
    }
    // A click on the header's section of the column index.
    static void ClickHeader(CellEditData& page, int index) {
        QHeaderView* head = page.GetList()->header();
        const int x = head->sectionViewportPosition(index) + head->sectionSize(index) / 2;
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(x, head->height() / 2));
        QApplication::processEvents();
    }

    // Answers the next value editor: `fill` gets it with its controls made, then OK or Cancel.
    static void AnswerEditor(std::function<void(EditValueDlg&)> fill, bool ok = true,
                             QString* caption = nullptr) {
        modaltest::WhenModal([fill, ok, caption](QWidget* modal) {
            auto* editor = dynamic_cast<EditValueDlg*>(modal);
            ASSERT_TRUE(editor);
            if (caption)
                *caption = editor->windowTitle();
            if (fill)
                fill(*editor);
            if (ok)
                modaltest::PressOk(editor);
            else
                editor->reject();
        });
    }
    // The editor's value box `index` (counted over the items) takes the text.
    static void TypeInto(EditValueDlg& editor, int index, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(editor.Items()[size_t(index)]->GetEditor());
        ASSERT_TRUE(edit);
        edit->setText(text);
    }
    // The editor's speed item (its last) set to the check state and text.
    static void SetSpeedItem(EditValueDlg& editor, int checkState, const QString& text) {
        CEItem& item = *editor.Items().back();
        auto* box = dynamic_cast<CCheckBox*>(item.m_pLabelCtrl.data());
        ASSERT_TRUE(box);
        box->SetCheck(checkState);
        item.GetEditor()->setEnabled(checkState == platform::ui::BST_CHECKED);
        qobject_cast<QLineEdit*>(item.GetEditor())->setText(text);
    }

    std::unique_ptr<celldlg_test::RecordingPages> pages;
    cellsave_test::PumpingRunner runner;
};

} // namespace celldata_test
