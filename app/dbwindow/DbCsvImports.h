#pragma once

// The stock-count reader of the database window's Kovra import.
#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

// The (cell id, count) pairs of the counting lines of a stock-count file, in file order: fields
// split at ";", CR ignored, a line ended by LF or by the end of the file. A line counts when
// its first field begins with "id" and, with its leading "i" and "d" letters removed, it and
// the second field read as integers.
std::vector<std::pair<int32_t, int32_t>> ReadStockCounts(const QByteArray& content);
