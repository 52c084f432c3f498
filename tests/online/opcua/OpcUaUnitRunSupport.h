#pragma once

// OPC UA units collecting into a real file: a plant file whose point is assigned to the unit,
// cells with their OPC lines, per-unit settings files with short time-outs beside the test
// program, and the unit messages through the file's message sink with the collector flag set.
#include "online/opcua/OpcUaUnitSupport.h"
#include "online/opcua/UaTestServer.h"
#include "support/ScopedCfgIni.h"
#include "tests/database/CellDataFileSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "model/cells/CurrentValueCache.h"
#include "model/cells/DataCell.h"
#include "online/opcua/OpcUaReaders.h"
#include "online/opcua/OpcUaUnit.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace uarun {

inline const QString kGuid = QStringLiteral("5E1A0C00-0000-4000-8000-0000000000A7");

struct Line {
    int type;
    QString text;
};

// The same entry as the unit tests' own, so that files using both namespaces see one.
using uaunit::Var;
inline QJsonObject Folder(const QString& nodeId, const QString& browseName, const QString& parent = {}) {
    return UaFolderNode(nodeId, browseName, parent, "object");
}

// A sample block as the server offers it (frequency, count and scale in a 20-byte head, then
// the raw 16-bit samples), base64 as the script takes it.
inline QString WaveBlock(float hz, float scale, const std::vector<int16_t>& samples) {
    QByteArray b(20, '\0');
    const int16_t count = int16_t(samples.size());
    std::memcpy(b.data(), &hz, 4);
    std::memcpy(b.data() + 8, &count, 2);
    std::memcpy(b.data() + 12, &scale, 4);
    for (const int16_t v : samples)
        b.append(reinterpret_cast<const char*>(&v), 2);
    return QString::fromLatin1(b.toBase64());
}

using uaunit::WaitUntil;

class UaRunTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        MakeFile(m_File, QStringLiteral("plant"));
        SetRunningInCollector(true);
        m_File.point->SetOnlineInstrumentGuid(kGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
    }
    void TearDown() override {
        m_Units.clear();
        for (const QString& path : m_ConfigFiles)
            QFile::remove(path);
        SetRunningInCollector(false);
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        dbtest::CellDataFileTest::TearDown();
    }

    // "OnlineRefreshMsec" of the test's cfg.ini, 200 ms, which the case reads anew (m_KeptCfg):
    // the period in use.
    static int UseShortRefreshPeriod() {
        EXPECT_TRUE(QDir().mkpath(GetDataFolder()));
        EXPECT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Online"),
                                                        QStringLiteral("OnlineRefreshMsec"),
                                                        QStringLiteral("200"), GetCfgIniPath()));
        const int ms = g_UserGlobalSettings.GetOnlineRefreshMsec();
        EXPECT_LE(ms, 1000);
        return ms;
    }

    // The unit's own settings: short time-outs, 100 ms cycles, the read log on, and more of
    // [OPC_param], which comes first: the first line of a key holds.
    void WriteConfig(const QString& name, const QByteArray& more = {}) {
        const QString path = GetProgramFolder() + "ua_" + name + ".cfg";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[OPC_connection]\ntimeout=2000\n[OPC_param]\n" + more +
                "TotalIterateTimeoutMs=2000\nIterToutMs=50\nLogUARead=1\nPoolingIntervalmSec=100\n");
        m_ConfigFiles << path;
    }

    // A new point of the machine takes the unit's cells; the one before is no longer assigned.
    void NewPoint(const QString& name) {
        m_File.point->SetOnlineInstrumentGuid(QString());
        ASSERT_TRUE(m_File.point->InsertIntoDb());
        m_File.point = AddBranch(*m_File.db, m_File.machine, BRANCH_POINT_1D, name);
        m_File.point->SetOnlineInstrumentGuid(kGuid);
        ASSERT_TRUE(m_File.point->InsertIntoDb());
    }

    // A cell of the point with its OPC lines that keeps every reading.
    CDataCell* Cell(int32_t type, const QString& name, const std::vector<Line>& lines, int enable = 1) {
        CDataCell* cell = AddCell(m_File, type, name);
        if (!cell)
            return nullptr;
        for (const Line& l : lines) {
            auto* line = new XmlOpcLine;
            line->Type = l.type;
            line->Line = l.text;
            cell->GetParams()->OpcLines.Add(line);
        }
        cell->SetEnableInOnline(enable);
        if (cell->GetParams()->Regulator)
            cell->GetParams()->Regulator->allReadings = 1;
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }

    COPCUA_Unit* MakeUnit(const QString& name, const QByteArray& url, bool ostrel = false,
                          int currentValues = 1) {
        OnlineStruct d;
        d.GUID = kGuid;
        d.Name = name;
        d.NetId = QString::fromUtf8(url);
        d.Type = ostrel ? 2 : 7;
        d.Enable = 1;
        d.CurrentValuesAvailable = currentValues;
        if (ostrel)
            m_Units.push_back(std::make_unique<COPCUA_Unit_Ostrel>(d.ToText(), m_File.db.get()));
        else
            m_Units.push_back(std::make_unique<COPCUA_Unit_GENERIC>(d.ToText(), m_File.db.get()));
        return m_Units.back().get();
    }

    std::unique_ptr<UaTestServer> StartServer(const QJsonObject& config) {
        auto server = std::make_unique<UaTestServer>(m_Dir.file(QString::number(m_Servers++)), config);
        EXPECT_TRUE(server->Started()) << server->Error().toStdString();
        return server;
    }

    // The unit messages without time and unit name.
    QStringList Messages(const QString& unitName) const { return uaunit::UnitMessages(m_Sink, unitName); }
    int CountStarting(const QString& unitName, const QString& start) const {
        int n = 0;
        for (const QString& m : Messages(unitName))
            n += m.startsWith(start) ? 1 : 0;
        return n;
    }
    bool Logged(const QString& unitName, const QString& text) const {
        return Messages(unitName).contains(text);
    }

    // The state of the cell's current value (-1 without one).
    static int32_t LiveState(CDataCell* cell) {
        CellCurrentValue copy;
        if (!cell->GetCurrentValue(copy))
            return -1;
        const int32_t state = copy.Status;
        CDataCell::ReleaseCurrentValueCopy(copy);
        return state;
    }

    testsupport::ScopedCfgIni m_KeptCfg;
    dbtest::PlantFile m_File;
    int m_Servers = 0;
    std::vector<std::unique_ptr<COPCUA_Unit>> m_Units;
    QStringList m_ConfigFiles;
};

} // namespace uarun
