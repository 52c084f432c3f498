#pragma once

// An Ostrel unit against the server script on a real database file: the address space of the
// case, the unit with its own short time-outs, the cells made below a branch as the sqlite3
// tool and the reopened program see them, and the pauses counted instead of waited for.
#include "online/opcua/OpcUaUnitSupport.h"
#include "online/opcua/OstrelAddressSpace.h"

#include "database/EvaluationFileSupport.h"

#include "core/ProgramKind.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/opcua/OpcUaOstrel.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

namespace ostreltest {

// What a reopened cell gives: "name|type|unit/prefix|detect|pos0,pos1|speed channel|freq value".
inline QString Describe(CDataCell* c) {
    const k220::PhysicalUnit u = c->GetUnit();
    return QStringLiteral("%1|%2|%3/%4|%5|%6,%7|%8|%9")
        .arg(c->GetName())
        .arg(c->GetDataType())
        .arg(u.unit)
        .arg(u.prefix)
        .arg(c->HasDetectType() ? c->GetDetectType() : -9)
        .arg(c->GetSensorPosition(0))
        .arg(c->GetSensorPosition(1))
        .arg(c->HasSpeedChannel() ? c->GetSpeedChannel() : -9)
        .arg(c->HasFrequencyValue() ? c->GetFrequencyValue() : 0);
}

// The unit of a fresh cell of the type, as "unit/prefix": what a cell keeps when the reader
// gives it none.
inline QString FreshUnit(int dataType) {
    std::unique_ptr<CDataCell> c;
    switch (dataType) {
    case 1:
        c = std::make_unique<CDataCellWideband>(nullptr, nullptr);
        break;
    case 4:
        c = std::make_unique<CDataCellDC>(nullptr, nullptr);
        break;
    case 5:
        c = std::make_unique<CDataCellSMAX>(nullptr, nullptr);
        break;
    case 9:
        c = std::make_unique<CDataCellTime>(nullptr, nullptr);
        break;
    case 12:
        c = std::make_unique<CDataCellOrbit>(nullptr, nullptr);
        break;
    case 13:
        c = std::make_unique<CDataCellOrder>(nullptr, nullptr);
        break;
    case 14:
        c = std::make_unique<CDataCellAPS>(nullptr, nullptr);
        break;
    case 27:
        c = std::make_unique<CDataCellFO>(nullptr, nullptr);
        break;
    default:
        return QStringLiteral("?");
    }
    return QStringLiteral("%1/%2").arg(c->GetUnit().unit).arg(c->GetUnit().prefix);
}

// The description matched field by field ("|" and ","); "*" in the pattern takes any value,
// "~" as unit the unit of a fresh cell of the type.
inline bool Matches(const QString& actual, QString pattern) {
    const QStringList fields = actual.split('|');
    if (fields.size() > 2)
        pattern.replace(QStringLiteral("|~|"), "|" + FreshUnit(fields[1].toInt()) + "|");
    const QStringList p = pattern.split('|');
    if (fields.size() != p.size())
        return false;
    for (int i = 0; i < fields.size(); ++i) {
        if (p[i] == "*")
            continue;
        const QStringList a = fields[i].split(',');
        const QStringList b = p[i].split(',');
        if (a.size() != b.size())
            return false;
        for (int k = 0; k < a.size(); ++k)
            if (b[k] != "*" && b[k] != a[k])
                return false;
    }
    return true;
}

// One expected cell: its parent's name, the description pattern and its lines.
struct Want {
    const char* parent;
    const char* describe;
    const char* lines;
};

// One call of a card reader on a slot of its own: what the slot serves, the card branch type,
// the reader, its result, the branches below the card ("path:type") and the cells below it.
struct ReaderCase {
    const char* label;
    std::function<void(OstrelSpace&, const QString& slot)> serve;
    int cardType;
    std::function<bool(COPCUA_Unit*, COPCUA_Node_Folder*, CBranch*)> read;
    bool result;
    QStringList branches;
    std::vector<Want> cells;
};

class OstrelTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        EvaluationFileTest::SetUp();
        SetRunningInCollector(true);
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        SetOstrelPauseFunction([this](int ms) {
            std::lock_guard lock(m_PauseLock);
            m_Pauses << ms;
        });
    }
    void TearDown() override {
        m_Unit.reset();
        m_Server.reset();
        SetOstrelPauseFunction(nullptr);
        for (const QString& path : m_ConfigFiles)
            QFile::remove(path);
        SetRunningInCollector(false);
        EvaluationFileTest::TearDown();
    }

    void Serve(const OstrelSpace& space) {
        m_Server = std::make_unique<UaTestServer>(m_Dir.file(QStringLiteral("ua%1").arg(m_Servers++)),
                                                  space.Config());
        ASSERT_TRUE(m_Server->Started()) << m_Server->Error().toStdString();
    }
    // The Ostrel unit on the served address space, with its own short time-outs.
    COPCUA_Unit* MakeUnit(const QString& name = QStringLiteral("ostrel")) {
        const QString path = GetProgramFolder() + "ua_" + name + ".cfg";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[OPC_connection]\ntimeout=3000\n[OPC_param]\nTotalIterateTimeoutMs=3000\nIterToutMs="
                "100\nPoolingIntervalmSec=100\n");
        f.close();
        m_ConfigFiles << path;
        OPCUATypeParams params;
        const QString url =
            m_Server ? QString::fromUtf8(m_Server->Url()) : QStringLiteral("opc.tcp://127.0.0.1:1");
        m_Unit =
            std::make_unique<COPCUA_Unit_Ostrel>(uaunit::UnitDefinition(name, url, params, 2), m_Db.get());
        return m_Unit.get();
    }
    // The slot folder in the unit's node tree, the unit connected by hand on first use.
    COPCUA_Node_Folder* ConnectedSlot(int rack, int slot) {
        COPCUA_Unit* unit = m_Unit ? m_Unit.get() : MakeUnit();
        if (!unit->GetRootFolder()) {
            unit->LoadUnitConfig();
            if (!unit->OpenSession()) {
                ADD_FAILURE() << "session";
                return nullptr;
            }
            unit->ResetRootFolder();
        }
        COPCUA_Node_Folder* rackFolder = nullptr;
        COPCUA_Node_Folder* slotFolder = nullptr;
        if (!unit->GetRootFolder()->FindFolder(QStringLiteral("Rack%1").arg(rack), rackFolder) ||
            !rackFolder->FindFolder(QStringLiteral("Slot%1").arg(slot, 2, 10, QChar('0')), slotFolder))
            ADD_FAILURE() << "no slot " << rack << "/" << slot;
        return slotFolder;
    }
    // A stored card branch under the machine, as the walk makes it.
    CBranch* CardBranch(int type, const QString& name = QStringLiteral("Card")) {
        return AddBranch(m_Machine, type, name);
    }

    // The branches below the item, depth first in sort order: "path:type", the path from below
    // the item, from the file.
    QStringList BranchesBelow(int32_t id, const QString& prefix = {}) const {
        QStringList out;
        const QStringList rows =
            Tool(QStringLiteral("SELECT ID || '|' || Type || '|' || Name FROM Tbl_Tree WHERE Parent = %1 "
                                "ORDER BY SortId, ID;")
                     .arg(id))
                .split('\n', Qt::SkipEmptyParts);
        for (const QString& row : rows) {
            const QStringList f = row.split('|');
            const QString path = prefix + f.value(2);
            out << path + ":" + f.value(1);
            out << BranchesBelow(f.value(0).toInt(), path + "/");
        }
        return out;
    }
    // The cells of a branch in the file: "name:type" in sort order.
    QStringList CellsOf(int32_t branch) const {
        return Tool(QStringLiteral("SELECT Name || ':' || DataType FROM Tbl_Cell WHERE Parent = %1 "
                                   "ORDER BY SortId, ID;")
                        .arg(branch))
            .split('\n', Qt::SkipEmptyParts);
    }
    int32_t BranchId(const QString& name, int32_t parent) const {
        return Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = '%1' AND Parent = %2;")
                        .arg(name)
                        .arg(parent))
            .toInt();
    }
    // The OPC lines of a stored cell as its XmlParams hold them: "type path; ..." with the
    // slot's path taken off the front of each path.
    QString StoredLines(int32_t cell, const QString& slotPath) const {
        const QString xml = Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell WHERE ID = %1;").arg(cell));
        static const QRegularExpression line(QStringLiteral("<Type>(-?\\d+)</Type>\\s*<Line>([^<]*)</Line>"));
        QStringList parts;
        for (auto it = line.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            QString path = m.captured(2);
            if (path.startsWith(slotPath + "\\"))
                path = path.mid(slotPath.size() + 1);
            parts << m.captured(1) + " " + path;
        }
        return parts.join("; ");
    }
    // The same through the reopened program's own cell.
    static QString ProgramLines(CDataCell* cell, const QString& slotPath) {
        QStringList parts;
        XmlCellParams* p = cell->GetParams();
        for (int i = 0; p && i < p->OpcLines.GetCount(); ++i) {
            QString path = p->OpcLines.GetAt(i)->Line;
            if (path.startsWith(slotPath + "\\"))
                path = path.mid(slotPath.size() + 1);
            parts << QString::number(p->OpcLines.GetAt(i)->Type) + " " + path;
        }
        return parts.join("; ");
    }
    // Every cell below the branch after reopening, in the order they were stored (cells made
    // together share a sort id): its description and its lines.
    struct Seen {
        int32_t id = 0;
        QString parent, describe, lines;
    };
    std::vector<Seen> ReopenedCells(int32_t branch, const QString& slotPath) {
        std::vector<Seen> out;
        I_DB_TreeItem* item = m_Db->FindTreeItem(branch);
        std::vector<CDataCell*> cells;
        if (item)
            item->CollectCells(cells);
        for (CDataCell* c : cells)
            out.push_back({c->GetId(), c->GetParent() ? c->GetParent()->GetName() : QString(), Describe(c),
                           ProgramLines(c, slotPath)});
        std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
        return out;
    }

    // The reopened cells below the branch against the expected ones, in order; each cell's
    // lines also as the file's XmlParams hold them.
    void ExpectCells(int32_t branch, const QString& slotPath, const std::vector<Want>& want) {
        const std::vector<Seen> seen = ReopenedCells(branch, slotPath);
        ASSERT_EQ(seen.size(), want.size()) << "cells below " << branch;
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(seen[i].describe.toStdString());
            EXPECT_EQ(seen[i].parent.toStdString(), want[i].parent);
            EXPECT_TRUE(Matches(seen[i].describe, QString::fromUtf8(want[i].describe))) << want[i].describe;
            EXPECT_EQ(seen[i].lines.toStdString(), want[i].lines);
            EXPECT_EQ(StoredLines(seen[i].id, slotPath).toStdString(), want[i].lines);
        }
    }

    // Every case on its own slot of Rack1 of one server, then the file reopened and looked at.
    void RunReaderCases(const std::vector<ReaderCase>& cases) {
        OstrelSpace space;
        const QString rack = space.Rack(1);
        for (size_t i = 0; i < cases.size(); ++i)
            cases[i].serve(space, space.Slot(rack, int(i) + 1));
        Serve(space);
        MakeUnit();
        std::vector<int32_t> cards;
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].label);
            COPCUA_Node_Folder* slot = ConnectedSlot(1, int(i) + 1);
            ASSERT_NE(slot, nullptr);
            CBranch* card = CardBranch(cases[i].cardType, QStringLiteral("Card%1").arg(i + 1));
            ASSERT_NE(card, nullptr);
            cards.push_back(card->GetId());
            EXPECT_EQ(cases[i].read(m_Unit.get(), slot, card), cases[i].result);
        }
        m_Unit.reset();
        Reopen();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].label);
            EXPECT_EQ(BranchesBelow(cards[i]), cases[i].branches);
            ExpectCells(cards[i], QStringLiteral("root\\Rack1\\Slot%1").arg(int(i) + 1, 2, 10, QChar('0')),
                        cases[i].cells);
        }
    }

    std::unique_ptr<UaTestServer> m_Server;
    std::unique_ptr<COPCUA_Unit> m_Unit;
    int m_Servers = 0;
    QStringList m_ConfigFiles;
    std::mutex m_PauseLock;
    QList<int> m_Pauses;
};

} // namespace ostreltest
