// The Item Image tab of the tree-item dialog.
#include "dialogs/tree/TreeImage.h"

#include "core/gui/FileDialogs.h"
#include "core/gui/ImageUtils.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "settings/UserGlobalSettings.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>

using namespace platform::ui;

// Shows the picture of one tree item, lets the user swap or remove it, and stores the outcome on
// request. OnInitDialog loads the stored picture; OnSelect and OnRemove then change only the
// page's own state and ask the area widget to repaint, which calls back into DrawArea. SaveToItem
// decides from that state: a path means a new picture, no path with the removed flag means
// deletion, and anything else leaves the database alone.
BEGIN_MESSAGE_MAP(CTreeImage, Dialog)
ON_BN_CLICKED(CTreeImage::IDC_SELECT, OnSelect)
ON_BN_CLICKED(CTreeImage::IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

void CTreeImageArea::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    m_pPage->DrawArea(painter, size());
}

// The tables are static, so the returned address stays valid after the call. The method needs no
// object because the constructor calls it before the base class exists.
const DialogTemplate* CTreeImage::Template() {
    static constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    static constexpr DialogItem kItems[] = {
        {IDC_SELECT, ControlKind::PushButton, kTab, 344, 174, 50, 14, "Select"},
        {IDC_REMOVE, ControlKind::PushButton, kTab, 398, 174, 50, 14, "Remove"},
        {IDC_FRAME, ControlKind::Custom, WS_CHILD | WS_VISIBLE, 7, 7, 441, 160, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

CTreeImage::CTreeImage(Dialog* parent, CBranch* item)
    : Dialog(Template(), nullptr), m_pParent(parent), m_pItem(item) {}

CTreeImage::~CTreeImage() = default;

void CTreeImage::OnCancel() {
    if (m_pParent)
        m_pParent->reject();
}

bool CTreeImage::OnInitDialog() {
    Dialog::OnInitDialog();
    // A repeated initialisation must not load again: it would put the stored picture back over one
    // the user has chosen but not saved, while m_Path still named the chosen file.
    if (m_bInitialised) {
        if (m_pArea)
            m_pArea->update();
        return true;
    }
    if (auto* select = qobject_cast<QPushButton*>(GetDlgItem(IDC_SELECT)))
        select->setText(g_strCommon.ImageSelect);
    if (auto* remove = qobject_cast<QPushButton*>(GetDlgItem(IDC_REMOVE)))
        remove->setText(g_strCommon.ImageRemove);
    if (QWidget* frame = GetDlgItem(IDC_FRAME))
        m_pArea = ReplaceDialogControl(frame, new CTreeImageArea(this));
    else
        ShowMessageBox(this, QStringLiteral("internal img  err"), g_strCommon.OK, MB_OK);
    m_StartImageId = 0;
    if (m_pItem)
        m_pItem->GetMachTypeImageId(m_StartImageId);
    if (m_StartImageId > 0) {
        tImage image;
        // If the picture cannot be read or decoded, the page shows the text instead, but
        // m_StartImageId is kept so that Remove can still delete the record.
        if (m_pItem->ReadImage(m_StartImageId, &image)) {
            QImage picture = QImage::fromData(image.Bytes);
            if (!picture.isNull())
                m_pPicture = std::make_unique<QImage>(std::move(picture));
        }
    }
    m_bInitialised = true;
    if (m_pArea)
        m_pArea->update();
    return true;
}

QRect CTreeImage::FittedRect(const QSize& picture, const QSize& area) {
    const int W = area.width(), H = area.height();
    const int w = picture.width(), h = picture.height();
    // An empty side would lead to a division by zero below, so the result is an empty rectangle.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    int drawnW, drawnH;
    // The area is relatively wider than the picture, so the height limits the size. A 4000 x 3000
    // picture in a 600 x 200 area gives 3 > 1.33, hence height 200, width 266 after truncation and
    // a left margin of 167. Small pictures are enlarged the same way.
    if (double(W) / H > double(w) / h) {
        drawnH = H;
        drawnW = int(double(H) * w / h);
    } else {
        drawnW = W;
        drawnH = int(double(W) * h / w);
    }
    return {(W - drawnW) / 2, (H - drawnH) / 2, drawnW, drawnH};
}

void CTreeImage::DrawArea(QPainter& painter, const QSize& area) const {
    const QRect whole(QPoint(0, 0), area);
    painter.fillRect(whole, Qt::white);
    if (m_pPicture && !m_pPicture->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FittedRect(m_pPicture->size(), area), *m_pPicture);
        return;
    }
    // The dialog font's face at twice its point size in pixels.
    QFont font(this->font().family());
    // pointSizeF is -1 for a font set in pixels; 8 points, thus 16 pixels, are used then.
    const qreal points = this->font().pointSizeF() > 0 ? this->font().pointSizeF() : 8;
    font.setPixelSize(qMax(1, qRound(points * 2)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, g_strCommon.ImageWasNotSelected);
}

void CTreeImage::OnSelect() {
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}, paths,
                             nullptr) ||
        paths.size() != 1)
        return;
    // A file that does not decode leaves what the page held.
    auto picture = std::make_unique<QImage>(paths.front());
    if (picture->isNull()) {
        ShowMessageBox(this, g_strCommon.ImageWasNotSelected, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Fitted before it is held, so the page shows the same pixels that SaveToItem stores.
    FitBitmapToSize(picture, int(g_UserGlobalSettings.RouteImages_MaxSize));
    m_pPicture = std::move(picture);
    m_Path = paths.front();
    m_bRemoved = false;
    if (m_pArea)
        m_pArea->update();
}

void CTreeImage::OnRemove() {
    m_pPicture.reset();
    // With the path left in place, SaveToItem would take the route for a new picture, find none
    // and return, and the removal would be lost.
    m_Path.clear();
    m_bRemoved = true;
    if (m_pArea)
        m_pArea->update();
}

bool CTreeImage::SaveToItem() {
    // A page that was never initialised has not read the item's image id, so it must change
    // nothing.
    if (!m_pItem || !m_bInitialised)
        return true;
    I_Db* db = m_pItem->GetDb();
    if (m_Path.isEmpty()) {
        // Kept, or never there: nothing to do. Only a removal the user asked for deletes.
        if (!m_bRemoved)
            return true;
        if (m_StartImageId != 0 && db)
            db->EraseImage(m_StartImageId);
        m_pItem->SetMachTypeImageId(0);
        return true;
    }
    if (!m_pPicture || !db)
        return true;
    tImage image;
    // Starting from 0 lets the check after the store catch a store that assigned no id.
    image.Id = 0;
    image.Note = m_Path;
    QBuffer buffer(&image.Bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_pPicture->save(&buffer, "PNG"))
        return true;
    image.ByteSize = int32_t(image.Bytes.size());
    // The new picture first: a failed store leaves the old picture and the id as they were.
    if (!db->StoreImage(&image) || image.Id < 1)
        return true;
    if (m_StartImageId != 0)
        db->EraseImage(m_StartImageId);
    m_pItem->SetMachTypeImageId(image.Id);
    return true;
}
