#pragma once

#include <QString>

// A working folder of one operation: "<system temporary folder>/<name>XXXXXX", made by
// mkdtemp with mode 0700, so that two programs never share it and no other user can plant
// anything in it. Emptying and removing never follow a link. The folder is removed with
// everything in it when the object goes, also when the operation failed.
class PrivateTempDir {
public:
    // Makes the folder; IsValid() tells whether that worked.
    explicit PrivateTempDir(const QString& name);
    ~PrivateTempDir();

    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    bool IsValid() const { return !path_.isEmpty(); }
    // The folder without a trailing "/"; empty when it could not be made.
    const QString& Path() const { return path_; }
    // path + "/" + file name.
    QString FilePath(const QString& fileName) const;
    // Deletes everything inside, keeping the folder.
    bool Clear();
    // Deletes the folder with its contents now; true when nothing is left.
    bool Remove();

private:
    QString path_;
};
