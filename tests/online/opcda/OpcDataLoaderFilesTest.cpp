// The DataLoader project written for the DAZ units of a database and read back, on real files
// in the program's temporary folder, with the units listing the items of simulated servers.
#include "online/opcda/OpcTreeSupport.h"

#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/OpcDataLoader.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "support/RecordingShellLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace opctreetest;

namespace {

// A file that can't be opened gives a marker text, not an empty array, so the checks for an empty
// proj.ldi also prove that the file exists. It is opened without text translation, so the carriage
// returns stay in the bytes compared.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every line gets its line end, the last one too: {"[OPC1]", "A"} becomes "[OPC1]\r\nA\r\n", and
// an empty list still gives one line end. Latin-1 turns an umlaut into a single byte, so a project
// file written as UTF-8 would not compare equal.
QByteArray CrLfLines(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

class OpcDataLoaderFilesTest : public OpcUnitsFileTest {
protected:
    // A plain join of the temporary folder and the database's present name. It matches the real
    // project folder only while that name has no path parts; the test that renames the database
    // asks GetDataLoaderProjectFolder instead.
    QString Folder() const { return GetTempFolder() + QLatin1Char('/') + m_Db->GetName(); }
    // Holds the program starts for the tests to inspect. GoogleTest builds a new fixture object
    // for each test, so the counts checked below start from zero every time.
    testsupport::RecordingShellLauncher m_Launcher;
};

TEST_F(OpcDataLoaderFilesTest, TheDazUnitsGiveTheProjectAndTheItemListsOfTheirServers) {
    SimulatedOpcDaServer a, b, c;
    a.RegisterAs(QStringLiteral("DA.A"), QStringLiteral("host-a"));
    // Set out of alphabetical order on purpose: the list file has to name Pump.DE.X before
    // Pump.Speed. One value is a number and the other an array, and both must be listed.
    a.SetItem(QStringLiteral("Pump.Speed"), OpcVariant::Real(VT_R8, 25));
    a.SetItem(QStringLiteral("Pump.DE.X"), OpcVariant::Array(VT_R4, {1, 2}));
    // The umlaut in the instance name, and the one in the item name below, check the narrow
    // encoding in proj.dmi and proj.lst.
    b.RegisterAs(QString::fromUtf16(u"DA.\u00c4"), QStringLiteral("host-b"));
    b.SetItem(QString::fromUtf16(u"Fan.T\u00e4"), OpcVariant::Real(VT_R4, 40));
    c.RegisterAs(QStringLiteral("DA.C"), QStringLiteral("localhost"));
    c.SetItem(QStringLiteral("Z.Last"), OpcVariant::Int(VT_I4, 1));
    c.SetItem(QStringLiteral("A.First"), OpcVariant::Int(VT_I4, 2));
    // The last argument decides the Type key of the unit's section: 0 is written as DAZ6000 and 1
    // as GENERAL.
    AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    // Shares computer and instance with DAZ A but has unit type 6, while the project is written
    // for type 5. It must get no section and use up no number, so DAZ B, the third unit added,
    // becomes [OPC2].
    AddUnit(6, QStringLiteral("Generic"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    AddUnit(5, QStringLiteral("DAZ B"), QStringLiteral("host-b"), QString::fromUtf16(u"DA.\u00c4"), 1);
    AddUnit(5, QStringLiteral("DAZ C"), QStringLiteral("localhost"), QStringLiteral("DA.C"), 0);
    QString message;
    ASSERT_TRUE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    EXPECT_EQ(message.toStdString(), "");

    const QString folder = Folder();
    // The whole file is compared byte for byte, which fixes the order of sections and keys as well
    // as their values. A new key or a changed order in the writer has to be followed here.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/proj.dmi")),
              CrLfLines({"[Global]",
                         "PrjName=tmp",
                         "PrjPath=" + folder,
                         "[OPC]",
                         "MeasurementList=" + folder + "/proj.lst",
                         "[DataLoader]",
                         "PrjName=tmp",
                         "IniFile=" + folder + "/proj.ldi",
                         "[OPC1]",
                         "ComputerName=host-a",
                         "Instance=DA.A",
                         "Type=DAZ6000",
                         "[OPC2]",
                         "ComputerName=host-b",
                         QString::fromUtf16(u"Instance=DA.\u00c4"),
                         "Type=GENERAL",
                         "[OPC3]",
                         "ComputerName=localhost",
                         "Instance=DA.C",
                         "Type=DAZ6000"}));
    // The section names repeat those of proj.dmi, which is what ties each item list to its server.
    // Inside a section the items are sorted: Z.Last was set before A.First but comes after it.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/proj.lst")),
              CrLfLines({"[OPC1]", "Pump.DE.X", "Pump.Speed", "[OPC2]", QString::fromUtf16(u"Fan.T\u00e4"),
                         "[OPC3]", "A.First", "Z.Last"}));
    // The measurement file is created, yet without content.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/proj.ldi")), QByteArray());
    // A successful write opens the project folder once, with the absolute path as the only
    // argument.
    ASSERT_EQ(m_Launcher.calls.size(), 1u);
    EXPECT_EQ(m_Launcher.calls[0].program.toStdString(), "xdg-open");
    EXPECT_EQ(m_Launcher.calls[0].arguments, QStringList{QFileInfo(folder).absoluteFilePath()});
    // Listing the items needs the servers, but the writer must not leave a unit connected once it
    // is done.
    for (IOnlineUnit* unit : Units().GetUnitsOfType(5))
        EXPECT_FALSE(unit->IsConnected()) << unit->GetName().toStdString();

    // Read back, every section finds the unit it was written for.
    DataLoaderProjectInfo info;
    ASSERT_TRUE(ReadDataLoaderProject(folder + QStringLiteral("/proj.dmi"), Units(), info, message));
    EXPECT_EQ(info.MeasurementFile, folder + QStringLiteral("/proj.ldi"));
    // An assertion rather than an expectation, because the loop below indexes three entries and
    // would read past the end of a shorter list.
    ASSERT_EQ(info.Servers.size(), 3u);
    const char* names[] = {"DAZ A", "DAZ B", "DAZ C"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(info.Servers[i].UnitName.toStdString(), names[i]);

    // Written anew: what an earlier project held is gone, and the editor's file is empty again.
    ASSERT_TRUE(WriteNarrowTextFile(folder + QStringLiteral("/proj.ldi"), "STAT:Old\r\nA.B\r\n"));
    // With the item gone from the server, the second write shows that the list is read from the
    // server again and replaces the old file: [OPC3] ends with A.First alone.
    c.RemoveItem(QStringLiteral("Z.Last"));
    ASSERT_TRUE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    EXPECT_TRUE(FileBytes(folder + QStringLiteral("/proj.lst")).endsWith("[OPC3]\r\nA.First\r\n"));
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/proj.ldi")), QByteArray());
}

// One unit that fails does not fail the project: the writer returns true and reports the trouble
// in the message. The unit keeps its empty section, so the units after it keep the same number in
// both files; here DAZ A is [OPC2] in proj.lst and in proj.dmi.
TEST_F(OpcDataLoaderFilesTest, AUnitWhoseItemsCannotBeListedKeepsItsSectionWithoutItems) {
    SimulatedOpcDaServer a;
    a.RegisterAs(QStringLiteral("DA.A"), QStringLiteral("host-a"));
    a.SetItem(QStringLiteral("Pump.Speed"), OpcVariant::Real(VT_R8, 25));
    AddUnit(5, QStringLiteral("DAZ X"), QStringLiteral("host-x"), QStringLiteral("Not.There"), 0);
    AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    QString message;
    ASSERT_TRUE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    // The error text is read through the concrete unit class, hence the cast. The null check has
    // to stop the test, since the next line dereferences the result.
    auto* failed = dynamic_cast<COpcDA_Unit*>(Units().FindUnitByName(QStringLiteral("DAZ X")));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetLastErrorText(), UnreachableOpcDaServerText(QStringLiteral("Not.There")));
    // The message names the section, the computer and the instance, then adds the unit's own error
    // text after a line break. DAZ A adds nothing to it.
    EXPECT_EQ(message.toStdString(),
              ("Can't read measurements from OPC1 host-x - Not.There\r\nError:" + failed->GetLastErrorText())
                  .toStdString());
    EXPECT_EQ(FileBytes(Folder() + QStringLiteral("/proj.lst")),
              CrLfLines({"[OPC1]", "[OPC2]", "Pump.Speed"}));
    EXPECT_TRUE(
        FileBytes(Folder() + QStringLiteral("/proj.dmi"))
            .endsWith(CrLfLines({"[OPC1]", "ComputerName=host-x", "Instance=Not.There", "Type=DAZ6000",
                                 "[OPC2]", "ComputerName=host-a", "Instance=DA.A", "Type=DAZ6000"})));
    // The folder is opened even though one unit could not be listed.
    EXPECT_EQ(m_Launcher.calls.size(), 1u);
}

TEST_F(OpcDataLoaderFilesTest, WithoutDazUnitsNothingIsWritten) {
    AddUnit(6, QStringLiteral("Generic"), QStringLiteral("host-a"), QStringLiteral("Sim.1"), 0);
    // Removed beforehand, so that a folder found after the call could only have been made by the
    // writer.
    ASSERT_TRUE(QDir(Folder()).removeRecursively());
    QString message;
    EXPECT_FALSE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    EXPECT_EQ(message.toStdString(), "No OPCDA Units defined !!");
    EXPECT_FALSE(QFileInfo::exists(Folder()));
    EXPECT_TRUE(m_Launcher.calls.empty());
}

TEST_F(OpcDataLoaderFilesTest, AProjectWhoseFilesCannotBeMadeStopsWithItsMessage) {
    // No simulated server is registered here. The messages are compared in full, so they must
    // speak of the folder or the files alone, with no text about unlisted items mixed in.
    AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("Not.Registered"), 0);
    // The temporary folder is a file, so the project folder can't be made in it.
    ASSERT_TRUE(QDir(GetTempFolder()).removeRecursively());
    ASSERT_TRUE(WriteNarrowTextFile(GetTempFolder(), "a file where the folder belongs"));
    QString message;
    EXPECT_FALSE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    EXPECT_EQ(message.toStdString(), "Can't create directory " + Folder().toStdString() + " !!");

    // A folder where a project file belongs.
    ASSERT_TRUE(QFile::remove(GetTempFolder()));
    // Creates the temporary folder and the project folder again and puts a directory at the path
    // of proj.ldi, so the folder step succeeds and opening that file for writing fails. The
    // message variable still holds the earlier text, which the exact comparison shows to be
    // replaced.
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/proj.ldi")));
    EXPECT_FALSE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
    EXPECT_EQ(message.toStdString(), "Can't create proj files!!");
    EXPECT_TRUE(m_Launcher.calls.empty());
}

TEST_F(OpcDataLoaderFilesTest, ADatabaseNameWithPathPartsKeepsTheProjectInsideTheTemporaryFolder) {
    AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("Not.Registered"), 0);
    // Where a plain join would lead for the name "../x": a sibling of the temporary folder.
    const QString outside = GetTempFolder() + QStringLiteral("/../x");
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        m_Db->SetName(name);
        const QString folder = GetDataLoaderProjectFolder(m_Db.get());
        // The parent of the project folder must be the temporary folder itself, so the name may
        // add exactly one level and may not climb out.
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(GetTempFolder()).absoluteFilePath());
        QString message;
        // The server is not registered, but that only adds to the message, so the write still has
        // to succeed.
        ASSERT_TRUE(WriteDataLoaderProject(m_Db.get(), Units(), 5, message));
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/proj.dmi")).isFile());
        EXPECT_FALSE(QFileInfo::exists(outside));
        // Where the name ".." would put the project file if it were joined unchanged.
        EXPECT_FALSE(QFileInfo::exists(GetTempFolder() + QStringLiteral("/../proj.dmi")));
    }
    // The loop leaves the database named "..", and the folder for it is "__", two underscores for
    // two dots.
    EXPECT_EQ(GetDataLoaderProjectFolder(m_Db.get()), GetTempFolder() + QStringLiteral("/__"));
}

TEST_F(OpcDataLoaderFilesTest, MissingSectionsFailTheReadingWithTheirMessages) {
    const QString path = m_Dir.file(QStringLiteral("proj.dmi"));
    struct Case {
        QStringList lines;
        QString message;
    };
    // The first case shows that the section name is matched with its capitals, as [dataloader] is
    // not found. The second has the section without the key. In the third the key is there, but
    // its one-character value "x" is reported like a missing key.
    const Case cases[] = {
        {{"[Global]", "PrjName=tmp", "[dataloader]", "IniFile=c:/x.ldi"},
         "DataLoader section in " + path + " was not found!"},
        {{"[DataLoader]", "PrjName=tmp"}, "IniFile in DataLoader section in " + path + " was not found!"},
        {{"[DataLoader]", "IniFile=x"}, "IniFile in DataLoader section in " + path + " was not found!"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteEditorFile(path, c.lines));
        DataLoaderProjectInfo info;
        QString message;
        EXPECT_FALSE(ReadDataLoaderProject(path, Units(), info, message));
        EXPECT_EQ(message.toStdString(), c.message.toStdString());
        EXPECT_TRUE(info.Servers.empty());
    }
}

TEST_F(OpcDataLoaderFilesTest, ReadingTakesSectionsOneToNineAndMatchesUnitsByNetIdInstanceAndType) {
    // AddUnit returns the identifier that the reader later reports as UnitGuid, so it is kept for
    // the units that should be found.
    const QString dazA =
        AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("DA.1"), 0);
    const QString dazB =
        AddUnit(5, QStringLiteral("DAZ B"), QStringLiteral("host-b"), QStringLiteral("DA.2"), 1);
    // Equal to DAZ A in all three compared values. The first unit added has to win, so this one's
    // identifier is not kept and must not turn up.
    AddUnit(5, QStringLiteral("DAZ A twin"), QStringLiteral("host-a"), QStringLiteral("DA.1"), 0);
    AddUnit(6, QStringLiteral("Generic"), QStringLiteral("host-g"), QStringLiteral("DA.G"), 0);
    const QString path = m_Dir.file(QStringLiteral("proj.dmi"));
    // [OPC0] would match DAZ A if it were read. The count of nine servers further down shows that
    // it is skipped, just like [OPC10].
    QStringList lines = {"[DataLoader]",        "IniFile=/data/proj.ldi", "[OPC0]",
                         "ComputerName=host-a", "Instance=DA.1",          "Type=DAZ6000"};
    struct Section {
        const char* computer;
        const char* instance;
        const char* type; // null: no Type key
    };
    const Section sections[10] = {
        {"host-a", "DA.1", "DAZ6000"}, // 1: DAZ A, the first of the two
        {"host-b", "DA.2", "GENERAL"}, // 2: DAZ B, Type 1
        {"host-b", "DA.2", "DAZ6000"}, // 3: DAZ B has Type 1: none
        {"HOST-A", "DA.1", "DAZ6000"}, // 4: NetId compared exactly: none
        {"host-a", "da.1", "DAZ6000"}, // 5: Instance compared exactly: none
        {"host-b", "DA.2", nullptr},   // 6: no Type is general: DAZ B
        {"host-g", "DA.G", "GENERAL"}, // 7: a generic unit is no DAZ unit: none
        {"host-a", "DA.1", "daz6000"}, // 8: general, DAZ A has Type 0: none
        {"host-b", "DA.2", "x"},       // 9: DAZ B
        {"host-a", "DA.1", "DAZ6000"}, // 10: never read
    };
    // The sections are written from 10 down to 1, while the results are expected from 1 to 9. A
    // reader that went by position in the file instead of by section number would fail.
    for (int n = 10; n >= 1; --n) {
        const Section& s = sections[n - 1];
        lines << QStringLiteral("[OPC%1]").arg(n) << QStringLiteral("ComputerName=") + s.computer
              << QStringLiteral("Instance=") + s.instance;
        if (s.type)
            lines << QStringLiteral("Type=") + s.type;
    }
    ASSERT_TRUE(WriteEditorFile(path, lines));
    DataLoaderProjectInfo info;
    QString message;
    ASSERT_TRUE(ReadDataLoaderProject(path, Units(), info, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(info.MeasurementFile.toStdString(), "/data/proj.ldi");
    ASSERT_EQ(info.Servers.size(), 9u);
    // An empty text stands for a section without a unit. Such a section still takes its place in
    // the list, with its computer and instance filled in.
    const QString matches[9] = {dazA, dazB, {}, {}, {}, dazB, {}, {}, dazB};
    // Only the exact text DAZ6000 gives 0. A missing key (6), small letters (8) and an unknown
    // text (9) all count as general, so section 8 looks for a unit of Type 1 and misses DAZ A.
    const int general[9] = {0, 1, 0, 0, 0, 1, 1, 1, 1};
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const DataLoaderServer& server = info.Servers[size_t(n - 1)];
        EXPECT_EQ(server.Section.toStdString(), QStringLiteral("[OPC%1]").arg(n).toStdString());
        EXPECT_EQ(server.ComputerName.toStdString(), std::string(sections[n - 1].computer));
        EXPECT_EQ(server.Instance.toStdString(), std::string(sections[n - 1].instance));
        EXPECT_EQ(server.IsGeneral, general[n - 1]);
        EXPECT_EQ(server.UnitGuid.toStdString(), matches[n - 1].toStdString());
        // The expected name is looked up by identifier, so a match must deliver the identifier and
        // name of the same unit; without a match both stay empty.
        const IOnlineUnit* unit = matches[n - 1].isEmpty() ? nullptr : Units().FindUnit(matches[n - 1]);
        EXPECT_EQ(server.UnitName.toStdString(), unit ? unit->GetName().toStdString() : std::string());
    }
}

} // namespace
