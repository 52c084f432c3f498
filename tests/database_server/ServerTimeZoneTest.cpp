// Times on a server whose own zone has summer time: each session is in UTC, so a time in the
// hour the clocks skip and the hour they repeat is stored and read back as given.
#include "ServerDbSupport.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

using namespace servertest;

namespace {

double ProgramMs(int year, int month, int day, int hour, int minute, int second) {
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(year);
    ts.month = SQLUSMALLINT(month);
    ts.day = SQLUSMALLINT(day);
    ts.hour = SQLUSMALLINT(hour);
    ts.minute = SQLUSMALLINT(minute);
    ts.second = SQLUSMALLINT(second);
    return SqlTimestampToMs(ts);
}

std::string Reports(const RecordingSink& sink) {
    std::string all;
    for (const QString& r : sink.reports)
        all += "\n  [" + r.toStdString() + "]";
    return all;
}

} // namespace

TEST(ServerTimeZone, TimesInTheSkippedAndTheRepeatedHourOfTheServersZoneReadBackAsStored) {
    // A server of its own, in a zone with summer time; the client library's default port stays
    // what it was, and its driver is named for this case only.
    QString error;
    odbctest::MariaDbServer berlin;
    berlin.SetServerEnvironment({QStringLiteral("TZ=Europe/Berlin")});
    const QByteArray defaultPort = qgetenv("MYSQL_TCP_PORT");
    const bool started = berlin.Start(error);
    if (defaultPort.isEmpty())
        qunsetenv("MYSQL_TCP_PORT");
    else
        qputenv("MYSQL_TCP_PORT", defaultPort);
    struct Forget {
        odbctest::MariaDbServer& server;
        ~Forget() { server.NameDriver(false); }
    } forget{berlin};
    if (!started)
        GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();

    RecordingSink sink;
    const QString database = QStringLiteral("tz_%1").arg(::getpid());
    auto db = ServerDbObject(berlin.Port(), database, &sink);
    ASSERT_TRUE(db->CreateOnServer() && db->CreateNewSchema(nullptr) && db->InitNewDatabase())
        << Reports(sink);
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr));
    std::vector<QString> zone(1);
    ASSERT_EQ(db->QueryArrays(QStringLiteral("SELECT @@system_time_zone"), 1, nullptr, QString(), 0, 0,
                              {{zone.data(), sizeof(QString), COLTYPE_TEXT}}),
              1);
    ASSERT_TRUE(zone[0] == u"CET" || zone[0] == u"CEST") << zone[0].toStdString();

    CDataCell* cell = AddPointWithCell(*db, 3);
    ASSERT_NE(cell, nullptr);

    // Spring forward in Berlin on 2026-03-29 at 02:00, fall back on 2026-10-25 at 03:00. The
    // program's times carry no zone, so both 02:30s of that day are the one time 02:30: a value
    // of a cell at each.
    const std::vector<double> times{ProgramMs(2026, 3, 29, 1, 59, 59),  ProgramMs(2026, 3, 29, 2, 0, 0),
                                    ProgramMs(2026, 3, 29, 2, 30, 0),   ProgramMs(2026, 3, 29, 3, 0, 0),
                                    ProgramMs(2026, 10, 25, 2, 0, 0),   ProgramMs(2026, 10, 25, 2, 30, 0),
                                    ProgramMs(2026, 10, 25, 2, 59, 59), ProgramMs(2026, 10, 25, 3, 0, 0)};
    std::vector<MeasValue> values;
    for (size_t i = 0; i < times.size(); ++i) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, times[i]);
        SetMeasValueMain(v, double(i));
        values.push_back(v);
    }
    ASSERT_TRUE(db->AppendStatValues(cell, values)) << Reports(sink);
    auto* point = dynamic_cast<CBranch*>(cell->GetParent());
    CDataCell* second = CreateNewDataCell(3, db.get(), point);
    point->InsertChildSorted(second);
    ASSERT_TRUE(db->AddCell(second));
    std::vector<MeasValue> secondValues{values[5]};
    ASSERT_TRUE(db->AppendStatValues(second, secondValues)) << Reports(sink);
    const SYSTEMTIME modified = MsToSystemTime(ProgramMs(2026, 3, 29, 2, 30, 0));
    ASSERT_TRUE(db->WriteCellModified(cell, modified));
    const int32_t cellId = cell->GetId();
    const int32_t secondId = second->GetId();
    db->CloseDatabase();

    // A workstation opening the database on another connection.
    auto reader = ServerDbObject(berlin.Port(), database, &sink);
    ASSERT_TRUE(reader->Connect(&code, nullptr) && reader->CheckAndLoad(&code, nullptr));
    CDataCell* readCell = reader->FindCell(cellId);
    ASSERT_NE(readCell, nullptr);
    std::vector<MeasValue> back;
    ASSERT_TRUE(reader->ReadAllStatValues(readCell, back));
    ASSERT_EQ(back.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i) {
        double main = -1;
        GetMeasValueComponent(back[i], 0, main);
        EXPECT_EQ(main, double(i));
        EXPECT_EQ(GetRecordTimeMs(back[i]), times[i]) << i;
    }
    std::vector<MeasValue> secondBack;
    ASSERT_TRUE(reader->ReadAllStatValues(reader->FindCell(secondId), secondBack));
    ASSERT_EQ(secondBack.size(), 1u);
    EXPECT_EQ(GetRecordTimeMs(secondBack[0]), times[5]);
    SYSTEMTIME readModified{};
    ASSERT_TRUE(reader->ReadCellModified(readCell, readModified));
    EXPECT_EQ(CompareSystemTimes(readModified, modified), 0);
    reader->CloseDatabase();
    berlin.Stop();
}
