// The one CSV file of a fault-source cell: a row per selected record.
#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/csv/CsvExportFrame.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The level factors of the one pack, else the program's defaults. Unlike GetLimitLevel this
// stores nothing: an export must not add a pack to the cell it exports.
void ReadLevelFactors(const CDataCell& cell, double& level, double& levelAcc) {
    std::vector<LimitsPackPtr> packs;
    cell.GetLimitPacks(packs, true);
    // With no pack, or with several, the settings' factors apply, so both outputs are set on
    // either path.
    if (packs.size() == 1) {
        level = packs[0]->quelmlim_lvl;
        levelAcc = packs[0]->quelmlim_lvl_acc;
        return;
    }
    level = g_UserGlobalSettings.QuelmLimitLvl;
    levelAcc = g_UserGlobalSettings.QuelmLimitLvl_acc;
}

// A share in percent, cut toward zero.
bool WritePercentField(CsvWriter& file, double percent) {
    return file.WriteField(IntText(TruncToInt(percent)), CsvSeparator);
}

} // namespace

int CDataCellDelvan::ExportCsv(QString folder, const CsvExportRange& range, IActionProgressObj* progress,
                               float progressFrom, float progressTo, uint32_t& count) {
    std::vector<DynRecordIndexEntry> selected;
    QString outFolder;
    int result = 0;
    // On false the selection has already decided the answer: 1 when there was nothing to export or
    // the user cancelled, 0 on failure.
    if (!SelectCsvExportRecords(this, folder, range, progress, progressFrom, progressTo, count, selected,
                                outFolder, result))
        return result;
    // Fetched before the file is opened, because opening removes an existing export.
    I_Db* db = GetDb();
    if (!db)
        return 0;
    CsvWriter file;
    if (!OpenCsvExportFile(file, CsvCellFilePath(this, outFolder), progress, progressTo))
        return 0;
    const k220::PhysicalUnit percent = k220::UnitPercent;
    // The sample field is the size of the selection, so it needs the count that
    // SelectCsvExportRecords has just set.
    const QStringList fields{CsvUserItem(), FormatCsvNameCount(CsvNameSample, count)};
    // The order here must match the order in which the row loop writes its fields.
    const QStringList columns{CsvUnitColumn(QStringLiteral("machine_wb"), k220::UnitMmPerS),
                              CsvUnitColumn(QStringLiteral("bearing_wb"), k220::UnitG),
                              CsvUnitColumn(QStringLiteral("machine"), percent),
                              CsvUnitColumn(QStringLiteral("bearing"), percent),
                              CsvUnitColumn(QStringLiteral("unbalance"), percent),
                              CsvUnitColumn(QStringLiteral("misalignment"), percent),
                              CsvUnitColumn(QStringLiteral("looseness"), percent),
                              CsvUnitColumn(QStringLiteral("other"), percent),
                              CsvUnitColumn(CsvNameSpeed, CsvHzUnit())};
    if (!WriteCsvCommentLine(file, fields) || !WriteCsvColumnLine(file, columns))
        return 0;
    double level = 1;
    double levelAcc = 1;
    ReadLevelFactors(*this, level, levelAcc);
    // The selection is never empty at this point, so the divisor is at least 1.
    const float step = (progressTo - progressFrom) / float(selected.size());
    for (size_t j = 0; j < selected.size(); ++j) {
        // Cancelling keeps the rows written so far and counts as success if the file closes
        // properly.
        if (progress->IsCancelled())
            return file.Close() ? 1 : 0;
        // Fresh structures for each record, so nothing carries over from the previous row.
        DynRecordHeader hdr{};
        DelvanResults res{};
        bool hasData = false;
        // A record that cannot be read or has no data gets no row, and the export goes on. The
        // sample field above still counts it.
        if (!db->ReadDelvanRecordData(this, selected[j].Id, hdr, res, hasData) || !hasData)
            continue;
        // The first two fields are the measured values themselves; the six after them are shares
        // relative to a level. The bearing share uses levelAcc, the other five use level. The
        // first failed write ends the export with 0.
        const double hz = hdr.Speed;
        // The speed column stays empty for a record without speed.
        if (!WriteCsvNumberField(file, res.machine) || !WriteCsvNumberField(file, res.bearing) ||
            !WritePercentField(file, GetDelvanMachinePercent(res, level, hz)) ||
            !WritePercentField(file, GetDelvanBearingPercent(res, levelAcc)) ||
            !WritePercentField(file, GetDelvanUnbalancePercent(res, level, hz)) ||
            !WritePercentField(file, GetDelvanMisalignmentPercent(res, level, hz)) ||
            !WritePercentField(file, GetDelvanLoosenessPercent(res, level, hz)) ||
            !WritePercentField(file, GetDelvanOtherPercent(res, level, hz)) ||
            (IsValueSet(hz) && !WriteCsvNumberField(file, hz)) || !file.EndLine())
            return 0;
        // Computed from the index, so records skipped before this one are included: from 0 to 100
        // with 4 records, the second ends at 50 even if the first had no data.
        progress->SetPosition(progressFrom + float(j + 1) * step);
    }
    // Brings the progress to its exact end even when the last records were skipped.
    progress->SetPosition(progressTo);
    return file.Close() ? 1 : 0;
}
