#include "graphs/windows/GraphWnd_Empty.h"

#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/Dc.h"

#include <QPainter>

#include <algorithm>

using platform::ui::Dc;

namespace {

// The picture is made compatible with a context; any context stands for that here.
struct ScratchDc {
    QImage image{1, 1, QImage::Format_RGB32};
    QPainter painter{&image};
    Dc dc{painter};
};

} // namespace

GraphWnd_Empty::GraphWnd_Empty(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {}

GraphWnd_Empty::~GraphWnd_Empty() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    EndWorker();
}

bool GraphWnd_Empty::UsesDataCell(CDataCell*) const {
    return false;
}

bool GraphWnd_Empty::GetMaxSeverity(int*) {
    return false;
}

bool GraphWnd_Empty::RecreatePicture(int cx, int cy) {
    ScratchDc scratch;
    return picture.Create(&scratch.dc, cx, cy);
}

void GraphWnd_Empty::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!RecreatePicture(cx, cy))
        return;
    // The last column and row stay out of the filled rectangle.
    const RECT rect{0, 0, cx - 1, cy - 1};
    DrawTextInFilledRect(picture.GetDC(), g_strCommon.NoCompatibleCellsFound, rect,
                         platform::ui::TA_BOTTOM | platform::ui::TA_CENTER, &g_GraphStyleSet.fntAxis,
                         g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
    update();
}

void GraphWnd_Empty::paintEvent(QPaintEvent*) {
    {
        QPainter painter(this);
        const RECT client = GetClientRect();
        if (!picture.GetBitmap().isNull()) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(GetClientOrigin(), picture.GetBitmap(),
                              QRect(0, 0, client.Width(), client.Height()));
        }
    }
    OnNcPaint();
}

bool GraphWnd_Empty::PaintTo(Dc* dc, const RECT& target, const RECT&, QString&, int) {
    if (!dc || picture.GetBitmap().isNull())
        return false;
    // The client part of the picture; it is the whole picture once a resize made it.
    const RECT client = GetClientRect();
    const int width = std::min(client.Width(), picture.GetWidth());
    const int height = std::min(client.Height(), picture.GetHeight());
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), picture.GetBitmap(), 0, 0, width,
                   height);
    return false;
}
