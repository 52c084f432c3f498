// The evaluations of static, fault-source and spectrum cells, run by the alarm evaluators.
#include "core/I_InfoWnd.h"
#include "database/I_Db.h"
#include "model/alarms/EvalAlarms.h"
#include "model/alarms/EvalAlarmsSpectrum.h"
#include "model/cells/CellEvaluation.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeXml.h"

namespace {

int EvaluateBandsOf(CDataCellDynamic* cell, const std::vector<std::unique_ptr<BandXml>>& bands,
                    int32_t recordId, const DynRecordHeader& header, const BandLines& lines,
                    SeverityRec& out) {
    out = SeverityRec{};
    out.Id = -1;
    out.Severity = -1;
    const BandRecordInfo info = MakeBandRecordInfo(recordId, header);
    for (const auto& band : bands) {
        int32_t levelId = -1;
        int32_t severity = -1;
        // The first band of an equal rank keeps the record's level.
        if (EvaluateRecordBand(cell, band.get(), levelId, severity, &info, lines) &&
            severity > out.Severity) {
            out.Id = levelId;
            out.Severity = severity;
        }
    }
    I_Db* db = cell ? cell->GetDb() : nullptr;
    SeverityRec level;
    if (out.Id != -1 && db && db->FindSeverityLevel(out.Id, level))
        out = level;
    return 1;
}

} // namespace

int EvaluateSpectrumBands(CDataCellDynamic* cell, const std::vector<std::unique_ptr<BandXml>>& bands,
                          int32_t recordId, const DynRecordHeader& header, const DynSample* lines,
                          int32_t count, SeverityRec& out) {
    return EvaluateBandsOf(cell, bands, recordId, header, MakeBandLines(lines, count), out);
}

int EvaluateSpectrumBands(CDataCellDynamic* cell, const std::vector<std::unique_ptr<BandXml>>& bands,
                          int32_t recordId, const DynRecordHeader& header, const PhaseSample* lines,
                          int32_t count, SeverityRec& out) {
    return EvaluateBandsOf(cell, bands, recordId, header, MakeBandLines(lines, count), out);
}

int EvaluateSpectrumBands(CDataCellDynamic* cell, const std::vector<std::unique_ptr<BandXml>>& bands,
                          int32_t recordId, const DynRecordHeader& header, const SpecTripleSample* lines,
                          int32_t count, SeverityRec& out) {
    return EvaluateBandsOf(cell, bands, recordId, header, MakeBandLines(lines, count), out);
}

bool CDataCellStatic::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    EvalAlarms_Static evaluator(this);
    return evaluator.Evaluate(progress, from, to) != 0;
}

bool CDataCellDelvan::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    EvalAlarms_Delvan evaluator(this);
    return evaluator.Evaluate(progress, from, to) != 0;
}

bool CDataCellSpecType::EvaluateAlarms(I_InfoWnd* progress, double from, double to) {
    SetSeverityId(-1);
    int32_t state = -1;
    // A failed read or write leaves the cell at -1 and its row as it was.
    if (!EvaluateSpectrumRecords(this, &state, nullptr, progress, from, to))
        return false;
    SetSeverityId(state);
    EvaluateStoredData(nullptr, 0, 100);
    RefreshParentSeverity();
    if (progress)
        progress->SetInfoValue(to);
    InsertIntoDb();
    return true;
}

bool CDataCellSpecType::EvaluateRecord(int32_t recordId, SeverityRec& level) {
    std::vector<std::unique_ptr<BandXml>> bands;
    std::vector<std::vector<LimitsPackPtr>> packs;
    I_Db* db = GetDb();
    if (!db || !GetBandsWithLimits(bands, packs))
        return false;
    DynRecordHeader hdr{};
    std::vector<uint8_t> items;
    if (!db->ReadSpectrumRecord(this, recordId, hdr, items))
        return false;
    switch (hdr.DataKind) {
    case 0:
        return EvaluateSpectrumBands(this, bands, recordId, hdr,
                                     reinterpret_cast<const DynSample*>(items.data()),
                                     int32_t(items.size() / sizeof(DynSample)), level) != 0;
    case 1:
        return EvaluateSpectrumBands(this, bands, recordId, hdr,
                                     reinterpret_cast<const PhaseSample*>(items.data()),
                                     int32_t(items.size() / sizeof(PhaseSample)), level) != 0;
    case 2:
        return EvaluateSpectrumBands(this, bands, recordId, hdr,
                                     reinterpret_cast<const SpecTripleSample*>(items.data()),
                                     int32_t(items.size() / sizeof(SpecTripleSample)), level) != 0;
    default:
        return false;
    }
}
