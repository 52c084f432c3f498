#pragma once

#include "platform/ui/Dc.h"

#include <functional>
#include <vector>

class CScale;
class IGraph;
class IMovable;
class IProviderFlag;
class IProviderSpecLine;
class ITransform;

// The two passes of the harmonic families' marks that the spectrum painters call. The families
// set them when they are built; while a slot is empty nothing of it is drawn. Both run on the
// update worker under the painter's lock.
struct FamilyMarksHook {
    // The family marks on the line, in the plot rectangle, while the lines are drawn.
    using MarksPass = std::function<void(const std::vector<IMovable*>& movables, IProviderSpecLine* line,
                                         IProviderFlag* flags, const ITransform* x, const ITransform* y,
                                         const CScale* xScale, const CScale* yScale, platform::ui::Dc* dc,
                                         const platform::ui::RECT& plot)>;
    // The threshold and family overlays, in the overlay pass.
    using OverlayPass =
        std::function<void(const std::vector<IMovable*>& movables, platform::ui::Dc* dc, const ITransform* x,
                           const ITransform* y, const CScale* xScale, IProviderSpecLine* line,
                           IGraph* painter, const platform::ui::RECT& plot)>;

    MarksPass drawFamilyMarks;
    OverlayPass drawOverlayPass;
};

// The one hook of the program; set on the GUI thread before any graph draws.
FamilyMarksHook& GetFamilyMarksHook();
