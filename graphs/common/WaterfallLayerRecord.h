#pragma once

#include "platform/ui/WinTypes.h"

#include <QString>

#include <cstdint>

// The data record of one layer of a waterfall, as its Z-axis note sees it: the note's text and
// the selection of the record when the note is clicked. The layer providers implement it.
class WaterfallLayerRecord {
public:
    virtual ~WaterfallLayerRecord() = default;
    // The short form sizes the note's box, the long form is what the note shows.
    virtual QString GetShortNoteText() const = 0;
    virtual QString GetLongNoteText() const = 0;
    // Makes the record the active record of its buffer; the mouse flags and client point of the
    // click that asked for it.
    virtual bool Activate(uint32_t flags, platform::ui::POINT point) = 0;
};
