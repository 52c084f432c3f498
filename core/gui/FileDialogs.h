#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The modal file and folder dialogs of the windows. The callers pass extensions (without
// dot); the filters are built in the windows' form ("description|patterns|...||") and shown
// through ToQtFileDialogFilter. Qt's own dialog is used under the offscreen platform.

struct FileTypeFilter {
    QString description;
    QStringList extensions;
};

// One file of the supported types. OK: path = the chosen file, true; cancel: false.
bool ShowOpenFileDialog(const QStringList& extensions, QString& path);
// One existing file, with the owner, title and filter text ("description|patterns|...||")
// given; the default extension may be written "*.ext". OK: path = the chosen file, true;
// cancel: false, path unchanged. An empty initial folder leaves the dialog's own.
bool ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& fileTypeFilter,
                        const QString& defaultExtension, QString& path,
                        const QString& initialFolder = QString());
// Many files; the default extension is the first element in lower case. OK: every chosen
// file appended to paths, true. False at once, no dialog, for an empty list.
bool ShowOpenFilesDialog(const QStringList& extensions, QStringList& paths, QWidget* owner,
                         const QString& initialFolder = QString());
// Many existing files, with the owner and a filter text ("description|patterns|...||"). OK:
// every chosen file appended to paths, however long their names are together, true.
bool ShowOpenFilesDialog(QWidget* owner, const QString& fileTypeFilter, QStringList& paths);
// Saving with the extension as the default one; the overwrite question is asked. A proposed name
// without a folder starts in the folder the last save chose, else in the user's documents.
bool ShowSaveFileDialog(QWidget* owner, const QString& proposedName, const QString& extension, QString& path);
// Saving with a filter text (BuildFileTypeFilter); false without a dialog when it is empty.
bool ShowSaveFileDialogForType(QWidget* owner, const QString& proposedName, const QString& defaultExtension,
                               const QString& fileTypeFilter, QString& path);
// A folder, the initial one preselected. OK: folder = its path, true; cancel: false.
bool BrowseForFolder(QWidget* owner, QString& folder, const QString& initialFolder);

// The filter texts of the dialogs above.
QString BuildOpenFileFilter(const QStringList& extensions);
QString BuildOpenFilesFilter(const QStringList& extensions);
QString BuildSaveFileFilter(const QString& extension);
void BuildFileTypeFilter(const FileTypeFilter& filter, QString& text);

// The filter in Qt's form: one "description (patterns)" a type, patterns separated by
// blanks, "*.*" (every file on the system the texts were made for) as "*"; a type without
// patterns is left out.
QStringList ToQtFileDialogFilter(const QString& filter);
