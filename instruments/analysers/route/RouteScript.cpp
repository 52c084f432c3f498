/*
 * Builds the folder that carries a route to the analyser and takes limits from such a folder's
 * side data back into a cell. WriteRouteScript flattens the item tree once into a list of entries
 * and a set of tables; the entries become the binary script, the tables the JSON file scriptex.
 * Pictures and references are written between the two, and the empty file script.orvex comes last,
 * because its presence declares the folder complete. ApplyScriptLimits goes the other way: it
 * finds a measurement's limits in scriptex by the same route id the writer used and stores them
 * with the cell.
 */
#include "instruments/analysers/route/RouteScript.h"

#include "analyser/MeasSetup.h"
#include "core/FileUtils.h"
#include "core/I_InfoWnd.h"
#include "core/JsonUtils.h"
#include "core/StringUtils.h"
#include "core/k220/Stream.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "analyser/DefinitionValues.h"
#include "core/texts/StrInstr.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteReferences.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// First of the two 32-bit words that open the script.
constexpr uint32_t kScriptVersion = 5;

// The item's own record, written as it is; the writer's changes go to a copy.
struct RouteEntry {
    // Both members point into the route's tree, so the tree must stay alive and unchanged while
    // entries are in use.
    CZemo4RouteItem* item;
    const k220::MeasSetup& setup;
};

// The library is keyed by bearing, the other three tables by route id. The ordered containers also
// fix the order in which scriptex lists its members.
struct RouteTables {
    std::map<uint32_t, BearingRec> library;
    std::map<int32_t, std::set<uint32_t>> relations;
    std::map<int32_t, std::set<QString>> paths;
    std::map<int32_t, ZemoRouteLimits> limits;
};

// ApplyScriptLimits makes the same signed conversion for its lookup; the two must agree or the
// limits are not found.
int32_t RouteId(const CZemo4RouteItem* item) {
    return static_cast<int32_t>(item->Setup().number);
}

// A parent is listed before its children, and the script is written in this order.
void CollectRouteEntries(CZemo4RouteItem* item, std::vector<RouteEntry>& entries, RouteTables& tables) {
    entries.push_back({item, item->Setup()});
    const ZemoRouteScriptData& data = item->ScriptData();
    for (const auto& [key, bearing] : data.bearings) {
        // emplace keeps the first bearing stored under a key, so a bearing used at several items
        // is listed once, while relations records each item that uses it.
        tables.library.emplace(key, bearing);
        tables.relations[RouteId(item)].insert(key);
    }
    if (!data.paths.empty())
        tables.paths[RouteId(item)] = data.paths;
    // These are the three kinds LimitRecordJson can name: 2 iso10816, 3 quelm, 4 user. An item
    // with another kind gets no limits entry.
    if (data.limits.kind >= 2 && data.limits.kind <= 4)
        tables.limits[RouteId(item)] = data.limits;
    for (size_t i = 0; i < item->GetChildCount(); ++i)
        CollectRouteEntries(item->ChildItem(i), entries, tables);
}

// JSON member names are text, so numeric keys go in as decimals. The 64-bit parameter holds
// unsigned bearing keys and signed route ids without loss.
QString Key(int64_t number) {
    return QString::number(number);
}

Json::Value Utf8(const QString& text) {
    return Json::Value(CStringToUtf8(text));
}

// Overwrites the four factors in place. With PD or BD at zero the stored factors stay, since both
// serve as divisors below.
void UpdateBearingFactors(BearingRec& bearing) {
    // Bit 0: the factors were entered directly, not derived from the geometry.
    if ((bearing.Ver & 1) != 0 || bearing.PD == 0.0 || bearing.BD == 0.0)
        return;
    // With NB 9, BD 8, PD 40 and CA 0, x is 0.2. That gives BPFI 4.5 * 1.2 = 5.4, BPFO 4.5 * 0.8 =
    // 3.6, BSF 2.5 * 0.96 = 2.4, and FTF 0.4 if Fixed is 1, else 0.6.
    const double x = bearing.BD / bearing.PD * std::cos(bearing.CA * M_PI / 180.0);
    bearing.BPFI = bearing.NB / 2.0 * (1.0 + x);
    bearing.BPFO = bearing.NB / 2.0 * (1.0 - x);
    bearing.BSF = bearing.PD / (2.0 * bearing.BD) * (1.0 - x * x);
    bearing.FTF = bearing.Fixed == 1 ? (1.0 - x) / 2.0 : (1.0 + x) / 2.0;
}

Json::Value LimitRecordJson(const ZemoRouteLimits& limits) {
    Json::Value record(Json::objectValue);
    auto unit = [&] {
        Json::Value u(Json::objectValue);
        u["id"] = limits.unitId;
        u["prefix"] = limits.unitPrefix;
        u["user"] = Utf8(limits.unitText);
        record["lim_unit"] = u;
    };
    // The array comes into being with the first append, so an empty list leaves the member out
    // altogether. The same holds for lim_vals, and the reader takes a missing list as empty.
    auto ids = [&] {
        for (int32_t id : limits.alarmIds)
            record["alarm_ids"].append(id);
    };
    auto values = [&] {
        for (double v : limits.values)
            record["lim_vals"].append(v);
    };
    switch (limits.kind) {
    case 2:
        record["type"] = "iso10816";
        // Groups 3 to 6 are written as 1 to 4, so 5 becomes 3. A value outside this range leaves
        // mach_grp out, just as an unknown foundation leaves out mach_fnd.
        if (limits.isoGroup >= 3 && limits.isoGroup <= 6)
            record["mach_grp"] = limits.isoGroup - 2;
        if (limits.isoFoundation == 3)
            record["mach_fnd"] = "rigid";
        else if (limits.isoFoundation == 4)
            record["mach_fnd"] = "flexible";
        unit();
        ids();
        values();
        break;
    case 3:
        record["type"] = "quelm";
        record["coef"] = limits.coefficient;
        ids();
        break;
    // Kind 4 ends up here, as the collecting walk lets only 2 to 4 through.
    default:
        record["type"] = "user";
        unit();
        ids();
        values();
        break;
    }
    return record;
}

// The database the route's items came from, found by the hash the records carry.
I_Db* RouteDatabase(const std::vector<RouteEntry>& entries) {
    CDbList* list = GetProgramDbList();
    if (!list)
        return nullptr;
    // The first hash that belongs to an open database decides for the whole route; entries with
    // hash 0 say nothing and are passed over.
    for (const RouteEntry& entry : entries) {
        if (entry.setup.databaseHash == 0)
            continue;
        if (I_Db* db = list->FindByNameHash(entry.setup.databaseHash))
            return db;
    }
    return nullptr;
}

Json::Value ScriptExJson(const RouteTables& tables, I_Db* db) {
    Json::Value root(Json::objectValue);
    Json::Value bearings(Json::objectValue);
    // Starts as null and turns into an object with the first member, so an empty table is written
    // as null and not as {}. relations, paths and alarms work alike.
    Json::Value library(Json::nullValue);
    for (const auto& [key, stored] : tables.library) {
        // The factors are recomputed on a copy; the collected tables stay as they were.
        BearingRec bearing = stored;
        UpdateBearingFactors(bearing);
        Json::Value b(Json::objectValue);
        b["name"] = Utf8(bearing.Name);
        b["FTF"] = bearing.FTF;
        b["BSF"] = bearing.BSF;
        b["BPFO"] = bearing.BPFO;
        b["BPFI"] = bearing.BPFI;
        library[Key(key).toStdString()] = b;
    }
    Json::Value relations(Json::nullValue);
    for (const auto& [id, keys] : tables.relations) {
        Json::Value list(Json::arrayValue);
        for (uint32_t key : keys)
            list.append(key);
        relations[Key(id).toStdString()] = list;
    }
    bearings["library"] = library;
    bearings["relations"] = relations;
    root["bearings"] = bearings;
    Json::Value paths(Json::nullValue);
    for (const auto& [id, texts] : tables.paths) {
        Json::Value list(Json::arrayValue);
        for (const QString& text : texts)
            list.append(Utf8(text));
        paths[Key(id).toStdString()] = list;
    }
    root["orvex_paths"] = paths;
    Json::Value limits(Json::objectValue);
    Json::Value alarms(Json::nullValue);
    if (db) {
        for (const SeverityRec& level : db->GetSeverityLevels()) {
            Json::Value a(Json::objectValue);
            a["name"] = Utf8(level.Name);
            // The mask keeps the low 24 bits, so anything above them cannot lengthen the text: 255
            // becomes #0000FF.
            a["color"] = QString::asprintf("#%06X", static_cast<unsigned>(level.Color) & 0xFFFFFFu).toStdString();
            a["severity"] = level.Severity;
            a["id"] = level.Id;
            alarms.append(a);
        }
    }
    limits["alarms"] = alarms;
    // The records share one object with "alarms". Their names are decimal numbers, so they cannot
    // collide with it.
    for (const auto& [id, record] : tables.limits)
        limits[Key(id).toStdString()] = LimitRecordJson(record);
    root["limits"] = limits;
    return root;
}

// A geared machine whose speed at the cell cannot be found needs a tacho position.
bool LacksTachoPosition(CDataCell* cell, CBranch* machine) {
    double ratio = 1.0;
    // A ratio of exactly 1 means the cell turns at the machine's speed and needs no tacho
    // position. A missing machine ends here too, which keeps null out of the caller's list.
    if (!machine || !GetSpeedFactorToAncestor(cell, machine, ratio) || ratio == 1.0)
        return false;
    if (machine->GetTachoBranchOfMachine())
        return false;
    QString source;
    const double speed = GetTreeItemSpeedHz(cell->GetParent(), source);
    // Zero is a known speed. A negative value, DBL_MAX and NaN all count as not found; the negated
    // form is what catches NaN.
    return !(speed >= 0.0 && speed < DBL_MAX);
}

// The cell's last stored value in the measurement's unit, as the analyser shows it before
// measuring; false when there is none or the units do not convert.
bool LastValueRecord(CDataCell* cell, const k220::MeasSetupSection2& measurement, k220::StampedRecord& record) {
    auto* values = dynamic_cast<IReportStaticDataIf*>(cell);
    std::vector<MeasValue> stored;
    if (!cell->IsStatic() || !values || !values->GetReportValues(stored) || stored.empty())
        return false;
    const MeasValue& last = stored.back();
    k220::PhysicalUnit unit;
    double factor = 1.0;
    double offset = 0.0;
    // A definition without a unit gives no record, whereas WriteStaticReference sends such a value
    // unconverted.
    if (!k220::GetDefinitionUnit(measurement.params, unit) ||
        !k220::GetUnitConversion(cell->GetUnit(), unit, factor, offset))
        return false;
    k220::FillStampedRecord(record, platform::TicksToFileTime(last.time), last.speed, last.value1 * factor + offset,
                            DBL_MAX, DBL_MAX, 0);
    return true;
}

// The measurement carries results of an earlier measuring that the route must not send.
bool HasPreviousValues(const k220::MeasSetupSection2& measurement) {
    // The blank state is measOption 0, flags 1, tag 0 and neither stamp set. Any departure makes
    // WriteRouteScript write a reset copy.
    return measurement.measOption != 0 || measurement.stamp.flags != 1 || measurement.stamp.tag != 0 ||
           measurement.stampA || measurement.stampB;
}

// The machine-type pictures of the machines and points, shrunk to the analyser's screen,
// in "notices/images/<route id>/img.jpg". Without a picture codec there are none. A picture
// is no part of the route the analyser measures: one that is not written is skipped, told in
// the instrument's messages, and its broken file removed.
void WriteMachineImages(CZemo4ProInstrument* instrument, const std::vector<RouteEntry>& entries,
                        const QString& folder) {
    IPictureCodec* codec = GetPictureCodec();
    if (!codec || !g_UserGlobalSettings.RouteImages)
        return;
    // A setting of zero or less falls back to 500 for the longest side.
    const int32_t maxSide =
        g_UserGlobalSettings.RouteImages_MaxSize > 0 ? static_cast<int32_t>(g_UserGlobalSettings.RouteImages_MaxSize) : 500;
    for (const RouteEntry& entry : entries) {
        const uint32_t kind = entry.setup.body.kind;
        auto* branch = dynamic_cast<CBranch*>(entry.item->GetLink());
        int32_t imageId = 0;
        // The order matters: the link must be a branch before it is asked for its image id, and
        // only machines and measuring points are considered.
        if ((kind != k220::Machine && kind != k220::MeasPoint) || !branch || !branch->GetMachTypeImageId(imageId) ||
            imageId <= 0 || !branch->GetDb())
            continue;
        QByteArray bytes;
        if (!branch->GetDb()->ReadImageData(imageId, bytes) || bytes.isEmpty())
            continue;
        const QString imageFolder = folder + QStringLiteral("/notices/images/") + Key(RouteId(entry.item));
        // A folder that cannot be made costs this one picture and no more.
        if (!CreateFolderPath(imageFolder))
            continue;
        const QString imagePath = imageFolder + QStringLiteral("/img.jpg");
        // Without a file the picture could not be read, which is no write error.
        if (!codec->WriteShrunkJpeg(bytes, maxSide, imagePath) && QFile::exists(imagePath)) {
            QFile::remove(imagePath);
            instrument->AddMessage(QStringLiteral("route ! write error\r\n%s"), imagePath);
        }
    }
}

} // namespace

// Returns 1 only after the marker has been created; each earlier exit leaves the folder without
// one.
int32_t WriteRouteScript(CZemo4ProInstrument* instrument, CZemo4InstrumentRoute* route, const QString& folder,
                         I_InfoWnd* progress, double fromPercent, double toPercent) {
    if (!instrument || !route || !route->GetRootItem())
        return 0;
    // The old folder goes first, since a script.orvex left in it would present the new,
    // half-written content as finished.
    if (PathExists(folder))
        DeletePathSilently(folder);
    CreateFolderForEveryone(folder);
    const QString scriptPath = folder + QStringLiteral("/script");
    k220::StreamFileBuffered script;
    if (!script.OpenWrite(scriptPath)) {
        instrument->AddMessage(QStringLiteral("route ! open for writing\r\n%s"), scriptPath);
        return 0;
    }
    // A short script would be loaded by the analyser as a broken route: any failed write
    // ends here, before the marker that makes the folder a finished route.
    auto writeFailed = [&] {
        script.Close();
        instrument->AddMessage(QStringLiteral("route ! write error\r\n%s"), scriptPath);
        return 0;
    };
    const uint32_t header[2] = {kScriptVersion, 0};
    if (!script.Write(header, sizeof header))
        return writeFailed();

    std::vector<RouteEntry> entries;
    RouteTables tables;
    // Collecting comes before writing because the progress step needs the number of entries, and
    // scriptex needs the tables at the end.
    CollectRouteEntries(route->GetRootItem(), entries, tables);

    const bool withReferences = route->referenceKind != 1;
    // With references the script gets the first half of the range. For 0 to 100 and 200 entries
    // that is 50 / 200 = 0.25 per entry, and the references take 50 to 100.
    const double mid = withReferences ? (fromPercent + toPercent) / 2.0 : toPercent;
    const double step = entries.empty() ? 0.0 : (mid - fromPercent) / static_cast<double>(entries.size());
    double position = fromPercent;
    std::vector<CBranch*> withoutTacho;
    // One copy serves all entries; record points to it just until the entry has been written.
    k220::MeasSetup changed;
    for (const RouteEntry& entry : entries) {
        position += step;
        if (progress)
            progress->SetInfoValue(position);
        const k220::MeasSetup* record = &entry.setup;
        if (entry.setup.body.kind == k220::Measurement) {
            k220::StampedRecord last;
            bool withLast = false;
            if (CDataCell* cell = FindEntryCell(entry.item, entry.setup)) {
                CBranch* machine = cell->GetMachine();
                // A machine usually has several cells, so the search keeps it to one entry and
                // thus to one warning.
                if (LacksTachoPosition(cell, machine) &&
                    std::find(withoutTacho.begin(), withoutTacho.end(), machine) == withoutTacho.end())
                    withoutTacho.push_back(machine);
                // The setting is tested first, so stored values are not read when they are not
                // wanted.
                withLast = g_UserGlobalSettings.RouteSendLast && LastValueRecord(cell, entry.setup.body.measurement, last);
            }
            // Only a record that changes is copied: the previous values go, the last value comes.
            if (withLast || HasPreviousValues(entry.setup.body.measurement)) {
                k220::CopyMeasSetup(changed, entry.setup);
                // The reset must come before SetStampA, or it would wipe out the value just put
                // in.
                k220::ResetMeasurementStamps(changed.body.measurement);
                if (withLast)
                    k220::SetStampA(changed.body.measurement, last);
                record = &changed;
            }
        }
        // Machines, points and other items are written too, not just measurements.
        if (!k220::WriteMeasSetup(*record, script))
            return writeFailed();
    }
    // One line per such machine.
    for (size_t i = 0; i < withoutTacho.size(); ++i)
        route->AddResultWarning(nullptr, g_strInstr.MachineTachoPositionIsNotDefined);
    // The close can still fail on buffered data, so it is checked like any write, and nothing else
    // is added to the folder after a failure.
    if (!script.Close()) {
        instrument->AddMessage(QStringLiteral("route ! write error\r\n%s"), scriptPath);
        return 0;
    }
    WriteMachineImages(instrument, entries, folder);
    QString unwritten;
    if (withReferences && !WriteRouteReferences(route, folder, progress, mid, toPercent, &unwritten)) {
        instrument->AddMessage(QStringLiteral("route ! write error\r\n%s"), unwritten);
        return 0;
    }
    // The side file goes before the marker, which says the folder is a finished route.
    const QString scriptexPath = folder + QStringLiteral("/scriptex");
    // relations needs no test of its own, because it is filled together with library. With all
    // tables empty no scriptex is written.
    if ((!tables.library.empty() || !tables.paths.empty() || !tables.limits.empty()) &&
        !WriteJsonFile(scriptexPath, ScriptExJson(tables, RouteDatabase(entries)))) {
        instrument->AddMessage(QStringLiteral("route ! write error\r\n%s"), scriptexPath);
        return 0;
    }

    // The file stays empty; that it exists is the whole message.
    QFile marker(folder + QStringLiteral("/script.orvex"));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    marker.close();
    // Set last, so a route that failed on the way keeps its former status.
    route->SetStatus(PROJECT_STATUS_SENT);
    return 1;
}

namespace {

// The member of an object; null for a missing member or a value that is no object.
const Json::Value* Member(const Json::Value* object, const std::string& key) {
    // Accepting and returning null lets lookups be nested without checks in between. The result
    // points into the document, which must outlive it.
    return object && object->isObject() && object->isMember(key) ? &(*object)[key] : nullptr;
}

} // namespace

// All changes are made to a clone of the cell's packs, so an early false leaves the cell as it
// was.
bool ApplyScriptLimits(const Json::Value& scriptex, const k220::MeasSetup& setup, CDataCell* cell) {
    if (!cell)
        return false;
    std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    if (!packs)
        packs = std::make_unique<LimPackVect>();
    // A first pack of a type other than 1 is kept and not replaced by limits from the script.
    if (packs->limVect.GetCount() > 0 && packs->limVect[0]->type != 1)
        return false;
    const Json::Value* entry =
        Member(Member(&scriptex, "limits"), Key(static_cast<int32_t>(setup.number)).toStdString());
    if (!entry || !entry->isObject())
        return false;
    const Json::Value* typeValue = Member(entry, "type");
    const std::string type = typeValue && typeValue->isString() ? typeValue->asString() : std::string();
    I_Db* db = cell->GetDb();
    const std::vector<SeverityRec> levels = db ? db->GetSeverityLevels() : std::vector<SeverityRec>();
    if (levels.empty())
        return false;
    k220::PhysicalUnit unit;
    k220::GetDefinitionUnit(setup.body.measurement.params, unit);
    // A cell without packs gets one of type 1 with the first severity level, so that the code
    // below has a pack to change.
    if (packs->limVect.GetCount() == 0) {
        auto* pack = new LimitsPack;
        pack->type = 1;
        pack->unit = unit;
        pack->alarmId.Add(new SDS_INT(levels.front().Id));
        packs->limVect.Add(pack);
    }
    LimitsPack& pack = *packs->limVect[0];
    // Returns a copy, and an empty array when the member is missing or is no array, so callers can
    // use size and loops directly.
    auto numbers = [&](const char* member) {
        const Json::Value* list = Member(entry, member);
        return list && list->isArray() ? *list : Json::Value(Json::arrayValue);
    };
    if (type == "quelm") {
        const Json::Value* coef = Member(entry, "coef");
        const double factor = coef && coef->isNumeric() ? coef->asDouble() : 1.0;
        // The pack types match the kinds the script was written from: 2 iso10816, 3 quelm, 4 user.
        pack.type = 3;
        // A missing, zero or negative coefficient becomes 1.0, so the stored factor is positive.
        pack.quelmlim_lvl = factor > 0.0 ? factor : 1.0;
        pack.unit = unit;
    } else if (type == "iso10816") {
        pack.type = 2;
        pack.unit = unit;
    } else if (type == "user") {
        const Json::Value ids = numbers("alarm_ids");
        const Json::Value values = numbers("lim_vals");
        // The user's zones fit the database only when it has the analyser's four levels.
        if (levels.size() != 4 || ids.size() != values.size() + 1)
            return false;
        pack.type = 4;
        pack.unit = unit;
        // Clearing comes before filling; otherwise the ids from the file would follow those
        // already in the pack. There is one id more than values, as three limits divide four
        // zones.
        pack.alarmId.RemoveAll();
        for (const Json::Value& id : ids)
            pack.alarmId.Add(new SDS_INT(id.asInt()));
        pack.limits.RemoveAll();
        for (const Json::Value& value : values)
            pack.limits.Add(new SDS_DOUBLE(value.asDouble()));
    } else {
        // An unknown or missing type stores nothing, since the changed clone is simply dropped.
        return false;
    }
    // The packs must be in the cell before it is written to the database, and the result of that
    // write is the result of the whole call.
    cell->SetLimitPacks(*packs);
    return cell->InsertIntoDb();
}
