#pragma once

#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include <QString>

#include <cstdint>
#include <memory>

// An archive file: the compressed block of every file entry, one after another, then the
// directory (the "Items" node text as UTF-16LE, no byte-order mark, no terminator), then
// the directory's file position as 8 bytes little-endian. Failures are told only by false.
class CZlibArchive {
public:
    // One entry of the directory.
    class Item : public XML_Node {
    public:
        Item();
        void DeclareItems() override;

        int32_t ItemType;     // 0 a file, 1 a folder
        QString Path;         // relative path inside the archive, as the caller gave it
        int64_t _Size;        // the file's length
        int64_t _Pos;         // file position of its block
        int64_t _CompSize;    // length of its block, header included
        QString m_SourcePath; // the file to read when saving; not stored
    };

    // The directory: "array" (the entries in order), then "Version".
    class Items : public XML_Node {
    public:
        Items();
        ~Items() override;
        void DeclareItems() override;

        XML_ItemVect<Item> array;
        int32_t Version;
    };

    CZlibArchive();
    virtual ~CZlibArchive();
    CZlibArchive(const CZlibArchive&) = delete;
    CZlibArchive& operator=(const CZlibArchive&) = delete;

    // Adds a file entry; false when no file exists at the source path.
    bool AddFile(const QString& sourcePath, const QString& pathInArchive);
    // Writes the archive file anew (sources up to 500 MiB each). A failure leaves the file
    // as far as it was written.
    bool Save(const QString& archivePath);
    // Reads an archive's directory into this object and writes its entries below the
    // target folder (joined as given: the folder ends with "/", entry paths are relative).
    // Every entry is checked before anything is written: a path that is absolute, has a
    // ".." part or leads out of the target folder, one that meets a symbolic link (or a file
    // where a folder must be) inside the target, and positions or sizes that do not fit the
    // file, refuse the whole archive. Folders and files are made relative to the target's
    // descriptor without following links; a file replaces an existing one by a rename.
    bool ExtractTo(const QString& archivePath, const QString& targetFolder);
    // The path of the entry that made the last extraction refuse the archive; empty when
    // none was refused.
    const QString& RefusedEntry() const { return m_refusedEntry; }

private:
    std::unique_ptr<Items> m_pItems;
    QString m_refusedEntry;
};
