/*
 * Turns the data cells assigned to a T516 unit into one serialized measurement script and reports
 * what was accepted, changed or left out. The build prepares module, loop and relay records, then
 * walks the cells: an accepted cell becomes an entry in m_Assignments and marks its needs in those
 * shared records. Saving conditions and machine-run thresholds are linked after the walk, because
 * the cell they point to may come later in the list. Only then is everything copied into the
 * MeasurementScript, written to a memory stream and read back as bytes.
 */
#include "online/t516/T516Script.h"

#include "database/I_Db.h"
#include "instruments/analysers/mapping/ChannelSensorSetup.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/RegulatorSettings.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "platform/CodePage.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

constexpr uint32_t kModuleRecordSize = 2765;
constexpr uint32_t kSetupRecordSize = 3896;
// 20 × 1024 × 1024 bytes, the ceiling for one script: the stream writes into a fixed buffer of
// this size.
constexpr uint32_t kScriptBufferSize = 20971520;

// The levels are the ones FormatReportText prints: 0 is "OK", 1 is "WARN", 2 is "ERR". A null cell
// is for messages about the unit or a module; they print without a path.
void Add(std::vector<UnitReportMessage>& report, int32_t level, const QString& text, CDataCell* cell) {
    report.push_back(UnitReportMessage{level, text, cell});
}

// A null item gives an empty path, so callers can pass an optional point or cell unchecked.
QString PathText(const I_TreeItem* item, bool withRoot) {
    QString path;
    if (!item)
        return path;
    const I_TreeItem* root = item;
    while (root->GetParent())
        root = root->GetParent();
    BuildItemPathText(item, root, path, withRoot);
    return path;
}

// The name is stored in the system's ANSI code page and cut to 49 bytes, which are bytes and not
// characters. The field is zeroed first, so nothing of an older, longer name stays behind a
// shorter one.
void SetSetupName(k220::MeasSetup& setup, const QString& name) {
    QByteArray bytes;
    platform::EncodeCodePage(CP_ACP, name, bytes);
    std::memset(setup.name, 0, sizeof setup.name);
    std::memcpy(setup.name, bytes.constData(), std::min<size_t>(size_t(bytes.size()), 49));
}

} // namespace

// Built once, at the first call, and shared by all callers afterwards; hence the const reference.
// A caller that needs its own module copies it with CopyT516Channel.
const ModuleSetup& DefaultModuleSetup() {
    static const ModuleSetup module = [] {
        ModuleSetup m;
        k220::InitT516Channel(m);
        m.slot = 0;
        return m;
    }();
    return module;
}

// An index outside the list is ignored without a message, so SetSize has to run first or the
// module is lost.
void MeasurementScript::SetModule(size_t index, const ModuleSetup& module) {
    if (index >= channels.size())
        return;
    k220::CopyT516Channel(channels[index], module);
}

// As with SetModule, the slot must already exist. The setup is copied, so later changes to the
// assignment do not reach the script.
void MeasurementScript::SetMeasurement(size_t index, const k220::MeasSetup& setup) {
    if (index >= measurements.size())
        return;
    k220::CopyMeasSetup(measurements[index].setup, setup);
}

// The setup goes through CopyMeasSetup and not a plain member copy, because the destructor
// releases it with FreeMeasSetup and two copies must not share what is released. The cell pointers
// are only borrowed.
T516EntryCopy::T516EntryCopy(const T516Assignment& entry)
    : valueCell(entry.valueCell), sourceCell(entry.sourceCell) {
    k220::CopyMeasSetup(setup, entry.setup);
}

T516EntryCopy::T516EntryCopy(const T516EntryCopy& other)
    : valueCell(other.valueCell), sourceCell(other.sourceCell) {
    k220::CopyMeasSetup(setup, other.setup);
}

// The self test keeps CopyMeasSetup from reading and overwriting the same setup.
T516EntryCopy& T516EntryCopy::operator=(const T516EntryCopy& other) {
    if (this != &other) {
        k220::CopyMeasSetup(setup, other.setup);
        valueCell = other.valueCell;
        sourceCell = other.sourceCell;
    }
    return *this;
}

// Pairs with the CopyMeasSetup calls above. The cells belong to the tree and are left alone.
T516EntryCopy::~T516EntryCopy() {
    k220::FreeMeasSetup(setup);
}

// Gives the entry the output loop its value cell asks for. A cell without loop settings, with a
// negative number or with a loop the unit does not have is passed over silently.
void AssignLoop(const T516Assignment& entry, MeasurementScript& script,
                std::vector<UnitReportMessage>& report, const QString& unitName) {
    CDataCell* cell = entry.valueCell;
    if (!cell || !cell->GetParams() || !cell->GetParams()->Loop)
        return;
    const XmlLoop& settings = *cell->GetParams()->Loop;
    if (settings.LoopNumber < 0)
        return;
    auto loop = std::find_if(script.loops.begin(), script.loops.end(),
                             [&](const k220::T516Loop& l) { return l.number == settings.LoopNumber; });
    if (loop == script.loops.end())
        return;
    // A loop carries one measurement: the first cell in list order keeps it and later ones get an
    // error. Numbers are stored from 0 but shown from 1, so LoopNumber 2 is reported as "Loop 3".
    if (loop->flag) {
        Add(report, 2,
            QString::asprintf("%s Loop %d is already used", qUtf8Printable(unitName),
                              settings.LoopNumber + 1),
            cell);
        return;
    }
    loop->flag = 1;
    loop->number = settings.LoopNumber;
    // Ties the loop to its measurement by number. The build sets that number to the source cell's
    // id, while the scaling values below come from the value cell.
    loop->value = int32_t(entry.setup.number);
    loop->values[0] = settings.Val_4ma;
    loop->values[1] = settings.Val_20ma;
    loop->values[2] = settings.Val_Lower;
    loop->values[3] = settings.Val_Higher;
    loop->values[4] = settings.Val_ICP;
    loop->values[5] = settings.Val_OverLoad;
    loop->text = settings.Name;
    Add(report, 0,
        QString::asprintf("%s Loop %d was assigned", qUtf8Printable(unitName), settings.LoopNumber + 1),
        cell);
}

// Unlike a loop, a relay can be shared by several measurements. The relay's common behaviour is
// taken from the first cell that names it, and every such cell then adds its own link and
// switching value to its entry. The described set must live for the whole build, or a later cell
// would overwrite the relay.
void AssignRelay(T516Assignment& entry, MeasurementScript& script, std::set<int32_t>& described,
                 std::vector<UnitReportMessage>& report, const QString& unitName) {
    CDataCell* cell = entry.valueCell;
    if (!cell || !cell->GetParams() || !cell->GetParams()->Relay)
        return;
    const XmlRelay& settings = *cell->GetParams()->Relay;
    if (settings.RelayNumber < 0)
        return;
    auto relay = std::find_if(script.relays.begin(), script.relays.end(), [&](const k220::T516Relay& r) {
        return int32_t(r.entryA) == settings.RelayNumber;
    });
    if (relay == script.relays.end())
        return;
    const QByteArray name = unitName.toUtf8();
    // These texts read the relay record and not the cell's settings, so a later cell's message
    // shows what is really in force for the shared relay.
    auto lowText = [](const k220::T516Relay& r) { return r.entryE == 1 ? "Deennerg." : "Energ."; };
    auto fnText = [](const k220::T516Relay& r) { return r.entryD == 0 ? "AND" : "OR"; };
    auto holdText = [](const k220::T516Relay& r) { return r.entryFlag ? "True/Latch" : "False"; };
    // insert returns true only for a relay number not seen before in this build. Delays, latch and
    // logic set on later cells of the same relay are not used.
    if (described.insert(settings.RelayNumber).second) {
        relay->entryA = uint32_t(settings.RelayNumber);
        relay->entryB = uint32_t(settings.sec_ToAlarm);
        relay->entryC = uint32_t(settings.sec_ToDealarm);
        relay->entryFlag = settings.Latch == 1 ? 1 : 0;
        // The setting is turned round: LogicalFunction 1 becomes 0, shown as "AND", and any other
        // value becomes 1, shown as "OR".
        relay->entryD = settings.LogicalFunction == 1 ? 0 : 1;
        relay->entryE = settings.LowerState == 1 ? 1 : 0;
        relay->name = settings.Name;
        Add(report, 0,
            QString::asprintf("%s Relay %d: LowState %s; Fn. %s; Alm: %d[s]; DeAlm %d[s]; Hold %s",
                              name.constData(), settings.RelayNumber + 1, lowText(*relay), fnText(*relay),
                              int32_t(relay->entryB), int32_t(relay->entryC), holdText(*relay)),
            cell);
    }
    // The link lives in the measurement and not in the relay: the item's code names the relay, and
    // the list's tail holds the value for this measurement.
    entry.setup.hasList = 1;
    k220::MeasSetupListItem item;
    item.size = 16;
    item.code = uint32_t(settings.RelayNumber);
    item.flag5 = 1;
    entry.setup.list.items.push_back(item);
    entry.setup.list.tail.tailD = settings.Val;
    Add(report, 0,
        QString::asprintf("%s Relay %d: Value %2.3f (Rel: LS %s; Fn %s; Alm: %d[s]; DeAlm: %d[s]; Hold: %s)",
                          name.constData(), settings.RelayNumber + 1, settings.Val, lowText(*relay),
                          fnText(*relay), int32_t(relay->entryB), int32_t(relay->entryC), holdText(*relay)),
        cell);
}

// Finds a condition that an earlier measurement already created, so that measurements with the
// same control share one index. Returns end() when there is none yet; the caller then creates it.
std::vector<ControlCondition>::iterator FindControlCondition(std::vector<ControlCondition>& conditions,
                                                             int32_t controlCellId, double low, double high,
                                                             int32_t mode, int32_t alarmId, bool& matched,
                                                             std::vector<UnitReportMessage>& report) {
    for (auto it = conditions.begin(); it != conditions.end(); ++it) {
        if (it->controlCellId != controlCellId || it->mode != mode)
            continue;
        // Mode 2 conditions are equal when both bounds are exactly equal, which works because they
        // are settings as entered. In mode 3 the stored bounds were computed from the limits, so
        // the alarm id is compared instead.
        if (mode == 2 && it->low == low && it->high == high)
            return it;
        if (mode == 3 && it->alarmId == alarmId)
            return it;
        if (mode != 2 && mode != 3) {
            Add(report, 2, QString::asprintf("Cell %d - Err cond %d", controlCellId, mode), nullptr);
            matched = false;
        }
    }
    return conditions.end();
}

// Searches by the cell that is measured, not by the one that receives the value; the two differ
// when a destination cell is set.
std::vector<std::unique_ptr<T516Assignment>>::iterator
FindAssignmentByCell(std::vector<std::unique_ptr<T516Assignment>>& entries, const CDataCell* cell) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->sourceCell == cell; });
}

namespace {

// The alarm condition of a control cell from its limits: the interval over the bands of at
// least the alarm's severity that follow the first one.
bool MakeAlarmInterval(I_Db* db, const LimitThresholdSet& limits, const SeverityRec& alarm, double& low,
                       double& high) {
    bool matched = false;
    low = -DBL_MAX;
    high = DBL_MAX;
    // Band i lies between thresholds i - 1 and i; the first and last are open to -DBL_MAX and
    // DBL_MAX. With thresholds 2, 5, 8, severities 1, 2, 3, 4 and an alarm of severity 3, band 2
    // sets low to 5 and high to 8, then band 3 lifts high to DBL_MAX: the interval is 5 to
    // DBL_MAX.
    for (size_t i = 0; i < limits.levelIds.size(); ++i) {
        SeverityRec level;
        if (!db->FindSeverityLevel(limits.levelIds[i], level))
            continue;
        // A weaker band before the first match is skipped; after it, it ends the interval, so the
        // result is one unbroken range.
        if (level.Severity < alarm.Severity) {
            if (matched)
                break;
            continue;
        }
        // Only the first matching band sets the lower end; the ones after it just move the upper
        // end.
        if (!matched)
            low = i == 0 ? -DBL_MAX : limits.thresholds[i - 1];
        high = i < limits.thresholds.size() ? limits.thresholds[i] : DBL_MAX;
        matched = true;
    }
    return matched;
}

// The machine-run threshold of the entry's machine: the cell's own value, or the measurement
// that measures the threshold cell on this unit.
void LinkThreshold(T516Assignment& entry, std::vector<std::unique_ptr<T516Assignment>>& entries,
                   std::vector<UnitReportMessage>& report, const char* unitName) {
    CDataCell* source = entry.sourceCell;
    CDataCell* thresholdCell = source ? source->FindMachineRunCell() : nullptr;
    if (!thresholdCell)
        return;
    k220::MeasSetupSection2& m = entry.setup.body.measurement;
    // The cell carries the threshold itself, so a number is stored and no other measurement is
    // needed.
    if (thresholdCell == source) {
        bool valid = false;
        double value = 0;
        if (source->GetMachineRunThreshold(valid, value) && value >= 0)
            m.tailValue1 = value;
        return;
    }
    // The search covers only accepted entries, so a threshold cell that is on another unit or was
    // skipped in the walk is reported as an error. The measurement itself stays in the script
    // without the link.
    auto found = FindAssignmentByCell(entries, thresholdCell);
    if (found == entries.end()) {
        Add(report, 2,
            QString::asprintf("%s - Cell not found on same txxx - %s ", unitName,
                              qUtf8Printable(PathText(thresholdCell, false))),
            thresholdCell);
        return;
    }
    m.tailWord1 = (*found)->setup.number;
}

} // namespace

// Returns false when the cells can't be read or the script can't be serialized; single cells that
// don't fit are skipped and the build goes on. Both script and report are cleared first, but
// limits and opcNames are only appended to, so callers pass empty lists.
bool CT516_Unit::BuildMeasurementScript(QByteArray& script, std::vector<UnitReportMessage>& report,
                                        std::vector<T516LimitRecord>& limits,
                                        std::vector<T516OpcNameRecord>& opcNames) {
    // The mutex has to be recursive: RunCollection and GetReportText call this while already
    // holding it.
    std::lock_guard<std::recursive_mutex> lock(m_UnitLock);
    report.clear();
    script.clear();
    const QString unitName = GetName();
    // Owns the bytes that u points to, so it must stay alive and unchanged as long as u is used in
    // messages.
    const QByteArray un = unitName.toUtf8();
    const char* u = un.constData();
    // Not a failure: the result is true with an empty script, and a warning tells why.
    if (!IsEnabled()) {
        Add(report, 1, QString::asprintf("%s is not enabled", u), nullptr);
        return true;
    }
    m_Assignments.clear();
    std::vector<CDataCell*> cells;
    if (!GetAssignedCells(cells)) {
        Add(report, 1, QString::asprintf("%s can't read datacell list", u), nullptr);
        return false;
    }
    I_Db* db = GetDatabase();
    const bool mpx = IsMpxEnabled();
    const bool hasParams = m_pTypeParams != nullptr;
    // A module has four channels, so 4 modules cover channels 0 to 15 and 16 modules cover 0 to
    // 63.
    int32_t moduleCount = 4;
    if (HasOptionalMpx()) {
        if (mpx) {
            moduleCount = 16;
            Add(report, 0, QString::asprintf("%s MPX enabled", u), nullptr);
        } else {
            Add(report, 0, QString::asprintf("%s MPX not enabled", u), nullptr);
        }
    } else {
        Add(report, 0, QString::asprintf("%s MPX present", u), nullptr);
    }
    const int32_t mpxTime = hasParams && m_pTypeParams->MPXTime > 0 ? m_pTypeParams->MPXTime : 0;
    const int32_t mpxTimeout = hasParams ? m_pTypeParams->MPXTrigTout : 0;
    if (mpx)
        Add(report, 0, QString::asprintf("%s - MPX time %d, MPX trig tout %d", u, mpxTime, mpxTimeout),
            nullptr);
    // All modules start from the shared defaults with their channels switched off. The walk over
    // the cells then adds what the measurements need, so a module that no cell uses keeps this
    // state.
    std::vector<ModuleSetup> modules(static_cast<size_t>(moduleCount));
    for (ModuleSetup& module : modules) {
        k220::CopyT516Channel(module, DefaultModuleSetup());
        module.slot = kModuleRecordSize;
        for (auto& channel : module.section.channelSetups)
            channel.active = 0;
        if (mpx) {
            module.section.setting5 = uint32_t(mpxTime);
            module.section.setting6 = uint32_t(mpxTimeout);
        }
    }

    MeasurementScript doc;
    if (hasParams && m_pTypeParams->DataLoggerMode != 0) {
        Add(report, 0, QString::asprintf("%s - Datalogger enabled", u), nullptr);
        doc.flag = 1;
    } else {
        Add(report, 0, QString::asprintf("%s - Datalogger not enabled ", u), nullptr);
        doc.flag = 0;
    }
    // Without type parameters the unit is taken to have 16 loops and 16 relays. The records are
    // created here with their numbers because AssignLoop and AssignRelay only look up existing
    // ones.
    const int32_t loopCount = hasParams ? m_pTypeParams->LoopNo : 16;
    const int32_t relayCount = hasParams ? m_pTypeParams->RelayNo : 16;
    doc.loops.clear();
    doc.relays.clear();
    for (int32_t i = 0; i < loopCount; ++i) {
        k220::T516Loop loop;
        loop.number = i;
        doc.loops.push_back(loop);
    }
    for (int32_t i = 0; i < relayCount; ++i) {
        k220::T516Relay relay;
        relay.size = 64;
        relay.entryA = uint32_t(i);
        relay.entryB = 0;
        relay.entryC = 0;
        relay.entryFlag = 0;
        // In the terms of AssignRelay's messages, an undescribed relay is "OR" and "Deennerg.",
        // without delays or latch.
        relay.entryD = 1;
        relay.entryE = 1;
        doc.relays.push_back(relay);
    }

    // Conditions are numbered from 1 in the order they are created.
    int32_t counter = 1;
    std::vector<ControlCondition> conditions;
    // Measurement number and condition index. The index is written into the measurements after the
    // walk, once it is known which conditions really go into the script.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::set<int32_t> described;
    const bool triggerCompat = g_UserGlobalSettings.TrexoTriggerCompat != 0;
    const int32_t edge = g_UserGlobalSettings.TrexoTriggerEdge == 1 ? 0 : 1;
    // Holds the report by reference, so it must not outlive this call.
    const RegulatorReport regulatorReport = [&report](int32_t level, const QString& text, CDataCell* cell) {
        Add(report, level, text, cell);
    };

    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (!cell->SupportsOnline()) {
            Add(report, 1, QString::asprintf("%s -  cant send to online", u), cell);
            continue;
        }
        if (!cell->GetEnableInOnline()) {
            Add(report, 1, QString::asprintf("%s -  datacell not enabled", u), cell);
            continue;
        }
        CBranch* point = cell->GetMeasPoint();
        if (point && !point->IsEnabledInOnline()) {
            Add(report, 1,
                QString::asprintf("%s -  MP : %s not enabled", u, qUtf8Printable(PathText(point, true))),
                cell);
            continue;
        }
        auto entry = std::make_unique<T516Assignment>();
        k220::MeasSetup& setup = entry->setup;
        k220::InitMeasSetup(setup);
        k220::MeasSetupSection2 section;
        k220::InitMeasSetupSection2(section);
        section.recordSize = 984;
        if (!MapCellToMeasSetup(cell, section, InstrumentCode(), report))
            continue;
        setup.recordSize = kSetupRecordSize;
        // The cell's id serves as the measurement's number. Loops, thresholds and the condition
        // pairs refer to the measurement by it.
        setup.number = uint32_t(cell->GetId());
        setup.treeItemId = cell->GetId();
        setup.body.kind = k220::Measurement;
        SetSetupName(setup, cell->GetName());
        k220::CopyMeasSetupSection2(setup.body.measurement, section);
        k220::MeasSetupSection2& m = setup.body.measurement;

        // 255 stands for no channel. If the first one stays unset, 255 / 4 = 63 is above any
        // module count here, so the check below refuses the cell too.
        uint8_t first = 255;
        uint8_t second = 255;
        k220::GetSetupInputChannel(m.params, first);
        k220::GetSetupSecondInputChannel(m.params, second);
        const int32_t module = first / 4;
        if (module >= moduleCount || (second != 255 && second / 4 >= moduleCount)) {
            Add(report, 2, QString::asprintf("%s -  channels are not valid", u), cell);
            continue;
        }
        // Both channels must sit on one module: 5 and 6 are both on module 1 and pass, while 3 and
        // 4 are on modules 0 and 1 and are refused.
        if (second != 255 && second / 4 != module) {
            Add(report, 2, QString::asprintf("%s - invalid channel setup for 2 channel measurement", u),
                cell);
            continue;
        }
        ModuleSetup& mod = modules[size_t(module)];
        // The place within the module: channel 6 is place 2 of module 1.
        const int32_t pos1 = first % 4;
        const int32_t pos2 = second % 4;
        if (cell->GetButtonTrig() == 2) {
            m.word3 = 1;
            Add(report, 0, QString::asprintf("%s - button triggered measurement!", u), cell);
        } else {
            m.word3 = 0;
        }
        if (cell->IsSpeed()) {
            modules[size_t(pos1)].byteC = 1;
            int32_t speedModule = cell->GetSpeedChannel();
            // A speed channel outside the unit's modules falls back to module 0, which also keeps
            // the index below in range.
            if (speedModule < 0 || speedModule >= moduleCount)
                speedModule = 0;
            ModuleSetup& sm = modules[size_t(speedModule)];
            const double ppr = cell->GetPulsesPerRev();
            const float level = cell->GetTachoTrigLevel();
            sm.section.processingOptions.count = ppr;
            sm.section.processingOptions.scale = level;
            sm.section.processingOptions.kind = uint32_t(edge);
            Add(report, 0,
                QString::asprintf("%s - speed channel :%d - ppr:%g, trig_th : %g ", u, speedModule, ppr,
                                  double(level)),
                cell);
        } else if (cell->IsDC()) {
            // The flags are only set, not reset, within the walk: cells on the same module add up,
            // and a channel used for both DC and dynamic measurements ends with both flags.
            mod.bytesB[pos1] = 1;
        } else if (cell->IsCenterLine()) {
            mod.bytesB[pos1] = 1;
            mod.bytesB[pos2] = 1;
        } else {
            mod.bytesA[pos1] = 1;
            if (second != 255)
                mod.bytesA[pos2] = 1;
        }
        if (triggerCompat) {
            const bool a = cell->HasTrigger() && cell->GetTrigControl() == 2;
            const bool b = cell->IsTimeType() && cell->HasAveraging() && cell->GetAveragesCount() > 1;
            const bool c = cell->IsSpecType() && cell->HasAveraging() && cell->GetAveragesCount() > 1 &&
                           cell->GetSpecAverageType() == 6;
            // The test on param2 makes this happen once per module: after the first such cell it
            // is 4, and later cells neither change it nor repeat the message.
            if ((a || b || c) && mod.section.pointParams.param2 != 4) {
                const char* format =
                    a   ? "%s - TrigCtrl meas - setting tacho trigger on module %d"
                    : b ? "%s - Time avg meas - setting tacho trigger on module %d"
                        : "%s - Spec time synchro avg meas - setting tacho trigger on module %d";
                Add(report, 0, QString::asprintf(format, u, module + 1), cell);
                modules[size_t(pos1)].byteC = 1;
                mod.section.pointParams.param2 = 4;
            }
        }
        CBranch* machine = cell->GetMachine();
        if (machine) {
            const double minSpeed = machine->GetMinSpeedHz();
            // Cells of several machines can share a module, so the lowest minimum speed is kept.
            if (minSpeed < mod.section.processingOptions.fraction)
                mod.section.processingOptions.fraction = minSpeed;
            // The time of five turns at the lowest speed, in whole seconds and at most 3600: 0.5
            // Hz gives 10, and 0.001 Hz would give 5000 and is cut to 3600. The lower bound also
            // keeps the division away from zero.
            if (minSpeed > 0 && minSpeed < 10000)
                mod.section.setting7 = uint32_t(std::min(3600.0, 5.0 / minSpeed));
            // DBL_MAX marks a bound that is not set. Each bound is tested on its own, and an unset
            // one must not be multiplied by the gear factor. With a factor of 1.5 a low bound of
            // 20 becomes 30.
            double low = DBL_MAX;
            double high = DBL_MAX;
            if (machine->GetMeasSpeedRange(low, high)) {
                const double gear = machine->GetSpeedFactor();
                if (low != DBL_MAX)
                    m.tailValue3 = low * gear;
                if (high != DBL_MAX)
                    m.tailValue4 = high * gear;
            }
        }
        int32_t delay = 0;
        // The machine's delay has precedence; the measuring point is asked only when there is no
        // machine.
        CBranch* delaySource = machine ? machine : point;
        if (delaySource && delaySource->GetParams())
            delay = delaySource->GetParams()->DelaySecAfterMin_Online;
        m.optionFlag = 1;
        m.optionValue = uint32_t(delay);
        FillRegulatorSettings(cell, m, regulatorReport, unitName);

        entry->meas = std::make_unique<CT500ClientMeas>(setup);
        entry->sourceCell = cell;
        entry->valueCell = cell;
        // A destination cell takes over the value, and with it the loop and relay settings used
        // below. If it can't be found, the measured cell keeps its own value.
        const int32_t target = cell->GetParams() ? cell->GetParams()->DstCellId : 0;
        if (target >= 1 && db) {
            if (CDataCell* value = db->FindCell(target))
                entry->valueCell = value;
        }
        // Needs valueCell and setup.number, so it comes after both are set.
        AssignLoop(*entry, doc, report, unitName);
        AssignRelay(*entry, doc, described, report, unitName);

        int32_t controlId = 0;
        double from = 0;
        double to = 0;
        int32_t mode = 0;
        int32_t alarm = 0;
        // Saving of this measurement may depend on the value of another cell, the control cell.
        // Equal conditions are shared, new ones are created below.
        if (cell->GetSavingControl(controlId, from, to, mode, alarm) && controlId >= 1) {
            bool clean = true;
            auto found = FindControlCondition(conditions, controlId, from, to, mode, alarm, clean, report);
            if (!clean) {
                // conflicting conditions: the measurement runs unconditioned
            } else if (found != conditions.end()) {
                pairs.emplace_back(int32_t(setup.number), found->index);
                Add(report, 0,
                    QString::asprintf("%s - controlled by %d - int: %g - %g", u, found->controlCellId,
                                      found->low, found->high),
                    cell);
            } else if (mode == 2 || mode == 3) {
                CDataCell* control = nullptr;
                // The control must be a static cell in this unit's own list. When there is none,
                // the continue below leaves the controlled cell out of the script.
                for (CDataCell* c : cells)
                    if (c && c->GetId() == controlId && c->IsStatic())
                        control = c;
                if (!control) {
                    Add(report, 0, QString::asprintf("%s - controllcell not found... ", u), cell);
                    continue;
                }
                ControlCondition condition{0, controlId, from, to, mode, alarm};
                if (mode == 3) {
                    LimitThresholdSet set;
                    // n thresholds part the scale into n + 1 bands, so 3 thresholds need 4 levels.
                    // MakeAlarmInterval relies on this when it reads the threshold below a band.
                    if (!control->GetLimitThresholds(set) ||
                        set.levelIds.size() != set.thresholds.size() + 1) {
                        Add(report, 0, QString::asprintf("%s - err limits???", u), cell);
                        continue;
                    }
                    SeverityRec alarmLevel;
                    if (!db || !db->FindSeverityLevel(alarm, alarmLevel)) {
                        Add(report, 0, QString::asprintf("%s - alarm %d not found in db???", u, alarm), cell);
                        continue;
                    }
                    // The alarm has to be one of the control cell's own levels. That guarantees
                    // MakeAlarmInterval at least one matching band, which is why its result is not
                    // tested.
                    const bool present =
                        std::any_of(set.levelIds.begin(), set.levelIds.end(), [&](int32_t id) {
                            SeverityRec level;
                            return db->FindSeverityLevel(id, level) && level.Id == alarm;
                        });
                    if (!present) {
                        Add(report, 0,
                            QString::asprintf("%s - alarm %d was not found in controll cell", u, alarm),
                            cell);
                        continue;
                    }
                    MakeAlarmInterval(db, set, alarmLevel, condition.low, condition.high);
                }
                // The number is taken only here, after all checks, so a refused condition leaves
                // no gap.
                condition.index = counter++;
                conditions.push_back(condition);
                pairs.emplace_back(int32_t(setup.number), condition.index);
                Add(report, 0,
                    QString::asprintf("%s - controlled by %d - int: %g - %g", u, controlId, condition.low,
                                      condition.high),
                    cell);
            }
        }

        QString suffix;
        bool hasThreshold = false;
        double threshold = 0;
        if (cell->GetMachineRunThreshold(hasThreshold, threshold) && hasThreshold && threshold > 0)
            suffix += QString::asprintf(" threshold %g", threshold);
        // This is only text for the message. The real link is made by LinkThreshold after the
        // walk, which looks at accepted entries and not at the plain cell list.
        if (CDataCell* thresholdCell = cell->FindMachineRunCell(); thresholdCell && thresholdCell != cell) {
            const bool assigned = std::find(cells.begin(), cells.end(), thresholdCell) != cells.end();
            suffix += QString::asprintf(assigned ? " thld cell : %s"
                                                 : " thld cell not found, different txxx device? %s ",
                                        qUtf8Printable(PathText(thresholdCell, false)));
        }
        // The reference stays valid after the move: only the pointer changes hands, and the vector
        // may grow without moving the entry itself.
        T516Assignment& e = *entry;
        m_Assignments.push_back(std::move(entry));
        Add(report, 0,
            QString::asprintf("%s - Measurement %s OK %s", u, qUtf8Printable(GetMeasSetupNameW(e.setup)),
                              qUtf8Printable(suffix)),
            cell);
        QString opcName;
        // The record copies the setup as it is now, before condition indexes and threshold links
        // are filled in.
        if (cell->GetCustomOpcName(opcName) && !opcName.isEmpty())
            opcNames.push_back(T516OpcNameRecord{T516EntryCopy(e), opcName});
        if (cell->IsSingleValue()) {
            // Collects the highest limit over all threshold packs together with the unit of its
            // pack: limits of 4.5 and 7.1 give 7.1. The loop condition covers a cell without
            // packs, and without any limit no record is made.
            const std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
            bool found = false;
            double highest = -DBL_MAX;
            k220::PhysicalUnit unit{};
            for (int p = 0; packs && p < packs->limVect.GetCount(); ++p) {
                const LimitsPack* pack = packs->limVect[p];
                if (pack->type != LIMIT_PACK_THRESHOLD)
                    continue;
                for (int l = 0; l < pack->limits.GetCount(); ++l) {
                    if (!found || pack->limits[l]->dVal > highest) {
                        highest = pack->limits[l]->dVal;
                        unit = pack->unit;
                        found = true;
                    }
                }
            }
            if (found)
                limits.push_back(T516LimitRecord{T516EntryCopy(e), unit, highest});
        }
        if (point && !cell->IsSpeed() && !cell->IsBinaryInput()) {
            // The sensor positions depend on the point's number of directions. Other point types
            // leave the list empty: no sensor is mapped, but the speed is still set.
            std::vector<int32_t> positions;
            if (point->GetType() == BRANCH_POINT_1D)
                positions = {1};
            else if (point->GetType() == BRANCH_POINT_2D)
                positions = {2, 3};
            else if (point->GetType() == BRANCH_POINT_3D)
                positions = {4, 5, 6};
            bool sensorFailed = false;
            bool anySensor = false;
            for (int32_t position : positions) {
                ChannelSensorRec sensor;
                // A missing sensor ends the search without counting as a failure; positions
                // already mapped stay.
                if (!FindInheritedChannelSensor(point, uint32_t(position), sensor))
                    break;
                anySensor = true;
                QString message;
                // On failure the measurement stays in the script, since its entry was stored
                // above; only the speed and settling steps for the module are skipped.
                if (!MapSensorToChannel(sensor, position, point, mod.section, 1, InstrumentCode(), message)) {
                    Add(report, 1,
                        QString::asprintf("%s - Measurement %s ErrSensor  %s", u,
                                          qUtf8Printable(GetMeasSetupNameW(e.setup)),
                                          qUtf8Printable(message)),
                        cell);
                    sensorFailed = true;
                    break;
                }
            }
            if (!sensorFailed) {
                // Messages name modules by letter: 0 is A, 3 is D.
                const char letter = char('A' + module);
                const double speed = point->GetSpeedHz();
                // Negative values and DBL_MAX count as no speed. The module has one speed for all
                // its cells: 0 means not set yet, and a different later value replaces the earlier
                // one with a warning.
                if (speed >= 0 && speed != DBL_MAX) {
                    if (mod.section.setting1 == 0)
                        Add(report, 0,
                            QString::asprintf("%s - Module %c - Setting speed %g Hz", u, letter, speed),
                            nullptr);
                    else if (mod.section.setting1 != speed)
                        Add(report, 1,
                            QString::asprintf("%s - Module %c - Overwriting speed %g Hz with %g Hz", u,
                                              letter, mod.section.setting1, speed),
                            nullptr);
                    mod.section.setting1 = speed;
                }
                // The longest settling of all points on the module wins, each limited to 0 to
                // 1000. Points with 200, 1500 and 300 leave the module at 1000.
                const int32_t settling = anySensor ? std::clamp(point->GetPointSettling(), 0, 1000) : 0;
                if (uint32_t(settling) > mod.section.setting2) {
                    Add(report, 0,
                        QString::asprintf("%s - Module %c - Settling Prolongation %d", u, letter, settling),
                        nullptr);
                    mod.section.setting2 = uint32_t(settling);
                }
            }
        }
    }

    doc.ClearModulesAndMeasurements();
    doc.title = db ? db->GetTitle() : QString();
    // The modules are copied only now, because any cell in the walk could still change a shared
    // one. The size comes first, since SetModule and SetMeasurement ignore indexes that don't
    // exist.
    doc.SetSize(uint32_t(moduleCount), uint32_t(m_Assignments.size()));
    for (size_t i = 0; i < modules.size(); ++i)
        doc.SetModule(i, modules[i]);
    doc.conditions.clear();
    for (const ControlCondition& condition : conditions) {
        // The control cell may have been skipped in the walk although it is in the unit's list.
        // Its condition is then dropped, and the measurements that wanted it get no index.
        auto control = std::find_if(m_Assignments.begin(), m_Assignments.end(), [&](const auto& a) {
            return a->setup.treeItemId == condition.controlCellId;
        });
        if (control == m_Assignments.end())
            continue;
        ScriptCondition sc;
        k220::CopyMeasSetup(sc.setup, (*control)->setup);
        // The condition carries a copy of the control cell's setup, renumbered with its own index;
        // the original measurement keeps the cell id.
        sc.setup.number = uint32_t(condition.index);
        sc.name = PathText((*control)->valueCell, true);
        CDataCell* valueCell = (*control)->valueCell;
        if (valueCell && valueCell->GetDataType() == 20) {
            const double lo = condition.low;
            const double hi = condition.high;
            int32_t level = 0;
            const char* text = nullptr;
            // A binary value is only 0 or 1, so the interval is reduced to one of four cases: 2 to
            // 3 is always false, -1 to 2 always true, -1 to 0.5 true for 0, and 0.5 to 2 true for
            // 1. The first two tests must come first, as the last two only look at the upper end.
            if ((lo < 0 && hi <= 0) || (lo >= 1 && hi > 1)) {
                sc.value4 = 3;
                level = 1;
                text = "%s - Condition will always be false";
            } else if (lo <= 0 && hi >= 1) {
                sc.value4 = 0;
                level = 1;
                text = "%s - Condition will always be true";
            } else if (hi < 1) {
                sc.value4 = 1;
                text = "%s - Condition true if bin == 0 ";
            } else {
                sc.value4 = 2;
                text = "%s - Condition true if bin != 0 ";
            }
            Add(report, level, QString::asprintf(text, u), valueCell);
        } else {
            // Other values keep their numeric interval; ends left open by an alarm are -DBL_MAX or
            // DBL_MAX.
            sc.value4 = 4;
            sc.value3 = condition.low;
            sc.value5 = condition.high;
        }
        doc.conditions.push_back(std::move(sc));
        // Writes the condition's index into every measurement that was paired with it in the walk.
        for (const auto& [measId, index] : pairs) {
            if (index != condition.index)
                continue;
            auto target =
                std::find_if(m_Assignments.begin(), m_Assignments.end(),
                             [id = measId](const auto& a) { return int32_t(a->setup.number) == id; });
            if (target != m_Assignments.end())
                (*target)->setup.body.measurement.word2 = uint32_t(index);
        }
    }
    // All links must be written before SetMeasurement, which copies the setup. LinkThreshold needs
    // the full list, so it can't run during the walk.
    for (size_t i = 0; i < m_Assignments.size(); ++i) {
        LinkThreshold(*m_Assignments[i], m_Assignments, report, u);
        doc.SetMeasurement(i, m_Assignments[i]->setup);
    }

    // On the heap, as 20 MB would not fit on a usual thread stack. It is freed when the build
    // returns.
    std::vector<uint8_t> buffer(kScriptBufferSize);
    k220::StreamMem stream;
    stream.Attach(buffer.data(), kScriptBufferSize);
    stream.SetLength(0);
    if (doc.Write(stream) != 0) {
        Add(report, 0, QString::asprintf("%s - cant serialize setup", u), nullptr);
        return false;
    }
    // The position after writing is the script's length, so only the used part of the buffer is
    // copied out. If reading back fails, script is emptied, so a caller doesn't get a half-filled
    // one.
    const int64_t length = stream.Tell();
    script.resize(qsizetype(length));
    if (!stream.Rewind() || !stream.Read(script.data(), uint32_t(length))) {
        script.clear();
        Add(report, 0, QString::asprintf("%s - cant read setup", u), nullptr);
        return false;
    }
    return true;
}
