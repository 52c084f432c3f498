// The saving rows of the online page: the regulator settings of the selected cells.
#include "dialogs/cell/OnlinePage.h"

void CellOnline2::OnUnitChanged(const k220::PhysicalUnit& unit) {
    BuildSavingRows(&unit);
}

void CellOnline2::BuildSavingRows(const k220::PhysicalUnit* imposedUnit) {
    (void)imposedUnit;
}

void CellOnline2::AddAllReadingsRow(int32_t value) {
    (void)value;
}

void CellOnline2::AddSavingModeRow(int32_t value) {
    (void)value;
}

void CellOnline2::AddMaxIntervalRow(int32_t seconds) {
    (void)seconds;
}

void CellOnline2::AddSpecHighPassRow(int32_t value) {
    (void)value;
}

void CellOnline2::AddMachineThresholdRow(int32_t state, double threshold, int32_t holderId,
                                         const k220::PhysicalUnit& unit) {
    (void)state, (void)threshold, (void)holderId, (void)unit;
}

void CellOnline2::AddMinIntervalRow(int32_t seconds) {
    (void)seconds;
}

void CellOnline2::AddQuantifierTypeRow(int32_t value) {
    (void)value;
}

void CellOnline2::AddSummaryRow(int32_t value) {
    (void)value;
}

void CellOnline2::AddSummaryIntervalRow(int32_t seconds) {
    (void)seconds;
}

int32_t CellOnline2::GetSummaryLevel() const {
    return 0;
}

QString FormatIntervalText(int32_t seconds, bool forceMinutes) {
    (void)forceMinutes;
    return QString::number(seconds);
}

bool ParseIntervalText(const QString& text, int32_t& seconds, bool noneIsZero) {
    (void)text, (void)noneIsZero;
    seconds = 0;
    return false;
}

void MergeUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value,
                    const k220::PhysicalUnit& displayUnit) {
    (void)list, (void)unit, (void)value, (void)displayUnit;
}

void MergeRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    (void)list, (void)unit, (void)value;
}
