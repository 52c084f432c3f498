#include "core/gui/FileDialogs.h"

#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

QString Pattern(const QString& extension) {
    return QStringLiteral("*.") + extension;
}

// The platform's dialog where there is a screen; Qt's own under the offscreen platform,
// where no native one can show.
void PrepareDialog(QFileDialog& dialog, const QString& filter) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!filter.isEmpty())
        dialog.setNameFilters(ToQtFileDialogFilter(filter));
}

// The suffix that a default extension given as "ext", ".ext" or "*.ext" stands for; none for "*",
// which would make Qt append ".*" to a typed name.
void SetDefaultExtension(QFileDialog& dialog, const QString& defaultExtension) {
    QString suffix = defaultExtension;
    if (suffix.startsWith(QLatin1String("*.")))
        suffix.remove(0, 2);
    else if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (suffix != QLatin1String("*"))
        dialog.setDefaultSuffix(suffix);
}

QStringList RunDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The folder the last save dialog chose, for the next one that is given a bare name.
QString& LastSaveFolder() {
    static QString folder;
    return folder;
}

// A bare proposed name starts in the last folder chosen, else in the user's documents: never in
// the working folder, which is the installation's when the program is started from there.
QString StartFolderOfSave() {
    if (!LastSaveFolder().isEmpty() && QFileInfo(LastSaveFolder()).isDir())
        return LastSaveFolder();
    const QString documents = platform::GetDocumentsLocation();
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool RunSaveDialog(QWidget* owner, const QString& proposedName, const QString& defaultExtension,
                   const QString& filter, QString& path) {
    QFileDialog dialog(owner);
    PrepareDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    SetDefaultExtension(dialog, defaultExtension);
    if (!proposedName.contains(QLatin1Char('/')))
        dialog.setDirectory(StartFolderOfSave());
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    const QStringList chosen = RunDialog(dialog);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    path = chosen.first();
    LastSaveFolder() = QFileInfo(path).absolutePath();
    return true;
}

} // namespace

QString BuildOpenFileFilter(const QStringList& extensions) {
    QString filter;
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString& e : extensions)
            patterns.append(Pattern(e));
        filter = QStringLiteral("Supported files (") + patterns.join(QStringLiteral("; ")) +
                 QStringLiteral(")|") + patterns.join(QLatin1Char(';')) + QLatin1Char('|');
    }
    return filter + QStringLiteral("All (*.*)|*.*||");
}

QString BuildOpenFilesFilter(const QStringList& extensions) {
    QString filter;
    for (const QString& e : extensions) {
        if (e == QLatin1String("*")) {
            filter += QStringLiteral("All files (*.*)|*.*|");
            continue;
        }
        const QString lower = e.toLower();
        filter +=
            e.toUpper() + QStringLiteral("(*.") + lower + QStringLiteral(")|*.") + lower + QLatin1Char('|');
    }
    return filter + QLatin1Char('|');
}

QString BuildSaveFileFilter(const QString& extension) {
    return Pattern(extension) + QLatin1Char('|') + Pattern(extension) + QLatin1Char('|');
}

void BuildFileTypeFilter(const FileTypeFilter& filter, QString& text) {
    text = filter.description + QStringLiteral(" (");
    for (const QString& e : filter.extensions)
        text += Pattern(e) + QStringLiteral("; ");
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char(';') || text[end - 1] == QLatin1Char(' ')))
        --end;
    text.truncate(end);
    text += QStringLiteral(") | ");
    for (const QString& e : filter.extensions)
        text += Pattern(e) + QStringLiteral("; ");
    text += QStringLiteral("| All Files (*.*)|*.*||");
}

QStringList ToQtFileDialogFilter(const QString& filter) {
    static const QRegularExpression patternsInDescription(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.isEmpty())
            break; // the closing "||"
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            const QString pattern = p.trimmed();
            if (!pattern.isEmpty())
                patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty())
            continue;
        // The description names its patterns itself; Qt shows those it is given.
        description.remove(patternsInDescription);
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        result.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')'));
    }
    return result;
}

bool ShowOpenFileDialog(const QStringList& extensions, QString& path) {
    QFileDialog dialog;
    PrepareDialog(dialog, BuildOpenFileFilter(extensions));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList chosen = RunDialog(dialog);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    path = chosen.first();
    return true;
}

bool ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& fileTypeFilter,
                        const QString& defaultExtension, QString& path, const QString& initialFolder) {
    QFileDialog dialog(owner, title);
    PrepareDialog(dialog, fileTypeFilter);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SetDefaultExtension(dialog, defaultExtension);
    const QStringList chosen = RunDialog(dialog);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    path = chosen.first();
    return true;
}

bool ShowOpenFilesDialog(const QStringList& extensions, QStringList& paths, QWidget* owner,
                         const QString& initialFolder) {
    if (extensions.isEmpty())
        return false;
    QStringList lower;
    for (const QString& e : extensions)
        lower.append(e.toLower());
    QFileDialog dialog(owner);
    PrepareDialog(dialog, BuildOpenFilesFilter(lower));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // "*" as a default extension would make Qt append ".*" to a typed name.
    if (lower.first() != QLatin1String("*"))
        dialog.setDefaultSuffix(lower.first());
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    const QStringList chosen = RunDialog(dialog);
    if (chosen.isEmpty())
        return false;
    paths.append(chosen);
    return true;
}

bool ShowOpenFilesDialog(QWidget* owner, const QString& fileTypeFilter, QStringList& paths) {
    QFileDialog dialog(owner);
    PrepareDialog(dialog, fileTypeFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList chosen = RunDialog(dialog);
    if (chosen.isEmpty())
        return false;
    paths.append(chosen);
    return true;
}

bool ShowSaveFileDialog(QWidget* owner, const QString& proposedName, const QString& extension,
                        QString& path) {
    return RunSaveDialog(owner, proposedName, extension, BuildSaveFileFilter(extension), path);
}

bool ShowSaveFileDialogForType(QWidget* owner, const QString& proposedName, const QString& defaultExtension,
                               const QString& fileTypeFilter, QString& path) {
    if (fileTypeFilter.isEmpty())
        return false;
    return RunSaveDialog(owner, proposedName, defaultExtension, fileTypeFilter, path);
}

bool BrowseForFolder(QWidget* owner, QString& folder, const QString& initialFolder) {
    QFileDialog dialog(owner);
    PrepareDialog(dialog, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    const QStringList chosen = RunDialog(dialog);
    // Only a folder of the file system counts.
    if (chosen.isEmpty() || chosen.first().isEmpty() || !QFileInfo(chosen.first()).isDir())
        return false;
    folder = chosen.first();
    return true;
}
