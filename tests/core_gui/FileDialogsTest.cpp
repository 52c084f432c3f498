/*
 * Drives the real file dialogs from a timer while the Show call under test blocks, and checks how
 * they are set up and what comes back. Filter texts are built in the Windows form, descriptions
 * and patterns separated by bars, and turned into Qt name filters. A test first calls
 * WhenDialogShows with the steps to take, then opens the dialog; the steps check its settings,
 * type a name and accept or reject. A cancelled dialog returns false and leaves the caller's path
 * as it was.
 */
#include "core/gui/FileDialogs.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace {

using testsupport::TempFolder;
using testsupport::WriteBytes;

// Runs drive on the file dialog as soon as it is shown modally (the Show... call blocks in
// it meanwhile). Whatever is still modal three seconds later (the dialog not closed, or a
// message box it raised) fails the test and is closed, so that nothing hangs.
void WhenDialogShows(std::function<void(QFileDialog&)> drive) {
    // The timer has no parent and lives on after this function returns, until it deletes itself.
    // The two counters are shared pointers because the lambda needs them for just as long.
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    auto driven = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, drive, ticks, driven] {
        QWidget* modal = QApplication::activeModalWidget();
        ++*ticks;
        // Waiting for the dialog. The driven mark is set and the ticks restart before drive runs,
        // so drive runs at most once and the dialog gets a fresh three seconds to close.
        if (!*driven) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                *driven = true;
                *ticks = 0;
                drive(*dialog);
                return;
            }
        } else if (!modal) {
            // Driven and nothing modal any more: the dialog has closed as it should, and the timer
            // is no longer needed.
            timer->stop();
            timer->deleteLater();
            return;
        }
        // 300 ticks of 10 ms are the three seconds.
        if (*ticks < 300)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ADD_FAILURE() << "a dialog was left open: " << modal->metaObject()->className() << " "
                          << modal->windowTitle().toStdString();
            // Rejecting lets the blocked Show call return. The ticks start again from 0, so
            // another dialog behind this one gets its own three seconds and its own failure.
            dialog->reject();
            *ticks = 0;
            return;
        }
        // Time is up and no dialog is there to close, for example because none ever appeared. The
        // timer just ends, without adding a failure of its own.
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

// As the OK button does (QFileDialog's own accept is protected, QDialog's is not).
void Accept(QFileDialog& dialog) {
    // accept is virtual, so the call through the base class still runs QFileDialog's own version
    // with its checks of the typed name.
    static_cast<QDialog&>(dialog).accept();
}

// Types the name into the dialog's file name box, as the user does (selectFile leaves a box
// that has the focus alone).
void Type(QFileDialog& dialog, const QString& name) {
    // The box is found by the object name it has in Qt's own dialog; a native dialog has no such
    // child.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A failed ASSERT leaves only this function, and the steps of the caller go on.
    ASSERT_TRUE(edit);
    edit->setText(name);
}

TEST(FileDialogsTest, FilterTextsOfTheDialogs) {
    // Each type is a description and its patterns, divided by bars, with one more bar at the end.
    // All extensions share one entry here, and an empty list leaves only the entry for all files.
    EXPECT_EQ(BuildOpenFileFilter({"vxb"}), "Supported files (*.vxb)|*.vxb|All (*.*)|*.*||");
    EXPECT_EQ(BuildOpenFileFilter({"vxb", "csv"}),
              "Supported files (*.vxb; *.csv)|*.vxb;*.csv|All (*.*)|*.*||");
    EXPECT_EQ(BuildOpenFileFilter({}), "All (*.*)|*.*||");
    // Here each extension gets an entry of its own, with the name in capitals and the pattern in
    // small letters, and no entry for all files is added. "*" is the exception and becomes that
    // entry itself.
    EXPECT_EQ(BuildOpenFilesFilter({"csv", "txt"}), "CSV(*.csv)|*.csv|TXT(*.txt)|*.txt||");
    EXPECT_EQ(BuildOpenFilesFilter({"Csv"}), "CSV(*.csv)|*.csv||");
    EXPECT_EQ(BuildOpenFilesFilter({"*"}), "All files (*.*)|*.*||");
    // This text ends in a single bar, so the conversion to Qt filters has to accept that too.
    EXPECT_EQ(BuildSaveFileFilter("csv"), "*.csv|*.csv|");
    QString text;
    BuildFileTypeFilter({"Text files", {"txt", "csv"}}, text);
    EXPECT_EQ(text, "Text files (*.txt; *.csv) | *.txt; *.csv; | All Files (*.*)|*.*||");
    // Without extensions the description and the pattern part are both left empty; the conversion
    // tested below drops such a type.
    BuildFileTypeFilter({"Text files", {}}, text);
    EXPECT_EQ(text, "Text files () | | All Files (*.*)|*.*||");
}

TEST(FileDialogsTest, WindowsFiltersBecomeQtFilters) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    // The brackets of a Qt filter hold the patterns, so they are rebuilt from the pattern part,
    // with blanks in place of semicolons. "CSV(*.csv)" becomes "CSV (*.csv)", and "Pictures"
    // without brackets gets them. "*.*" becomes "*", because Qt would take the dot literally and
    // miss names without one.
    const Case cases[] = {
        {"Supported files (*.vxb)|*.vxb|All (*.*)|*.*||", {"Supported files (*.vxb)", "All (*)"}},
        {"Supported files (*.vxb; *.csv)|*.vxb;*.csv|All (*.*)|*.*||",
         {"Supported files (*.vxb *.csv)", "All (*)"}},
        {"CSV(*.csv)|*.csv|TXT(*.txt)|*.txt||", {"CSV (*.csv)", "TXT (*.txt)"}},
        {"All files (*.*)|*.*||", {"All files (*)"}},
        {"*.csv|*.csv|", {"*.csv (*.csv)"}},
        {"Text files (*.txt; *.csv) | *.txt; *.csv; | All Files (*.*)|*.*||",
         {"Text files (*.txt *.csv)", "All Files (*)"}},
        // A type without patterns offers nothing and is left out.
        {"Text files () | | All Files (*.*)|*.*||", {"All Files (*)"}},
        {"Pictures|*.png;*.jpg||", {"Pictures (*.png *.jpg)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToQtFileDialogFilter(c.filter), c.expected) << c.filter.toStdString();
}

TEST(FileDialogsTest, OpenOneFileOfTheSupportedTypes) {
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.file("route.vxb"), "x"));
    // Capturing by reference is possible because the steps run inside the Show call, while the
    // test's locals are still alive.
    WhenDialogShows([&](QFileDialog& dialog) {
        // Type depends on this option, since it looks for a child widget of Qt's dialog.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.nameFilters(), QStringList({"Supported files (*.vxb)", "All (*)"}));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        dialog.setDirectory(folder.path());
        Type(dialog, folder.file("route.vxb"));
        Accept(dialog);
    });
    QString path = "before";
    ASSERT_TRUE(ShowOpenFileDialog({"vxb"}, path));
    EXPECT_EQ(path, folder.file("route.vxb"));

    WhenDialogShows([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters(), QStringList({"All (*)"}));
        dialog.reject();
    });
    EXPECT_FALSE(ShowOpenFileDialog({}, path));
    // The path of the first dialog is still there after the second was cancelled.
    EXPECT_EQ(path, folder.file("route.vxb"));
}

TEST(FileDialogsTest, OpenManyFilesAppendsEveryChosenOne) {
    QStringList paths = {"kept"};
    // No list, no dialog.
    EXPECT_FALSE(ShowOpenFilesDialog({}, paths, nullptr));
    EXPECT_EQ(paths, QStringList({"kept"}));

    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.file("a.csv"), "1"));
    ASSERT_TRUE(WriteBytes(folder.file("b.csv"), "2"));
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.nameFilters(), QStringList({"CSV (*.csv)", "TXT (*.txt)"}));
        // The first extension of the list, "Csv", in small letters.
        EXPECT_EQ(dialog.defaultSuffix(), "csv");
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        // Several names in quotes, divided by a blank, are Qt's way to type more than one file;
        // both are looked up in the dialog's folder.
        Type(dialog, "\"a.csv\" \"b.csv\"");
        Accept(dialog);
    });
    const QStringList caller = {"Csv", "TXT"};
    ASSERT_TRUE(ShowOpenFilesDialog(caller, paths, nullptr, folder.path()));
    // Small and capital letters are made from copies: the caller's list keeps its spelling.
    EXPECT_EQ(caller, QStringList({"Csv", "TXT"}));
    ASSERT_EQ(paths.size(), 3);
    // The chosen files go behind what the list already held, so a caller that wants only the new
    // ones has to empty it first.
    EXPECT_EQ(paths[0], "kept");
    EXPECT_EQ(QStringList({paths[1], paths[2]}).join('|'), folder.file("a.csv") + '|' + folder.file("b.csv"));

    WhenDialogShows([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters(), QStringList({"All files (*)"}));
        // Qt would append ".*" for "*": no default suffix.
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        dialog.reject();
    });
    EXPECT_FALSE(ShowOpenFilesDialog({"*"}, paths, nullptr));
    // A cancelled dialog adds nothing to the three paths.
    EXPECT_EQ(paths.size(), 3);
}

TEST(FileDialogsTest, SaveAddsTheDefaultExtensionAndAsksBeforeOverwriting) {
    TempFolder folder;
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Only the option is checked: Qt asks before overwriting as long as it is not set. The
        // file saved here does not exist yet, so no question comes up.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog.nameFilters(), QStringList({"*.csv (*.csv)"}));
        EXPECT_EQ(dialog.defaultSuffix(), "csv");
        // Read before a name is typed, because typing replaces the proposal.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "proposed");
        dialog.setDirectory(folder.path());
        // Typed without an extension, so the default one has to be added: "report" becomes
        // "report.csv".
        Type(dialog, "report");
        Accept(dialog);
    });
    QString path;
    ASSERT_TRUE(ShowSaveFileDialog(nullptr, "proposed", "csv", path));
    EXPECT_EQ(path, folder.file("report.csv"));

    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    path = "unchanged";
    EXPECT_FALSE(ShowSaveFileDialog(nullptr, "proposed", "csv", path));
    EXPECT_EQ(path, "unchanged");
}

TEST(FileDialogsTest, SaveForATypeTakesItsFilter) {
    QString path = "unchanged";
    // An empty filter text is refused before any dialog opens. No steps are waiting here, so a
    // dialog would block the test.
    EXPECT_FALSE(ShowSaveFileDialogForType(nullptr, "x", "txt", QString(), path));
    EXPECT_EQ(path, "unchanged");

    TempFolder folder;
    QString filter;
    BuildFileTypeFilter({"Text files", {"txt", "csv"}}, filter);
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters(), QStringList({"Text files (*.txt *.csv)", "All Files (*)"}));
        EXPECT_EQ(dialog.defaultSuffix(), "txt");
        dialog.setDirectory(folder.path());
        // The typed extension wins over the default "txt": the result is "notes.csv", not
        // "notes.csv.txt".
        Type(dialog, "notes.csv");
        Accept(dialog);
    });
    ASSERT_TRUE(ShowSaveFileDialogForType(nullptr, "x", "txt", filter, path));
    EXPECT_EQ(path.toStdString(), folder.file("notes.csv").toStdString());
}

// The collectors' exchange files give their default extension as a pattern: a typed name gets
// the extension itself, never the pattern.
TEST(FileDialogsTest, SaveTakesTheExtensionOfAPatternGivenAsDefault) {
    struct Case {
        const char* defaultExtension;
        const char* wantFile;
    };
    // The bare extension, the one with a dot and the pattern all have to give the same name. "*"
    // names no extension, so nothing is added to "weekly".
    const Case cases[] = {
        {"rvi", "weekly.rvi"},
        {".rvi", "weekly.rvi"},
        {"*.rvi", "weekly.rvi"},
        {"*", "weekly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultExtension);
        TempFolder folder;
        WhenDialogShows([&](QFileDialog& dialog) {
            // The folder is set before the name is typed, so that the name counts from there.
            dialog.setDirectory(folder.path());
            Type(dialog, "weekly");
            Accept(dialog);
        });
        QString path;
        ASSERT_TRUE(ShowSaveFileDialogForType(nullptr, QString(), c.defaultExtension,
                                              "Tessaly Import (*.rvi)|*.rvi||", path));
        EXPECT_EQ(path.toStdString(), folder.file(c.wantFile).toStdString());
    }
}

TEST(FileDialogsTest, OpenWithOwnerTitleAndFilterText) {
    TempFolder folder;
    ASSERT_TRUE(WriteBytes(folder.file("plant.mdb"), "x"));
    // Never shown; it serves only as the parent that the dialog has to get.
    QWidget owner;
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(dialog.windowTitle(), "Database File");
        // Qt folds the two blanks of the text into one.
        EXPECT_EQ(dialog.nameFilters(), QStringList({"Access database (*.mdb)"}));
        EXPECT_EQ(dialog.defaultSuffix(), "mdb");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.setDirectory(folder.path());
        // The dialog accepts only an existing file, and "plant" alone does not exist. It works
        // because the default "*.mdb" is reduced to "mdb" and added to the name first.
        Type(dialog, "plant");
        Accept(dialog);
    });
    QString path;
    ASSERT_TRUE(
        ShowOpenFileDialog(&owner, "Database File", "Access  database (*.mdb)|*.mdb||", "*.mdb", path));
    EXPECT_EQ(path.toStdString(), folder.file("plant.mdb").toStdString()) << "the default extension added";

    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    path = "unchanged";
    EXPECT_FALSE(ShowOpenFileDialog(&owner, "t", "Access (*.mdb)|*.mdb||", "*.mdb", path));
    EXPECT_EQ(path, "unchanged");
}

TEST(FileDialogsTest, BrowseForFolderStartsAtTheInitialOne) {
    TempFolder folder;
    // The initial folder has to exist, or the dialog could not start in it.
    ASSERT_TRUE(QDir(folder.path()).mkpath("data"));
    const QString initial = folder.file("data");
    WhenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        // Canonical paths are compared, because the temporary folder may be reached through a
        // symbolic link and then has two spellings.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(initial).canonicalPath());
        // Nothing is typed or selected, so accepting takes the folder the dialog started in.
        Accept(dialog);
    });
    QString chosen;
    ASSERT_TRUE(BrowseForFolder(nullptr, chosen, initial));
    EXPECT_EQ(QDir(chosen).canonicalPath(), QDir(initial).canonicalPath());

    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    chosen = "unchanged";
    EXPECT_FALSE(BrowseForFolder(nullptr, chosen, initial));
    EXPECT_EQ(chosen, "unchanged");
}

} // namespace
