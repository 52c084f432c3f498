#include "instruments/analysers/copies/RatedCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "database/DbRecords.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"

#include <cfloat>
#include <memory>

int CopyUltrasound(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy US : pcell = NULL"), nullptr);
        return 0;
    }
    CDataCellDynamic* dynamic = cell->IsUltrasound() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendCopyFailure(messages,
             QStringLiteral("Copy US : data type mismatch (%1 - %2)")
                 .arg(setup->body.measurement.params.DataType())
                 .arg(cell->GetDataType()),
             cell);
        return 0;
    }
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy US : failed to load dynamic list"), cell);
        return 0;
    }
    auto* levels = dynamic_cast<k220::DataBufferUltrasound*>(buffer);
    if (!levels)
        return 0;
    LimitThresholdSet thresholds;
    if (levels->RecordCount() > 0)
        cell->GetLimitThresholds(thresholds);
    return RunRecordCopy(*buffer, *cell, QStringLiteral("Copy Ultrasound"), index.get(), indexCount, progress, from,
                         to, messages, [&](uint32_t i, const k220::RecordEntry& entry) {
                             // -1 when the limits do not fit together.
                             int32_t severity = -1;
                             LookupThresholdLevel(&thresholds, levels->levels[0], severity);
                             if (!dynamic->StoreUltrasoundRecordValues(
                                     0, EntryTicks(entry.header.recordTime), severity, levels->levels[0],
                                     levels->levels[1], 0, nullptr, 0.0, instrumentType,
                                     k220::GetPhaseSignFlag(entry.header) ? 1 : 0,
                                     IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                                 messages.push_back(TransferMessage{
                                     1, QStringLiteral("Copy US : failed update(store) ord val(%1/%2)").arg(i).arg(0),
                                     cell});
                         });
}
