// The database window's commands that rewrite stored measurements of the selected cells in
// place: static values multiplied and relabelled, orbit samples multiplied, density records
// joined.
#include "app/DbChild.h"
#include "app/dbwindow/DbCellsNotStored.h"
#include "app/tree/DBTree.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"

using namespace platform::ui;

namespace {

std::vector<CDataCellStatic*> StaticCellsOf(const std::vector<CDataCell*>& cells) {
    std::vector<CDataCellStatic*> statics;
    for (CDataCell* cell : cells)
        if (auto* s = dynamic_cast<CDataCellStatic*>(cell); s && cell->IsStatic())
            statics.push_back(s);
    return statics;
}

// Each cell's main values times the coefficient; a cell whose values can't be read keeps them.
// The cells left so and those whose values did not store are told together after the step.
void MultiplyStaticValues(CDBChild& window, const std::vector<CDataCellStatic*>& cells, double coefficient) {
    std::vector<CDataCell*> notStored;
    CellsNotRead notRead;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the stores.
        const SaveWaitBound lockWait(window.GetDb());
        for (CDataCellStatic* cell : cells) {
            std::vector<MeasValue> values;
            if (!cell->GetDb() || !cell->GetDb()->ReadStaticValues(cell, values)) {
                notRead.values.push_back(cell);
                continue;
            }
            for (MeasValue& value : values) {
                double main = 0;
                GetMeasValueComponent(value, 0, main);
                SetMeasValueMain(value, main * coefficient);
            }
            if (!cell->StoreStaticValues(values, nullptr, 0, 100))
                notStored.push_back(cell);
            window.ReloadGraphsOfCell(cell);
        }
        busy = lockWait.RanOut();
    }
    TellCellsNotChanged(&window, notStored, busy, {}, {}, notRead);
}

// The stored values keep their numbers: only the label changes.
void RelabelStaticCells(CDBChild& window, const std::vector<CDataCellStatic*>& cells) {
    std::vector<k220::PhysicalUnit> units;
    FillStandardUnitList(units);
    std::vector<StrIntPair> options;
    int32_t preselected = 0;
    const k220::PhysicalUnit first = cells.empty() ? k220::PhysicalUnit{} : cells.front()->GetUnit();
    for (size_t i = 0; i < units.size(); ++i) {
        options.push_back({UnitToText(units[i]), int32_t(i)});
        if (!cells.empty() && k220::UnitsEqual(units[i], first))
            preselected = int32_t(i);
    }
    OneParamComboStrIntDlg dlg(QString(), QStringLiteral("Change unit"), &options, preselected, &window);
    if (dlg.DoModal() != IDOK || dlg.m_Chosen < 0 || size_t(dlg.m_Chosen) >= units.size())
        return;
    std::vector<CDataCell*> notStored;
    bool busy = false;
    {
        // A lock held elsewhere is waited for once by the stores.
        const SaveWaitBound lockWait(window.GetDb());
        for (CDataCellStatic* cell : cells) {
            const k220::PhysicalUnit before = cell->GetUnit();
            cell->SetUnit(units[size_t(dlg.m_Chosen)]);
            // A row that did not store keeps its unit, as the file does.
            if (!cell->InsertIntoDb()) {
                cell->SetUnit(before);
                notStored.push_back(cell);
                continue;
            }
            window.ReloadGraphsOfCell(cell);
        }
        busy = lockWait.RanOut();
    }
    TellCellsNotChanged(&window, notStored, busy);
}

} // namespace

void CDBChild::OnChangeStaticValues() {
    if (!GetTree())
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    const std::vector<CDataCellStatic*> statics = StaticCellsOf(cells);
    OneParamDlg coefficient(QString(), QStringLiteral("Multiply coef."), FormatValueText(1.0, 10), this);
    if (coefficient.DoModal() == IDOK) {
        double c = 0;
        // A text that is no number ends the command, the unit step too.
        if (!ParseDoubleText(coefficient.m_Text, c))
            return;
        MultiplyStaticValues(*this, statics, c);
    }
    RelabelStaticCells(*this, statics);
}

void CDBChild::OnMultiplyOrbit() {
    if (!GetTree())
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    auto* orbit = cells.size() == 1 ? dynamic_cast<CDataCellOrbit*>(cells.front()) : nullptr;
    if (!orbit)
        return;
    OneParamDlg dlg(QStringLiteral("Multiply Data"), QStringLiteral("Coeficient"), QStringLiteral("1.0"),
                    this);
    double c = 0;
    if (dlg.DoModal() != IDOK || !ParseDoubleText(dlg.m_Text, c) || c == 0)
        return;
    std::vector<CDataCell*> notStored;
    bool busy = false;
    {
        WaitCursor wait;
        // A lock held elsewhere is waited for once by the stores.
        const SaveWaitBound lockWait(GetDb());
        // A failed store takes every record back: the cell shows what it showed.
        if (orbit->MultiplyData(c))
            ReloadGraphsOfCell(orbit);
        else
            notStored.push_back(orbit);
        busy = lockWait.RanOut();
    }
    TellCellsNotChanged(this, notStored, busy);
}

void CDBChild::OnJoinDataByCount() {
    if (!GetTree())
        return;
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    if (cells.empty())
        return;
    OneIntValDlg dlg(QStringLiteral("Join Data"), QStringLiteral("Join data by count"), 6, 2, 1000000, this);
    if (dlg.DoModal() != IDOK)
        return;
    auto* density = dynamic_cast<CDataCellDensity_WB*>(cells.front());
    if (!density)
        return;
    {
        WaitCursor wait;
        density->JoinRecordsByCount(dlg.m_Value);
    }
    UpdateAllGraphs(1, 1);
    RepaintTree();
    RefreshDataList();
}
