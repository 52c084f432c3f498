// The image box: a picture stored in the database, found by its name, drawn stretched or at
// its own ratio, with opaque magenta as its transparent colour.
#include "graphs/tabs/TabImage.h"

#include "controls/GraphHost.h"
#include "controls/IconTreeWindow.h"
#include "controls/ImagesDlg.h"
#include "controls/SimpleMenu.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrIconsDld.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrTabImage.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/Dc.h"
#include "platform/ui/MessageBox.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int kLeastFittedSide = 50;
constexpr double kPaperPixelsPerMm = 11.811024;

// Answers the id of the chosen picture, or -1 when the dialog is cancelled; in that case
// SaveChanges is not called. The tree is null when the database window is of another kind.
int ChooseInImageList(I_Db* db, int currentId, QWidget* parent) {
    // The database window gives its tree when it is one the picture dialogs can refresh.
    IIconTreeWindow* tree = dynamic_cast<IIconTreeWindow*>(FindDbWindowServices(db));
    ImageListDlg dialog(parent, db, g_strIconsDld.SelectImage, currentId, tree);
    if (dialog.DoModal() != IDOK)
        return -1;
    dialog.SaveChanges();
    return dialog.GetSelectedId();
}

CTabImage::ImageChooser g_chooser = &ChooseInImageList;

// Opaque magenta shows what lies behind the picture.
QImage WithMagentaKey(QImage picture) {
    // The conversion must come first: the loop reads each scan line as 32-bit pixels, which other
    // formats do not have. Only the exact key with full alpha is replaced; a half transparent
    // magenta or a red of 254 stays as it is.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgba(255, 0, 255, 255);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return picture;
}

void DrawCentredLine(Dc* dc, const RECT& rect, const QString& text) {
    dc->FillRect(rect, QBrush(Qt::white));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(Qt::black);
    RECT box = rect;
    dc->DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace

// Shared by all image boxes; null brings the dialog back.
void CTabImage::SetImageChooser(ImageChooser chooser) {
    g_chooser = chooser ? chooser : &ChooseInImageList;
}

CTabImage::CTabImage(const RECT& rect, CTab* owner) : CTabFrameWnd(rect, owner) {}

CTabImage::~CTabImage() = default;

// Only forgets the old picture; the new one is loaded by the next Draw, which finds imageLoaded at
// 0.
void CTabImage::SetImageName(const QString& name) {
    imageName = name;
    imageLoaded = 0;
    image = QImage();
    update();
}

I_Db* CTabImage::GetDb() const {
    return page ? page->GetDatabase() : nullptr;
}

bool CTabImage::LoadImage() {
    // Emptied first, so that a failure leaves no picture of a former name behind. The caller sets
    // imageLoaded from the answer.
    image = QImage();
    I_Db* db = GetDb();
    QByteArray bytes;
    if (!db || imageName.isEmpty() || !db->LoadImageByName(imageName, bytes))
        return false;
    QImage picture;
    if (!picture.loadFromData(bytes))
        return false;
    image = WithMagentaKey(picture);
    return true;
}

void CTabImage::Draw(Dc* dc, const RECT& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    dc->SelectPen(QPen(Qt::black));
    if (imageName.isEmpty()) {
        DrawCentredLine(dc, rect, g_strTabImage.ImageNoteDefined);
        return;
    }
    if (!imageLoaded) {
        // A failed lookup is tried again at the next drawing.
        imageLoaded = LoadImage() ? 1 : 0;
        if (!imageLoaded) {
            DrawCentredLine(dc, rect,
                            QString(g_strTabImage.ImageNotFoundFmt).replace(QLatin1String("%s"), imageName));
            return;
        }
    }
    dc->FillRect(rect, QBrush(Qt::white));
    QRect target = rect.ToQRect();
    if (keepRatio && image.height() > 0) {
        // The side that is too long is cut and the picture centred. A picture of 400 by 200 has r
        // = 2: an area of 500 by 200 gives w = 400 with 50 free on each side, an area of 300 by
        // 300 gives h = 150 with 75 free above and below.
        const double r = double(image.width()) / image.height();
        if (double(target.width()) / target.height() > r) {
            const int w = int(target.height() * r);
            target = QRect(target.left() + (target.width() - w) / 2, target.top(), w, target.height());
        } else {
            const int h = int(target.width() / r);
            target = QRect(target.left(), target.top() + (target.height() - h) / 2, target.width(), h);
        }
    }
    dc->FillRect(RECT::FromQRect(target), QBrush(Qt::white));
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (IsPrinting(dc)) {
        // The picture is placed in hundredths of an inch on paper.
        const double unit = std::max(1, painter.device()->logicalDpiX()) / 100.0;
        painter.scale(unit, unit);
        const QRectF hundredths(target.left() / unit, target.top() / unit, target.width() / unit,
                                target.height() / unit);
        painter.drawImage(hundredths, image);
    } else {
        painter.drawImage(target, image);
    }
    painter.restore();
}

// Lets the user choose a picture and loads it at once. The answer tells the callers in
// CTabFrameWnd whether to repaint: 0 without a database or after a cancelled choice, else 1.
int CTabImage::Edit() {
    I_Db* db = GetDb();
    int32_t currentId = -1;
    // -1 stands for no current picture: no name is set, or the database does not know it.
    if (!db || imageName.isEmpty() || !db->FindImageIdByName(imageName, currentId))
        currentId = -1;
    const int chosen = db ? g_chooser(db, currentId, this) : -1;
    if (chosen < 0) {
        setFocus(Qt::OtherFocusReason);
        return 0;
    }
    tImage picture;
    if (db->ReadImage(chosen, &picture)) {
        imageName = picture.Name;
        imageLoaded = LoadImage() ? 1 : 0;
        // Only a box that had no known picture takes its size from the new one; replacing a
        // picture keeps the size the user gave the box.
        if (currentId == -1)
            FitToImage();
    }
    setFocus(Qt::OtherFocusReason);
    return 1;
}

// Gives the box the share of the page that the picture's pixels would have on paper. With pw =
// 2000, a content 800 wide and a picture of 500 pixels, the width is 500 / 2000 * 800 = 200. Very
// small results are raised to 50.
void CTabImage::FitToImage() {
    if (image.isNull() || !page)
        return;
    ITabPageGeometry* geometry = GetTabPage();
    if (!geometry)
        return;
    RECT content{};
    geometry->GetScrolledClientRect(content);
    double pageW = 0;
    double pageH = 0;
    page->GetPageSize(pageW, pageH);
    const double pw = pageW * kPaperPixelsPerMm;
    const double ph = pageH * kPaperPixelsPerMm;
    if (pw <= 0 || ph <= 0)
        return;
    const int pageCount = std::max(1, page->GetPageCount());
    // The content spans all paper pages one below the other: a height of 3000 with 3 pages puts
    // the end of the first at 1000 below the top.
    const int firstPageBottom = content.top + content.Height() / pageCount;
    int w = std::max(kLeastFittedSide, int(image.width() / pw * content.Width()));
    int h = std::max(kLeastFittedSide, int((firstPageBottom - content.top) * image.height() / ph));
    // At the box's own place, within the content and the first paper page; where the new size
    // would lie over another window of the page, at a free place.
    QWidget* pageWidget = parentWidget();
    const QPoint origin = pageWidget->mapToGlobal(QPoint(0, 0));
    const QPoint at = pos();
    // The content is taken in screen coordinates and pos() in those of the page widget, so the
    // origin is subtracted. With a right edge of 1000, an origin of 100 and a box at 600, at most
    // 299 remain.
    w = std::min(w, content.right - 1 - origin.x() - at.x());
    h = std::min(h, firstPageBottom - 1 - origin.y() - at.y());
    // The room left can be zero or negative when the box starts at or past the limit; the size
    // still stays at least 1.
    const RECT fitted{at.x(), at.y(), at.x() + std::max(1, w), at.y() + std::max(1, h)};
    setGeometry(page->FreeBoxRect(fitted, this).ToQRect());
    repaint();
}

// Builds the text line by line and returns what it has as soon as a value is missing: the name is
// always there, the pixel size needs a loaded picture, the density also a page with a known paper
// size.
QString CTabImage::GetInfoText() const {
    QString text = QStringLiteral("%1 : %2\r\n").arg(g_strIconsDld.ImageName, imageName);
    if (!imageLoaded || image.width() <= 0 || image.height() <= 0)
        return text;
    text += QStringLiteral("%1 : %2 px/%3 px\r\n")
                .arg(g_strIconsDld.ImageSize)
                .arg(image.width())
                .arg(image.height());
    double paperW = 0;
    double paperH = 0;
    if (!page || !GetPageSizeMm(page->GetPageFormat(), paperW, paperH))
        return text;
    // Millimetres to inches, times the box's fraction: paper 254 mm wide with relWidth 0.5 gives 5
    // inches, and 1500 pixels over them are 300 dpi.
    const double boxW = paperW / 25.4 * relWidth;
    const double boxH = paperH / 25.4 * relHeight;
    if (boxW <= 0 || boxH <= 0)
        return text;
    const QString dpiX = FormatValueText(image.width() / boxW, 2);
    if (keepRatio)
        return text + QStringLiteral("%1 : %2\r\n").arg(g_strIconsDld.ImageDPI, dpiX);
    // A stretched picture has its own density on each axis, hence two values.
    const QString dpiY = FormatValueText(image.height() / boxH, 2);
    return text + QStringLiteral("%1 : x - %2 y - %3\r\n").arg(g_strIconsDld.ImageDPI, dpiX, dpiY);
}

void CTabImage::BuildContextMenu(CSubMenu& menu) {
    auto* keep = new CSubMenu(this);
    keep->AppendItem(g_strIconsDld.On, kCmdKeepRatioOn, 1, 1, keepRatio ? 1 : 0);
    keep->AppendItem(g_strIconsDld.Off, kCmdKeepRatioOff, 1, 1, keepRatio ? 0 : 1);
    menu.AppendItem(g_strIconsDld.KeepRatio, 0, 1, 0, 0, keep);
    // Owned by the box and replaced at the next building, as with the position sub-menu that
    // FillContextMenu adds after these items.
    m_keepRatioMenu.reset(keep);
    menu.AppendItem(g_strIconsDld.SelectImage, kCmdSelectImage);
    menu.AppendItem(g_strIconsDld.ImageInfo, kCmdInfo);
    // Close is carried out by CTabFrameWnd::OnCommand and does not come to OnBoxCommand.
    menu.AppendItem(g_strPageItems.Close, kCmdClose);
}

int CTabImage::OnBoxCommand(int id) {
    switch (id) {
    case kCmdKeepRatioOn:
        keepRatio = 1;
        break;
    case kCmdKeepRatioOff:
        keepRatio = 0;
        break;
    case kCmdSelectImage:
        Edit();
        break;
    case kCmdInfo:
        // Showing the information changes nothing in the box, so this case returns without the
        // update that the others share.
        ShowMessageBox(this, GetInfoText(), g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return 1;
    default:
        return 0;
    }
    update();
    return 1;
}
