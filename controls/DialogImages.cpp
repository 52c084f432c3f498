/*
 * Holds a dialog's working copy of one image type apart from the database until Save. Load appends
 * the stored records with their decoded pictures, AddFiles appends new ones under negative ids,
 * and DeleteRows takes entries out while noting their ids. HasChanges compares the copy with a
 * fresh read, and Save first frees the tree items from deleted ids, then deletes the records and
 * stores the remaining images. Rows are positions in m_images, so a deletion shifts the ones
 * behind it.
 */
#include "controls/DialogImages.h"

#include "controls/IconTreeWindow.h"
#include "controls/MyTree.h"
#include "core/ImageGeometry.h"
#include "core/gui/ImageUtils.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

// The records of a read, owned while the list is looked at.
struct ReadImages {
    std::vector<tImage*> list;
    ReadImages() = default;
    // A copy would delete the same records a second time.
    ReadImages(const ReadImages&) = delete;
    ReadImages& operator=(const ReadImages&) = delete;
    ~ReadImages() {
        for (tImage* image : list)
            delete image;
    }
};

// A null image stands for bytes that are empty or do not decode; AddFiles refuses such a file,
// while Load keeps the record with no picture.
QImage Decode(const QByteArray& bytes) {
    std::unique_ptr<QImage> bitmap;
    if (bytes.isEmpty() ||
        !LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                              bitmap) ||
        !bitmap)
        return {};
    return *bitmap;
}

} // namespace

DialogImages::DialogImages(I_Db* db, IIconTreeWindow* treeWindow, int type, int largestSide)
    : m_db(db), m_treeWindow(treeWindow), m_type(type), m_largestSide(largestSide) {}

// Appends to m_images without emptying it, so it is to be called once per object.
bool DialogImages::Load() {
    ReadImages read;
    const bool ok = m_db->ReadImagesOfType(&read.list, m_type);
    for (tImage* image : read.list) {
        auto entry = std::make_unique<DlgImage>();
        entry->rec = *image;
        entry->bitmap = Decode(image->Bytes);
        m_images.push_back(std::move(entry));
    }
    return ok;
}

QStringList DialogImages::AddFiles(const QStringList& paths) {
    QStringList refused;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A path that is no file is passed over and not reported among the refused.
        if (!info.isFile())
            continue;
        QFile file(path);
        QImage bitmap;
        if (file.open(QIODevice::ReadOnly))
            bitmap = Decode(file.readAll());
        if (bitmap.isNull()) {
            refused.append(info.fileName());
            continue;
        }
        int width = bitmap.width(), height = bitmap.height();
        if (FitImageSize(m_largestSide, width, height))
            bitmap = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(bitmap.format());
        // The record's Bytes are left empty, which later tells Save to encode the bitmap.
        auto entry = std::make_unique<DlgImage>();
        entry->rec.Id = --m_newIds;
        // The name ends at the first dot: arch.v2.png becomes arch.
        entry->rec.Name = info.fileName().section(QLatin1Char('.'), 0, 0);
        entry->rec.Type = m_type;
        entry->rec.SubType = 0;
        entry->rec.ByteSize = -1;
        entry->bitmap = bitmap;
        m_images.push_back(std::move(entry));
    }
    return refused;
}

void DialogImages::DeleteRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    // Working from the highest row down keeps the lower ones valid: for rows 1 and 3, erasing 3
    // first leaves 1 where it was. The rows must be distinct.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= Count())
            continue;
        m_deleted.push_back(m_images[size_t(*it)]->rec.Id);
        m_images.erase(m_images.begin() + *it);
    }
}

DlgImage* DialogImages::At(int row) const {
    return row >= 0 && row < Count() ? m_images[size_t(row)].get() : nullptr;
}

int DialogImages::RowOfId(int32_t id) const {
    for (int row = 0; row < Count(); ++row)
        if (m_images[size_t(row)]->rec.Id == id)
            return row;
    return -1;
}

void DialogImages::SetSubType(int row, int subType) {
    DlgImage* image = At(row);
    if (!image)
        return;
    image->rec.SubType = subType;
    if (subType < 1 || subType > 4)
        return;
    // Sub-types 1 to 4 move to the new holder, and the former one falls back to 0; other values
    // may be shared.
    for (auto& other : m_images)
        if (other.get() != image && other->rec.SubType == subType)
            other->rec.SubType = 0;
}

bool DialogImages::HasChanges() const {
    ReadImages fresh;
    // The loop below looks up only the list's own images, so an additional stored one shows up
    // just in the count. With one image deleted and one added the counts agree, but the new
    // negative id finds no stored record.
    if (!m_db->ReadImagesOfType(&fresh.list, m_type) || fresh.list.size() != m_images.size())
        return true;
    for (const auto& image : m_images) {
        const tImage& mine = image->rec;
        auto stored = std::find_if(fresh.list.begin(), fresh.list.end(),
                                   [&](const tImage* s) { return s->Id == mine.Id; });
        if (stored == fresh.list.end())
            return true;
        const tImage& s = **stored;
        if (s.Name != mine.Name || s.Note != mine.Note || s.ByteSize != mine.ByteSize ||
            s.SubType != mine.SubType || s.Type != mine.Type)
            return true;
    }
    return false;
}

void DialogImages::ClearDeletedIcons(const std::vector<int32_t>& deleted) {
    const std::set<int32_t> gone(deleted.begin(), deleted.end());
    auto clear = [&](I_DB_TreeItem* item) {
        if (!item || !gone.count(item->GetIconId()))
            return;
        item->SetIconId(0);
        // Just a branch is written to the database here; other items change in memory.
        if (dynamic_cast<CBranch*>(item))
            item->InsertIntoDb();
    };
    if (m_treeWindow) {
        if (CMyTree* tree = m_treeWindow->GetTreeControl())
            for (int row = 0; row < tree->GetRowCount(); ++row)
                clear(dynamic_cast<I_DB_TreeItem*>(tree->GetRowItem(row)));
    }
    // Branches that show no row: no item keeps the id of an image that is gone.
    if (!gone.empty())
        for (const auto& [id, branch] : m_db->GetTreeItemMap())
            clear(branch);
    if (m_treeWindow) {
        m_treeWindow->DropIconCache();
        m_treeWindow->UpdateAllRowHeights();
        if (CMyTree* tree = m_treeWindow->GetTreeControl())
            tree->viewport()->update();
    }
}

void DialogImages::Save() {
    // The records read here are dropped at once: the read serves as a test, and when it fails no
    // image is deleted.
    bool readOk = false;
    {
        ReadImages all;
        readOk = m_db->ReadAllImages(&all.list);
    }
    ClearDeletedIcons(m_deleted);
    // Negative ids were handed out by AddFiles, not by the database.
    if (readOk)
        for (int32_t id : m_deleted)
            if (id > 0)
                m_db->DeleteImage(id);
    m_deleted.clear();
    for (auto& image : m_images) {
        // A record read from the database keeps its stored bytes; one without bytes but with a
        // picture is encoded.
        if (image->rec.Bytes.isEmpty() && !image->bitmap.isNull()) {
            std::vector<uint8_t> png;
            if (EncodeBitmapToBytes(image->bitmap, QStringLiteral("image/png"), png))
                image->rec.Bytes =
                    QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
        }
        m_db->SaveImage(&image->rec);
    }
}
