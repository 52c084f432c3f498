// Stand-ins for the context menu, the commands and the limit and value editing of the
// multi-cell trend window until those land.
#include "graphs/windows/GraphWnd_Static2.h"

void GraphWnd_Static2::SetRows() {}

int GraphWnd_Static2::SetAsReference() {
    return 0;
}

void GraphWnd_Static2::ShowZoomDialog() {}

void GraphWnd_Static2::ChangeDisplayUnit() {}

void GraphWnd_Static2::SelectData() {}

bool GraphWnd_Static2::OnCommand(int id, int code) {
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Static2::ShowContextMenu(POINT, double, IGraph*) {}

bool GraphWnd_Static2::SelectXCell() {
    return false;
}

void GraphWnd_Static2::ToggleRegression() {}

void GraphWnd_Static2::SetLimitViewType(int) {}

bool GraphWnd_Static2::AddLimitValue(IGraph*, double) {
    return false;
}

bool GraphWnd_Static2::EditLimitValue(IMovable*) {
    return false;
}

void GraphWnd_Static2::EvaluateCellWorker(ProgressJob*) {}

void GraphWnd_Static2::DeleteValuesAbove() {}

void GraphWnd_Static2::DeleteValuesBelow() {}
