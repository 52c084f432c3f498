#include "core/ZlibArchive.h"

#include "core/CompressedBlock.h"
#include "core/FileUtils.h"
#include "core/PtrRelease.h"
#include "core/TextFiles.h"
#include "platform/FdIo.h"
#include "platform/PathSeparators.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <utility>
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

// The entry's place below the target, as the names of its parts (none for the target
// itself). The two texts are joined as they are; refused when the entry's path is absolute,
// names a drive, has a ".." part, or the join leaves the target.
bool EntryParts(const QString& cleanTarget, const QString& target, const QString& entryPath,
                QStringList& parts) {
    const QString path = platform::NormalizeSeparators(entryPath);
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return false;
    for (QStringView part : QStringView(path).split(u'/')) {
        if (part == u"..")
            return false;
    }
    const QString cleanJoined = QDir::cleanPath(platform::NormalizeSeparators(target) + path);
    parts.clear();
    if (cleanJoined == cleanTarget)
        return true;
    const QString prefix = cleanTarget.endsWith(u'/') ? cleanTarget : cleanTarget + u'/';
    if (!cleanJoined.startsWith(prefix))
        return false;
    parts = cleanJoined.mid(prefix.size()).split(u'/');
    return true;
}

// Sizes and positions read from the file are checked before anything is allocated: none
// negative, the block inside the block area before the directory, at most 1 GiB of data
// and no more than the block can hold.
bool EntrySizesFit(const CZlibArchive::Item& item, uint64_t directoryPos) {
    if (item._Size < 0 || item._Pos < 0 || item._CompSize < 0)
        return false;
    if (item.ItemType != kFileItem || item._Size == 0)
        return true;
    return uint64_t(item._Size) <= kBlockMaxInput && uint64_t(item._Pos) <= directoryPos &&
           uint64_t(item._CompSize) <= directoryPos - uint64_t(item._Pos) &&
           BlockLengthFits(uint64_t(item._Size), uint64_t(item._CompSize));
}

// A descriptor closed with its holder.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

// Opens the real folder `name` inside `folder`; a link there is not followed.
Fd OpenFolderAt(int folder, const QByteArray& name) {
    return Fd(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Whether the entry can be written below the existing target without following a link:
// each of its parts that exists is a real folder, the last one a real folder for a folder
// entry and a regular file for a file entry. Parts still missing will be made.
bool PartsAreReal(int target, const QStringList& parts, bool folderEntry) {
    Fd held;
    int folder = target;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        struct stat st {};
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        const bool last = i + 1 == parts.size();
        if (last && !folderEntry)
            return S_ISREG(st.st_mode);
        if (!S_ISDIR(st.st_mode))
            return false;
        if (last)
            return true;
        held = OpenFolderAt(folder, name);
        if (!held.ok())
            return false;
        folder = held.get();
    }
    return true;
}

// Records what the entry makes below the target; false when an earlier entry of the archive
// made a file where this one needs a folder, or a folder where this one makes a file.
bool PlanEntry(QHash<QString, bool>& planned, const QStringList& parts, bool folderEntry) {
    QString path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += (i > 0 ? QStringLiteral("/") : QString()) + parts[i];
        const bool folder = folderEntry || i + 1 < parts.size();
        const auto found = planned.constFind(path);
        if (found != planned.constEnd() && found.value() != folder)
            return false;
        planned.insert(path, folder);
    }
    return true;
}

// Opens the folder of `count` parts below the target, making each missing one; a link on
// the way fails.
Fd MakeFoldersAt(int target, const QStringList& parts, qsizetype count) {
    Fd folder(::fcntl(target, F_DUPFD_CLOEXEC, 0));
    for (qsizetype i = 0; i < count && folder.ok(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        if (::mkdirat(folder.get(), name.constData(), kFolderMode) != 0 && errno != EEXIST)
            return Fd();
        folder = OpenFolderAt(folder.get(), name);
    }
    return folder;
}

// The decoded bytes of a file entry of positive size.
bool ReadEntryData(QFile& archive, const CZlibArchive::Item& item, std::unique_ptr<uint8_t[]>& data,
                   uint32_t& produced) {
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(item._CompSize)]);
    data.reset(new (std::nothrow) uint8_t[size_t(item._Size)]);
    if (!block || !data || !archive.seek(item._Pos) ||
        archive.read(reinterpret_cast<char*>(block.get()), item._CompSize) != item._CompSize)
        return false;
    produced = uint32_t(item._Size);
    return UncompressBlock(block.get(), uint64_t(item._CompSize), data.get(), produced);
}

// Writes the file under a temporary name in its folder and renames it over the entry's name,
// so that neither a link nor a second name of an existing file is written through.
bool WriteFileAt(int folder, const QByteArray& name, QByteArrayView data) {
    QByteArray temporary;
    Fd out;
    for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
        temporary = ".extract-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        out = Fd(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kFileMode));
        if (!out.ok() && errno != EEXIST)
            return false;
    }
    if (!out.ok())
        return false;
    const bool written = platform::WriteFully(out.get(), data) && ::close(out.release()) == 0;
    if (written && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return true;
    ::unlinkat(folder, temporary.constData(), 0);
    return false;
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
    m_refusedEntry.clear();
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

    // Every entry is checked before the first one is written, also against what the target
    // already holds: no link inside it is followed.
    const QString cleanTarget = QDir::cleanPath(platform::NormalizeSeparators(targetFolder));
    const QByteArray targetName = QFile::encodeName(cleanTarget);
    Fd target(::open(targetName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<QStringList> entryParts;
    QHash<QString, bool> planned;
    for (int i = 0;; ++i) {
        const Item* item = FetchEntry(*m_pItems, i);
        if (!item)
            break;
        QStringList parts;
        if (!EntryParts(cleanTarget, targetFolder, item->Path, parts) ||
            !EntrySizesFit(*item, directoryPos) ||
            (item->ItemType != kFileItem && item->ItemType != kFolderItem) ||
            (item->ItemType == kFileItem && parts.isEmpty()) ||
            !PlanEntry(planned, parts, item->ItemType == kFolderItem) ||
            (target.ok() && !PartsAreReal(target.get(), parts, item->ItemType == kFolderItem))) {
            m_refusedEntry = item->Path;
            return false;
        }
        entryParts.push_back(std::move(parts));
    }
    if (entryParts.empty())
        return true;
    if (!target.ok()) {
        if (!CreateFolderPath(cleanTarget))
            return false;
        target = Fd(::open(targetName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!target.ok())
            return false;
    }

    for (int i = 0;; ++i) {
        const Item* item = FetchEntry(*m_pItems, i);
        if (!item || size_t(i) >= entryParts.size())
            break;
        const QStringList& parts = entryParts[size_t(i)];
        if (item->ItemType == kFolderItem) {
            if (!MakeFoldersAt(target.get(), parts, parts.size()).ok())
                return false;
            continue;
        }
        std::unique_ptr<uint8_t[]> data;
        uint32_t produced = 0;
        if (item->_Size > 0 && !ReadEntryData(archive, *item, data, produced))
            return false;
        const Fd folder = MakeFoldersAt(target.get(), parts, parts.size() - 1);
        if (!folder.ok() ||
            !WriteFileAt(folder.get(), QFile::encodeName(parts.last()),
                         QByteArrayView(reinterpret_cast<const char*>(data.get()), qsizetype(produced))))
            return false;
    }
    return true;
}
