#pragma once

#include "dataviewer/layout/DVObject.h"
#include "dataviewer/layout/DvArrange.h"

#include "platform/ui/Wnd.h"

#include <QImage>
#include <QWidget>

#include <json/json.h>

#include <memory>
#include <vector>

namespace platform::ui {
class Dc;
}

// A child window that divides its area among child elements (layouts or widgets), paints its
// background and border and owns its children.
class DVILayout : public platform::ui::Wnd<QWidget>, public DVObject {
public:
    DVILayout(DVObject* parent, const DvPlacement& placement);
    ~DVILayout() override;

    // The window at the rectangle the parent gives, then the children of "content".
    bool ReadJson(const Json::Value& element) override;
    QWidget* GetFirstWnd() override;
    QWidget* OwnWindow() override { return this; }
    void Refresh() override;
    int GetChildCount() const override { return static_cast<int>(m_Children.size()); }
    DVObject* GetChild(int index) const override;
    bool IsLayout() const override { return true; }
    void GetAreaRect(platform::ui::RECT& rect) override;
    bool GetChildRect(DVObject* child, platform::ui::RECT& rect) override;
    bool MoveTo(const platform::ui::RECT& rect) override;

protected:
    // The client rectangle less the layout's own border.
    platform::ui::RECT InnerRect() const;
    platform::ui::RECT ClientRect() const;
    // The children's slots, with their least heights for a column (vertical), else widths.
    std::vector<DvArrangeSlot> Slots(bool vertical) const;
    // The least height (or width) of the children one after the other along it (stacked) or
    // side by side across it, with the layout's spacing, border and margin; 0 when no child
    // needs one.
    int ChildrenMinimum(bool stacked, bool widths) const;
    // Background and border.
    void PaintFrame(platform::ui::Dc& dc);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Keys stay here, as the default processing of a child window keeps them.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    std::vector<std::unique_ptr<DVObject>> m_Children;
    std::vector<platform::ui::RECT> m_Rects;
};

// Side by side.
class DVLayoutHor : public DVILayout {
public:
    using DVILayout::DVILayout;
    void Arrange() override;
    int GetMinimumHeight() override { return ChildrenMinimum(false, false); }
    int GetMinimumWidth() override { return ChildrenMinimum(true, true); }

protected:
    void ArrangeWithin(const platform::ui::RECT& inner);
};

// One above the other.
class DVLayoutVert : public DVILayout {
public:
    using DVILayout::DVILayout;
    void Arrange() override;
    int GetMinimumHeight() override { return ChildrenMinimum(true, false); }
    int GetMinimumWidth() override { return ChildrenMinimum(false, true); }
};

// Side by side within a centred box of fixed width : height, with a picture stretched over it.
class DVLayoutHor_Ratio : public DVLayoutHor {
public:
    using DVLayoutHor::DVLayoutHor;
    bool ReadJson(const Json::Value& element) override;
    void Arrange() override;
    platform::ui::RECT GetBox() const { return m_Box; }
    double GetRatio() const { return m_Ratio; }
    // The background picture looked for and not found; empty when found or not given.
    const QString& GetMissingImage() const { return m_MissingImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_Ratio = 1.0;
    QString m_MissingImage;
    std::unique_ptr<QImage> m_pImage;
    platform::ui::RECT m_Box{};
};

// At given positions, over a picture drawn unscaled at its offset.
class DVLayoutPos : public DVILayout {
public:
    using DVILayout::DVILayout;
    bool ReadJson(const Json::Value& element) override;
    void Arrange() override;
    const QString& GetMissingImage() const { return m_MissingImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_ImagePath;
    QString m_MissingImage;
    std::unique_ptr<QImage> m_pImage;
    int m_ImageX = 0;
    int m_ImageY = 0;
    bool m_BackgroundDraw = true;
};

// A picture file that was named and is not there (empty when it loaded or none was named).
QString MissingPicturePath(const QString& path, const QImage* loaded);
// Names the missing picture in the place of the picture: a layout whose images are gone says so.
void DrawMissingPicture(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QString& path,
                        COLORREF color, const CFont* font);

// A border of width pixels inside the rectangle, one-pixel outlines shrinking inwards.
void DrawBorderLines(platform::ui::Dc* dc, platform::ui::RECT rect, COLORREF color, int width);

// The picture of a file, or null when it is missing or does not decode.
std::unique_ptr<QImage> LoadDvPicture(const QString& path);
