/*
 * Packs folder trees into one package file and unpacks them again. Writing runs Create, AddProject
 * once per tree, then Finish: compressed blocks go to the temporary file while the folders are
 * walked, and names, offsets and sizes gather in m_list, which Finish writes behind the last
 * block. Reading runs Open, which replaces m_list with the parsed directory, then ExtractProject
 * with a project of that list. Both directions share m_file and m_list; m_writing tells them
 * apart, so AddProject and Finish refuse after Open, and ExtractProject refuses after a successful
 * Create.
 */
#include "instruments/exchange/RoutePackage.h"

#include "core/CompressedBlock.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

QString Int64ToText(const void* member, uint32_t) {
    return QString::number(*static_cast<const int64_t*>(member));
}

// Text that is no whole number, such as "12x", becomes -1, a value ExtractProject refuses in the
// offset and both sizes of a file member.
void TextToInt64(QStringView text, void* member, uint32_t) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    *static_cast<int64_t*>(member) = ok ? v : -1;
}

void AddInt64(XML_Node& node, const char* name, int64_t& member) {
    member = 0;
    node.AddItem(XmlItemName(name), &member, 0, Int64ToText, TextToInt64);
}

// A descriptor closed with the object.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The parts of a member name; false for a name that is absolute, empty in a part, or holds
// "." or "..".
bool SafeParts(const QString& name, QStringList& parts) {
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() > 1 && name[1] == u':'))
        return false;
    // Both separators split, so "sub\a.txt" gives "sub" and "a.txt"; a doubled or trailing
    // separator gives an empty part, which the loop refuses.
    parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
            return false;
    return true;
}

// Opens the folder of the parts below the target's descriptor, making the folders, never
// following a link; -1 when one is no real folder.
int OpenFolderBelow(int target, const QStringList& parts, qsizetype count) {
    // A duplicate, because the loop closes current at each step and the caller's descriptor has to
    // stay open. With a count of 0 the duplicate itself is returned; either way the caller closes
    // the result.
    int current = ::dup(target);
    for (qsizetype i = 0; i < count && current >= 0; ++i) {
        const QByteArray part = QFile::encodeName(parts[i]);
        if (::mkdirat(current, part.constData(), 0755) != 0 && errno != EEXIST) {
            ::close(current);
            return -1;
        }
        // Only one name is resolved per step, relative to the folder just opened, so O_NOFOLLOW
        // covers each component; on a whole path it would cover just the last. A failure gives -1,
        // which ends the loop and is returned.
        const int next = ::openat(current, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(current);
        current = next;
    }
    return current;
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        // write may take only part of the data, so the loop goes on from there; 0 counts as
        // failure, or it could spin.
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

namespace BDL {

ProjectItem::ProjectItem() : XML_Node(QStringLiteral("Item")) {
    DeclareItems();
}

void ProjectItem::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddInt(*this, "Kind", Kind, kFileItem);
    AddInt64(*this, "Offset", Offset);
    AddInt64(*this, "Size", Size);
    AddInt64(*this, "PackedSize", PackedSize);
}

Project::Project() : XML_Node(QStringLiteral("Project")) {
    DeclareItems();
}

void Project::DeclareItems() {
    XmlAddText(*this, "Name", Name);
    XmlAddInt(*this, "Type", Type, 0);
    XmlAddList(*this, "Items", Items);
}

ProjectList::ProjectList() : XML_Node(QStringLiteral("ProjectList")) {
    DeclareItems();
}

void ProjectList::DeclareItems() {
    XmlAddInt(*this, "Ver", Ver, 1);
    XmlAddList(*this, "Projects", Projects);
}

} // namespace BDL

RoutePackage::RoutePackage() : m_list(std::make_unique<BDL::ProjectList>()) {}

RoutePackage::~RoutePackage() {
    m_list.reset();
    m_path.clear();
    m_file.close();
    if (m_writing && !m_finished && !m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}

bool RoutePackage::Create(const QString& path) {
    m_file.close();
    m_path = path;
    // A new file beside the target, so that a failed write leaves the older one.
    QByteArray pattern = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // mkstemp puts the chosen name into pattern, from which m_tempPath is read afterwards, and
    // creates the file for its owner alone, hence the fchmod to 0644. Being in the target's own
    // folder, it can later be renamed without crossing file systems.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    m_tempPath = QFile::decodeName(pattern);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(m_tempPath);
        m_error = m_file.errorString();
        return false;
    }
    m_writing = true;
    m_finished = false;
    return true;
}

// Walks the folder depth first, writing a block to m_file and an item to the project for each
// regular file. A folder's item comes before its contents, so an empty folder is kept too. On
// failure the blocks written so far stay in m_file, but no directory entry points to them, because
// AddProject then discards the project.
bool RoutePackage::AddFolder(BDL::Project& project, const QString& root, const QString& relative, QString& error) {
    const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
    QDir dir(folder);
    if (!dir.exists()) {
        error = FormatString("Err enumerating dir content %s", folder);
        return false;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    for (const QString& name : names) {
        const QString full = folder + u'/' + name;
        const QString member = relative.isEmpty() ? name : relative + u'\\' + name;
        struct stat st {};
        // lstat looks at a link itself, not at its target, so a link is refused below: S_IFLNK is
        // 0120000 octal, which the shift turns into type 10.
        if (::lstat(QFile::encodeName(full).constData(), &st) != 0) {
            error = FormatString("Err enumerating dir content %s", folder);
            return false;
        }
        auto item = std::make_unique<BDL::ProjectItem>();
        item->Name = member;
        if (S_ISDIR(st.st_mode)) {
            item->Kind = BDL::kFolderItem;
            project.Items.Add(item.release());
            if (!AddFolder(project, root, relative.isEmpty() ? name : relative + u'/' + name, error))
                return false;
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            error = FormatString("Undef type %d", int((st.st_mode & S_IFMT) >> 12));
            return false;
        }
        QFile file(full);
        if (!file.open(QIODevice::ReadOnly)) {
            error = FormatString("Can't add file %s", full);
            return false;
        }
        const QByteArray bytes = file.readAll();
        std::vector<uint8_t> block(CompressBlockBound(uint64_t(bytes.size())));
        uint32_t packed = uint32_t(block.size());
        if (block.empty() || !CompressBlock(bytes.constData(), uint64_t(bytes.size()), block.data(), packed)) {
            error = FormatString("Can't add file %s", full);
            return false;
        }
        item->Kind = BDL::kFileItem;
        // Taken before the write, so it is where the block starts: if the first file packs to 100
        // bytes, it gets offset 0 and the next one 100.
        item->Offset = m_file.pos();
        item->Size = bytes.size();
        item->PackedSize = packed;
        if (m_file.write(reinterpret_cast<const char*>(block.data()), packed) != qint64(packed)) {
            error = FormatString("Can't add file %s", full);
            return false;
        }
        project.Items.Add(item.release());
    }
    return true;
}

// The new project joins m_list only when its whole folder has been walked, so a failure leaves no
// partial entry. The pointer returned belongs to the list. Called before Create or after Finish,
// it returns null and leaves the error text untouched.
BDL::Project* RoutePackage::AddProject(const QString& name, int32_t kind, const QString& folder,
                                       I_InfoWnd* progress, double from, double to, QString& error) {
    if (!m_writing || m_finished)
        return nullptr;
    for (int i = 0; i < m_list->Projects.GetCount(); ++i) {
        const BDL::Project* p = m_list->Projects[i];
        if (p->Name == name && p->Type == kind) {
            error = FormatString("Project(%d) with name %s exists already", kind, name);
            return nullptr;
        }
    }
    auto project = std::make_unique<BDL::Project>();
    project->Name = name;
    project->Type = kind;
    if (progress)
        progress->SetInfoValue(from);
    if (!AddFolder(*project, folder, QString(), error))
        return nullptr;
    if (progress)
        progress->SetInfoValue(to);
    BDL::Project* added = project.get();
    m_list->Projects.Add(project.release());
    return added;
}

bool RoutePackage::Finish() {
    if (!m_writing || m_finished)
        return false;
    // With 300 bytes of blocks and a directory of 50 characters, offset is 300, the directory
    // takes bytes 300 to 399 and the trailer 400 to 407.
    const qint64 offset = m_file.pos();
    const QString text = m_list->ToText();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<uint16_t>(text.utf16(), text.size(), bytes.data());
    uchar trailer[8];
    qToLittleEndian<uint64_t>(uint64_t(offset), trailer);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file. flush empties Qt's buffer first, as fsync sees only what the
    // system already has.
    if (m_file.write(bytes) != bytes.size() || m_file.write(reinterpret_cast<const char*>(trailer), 8) != 8
        || !m_file.flush() || ::fsync(m_file.handle()) != 0) {
        m_error = m_file.errorString();
        return false;
    }
    m_file.close();
    if (::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    m_finished = true;
    return true;
}

bool RoutePackage::Open(const QString& path) {
    m_file.close();
    m_writing = false;
    m_path = path;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    const qint64 length = m_file.size();
    uchar trailer[8];
    if (length < 8 || !m_file.seek(length - 8) || m_file.read(reinterpret_cast<char*>(trailer), 8) != 8)
        return false;
    // An offset beyond the signed range is caught as well, since it is compared unsigned; that
    // test also comes first, so the subtraction after it cannot wrap.
    const uint64_t offset = qFromLittleEndian<uint64_t>(trailer);
    // The directory lies inside the file and is of a sane size before anything is reserved.
    if (offset > uint64_t(length - 8) || uint64_t(length - 8) - offset > uint64_t(kMaxDirectoryBytes))
        return false;
    const qint64 directoryBytes = length - 8 - qint64(offset);
    if (!m_file.seek(qint64(offset)))
        return false;
    const QByteArray raw = m_file.read(directoryBytes);
    if (raw.size() != directoryBytes)
        return false;
    QString text(raw.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<uint16_t>(raw.constData(), text.size(), text.data());
    auto list = std::make_unique<BDL::ProjectList>();
    // Preset so that a text which leaves Ver untouched fails the check below; that check accepts 0
    // and 1.
    list->Ver = -1;
    try {
        list->FromText(std::move(text));
    } catch (const XmlException&) {
        return false;
    }
    if (list->Ver < 0 || list->Ver >= 2)
        return false;
    m_list = std::move(list);
    m_directoryOffset = qint64(offset);
    return true;
}

// The folder must exist already. Extraction stops at the first member that fails and leaves those
// already written in place.
bool RoutePackage::ExtractProject(BDL::Project* project, const QString& folder, I_InfoWnd* progress, double from,
                                  double to, QString& error) {
    if (!project || m_writing)
        return false;
    const QByteArray targetName = QFile::encodeName(QDir::cleanPath(folder));
    Fd target(::open(targetName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.fd < 0) {
        error = FormatString("Err creating directory %s", folder);
        return false;
    }
    const int count = project->Items.GetCount();
    for (int i = 0; i < count; ++i) {
        const BDL::ProjectItem* item = project->Items[i];
        QStringList parts;
        if (!SafeParts(item->Name, parts)) {
            error = FormatString("Err creating file %s", item->Name);
            return false;
        }
        if (item->Kind == BDL::kFolderItem) {
            Fd made(OpenFolderBelow(target.fd, parts, parts.size()));
            if (made.fd < 0) {
                error = FormatString("Err creating directory %s", item->Name);
                return false;
            }
            continue;
        }
        if (item->Kind != BDL::kFileItem) {
            error = FormatString("Unknown item type ? %d %s", item->Kind, item->Name);
            return false;
        }
        // Every member lies between the start and the directory, and its block can hold what
        // it claims, before anything is reserved.
        if (item->Offset < 0 || item->PackedSize < int64_t(kBlockHeaderSize) || item->Size < 0
            || item->Offset > m_directoryOffset || item->PackedSize > m_directoryOffset - item->Offset
            || !BlockLengthFits(uint64_t(item->Size), uint64_t(item->PackedSize)) || item->Size > 0x7FFFFFFF) {
            // The range test subtracts instead of adding Offset and PackedSize, whose sum could
            // overflow: with the directory at 300, an offset of 250 leaves 50 bytes, so a
            // PackedSize of 60 ends here.
            error = FormatString("Err allocating mem '%s' %d ", item->Name, int32_t(item->Size));
            return false;
        }
        std::vector<uint8_t> block(size_t(item->PackedSize));
        if (!m_file.seek(item->Offset)
            || m_file.read(reinterpret_cast<char*>(block.data()), item->PackedSize) != item->PackedSize) {
            error = FormatString("Err reading file '%s' %d", item->Name, int32_t(item->PackedSize));
            return false;
        }
        uint32_t stored = 0;
        if (!GetBlockUncompressedSize(block.data(), block.size(), stored) || int64_t(stored) != item->Size) {
            error = FormatString("Err allocating mem '%s' %d ", item->Name, int32_t(item->Size));
            return false;
        }
        std::vector<uint8_t> data(stored);
        uint32_t produced = stored;
        if (stored > 0 && (!UncompressBlock(block.data(), block.size(), data.data(), produced) || produced != stored)) {
            error = FormatString("Err decompress file '%s' %d/%d", item->Name, int32_t(produced), int32_t(stored));
            return false;
        }
        // All parts but the last are folders: for "sub\a.txt" this opens "sub", making it if
        // needed, and for "a.txt" it is the target itself.
        Fd parent(OpenFolderBelow(target.fd, parts, parts.size() - 1));
        const QByteArray leaf = QFile::encodeName(parts.last());
        Fd out(parent.fd < 0 ? -1
                             : ::openat(parent.fd, leaf.constData(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // O_EXCL makes an existing file of that name an error, so nothing is overwritten and a
        // name listed twice fails the second time.
        if (out.fd < 0 || !WriteAll(out.fd, data.data(), data.size())) {
            error = FormatString("Err creating file %s", item->Name);
            return false;
        }
        // From 0 to 50 with 4 items, the second one gives 0 + 50 * 2 / 4 = 25. Folder items count
        // towards the total but do not move the progress themselves.
        if (progress && count > 0)
            progress->SetInfoValue(from + (to - from) * (i + 1) / count);
    }
    return true;
}
