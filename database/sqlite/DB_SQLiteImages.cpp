// The picture library of the SQLite back-end (Tbl_Images). Images are stored as PNG; showing
// them is the user interface's.
#include "core/FormatString.h"
#include "database/CatalogRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/CellBinaries.h"

#include <memory>

// Stores, reads, finds and deletes the pictures of Tbl_Images. The read methods and
// SetAllImagesType first ask whether the table holds any picture, so an empty library makes them
// return false. Lists are read in two steps: a query collects the ids, with a row count as the
// limit, then ReadImage loads each picture. The find methods count their own matches instead and
// hand back one id. Reading a picture asks for the length of its data first, since the buffer must
// have its size before the blob is bound.
bool DB_SQLite::ImagesReady(int32_t& count) {
    count = 0;
    return QueryRow(FormatString("SELECT COUNT(*) FROM %s;", Tbl_Images.name), {{&count, 4, COLTYPE_INT}}) &&
           count > 0;
}

// An Id below 1 inserts a new picture, any other updates that row. Both statements name the
// columns in the same order because they share one binding list.
bool DB_SQLite::SaveImage(tImage* image) {
    if (!image)
        return false;
    // The binding below pairs this pointer with the size of image->Bytes, so Bytes must not change
    // between here and the end of the statement.
    void* bytes = StoredImageBytes(*this, *image);
    const SqlBindingList bindings{{&image->Name, 0, COLTYPE_TEXT},
                                  {&image->Type, 4, COLTYPE_INT},
                                  {&image->SubType, 4, COLTYPE_INT},
                                  {&image->Note, 0, COLTYPE_TEXT},
                                  {bytes, uint64_t(image->Bytes.size()), COLTYPE_BLOB}};
    return InsertOrUpdate(
        image->Id < 1,
        FormatString("INSERT INTO %s( Name, Type, SubType, Note, ImgData ) VALUES( ?, ?, ?, ?, ? );",
                     Tbl_Images.name),
        FormatString("UPDATE %s SET Name = ?, Type = ?, SubType = ?, Note = ?, ImgData = ? WHERE ID = %d;",
                     Tbl_Images.name, image->Id),
        bindings, image->Id);
}

// Fails for an unknown id and for a row whose data is empty. The bytes are read into a local
// buffer, so imageBytes changes only on success.
bool DB_SQLite::ReadImageData(int id, QByteArray& imageBytes) {
    int32_t count = 0;
    if (!ImagesReady(count))
        return false;
    int32_t length = 0;
    if (!QueryRow(FormatString("SELECT length(ImgData) FROM '%s' WHERE ID = %d;", Tbl_Images.name, id),
                  {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    QByteArray bytes(length, Qt::Uninitialized);
    if (!QueryRow(FormatString("SELECT ImgData FROM %s WHERE ID = %d;", Tbl_Images.name, id),
                  {{bytes.data(), uint64_t(length), COLTYPE_BLOB}}))
        return false;
    imageBytes = bytes;
    return true;
}

// The columns are read straight into the fields of image, while ByteSize and Bytes follow only
// after the query has succeeded. After a failure the object should not be used as a picture.
bool DB_SQLite::ReadImage(int id, tImage* image) {
    if (!image)
        return false;
    int32_t count = 0;
    if (!ImagesReady(count))
        return false;
    int32_t length = 0;
    if (!QueryRow(FormatString("SELECT length(ImgData) FROM '%s' WHERE ID = %d;", Tbl_Images.name, id),
                  {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    QByteArray bytes(length, Qt::Uninitialized);
    if (!QueryRow(FormatString("SELECT ID, Name, Type, SubType, Note, ImgData FROM %s WHERE ID = %d;",
                               Tbl_Images.name, id),
                  {{&image->Id, 4, COLTYPE_INT},
                   {&image->Name, 0, COLTYPE_TEXT},
                   {&image->Type, 4, COLTYPE_INT},
                   {&image->SubType, 4, COLTYPE_INT},
                   {&image->Note, 0, COLTYPE_TEXT},
                   {bytes.data(), uint64_t(length), COLTYPE_BLOB}}))
        return false;
    image->ByteSize = length;
    image->Bytes = bytes;
    return true;
}

// Appends to images without clearing it. The caller owns the new objects and has to delete them.
// True does not mean complete: the list may be shorter than the ids found.
bool DB_SQLite::ReadImageList(std::vector<tImage*>* images, const QString& idSql) {
    if (!images)
        return false;
    int32_t count = 0;
    if (!ImagesReady(count))
        return false;
    std::vector<int32_t> ids;
    // The count of the whole table is enough as a limit for any idSql that selects from it,
    // filtered or not.
    if (!ReadIds(idSql, uint64_t(count), ids))
        return false;
    for (int32_t id : ids) {
        auto image = std::make_unique<tImage>();
        // An image that cannot be read is left out.
        if (ReadImage(id, image.get()))
            images->push_back(image.release());
    }
    return true;
}

bool DB_SQLite::ReadAllImages(std::vector<tImage*>* images) {
    return ReadImageList(images, FormatString("SELECT ID FROM '%s' ORDER BY Name;", Tbl_Images.name));
}

bool DB_SQLite::ReadImagesOfType(std::vector<tImage*>* images, int type) {
    return ReadImageList(
        images, FormatString("SELECT ID FROM '%s' WHERE Type = %d ORDER BY Name;", Tbl_Images.name, type));
}

// Works only into an empty array; one that already holds bytes is left alone and gives false. Only
// the picture with the lowest id of the type is tried, so if its data cannot be read the next one
// is not looked at.
bool DB_SQLite::ReadFirstImageBitmapOfType(int type, QByteArray& imageBytes) {
    if (!imageBytes.isEmpty())
        return false;
    int32_t count = 0;
    if (!ImagesReady(count))
        return false;
    std::vector<int32_t> ids;
    if (!ReadIds(FormatString("SELECT ID FROM '%s' WHERE Type = %d ORDER BY ID;", Tbl_Images.name, type),
                 uint64_t(count), ids) ||
        ids.empty())
        return false;
    if (!ReadImageData(ids.front(), imageBytes)) {
        imageBytes.clear();
        return false;
    }
    return true;
}

// Gives false and leaves id alone when nothing matches. If the matching rows vanish between the
// count and the read, the result is true with id -1, so callers should check both.
bool DB_SQLite::FindFirstImageOfSubType(int type, int subType, int& id) {
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE Type = %d AND SubType = %d;", Tbl_Images.name,
                               type, subType),
                  {{&count, 4, COLTYPE_INT}}) ||
        count < 1)
        return false;
    std::vector<int32_t> ids;
    if (!ReadIds(FormatString("SELECT ID FROM %s WHERE Type = %d AND SubType = %d ORDER BY ID;",
                              Tbl_Images.name, type, subType),
                 uint64_t(count), ids))
        return false;
    id = ids.empty() ? -1 : ids.front();
    return true;
}

// A picture counts as the same when name, type and length of the stored data agree; the bytes
// themselves are not compared. ByteSize must therefore be the length as stored, which is what
// ReadImage sets.
bool DB_SQLite::FindImage(const tImage* image, int& id) {
    id = -1;
    if (!image)
        return false;
    // The name is a parameter: a name from outside never becomes part of the statement.
    QString name = image->Name;
    // params holds the address of name and serves both queries, so name has to stay alive and
    // unchanged until the second is done.
    const SqlBindingList params{{&name, 0, COLTYPE_TEXT}};
    const QString where =
        FormatString("WHERE Name = ? AND length(ImgData) = %d AND Type = %d", image->ByteSize, image->Type);
    int32_t count = 0;
    if (!QueryRowWithParams(FormatString("SELECT COUNT(*) FROM %s ", Tbl_Images.name) + where +
                                QStringLiteral(";"),
                            params, {{&count, 4, COLTYPE_INT}}) ||
        count < 1)
        return false;
    std::vector<int32_t> ids;
    if (!ReadIds(FormatString("SELECT ID FROM %s ", Tbl_Images.name) + where + QStringLiteral(";"),
                 uint64_t(count), ids, &params) ||
        ids.empty())
        return false;
    id = ids.front();
    return true;
}

bool DB_SQLite::FindFirstImageByName(const QString& name, int& id) {
    QString boundName = name;
    const SqlBindingList params{{&boundName, 0, COLTYPE_TEXT}};
    int32_t count = 0;
    if (!QueryRowWithParams(FormatString("SELECT COUNT(*) FROM %s WHERE Name = ?;", Tbl_Images.name), params,
                            {{&count, 4, COLTYPE_INT}}) ||
        count < 1)
        return false;
    std::vector<int32_t> ids;
    // One id is enough: the order by ID makes it the lowest of those with this name.
    if (!ReadIds(FormatString("SELECT ID FROM %s WHERE Name = ? ORDER BY ID;", Tbl_Images.name), 1, ids,
                 &params) ||
        ids.empty())
        return false;
    id = ids.front();
    return true;
}

bool DB_SQLite::DeleteImage(int id) {
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d", Tbl_Images.name, id)) == 1;
}

// The sub type plays no part: every picture of the type goes, whatever its SubType.
bool DB_SQLite::DeleteImagesOfType(int type) {
    return Execute(FormatString("DELETE FROM %s WHERE Type = %d", Tbl_Images.name, type)) == 1;
}

// Without a WHERE this reaches every picture and overwrites its old Type and SubType. On an empty
// library it returns false, although there was nothing to change.
bool DB_SQLite::SetAllImagesType() {
    int32_t count = 0;
    if (!ImagesReady(count))
        return false;
    return Execute(FormatString("UPDATE %s SET Type = %d, SubType = %d;", Tbl_Images.name, 1, 0)) == 1;
}
