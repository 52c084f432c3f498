// The periodic status export and where the tray program finds its data folder.
#include "TrayTestSupport.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "tray/ReportCtrl.h"
#include "tray/TrayUtils.h"

#include <json/reader.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace traytest;

namespace {

bool ParsesWhole(const QByteArray& bytes, Json::Value& root) {
    std::istringstream in(bytes.toStdString());
    return Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr) && root.isObject() &&
           root.isMember("created") && root["db_list"].isArray();
}

std::vector<KxRecord> Records(const std::vector<QByteArray>& documents) {
    std::vector<KxRecord> records;
    for (const QByteArray& document : documents) {
        KxRecord record{QStringLiteral("db"), 1, {}};
        EXPECT_TRUE(record.status.FromJson(QString::fromUtf8(document)));
        records.push_back(record);
    }
    return records;
}

struct FileStamp {
    ino_t inode = 0;
    struct timespec mtime {};
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
FileStamp Stamp(const QString& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.toUtf8().constData(), &st) == 0) {
        stamp.inode = st.st_ino;
        stamp.mtime = st.st_mtim;
    }
    return stamp;
}

} // namespace

TEST(StatusExportTest, WritesTheDocumentsAndLogs) {
    testsupport::TempFolder root;
    CTrayLog log;
    log.Open(root.path(), QStringLiteral("Vigilo"), 5, 300);
    const QString folder = root.file(QStringLiteral("out/deep"));
    ExportStatusFile(Records({Status("A", "waiting", "\"log_file\": \"C:\\\\x\\u00e9.log\"")}), folder,
                     QStringLiteral("Vigilo"), log);
    const QByteArray bytes = testsupport::ReadBytes(folder + QStringLiteral("/Vigilo.json"));
    Json::Value document;
    ASSERT_TRUE(ParsesWhole(bytes, document)) << bytes.toStdString();
    EXPECT_EQ(document["db_list"][0]["log_file"].asString(), "C:\\x\xc3\xa9.log");
    EXPECT_TRUE(bytes.contains("\\u00e9")) << "non-ASCII escaped";
    EXPECT_EQ(document.getMemberNames(), (std::vector<std::string>{"created", "db_list"}));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left";

    ExportStatusFile({}, folder, QStringLiteral("Empty"), log);
    ASSERT_TRUE(ParsesWhole(testsupport::ReadBytes(folder + QStringLiteral("/Empty.json")), document));
    EXPECT_EQ(document["db_list"].size(), 0u);

    // A folder that can't be made: START and no DONE; a file that can't be written: ERR, DONE.
    ASSERT_TRUE(testsupport::WriteBytes(root.file(QStringLiteral("plain")), "x"));
    ExportStatusFile({}, root.file(QStringLiteral("plain/sub")), QStringLiteral("Vigilo"), log);
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("locked/Vigilo.json/inner"))));
    ExportStatusFile({}, root.file(QStringLiteral("locked")), QStringLiteral("Vigilo"), log);
    ExportStatusFile({}, QString(), QStringLiteral("Vigilo"), log);
    QStringList messages;
    for (const QString& line :
         QString::fromLatin1(testsupport::ReadBytes(root.file(QStringLiteral("Vigilo.log"))))
             .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        messages.append(line.mid(line.indexOf(QStringLiteral(" - ")) + 3));
    const QString start = QStringLiteral("Export Data to File - START");
    const QString done = QStringLiteral("Export Data to File - DONE");
    EXPECT_EQ(messages, QStringList({start, done, start, done, start, start,
                                     QStringLiteral("Export Data to File - ERR writing ") +
                                         root.file(QStringLiteral("locked/Vigilo.json")),
                                     done}));
}

TEST(StatusExportTest, AReaderNeverSeesACutDocument) {
    testsupport::TempFolder root;
    CTrayLog log;
    std::vector<QByteArray> documents;
    for (int i = 0; i < 40; ++i)
        documents.push_back(Status("Big", "waiting", "\"pad\": \"" + QByteArray(4000, 'x') + "\""));
    const std::vector<KxRecord> records = Records(documents);
    const QString path = root.file(QStringLiteral("Vigilo.json"));
    ExportStatusFile(records, root.path(), QStringLiteral("Vigilo"), log);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, cut{0};
    std::thread reader([&] {
        while (!stop) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            Json::Value document;
            if (!ParsesWhole(file.readAll(), document) || document["db_list"].size() != 40)
                ++cut;
            ++reads;
        }
    });
    for (int i = 0; i < 60; ++i)
        ExportStatusFile(records, root.path(), QStringLiteral("Vigilo"), log);
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(cut.load(), 0);
}

TEST(StatusExportTest, TheWindowExportsAtTheInterval) {
    RunningService service(
        "[Alpha]\nMode=continue\n",
        {{QStringLiteral("Alpha"), Status("Alpha", "waiting", "\"log_file\": \"/a.log\"")}});
    ASSERT_TRUE(service.WaitForCollectors({QStringLiteral("Alpha")}));
    struct Case {
        QByteArray cfg;
        bool exported;
    };
    for (const Case& c : {Case{"[Vigilo]\nExpDmDat=1\nExpIntSec=60\n", true},
                          Case{"[Vigilo]\nExpDmDat=5\nExpIntSec=60\n", false},
                          Case{"[Vigilo]\nExpDmDat=1\nExpIntSec=0\n", false}}) {
        ScopedRecordingTrayIcon icons;
        TrayProgramFolder program(service.port());
        const QString data = program.UseDataFolder();
        program.WriteCfg(c.cfg);
        const QString file = data + QStringLiteral("/Temp/Vigilo.json");
        TestDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ASSERT_TRUE(WaitFor([&] { return dlg.GetDatabaseList()->GetRowCount() == 1; }, 10000))
            << c.cfg.toStdString();
        if (!c.exported) {
            ASSERT_TRUE(WaitFor(
                [&] { return dlg.GetStatusBar()->GetPaneText(1) == QStringLiteral("Loading.."); }, 5000));
            EXPECT_FALSE(QFileInfo::exists(file)) << c.cfg.toStdString();
            dlg.EndRun(platform::ui::IDOK);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(file); }, 5000));
        dlg.WaitForExport();
        Json::Value document;
        ASSERT_TRUE(ParsesWhole(testsupport::ReadBytes(file), document));
        EXPECT_EQ(document["db_list"][0]["log_file"].asString(), "/a.log");
        const FileStamp first = Stamp(file);
        // Two more refreshes within the minute leave the file as it is.
        for (int poll = 0; poll < 2; ++poll) {
            ASSERT_TRUE(WaitFor(
                [&] { return dlg.GetStatusBar()->GetPaneText(1) == QStringLiteral("Loading.."); }, 5000));
            ASSERT_TRUE(WaitFor([&] { return dlg.GetStatusBar()->GetPaneText(1).isEmpty(); }, 5000));
        }
        dlg.WaitForExport();
        EXPECT_TRUE(Stamp(file) == first);
        dlg.EndRun(platform::ui::IDOK);
    }
}

TEST(TrayDataFolderTest, ResolvedAsTheOtherProgramsDo) {
    TrayProgramFolder program(1);
    CVigiloDlg dlg;
    QString documents;
    ASSERT_TRUE(GetMyDocumentsFolder(documents));
    // Without paths.ini: documents/<title>, not created.
    EXPECT_EQ(dlg.GetTrayDataFolder(), documents + QStringLiteral("/Vigilo"));
    QString common;
    ASSERT_TRUE(GetCommonAppDataFolder(common));
    struct Case {
        QByteArray value;
        QString folder;
    };
    const Case cases[] = {
        {"{commonappdata}/Quelm", common + QStringLiteral("/Quelm")},
        {"./data", program.file(QStringLiteral("data"))},
        {".", program.path()},
        {".\\data\\sub", program.file(QStringLiteral("data/sub"))},
        {"", documents + QStringLiteral("/Vigilo")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteBytes(program.file(QStringLiteral("paths.ini")),
                                            "[Paths]\nData=" + c.value + "\n"));
        EXPECT_EQ(QDir::cleanPath(dlg.GetTrayDataFolder()), QDir::cleanPath(c.folder))
            << c.value.toStdString();
        if (!c.value.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.folder).isDir()) << "made when missing";
        }
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("{commonappdata}"))));
    }
}

TEST(TrayDataFolderTest, LanguageSettingAndTranslatedTitle) {
    TrayProgramFolder program(1);
    const QString data = program.UseDataFolder();
    CVigiloDlg dlg;
    struct Case {
        QByteArray cfg;
        const char* code; // null: not found
    };
    const Case cases[] = {
        {"[Vigilo]\nLanguage=\n[Language]\nParam=English;eng.lng\n", "eng"},
        {"[Language]\nParam=English;e.lng\n", nullptr},
        {"[Language]\nParam=English.eng;lng\n", nullptr},
        {"[Vigilo]\nLanguage=deu\n[Language]\nParam=English;eng.lng\n", "deu"},
    };
    for (const Case& c : cases) {
        program.WriteCfg(c.cfg);
        QString code = QStringLiteral("none");
        EXPECT_EQ(dlg.ReadLanguageSetting(code), c.code != nullptr) << c.cfg.toStdString();
        EXPECT_EQ(code, c.code ? QString::fromUtf8(c.code) : QStringLiteral("none"));
    }
    QFile::remove(data + QStringLiteral("/cfg.ini"));
    EXPECT_FALSE(dlg.SaveLanguageSetting(QStringLiteral("d")));
    EXPECT_TRUE(dlg.SaveLanguageSetting(QStringLiteral("deu")));
    QString code;
    EXPECT_TRUE(dlg.ReadLanguageSetting(code));
    EXPECT_EQ(code, QStringLiteral("deu"));

    // A translated title names the fallback folder and the start-up shortcut.
    testsupport::TempFolder xdg;
    testsupport::ScopedEnv configDirs("XDG_CONFIG_DIRS", xdg.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(xdg.file(QStringLiteral("autostart"))));
    ASSERT_TRUE(QDir().mkpath(program.file(QStringLiteral("lng"))));
    ASSERT_TRUE(
        testsupport::WriteBytes(program.file(QStringLiteral("lng/vg_deu.lng")),
                                "[INFO]\nFullName=Deutsch\nShortName=deu\n[MAIN]\nVigilo=Waechter\n"));
    ASSERT_TRUE(dlg.GetTexts().SelectLanguage(program.path(), QStringLiteral("deu")));
    QString documents;
    GetMyDocumentsFolder(documents);
    EXPECT_EQ(dlg.GetFallbackFolder(), documents + QStringLiteral("/Waechter"));
    EXPECT_EQ(dlg.GetStartupShortcutPath(), xdg.file(QStringLiteral("autostart/Waechter.desktop")));
}
