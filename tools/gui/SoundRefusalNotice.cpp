/*
 * Puts a refusal reason into one warning box; the flag is set before the box opens, so a call
 * arriving meanwhile returns at once.
 */
#include "tools/gui/SoundRefusalNotice.h"

#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/MessageBox.h"

void SoundRefusalNotice::Tell(QWidget* owner, const QString& reason) {
    if (reason.isEmpty() || m_told)
        return;
    m_told = true;
    platform::ui::ShowMessageBox(owner, FormatString(g_strCommon.PlaySound_NoOutputFmt, reason),
                                 g_strCommon.Warning, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}
