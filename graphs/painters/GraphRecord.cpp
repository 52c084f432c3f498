#include "graphs/painters/GraphRecord.h"

#include "graphs/data/ProviderRec.h"

IGraphRecord::IGraphRecord(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

int IGraphRecord::Draw(Dc*, const RECT*) {
    return 0;
}

int IGraphRecord::DrawOverlays(Dc*) {
    return 0;
}

int IGraphRecord::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int IGraphRecord::GetMovables(std::vector<IMovable*>&) {
    return 0;
}

int IGraphRecord::DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                                  const ITransform* y) {
    return DrawAxesAndGrid(dc, client, area, x, y, m_pView, m_pXScale, m_pYScale);
}

int IGraphRecord::DrawAxesAndGrid(Dc*, const RECT*, const CAreaGraph*, const ITransform*, const ITransform*,
                                  const GraphView*, const CScale*, const CScale*, const AxisNoteList*) {
    return 0;
}

int IGraphRecord::DrawAxisTitles(Dc*, const CAreaGraph*) {
    return 0;
}

int IGraphRecord::ComposeOverlays(Dc*, const CAreaGraph*, const ITransform*, const ITransform*) {
    return 0;
}

IProviderRec* IGraphRecord::GetRecordProvider() const {
    return dynamic_cast<IProviderRec*>(m_pProvider);
}

void IGraphRecord::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
}

void IGraphRecord::OnLButtonUp(uint32_t flags, POINT point) {
    IGraph::OnLButtonUp(flags, point);
}

void IGraphRecord::OnMouseMove(uint32_t flags, POINT point) {
    IGraph::OnMouseMove(flags, point);
}

void IGraphRecord::OnMButtonUp(uint32_t flags, POINT point) {
    IGraph::OnMButtonUp(flags, point);
}

void IGraphRecord::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, true);
}

int IGraphRecord::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

int CGraphRecordVal::DrawRecord(Dc*, const RECT*, const CAreaGraph*, const ITransform*, const ITransform*) {
    return 0;
}

void CGraphRecordVal::VisibleIndexRange(int n, double, const CScale*, int* first, int* last) {
    *first = 0;
    *last = n - 1;
}

int CGraphRecordRange::DrawRecord(Dc*, const RECT*, const CAreaGraph*, const ITransform*, const ITransform*) {
    return 0;
}
