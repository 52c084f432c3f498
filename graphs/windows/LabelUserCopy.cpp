/*
 * Takes the label's text, text place and link place into locals, runs the callback, then builds
 * the line's new label from those locals without touching the source again.
 */
#include "graphs/windows/LabelUserCopy.h"

#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLabel.h"

bool AddUserCopyOfLabel(const CMovableLabel* label, IProviderLine* line,
                        const std::function<void()>& settle) {
    if (!label || !line)
        return false;
    const QString text = label->m_Text;
    const double textX = label->m_TextX, textY = label->m_TextY;
    const double linkX = label->m_LinkX, linkY = label->m_LinkY;
    if (settle)
        settle();
    return line->AddLabel(text, textX, textY, 1, linkX, linkY);
}
