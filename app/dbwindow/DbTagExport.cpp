// Lining the machine tree up with the tags under which T516-family units publish their values:
// the tree with the device, address and OPC names of its cells, the custom OPC tags filled
// with the cells' tree paths, and the structure of a branch as JSON.
#include "app/dbwindow/DbTagExport.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "controls/OpenWrittenFile.h"
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/CellAdvisorJson.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "online/t516/T516Unit.h"
#include "platform/ui/MessageBox.h"

#include <QDir>

#include <json/json.h>

#include <exception>

void WriteTreeStructureText(QString& text, I_TreeItem* item, int depth,
                            const std::map<int32_t, QString>& standard,
                            const std::map<int32_t, QString>& custom) {
    if (!item)
        return;
    text += QString(2 * depth, QLatin1Char(' '));
    text += item->GetName().leftJustified(15, QLatin1Char(' '));
    I_DB_TreeItem* dbItem = item->AsDbItem();
    auto* cell =
        dbItem && dbItem->GetItemKind() == TREE_ITEM_DATA_CELL ? static_cast<CDataCell*>(dbItem) : nullptr;
    if (cell) {
        const auto name = standard.find(cell->GetId());
        if (name != standard.end()) {
            text += QStringLiteral("    ");
            if (IOnlineUnit* unit = cell->GetPointSensor()) {
                text += QStringLiteral("DEV[") + unit->GetName() + QStringLiteral("]   ");
                text += QStringLiteral("IP[") + unit->GetNetId() + QStringLiteral("]   ");
            }
            text += QStringLiteral("OPC[") + name->second + QLatin1Char(']');
            const auto customName = custom.find(cell->GetId());
            if (customName != custom.end())
                text += QStringLiteral("   CUSTOM_OPC[") + customName->second + QLatin1Char(']');
        }
    }
    text += QLatin1Char('\n');
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        WriteTreeStructureText(text, item->GetChild(i), depth + 1, standard, custom);
}

void CDBChild::OnExportTreeStructureAndOpc() {
    if (!m_pDb)
        return;
    COnlineUnitList* list = m_pDb->GetOnlineUnitManager();
    const std::vector<IOnlineUnit*> units = list ? list->ListUnits() : std::vector<IOnlineUnit*>();
    if (units.empty()) {
        // Without a unit there is nothing to line the tree up with: said, so the command is not silent.
        platform::ui::ShowMessageBox(
            this,
            QStringLiteral(
                "The tree structure and OPC names were not written: the database has no online unit."),
            g_strCommon.Info, platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
        return;
    }
    std::map<int32_t, QString> standard, custom;
    for (IOnlineUnit* unit : units) {
        if (auto* t516 = dynamic_cast<CT516_Unit*>(unit))
            t516->CollectUnitOpcNames(standard, custom);
    }
    if (!m_pTree)
        return;
    QString text;
    WriteTreeStructureText(text, m_pTree->GetRootItem(), 0, standard, custom);
    // A cancelled dialog leaves the path in the temporary folder, and the file goes there.
    QDir().mkpath(GetTempFolder());
    QString path = GetTempFolder() + QStringLiteral("/tree_struct_and_opc.txt");
    ShowSaveFileDialog(this, QStringLiteral("tree_struct_and_opc"), QStringLiteral("txt"), path);
    WriteUnicodeTextFile(path, text, false);
    OpenWrittenFile(this, path);
}

void CDBChild::OnFillCustomOpcTags() {
    auto* branch = dynamic_cast<CBranch*>(GetCurrentTreeItem());
    if (!branch || !m_pDb)
        return;
    QString text = QStringLiteral("Custom OPC tags for db ") + m_pDb->GetName() + QStringLiteral("\n\n");
    std::vector<CDataCell*> cells;
    branch->CollectCells(cells);
    for (CDataCell* cell : cells) {
        QString tag;
        if (!cell->GetCustomOpcName(tag))
            continue;
        cell->SetCustomOpcName(GetTreeItemPath(cell, true));
        QString line;
        if (cell->GetOpcTagName(line)) {
            cell->InsertIntoDb();
            text += line + QLatin1Char('\n');
        }
    }
    // Cancel writes nothing: the tags set above stay stored all the same.
    QString path;
    if (!ShowSaveFileDialog(this, QStringLiteral("custom_opc_") + MakeSafeFileName(m_pDb->GetName()),
                            QStringLiteral("txt"), path))
        return;
    WriteUnicodeTextFile(path, text, false);
    OpenWrittenFile(this, path);
}

bool CDBChild::BuildTreeStructureJson(CBranch* branch, Json::Value& out) {
    if (!branch)
        return false;
    // The structure only: no record data is asked of the cells.
    try {
        out = branch->ExportTreeJson(AdvisorRecordSelection{});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
