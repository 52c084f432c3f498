#include "graphs/painters/GraphStatic.h"

CGraphStatic::CGraphStatic(IGraphWnd* owner, int painterCode) : IGraphStatic(owner, painterCode) {}

CGraphStatic::~CGraphStatic() = default;

int CGraphStatic::Draw(Dc*, const RECT*) {
    return 0;
}

int CGraphStatic::DrawOverlays(Dc*) {
    return 0;
}

int CGraphStatic::RedrawOverlays() {
    return 0;
}

int CGraphStatic::GetMovables(std::vector<IMovable*>&) {
    return 0;
}

int CGraphStatic::HasMixedUnits() {
    return 0;
}

IGraphWnd* CGraphStatic::GetStaticOwner() const {
    return nullptr;
}

int CGraphStatic::DrawAxesAndGrid(Dc*, const RECT*, const CAreaGraph*, const ITransform*, const ITransform*) {
    return 0;
}

int CGraphStatic::DrawSeries(Dc*, const RECT*, const CAreaGraph*) {
    return 0;
}

int CGraphStatic::DrawOneSeries(Dc*, const RECT*, const CAreaGraph*, const ITransform*, const ITransform*,
                                IProviderTrend*, const CScale*, const CScale*, QColor, int) {
    return 0;
}

int CGraphStatic::DrawCaptions(Dc*, const CAreaGraph*) {
    return 0;
}

void CGraphStatic::OnLButtonDown(uint32_t flags, POINT point) {
    IGraphStatic::OnLButtonDown(flags, point);
}

void CGraphStatic::OnLButtonUp(uint32_t flags, POINT point) {
    IGraphStatic::OnLButtonUp(flags, point);
}

void CGraphStatic::OnMouseMove(uint32_t flags, POINT point) {
    IGraphStatic::OnMouseMove(flags, point);
}

void CGraphStatic::OnMButtonDown(uint32_t flags, POINT point) {
    IGraphStatic::OnMButtonDown(flags, point);
}

void CGraphStatic::OnMButtonUp(uint32_t flags, POINT point) {
    IGraphStatic::OnMButtonUp(flags, point);
}
