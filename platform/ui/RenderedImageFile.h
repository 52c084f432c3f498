#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// Images that are costly to render (the ribbon's SVG icons), kept in a file between runs.
// The whole file belongs to one stamp that names what the images were rendered from: a file
// written under another stamp gives nothing and is written anew, and so is a file that cannot
// be read whole. GUI thread only.

namespace platform::ui {

class RenderedImageFile {
public:
    RenderedImageFile(QString path, QString stamp);

    const QString& GetPath() const { return m_path; }

    // The image kept under the key, with its device pixel ratio; null when there is none. The
    // file is read at the first call.
    QImage Find(const QString& key);
    // Keeps a copy of the image under the key; Save writes it.
    void Add(const QString& key, const QImage& image);
    bool HasUnsaved() const { return m_unsaved; }
    // Replaces the file when images were added since it was read or written; true when the
    // file holds them.
    bool Save();

private:
    void Load();

    QString m_path;
    QString m_stamp;
    bool m_loaded = false;
    bool m_unsaved = false;
    QHash<QString, QImage> m_images;
};

} // namespace platform::ui
