#include "graphs/data/NTrendBuffers.h"

#include "graphs/data/ProviderPolar.h"
#include "graphs/data/TrendGenerators.h"

// Bodies follow with the generators.

CBufferNTrendCells::CBufferNTrendCells(I_Db* db, GraphParams* params, const std::atomic<int>* cancel,
                                       int editable)
    : m_pDb(db), m_pParams(params), m_Editable(editable), m_pCancel(cancel) {}
CBufferNTrendCells::~CBufferNTrendCells() = default;
void CBufferNTrendCells::Rebuild() {}
void CBufferNTrendCells::Clear() {}
void CBufferNTrendCells::Reload() {}
CINTrendGen_StaticDC* CBufferNTrendCells::GetGeneratorAt(int) const {
    return nullptr;
}
CINTrendGen_StaticDC* CBufferNTrendCells::GetGenerator() const {
    return nullptr;
}
INTrendProvider* CBufferNTrendCells::GetGeneratorData() const {
    return nullptr;
}
CDataCell* CBufferNTrendCells::GetCurrentCell() const {
    return nullptr;
}
bool CBufferNTrendCells::HasNext() const {
    return false;
}
bool CBufferNTrendCells::HasPrevious() const {
    return false;
}
void CBufferNTrendCells::SelectNext() {}
void CBufferNTrendCells::SelectPrevious() {}
void CBufferNTrendCells::PageForward() {}
void CBufferNTrendCells::PageBack() {}
bool CBufferNTrendCells::HasPreviousPair() const {
    return false;
}
bool CBufferNTrendCells::HasNextPair() const {
    return false;
}
bool CBufferNTrendCells::SelectPreviousPair() {
    return false;
}
bool CBufferNTrendCells::SelectNextPair() {
    return false;
}
bool CBufferNTrendCells::ContainsCell(const CDataCell*) const {
    return false;
}
bool CBufferNTrendCells::MakeCellCurrent(const CDataCell*) {
    return false;
}
bool CBufferNTrendCells::MakeGeneratorCurrent(const INTrendGen*) {
    return false;
}
int CBufferNTrendCells::GetTotalLineCount() const {
    return 0;
}
bool CBufferNTrendCells::GetMaxSeverity(int& severity) const {
    severity = -1;
    return true;
}
bool CBufferNTrendCells::GetValueRangeForUnit(CScale&, const k220::PhysicalUnit&) const {
    return false;
}
bool CBufferNTrendCells::GetTimeRange(CScale&) const {
    return false;
}
bool CBufferNTrendCells::GetXRange(CScale&) const {
    return false;
}
k220::PhysicalUnit CBufferNTrendCells::GetAmplitudeUnit(k220::PhysicalUnit& unit, bool) const {
    unit = {};
    return unit;
}
k220::PhysicalUnit CBufferNTrendCells::GetSpeedUnit(k220::PhysicalUnit& unit, bool) const {
    unit = {};
    return unit;
}
bool CBufferNTrendCells::SetAmplitudeUnit(const k220::PhysicalUnit&) {
    return true;
}
bool CBufferNTrendCells::SetSpeedUnit(const k220::PhysicalUnit&) {
    return true;
}
int CBufferNTrendCells::GetDetectionType() const {
    return 1;
}
void CBufferNTrendCells::SetDetectionType(int) {}
int CBufferNTrendCells::GetGridMode() const {
    return 4;
}
void CBufferNTrendCells::SetGridMode(int) {}
int CBufferNTrendCells::GetXAxisKind() const {
    return 1;
}
void CBufferNTrendCells::SetXAxisKind(int) {}
int CBufferNTrendCells::GetPhaseType() const {
    return 1;
}
void CBufferNTrendCells::SetPhaseType(int) {}
int CBufferNTrendCells::GetLimitViewType() const {
    return 0;
}
bool CBufferNTrendCells::SetLimitViewType(int) {
    return false;
}
int CBufferNTrendCells::GetDisplayMode() const {
    return 0;
}
void CBufferNTrendCells::SetDisplayMode(int) {}
int CBufferNTrendCells::GetBranchNotesMode() const {
    return 0;
}
void CBufferNTrendCells::SetBranchNotesMode(int) {}
int CBufferNTrendCells::GetLegendPosition() const {
    return 1;
}
bool CBufferNTrendCells::SetLegendPosition(int) {
    return false;
}
int CBufferNTrendCells::GetBearingShape() const {
    return 2;
}
void CBufferNTrendCells::SetBearingShape(int) {}
void CBufferNTrendCells::AdjustLimitView() {}
bool CBufferNTrendCells::HasDistinctUnits() const {
    return false;
}
bool CBufferNTrendCells::SelectValues(QWidget*) {
    return false;
}
void CBufferNTrendCells::GetCaption(QString& caption, QString& second) const {
    caption.clear();
    second.clear();
}
bool CBufferNTrendCells::HasCellsChanged() {
    return false;
}
bool CBufferNTrendCells::SaveViewToCell() {
    return false;
}
bool CBufferNTrendCells::HasViewData() {
    return false;
}
void CBufferNTrendCells::CollectAmplitudeProviders(std::vector<INTrendProvider*>&, int) {}
void CBufferNTrendCells::CollectPhaseProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectSpeedProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectCoherenceProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectPolarProviders(std::vector<IProviderPolar*>&) {}
void CBufferNTrendCells::CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectSpeedPhaseProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectGapAProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectGapBProviders(std::vector<INTrendProvider*>&) {}
void CBufferNTrendCells::CollectCentreLineProviders(std::vector<IProviderPolar*>&) {}
void CBufferNTrendCells::CollectPairProviders(std::vector<INTrendProvider*>&) {}
GraphView* CBufferNTrendCells::GetView() const {
    return nullptr;
}
void CBufferNTrendCells::ClampFirstVisible() {}

CBufferNTrendGenData::CBufferNTrendGenData(INTrendGenerator* source) : m_pSource(source) {}
CBufferNTrendGenData::CBufferNTrendGenData() = default;
CBufferNTrendGenData::~CBufferNTrendGenData() = default;
bool CBufferNTrendGenData::Rebuild() {
    return false;
}
bool CBufferNTrendGenData::Clear() {
    return true;
}
bool CBufferNTrendGenData::CollectAmplitudeProviders(std::vector<INTrendProvider*>& p) {
    return Collect(p, 0);
}
bool CBufferNTrendGenData::CollectPhaseProviders(std::vector<INTrendProvider*>& p) {
    return Collect(p, 1);
}
bool CBufferNTrendGenData::CollectSpeedAmplitudeProviders(std::vector<INTrendProvider*>& p) {
    return Collect(p, 3);
}
bool CBufferNTrendGenData::SetCurrent(int) {
    return false;
}
CNTrendGen_GenData* CBufferNTrendGenData::GetGeneratorAt(int) const {
    return nullptr;
}
int CBufferNTrendGenData::IndexOf(const INTrendGen*) const {
    return -1;
}
bool CBufferNTrendGenData::Collect(std::vector<INTrendProvider*>&, int) {
    return false;
}

bool CollectSeriesUnits(const std::vector<INTrendProvider*>*, std::vector<k220::PhysicalUnit>*) {
    return false;
}
void ShortenLegendPaths(std::vector<LegendEntry>&) {}
