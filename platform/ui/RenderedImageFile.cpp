/*
 * Keeps rendered images in a hash by key and mirrors them in one binary file. The first Find or
 * Add reads the file through Load; Save writes the whole hash back when something was added. The
 * header holds magic, version, stamp and count, then each image follows as key, width, height,
 * pixel ratio and raw 32-bit pixels. Load and Save must agree on this order and on the stream
 * version.
 */
#include "platform/ui/RenderedImageFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

namespace platform::ui {

namespace {

constexpr quint32 kMagic = 0x4F52494D; // "ORIM"
constexpr quint32 kVersion = 1;
// Bounds that no image of ours comes near; anything beyond marks a damaged file.
constexpr int kMaxSide = 1024;
constexpr quint32 kMaxImages = 100000;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

} // namespace

RenderedImageFile::RenderedImageFile(QString path, QString stamp)
    : m_path(std::move(path)), m_stamp(std::move(stamp)) {}

void RenderedImageFile::Load() {
    // Set before reading, so a file that is absent or rejected is not tried again at each look-up.
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0, version = 0, count = 0;
    QString stamp;
    in >> magic >> version >> stamp >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || stamp != m_stamp ||
        count > kMaxImages)
        return;
    // Images gather here first and reach m_images once the whole file has passed, so a file
    // damaged halfway adds nothing.
    QHash<QString, QImage> images;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        qint32 width = 0, height = 0;
        double ratio = 0;
        QByteArray pixels;
        in >> key >> width >> height >> ratio >> pixels;
        // The negated ratio test also rejects NaN, which fails both comparisons. The pixel count
        // must match the sides, or the row copies below would read past the array: 16 by 16 needs
        // 1024 bytes.
        if (in.status() != QDataStream::Ok || width <= 0 || height <= 0 || width > kMaxSide ||
            height > kMaxSide || !(ratio > 0 && ratio <= 16) ||
            pixels.size() != qsizetype(width) * height * 4)
            return;
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * width * 4, size_t(width) * 4);
        image.setDevicePixelRatio(ratio);
        images.insert(key, image);
    }
    if (!in.atEnd())
        return;
    // Images added before the file was read stay; the file's own fill the rest.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        if (!m_images.contains(it.key()))
            m_images.insert(it.key(), it.value());
}

QImage RenderedImageFile::Find(const QString& key) {
    if (!m_loaded)
        Load();
    return m_images.value(key);
}

void RenderedImageFile::Add(const QString& key, const QImage& image) {
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide)
        return;
    // The file is read before the first addition; otherwise Save would replace it with the new
    // images alone and lose the older ones.
    if (!m_loaded)
        Load();
    QImage kept = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    kept.setDevicePixelRatio(image.devicePixelRatio());
    m_images.insert(key, kept);
    m_unsaved = true;
}

bool RenderedImageFile::Save() {
    if (!m_unsaved)
        return true;
    if (!QDir().mkpath(QFileInfo(m_path).path()))
        return false;
    // QSaveFile writes to a temporary file and replaces the old one at commit. After a failure the
    // old file stands and m_unsaved stays set, so a later Save tries again.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion << m_stamp << quint32(m_images.size());
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        const QImage& image = it.value();
        QByteArray pixels(qsizetype(image.width()) * image.height() * 4, Qt::Uninitialized);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(pixels.data() + qsizetype(y) * image.width() * 4, image.constScanLine(y),
                        size_t(image.width()) * 4);
        out << it.key() << qint32(image.width()) << qint32(image.height()) << double(image.devicePixelRatio())
            << pixels;
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        return false;
    m_unsaved = false;
    return true;
}

} // namespace platform::ui
