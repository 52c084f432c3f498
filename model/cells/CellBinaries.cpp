/*
 * Stores, lists, reads and exports the binary items of a cell: texts, attached files, pictures and
 * thermal images. An item is a database row with a time, an XML description and a block of bytes;
 * the list functions read only the rows, and the bytes are fetched by item id when needed. Saving
 * fills a CellBinaryRec with id -1 for a new item and then brings the cell's has-data flag up to
 * date. Thermal images pack their layers into one block, whose writer and parser must change
 * together. Picture conversion goes through a codec that has to be registered first.
 */
#include "model/cells/CellBinaries.h"
#include "database/I_Db.h"

#include "core/FileUtils.h"
#include "core/ProgramTime.h"
#include "core/TextFiles.h"
#include "database/IDbError.h"
#include "model/cells/DataCell.h"
#include "model/cells/ImgInfoXml.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Null until a codec is registered. The pointer is only borrowed: nothing here deletes it, so the
// codec must outlive its use. Being atomic, it can be set and read from different threads.
std::atomic<IPictureCodec*> g_PictureCodec{nullptr};

constexpr int32_t kMaxAttachedFileBytes = 100000000;

// Writes the lowest byte first whatever the machine's own byte order, as GetI32 expects: 258
// becomes 02 01 00 00.
void PutU32(QByteArray& out, uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    out.append(b, 4);
}

// A 32-bit little-endian value at pos when four bytes remain.
bool GetI32(const uint8_t* data, int64_t size, int64_t pos, int64_t& v) {
    // Comparing the remaining size, not pos + 4, keeps the check free of overflow for large
    // positions.
    if (pos < 0 || size - pos < 4)
        return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(data[pos + i]) << (8 * i);
    // The step through int32_t keeps the sign, so FF FF FF FF reads as -1 and the callers' checks
    // for negative counts and lengths catch it.
    v = int64_t(int32_t(u));
    return true;
}

// Frees binary item data the database handed out (new[]).
struct ItemData {
    // The destructor frees the block on every way out of the caller. The struct must not be
    // copied, as both copies would delete the same block.
    uint8_t* data = nullptr;
    int size = 0;
    ~ItemData() { delete[] data; }
};

// Frees a list of item rows the database handed out (new[]).
struct ItemList {
    CellBinaryRec* items = nullptr;
    int count = 0;
    ~ItemList() { delete[] items; }
};

// The cell's binary item rows; false without a database or when the read fails.
bool ReadItemRows(I_Db* db, int32_t cellId, ItemList& list) {
    return db && db->ReadCellBinaryItems(cellId, list.items, list.count);
}

// Reads one layer: a count of pieces, then for each its length, its type (0 name, 1 temperatures,
// 2 picture) and its bytes. On false the layer may be partly filled, so the caller must drop it.
bool ParseLayer(const uint8_t* data, int64_t size, int64_t values, ThermalLayer& layer) {
    int64_t count = 0;
    if (!GetI32(data, size, 0, count) || count < 0)
        return false;
    int64_t pos = 4;
    for (int64_t i = 0; i < count; ++i) {
        int64_t length = 0;
        int64_t type = 0;
        if (!GetI32(data, size, pos, length) || !GetI32(data, size, pos + 4, type))
            return false;
        pos += 8;
        // The length comes from the stored data and is checked against the bytes left before any
        // of them is read.
        if (length < 0 || length > size - pos)
            return false;
        const uint8_t* piece = data + pos;
        if (type == 0) {
            const auto* units = reinterpret_cast<const char*>(piece);
            qsizetype n = 0;
            // Looks for the two-byte terminator one UTF-16 unit at a time. "AB" is stored as 41 00
            // 42 00 00 00 and stops at n = 4. Without a terminator the whole piece is the name,
            // less an odd last byte.
            while (n + 1 < length && !(units[n] == 0 && units[n + 1] == 0))
                n += 2;
            layer.name = platform::FromUtf16Le(units, n);
        } else if (type == 1) {
            // Temperatures are kept only when there is exactly one for each point: 160 x 120
            // points need 19200 values, or 76800 bytes. A mismatch leaves the list empty but does
            // not fail the layer.
            if (length % 4 == 0 && length / 4 == values) {
                layer.temperatures.resize(size_t(length / 4));
                // Copied and not read through a cast pointer, since the piece can start at any
                // byte offset.
                std::memcpy(layer.temperatures.data(), piece, size_t(length));
            }
        } else if (type == 2) {
            layer.picture = QByteArray(reinterpret_cast<const char*>(piece), qsizetype(length));
        }
        // Moves on by the stored length, which also steps over pieces of an unknown type.
        pos += length;
    }
    return true;
}

// Sets the has-data flag from the item count; saves the cell when it changed.
void UpdateHasDataFromCount(CDataCell& cell, I_Db& db) {
    uint64_t count = 0;
    // When the count cannot be read the flag stays as it was.
    if (db.CountCellBinaries(cell.GetId(), count))
        cell.SetHasData(count > 0);
}

} // namespace

void SetPictureCodec(IPictureCodec* codec) {
    g_PictureCodec.store(codec);
}

IPictureCodec* GetPictureCodec() {
    return g_PictureCodec.load();
}

namespace {

// The signature, an IHDR chunk first and an IEND chunk last.
bool IsWholePngFile(const QByteArray& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    static const char kEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";
    // The smallest size is 45 bytes: 8 for the signature, 25 for the IHDR chunk and 12 for the
    // IEND chunk. The lengths are passed explicitly because the constants contain zero bytes, at
    // which a plain C string would end.
    return bytes.size() >= 8 + 25 + 12 && bytes.startsWith(QByteArray(kSignature, 8)) &&
           bytes.mid(8, 8) == QByteArray("\0\0\0\x0dIHDR", 8) && bytes.endsWith(QByteArray(kEnd, 12));
}

} // namespace

// With a codec registered its verdict is final. Only without one is a picture that already is a
// PNG file passed through unchanged; other formats then fail.
bool PictureToPng(const QByteArray& picture, QByteArray& png) {
    png.clear();
    if (picture.isEmpty())
        return false;
    if (IPictureCodec* codec = GetPictureCodec()) {
        if (codec->EncodeAsPng(picture, png) && !png.isEmpty())
            return true;
        png.clear();
        return false;
    }
    if (!IsWholePngFile(picture))
        return false;
    png = picture;
    return true;
}

// Layout: the number of layers, then for each its length and its bytes in the form ParseLayer
// reads. A layer named "A" with two temperatures and no picture takes 4 + (8 + 4) + (8 + 8) = 32
// bytes, and the whole block 4 + 4 + 32 = 40.
QByteArray BuildThermalItemData(const std::vector<ThermalLayer>& layers) {
    std::vector<QByteArray> written;
    for (const ThermalLayer& layer : layers) {
        // Layers without content are left out, so the count in front must come from the layers
        // written and not from the input. That is why they are collected first.
        if (layer.temperatures.empty() && layer.picture.isEmpty())
            continue;
        QByteArray bytes;
        uint32_t pieces = 1;
        if (!layer.temperatures.empty())
            ++pieces;
        if (!layer.picture.isEmpty())
            ++pieces;
        PutU32(bytes, pieces);
        QByteArray name = platform::ToUtf16Le(layer.name);
        // The terminator is part of the stored length, so an unnamed layer still has a name piece
        // of 2 bytes.
        name.append(2, '\0');
        PutU32(bytes, uint32_t(name.size()));
        PutU32(bytes, 0);
        bytes.append(name);
        if (!layer.temperatures.empty()) {
            PutU32(bytes, uint32_t(layer.temperatures.size() * 4));
            PutU32(bytes, 1);
            bytes.append(reinterpret_cast<const char*>(layer.temperatures.data()),
                         qsizetype(layer.temperatures.size() * 4));
        }
        if (!layer.picture.isEmpty()) {
            PutU32(bytes, uint32_t(layer.picture.size()));
            PutU32(bytes, 2);
            bytes.append(layer.picture);
        }
        written.push_back(std::move(bytes));
    }
    QByteArray out;
    PutU32(out, uint32_t(written.size()));
    for (const QByteArray& bytes : written) {
        PutU32(out, uint32_t(bytes.size()));
        out.append(bytes);
    }
    return out;
}

bool ParseThermalItemData(const uint8_t* data, int64_t size, int64_t values, std::vector<ThermalLayer>& out) {
    out.clear();
    int64_t count = 0;
    if (!data || !GetI32(data, size, 0, count) || count < 0)
        return false;
    std::vector<ThermalLayer> layers;
    int64_t pos = 4;
    for (int64_t i = 0; i < count; ++i) {
        int64_t length = 0;
        // A layer length that runs past the end makes the whole block invalid, because the start
        // of the next layer is then unknown. The 4 is the length field itself.
        if (!GetI32(data, size, pos, length) || length < 0 || length > size - pos - 4)
            return false;
        pos += 4;
        ThermalLayer layer;
        // A layer that is damaged inside or has no content is skipped; its outer length still
        // leads to the next one.
        if (ParseLayer(data + pos, length, values, layer) &&
            (!layer.picture.isEmpty() || !layer.temperatures.empty()))
            layers.push_back(std::move(layer));
        pos += length;
    }
    // The result is handed over only once all layers were walked, so out stays empty on failure.
    out = std::move(layers);
    return true;
}

bool CDataCell::LoadBinaryItemTimes(std::vector<BinaryItemTime>& out) {
    out.clear();
    ItemList list;
    if (!ReadItemRows(GetDb(), m_Id, list))
        return false;
    for (int i = 0; i < list.count; ++i)
        out.push_back({m_Id, list.items[i].Id, SqlTimestampToMs(list.items[i].DateTime)});
    return true;
}

bool CDataCell::LoadFileInfoList(std::vector<FileItemInfo>& out) {
    out.clear();
    ItemList list;
    if (!ReadItemRows(GetDb(), m_Id, list))
        return false;
    for (int i = 0; i < list.count; ++i) {
        FileInfoXml xml;
        xml.FromText(list.items[i].XmlInfo);
        out.push_back({list.items[i].Id, SqlTimestampToMs(list.items[i].DateTime), xml.Name, xml.Note});
    }
    return true;
}

bool CDataCell::LoadBinaryItemList(std::vector<ThermalItemInfo>& out) {
    out.clear();
    ItemList list;
    if (!ReadItemRows(GetDb(), m_Id, list))
        return false;
    for (int i = 0; i < list.count; ++i) {
        ThermalXml xml;
        xml.FromText(list.items[i].XmlInfo);
        ThermalItemInfo info;
        info.itemId = list.items[i].Id;
        info.time = SqlTimestampToMs(list.items[i].DateTime);
        info.resx = xml.resx;
        info.resy = xml.resy;
        // The XML holds position and size, the placement holds edges: x 10 with width 100 gives
        // right 110. SaveThermalImage converts back.
        info.placement = {xml.JpgX, xml.JpgY, xml.JpgX + xml.JpgWidth, xml.JpgY + xml.JpgHeight};
        info.note = xml.Note;
        out.push_back(info);
    }
    return true;
}

namespace {
ImageItemInfo ImageInfoOf(int32_t cellId, const CellBinaryRec& rec) {
    ImgInfoXml xml;
    xml.FromText(rec.XmlInfo);
    return {cellId, rec.Id, SqlTimestampToMs(rec.DateTime), xml.name, xml.width, xml.height};
}
} // namespace

bool CDataCell::LoadImageInfoList(std::vector<ImageItemInfo>& out) {
    out.clear();
    ItemList list;
    if (!ReadItemRows(GetDb(), m_Id, list))
        return false;
    for (int i = 0; i < list.count; ++i)
        out.push_back(ImageInfoOf(m_Id, list.items[i]));
    return true;
}

bool CDataCell::LoadImageInfo(int32_t itemId, ImageItemInfo& out) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    CellBinaryRec* rec = nullptr;
    if (!db->ReadCellBinaryItem(itemId, rec) || !rec) {
        // The read may fail and still have set the pointer; deleting a null pointer does nothing.
        delete rec;
        return false;
    }
    std::unique_ptr<CellBinaryRec> owned(rec);
    out = ImageInfoOf(m_Id, *owned);
    return true;
}

bool CDataCell::LoadFirstImageInfo(ImageItemInfo& out) {
    std::vector<ImageItemInfo> list;
    if (!LoadImageInfoList(list) || list.empty())
        return false;
    out = list.front();
    return true;
}

bool CDataCell::LoadThermalLayers(const ThermalItemInfo& info, std::vector<ThermalLayer>& out) {
    out.clear();
    I_Db* db = GetDb();
    if (!db)
        return false;
    ItemData item;
    if (!db->ReadCellBinaryItemData(info.itemId, item.data, item.size) || item.size < 4)
        return false;
    // The factors are widened before multiplying, so a large resolution does not overflow 32 bits.
    return ParseThermalItemData(item.data, item.size, int64_t(info.resx) * int64_t(info.resy), out);
}

// A cell without items is a success that leaves text as the caller passed it, so the caller should
// set it beforehand. Otherwise the first row is read.
bool CDataCell::LoadTextItem(QString& text) {
    I_Db* db = GetDb();
    ItemList list;
    if (!ReadItemRows(db, m_Id, list))
        return false;
    if (list.count <= 0)
        return true;
    ItemData item;
    if (!db->ReadCellBinaryItemData(list.items[0].Id, item.data, item.size))
        return false;
    text = platform::FromUtf16Le(reinterpret_cast<const char*>(item.data), qsizetype(item.size & ~1));
    return true;
}

bool CDataCell::SaveTextItem(const QString& text, double timeMs) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    const QByteArray bytes = platform::ToUtf16Le(text);
    CellBinaryRec item;
    item.Id = -1;
    item.DateTime = MsToSqlTimestamp(timeMs);
    item.Size = int32_t(bytes.size());
    item.Data = std::make_unique<uint8_t[]>(size_t(bytes.size()) + 1);
    std::memcpy(item.Data.get(), bytes.constData(), size_t(bytes.size()));
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    return SetHasData(true);
}

bool CDataCell::ReadTextItem(int32_t itemId, QString& text) {
    I_Db* db = GetDb();
    ItemData item;
    if (!db || !db->ReadCellBinaryItemData(itemId, item.data, item.size))
        return false;
    // Clearing the lowest bit drops an odd last byte. The single zero byte stored for an empty
    // text thus has length 0 and reads back as empty.
    text = platform::FromUtf16Le(reinterpret_cast<const char*>(item.data), qsizetype(item.size & ~1));
    return true;
}

bool CDataCell::SaveTextItem(const BinaryItemTime& where, const QString& text) {
    I_Db* db = GetDb();
    if (!db || m_Id < 1)
        return false;
    QByteArray bytes = platform::ToUtf16Le(text);
    // The store refuses an empty blob; one zero byte reads back as the empty text.
    if (bytes.isEmpty())
        bytes.append('\0');
    CellBinaryRec item;
    item.Id = where.itemId;
    item.DateTime = MsToSqlTimestamp(where.time);
    item.Size = int32_t(bytes.size());
    item.Data = std::make_unique<uint8_t[]>(size_t(bytes.size()));
    std::memcpy(item.Data.get(), bytes.constData(), size_t(bytes.size()));
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    // The flag is set from the rows now present, so a failed read here gives false although the
    // text is already stored.
    ItemList list;
    if (!ReadItemRows(db, m_Id, list))
        return false;
    return SetHasData(list.count > 0);
}

bool CDataCell::AddFileItem(FileItemInfo& info, const QString& path) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    QString error;
    // The buffer from ReadWholeFile is released with free, also after a failure, while the
    // record's array is released with delete[]. The bytes are therefore copied and the buffer is
    // not handed over.
    if (!ReadWholeFile(path, buffer, size, error, kMaxAttachedFileBytes)) {
        std::free(buffer);
        if (db->GetErrorSink())
            db->GetErrorSink()->ReportText(error);
        return false;
    }
    FileInfoXml xml;
    xml.Name = info.name;
    xml.Note = info.note;
    CellBinaryRec item;
    item.Id = -1;
    item.DateTime = MsToSqlTimestamp(info.time);
    // An attached file can be large, so a failed allocation is turned into false instead of an
    // exception that would leak the buffer.
    item.Data.reset(new (std::nothrow) uint8_t[size]);
    if (!item.Data) {
        std::free(buffer);
        return false;
    }
    std::memcpy(item.Data.get(), buffer, size);
    std::free(buffer);
    item.Size = int32_t(size);
    item.XmlInfo = xml.ToText();
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    // The save replaces the -1 by the id of the new row, which the caller needs for later reads
    // and updates.
    info.itemId = item.Id;
    SetHasData(true);
    return true;
}

bool CDataCell::AddImageFile(const ImageItemInfo& info, const QString& path, bool resize) {
    I_Db* db = GetDb();
    IPictureCodec* codec = GetPictureCodec();
    // Only new pictures are accepted, so info.itemId must be negative; stored ones are changed
    // through UpdateImageInfo.
    if (!db || !codec || info.itemId >= 0 || !QFileInfo::exists(path))
        return false;
    if (resize && (info.width <= 3 || info.height <= 3))
        return false;
    QByteArray png;
    if (!codec->LoadFileAsPng(path, resize, info.width, info.height, png) || png.isEmpty())
        return false;
    ImgInfoXml xml;
    xml.name = info.name;
    xml.width = info.width;
    xml.height = info.height;
    CellBinaryRec item;
    item.Id = -1;
    item.DateTime = MsToSqlTimestamp(info.time);
    item.Size = int32_t(png.size());
    item.Data = std::make_unique<uint8_t[]>(size_t(png.size()));
    std::memcpy(item.Data.get(), png.constData(), size_t(png.size()));
    item.XmlInfo = xml.ToText();
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    UpdateHasDataFromCount(*this, *db);
    return true;
}

bool CDataCell::SaveThermalImage(ThermalItemInfo& info, std::vector<ThermalLayer>& layers) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    // No layers means nothing to store: the result is true, but info.itemId is not set.
    if (layers.empty())
        return true;
    const QByteArray blob = BuildThermalItemData(layers);
    // The caller's layers are used up here, even when the save below fails.
    layers.clear();
    ThermalXml xml;
    xml.resx = info.resx;
    xml.resy = info.resy;
    xml.JpgX = info.placement.left;
    xml.JpgY = info.placement.top;
    xml.JpgWidth = info.placement.right - info.placement.left;
    xml.JpgHeight = info.placement.bottom - info.placement.top;
    xml.Note = info.note;
    CellBinaryRec item;
    item.Id = -1;
    item.DateTime = MsToSqlTimestamp(info.time);
    item.Size = int32_t(blob.size());
    item.Data = std::make_unique<uint8_t[]>(size_t(blob.size()));
    std::memcpy(item.Data.get(), blob.constData(), size_t(blob.size()));
    item.XmlInfo = xml.ToText();
    if (!db->SaveCellBinaryItem(m_Id, item))
        return false;
    UpdateHasDataFromCount(*this, *db);
    info.itemId = item.Id;
    return true;
}

bool CDataCell::SaveItemDataToFile(int32_t itemId, const QString& path) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    ItemData item;
    // The data is read before the file is touched, so a failed read leaves an existing file as it
    // was.
    if (!db->ReadCellBinaryItemData(itemId, item.data, item.size))
        return false;
    if (!EnsureFileExists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(item.data), item.size) == item.size && file.flush();
}

bool CDataCell::ExportImageItem(int32_t itemId, const QString& path) {
    I_Db* db = GetDb();
    IPictureCodec* codec = GetPictureCodec();
    if (!db || !codec)
        return false;
    // The suffix chooses the format and is compared case-sensitively: "jpg" gives "jpeg", while
    // "JPG" is refused before any data is read.
    const QString ext = QFileInfo(path).suffix();
    QByteArray format;
    if (ext == u"png")
        format = "png";
    else if (ext == u"jpg")
        format = "jpeg";
    else if (ext == u"bmp")
        format = "bmp";
    else
        return false;
    ItemData item;
    if (!db->ReadCellBinaryItemData(itemId, item.data, item.size))
        return false;
    return codec->WritePictureFile(item.data, item.size, path, format);
}

bool CDataCell::UpdateImageInfo(const ImageItemInfo& info) {
    I_Db* db = GetDb();
    // The info must name a stored item and this very cell, so an entry listed for another cell is
    // not written under this one.
    if (!db || info.itemId <= 0 || info.cellId != m_Id)
        return false;
    CellBinaryRec* rec = nullptr;
    if (!db->ReadCellBinaryItem(info.itemId, rec) || !rec) {
        delete rec;
        return false;
    }
    std::unique_ptr<CellBinaryRec> stored(rec);
    ImgInfoXml xml;
    // The stored description is read first so that width and height survive; only name and time
    // are changed.
    xml.FromText(stored->XmlInfo);
    const SQL_TIMESTAMP_STRUCT newTime = MsToSqlTimestamp(info.time);
    // With name and time unchanged the update is skipped and counts as done.
    if (xml.name == info.name && CompareSqlTimestamps(stored->DateTime, newTime) == 0)
        return true;
    xml.name = info.name;
    stored->DateTime = newTime;
    stored->XmlInfo = xml.ToText();
    return db->UpdateCellBinaryItem(m_Id, *stored);
}

bool CDataCell::UpdateFileInfo(const FileItemInfo& info) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    // The description is built anew, so info must carry both name and note; one left empty
    // replaces the stored text.
    FileInfoXml xml;
    xml.Name = info.name;
    xml.Note = info.note;
    CellBinaryRec item;
    item.Id = info.itemId;
    item.DateTime = MsToSqlTimestamp(info.time);
    item.XmlInfo = xml.ToText();
    return db->UpdateCellBinaryItem(m_Id, item);
}
