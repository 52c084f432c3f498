#pragma once

// A real .vxb file whose measuring point names an OPC DA unit, the unit's da.cfg in a folder
// of the test's own, and a simulated server of the test's own under a ProgID of its own,
// with its generator thread running. The real unit, worker and cells talk to it.
#include "database/EvaluationFileSupport.h"

#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/SensorSettings.h"
#include "online/opcda/OpcDaCell.h"
#include "online/opcda/OpcDaSettings.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/ProgramPath.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace opcdatest {

inline const QString kTestProgId = QStringLiteral("Orvex.TestDA.7");
inline const QString kUnitName = QStringLiteral("DA unit");

inline constexpr k220::PhysicalUnit kMetre{36, 2, 4, {}, 0};

using Lines = std::vector<std::pair<int32_t, QString>>;

inline void AddOpcLines(CDataCell* cell, const Lines& lines) {
    for (const auto& [type, item] : lines) {
        auto* line = new XmlOpcLine;
        line->Type = type;
        line->Line = item;
        cell->GetParams()->OpcLines.Add(line);
    }
}

// Waits until the condition holds, looking every 10 ms; false after the time.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class OpcDaFileTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        WriteDaCfg({});
        m_Server.RegisterAs(kTestProgId);
        m_Server.StartGenerators(20);
    }
    void TearDown() override {
        m_Unit = nullptr;
        // The units go with the database, while the server still answers.
        m_Db.reset();
        m_Server.StopGenerators();
        m_Server.Unregister();
        SetRunningInCollector(false);
        dbtest::EvaluationFileTest::TearDown();
    }

    // da.cfg with "InitDelaySec" and "ConnectionToutSec" 0 unless the keys say otherwise.
    void WriteDaCfg(std::map<QString, int> keys) {
        keys.try_emplace(QStringLiteral("InitDelaySec"), 0);
        keys.try_emplace(QStringLiteral("ConnectionToutSec"), 0);
        QString text = QStringLiteral("[OPC_param]\r\n");
        for (const auto& [key, value] : keys)
            text += QStringLiteral("%1=%2\r\n").arg(key).arg(value);
        QFile file(m_CfgDir.file(QStringLiteral("da.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toLatin1());
    }

    static QString TypeParams(const QString& progId) {
        OPCDATypeParams params;
        params.Instance = progId;
        return params.ToText();
    }
    // A unit of a new GUID, which the measuring point names from now on.
    QString NextGuid() {
        m_Guid = QStringLiteral("5c0ffee0-0000-4000-8000-%1").arg(++m_Units, 12, 10, QLatin1Char('0'));
        m_Point->SetOnlineInstrumentGuid(m_Guid);
        EXPECT_TRUE(m_Point->InsertIntoDb());
        return m_Guid;
    }
    QString Definition(int type, const QString& progId = kTestProgId) {
        OnlineStruct d;
        d.Type = type;
        d.NetId = QStringLiteral("localhost");
        d.TypeParams = TypeParams(progId);
        d.Name = kUnitName;
        d.GUID = NextGuid();
        d.Enable = 1;
        d.CurrentValuesAvailable = 1;
        return d.ToText();
    }
    // A new unit of the measuring point, made and owned by the database's unit list; the
    // units made before stay in the list, disconnected.
    COpcDA_Unit* MakeUnit(int type = OnlineUnitType::GenericOpcDa, const QString& progId = kTestProgId,
                          int enable = 1, int currentValues = 1) {
        RegisterOnlineUnitType(
            OnlineUnitType::GenericOpcDa,
            [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new COpcDA_GENERIC_Unit(xml, db); });
        RegisterOnlineUnitType(
            OnlineUnitType::Daz6000OpcDa,
            [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new COpcDA_DAZ_Unit(xml, db); });
        COnlineUnitList* list = m_Db->GetOnlineUnitManager();
        EXPECT_NE(list, nullptr);
        // The unit reads da.cfg of the test's folder as it is made.
        platform::SetProgramFolderForTesting(m_CfgDir.path());
        if (m_Unit)
            m_Unit->Disconnect();
        const QString guid = NextGuid();
        EXPECT_TRUE(list->AddOrUpdateUnit(guid, kUnitName, type, QStringLiteral("localhost"), enable,
                                          currentValues, QString(), 0, TypeParams(progId)));
        platform::SetProgramFolderForTesting(QString());
        m_Unit = dynamic_cast<COpcDA_Unit*>(list->FindUnit(guid));
        EXPECT_NE(m_Unit, nullptr);
        return m_Unit;
    }

    template <class Cell> Cell* AddOpcCell(const QString& name, const Lines& lines) {
        Cell* cell = AddCell<Cell>(name);
        AddOpcLines(cell, lines);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }

    // A new value whose time stamp is a second after the last one the test gave: the worker
    // takes a value as new only when its stamp differs by a millisecond at least.
    void SetFresh(const QString& item, const OpcVariant& value) {
        if (m_Stamp == 0) {
            OpcVariant v;
            uint16_t quality = 0;
            m_Server.GetItem(item, v, quality, m_Stamp);
        }
        m_Stamp += 10000000;
        EXPECT_TRUE(m_Server.SetValue(item, value, m_Stamp)) << item.toStdString();
    }

    void BadQuality(const QString& item) {
        m_Stamp += 10000000;
        EXPECT_TRUE(m_Server.SetQuality(item, 0));
        EXPECT_TRUE(m_Server.SetTimestamp(item, m_Stamp));
    }

    // Gap sensors in metres at positions 2 and 3 of the point: the first with its offset 0.5
    // and a gain of 1, the second with the gain 2 of its own.
    void GiveGapSensors() {
        ChannelSensorRec block[6];
        ASSERT_TRUE(m_Point->GetChannelSensors(block, false));
        for (int position : {2, 3}) {
            SensorRec& s = GetChannelSensorSlot(block, uint32_t(position))->Sensor;
            s.Unit = kMetre;
            s.Input = 0;
            s.Type = position == 2 ? 1 : 0;
            s.K = 2;
            s.Q = position == 2 ? 0.5 : DBL_MAX;
        }
        ASSERT_TRUE(m_Point->SetChannelSensors(block, false));
    }

    // The units' messages without their time prefix and the unit's name.
    QStringList UnitLines() const {
        QStringList out;
        const QString prefix = kUnitName + QStringLiteral(" - ");
        for (const QString& m : m_Sink.Messages())
            if (m.startsWith(prefix))
                out << m.mid(prefix.size());
        return out;
    }

    // The unit's OPC DA cell of the data cell, null when it has none.
    COpcDaCell* OpcCellOf(const CDataCell* cell) {
        std::lock_guard lock(m_Unit->UnitLock);
        for (ODQ_Cell* queueCell : m_Unit->Cells)
            if (queueCell->GetDataCell() == cell)
                return dynamic_cast<COpcDaCell*>(queueCell);
        return nullptr;
    }

    // Connects, reads once and decodes the cell; reason gets the decoder's text.
    bool ConnectAndDecode(const CDataCell* cell, QString& reason) {
        if (!m_Unit->IsConnected() && !m_Unit->Connect())
            return false;
        return ReadAndDecode(cell, reason);
    }
    bool ReadAndDecode(const CDataCell* cell, QString& reason) {
        QString text;
        if (!m_Unit->ReadAllLeafs(text))
            return false;
        COpcDaCell* opc = OpcCellOf(cell);
        return opc && opc->Decode(reason);
    }
    static MeasValue ValueOf(ODQ_Cell* cell) {
        MeasValue mv{};
        const QueuedValue& current = cell->GetCurrentValue();
        if (current.BlobSize() == int32_t(sizeof mv))
            std::memcpy(&mv, current.blob.data(), sizeof mv);
        return mv;
    }

    testsupport::TempFolder m_CfgDir;
    SimulatedOpcDaServer m_Server;
    COpcDA_Unit* m_Unit = nullptr; // owned by the database's unit list
    QString m_Guid;
    int m_Units = 0;
    uint64_t m_Stamp = 0;
};

} // namespace opcdatest
