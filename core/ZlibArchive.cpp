#include "core/ZlibArchive.h"

#include "core/CompressedBlock.h"
#include "core/FileUtils.h"
#include "core/PtrRelease.h"
#include "core/TextFiles.h"
#include "platform/PathSeparators.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QtEndian>

#include <memory>
#include <new>
#include <vector>

namespace {

// Sources larger than this are not archived.
constexpr int32_t kMaxSourceSize = 524288000;

enum ItemKind : int32_t { kFileItem = 0, kFolderItem = 1 };

CZlibArchive::Item* FetchEntry(CZlibArchive::Items& items, int index) {
    QMutexLocker lock(&items.array.GetLock());
    return index < items.array.GetCount() ? items.array.GetAt(index) : nullptr;
}

bool WriteAll(QFile& file, const void* data, int64_t n) {
    return file.write(static_cast<const char*>(data), n) == n;
}

// The entry's place below the target: the two texts joined as they are. Refused when the
// entry's path is absolute, names a drive, has a ".." part, or the join leaves the target.
bool JoinEntryPath(const QString& target, const QString& entryPath, QString& joined) {
    const QString path = platform::NormalizeSeparators(entryPath);
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return false;
    for (QStringView part : QStringView(path).split(u'/')) {
        if (part == u"..")
            return false;
    }
    const QString folder = platform::NormalizeSeparators(target);
    joined = folder + path;
    const QString cleanTarget = QDir::cleanPath(folder);
    const QString cleanJoined = QDir::cleanPath(joined);
    if (cleanJoined == cleanTarget)
        return true;
    const QString prefix = cleanTarget.endsWith(u'/') ? cleanTarget : cleanTarget + u'/';
    return cleanJoined.startsWith(prefix);
}

// Sizes and positions read from the file are checked before anything is allocated: none
// negative, the block inside the block area before the directory, at most 1 GiB of data.
bool EntrySizesFit(const CZlibArchive::Item& item, uint64_t directoryPos) {
    if (item._Size < 0 || item._Pos < 0 || item._CompSize < 0)
        return false;
    if (item.ItemType != kFileItem || item._Size == 0)
        return true;
    return uint64_t(item._Size) <= kBlockMaxInput && uint64_t(item._Pos) <= directoryPos &&
           uint64_t(item._CompSize) <= directoryPos - uint64_t(item._Pos);
}

bool EnsureFolder(const QString& folder) {
    return PathExists(folder) || CreateFolderPath(folder);
}

bool ExtractFile(QFile& archive, const CZlibArchive::Item& item, const QString& path) {
    QString folder;
    if (GetPathFolder(path, folder) && !folder.isEmpty() && !EnsureFolder(folder))
        return false;
    if (!EnsureFileExists(path))
        return false;
    QFile out(platform::NormalizeSeparators(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (item._Size == 0)
        return true;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(item._CompSize)]);
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(item._Size)]);
    if (!block || !data || !archive.seek(item._Pos) ||
        archive.read(reinterpret_cast<char*>(block.get()), item._CompSize) != item._CompSize)
        return false;
    uint32_t produced = uint32_t(item._Size);
    if (!UncompressBlock(block.get(), uint64_t(item._CompSize), data.get(), produced))
        return false;
    return WriteAll(out, data.get(), produced);
}

} // namespace

// ---- Item, Items ----

CZlibArchive::Item::Item() : XML_Node(QStringLiteral("Item")) {
    DeclareItems();
}

void CZlibArchive::Item::DeclareItems() {
    ItemType = kFileItem;
    AddItem(QStringLiteral("ItemType"), &ItemType, 4, XmlIntToText, XmlTextToInt);
    Path.clear();
    AddItem(QStringLiteral("Path"), &Path, 0, XmlStringToText, XmlTextToString);
    _Size = 0;
    AddItem(QStringLiteral("_Size"), &_Size, 8, XmlInt64ToText, XmlTextToInt64);
    _Pos = 0;
    AddItem(QStringLiteral("_Pos"), &_Pos, 8, XmlInt64ToText, XmlTextToInt64);
    _CompSize = 0;
    AddItem(QStringLiteral("_CompSize"), &_CompSize, 8, XmlInt64ToText, XmlTextToInt64);
}

CZlibArchive::Items::Items() : XML_Node(QStringLiteral("Items")) {
    DeclareItems();
}

CZlibArchive::Items::~Items() {
    array.RemoveAll();
}

void CZlibArchive::Items::DeclareItems() {
    AddItem(QStringLiteral("array"), &array, 0, XmlItemVectToText, XmlItemVectFromText<Item>);
    Version = 0;
    AddItem(QStringLiteral("Version"), &Version, 4, XmlIntToText, XmlTextToInt);
}

// ---- CZlibArchive ----

CZlibArchive::CZlibArchive() : m_pItems(std::make_unique<Items>()) {}

CZlibArchive::~CZlibArchive() = default;

bool CZlibArchive::AddFile(const QString& sourcePath, const QString& pathInArchive) {
    if (!FileExists(sourcePath))
        return false;
    auto* item = new Item;
    item->ItemType = kFileItem;
    item->Path = pathInArchive;
    item->m_SourcePath = sourcePath;
    m_pItems->array.Add(item);
    return true;
}

bool CZlibArchive::Save(const QString& archivePath) {
    const QString path = platform::NormalizeSeparators(archivePath);
    if (FileExists(path) && !QFile::remove(path))
        return false;
    if (!EnsureFileExists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    for (int i = 0;; ++i) {
        Item* item = FetchEntry(*m_pItems, i);
        if (!item)
            break;
        if (item->ItemType == kFolderItem)
            continue;
        if (item->ItemType != kFileItem)
            return false;
        uint64_t sourceSize = 0;
        if (FileExists(item->m_SourcePath) && GetFileSize64(item->m_SourcePath, sourceSize) &&
            sourceSize == 0) {
            // An empty file has no block; extraction makes it empty again.
            item->_Size = item->_Pos = item->_CompSize = 0;
            continue;
        }
        uint8_t* data = nullptr;
        CPtrRelease<uint8_t> releaseData(&data);
        uint32_t length = 0;
        QString error;
        if (!ReadWholeFile(item->m_SourcePath, data, length, error, kMaxSourceSize))
            return false;
        uint32_t blockSize = CompressBlockBound(length);
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]);
        if (!block || !CompressBlock(data, length, block.get(), blockSize))
            return false;
        item->_Pos = file.pos();
        item->_Size = length;
        item->_CompSize = blockSize;
        if (!WriteAll(file, block.get(), blockSize))
            return false;
    }

    const uint64_t directoryPos = uint64_t(file.pos());
    m_pItems->Version = 1;
    const QString directory = m_pItems->ToText();
    QByteArray bytes(directory.size() * 2 + 8, Qt::Uninitialized);
    qToLittleEndian<uint16_t>(directory.utf16(), directory.size(), bytes.data());
    qToLittleEndian<uint64_t>(directoryPos, bytes.data() + directory.size() * 2);
    if (!WriteAll(file, bytes.constData(), bytes.size()))
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool CZlibArchive::ExtractTo(const QString& archivePath, const QString& targetFolder) {
    QFile archive(platform::NormalizeSeparators(archivePath));
    if (!archive.open(QIODevice::ReadOnly))
        return false;
    const int64_t length = archive.size();
    if (length < 8)
        return false;
    char trailer[8];
    if (!archive.seek(length - 8) || archive.read(trailer, 8) != 8)
        return false;
    const uint64_t directoryPos = qFromLittleEndian<uint64_t>(trailer);
    if (directoryPos > uint64_t(length - 8))
        return false;

    try {
        const int64_t directoryBytes = length - 8 - int64_t(directoryPos);
        if (!archive.seek(int64_t(directoryPos)))
            return false;
        const QByteArray raw = archive.read(directoryBytes);
        if (raw.size() != directoryBytes)
            return false;
        // UTF-16LE up to the first zero character.
        QString text(raw.size() / 2, Qt::Uninitialized);
        qFromLittleEndian<uint16_t>(raw.constData(), text.size(), text.data());
        const qsizetype zero = text.indexOf(QChar(0));
        if (zero >= 0)
            text.truncate(zero);
        m_pItems->FromText(std::move(text));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const XmlException&) {
        return false;
    }
    if (m_pItems->Version > 1)
        return false;

    // Every entry is checked before the first one is written.
    std::vector<QString> targets;
    for (int i = 0;; ++i) {
        const Item* item = FetchEntry(*m_pItems, i);
        if (!item)
            break;
        QString joined;
        if (!JoinEntryPath(targetFolder, item->Path, joined) || !EntrySizesFit(*item, directoryPos))
            return false;
        targets.push_back(joined);
    }

    for (int i = 0;; ++i) {
        const Item* item = FetchEntry(*m_pItems, i);
        if (!item || size_t(i) >= targets.size())
            break;
        const QString& path = targets[size_t(i)];
        if (item->ItemType == kFolderItem) {
            if (!EnsureFolder(path))
                return false;
        } else if (item->ItemType == kFileItem) {
            if (!ExtractFile(archive, *item, path))
                return false;
        } else {
            return false;
        }
    }
    return true;
}
