#pragma once

// What the bands and spectrum limits pages' tests share: spectrum cells with own bands and
// limit packs under a point whose branches carry bands, the two real pages inside the real
// dialog (the other pages recording), and the save run through the recording progress runner.
#include "CellSaveTestSupport.h"
#include "controls/ComboPropertyItems.h"
#include "controls/PropertyItems.h"
#include "core/NumericUtils.h"
#include "dialogs/cell/CellBands.h"
#include "dialogs/cell/CellSpecAbsLimits.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"
#include "support/QStringPrinter.h"
#include "tests/controls/PropertyGridTestSupport.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace cellbands_test {

using namespace celldlg_test;
using namespace cellsave_test;

// The grid's columns.
enum Col { ColUsed, ColName, ColMin, ColMax, ColDetect, ColUnit, ColInherited };

struct BandSpec {
    const char* name;
    double min = 100;
    double max = 200;
    int32_t detectTp = 1;
    int32_t unit = 1;
    int32_t ignore = 0;
};

inline std::unique_ptr<BandXml> MakeBand(const BandSpec& spec) {
    auto band = std::make_unique<BandXml>();
    band->guid = CreateGuidString();
    band->name = QString::fromUtf8(spec.name);
    band->min = spec.min;
    band->max = spec.max;
    band->detectTp = spec.detectTp;
    band->unit = spec.unit;
    band->ignore = spec.ignore;
    return band;
}

inline std::vector<std::unique_ptr<BandXml>> MakeBands(const std::vector<BandSpec>& specs) {
    std::vector<std::unique_ptr<BandXml>> bands;
    for (const BandSpec& spec : specs)
        bands.push_back(MakeBand(spec));
    return bands;
}

// A pack of the band with the values, a state per zone (the first severity level's id).
inline std::unique_ptr<LimitsPack> MakePack(const QString& name, const QString& bandGuid,
                                            const k220::PhysicalUnit& unit, const std::vector<double>& values,
                                            int32_t stateId, int32_t ignore = 0) {
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = CreateGuidString();
    pack->name = name;
    pack->bandGuid = bandGuid;
    pack->unit = unit;
    pack->detectTp = 1;
    pack->ignore = ignore;
    for (double v : values)
        pack->limits.Add(new SDS_DOUBLE(v));
    for (size_t i = 0; i <= values.size(); ++i)
        pack->alarmId.Add(new SDS_INT(stateId));
    return pack;
}

inline std::vector<double> Values(const LimitsPack& pack) {
    return GetPackLimits(pack);
}

class BandPagesFixture : public CellDlgFixture {
protected:
    void SetUp() override {
        CellDlgFixture::SetUp();
        RegisterCellDlgPage(CellPageKind::Bands, CreateCellBandsPage);
        RegisterCellDlgPage(CellPageKind::SpecAbsLimits, CreateCellSpecAbsLimitsPage);
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.UnitsSystem = 0;
        // The save's "(%d)" lines reach the log.
        g_UserGlobalSettings.OrvexLogLevel = 1;
        ClearProgramLog();
        const std::vector<SeverityRec> levels = Db()->GetSeverityLevels();
        ASSERT_FALSE(levels.empty());
        firstLevel = levels.front().Id;
    }
    // A stored spectrum cell (mm/s) under the parent with the bands and packs.
    CDataCell* Spectrum(CBranch* parent, const QString& name,
                        const std::vector<std::unique_ptr<BandXml>>& bands,
                        std::vector<std::unique_ptr<LimitsPack>> packs = {}) {
        CDataCell* cell = AddCell(parent, 7, name);
        cell->SetUnit(k220::UnitMmPerS);
        cell->SetBands(bands);
        LimPackVect list;
        for (auto& pack : packs)
            list.limVect.Add(pack.release());
        cell->SetLimitPacks(list);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    void GiveBranchBands(CBranch* branch, const std::vector<std::unique_ptr<BandXml>>& bands) {
        branch->SetBands(bands);
        ASSERT_TRUE(Db()->StoreBranch(branch));
    }
    static CellBands* BandsPage(CDataCellDlg& dlg) {
        return dynamic_cast<CellBands*>(dlg.GetPage(CellPageKind::Bands));
    }
    static CellSpecAbsLimits* LimitsPage(CDataCellDlg& dlg) {
        return dynamic_cast<CellSpecAbsLimits*>(dlg.GetPage(CellPageKind::SpecAbsLimits));
    }
    static void ShowPage(CDataCellDlg& dlg, platform::ui::Dialog* page) {
        dlg.GetTabs()->SelectPageByWindow(page);
        gridtest::Settle();
    }
    // The dialog on the cell with the page shown.
    std::unique_ptr<CDataCellDlg> ShowOn(CDataCell* cell, CellPageKind kind) {
        auto dlg = Show({cell});
        if (ICellDlgPage* page = dlg->GetPage(kind))
            ShowPage(*dlg, page->GetPageWindow());
        return dlg;
    }
    // The row's text item of the column as shown.
    static QString Text(CellBands* page, int row, Col column) {
        const PropertyGridRow* record = page->GetGrid()->GetRowItem(row);
        if (!record || size_t(column) >= record->m_cells.size())
            return QStringLiteral("<none>");
        IPropertyItem* item = record->m_cells[size_t(column)];
        if (auto* text = dynamic_cast<CEditTextProperty*>(item))
            return text->GetText();
        if (auto* fixed = dynamic_cast<CStaticProperty*>(item))
            return fixed->m_text;
        if (auto* choice = dynamic_cast<CComboTextDataProperty*>(item))
            return choice->GetValueText();
        if (auto* number = dynamic_cast<CEditDblProperty*>(item))
            return QString::number(number->GetValue());
        if (auto* box = dynamic_cast<CCheckBoxProperty*>(item))
            return box->m_checked ? QStringLiteral("x") : QStringLiteral("-");
        return QStringLiteral("?");
    }
    static QStringList Names(CellBands* page) {
        QStringList names;
        for (int i = 0; i < page->GetGrid()->GetItemCount(); ++i)
            names << Text(page, i, ColName);
        return names;
    }
    // Clicks the row where no editor opens (its "Inherited From" cell), with the modifiers.
    static void ClickRow(CellBands* page, int row, Qt::KeyboardModifiers modifiers = {}) {
        gridtest::ClickCell(page->GetGrid(), row, ColInherited, modifiers);
        gridtest::Settle();
    }
    // The page's button: both pages have an Add and a Delete of the same ids.
    static QPushButton* Button(QWidget* page, int id) { return modaltest::Item<QPushButton>(page, id); }
    static void Click(QWidget* page, int id) {
        auto* button = Button(page, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
        gridtest::Settle();
    }
    // Answers the one-value dialog with the text (Cancel for a null text); what it proposed.
    static QPointer<QTimer> AnswerText(QString* proposed, const char* text) {
        return modaltest::WhenModal([proposed, text](QWidget* modal) {
            auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
            if (proposed)
                *proposed = edit ? edit->text()
                                 : QStringLiteral("<no edit in %1 %2>")
                                       .arg(QString::fromLatin1(modal->metaObject()->className()),
                                            modal->windowTitle());
            if (!text) {
                QTest::mouseClick(modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL),
                                  Qt::LeftButton);
                return;
            }
            edit->setText(QString::fromUtf8(text));
            modaltest::PressOk(modal);
        });
    }
    // The program log's "(%d)" line of the page member.
    static QString SaveLine(const char* member) {
        for (const QString& line : ProgramLogLines())
            if (line.startsWith(QString::fromLatin1(member) + QStringLiteral(" (")))
                return line;
        return QStringLiteral("<none>");
    }
    // The stored cell after reopening the file.
    CDataCell* ReadBack(int32_t id) {
        Reopen();
        return Db()->FindCell(id);
    }
    static std::vector<std::unique_ptr<BandXml>> OwnBands(CDataCell* cell) {
        std::vector<std::unique_ptr<BandXml>> bands;
        if (cell)
            cell->GetBands(bands, true);
        return bands;
    }
    static std::vector<LimitsPackPtr> Packs(CDataCell* cell) {
        std::vector<LimitsPackPtr> packs;
        if (cell)
            cell->GetLimitPacks(packs, true);
        return packs;
    }

    int32_t firstLevel = 0;
    PumpingRunner runner;
    RecordingPages pages{log, {CellPageKind::Bands, CellPageKind::SpecAbsLimits}};
};

} // namespace cellbands_test
