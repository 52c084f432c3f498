#include "online/wireless/WirelessTree.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/Branch.h"
#include "online/ITreeWindowSink.h"
#include "online/wireless/NimbetUnit.h"

#include <memory>
#include <vector>

namespace {

constexpr k220::PhysicalUnit kMmPerS = k220::UnitMmPerS;

CDataCellWideband* Wideband(CBranch* point, const char* name, const k220::PhysicalUnit& unit, float from,
                            float to) {
    auto* c = new CDataCellWideband(point->GetDb(), point);
    c->SetName(QString::fromLatin1(name));
    c->SetDetectType(1);
    c->SetUnit(unit);
    c->SetFreqMin(from);
    c->SetFreqMax(to);
    c->SetDuration(1.0f);
    return c;
}

CDataCellSpec* Spectrum(CBranch* point, const char* name, const k220::PhysicalUnit& unit, float range,
                        int lines, float from) {
    auto* c = new CDataCellSpec(point->GetDb(), point);
    c->SetName(QString::fromLatin1(name));
    c->SetFreqMin(from);
    c->SetBandRange(range);
    c->SetLines(lines);
    c->SetUnit(unit);
    return c;
}

// A branch stored and hung under its parent; a branch that cannot be stored is deleted, so
// nothing is filed under a parent without a row.
CBranch* StoreBranchUnder(CBranch* parent, CBranch* branch) {
    if (!branch->InsertIntoDb()) {
        delete branch;
        return nullptr;
    }
    branch->SetParent(parent);
    parent->InsertChildSorted(branch);
    return branch;
}

} // namespace

bool AttachNimbetAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix) {
    if (!prefix.isEmpty())
        cell->SetName(prefix + QStringLiteral("_") + cell->GetName());
    cell->SetSensorPosition(position, 0);
    if (!cell->InsertIntoDb()) {
        delete cell;
        return false;
    }
    cell->SetParent(point);
    point->InsertChildSorted(cell);
    return true;
}

bool CreateNimbetAxisCells(CBranch* point, int32_t position, const QString& prefix, uint32_t rate) {
    const double quotient = rate / 2.56;
    const int32_t n = int32_t(quotient);
    std::vector<std::unique_ptr<CDataCell>> cells;
    if (rate >= 2560) {
        cells.emplace_back(Wideband(point, "ISO RMS", kMmPerS, 10, 1000));
        cells.emplace_back(Spectrum(point, "ISO Spec", kMmPerS, 1000, 1000, 10));
    }
    if (rate >= 12800)
        cells.emplace_back(Wideband(point, "Bearing RMS", k220::UnitG, 500, DoubleToFloatSafe(quotient)));
    cells.emplace_back(Wideband(point, "Overall g", k220::UnitG, 0, float(n)));
    cells.emplace_back(Spectrum(point, "Overall Spec", k220::UnitG, float(n), n, 0));
    auto* time = new CDataCellTime(point->GetDb(), point);
    time->SetName(QStringLiteral("Overall Time"));
    time->SetFreqMin(0);
    time->SetFreqMax(float(n));
    time->SetDuration(1.0f);
    time->SetUnit(k220::UnitG);
    cells.emplace_back(time);
    for (std::unique_ptr<CDataCell>& cell : cells) {
        cell->SetDefaultRegulator();
        if (XmlCellParams* params = cell->GetParams())
            if (params->Regulator)
                params->Regulator->saveIntervalSec = 60;
        if (!AttachNimbetAxisCell(point, cell.release(), position, prefix))
            return false;
    }
    return true;
}

WirelessTreeResult BuildNimbetTree(Nimbet_Unit* unit, CBranch* root, ITreeWindowSink* window) {
    WirelessTreeResult result;
    NimbetSensorTable gateway;
    if (!unit || !unit->ReadGatewaySensors(gateway)) {
        result.error = QStringLiteral("#Err get sensors");
        return result;
    }
    if (!root)
        return result;
    auto* unitBranch = dynamic_cast<CBranch*>(root->FindChildBranchByName(unit->GetName()));
    if (!unitBranch) {
        auto* made = new CBranch(root->GetDb(), root, 1);
        made->SetName(unit->GetName());
        unitBranch = StoreBranchUnder(root, made);
        if (!unitBranch)
            return result;
        ++result.branchesMade;
        if (window)
            window->AddItemAndRedraw(unitBranch);
    }
    I_Db* db = root->GetDb();
    for (const auto& [key, sensor] : unit->Sensors) {
        const QString name = QString::fromUtf8(sensor.Name.c_str(), qsizetype(sensor.Name.size()));
        if (unitBranch->FindChildBranchByName(name)) {
            ++result.pointsSkipped;
            continue;
        }
        const SensorRec* record = db ? db->FindWirelessSensor(int32_t(key)) : nullptr;
        auto* point = new CBranch(db, unitBranch, BRANCH_POINT_3D);
        if (record)
            point->SetSensorIdOfAll(record->Id);
        else
            point->DetachChannelSensors();
        point->SetSensorTypeOfAll(1);
        point->SetWirelessIdOfAll(key);
        point->SetName(name);
        point->SetOnlineInstrumentGuid(unit->GetGuid());
        if (!StoreBranchUnder(unitBranch, point)) {
            ++result.pointsSkipped;
            continue;
        }
        ++result.branchesMade;
        CreateNimbetAxisCells(point, 4, QStringLiteral("X"), uint32_t(sensor.SampleRate));
        CreateNimbetAxisCells(point, 5, QStringLiteral("Y"), uint32_t(sensor.SampleRate));
        CreateNimbetAxisCells(point, 6, QStringLiteral("Z"), uint32_t(sensor.SampleRate));
        for (const auto& [cellName, cellUnit] :
             {std::pair{"Battery", k220::UnitVolt}, std::pair{"Temperature", k220::UnitCelsius}}) {
            auto* dc = new CDataCellDC(db, point);
            dc->SetName(QString::fromLatin1(cellName));
            dc->SetUnit(cellUnit);
            if (!dc->InsertIntoDb()) {
                delete dc;
                continue;
            }
            dc->SetParent(point);
            point->InsertChildSorted(dc);
        }
        if (window)
            window->AddItemAndRedraw(point);
    }
    if (window) {
        window->ExpandItem(root);
        window->ExpandItem(unitBranch);
    }
    result.ok = true;
    return result;
}
