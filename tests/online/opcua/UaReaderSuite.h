#pragma once

// The reader cases on an evaluation file against one server of the suite's address space,
// started once for all cases of the suite (a server start costs more than a case), and a unit
// of either variant connected by hand: a session and a fresh root folder, no queue cells.
#include "database/EvaluationFileSupport.h"
#include "online/opcua/UaTestServer.h"

#include "database/OnlineStruct.h"
#include "online/opcua/OpcUaNodeTree.h"
#include "online/opcua/OpcUaUnit.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

template <QJsonObject (*ServerConfig)()> class UaReaderSuite : public dbtest::EvaluationFileTest {
protected:
    static void SetUpTestSuite() {
        if (!UaTestServer::Unavailable().isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_server = new UaTestServer(s_dir->path() + "/srv", ServerConfig());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        ASSERT_TRUE(s_server && s_server->Started()) << (s_server ? s_server->Error().toStdString() : "");
        dbtest::EvaluationFileTest::SetUp();
    }
    void TearDown() override {
        m_Unit.reset();
        dbtest::EvaluationFileTest::TearDown();
    }

    // A connected unit of the variant, a new name and identifier each time.
    void Connect(bool ostrel, int logLevel = 0) {
        OnlineStruct d;
        d.Type = ostrel ? 2 : 7;
        d.NetId = QString::fromUtf8(s_server->Url());
        d.Name = QStringLiteral("UA reader unit %1").arg(++s_units);
        d.GUID = QStringLiteral("6d2c1a00-0000-4000-8000-%1").arg(s_units, 12, 10, QLatin1Char('0'));
        d.Enable = 1;
        if (ostrel)
            m_Unit = std::make_unique<COPCUA_Unit_Ostrel>(d.ToText(), m_Db.get());
        else
            m_Unit = std::make_unique<COPCUA_Unit_GENERIC>(d.ToText(), m_Db.get());
        m_Unit->Settings.timeout = 5000;
        m_Unit->Settings.LogLevel = logLevel;
        ASSERT_TRUE(m_Unit->OpenSession());
        m_Unit->ResetRootFolder();
    }

    // The paths of a read list, "NA" for an empty entry.
    static QStringList Paths(const std::vector<COPCUA_Node_Variable*>& list) {
        QStringList paths;
        for (const COPCUA_Node_Variable* v : list)
            paths << (v ? v->GetPath() : QStringLiteral("NA"));
        return paths;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline UaTestServer* s_server = nullptr;
    static inline int s_units = 0;
    std::unique_ptr<COPCUA_Unit> m_Unit;
};
