#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;

// One line of the report lists that the mapping, the route builder and the online units fill:
// 0 a note ("OK"), 1 a warning, 2 an error or refusal.
struct TransferMessage {
    int32_t level = 0;
    QString text;
    CDataCell* cell = nullptr; // not owned
};

using TransferMessageList = std::vector<TransferMessage>;
