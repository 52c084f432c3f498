/*
 * Turns a cell's data from the legacy layouts into the present ones: 64-byte value records into
 * MeasValue, graph marks into Label, limit groups into LimitsPack. Static values and reference
 * values share AppendLegacyRecords and ConvertLegacyRecord, where the kind derived from the data
 * type decides which doubles of a record count. Marks and limit groups are read through the cell's
 * I_Db, added to the labels or packs that exist already, and followed by InsertIntoDb. The public
 * steps answer 1 or 0, and without a database the mark, reference and limit steps do nothing.
 */
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/AlertTypes.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"

#include <cmath>
#include <cstring>

namespace {

// Bytes of a record: time at 0, real and imaginary part at 8 and 16, speed at 24, two more doubles
// at 32 and 40, flags at 51, severity at 52, instrument type at 56.
constexpr int64_t kLegacyRecordBytes = 64;

enum class LegacyKind { None, Single, AmplitudePhase, CenterLine, PhaseShift };

// None marks a type without such records; ConvertLegacyStaticValues then returns before it touches
// its output.
LegacyKind LegacyKindOfType(int32_t dataType) {
    switch (dataType) {
    case 1:  // overall
    case 2:  // demodulated overall
    case 3:  // manual
    case 4:  // DC
    case 5:  // SMAX
    case 6:  // speed
    case 11: // speed process
    case 20: // binary input
    case 24: // infrared temperature
    case 46: // eccentricity
        return LegacyKind::Single;
    case 14:
        return LegacyKind::AmplitudePhase;
    case 17:
    case 28:
        return LegacyKind::CenterLine;
    case 18:
        return LegacyKind::PhaseShift;
    default:
        return LegacyKind::None;
    }
}

// The types whose reference values are converted with their values.
bool ConvertsRefValues(int32_t dataType) {
    // Each type listed here is of kind Single, which ConvertLegacyRefValues relies on. Type 4 is
    // Single too but is left out, so its reference stays as stored.
    switch (dataType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 11:
    case 20:
    case 24:
    case 46:
        return true;
    default:
        return false;
    }
}

// Copied bytewise, because the block gives no guarantee of alignment for a double.
double ReadDouble(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

MeasValue ConvertLegacyRecord(const uint8_t* rec, LegacyKind kind) {
    MeasValue v;
    InitMeasValue(v);
    // Only bits 5 (0x20) and 7 (0x80) are carried over.
    const uint8_t flags = rec[51];
    SetMeasValueFlag5(v, (flags & 0x20) != 0);
    // A code above 18 is not taken over; the value keeps what InitMeasValue gave it.
    if (rec[56] <= 18)
        SetMeasValueInstrType(v, rec[56]);
    SetMeasValueFlag7(v, (flags & 0x80) != 0);
    int32_t severity;
    std::memcpy(&severity, rec + 52, sizeof severity);
    SetMeasValueSeverity(v, severity);
    SetMeasValueSpeed(v, ReadDouble(rec + 24));
    uint64_t time;
    std::memcpy(&time, rec, sizeof time);
    v.time = time;
    const double re = ReadDouble(rec + 8);
    const double im = ReadDouble(rec + 16);
    // Used by the amplitude and phase-shift kinds: re = 3 and im = 4 give amplitude 5 and a phase
    // of about 53.13 degrees. atan2 keeps the quadrant, so the phase lies between -180 and 180.
    const double amplitude = im == 0 ? re : std::sqrt(re * re + im * im);
    const double phase = std::atan2(im, re) * 180.0 / M_PI;
    switch (kind) {
    case LegacyKind::Single:
        SetMeasValueType(v, 1);
        SetMeasValueComponent(v, 0, re);
        break;
    case LegacyKind::AmplitudePhase:
        SetMeasValueType(v, 2);
        SetMeasValueComponent(v, 0, amplitude);
        SetMeasValueComponent(v, 1, phase);
        break;
    case LegacyKind::CenterLine:
        SetMeasValueType(v, 3);
        SetMeasValueComponent(v, 0, ReadDouble(rec + 32));
        SetMeasValueComponent(v, 1, ReadDouble(rec + 40));
        break;
    case LegacyKind::PhaseShift:
        SetMeasValueType(v, 4);
        SetMeasValueComponent(v, 0, amplitude);
        SetMeasValueComponent(v, 1, phase);
        SetMeasValueComponent(v, 2, ReadDouble(rec + 32));
        break;
    case LegacyKind::None:
        break;
    }
    return v;
}

void AppendLegacyRecords(const uint8_t* block, int64_t size, LegacyKind kind, std::vector<MeasValue>& out) {
    if (!block || size < kLegacyRecordBytes)
        return;
    // An incomplete record at the end is dropped: 150 bytes give the records at 0 and 64, and the
    // last 22 bytes are ignored.
    for (int64_t pos = 0; size - pos >= kLegacyRecordBytes; pos += kLegacyRecordBytes)
        out.push_back(ConvertLegacyRecord(block + pos, kind));
}

// Frees the reference blob the database handed out (malloc).
struct RefBuffer {
    uint8_t* data = nullptr;
    int size = 0;
    ~RefBuffer() { std::free(data); }
};

} // namespace

int CDataCellStatic::ConvertLegacyStaticValues(const uint8_t* block, int64_t size,
                                               std::vector<MeasValue>& out) {
    const LegacyKind kind = LegacyKindOfType(GetDataType());
    if (kind == LegacyKind::None)
        return 0;
    AppendLegacyRecords(block, size, kind, out);
    // From here the answer is that of the reference conversion, so 0 can come back although out
    // already holds the converted values.
    if (ConvertsRefValues(GetDataType()))
        return ConvertLegacyRefValues();
    return 1;
}

int CDataCell::ConvertLegacyRefValues() {
    I_Db* db = GetDb();
    if (!db)
        return 0;
    // A legacy record is no MeasValue, so the raw blob is read.
    RefBuffer buf;
    if (!db->ReadCellReference(this, buf.data, buf.size))
        return 0;
    // No complete record means there is nothing to convert, which counts as success and leaves the
    // stored reference alone.
    if (!buf.data || buf.size < kLegacyRecordBytes)
        return 1;
    std::vector<MeasValue> values;
    AppendLegacyRecords(buf.data, buf.size, LegacyKind::Single, values);
    return db->WriteCellReference(this, reinterpret_cast<const uint8_t*>(values.data()),
                                  int(values.size() * sizeof(MeasValue)))
               ? 1
               : 0;
}

namespace {
// The caller owns the new label until it adds it to a label list. A recordId of -1 ties it to the
// cell alone.
Label* NewLabelFromMark(const CDataCell& cell, const GraphMarkRec& mark, int32_t recordId, int32_t axeXUnit) {
    auto* label = new Label();
    label->guid = CreateGuidString();
    label->graphType = 1;
    label->isBranch = 0;
    label->itemId = cell.GetId();
    label->recordId = recordId;
    label->type = 1;
    label->displayPart = mark.ShowLine ? 2 : 1;
    label->text = mark.Text;
    label->text_posX = mark.TextPosX;
    label->text_posY = mark.TextPosY;
    label->link_posX = mark.ValueX;
    label->link_posY = mark.ValueY;
    label->axeXUnit = axeXUnit;
    label->unitY = cell.GetUnit();
    label->value = -1.0;
    return label;
}
} // namespace

int CDataCell::ConvertGraphMarksToLabels() {
    I_Db* db = GetDb();
    if (!db)
        return 0;
    if (CDataCellDynamic* dyn = AsDynamic()) {
        if (!dyn->LoadDataIndex(nullptr, 0, 100))
            return 0;
        // The ids are copied under the record lock, so the database work below runs without
        // holding it and does not walk an index that may change.
        std::vector<int32_t> ids;
        {
            std::lock_guard<std::recursive_mutex> lock(dyn->GetRecordLock());
            for (const auto& entry : dyn->GetRecordIndex())
                ids.push_back(entry.first);
        }
        const int32_t axeXUnit = GetDataType() == 15 ? 2 : 1;
        for (int32_t recordId : ids) {
            std::vector<GraphMarkRec> marks;
            if (!db->ReadGraphMarks(this, recordId, marks) || marks.empty())
                continue;
            // The stored labels are read first and the converted marks appended, because
            // WriteLabels gets the whole list of the record.
            Labels labels;
            db->ReadLabels(this, recordId, &labels);
            for (const GraphMarkRec& mark : marks)
                labels.vLabels.Add(NewLabelFromMark(*this, mark, recordId, axeXUnit));
            db->WriteLabels(this, recordId, &labels);
        }
        InsertIntoDb();
        return 1;
    }
    // A cell that is not dynamic keeps its labels itself, so its marks are read with record id -1
    // and join a copy of the cell's own labels.
    std::vector<GraphMarkRec> marks;
    db->ReadGraphMarks(this, -1, marks);
    std::unique_ptr<Labels> labels = CloneLabels();
    if (!labels)
        labels = std::make_unique<Labels>();
    for (const GraphMarkRec& mark : marks)
        labels->vLabels.Add(NewLabelFromMark(*this, mark, -1, 1));
    SetLabels(labels.get());
    InsertIntoDb();
    return 1;
}

// Makes thresholds and zone alarm ids from one limit group. Both output lists are written only on
// success; a group with a StateId above 0 or without a valid threshold gives 0.
int CDataCell::BuildPackFromLimitGroup(I_Db* db, const LimitGroupRec* group,
                                       const std::vector<LimitLevelRec>* levels, std::vector<double>* limits,
                                       std::vector<int32_t>* alarmIds) {
    if (!db || !group || !levels || !limits || !alarmIds || group->StateId > 0)
        return 0;
    // Ascending from the lowest low limit to the highest high limit. Bit 0x20 of LimitsValidBits
    // belongs to L3 at index 0, and bit 0x01 to H3 at index 5.
    const double thresholds[6] = {group->L3Val, group->L2Val, group->L1Val,
                                  group->H1Val, group->H2Val, group->H3Val};
    std::vector<int32_t> used;
    for (int p = 0; p < 6; ++p) {
        if (group->LimitsValidBits & (0x20 >> p))
            used.push_back(p);
    }
    if (used.empty())
        return 0;
    // Zone spans: below the first used threshold, between neighbours, above the last.
    std::vector<std::pair<int32_t, int32_t>> spans;
    // Six thresholds separate seven level places, 0 to 6, and an unused threshold merges its two
    // neighbours. With only H1 and H2 valid (bits 0x06) used is {3, 4} and the spans are 0-3, 4-4
    // and 5-6: three zones for two thresholds.
    spans.emplace_back(0, used.front());
    for (size_t i = 1; i < used.size(); ++i)
        spans.emplace_back(used[i - 1] + 1, used[i]);
    spans.emplace_back(used.back() + 1, 6);
    std::vector<int32_t> ids;
    bool failed = false;
    for (const auto& span : spans) {
        int32_t alertType = -1;
        if (FindHighestAlertType(db, this, levels, span.first, span.second, alertType))
            ids.push_back(alertType);
        else
            failed = true;
    }
    // One zone without an alert type rejects the group, since a pack needs exactly one id more
    // than it has thresholds.
    if (failed || ids.size() != used.size() + 1)
        return 0;
    limits->clear();
    for (int32_t p : used)
        limits->push_back(thresholds[p]);
    *alarmIds = ids;
    return 1;
}

// Adds the convertible groups to the cell's packs; a group without levels, or one that
// BuildPackFromLimitGroup refuses, is passed over and the others go on.
int CDataCell::ConvertLegacyLimitGroups(const std::map<int32_t, QString>* bandMap) {
    I_Db* db = GetDb();
    if (!bandMap || !db)
        return 0;
    std::vector<LimitGroupRec> groups;
    db->ReadCellLimitGroups(m_Id, 4, groups);
    std::vector<std::unique_ptr<LimitsPack>> collected;
    for (const LimitGroupRec& group : groups) {
        std::vector<LimitLevelRec> levels;
        if (!db->ReadLimitLevels(group.Id, levels) || levels.empty())
            continue;
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = group.Name;
        const auto band = bandMap->find(group.BandId);
        pack->bandGuid = band != bandMap->end() ? band->second : QString();
        pack->unit = group.UnitId;
        // Codes 1 and 4 become peak (2), 2 and 5 peak-to-peak (3), and everything else RMS (1).
        switch (group.LimitDetectTp) {
        case 1:
        case 4:
            pack->detectTp = 2;
            break;
        case 2:
        case 5:
            pack->detectTp = 3;
            break;
        default:
            pack->detectTp = 1;
            break;
        }
        pack->ignore = 0;
        std::vector<double> limits;
        std::vector<int32_t> ids;
        if (!BuildPackFromLimitGroup(db, &group, &levels, &limits, &ids))
            continue;
        for (double v : limits)
            pack->limits.Add(new SDS_DOUBLE(v));
        for (int32_t id : ids)
            pack->alarmId.Add(new SDS_INT(id));
        collected.push_back(std::move(pack));
    }
    // A static cell takes only the first converted pack. A spectrum-type cell takes the first pack
    // of each band and none without a band; other cells take them all.
    if (IsStatic()) {
        if (collected.size() > 1)
            collected.resize(1);
    } else if (IsSpecType()) {
        std::vector<std::unique_ptr<LimitsPack>> kept;
        for (auto& pack : collected) {
            if (pack->bandGuid.isEmpty())
                continue;
            bool seen = false;
            for (const auto& k : kept)
                seen = seen || k->bandGuid == pack->bandGuid;
            if (!seen)
                kept.push_back(std::move(pack));
        }
        collected = std::move(kept);
    }
    {
        // Held from the copy to SetLimitPacks, so that a change made by another holder of this
        // lock in between is not overwritten.
        std::lock_guard<std::recursive_mutex> lock(GetLimitLock());
        std::unique_ptr<LimPackVect> list = CloneLimitPacks();
        for (auto& pack : collected)
            list->limVect.Add(pack.release());
        // Converted packs have at least one threshold and two ids, so only packs that were in the
        // cell before can be removed here. Walking backwards keeps the indexes still to come valid
        // after RemoveAt.
        for (int i = list->limVect.GetCount() - 1; i >= 0; --i) {
            const LimitsPack* p = list->limVect.GetAt(i);
            if (p->limits.GetCount() == 0 && p->alarmId.GetCount() == 0)
                list->limVect.RemoveAt(i);
        }
        SetLimitPacks(*list);
    }
    InsertIntoDb();
    return 1;
}
