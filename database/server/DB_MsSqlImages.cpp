// The server back-end's picture library (Tbl_Images), stored as PNG. Names are looked up among
// the library's rows read whole, never written into a statement.
#include "database/CatalogRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/server/ServerRowList.h"
#include "model/cells/CellBinaries.h"

#include <algorithm>
#include <memory>

namespace {

// The columns of a library row that the look-ups compare.
struct ImageRow {
    int32_t Id = 0;
    QString Name;
    int32_t Type = 0;
    int32_t SubType = 0;
    int32_t Length = 0;
};

} // namespace

// Every row of the library in id order; false when it cannot be read or is empty.
static bool ImageRows(DB_MsSql_2008& db, const QString& blobLength, std::vector<ImageRow>& rows) {
    rows.clear();
    return ReadList<ImageRow>(
               db, Tbl_Images.name,
               QStringLiteral("SELECT ID, Name, %1, SubType, %2(ImgData) FROM %3 ORDER BY ID;")
                   .arg(db.Col(QStringLiteral("Type")), blobLength, Tbl_Images.name),
               [](ImageRow& r) {
                   return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                         {&r.Name, 0, COLTYPE_TEXT},
                                         {&r.Type, 4, COLTYPE_INT},
                                         {&r.SubType, 4, COLTYPE_INT},
                                         {&r.Length, 4, COLTYPE_INT}};
               },
               rows) &&
           !rows.empty();
}

// The ids of the rows that pass, in name order when byName is set, else in id order.
template <typename Pass>
static std::vector<int32_t> ImageIds(std::vector<ImageRow> rows, bool byName, Pass pass) {
    if (byName)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ImageRow& a, const ImageRow& b) { return a.Name < b.Name; });
    std::vector<int32_t> ids;
    for (const ImageRow& r : rows)
        if (pass(r))
            ids.push_back(r.Id);
    return ids;
}

bool DB_MsSql_2008::SaveImage(tImage* image) {
    if (!image)
        return false;
    void* bytes = StoredImageBytes(*this, *image);
    if (image->Id < 1)
        image->Id = 0;
    return InsertOrUpdateRow(Tbl_Images.name,
                             {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("SubType"),
                              QStringLiteral("Note"), QStringLiteral("ImgData")},
                             {{&image->Name, 0, COLTYPE_TEXT},
                              {&image->Type, 4, COLTYPE_INT},
                              {&image->SubType, 4, COLTYPE_INT},
                              {&image->Note, 0, COLTYPE_TEXT},
                              {bytes, uint64_t(image->Bytes.size()), COLTYPE_BLOB}},
                             image->Id);
}

bool DB_MsSql_2008::ReadImageData(int id, QByteArray& imageBytes) {
    int32_t length = 0;
    if (!Row(QStringLiteral("SELECT %1(ImgData) FROM %2 WHERE ID = %3;")
                 .arg(BlobLengthFunction(), Tbl_Images.name)
                 .arg(id),
             {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    QByteArray bytes(length, Qt::Uninitialized);
    if (!Row(QStringLiteral("SELECT ImgData FROM %1 WHERE ID = %2;").arg(Tbl_Images.name).arg(id),
             {{bytes.data(), uint64_t(length), COLTYPE_BLOB}}))
        return false;
    imageBytes = bytes;
    return true;
}

bool DB_MsSql_2008::ReadImage(int id, tImage* image) {
    if (!image)
        return false;
    QByteArray bytes;
    if (!ReadImageData(id, bytes))
        return false;
    if (!Row(QStringLiteral("SELECT ID, Name, %1, SubType, Note FROM %2 WHERE ID = %3;")
                 .arg(Col(QStringLiteral("Type")), Tbl_Images.name)
                 .arg(id),
             {{&image->Id, 4, COLTYPE_INT},
              {&image->Name, 0, COLTYPE_TEXT},
              {&image->Type, 4, COLTYPE_INT},
              {&image->SubType, 4, COLTYPE_INT},
              {&image->Note, 0, COLTYPE_TEXT}}))
        return false;
    image->ByteSize = int32_t(bytes.size());
    image->Bytes = bytes;
    return true;
}

bool DB_MsSql_2008::ReadImagesWhere(std::vector<tImage*>* images,
                                    const std::function<bool(int32_t)>& typePasses) {
    if (!images)
        return false;
    std::vector<ImageRow> rows;
    if (!ImageRows(*this, BlobLengthFunction(), rows))
        return false;
    for (int32_t id : ImageIds(rows, true, [&](const ImageRow& r) { return typePasses(r.Type); })) {
        auto image = std::make_unique<tImage>();
        // An image that cannot be read is left out.
        if (ReadImage(id, image.get()))
            images->push_back(image.release());
    }
    return true;
}

bool DB_MsSql_2008::ReadAllImages(std::vector<tImage*>* images) {
    return ReadImagesWhere(images, [](int32_t) { return true; });
}

bool DB_MsSql_2008::ReadImagesOfType(std::vector<tImage*>* images, int type) {
    return ReadImagesWhere(images, [type](int32_t t) { return t == type; });
}

bool DB_MsSql_2008::ReadFirstImageBitmapOfType(int type, QByteArray& imageBytes) {
    if (!imageBytes.isEmpty())
        return false;
    std::vector<ImageRow> rows;
    if (!ImageRows(*this, BlobLengthFunction(), rows))
        return false;
    const std::vector<int32_t> ids =
        ImageIds(rows, false, [type](const ImageRow& r) { return r.Type == type; });
    if (ids.empty())
        return false;
    if (!ReadImageData(ids.front(), imageBytes)) {
        imageBytes.clear();
        return false;
    }
    return true;
}

bool DB_MsSql_2008::FindFirstImageOfSubType(int type, int subType, int& id) {
    std::vector<ImageRow> rows;
    ImageRows(*this, BlobLengthFunction(), rows);
    const std::vector<int32_t> ids =
        ImageIds(rows, false, [&](const ImageRow& r) { return r.Type == type && r.SubType == subType; });
    if (ids.empty())
        return false;
    id = ids.front();
    return true;
}

bool DB_MsSql_2008::FindImage(const tImage* image, int& id) {
    id = -1;
    if (!image)
        return false;
    std::vector<ImageRow> rows;
    ImageRows(*this, BlobLengthFunction(), rows);
    const std::vector<int32_t> ids = ImageIds(rows, false, [&](const ImageRow& r) {
        return r.Name == image->Name && r.Length == image->ByteSize && r.Type == image->Type;
    });
    if (ids.empty())
        return false;
    id = ids.front();
    return true;
}

bool DB_MsSql_2008::FindFirstImageByName(const QString& name, int& id) {
    std::vector<ImageRow> rows;
    ImageRows(*this, BlobLengthFunction(), rows);
    const std::vector<int32_t> ids = ImageIds(rows, false, [&](const ImageRow& r) { return r.Name == name; });
    if (ids.empty())
        return false;
    id = ids.front();
    return true;
}

bool DB_MsSql_2008::DeleteImage(int id) {
    return DeleteRowById(Tbl_Images.name, id);
}

bool DB_MsSql_2008::DeleteImagesOfType(int type) {
    return Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3;")
                    .arg(Tbl_Images.name, Col(QStringLiteral("Type")))
                    .arg(type));
}

bool DB_MsSql_2008::SetAllImagesType() {
    int32_t count = 0;
    if (!CountOf(Tbl_Images.name, count) || count < 1)
        return false;
    return Exec(QStringLiteral("UPDATE %1 SET %2 = 1, SubType = 0;")
                    .arg(Tbl_Images.name, Col(QStringLiteral("Type"))));
}
