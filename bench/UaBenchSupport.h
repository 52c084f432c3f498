#pragma once

// What the OPC UA reader benchmarks share: a database file with one point, a generic unit on it
// whose node tree is filled by hand as the browses would leave it, and the cells with their
// OPC lines.
#include "BenchDatabase.h"
#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "online/opcua/OpcUaUnit.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace uabench {

// A sample block of count samples at 25,600 Hz with the scale, from the wave of the seed.
inline QByteArray SampleBlock(int count, float scale, int seed) {
    QByteArray b(20 + 2 * count, '\0');
    const float hz = 25600;
    const int16_t n = int16_t(count);
    std::memcpy(b.data(), &hz, 4);
    std::memcpy(b.data() + 8, &n, 2);
    std::memcpy(b.data() + 12, &scale, 4);
    for (int i = 0; i < count; ++i) {
        const int16_t s =
            int16_t(std::lround(12000 * std::sin(i * 0.013 + seed) + 3000 * std::sin(i * 0.31)));
        std::memcpy(b.data() + 20 + 2 * i, &s, 2);
    }
    return b;
}

struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    std::unique_ptr<COPCUA_Unit> unit;
    COPCUA_Node_Folder* root = nullptr;

    // False when the database can't be made.
    bool Make() {
        benchdb::EnsureCoreApp();
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("b.vxb")));
        if (!db)
            return false;
        point =
            benchdb::AddBranch(db.get(), dynamic_cast<CBranch*>(db->GetTreeRoot()), 3, QStringLiteral("P"));
        OnlineStruct d;
        d.Type = 7;
        d.Name = QStringLiteral("Bench");
        d.Enable = 1;
        unit = std::make_unique<COPCUA_Unit_GENERIC>(d.ToText(), db.get());
        root = unit->ResetRootFolder();
        root->ChildrenLoaded = 1;
        return true;
    }
    COPCUA_Node_Folder* AddFolder(COPCUA_Node_Folder* parent, const QString& name) {
        auto* f = new COPCUA_Node_Folder(unit.get(), name, parent);
        f->ChildrenLoaded = 1;
        parent->Children.push_back(f);
        return f;
    }
    COPCUA_Node_Variable* AddVariable(COPCUA_Node_Folder* folder, const QString& name, ua::Variant value) {
        auto* v = new COPCUA_Node_Variable(unit.get(), name, folder);
        v->Value = std::move(value);
        v->HasValueFlag = 1;
        folder->Children.push_back(v);
        return v;
    }
    // A cell under the point (not stored) with its OPC lines.
    template <class Cell>
    Cell* AddCell(const QString& name, std::initializer_list<std::pair<int, QString>> lines) {
        auto* cell = new Cell(db.get(), point);
        cell->SetName(name);
        point->InsertChildSorted(cell);
        for (const auto& [type, text] : lines) {
            auto* line = new XmlOpcLine;
            line->Type = type;
            line->Line = text;
            cell->GetParams()->OpcLines.Add(line);
        }
        return cell;
    }
};

inline ua::Variant ByteStringValue(const QByteArray& bytes) {
    return ua::Variant{ua::Type::ByteString, false, {ua::Scalar(bytes)}, {}, {}};
}

} // namespace uabench
