// The current-loop and relay rows of a single output cell.
#include "dialogs/cell/OnlinePage.h"

#include "model/tree/TreeWalk.h"

void CellOnline2::BuildLoopRows(CDataCell* cell) {
    (void)cell;
}

void CellOnline2::BuildRelayRows(CDataCell* cell) {
    (void)cell;
}

bool CellOnline2::GatherRelaySettings(int32_t& relayNumber, double& value, int32_t& state, int32_t& actDelay,
                                      int32_t& latch, int32_t& deactDelay, int32_t& logic) const {
    relayNumber = -1, value = 1.0, state = 1, actDelay = 0, latch = 0, deactDelay = 0, logic = 0;
    return false;
}

QString Format4mALabel(const k220::PhysicalUnit& unit) {
    (void)unit;
    return QStringLiteral("4 mA []");
}

QString Format20mALabel(const k220::PhysicalUnit& unit) {
    (void)unit;
    return QStringLiteral("20 mA []");
}

QString FormatActivationValueLabel(const k220::PhysicalUnit& unit) {
    (void)unit;
    return QString();
}

bool CollectCellsOnRelay(CDataCell* cell, int32_t relayNumber, std::vector<CDataCell*>& cells) {
    (void)cell, (void)relayNumber;
    cells.clear();
    return false;
}

CDataCell* FindLoopOwner(int32_t loopNumber, const QString& unitGuid,
                         const std::vector<OnlineCellRec>& list) {
    (void)loopNumber, (void)unitGuid, (void)list;
    return nullptr;
}
