#include "graphs/painters/GraphNStatic.h"

#include "graphs/data/CursorPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendRef.h"

CGraphNStatic::CGraphNStatic(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}
CGraphNStatic::~CGraphNStatic() = default;
int CGraphNStatic::Draw(Dc*, const RECT*) {
    return 0;
}
int CGraphNStatic::DrawOverlays(Dc*) {
    return 0;
}
int CGraphNStatic::GetTransforms(const ITransform**, const ITransform**) {
    return 0;
}
int CGraphNStatic::RedrawOverlays() {
    return 0;
}
void CGraphNStatic::ShowContextMenu(uint32_t, POINT) {}
int CGraphNStatic::ZoomByWheel(uint32_t, int, POINT) {
    return 0;
}
void CGraphNStatic::GetXScale(CScale*) {}
void CGraphNStatic::GetYScale(CScale*) {}
int CGraphNStatic::PixelToValue(const POINT*, double*, double*) {
    return 0;
}
ICCursor* CGraphNStatic::GetCursor() {
    return nullptr;
}
int CGraphNStatic::GetMovables(std::vector<IMovable*>&) {
    return 0;
}
void CGraphNStatic::GetTitlePrefix(QString* out) {
    if (out)
        out->clear();
}
int CGraphNStatic::AddProvider(INTrendProvider* provider) {
    if (!provider)
        return 0;
    m_Providers.push_back(provider);
    return 1;
}
void CGraphNStatic::ClearProviders() {
    m_Providers.clear();
}
void CGraphNStatic::SetScales(CScale*, CNUnitScales*, CScale*) {}
void CGraphNStatic::SetColourMode(int on) {
    m_ColourMode = on;
}
int CGraphNStatic::GetActiveIndex() {
    return -1;
}
INTrendProvider* CGraphNStatic::GetActiveProvider() {
    return nullptr;
}
INTrendProvider* CGraphNStatic::GetMarkedProvider() {
    return nullptr;
}
const ITransform* CGraphNStatic::GetActiveYTransform() {
    return nullptr;
}
CScale* CGraphNStatic::GetActiveYScale() {
    return nullptr;
}
int CGraphNStatic::IsLastValueMode() {
    return 0;
}
INTrendProvider* CGraphNStatic::FindProviderAtAxis(POINT) {
    return nullptr;
}
INTrendProvider* CGraphNStatic::GetProviderAt(int index) const {
    return index < 0 || index >= int(m_Providers.size()) ? nullptr : m_Providers[size_t(index)];
}
void CGraphNStatic::OnLButtonDown(uint32_t, POINT) {}
void CGraphNStatic::OnLButtonUp(uint32_t, POINT) {}
void CGraphNStatic::OnLButtonDblClk(uint32_t, POINT) {}
void CGraphNStatic::OnMButtonDown(uint32_t, POINT) {}
void CGraphNStatic::OnMButtonUp(uint32_t, POINT) {}
void CGraphNStatic::OnMouseMove(uint32_t, POINT) {}
void CGraphNStatic::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, true);
}
int CGraphNStatic::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}
