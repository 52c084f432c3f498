#include "database/I_Db.h"
#include "model/cells/DataCell.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void CDataCell::GetLimitSeverityBands(std::vector<LimitSeverityBand>& out) const {
    out.clear();
    std::vector<LimitsPackPtr> packs;
    GetLimitPacks(packs, true);
    if (packs.size() != 1 || !packs.front() || packs.front()->type != LIMIT_PACK_THRESHOLD || !m_pDb)
        return;
    const LimitsPack& pack = *packs.front();
    const std::vector<double> limits = GetPackLimits(pack);
    const std::vector<int32_t> ids = GetPackAlarmIds(pack);
    if (ids.size() != limits.size() + 1)
        return;
    // Stored bounds are in the pack's detection; the bands are RMS.
    double divisor = 1.0;
    if (pack.detectTp == 2)
        divisor = std::sqrt(2.0);
    else if (pack.detectTp == 3)
        divisor = 2.0 * std::sqrt(2.0);
    const std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
    for (size_t i = 0; i < ids.size(); ++i) {
        auto it =
            std::find_if(levels.begin(), levels.end(), [&](const SeverityRec& r) { return r.Id == ids[i]; });
        if (it == levels.end())
            continue;
        LimitSeverityBand band;
        band.low = i == 0 ? -DBL_MAX : limits[i - 1] / divisor;
        band.high = i == limits.size() ? DBL_MAX : limits[i] / divisor;
        band.level = *it;
        out.push_back(band);
    }
}
