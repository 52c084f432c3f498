#include "platform/MountedVolumes.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

namespace {

// The table writes blanks, tabs, newlines and backslashes in a field as \ooo.
QString DecodeMountField(const QByteArray& field) {
    // The bytes are collected first and read as UTF-8 last, so that escaped and plain bytes may
    // join into one character. "\040" becomes a blank; "\777" (511) is no byte and stays as
    // written.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool IsNetworkFileSystem(const QString& type) {
    static const QStringList kTypes = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),
                                       QStringLiteral("cifs"),  QStringLiteral("smb3"),
                                       QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs")};
    return kTypes.contains(type);
}

bool IsVolume(const QString& device, const QString& type, const QString& mountPoint) {
    // The root counts whatever its device is, such as "overlay" in a container.
    if (mountPoint == u'/')
        return true;
    // Loop devices carry image files and don't count as volumes; sources outside /dev count only
    // as network shares.
    if (device.startsWith(QStringLiteral("/dev/")))
        return !device.startsWith(QStringLiteral("/dev/loop"));
    return IsNetworkFileSystem(type);
}

// udev names the label links with \xHH for characters that a file name can't hold.
QString DecodeUdevName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A link named "My\x20Disk" decodes to "My Disk"; an escape that is no hex number stays as
        // written.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += bytes[i];
    }
    return QString::fromUtf8(out);
}

QHash<QString, QString> LabelsByDevice() {
    QHash<QString, QString> labels;
    const QDir dir(QStringLiteral("/dev/disk/by-label"));
    // The links lead to device nodes, which QDir lists only with the System flag. The key is the
    // resolved node, so look-ups must resolve their device too.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        labels.insert(link.canonicalFilePath(), DecodeUdevName(link.fileName()));
    return labels;
}

// For "/dev/sdb1" the sysfs link ends in ".../sdb/sdb1"; the "partition" file there tells that the
// flag lies in ".../sdb/removable". A network source resolves to no node and gives false.
bool IsRemovableDevice(const QString& device) {
    const QString node = QFileInfo(device).canonicalFilePath();
    if (!node.startsWith(QStringLiteral("/dev/")))
        return false;
    // A partition's flag is its disk's, one folder up in sysfs.
    QString block =
        QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(node).fileName()).canonicalFilePath();
    if (block.isEmpty())
        return false;
    if (QFileInfo::exists(block + QStringLiteral("/partition")))
        block = QFileInfo(block).path();
    QFile flag(block + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly))
        return false;
    return flag.readAll().trimmed() == "1";
}

} // namespace

std::vector<MountedVolume> ParseMountTable(const QByteArray& table) {
    std::vector<MountedVolume> volumes;
    for (const QByteArray& line : table.split('\n')) {
        // Splitting at blanks works because blanks inside a field are escaped; they are decoded
        // only afterwards.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        MountedVolume volume;
        volume.device = DecodeMountField(fields[0]);
        volume.mountPoint = DecodeMountField(fields[1]);
        volume.fileSystem = DecodeMountField(fields[2]);
        if (!IsVolume(volume.device, volume.fileSystem, volume.mountPoint))
            continue;
        bool replaced = false;
        for (MountedVolume& known : volumes) {
            if (known.mountPoint == volume.mountPoint) {
                // The later mount takes over the earlier one's place in the order.
                known = volume;
                replaced = true;
            }
        }
        if (!replaced)
            volumes.push_back(volume);
    }
    return volumes;
}

QString FindMountSource(const QByteArray& mountInfo, const QString& mountPoint) {
    QString wanted = mountPoint;
    // The root "/" itself keeps its slash.
    while (wanted.size() > 1 && wanted.endsWith(u'/'))
        wanted.chop(1);
    QString source;
    // "id parent major:minor root mount-point options [optional fields] - type source options"
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Six fields come before the optional ones, so the search starts at 6 and a "-" in an
        // earlier field isn't taken. The type follows the separator and the source comes after it.
        const qsizetype separator = fields.indexOf("-", 6);
        if (separator < 6 || separator + 2 >= fields.size())
            continue;
        if (DecodeMountField(fields[4]) == wanted)
            source = DecodeMountField(fields[separator + 2]);
    }
    return source;
}

namespace {

std::mutex g_SourceLock;
std::optional<MountedVolumesSource> g_Source;

} // namespace

void SetMountedVolumesSourceForTesting(const MountedVolumesSource* source) {
    std::lock_guard<std::mutex> lock(g_SourceLock);
    if (source)
        g_Source = *source;
    else
        g_Source.reset();
}

QByteArray ReadMountInfo() {
    {
        // The copy is made under the lock; reading the system's file below needs none.
        std::lock_guard<std::mutex> lock(g_SourceLock);
        if (g_Source)
            return g_Source->mountInfo;
    }
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<MountedVolume> ListMountedVolumes() {
    {
        std::lock_guard<std::mutex> lock(g_SourceLock);
        if (g_Source)
            return g_Source->volumes;
    }
    QFile file(QStringLiteral("/proc/self/mounts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<MountedVolume> volumes = ParseMountTable(file.readAll());
    const QHash<QString, QString> labels = LabelsByDevice();
    std::vector<MountedVolume> readable;
    for (MountedVolume& volume : volumes) {
        const QByteArray native = QFile::encodeName(volume.mountPoint);
        struct stat st {};
        struct statvfs vfs {};
        // Files bound over files (as containers do) are no volumes; a volume whose
        // file system can't be asked holds no medium.
        if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            ::statvfs(native.constData(), &vfs) != 0)
            continue;
        // Resolved in the same way as the keys of LabelsByDevice; a device without a label gives
        // an empty text.
        volume.label = labels.value(QFileInfo(volume.device).canonicalFilePath());
        volume.removable = IsRemovableDevice(volume.device);
        readable.push_back(volume);
    }
    // Inside a chroot the root is no mount point of the table, yet it is always there, as
    // the system drive always is.
    const bool hasRoot = std::any_of(readable.begin(), readable.end(),
                                     [](const MountedVolume& v) { return v.mountPoint == u'/'; });
    // The added root has no device, file system or label.
    if (!hasRoot)
        readable.insert(readable.begin(), MountedVolume{QStringLiteral("/"), {}, {}, {}, false});
    return readable;
}

} // namespace platform
