#pragma once

#include "database/DbRecords.h"

#include <cstdint>
#include <vector>

class I_Db;
class CDataCell;

// The alert type of greatest severity among the level rows whose switch is set in a band from
// first to last (0 L3DownEnable ... 6 H3Up; bands outside name no switch). A tie keeps the first
// found. True only when the alert type and its severity are both above 0; otherwise -1.
bool FindHighestAlertType(I_Db* db, CDataCell* cell, const std::vector<LimitLevelRec>* rows,
                          int32_t firstBand, int32_t lastBand, int32_t& alertType);
