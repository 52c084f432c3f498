#pragma once

// What the report tests share: a copy of the sample plant in the test's own folder (a test adds
// what it needs through the data layer), the plant's last reading day as today, the English
// regional settings, the report parser, and the graph pane that report pages are made on.
#include "core/LocaleTestSupport.h"
#include "database/IDbError.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/base/GraphWnd.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>

#include <initializer_list>
#include <memory>

namespace reports_test {

inline const QString kPlant = QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat");

// 2026-11-30 14:05:07.042, a Monday, unless a test sets another.
inline SYSTEMTIME& TestNow() {
    static SYSTEMTIME now{2026, 11, 1, 30, 14, 5, 7, 42};
    return now;
}
inline void ReadTestNow(SYSTEMTIME& st) {
    st = TestNow();
}

class QuietSink : public IDbError {
public:
    void OutputText(const QString& text) override { (void)text; }
};

// The clock and the regional settings of every report test.
class ReportClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's settings as a fresh installation has them (the display units).
        static const bool loaded = g_UserGlobalSettings.Load();
        ASSERT_TRUE(loaded);
        TestNow() = SYSTEMTIME{2026, 11, 1, 30, 14, 5, 7, 42};
        platform::SetLocalTimeSource(&ReadTestNow);
        m_savedReportPrec = g_UserGlobalSettings.ReportPrec;
        m_savedValPrec = g_UserGlobalSettings.ValPrec;
        m_savedFrequency = g_UserGlobalSettings.Frequency;
        g_UserGlobalSettings.ReportPrec = 0;
        g_UserGlobalSettings.ValPrec = 3;
    }
    void TearDown() override {
        platform::SetLocalTimeSource(nullptr);
        g_UserGlobalSettings.ReportPrec = m_savedReportPrec;
        g_UserGlobalSettings.ValPrec = m_savedValPrec;
        g_UserGlobalSettings.Frequency = m_savedFrequency;
    }

    ScopedRegionalSettings m_english{EnglishSettings()};
    int32_t m_savedReportPrec = 0;
    int32_t m_savedValPrec = 3;
    k220::PhysicalUnit m_savedFrequency{};
};

// A fresh copy of the sample plant, open.
class PlantTest : public ReportClockTest {
protected:
    void SetUp() override {
        ReportClockTest::SetUp();
        m_file = m_folder.file(QStringLiteral("plant.vxb"));
        ASSERT_TRUE(QFile::copy(kPlant, m_file)) << kPlant.toStdString();
        m_db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_sink);
        int code = 1;
        ASSERT_TRUE(m_db->SetDatabaseFile(m_file));
        ASSERT_TRUE(m_db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void TearDown() override {
        if (m_db)
            m_db->CloseDatabase();
        m_db.reset();
        ReportClockTest::TearDown();
    }

    // Closes the copy, changes it with the sqlite3 tool and opens it again.
    void ReopenAfter(const QString& sql) {
        m_db->CloseDatabase();
        m_db.reset();
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {m_file, sql});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        m_db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_sink);
        int code = 1;
        ASSERT_TRUE(m_db->SetDatabaseFile(m_file));
        ASSERT_TRUE(m_db->OpenAndCheck(&code, nullptr, nullptr));
    }
    // Moves the item under another parent, in memory.
    static void MoveUnder(I_DB_TreeItem* item, I_DB_TreeItem* parent) {
        ASSERT_TRUE(item->GetParent()->RemoveChild(item));
        parent->InsertChildSorted(item);
    }

    CBranch* Root() const { return dynamic_cast<CBranch*>(m_db->GetTreeRoot()); }
    // An item by its names below the root.
    I_DB_TreeItem* Item(std::initializer_list<QString> path) const {
        I_TreeItem* item = Root();
        for (const QString& name : path) {
            I_TreeItem* found = nullptr;
            for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
                if (item->GetChild(i) && item->GetChild(i)->GetName() == name)
                    found = item->GetChild(i);
            item = found;
        }
        return item ? item->AsDbItem() : nullptr;
    }
    CBranch* Branch(std::initializer_list<QString> path) const { return dynamic_cast<CBranch*>(Item(path)); }
    // The first cell of the point.
    CDataCell* FirstCell(I_DB_TreeItem* point) const {
        std::vector<CDataCell*> cells;
        if (point)
            point->CollectCells(cells);
        return cells.empty() ? nullptr : cells.front();
    }

    testsupport::TempFolder m_folder;
    QString m_file;
    QuietSink m_sink;
    std::unique_ptr<DB_SQLite> m_db;
};

// The report read back by report_html.py.
inline QJsonObject ParseReport(const QString& html) {
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("report.html"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(html.toUtf8());
    out.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(ORVEX_SOURCE_DIR "/tests/reports/report_html.py"), file});
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray text = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(text).object();
}

// The printer of the report pages in a test: a PDF file of A4 portrait, set as the printer
// provider of the graph windows for the scope of the object.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(const QString& file) {
        Printer().setOutputFileName(file);
        IGraphWnd::SetPrinterProvider([](QWidget*) -> QPrinter* { return &Printer(); });
    }
    ~PdfPrinterScope() { IGraphWnd::SetPrinterProvider(nullptr); }
    PdfPrinterScope(const PdfPrinterScope&) = delete;
    PdfPrinterScope& operator=(const PdfPrinterScope&) = delete;

    static QPrinter& Printer() {
        static QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return printer;
    }
};

// The folder of the report pictures and PDF files.
inline QString ArtefactPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR "/reports"));
    return QStringLiteral(ORVEX_ARTEFACT_DIR "/reports/") + name;
}

inline QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of one sheet (from 1), or of all for 0.
inline QString PdfText(const QString& pdf, int page = 0) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return RunTool(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

inline int PdfPageCount(const QString& pdf) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The sheets as pictures, saved beside the PDF as "<name>-sheet-N.png".
inline std::vector<QImage> RenderPdfSheets(const QString& pdf, int dpi) {
    QString base = pdf;
    base.chop(4);
    const int pages = PdfPageCount(pdf);
    std::vector<QImage> sheets;
    for (int page = 1; page <= pages; ++page) {
        const QString out = base + QStringLiteral("-sheet-%1").arg(page);
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                 QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                 QString::number(page), pdf, out});
        sheets.push_back(QImage(out + QStringLiteral(".png")));
    }
    return sheets;
}

} // namespace reports_test
