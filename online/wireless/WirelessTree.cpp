/*
 * Builds the tree for wireless sensors: a branch for the unit, under it a point per sensor, and in
 * the point the cells that take its readings. Both builders go the same way: find or store the
 * unit branch, pass over sensors whose name is already there, store the point, create its axis
 * cells, then add battery and temperature. An object is stored in the database before it is hung
 * in the tree, and one that cannot be stored is deleted on the spot. Which cells an axis gets
 * depends on the sensor's sample rate.
 */
#include "online/wireless/WirelessTree.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "online/wireless/NimbetUnit.h"
// --- CTC ---
#include "core/FormatString.h"
#include "core/texts/StrDb.h"
#include "online/wireless/CtcUnit.h"
// --- end CTC ---

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr k220::PhysicalUnit kMmPerS = k220::UnitMmPerS;

CDataCellWideband* Wideband(CBranch* point, const QString& name, const k220::PhysicalUnit& unit, float from,
                            float to) {
    auto* c = new CDataCellWideband(point->GetDb(), point);
    c->SetName(name);
    c->SetDetectType(1);
    c->SetUnit(unit);
    c->SetFreqMin(from);
    c->SetFreqMax(to);
    c->SetDuration(1.0f);
    return c;
}

CDataCellSpec* Spectrum(CBranch* point, const QString& name, const k220::PhysicalUnit& unit, float range,
                        int lines, float from) {
    auto* c = new CDataCellSpec(point->GetDb(), point);
    c->SetName(name);
    c->SetFreqMin(from);
    c->SetBandRange(range);
    c->SetLines(lines);
    c->SetUnit(unit);
    return c;
}

// A branch stored and hung under its parent; a branch that cannot be stored is deleted, so
// nothing is filed under a parent without a row.
CBranch* StoreBranchUnder(CBranch* parent, CBranch* branch) {
    // The caller loses its branch on failure and must go on with the returned pointer alone.
    if (!branch->InsertIntoDb()) {
        delete branch;
        return nullptr;
    }
    branch->SetParent(parent);
    parent->InsertChildSorted(branch);
    return branch;
}

// Names the cell, gives it the sensor position, stores it and hangs it under the point; the
// default regulator first when asked.
bool AttachAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix,
                    bool defaultRegulator) {
    // Takes the cell over: it is deleted when it cannot be stored, so the caller must not touch it
    // after false. Prefix "X" turns "ISO RMS" into "X_ISO RMS"; an empty prefix keeps the name.
    // Name, position and regulator are set before the insert, so the row is written from the
    // finished cell.
    if (!prefix.isEmpty())
        cell->SetName(prefix + QStringLiteral("_") + cell->GetName());
    cell->SetSensorPosition(position, 0);
    if (defaultRegulator)
        cell->SetDefaultRegulator();
    if (!cell->InsertIntoDb()) {
        delete cell;
        return false;
    }
    cell->SetParent(point);
    point->InsertChildSorted(cell);
    return true;
}

// The unit branch under the root by the unit's name, made with newName when there is none;
// null when it cannot be stored.
CBranch* UnitBranchOf(CBranch* root, const QString& unitName, const QString& newName, ITreeWindowSink* window,
                      WirelessTreeResult& result) {
    // A branch found here is reused and not counted in branchesMade; a child of that name that is
    // not a CBranch counts as none.
    if (auto* found = dynamic_cast<CBranch*>(root->FindChildBranchByName(unitName)))
        return found;
    auto* made = new CBranch(root->GetDb(), root, 1);
    made->SetName(newName);
    CBranch* stored = StoreBranchUnder(root, made);
    if (!stored)
        return nullptr;
    ++result.branchesMade;
    if (window)
        window->AddItemAndRedraw(stored);
    return stored;
}

// A point of one wireless sensor, its channels bound to the key; null when it cannot be stored.
CBranch* StoreSensorPoint(CBranch* unitBranch, int32_t type, const QString& name, const QString& unitGuid,
                          uint32_t key, const SensorRec* record) {
    auto* point = new CBranch(unitBranch->GetDb(), unitBranch, type);
    if (record)
        point->SetSensorIdOfAll(record->Id);
    else
        point->DetachChannelSensors();
    point->SetSensorTypeOfAll(1);
    // This id is the link to the readings: the Nimbet collection looks up the first wireless id of
    // a point in its sensor table and leaves out points it does not find there.
    point->SetWirelessIdOfAll(key);
    point->SetName(name);
    point->SetOnlineInstrumentGuid(unitGuid);
    return StoreBranchUnder(unitBranch, point);
}

// The battery or temperature cell of a sensor point; one that cannot be stored is dropped.
void AddSensorValueCell(CBranch* point, const char* name, const k220::PhysicalUnit& unit,
                        bool defaultRegulator) {
    auto* dc = new CDataCellDC(point->GetDb(), point);
    dc->SetName(QString::fromLatin1(name));
    dc->SetUnit(unit);
    if (defaultRegulator)
        dc->SetDefaultRegulator();
    if (!dc->InsertIntoDb()) {
        delete dc;
        return;
    }
    dc->SetParent(point);
    point->InsertChildSorted(dc);
}

// The battery and temperature cells of a new point, then the point shown.
void FinishSensorPoint(CBranch* point, const k220::PhysicalUnit& batteryUnit, bool defaultRegulator,
                       ITreeWindowSink* window) {
    AddSensorValueCell(point, "Battery", batteryUnit, defaultRegulator);
    AddSensorValueCell(point, "Temperature", k220::UnitCelsius, defaultRegulator);
    // The point is shown after its cells are in place, so the tree window gets it complete.
    if (window)
        window->AddItemAndRedraw(point);
}

WirelessTreeResult FinishBuild(CBranch* root, CBranch* unitBranch, ITreeWindowSink* window,
                               WirelessTreeResult& result) {
    if (window) {
        window->ExpandItem(root);
        window->ExpandItem(unitBranch);
    }
    result.ok = true;
    return result;
}

} // namespace

bool AttachNimbetAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix) {
    // The false leaves the regulator alone: CreateNimbetAxisCells has already set it and given it
    // its own save interval.
    return AttachAxisCell(point, cell, position, prefix, false);
}

bool CreateNimbetAxisCells(CBranch* point, int32_t position, const QString& prefix, uint32_t rate) {
    // The band ends at the rate divided by 2.56: 25600 Hz gives 10000 Hz, 2560 Hz gives 1000 Hz.
    // That is why the ISO cells, which reach to 1000 Hz, begin at a rate of 2560. Rates from 12800
    // up make six cells, those from 2560 up to there five, lower ones three.
    const double quotient = rate / 2.56;
    const int32_t n = int32_t(quotient);
    std::vector<std::unique_ptr<CDataCell>> cells;
    if (rate >= 2560) {
        cells.emplace_back(Wideband(point, QStringLiteral("ISO RMS"), kMmPerS, 10, 1000));
        cells.emplace_back(Spectrum(point, QStringLiteral("ISO Spec"), kMmPerS, 1000, 1000, 10));
    }
    if (rate >= 12800)
        cells.emplace_back(
            Wideband(point, QStringLiteral("Bearing RMS"), k220::UnitG, 500, DoubleToFloatSafe(quotient)));
    cells.emplace_back(Wideband(point, QStringLiteral("Overall g"), k220::UnitG, 0, float(n)));
    // As many lines as the band has hertz, so the lines lie 1 Hz apart.
    cells.emplace_back(Spectrum(point, QStringLiteral("Overall Spec"), k220::UnitG, float(n), n, 0));
    auto* time = new CDataCellTime(point->GetDb(), point);
    time->SetName(QStringLiteral("Overall Time"));
    time->SetFreqMin(0);
    time->SetFreqMax(float(n));
    time->SetDuration(1.0f);
    time->SetUnit(k220::UnitG);
    cells.emplace_back(time);
    for (std::unique_ptr<CDataCell>& cell : cells) {
        cell->SetDefaultRegulator();
        // Changed after SetDefaultRegulator and before the attach, so that the interval sits on
        // top of the defaults and is there when the cell is stored. A cell without parameters or
        // regulator is attached as it is.
        if (XmlCellParams* params = cell->GetParams())
            if (params->Regulator)
                params->Regulator->saveIntervalSec = 60;
        // release passes the cell on to AttachAxisCell, which hangs or deletes it. When one fails,
        // the vector frees the cells not yet passed on, while those already attached stay in the
        // tree.
        if (!AttachNimbetAxisCell(point, cell.release(), position, prefix))
            return false;
    }
    return true;
}

WirelessTreeResult BuildNimbetTree(Nimbet_Unit* unit, CBranch* root, ITreeWindowSink* window) {
    WirelessTreeResult result;
    NimbetSensorTable gateway;
    // The call also adds sensors new to the unit to unit->Sensors, and the loop below runs over
    // that table, not over the gateway's list. A sensor the unit knows but the gateway does not
    // report therefore gets a point too.
    if (!unit || !unit->ReadGatewaySensors(gateway)) {
        result.error = QStringLiteral("Err get sensors");
        return result;
    }
    if (!root)
        return result;
    CBranch* unitBranch = UnitBranchOf(root, unit->GetName(), unit->GetName(), window, result);
    if (!unitBranch)
        return result;
    I_Db* db = root->GetDb();
    for (const auto& [key, sensor] : unit->Sensors) {
        const QString name = QString::fromUtf8(sensor.Name.c_str(), qsizetype(sensor.Name.size()));
        // An existing child of that name is left as it is, cells included, so a repeated build
        // fills in missing sensors. A second sensor with the same name is skipped too.
        if (unitBranch->FindChildBranchByName(name)) {
            ++result.pointsSkipped;
            continue;
        }
        const SensorRec* record = db ? db->FindWirelessSensor(int32_t(key)) : nullptr;
        CBranch* point = StoreSensorPoint(unitBranch, BRANCH_POINT_3D, name, unit->GetGuid(), key, record);
        if (!point) {
            ++result.pointsSkipped;
            continue;
        }
        ++result.branchesMade;
        CreateNimbetAxisCells(point, 4, QStringLiteral("X"), uint32_t(sensor.SampleRate));
        CreateNimbetAxisCells(point, 5, QStringLiteral("Y"), uint32_t(sensor.SampleRate));
        CreateNimbetAxisCells(point, 6, QStringLiteral("Z"), uint32_t(sensor.SampleRate));
        FinishSensorPoint(point, k220::UnitVolt, false, window);
    }
    return FinishBuild(root, unitBranch, window, result);
}

// --- CTC ---
bool AttachCtcAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix) {
    return AttachAxisCell(point, cell, position, prefix, true);
}

bool CreateCtcAxisCells(CBranch* point, int32_t position, CTCSensorEntry entry, const QString& prefix) {
    const uint32_t fs = uint32_t(entry.FreqMode);
    const uint32_t samples = uint32_t(entry.Samples);
    const float quotient = float(fs) / 2.56f;
    std::vector<std::unique_ptr<CDataCell>> cells;
    if (fs > 2000) {
        cells.emplace_back(Wideband(point, g_strDb.Subtype_ISO_RMS, kMmPerS, 10, 1000));
        cells.emplace_back(Spectrum(point, g_strDb.Subtype_ISO_SPEC, kMmPerS, 1000, 1000, 10));
    }
    // The time cell lasts as long as the samples reach, at most a second: 4096 samples at 25600 Hz
    // give 0.16 s, while 32768 samples would give 1.28 s and are held to 1.
    auto* time = new CDataCellTime(point->GetDb(), point);
    time->SetName(g_strDb.Subtype_OVERALL_TIME);
    time->SetFreqMin(0);
    time->SetFreqMax(quotient);
    // A rate of 0 keeps the whole second rather than dividing by it.
    time->SetDuration(fs ? std::min(1.0f, float(samples) / float(fs)) : 1.0f);
    cells.emplace_back(time);
    cells.emplace_back(
        Spectrum(point, g_strDb.Subtype_OVERALL_SPEC, k220::UnitG, quotient, int32_t(quotient), 0));
    for (std::unique_ptr<CDataCell>& cell : cells)
        if (!AttachCtcAxisCell(point, cell.release(), position, prefix))
            return false;
    return true;
}

WirelessTreeResult BuildCtcTree(CCTC_Unit* unit, const std::map<uint32_t, CTCSensorEntry>& sensors,
                                const QString& newBranchName, CBranch* root, ITreeWindowSink* window) {
    WirelessTreeResult result;
    // No request is made here: the caller brings the sensors, keyed by serial number, and the
    // serial becomes the wireless id of the point.
    if (!unit || !root)
        return result;
    CBranch* unitBranch = UnitBranchOf(root, unit->GetName(), newBranchName, window, result);
    if (!unitBranch)
        return result;
    for (const auto& [serial, entry] : sensors) {
        const bool triaxial = entry.PartNum == CtcPartWs300;
        // Other part numbers are passed over without being counted as skipped.
        if (!triaxial && entry.PartNum != CtcPartWs200)
            continue;
        const QString name = FormatString(QStringLiteral("%d %s"), int32_t(serial), entry.PartNum);
        if (unitBranch->FindChildBranchByName(name)) {
            ++result.pointsSkipped;
            continue;
        }
        CBranch* point = StoreSensorPoint(unitBranch, triaxial ? BRANCH_POINT_3D : BRANCH_POINT_1D, name,
                                          unit->GetGuid(), serial, nullptr);
        if (!point) {
            ++result.pointsSkipped;
            continue;
        }
        ++result.branchesMade;
        if (triaxial) {
            CreateCtcAxisCells(point, 4, entry, QStringLiteral("X"));
            CreateCtcAxisCells(point, 5, entry, QStringLiteral("Y"));
            CreateCtcAxisCells(point, 6, entry, QStringLiteral("Z"));
        } else {
            // A single-axis sensor takes position 1, and the empty prefix keeps its cell names
            // plain.
            CreateCtcAxisCells(point, 1, entry, QString());
        }
        FinishSensorPoint(point, k220::UnitPercent, true, window);
    }
    return FinishBuild(root, unitBranch, window, result);
}
// --- end CTC ---
