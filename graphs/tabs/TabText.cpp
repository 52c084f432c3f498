// The rich-text boxes: the content is a document read from and written to RTF; the screen box
// scales it with the page's content width, the paper box draws it at the paper's scale.
#include "graphs/tabs/TabText.h"

#include "database/DbXmlBlobs.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/gui/RtfText.h"
#include "core/texts/StrPageItems.h"
#include "graphs/tabs/RichTextEditorHook.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/Dc.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>

using namespace platform::ui;

const char* const kDefaultTabTextRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}}";

namespace {

// The text of the box's content area, laid out to the width at the painter's origin.
void DrawDocument(QPainter& painter, QTextDocument& document, const QRectF& clip) {
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
}

// 300 dots per inch.
constexpr double kPaperDotsPerMm = 11.811023622047244;
constexpr int kDotsPerMetre300 = 11811;
// The paper box lays its text out one point (twenty twips) to a pixel of its 300-dpi bitmap, as
// the stored report pages were made: 72 dots per inch.
constexpr int kDotsPerMetre72 = 2835;
constexpr double kPaperToLayout = 300.0 / 72.0;

// A4 for a format without paper.
int PaperFormatOf(CTab* page) {
    const int format = page ? page->GetPageFormat() : 2;
    return format >= 2 && format <= 5 ? format : 2;
}

} // namespace

CTabText::CTabText(const RECT& rect, CTab* owner, const ProtocolItem* item)
    : CTabFrameWnd(rect, owner), richText(std::make_unique<QTextDocument>()) {
    screenDpiX = logicalDpiX();
    screenDpiY = logicalDpiY();
    // The skin's 12-pixel font made 17 pixels high, as points so that it scales with the device.
    LOGFONTW logFont{};
    FillDefaultLogFont(logFont);
    logFont.lfHeight = -17;
    QFont font = QFontFromLogFont(logFont);
    font.setPointSizeF(17.0 * 72.0 / std::max(1, screenDpiY));
    richText->setDefaultFont(font);
    richText->setDocumentMargin(0);
    if (item) {
        SetText(item->text);
    } else {
        SetText(QString::fromLatin1(kDefaultTabTextRtf));
        setFocus(Qt::OtherFocusReason);
    }
    update();
}

CTabText::~CTabText() = default;

void CTabText::SetText(const QString& rtf) {
    // Each character of the text is one byte of the stream: its low 8 bits.
    QByteArray bytes(rtf.size(), '\0');
    for (qsizetype i = 0; i < rtf.size(); ++i)
        bytes[i] = char(rtf[i].unicode() & 0xFF);
    ReadRtf(bytes, *richText);
    update();
}

QString CTabText::GetText() const {
    return QString::fromLatin1(WriteRtf(*richText));
}

void CTabText::LayOut(double width, int dpiX, int dpiY) {
    (void)dpiX;
    (void)dpiY;
    richText->setTextWidth(width);
}

void CTabText::Draw(Dc* dc, const RECT& rect) {
    QPainter& painter = dc->Painter();
    dc->SelectPen(QPen(Qt::black));
    dc->FillRect(rect, QBrush(Qt::white));
    painter.save();
    const QRectF target = rect.ToQRect();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    if (IsPrinting(dc)) {
        // At the printer's resolution, the fonts at their point sizes.
        richText->documentLayout()->setPaintDevice(painter.device());
        LayOut(target.width(), painter.device()->logicalDpiX(), painter.device()->logicalDpiY());
        DrawDocument(painter, *richText, QRectF(0, 0, target.width(), target.height()));
    } else {
        RECT content{};
        if (ITabPageGeometry* geometry = GetTabPage())
            geometry->GetScrolledClientRect(content);
        const double cw = content.Width();
        const QWidget* pageWidget = parentWidget();
        const int dpi = pageWidget ? pageWidget->logicalDpiX() : screenDpiX;
        const double s = cw > 0 ? cw / (10.0 * dpi) : 1.0;
        richText->documentLayout()->setPaintDevice(nullptr);
        LayOut(int(target.width() / s), screenDpiX, screenDpiY);
        painter.scale(s, s);
        DrawDocument(painter, *richText, QRectF(0, 0, int(target.width() / s), int(target.height() / s)));
    }
    richText->documentLayout()->setPaintDevice(nullptr);
    painter.restore();
}

int CTabText::Edit() {
    const RichTextEditor& editor = GetRichTextEditor();
    if (!editor)
        return 0;
    QString rtf = GetText();
    if (!editor(rtf, GetBodyPoints(), this))
        return 0;
    SetText(rtf);
    update();
    return 1;
}

double CTabText::GetBodyPoints() const {
    return richText->defaultFont().pointSizeF();
}

void CTabText::BuildContextMenu(CSubMenu& menu) {
    menu.AppendItem(g_strPageItems.Edit, kCmdEdit);
    menu.AppendItem(g_strPageItems.Close, kCmdClose);
}

// --- The paper-scaled box -----------------------------------------------------------------------

CTabText_New::CTabText_New(const RECT& rect, CTab* owner, const ProtocolItem* item)
    : CTabText(rect, owner, item) {}

void CTabText_New::Render(const QSize& boxSize) {
    double paperW = 0;
    double paperH = 0;
    GetPageSizeMm(PaperFormatOf(page), paperW, paperH);
    RECT content{};
    if (ITabPageGeometry* geometry = GetTabPage())
        geometry->GetScrolledClientRect(content);
    const double cw = content.Width();
    const double ch = content.Height();
    const double mmW = cw > 0 && ch > 0 ? boxSize.width() * paperW / cw : 0;
    const double mmH = cw > 0 && ch > 0 ? boxSize.height() * paperH / ch : 0;
    const int pxW = int(mmW * kPaperDotsPerMm);
    const int pxH = int(mmH * kPaperDotsPerMm);
    offscreen = QImage(std::max(1, pxW), std::max(1, pxH), QImage::Format_RGB32);
    offscreen.fill(Qt::white);
    // A text's own sizes are laid out one point to a pixel, so a size of the editor's list
    // shows as the stored pages always showed it; text without a size is given the body font
    // scaled to keep its size on paper.
    offscreen.setDotsPerMeterX(kDotsPerMetre72);
    offscreen.setDotsPerMeterY(kDotsPerMetre72);
    const QFont body = richText->defaultFont();
    QFont bodyOnPaper = body;
    bodyOnPaper.setPointSizeF(GetBodyPoints());
    richText->setDefaultFont(bodyOnPaper);
    {
        QPainter imagePainter(&offscreen);
        richText->documentLayout()->setPaintDevice(&offscreen);
        LayOut(offscreen.width(), offscreen.logicalDpiX(), offscreen.logicalDpiY());
        DrawDocument(imagePainter, *richText, QRectF(0, 0, offscreen.width(), offscreen.height()));
    }
    richText->documentLayout()->setPaintDevice(nullptr);
    richText->setDefaultFont(body);
    offscreen.setDotsPerMeterX(kDotsPerMetre300);
    offscreen.setDotsPerMeterY(kDotsPerMetre300);
}

double CTabText_New::GetBodyPoints() const {
    return CTabText::GetBodyPoints() * kPaperToLayout;
}

void CTabText_New::Draw(Dc* dc, const RECT& rect) {
    if (!IsPrinting(dc))
        Render(rect.ToQRect().size());
    else if (offscreen.isNull())
        // A box printed before it was ever shown renders at its size on screen first.
        Render(GetClientArea().size());
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect.ToQRect(), offscreen);
    painter.restore();
}
