/*
 * Registers the private drag-and-drop format names, in table order.
 */
#include "app/DragFormats.h"

#include "core/gui/ClipboardUtils.h"

#include <QString>

void RegisterDragFormats() {
    for (const char* name : kDragFormatNames)
        RegisterPrivateClipboardFormat(QString::fromLatin1(name));
}
