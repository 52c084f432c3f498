#pragma once

#include "graphs/tabs/TabFrameWnd.h"

#include <QImage>

#include <memory>

class QTextDocument;

// The default content of a new text box.
extern const char* const kDefaultTabTextRtf;

// A rich-text box: its content is a document read from and written to RTF. On screen the text
// is scaled with the page's content width, so a content area ten logical inches wide shows it
// at its natural size; printed, it is laid out at its point sizes.
class CTabText : public CTabFrameWnd {
public:
    // With an item its "text" is the content; without one the default text, and the box
    // takes the focus.
    CTabText(const platform::ui::RECT& rect, CTab* page, const ProtocolItem* item);
    ~CTabText() override;

    // The RTF as a text of 8-bit characters.
    void SetText(const QString& rtf);
    QString GetText() const;
    QTextDocument* GetDocument() const { return richText.get(); }
    // The size, on the scale of the text's own sizes, at which text without a size is laid out.
    virtual double GetBodyPoints() const;

    void Draw(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int Edit() override;
    void BuildContextMenu(CSubMenu& menu) override;

protected:
    int32_t GetProtocolType() const override { return 0; }
    QString GetProtocolText() override { return GetText(); }
    // The document laid out to the width at its point sizes for a device of the resolution.
    void LayOut(double width, int dpiX, int dpiY);

    std::unique_ptr<QTextDocument> richText;
    int screenDpiX = 96;
    int screenDpiY = 96;
};

// A rich-text box drawn at the scale of the page's paper: the text is drawn on an image of the
// box's size on paper at 300 dpi, which is scaled into the box and reused for printing. Its
// sizes are laid out one point to a pixel of that image (a size picked as 24 in the editor, 72
// points, is about 17 points on paper); text without a size is at the body size on paper.
class CTabText_New : public CTabText {
public:
    CTabText_New(const platform::ui::RECT& rect, CTab* page, const ProtocolItem* item);

    void Draw(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    const QImage& GetLastRendering() const { return offscreen; }
    double GetBodyPoints() const override;

protected:
    int32_t GetProtocolType() const override { return 10; }
    // The text drawn on an image of the box's size on paper at 300 dpi.
    void Render(const QSize& boxSize);

    QImage offscreen;
};
