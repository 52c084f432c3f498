/*
 * Gives a test a temporary SQLite database, a CSV folder and a configuration path, runs
 * ImportDifCsv on them and reads back what was stored. SetUp creates and opens the database; the
 * test then writes its files, calls Run and compares the messages, the progress and the items
 * given to the tree sink. Reopen closes the database and opens the same file, so that CellNamed
 * and Records answer from what was stored. Cell pointers from before a Reopen must be fetched
 * again.
 */
#pragma once

// A real database file, a CSV folder and a configuration of the test, and the run on them.
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "importexport/DifImport.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/ITreeWindowSink.h"
#include "support/TestSupport.h"
#include "tests/database/DbTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace diftest {

// Records the items it is given and the thread they came on.
class RecordingTreeSink : public ITreeWindowSink {
public:
    void AddItemAndRedraw(I_DB_TreeItem* item) override {
        added.push_back(item);
        threads.push_back(QThread::currentThread());
    }
    void ExpandItem(I_DB_TreeItem*) override {}
    std::vector<I_DB_TreeItem*> added;
    std::vector<QThread*> threads;
};

// Program milliseconds of a local date and time.
inline double Ms(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    st.wMilliseconds = static_cast<uint16_t>(ms);
    return SystemTimeToMs(st);
}

// The header keeps its packed layout, so tests read its fields through testsupport::Unpacked; the
// gtest macros take references, which must not be bound to packed fields.
struct StoredRecord {
    DynRecordHeader header;
    std::vector<float> values;
};

class DifRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pauses of the schema code become empty calls, so tests do not wait. The function is
        // global, and TearDown has to put it back.
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        // Creating the file hands over an object that owns it; it is released before Open works on
        // the same file.
        made.reset();
        Open();
        m_Csv = m_Dir.file(QStringLiteral("csv"));
        QDir().mkpath(m_Csv);
        m_Cfg = m_Dir.file(QStringLiteral("import.cfg"));
    }
    void TearDown() override {
        m_Db.reset();
        SetSchemaPauseFunction(nullptr);
    }
    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        int code = 1;
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
        ASSERT_NE(m_Db->GetTreeRoot(), nullptr);
    }
    void Reopen() {
        m_Db.reset();
        Open();
    }
    void WriteCsv(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::WriteBytes(m_Csv + QLatin1Char('/') + name, bytes));
    }
    void WriteCfg(const QString& text) { ASSERT_TRUE(testsupport::WriteBytes(m_Cfg, text.toUtf8())); }
    QString CsvPath(const QString& name) const { return m_Csv + QLatin1Char('/') + name; }
    // The run; its messages as "status|text".
    QStringList Run() {
        // m_Messages holds the last run alone, whereas m_Progress and m_Tree keep collecting until
        // a test clears them.
        m_Messages.clear();
        ImportDifCsv(m_Db.get(), &m_Progress, m_Cfg, m_Csv, m_Messages, &m_Tree);
        QStringList out;
        for (const auto& m : m_Messages)
            out << QStringLiteral("%1|%2").arg(m.status).arg(m.description);
        return out;
    }
    // The cell of that name directly under the root.
    CDataCell* CellNamed(const QString& name) {
        // Names need not be unique: the first cell in child order is returned, and an item of that
        // name that is no cell is passed over.
        I_DB_TreeItem* root = m_Db->GetTreeRoot();
        for (uint64_t i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->GetName() == name)
                if (auto* cell = dynamic_cast<CDataCell*>(root->GetChild(i)))
                    return cell;
        return nullptr;
    }
    // Walks the cell's time index and reads each record by its id. A null pointer, a cell that is
    // not dynamic or an index that cannot be read gives an empty list; a record that cannot be
    // read fails the test but still takes its place in the list.
    std::vector<StoredRecord> Records(CDataCell* cell) {
        std::vector<StoredRecord> out;
        auto* dyn = dynamic_cast<CDataCellDynamic*>(cell);
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!dyn || !dyn->GetRecordIndexByTime(entries, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            StoredRecord r;
            std::vector<DynSample> samples;
            // Time cells have their own reader; the other dynamic cells, such as spectra, go
            // through LoadDynRecord.
            auto* time = dynamic_cast<CDataCellTimeType*>(cell);
            const bool ok = time ? time->ReadTimeRecord(entries[i].Id, r.header, samples)
                                 : dyn->LoadDynRecord(entries[i].Id, r.header, samples);
            EXPECT_TRUE(ok);
            for (const DynSample& s : samples)
                r.values.push_back(testsupport::Unpacked(s.value));
            out.push_back(r);
        }
        return out;
    }

    testsupport::TempFolder m_Dir;
    dbtest::RecordingSink m_Sink;
    dbtest::RecordingInfoWnd m_Progress;
    RecordingTreeSink m_Tree;
    // Declared after m_Dir and m_Sink and so destroyed before them: it holds a pointer to the sink
    // and has a file open in the folder.
    std::unique_ptr<DB_SQLite> m_Db;
    QString m_Path, m_Csv, m_Cfg;
    std::vector<RouteResultItem> m_Messages;
};

} // namespace diftest
