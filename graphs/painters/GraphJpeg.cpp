#include "graphs/painters/GraphJpeg.h"

#include <QMutexLocker>

int CGraphJpeg::CopyBaseImageOf(IGraph& painter, Dc* target, CAreaGraph* area) {
    if (!target || !area)
        return 0;
    QMutexLocker guard(&painter.GetLock());
    const QRect r = area->GetRect();
    target->BitBlt(r.x(), r.y(), r.width(), r.height(), painter.GetBaseImage().GetBitmap(), r.x(), r.y());
    return 1;
}
