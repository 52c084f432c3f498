/*
 * Builds an image, a painter on it and a drawing context over that painter, and takes them down in
 * reverse order. After a failed Create the size is 0 by 0 and there is no context.
 */
#include "graphs/common/OffscreenBitmap.h"

#include "controls/DrawPrimitivesText.h"

COffscreenBitmap::~COffscreenBitmap() {
    Release();
}

void COffscreenBitmap::Release() {
    // The context was built on the painter, so it goes first.
    m_pDC.reset();
    if (m_pPainter)
        m_pPainter->end();
    m_pPainter.reset();
    m_Bitmap = QImage();
}

bool COffscreenBitmap::Create(platform::ui::Dc* target, int width, int height) {
    Release();
    m_Width = 0;
    m_Height = 0;
    if (!target || width < 1 || height < 1)
        return false;
    m_Bitmap = MakeOffscreenImage(width, height);
    if (m_Bitmap.isNull())
        return false;
    m_pPainter = std::make_unique<QPainter>(&m_Bitmap);
    m_pDC = std::make_unique<platform::ui::Dc>(*m_pPainter);
    m_Width = width;
    m_Height = height;
    return true;
}
