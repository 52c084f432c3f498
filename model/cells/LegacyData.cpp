#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/Labels.h"
#include "model/tree/MeasValue.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int64_t kLegacyRecordBytes = 64;

enum class LegacyKind { None, Single, AmplitudePhase, CenterLine, PhaseShift };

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

double ReadDouble(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

MeasValue ConvertLegacyRecord(const uint8_t* rec, LegacyKind kind) {
    MeasValue v;
    InitMeasValue(v);
    const uint8_t flags = rec[51];
    SetMeasValueFlag5(v, (flags & 0x20) != 0);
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
            Labels labels;
            db->ReadLabels(this, recordId, &labels);
            for (const GraphMarkRec& mark : marks)
                labels.vLabels.Add(NewLabelFromMark(*this, mark, recordId, axeXUnit));
            db->WriteLabels(this, recordId, &labels);
        }
        InsertIntoDb();
        return 1;
    }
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
