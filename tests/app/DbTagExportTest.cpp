// The tag and structure exports for online systems on a real database: the structure text's
// lines, the custom OPC tags filled from the cells' tree paths (read back from the file), the
// save dialogs and what is opened, and the structure JSON of the tree's export; the structure
// export on the sample plant, which has no online unit.
#include "OnlineCommandsTestSupport.h"
#include "SamplePlantWindow.h"

#include "app/dbwindow/DbTagExport.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "model/cells/CellXml.h"
#include "support/RecordingShellLauncher.h"

#include <QFileDialog>
#include <QLineEdit>

#include <json/json.h>

using namespace onlinecmdtest;
using namespace treetest;

namespace {

// The text of a file written as UTF-16 with its byte-order mark.
QString ReadUnicodeText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xFE)
        return QStringLiteral("<no mark>");
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

class DbTagExportTest : public OnlineWindowTest {
protected:
    // Answers the save dialog with the file name (Cancel for an empty one), recording the name
    // it proposed.
    void SaveAs(const QString& name) {
        answerer = std::make_unique<onlinecmdtest::Answerer>(QMessageBox::Yes);
        answerer->onOther = [this, name](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            if (!files)
                return;
            proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
            if (name.isEmpty()) {
                files->reject();
                return;
            }
            files->setDirectory(plant.folder.path());
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            QMetaObject::invokeMethod(files, &QDialog::accept, Qt::QueuedConnection);
        };
    }
    std::unique_ptr<onlinecmdtest::Answerer> answerer;
    QString proposed;
};

TEST_F(DbTagExportTest, TheStructureLinesIndentPadAndNameTheTags) {
    std::map<int32_t, QString> standard{{plant.overall->GetId(), QStringLiteral("M1-value")}};
    std::map<int32_t, QString> custom{{plant.overall->GetId(), QStringLiteral("Tag1")},
                                      {plant.spec1H->GetId(), QStringLiteral("NotListed")}};
    QString text;
    WriteTreeStructureText(text, plant.pump, 2, standard, custom);
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("    Pump           "));
    EXPECT_EQ(lines.value(1), QStringLiteral("      1H             "));
    // No unit at the point: only the OPC names.
    EXPECT_EQ(lines.value(2), QStringLiteral("        Overall            OPC[M1-value]   CUSTOM_OPC[Tag1]"));
    // A custom name alone does not list the cell's tags.
    EXPECT_EQ(lines.value(3), QStringLiteral("        Spectrum       "));
    // With a unit: its name and address first.
    AddUnit(plant.db.get(), QStringLiteral("t516-a"), QStringLiteral("Line A"), 1, 1,
            QStringLiteral("10.0.0.7"));
    plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("t516-a"));
    text.clear();
    WriteTreeStructureText(text, plant.overall, 0, standard, custom);
    EXPECT_EQ(
        text,
        QStringLiteral("Overall            DEV[Line A]   IP[10.0.0.7]   OPC[M1-value]   CUSTOM_OPC[Tag1]\n"));
    // A name longer than 15 characters is not cut.
    plant.wave->SetName(QStringLiteral("A very long cell name"));
    text.clear();
    WriteTreeStructureText(text, plant.wave, 1, {}, {});
    EXPECT_EQ(text, QStringLiteral("  A very long cell name\n"));
}

TEST_F(DbTagExportTest, TheStructureExportWritesToTheTemporaryFolderWhenCancelled) {
    testsupport::RecordingShellLauncher shell;
    AddUnit(plant.db.get(), QStringLiteral("t516-a"), QStringLiteral("Line A"), 1, 1,
            QStringLiteral("10.0.0.7"));
    const QString temp = GetTempFolder() + QStringLiteral("/tree_struct_and_opc.txt");
    QFile::remove(temp);
    SaveAs(QString());
    child->RunCmdHandler(34427, 0);
    EXPECT_EQ(proposed, QStringLiteral("tree_struct_and_opc.txt"));
    const QString text = ReadUnicodeText(temp);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Plant          \r\n  North          \r\n    Pump           \r\n")))
        << text.left(80).toStdString();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_TRUE(shell.calls[0].arguments.join(' ').contains(temp));
    // A chosen file gets the same text.
    SaveAs(QStringLiteral("structure.txt"));
    child->RunCmdHandler(34427, 0);
    EXPECT_EQ(ReadUnicodeText(plant.folder.file(QStringLiteral("structure.txt"))), text);
    // Without any unit nothing is written.
    COnlineUnitList* list = plant.db->GetOnlineUnitManager();
    ASSERT_TRUE(list->MarkDeleted(QStringLiteral("t516-a")));
    ASSERT_TRUE(list->SaveAll());
    QFile::remove(temp);
    answerer->boxes.clear();
    child->RunCmdHandler(34427, 0);
    EXPECT_FALSE(QFile::exists(temp));
    ASSERT_EQ(answerer->boxes.size(), 1u);
    EXPECT_TRUE(answerer->boxes[0].text.contains(QStringLiteral("no online unit")))
        << answerer->boxes[0].text.toStdString();
}

// The sample plant as shipped has no online unit: the command writes nothing and says why,
// with no save dialog first.
class SamplePlantTagExportTest : public sampleplant::SamplePlantWindowTest {};

TEST_F(SamplePlantTagExportTest, TheStructureAndOpcNamesSayWhyNothingWasWritten) {
    testsupport::RecordingShellLauncher shell;
    const QString temp = GetTempFolder() + QStringLiteral("/tree_struct_and_opc.txt");
    QFile::remove(temp);
    modaltest::BoxAnswerer boxes;
    bool dialog = false;
    boxes.onOther = [&dialog](QWidget* modal) {
        dialog = true;
        if (auto* files = qobject_cast<QDialog*>(modal))
            files->reject();
    };
    ASSERT_TRUE(m_child->RunCmdHandler(34427, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(shell.calls.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.toStdString(),
              "The tree structure and OPC names were not written: the database has no online unit.");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Information);
}

TEST_F(DbTagExportTest, FillingTheCustomTagsStoresTreePathsAndListsThem) {
    testsupport::RecordingShellLauncher shell;
    AddUnit(plant.db.get(), QStringLiteral("t516-a"), QStringLiteral("Line A"), 1, 1,
            QStringLiteral("10.0.0.7"));
    // The point's unit is a T516; the wireless point's unit an OPC DA one, whose cells keep their tags.
    AddUnit(plant.db.get(), QStringLiteral("opc-b"), QStringLiteral("Opc"), 6);
    plant.p1H->SetOnlineInstrumentGuid(QStringLiteral("t516-a"));
    ASSERT_TRUE(plant.p1H->InsertIntoDb());
    plant.w1->SetOnlineInstrumentGuid(QStringLiteral("opc-b"));
    ASSERT_TRUE(plant.w1->InsertIntoDb());
    ExpandAll();
    ASSERT_TRUE(tree->SelectItem(plant.north));
    const QString expectedLine = QStringLiteral("%1_Plant\\North\\Pump\\1H\\Overall")
                                     .arg(plant.overall->GetId(), 3, 10, QLatin1Char('0'));
    QString first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SaveAs(QStringLiteral("tags.txt"));
        child->RunCmdHandler(34513, 0);
        const QString text = ReadUnicodeText(plant.folder.file(QStringLiteral("tags.txt")));
        EXPECT_EQ(text, QStringLiteral("Custom OPC tags for db ") + plant.db->GetName() +
                            QStringLiteral("\r\n\r\n") + expectedLine + QStringLiteral("\r\n"));
        if (round == 0)
            first = text;
        EXPECT_EQ(text, first);
    }
    EXPECT_EQ(proposed,
              QStringLiteral("custom_opc_") + MakeSafeFileName(plant.db->GetName()) + QStringLiteral(".txt"));
    // Read back from the file: the tag of the T516 cell, none for the others.
    {
        std::unique_ptr<DB_SQLite> again = TreePlant::Open(plant.path);
        ASSERT_NE(again, nullptr);
        CDataCell* overall = again->FindCell(plant.overall->GetId());
        CDataCell* env = again->FindCell(plant.env->GetId());
        ASSERT_TRUE(overall && overall->GetParams() && env && env->GetParams());
        EXPECT_EQ(overall->GetParams()->CustomOpcName, QStringLiteral("Plant\\North\\Pump\\1H\\Overall"));
        EXPECT_TRUE(env->GetParams()->CustomOpcName.isEmpty());
    }
    // Cancel: no file, but the tags are set all the same.
    ASSERT_TRUE(plant.overall->SetCustomOpcName(QString()));
    ASSERT_TRUE(plant.overall->InsertIntoDb());
    QFile::remove(plant.folder.file(QStringLiteral("tags.txt")));
    const size_t opened = shell.calls.size();
    SaveAs(QString());
    child->RunCmdHandler(34513, 0);
    EXPECT_FALSE(QFile::exists(plant.folder.file(QStringLiteral("tags.txt"))));
    EXPECT_EQ(shell.calls.size(), opened);
    EXPECT_EQ(plant.overall->GetParams()->CustomOpcName, QStringLiteral("Plant\\North\\Pump\\1H\\Overall"));
    // The proposed name is safe for a file.
    plant.db->SetName(QStringLiteral("a:b.c"));
    SaveAs(QString());
    child->RunCmdHandler(34513, 0);
    EXPECT_EQ(proposed, QStringLiteral("custom_opc_a_b_c.txt"));
    // A cell as the current row: nothing.
    ASSERT_TRUE(tree->SelectItem(plant.overall));
    proposed.clear();
    child->RunCmdHandler(34513, 0);
    EXPECT_TRUE(proposed.isEmpty());
}

TEST_F(DbTagExportTest, TheStructureJsonDescribesTheBranchWithoutRecords) {
    Json::Value json;
    ASSERT_TRUE(child->BuildTreeStructureJson(plant.pump, json));
    EXPECT_EQ(json["name"].asString(), "Pump");
    EXPECT_EQ(json["tree_item_type"].asString(), "machine");
    ASSERT_TRUE(json["children"].isArray());
    EXPECT_EQ(json["children"].size(), plant.pump->GetChildCount());
    EXPECT_EQ(json["children"][0]["name"].asString(), "1H");
    EXPECT_EQ(json["children"][0]["tree_item_type"].asString(), "measuring_point");
    EXPECT_FALSE(child->BuildTreeStructureJson(nullptr, json));
}

} // namespace
