// The commands that hand a file they wrote to the desktop, on a computer where no program opens
// it (no xdg-open on the PATH, the real launcher): each tells where the file is; one that only
// opens an existing file says it could not be opened.
#include "BoxAnswerer.h"
#include "OnlineCommandsTestSupport.h"
#include "ReductionTestSupport.h"
#include "TreeTestSupport.h"
#include "app/DbChild.h"
#include "app/dbwindow/DbAdvancedDelete.h"
#include "app/dbwindow/LBDataList.h"
#include "app/dbwindow/QrLabels.h"
#include "app/tree/DBTree.h"
#include "controls/ListSelection.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"
#include "support/NoFileOpener.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <functional>

using modaltest::BoxAnswerer;

namespace {

constexpr int kQrFontEdit = 2179;
constexpr int kQrCodeEdit = 1385;
constexpr int kAdvDelEditLink = 101;
constexpr int kBasicInBrowser = 1272;

class OpenWrittenFileTest : public redtest::ReductionWindowTest {
protected:
    void SetUp() override {
        ReductionWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_kept = g_UserGlobalSettings;
        ExpandAll();
    }
    void TearDown() override {
        ReductionWindowTest::TearDown();
        g_UserGlobalSettings = m_kept;
    }

    testsupport::NoFileOpener m_noOpener;
    cUserGlobalSettings m_kept;
};

// The save dialog answered with the path; an empty one cancels it.
void SaveAs(QWidget* modal, const QString& path) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    if (path.isEmpty()) {
        files->reject();
        return;
    }
    files->setDirectory(QFileInfo(path).absolutePath());
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
    QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
}

// Runs the command; the one file matching the pattern that it made in the folder, else empty.
QString NewFileOf(const QString& folder, const QString& pattern, const std::function<void()>& command) {
    const QStringList before = QDir(folder).entryList({pattern}, QDir::Files);
    command();
    QStringList made = QDir(folder).entryList({pattern}, QDir::Files);
    for (const QString& name : before)
        made.removeAll(name);
    return made.size() == 1 ? QDir(folder).filePath(made.front()) : QString();
}

} // namespace

TEST_F(OpenWrittenFileTest, EveryCommandWhoseFileNothingOpensTellsWhereItIs) {
    onlinecmdtest::AddUnit(plant.db.get(), QStringLiteral("t516-a"), QStringLiteral("Line A"), 1, 1,
                           QStringLiteral("10.0.0.7"));
    plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("t516-a"));
    ASSERT_TRUE(plant.p1H->InsertIntoDb());
    const QString tags = plant.folder.file(QStringLiteral("tags.txt"));
    plant.StoreValues(plant.overall, 3);
    auto* attached = dynamic_cast<CDataCellFile*>(
        plant.AddCell(plant.p1H, CDataCellFile::kDataType, QStringLiteral("Files")));
    ASSERT_NE(attached, nullptr);
    {
        const QString source = plant.folder.file(QStringLiteral("source.txt"));
        ASSERT_TRUE(testsupport::WriteBytes(source, "attached"));
        FileItemInfo info;
        info.time = 1000;
        info.name = QStringLiteral("attached.txt");
        ASSERT_TRUE(attached->AddFileItem(info, source));
    }
    tree->ReloadRows();
    ExpandAll();
    QString basicPage; // in the system's temporary folder, not the test's own
    struct Case {
        const char* name;
        // Runs the command, answering its dialogs; the file it writes.
        std::function<QString(BoxAnswerer&)> run;
    };
    const Case cases[] = {
        {"Gen. QR Code",
         [&](BoxAnswerer& boxes) {
             tree->SelectItem(plant.north);
             boxes.onOther = [](QWidget* modal) {
                 modaltest::Item<QLineEdit>(modal, kQrFontEdit)->setText(QStringLiteral("4"));
                 modaltest::Item<QLineEdit>(modal, kQrCodeEdit)->setText(QStringLiteral("20"));
                 modaltest::PressOk(modal);
             };
             child->RunCmdHandler(34481, 0);
             return QrLabelPagePath(plant.db->GetName());
         }},
        {"tree structure text",
         [&](BoxAnswerer&) {
             tree->OnExportTreeStructureText();
             return CDBTree::TreeStructureFilePath();
         }},
        {"tree structure and OPC tags, the save dialog cancelled",
         [&](BoxAnswerer& boxes) {
             boxes.onOther = [](QWidget* modal) { SaveAs(modal, QString()); };
             child->RunCmdHandler(34427, 0);
             return GetTempFolder() + QStringLiteral("/tree_struct_and_opc.txt");
         }},
        {"custom OPC tags",
         [&](BoxAnswerer& boxes) {
             tree->SelectItem(plant.north);
             boxes.onOther = [&](QWidget* modal) { SaveAs(modal, tags); };
             child->RunCmdHandler(34513, 0);
             return tags;
         }},
        {"Basic report in the browser",
         [&](BoxAnswerer& boxes) {
             // The last 8 readings in columns; the dialog's own box on a bad choice would wait
             // inside this step, so OK is pressed once the step has returned.
             cUserGlobalSettings& s = g_UserGlobalSettings;
             s.ReportBasicIntType = 1;
             s.ReportBasicMaxRead = 8;
             s.ReportBasicLastNDay = 7;
             s.ReportBasicFmtTyp = 1;
             s.ReportBasicInterval = {};
             tree->SelectItem(plant.overall);
             boxes.onOther = [](QWidget* modal) {
                 modaltest::Item<QCheckBox>(modal, kBasicInBrowser)->setChecked(true);
                 QTimer::singleShot(0, modal, [modal] { modaltest::PressOk(modal); });
             };
             basicPage = NewFileOf(GetSystemTempPath(), QStringLiteral("repbsc_*.html"),
                                   [&] { child->RunCmdHandler(33374, 0); });
             return basicPage;
         }},
        {"data list's edit of a file item",
         [&](BoxAnswerer&) {
             g_UserGlobalSettings.DisplayDataList = 1;
             child->ApplyDataListSetting();
             tree->SelectItem(attached);
             QCoreApplication::processEvents();
             CLBDataList* list = child->GetDataList();
             EXPECT_EQ(list->GetRows().size(), 1u);
             const QString path = GetTempFolder() + QStringLiteral("/attached.txt");
             QFile::remove(path);
             ClearListSelection(list);
             SelectListItems(list, {0});
             list->OnCommand(CLBDataList::ID_DATALIST_EDIT);
             return path;
         }},
        {"threshold sweep's protocol",
         [&](BoxAnswerer&) {
             tree->SelectItems({NewSpectrumCell(plant.p1H, QStringLiteral("Sweep"))});
             return NewFileOf(GetTempFolder(), QStringLiteral("reduce_test_*"), [&] {
                 Run(34547,
                     {cmdtest::TypeAndOk(QStringLiteral("0.5")), cmdtest::TypeAndOk(QStringLiteral("0.5")),
                      cmdtest::TypeAndOk(QStringLiteral("2")), cmdtest::TypeAndOk(QStringLiteral("0.5"))});
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer boxes(QMessageBox::NoButton);
        const QString path = c.run(boxes);
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
        if (boxes.boxes.empty())
            continue;
        EXPECT_TRUE(testsupport::NoFileOpener::TellsWhere(boxes.boxes[0].text, path))
            << boxes.boxes[0].text.toStdString();
    }
    if (!basicPage.isEmpty())
        QFile::remove(basicPage);
}

// Edit Config. File only opens a file that was there before: the box says it could not be
// opened, not that it was written.
TEST_F(OpenWrittenFileTest, EditConfigFileSaysTheFileCouldNotBeOpened) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(AdvDelConfigPath()).absolutePath()));
    ASSERT_TRUE(testsupport::WriteBytes(AdvDelConfigPath(), "[G]\nEnable=0\n"));
    const QDateTime written = QFileInfo(AdvDelConfigPath()).lastModified();
    BoxAnswerer boxes(QMessageBox::NoButton);
    boxes.onOther = [](QWidget* modal) {
        auto* link = modal->findChild<QAbstractButton*>(QString::number(kAdvDelEditLink));
        ASSERT_NE(link, nullptr);
        link->click();
    };
    child->OnAdvancedDelete();
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.Texts().join(u'|').toStdString();
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(AdvDelConfigPath()));
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              ("No program could be started to open " + shown + ".").toStdString());
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(QFileInfo(AdvDelConfigPath()).lastModified(), written);
}
