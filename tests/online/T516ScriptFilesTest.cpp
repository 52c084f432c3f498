// The files that go with a T516 measurement script: the exported script and its JSON documents,
// the upload to the simulated unit, the OPC tag names, the unit log and the report text.
#include "online/UnitSupport.h"

#include "core/ProgramFolders.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "online/t516/T516Report.h"
#include "online/t516/T516Script.h"
#include "online/t516/T516ScriptFiles.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace unittest;

namespace {

// Ties the measuring point to its unit. SetUp does not put it into the DefinitionFields, so their
// default has to agree with it for FindOnlineUnit() to succeed.
const QString kT516ScriptFilesGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");

// Takes two bytes per character in the machine's own byte order and drops an odd last byte. A
// byte-order mark would stay in the text as a character and make the comparisons fail.
QString Utf16(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference ask QFile::exists().
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A unit registered in the file, so that its cells' OPC names count.
class T516Files : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // The types have to be known before the file is reopened below, where the stored
        // definition is expected to come back as a CT516_Unit.
        RegisterOnlineUnitTypes();
        m_File.point->SetOnlineInstrumentGuid(kT516ScriptFilesGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
        m_Static = AddCell(m_File, 1, QStringLiteral("Velocity"));
        m_Static->SetEnableInOnline(1);
        ASSERT_TRUE(m_Static->InsertIntoDb());
        m_Second = AddCell(m_File, 1, QStringLiteral("Temp"));
        m_Second->SetEnableInOnline(1);
        ASSERT_TRUE(m_Second->InsertIntoDb());
        // The ids outlive the database object, which is dropped below; the cell pointers are
        // fetched again with them after the reopening.
        const int32_t a = m_Static->GetId();
        const int32_t b = m_Second->GetId();
        DefinitionFields f;
        f.netId = sim.Address();
        QString definition = Definition(f);
        // The definition goes into an SQL text literal, where a single quote has to be doubled:
        // it's becomes it''s.
        definition.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The row is inserted from outside the database object, so that object is closed first and
        // the new row is read by Reopen().
        ASSERT_TRUE(m_File.db->CloseDatabase());
        m_File.db.reset();
        m_File.Tool(QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(definition));
        Reopen(m_File);
        m_Static = m_File.db->FindCell(a);
        m_Second = m_File.db->FindCell(b);
        // The cast gives null both for an unknown unit and for one of another type, and the ASSERT
        // stops the test in either case. The pointer is not owned by the fixture.
        m_Unit = dynamic_cast<CT516_Unit*>(m_File.db->FindOnlineUnit(kT516ScriptFilesGuid));
        ASSERT_NE(m_Unit, nullptr);
    }
    // Replaces the limits the cell had. An empty list still sets a pack, but one without limits,
    // and the tests use that to make the measurement count as unlimited.
    void AddThresholdPack(CDataCell* cell, std::vector<double> levels) {
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->type = LIMIT_PACK_THRESHOLD;
        pack->unit = k220::UnitMmPerS;
        for (double v : levels)
            pack->limits.Add(new SDS_DOUBLE(v));
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
    }
    CDataCell* m_Static = nullptr;
    CDataCell* m_Second = nullptr;
    CT516_Unit* m_Unit = nullptr;
};

TEST_F(T516Files, ExportWritesScriptAndDocumentsBesideIt) {
    // Of the limits 2.8 and about 2.367 only 2.8 reaches the document, written with 17 digits as
    // 2.7999999999999998. The cell "Temp" has no limit and no custom name, so it appears in
    // neither document.
    AddThresholdPack(m_Static, {2.8, 7.1 / 3.0});
    ASSERT_TRUE(m_Static->SetCustomOpcName(QStringLiteral("Vel\u00e9")));
    const QString folder = m_Dir.path() + QStringLiteral("/cfg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/line1.t500");
    ASSERT_TRUE(m_Unit->ExportScript(path));

    QByteArray script;
    std::vector<UnitReportMessage> report;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    ASSERT_TRUE(m_Unit->BuildMeasurementScript(script, report, limits, names));
    // The file is compared with a second build, so two builds of an unchanged unit have to give
    // the same bytes.
    EXPECT_EQ(ReadFile(path), script);
    const QByteArray lim = ReadFile(folder + QStringLiteral("/line1_lim.json"));
    EXPECT_EQ(Utf16(lim),
              QStringLiteral("[\n\t{\n\t\t\"LIM\" : 2.7999999999999998,\n\t\t\"LINE\" : \"Velocity\",\n"
                             "\t\t\"UNIT\" : \"mm/s\"\n\t}\n]"));
    const QByteArray opc = ReadFile(folder + QStringLiteral("/line1_opcnames.json"));
    EXPECT_EQ(Utf16(opc),
              QStringLiteral("[\n\t{\n\t\t\"NEW\" : \"Vel\\u00e9\",\n\t\t\"ORIG\" : \"Velocity\"\n\t}\n]"));
    // Plain ASCII widened: every second byte 0, no byte-order mark.
    ASSERT_GT(lim.size(), 2);
    EXPECT_EQ(lim[0], '[');
    EXPECT_EQ(lim[1], '\0');

    // Without limited measurements an older limits file stays as it was.
    AddThresholdPack(m_Static, {});
    // The script is removed so that its return proves the second export ran; otherwise the
    // untouched limits file could simply mean that nothing had been done.
    QFile::remove(path);
    ASSERT_TRUE(m_Unit->ExportScript(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/line1_lim.json")), lim);
}

TEST_F(T516Files, LocalNamesBesideTheScript) {
    // The folder and base name are kept, and the extension gives way to the suffix.
    EXPECT_EQ(LimitsPathBeside(QStringLiteral("/data/cfg/line1.t500")),
              QStringLiteral("/data/cfg/line1_lim.json"));
    EXPECT_EQ(OpcNamesPathBeside(QStringLiteral("/data/cfg/line1.t500")),
              QStringLiteral("/data/cfg/line1_opcnames.json"));
}

TEST_F(T516Files, SendConfigurationLeavesOnlyCurrentDocumentsOnTheUnit) {
    const QString limPath = QString::fromLatin1(kT516LimitsPath);
    const QString opcPath = QString::fromLatin1(kT516OpcNamesPath);
    struct Step {
        bool limits;
        bool opc;
    };
    // The order lets each document be present, vanish and stay away, with the limits coming back
    // at the end. Unlike the local export, an upload has to remove a document that no longer
    // applies, or the unit would keep old limits or names.
    const std::vector<Step> steps{{true, true}, {false, true}, {false, false}, {true, false}};
    int starts = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(step.limits).arg(step.opc).toStdString());
        AddThresholdPack(m_Static, step.limits ? std::vector<double>{4.5} : std::vector<double>{});
        // An empty text takes the custom name away again.
        ASSERT_TRUE(m_Static->SetCustomOpcName(step.opc ? QStringLiteral("V1") : QString()));
        ASSERT_TRUE(m_Unit->SendConfiguration());
        QByteArray script;
        std::vector<UnitReportMessage> report;
        std::vector<T516LimitRecord> limits;
        std::vector<T516OpcNameRecord> names;
        ASSERT_TRUE(m_Unit->BuildMeasurementScript(script, report, limits, names));
        EXPECT_EQ(sim.With([](auto& s) { return s.setup; }), script);
        EXPECT_FALSE(m_Unit->AreNamesRead());
        // Counts 1 to 4 over the steps: each upload starts the engine exactly once, whichever
        // documents go with it.
        EXPECT_EQ(sim.With([](auto& s) { return s.engineStarts; }), ++starts);
        const auto lim = sim.GetFile(limPath);
        const auto opc = sim.GetFile(opcPath);
        EXPECT_EQ(lim.has_value(), step.limits);
        EXPECT_EQ(opc.has_value(), step.opc);
        // The EXPECT above does not end the test, so the value is only read when the file is
        // there.
        if (lim) {
            EXPECT_EQ(Utf16(*lim), BuildLimitsJson(limits));
        }
        if (opc) {
            EXPECT_EQ(Utf16(*opc), BuildOpcNamesJson(names));
        }
    }
}

TEST_F(T516Files, OpcTagNamesKeepTheFirstEntryPerCell) {
    ASSERT_TRUE(m_Static->SetCustomOpcName(QStringLiteral("V1")));
    // The entries already in the maps (an earlier unit's) stay.
    std::map<int32_t, QString> defaults{{m_Second->GetId(), QStringLiteral("kept too")}};
    std::map<int32_t, QString> newNames{{m_Second->GetId(), QStringLiteral("kept")}};
    m_Unit->CollectOpcTagNames(defaults, newNames);
    EXPECT_EQ(newNames, (std::map<int32_t, QString>{{m_Static->GetId(), QStringLiteral("V1")},
                                                    {m_Second->GetId(), QStringLiteral("kept")}}));
    EXPECT_EQ(defaults, (std::map<int32_t, QString>{{m_Static->GetId(), QStringLiteral("Velocity-value")},
                                                    {m_Second->GetId(), QStringLiteral("kept too")}}));
}

TEST_F(T516Files, ReportTextByLevelAndCell) {
    EXPECT_EQ(FormatReportText({}), QStringLiteral("No Report Messages..."));
    const std::vector<TransferMessage> plain{
        {0, QStringLiteral("a"), nullptr},
        {1, QStringLiteral("b"), nullptr},
        {2, QStringLiteral("c"), nullptr},
        {5, QStringLiteral("d"), nullptr},
    };
    // Levels 0, 1 and 2 have names, others are shown by number. The line break stands between
    // messages, with none after the last.
    EXPECT_EQ(FormatReportText(plain), QStringLiteral("OK - a\r\nWARN - b\r\nERR - c\r\nLVL:5 - d"));
    EXPECT_EQ(FormatReportText({{1, QStringLiteral("x"), m_Static}}),
              QStringLiteral("WARN - x - Pump\\P1\\Velocity"));
    // The unit's own text comes from a build when it has none yet.
    const QString text = m_Unit->GetReportText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("OK - Unit A MPX not enabled\r\n"))) << text.toStdString();
    // The message itself ends in a space, and the separator before the cell's path adds another,
    // hence the two spaces after "OK".
    EXPECT_TRUE(text.endsWith(QStringLiteral("OK - Unit A - Measurement Temp OK  - Pump\\P1\\Temp")))
        << text.toStdString();
}

// "LogTrexo_MaxSizeMB" is read once a run, so the log is written in a process of its own.
TEST_F(T516Files, UnitLogRotatesAtItsLimitAndStaysInTheLogFolder) {
    // In this style the child process runs the test again from its start instead of going on from
    // a fork, which matters when other threads exist. The setup and the lines before EXPECT_EXIT
    // are therefore carried out in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    ASSERT_TRUE(platform::WritePrivateProfileString(
        QStringLiteral("KX"), QStringLiteral("LogTrexo_MaxSizeMB"), QStringLiteral("1"), GetCfgIniPath()));
    const QString logFolder = QFileInfo(GetLogFolder()).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(logFolder));
    const QString path = m_Unit->GetUnitLogPath();
    const QString backup = path + QLatin1Char('_');
    EXPECT_EQ(QFileInfo(path).absolutePath(), logFolder);
    {
        // A backup that already exists must be replaced by the rotation and not block it; the
        // exact size checked later leaves no room for this old text.
        QFile old(backup);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older backup\n");
    }
    // The first text has 13 bytes and 1023 lines of 1024 follow, 1047565 in all and still below
    // 1048576. One more line makes 1048589, and the whole file moves to the backup, so the limit
    // is applied after a write. Each check shifts one bit into the exit code: if only the third of
    // the five fails, the code is 4. _Exit() ends the child without running destructors.
    EXPECT_EXIT(
        {
            int failed = 0;
            auto check = [&](bool ok) { failed = failed * 2 + (ok ? 0 : 1); };
            const QByteArray line = QByteArray(1023, 'x') + '\n';
            m_Unit->WriteUnitLog("first\nsecond\n");
            check(ReadFile(path) == QByteArray("first\nsecond\n"));
            for (int i = 0; i < 1023; ++i)
                m_Unit->WriteUnitLog(line);
            check(QFile::exists(path)); // 1011 bytes short of 1 MiB
            m_Unit->WriteUnitLog(line);
            check(!QFile::exists(path));
            check(QFileInfo(backup).size() == 13 + 1024 * 1024);
            m_Unit->WriteUnitLog("again\n");
            check(ReadFile(path) == QByteArray("again\n"));
            std::_Exit(failed);
        },
        testing::ExitedWithCode(0), "");

    // A name with a path in it writes inside the log folder.
    DefinitionFields f;
    f.name = QStringLiteral("../x");
    f.netId = sim.Address();
    auto evil = std::make_unique<CT516_Unit>(Definition(f), Db());
    const QString evilPath = evil->GetUnitLogPath();
    // The "../" of the name must not lead out of the folder, so the path's directory is compared
    // and not just its beginning.
    EXPECT_EQ(QFileInfo(evilPath).absolutePath(), logFolder);
    evil->WriteUnitLog("line\n");
    // Reading the line back shows that the path is also one that can be written, as a failed open
    // would give an empty result.
    EXPECT_EQ(ReadFile(evilPath), QByteArray("line\n"));
}

} // namespace
