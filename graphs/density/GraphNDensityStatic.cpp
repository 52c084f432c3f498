/*
 * Keeps the title of the density trend, starting with the default text read at construction, and
 * hands it out as the prefix on request.
 */
#include "graphs/density/GraphNDensityStatic.h"

#include "core/texts/StrCommon.h"

QString CGraphNDensityStatic::DefaultTitle() {
    return g_strCommon.TOT + QStringLiteral(" ") + g_strCommon.Median;
}

CGraphNDensityStatic::CGraphNDensityStatic(IGraphWnd* owner, int painterCode)
    : CGraphNStatic(owner, painterCode), m_Title(DefaultTitle()) {}

CGraphNDensityStatic::~CGraphNDensityStatic() = default;

void CGraphNDensityStatic::GetTitlePrefix(QString* out) {
    if (out)
        *out = m_Title;
}
