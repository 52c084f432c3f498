#pragma once

#include "database/DbRecords.h"

#include <memory>
#include <vector>

class CDataCell;
class I_Db;
class I_InfoWnd;
struct MeasValue;

// One block of a cell's static values as its database stores it: the header and the bytes.
struct StoredStatBlock {
    StatBlockHeader header;
    std::unique_ptr<uint8_t[]> data;
};

// As I_Db::ReadAllStatValues, and the blocks' stored bytes kept in block order.
bool ReadStatValuesWithBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values,
                              std::vector<StoredStatBlock>& blocks, I_InfoWnd* progress = nullptr,
                              double from = 0, double to = 100);
// As I_Db::WriteAllStatValues, for values that are all the values of the blocks, in their
// order: a block that the rewrite would pack again value for value is stored with the bytes it
// has, not decoded and packed anew.
bool WriteStatValuesFromBlocks(I_Db& db, CDataCell* cell, std::vector<MeasValue>& values,
                               const std::vector<StoredStatBlock>& blocks, I_InfoWnd* progress = nullptr,
                               double from = 0, double to = 100);
