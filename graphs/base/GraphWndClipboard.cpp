#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphWnd.h"

void IGraphWnd::CopyToClipboard(int whole) {
    // The frame and caption are drawn by the window itself, so the whole window's grab has them.
    CopyWindowPictureToClipboard(this, whole != 0, ClientToWidget(GetClientRect().ToQRect()));
}
