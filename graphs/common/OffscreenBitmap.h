#pragma once

#include "platform/ui/Dc.h"

#include <QImage>
#include <QPainter>

#include <memory>

// An off-screen drawing surface: an image of the off-screen format with a context over a
// painter on it, and its size as last created. Painters and graph windows draw into it and
// copy it to the screen.
class COffscreenBitmap {
public:
    COffscreenBitmap() = default;
    ~COffscreenBitmap();
    COffscreenBitmap(const COffscreenBitmap&) = delete;
    COffscreenBitmap& operator=(const COffscreenBitmap&) = delete;

    // Drops the old surface (the painter ends before its image goes) and makes a new one of
    // the size; the target only stands for "compatible with" (there is one image format).
    // False without a target or for a width or height below 1, with no surface left.
    bool Create(platform::ui::Dc* target, int width, int height);

    QImage& GetBitmap() { return m_Bitmap; }
    const QImage& GetBitmap() const { return m_Bitmap; }
    // The memory context, null before a successful Create.
    platform::ui::Dc* GetDC() { return m_pDC.get(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    void Release();

    QImage m_Bitmap;
    std::unique_ptr<QPainter> m_pPainter;
    std::unique_ptr<platform::ui::Dc> m_pDC;
    int m_Width = 0;
    int m_Height = 0;
};
