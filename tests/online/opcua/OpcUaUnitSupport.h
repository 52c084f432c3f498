#pragma once

// OPC UA units made on a database whose sink captures their messages, their own settings files
// beside the test program, and a queue cell that hands the batched read a list of variables.
#include "online/opcua/UaTestServer.h"
#include "tests/database/DbTestSupport.h"

#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"
#include "online/units/OdqCell.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace uaunit {

// Short forms of the address-space entries of UaTestServer.h.
inline QJsonObject Var(const QString& nodeId, const QString& browseName, const char* type,
                       const QJsonValue& value, const QString& parent = {}, const char* status = nullptr) {
    return UaVariableNode(nodeId, browseName, type, value, parent, status);
}
inline QJsonObject Node(const char* kind, const QString& nodeId, const QString& browseName,
                        const QString& parent = {}) {
    return UaFolderNode(nodeId, browseName, parent, kind);
}

// The messages of one unit that reached the sink, without time and unit name.
inline QStringList UnitMessages(const dbtest::RecordingSink& sink, const QString& unitName) {
    QStringList out;
    const QString prefix = unitName + " - ";
    for (const QString& m : sink.Messages())
        if (m.startsWith(prefix))
            out << m.mid(prefix.size());
    return out;
}

// Waits up to ms for the condition, looking every 20 ms.
inline bool WaitUntil(int ms, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Ends the unit's collection thread between two decodes and answers what each queue cell
// held then, by data cell id. The thread holds the unit lock from the read to the end of the
// decoding, and no reading is decoded once the stop flag is set: what the cells hold when the
// flag is set under the lock is all that the save after the stop may store.
inline std::map<int32_t, int> StopCollectingBetweenDecodes(COPCUA_Unit& unit) {
    std::map<int32_t, int> queued;
    {
        std::lock_guard lock(unit.UnitLock);
        for (ODQ_Cell* cell : unit.Cells)
            if (cell->GetDataCell())
                queued[cell->GetDataCell()->GetId()] = cell->GetQueueLength();
        unit.StopFlag().store(1);
    }
    unit.StopCollectionThread();
    return queued;
}

// A queue cell whose reader lists the given variables (null entries kept).
class ListCell : public ODQ_Cell, public IOpcUaCellReader {
public:
    ListCell(ODQ_Unit* unit, std::vector<COPCUA_Node_Variable*> variables, QString line = {})
        : ODQ_Cell(unit, nullptr), m_Variables(std::move(variables)), m_Line(std::move(line)) {}
    void CollectVariables(std::vector<COPCUA_Node_Variable*>& list) override {
        list.insert(list.end(), m_Variables.begin(), m_Variables.end());
    }
    QString GetReportLine() override { return m_Line; }

private:
    std::vector<COPCUA_Node_Variable*> m_Variables;
    QString m_Line;
};

// The definition text of an OPC UA unit.
inline QString UnitDefinition(const QString& name, const QString& netId, const OPCUATypeParams& params,
                              int type = 7) {
    OnlineStruct d;
    d.GUID = QStringLiteral("0A1B2C3D-0000-0000-0000-0000000000A7");
    d.Name = name;
    d.NetId = netId;
    d.Type = type;
    d.Enable = 1;
    d.TypeParams = params.ToText();
    return d.ToText();
}

class UaUnitTest : public ::testing::Test {
protected:
    void SetUp() override { SetRunningInCollector(true); }
    void TearDown() override {
        m_Units.clear();
        for (const QString& path : m_ConfigFiles)
            QFile::remove(path);
        SetRunningInCollector(false);
    }

    // The unit's own settings file beside the test program (removed afterwards).
    void WriteUnitConfig(const QString& name, const QByteArray& text) {
        const QString path = GetProgramFolder() + "ua_" + name + ".cfg";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        m_ConfigFiles << path;
    }
    // Short time-outs for the cases against the server.
    void WriteFastConfig(const QString& name, const QByteArray& more = {}) {
        WriteUnitConfig(name, "[OPC_connection]\ntimeout=3000\n[OPC_param]\nTotalIterateTimeoutMs=3000\n"
                              "IterToutMs=100\nLogUARead=1\n" +
                                  more);
    }

    COPCUA_Unit* MakeUnit(const QString& name, const QString& netId, const OPCUATypeParams& params = {},
                          bool ostrel = false) {
        const QString text = UnitDefinition(name, netId, params, ostrel ? 2 : 7);
        std::unique_ptr<COPCUA_Unit> unit;
        if (ostrel)
            unit = std::make_unique<COPCUA_Unit_Ostrel>(text, &m_Db);
        else
            unit = std::make_unique<COPCUA_Unit_GENERIC>(text, &m_Db);
        m_Units.push_back(std::move(unit));
        return m_Units.back().get();
    }
    // A unit with its own settings read, connected as Connect's first steps do it.
    COPCUA_Unit* Connected(const QString& name, const QByteArray& url, const OPCUATypeParams& params = {}) {
        COPCUA_Unit* unit = MakeUnit(name, QString::fromUtf8(url), params);
        unit->LoadUnitConfig();
        EXPECT_TRUE(unit->OpenSession());
        unit->ResetRootFolder();
        return unit;
    }

    // The unit messages without time and unit name.
    QStringList Messages(const QString& unitName) const { return UnitMessages(m_Sink, unitName); }
    bool Logged(const QString& unitName, const QString& text) const {
        return Messages(unitName).contains(text);
    }

    std::unique_ptr<UaTestServer> StartServer(const QJsonObject& config) {
        auto server =
            std::make_unique<UaTestServer>(m_Dir.path() + "/" + QString::number(m_Servers++), config);
        EXPECT_TRUE(server->Started()) << server->Error().toStdString();
        return server;
    }

    QTemporaryDir m_Dir;
    int m_Servers = 0;
    dbtest::RecordingSink m_Sink;
    DB_SQLite m_Db{QStringLiteral("m"), &m_Sink};
    std::vector<std::unique_ptr<COPCUA_Unit>> m_Units;
    QStringList m_ConfigFiles;
};

} // namespace uaunit
