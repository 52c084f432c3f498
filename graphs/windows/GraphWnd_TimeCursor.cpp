#include "graphs/windows/GraphWnd_Time.h"

int GraphWnd_Time::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    return 1;
}

void GraphWnd_Time::SetCursorMode(int) {}

bool GraphWnd_Time::ApplyCursorMode(int) {
    return false;
}

int GraphWnd_Time::OnCursorBarEdited(double) {
    return 0;
}

void GraphWnd_Time::AlignCursor() {}

int GraphWnd_Time::AdoptCursor(ICCursor*, IGraphWnd*) {
    return 0;
}

int GraphWnd_Time::SetDynamicCursorPosition(double, IGraphWnd*) {
    return 0;
}

int GraphWnd_Time::FillCursorBar() {
    return 0;
}

void GraphWnd_Time::OnCursorRecordKey(uint32_t) {}

void GraphWnd_Time::StepCursorByKey(uint32_t, IGraph*) {}

k220::PhysicalUnit GraphWnd_Time::GetLineTimeUnit(IProviderTimeLine*) {
    return k220::PhysicalUnit{};
}

double GraphWnd_Time::GetLineStep(IProviderTimeLine*) {
    return 1.0;
}

std::vector<QString> GraphWnd_Time::GetCursorBarTexts() const {
    return {};
}
