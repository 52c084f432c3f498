/*
 * Turns a cell's online saving settings into the extension block of a measurement setup. The
 * database parameters decide first whether the block is used at all. If it is, the block is reset
 * and then filled from a copy of the cell's own regulator, from the global user settings and from
 * the cell's quantifier state, in that order.
 */
#include "model/cells/RegulatorSettings.h"

#include "database/DbInfoXml.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/XmlRegulator.h"
#include "settings/UserGlobalSettings.h"

#include <memory>

namespace {

void CopyList(const XML_ItemVect<SDS_DOUBLE>& list, std::vector<double>& out) {
    out.clear();
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]->dVal);
}

} // namespace

bool SupportsChangeSaving(const CDataCell& cell) {
    return !cell.IsFreqResponse() && !cell.IsDelvan() && !cell.HasAccumDuration();
}

void FillRegulatorSettings(CDataCell* cell, k220::MeasSetupSection2& settings, const RegulatorReport& report,
                           const QString& unitName) {
    if (!cell)
        return;
    I_Db* db = cell->GetDb();
    XmlDbInfoParams* info = db ? db->GetDbInfoParams() : nullptr;
    if (info && info->UseT516Cfg) {
        // Only the flag is cleared on this path; the extension's contents stay as the caller left
        // them.
        settings.hasExtension = 0;
        return;
    }
    settings.hasExtension = 1;
    k220::MeasExtension& block = settings.extension;
    // Resetting first means that a cell without a regulator, or with an unknown quantifier type,
    // leaves the defaults and not the values of an earlier cell.
    block = k220::MeasExtension{};
    const std::unique_ptr<XmlRegulator> regulator(cell->CloneOwnRegulator());
    if (regulator) {
        block.e1 = regulator->allReadings == 1 ? 1 : 0;
        // Becomes 1 only if the regulator is not limited to intervals and the cell also passes
        // SupportsChangeSaving.
        block.e2 = regulator->intervalOnly != 1 && SupportsChangeSaving(*cell) ? 1 : 0;
        block.e3 = uint32_t(regulator->saveIntervalSec);
        CopyList(regulator->abs, block.listA);
        CopyList(regulator->rel, block.listB);
        CopyList(regulator->min, block.listC);
        block.e4 = 0;
        block.e5 = uint32_t(regulator->saveMinIntervalSec);
        block.e8 = uint32_t(regulator->loglvl);
        block.e9 = uint32_t(regulator->logSummaryIntervalSec);
    }
    block.e7 = g_UserGlobalSettings.IsSaveBelowThOnTimeInterval() ? 1 : 0;
    block.e10 = cell->IsSpecType() ? uint8_t(cell->GetRegulatorSpecHighPass()) : 0;
    if (cell->HasQuantifier()) {
        const int32_t type = cell->GetRegulatorQuantifierType();
        if (type == 1)
            block.e6 = 0;
        else if (type == 2)
            block.e6 = 1;
        else if (report)
            report(0, QString::asprintf("%s - unknown quantifier type %d", qUtf8Printable(unitName), type),
                   cell);
    }
}
