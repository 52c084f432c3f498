#pragma once

#include "core/k220/PhysicalUnit.h"
#include "online/opcda/OpcTree.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <vector>

class IReadableOPCUnit;
class ListCtrlZebra;
class QCheckBox;
class QComboBox;
class QTreeWidgetItem;

// The choice of OPC items that become data cells: the item IDs of each unit's server, read
// through a filter, ticked, given a unit, added by hand, saved to and loaded from a setup file.
// It edits the units dialog's configuration in place; the opener restores a copy unless the
// dialog ends with OK.
class COPCGenericDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr int IDD = 730;
    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_UNIT_COMBO = 1463;
    static constexpr int IDC_UNIT_CHECK = 2056;
    static constexpr int IDC_SAVE = 1236;
    static constexpr int IDC_LOAD = 2057;
    static constexpr int IDC_READ = 2058;
    static constexpr int IDC_ADD_TAG = 2079;
    static constexpr int IDC_FILTER_LABEL = 2319;
    static constexpr int IDC_FILTER = 2320;
    // The line under the list that names the server being read while a read runs.
    static constexpr int IDC_READ_STATUS = 2321;
    static constexpr int kStandardUnitCount = 20;

    // The units are those offered, in the units dialog's order; addTag 1 shows "Add tag".
    COPCGenericDlg(OpcGenericConfig* config, std::vector<IReadableOPCUnit*> units, int addTag,
                   QWidget* parent = nullptr);

    // Refills the list from the configuration.
    void FillList();
    // Column 3 of the row shows the unit.
    void ShowRowUnit(int row, const k220::PhysicalUnit& unit);

    // The commands.
    void OnRead();
    // The unit's FindMatchingItems on a thread of its own while the dialog goes on painting.
    bool FindItemsAwayFromGui(IReadableOPCUnit* unit, const QString& filter, std::vector<QString>& items,
                              QString& error);
    void OnAddTag();
    void OnSave();
    void OnLoad();
    void OnUnitCheck();
    void OnUnitSelChange();

    ListCtrlZebra* GetList() const { return m_pList; }
    const std::vector<k220::PhysicalUnit>& GetStandardUnits() const { return m_StandardUnits; }

protected:
    bool OnInitDialog() override;

private:
    static constexpr int kColumnCount = 4;
    // The row of a column's widest text by its estimated width; -1 for none.
    struct WidestText {
        int row = -1;
        double estimate = 0;
    };
    // Each column as wide as its header and its widest text (an empty list's at least its
    // first width); the item column then takes the room left.
    void FitColumns(const std::array<WidestText, kColumnCount>& widest);
    // The item column as wide as its texts need or the room the other columns leave in the list.
    void GiveTagColumnTheRoomLeft();
    // A row's state changed: its check box (checkChanged) or its selection.
    void OnItemChanged(QTreeWidgetItem* row, bool checkChanged);
    // The selected row shows its unit in the unit controls.
    void LoadRowUnit(QTreeWidgetItem* row, OpcGenericLine* line);
    // The row just left takes the unit of the unit controls.
    void StoreRowUnit(QTreeWidgetItem* row, OpcGenericLine* line);
    static OpcGenericLine* LineOf(const QTreeWidgetItem* row);
    // Shows the text in the read's status line; an empty text hides the line.
    void ShowReadStatus(const QString& text);
    // The unit chosen for "Add tag", null when the question was cancelled.
    IReadableOPCUnit* ChooseTagUnit();

    OpcGenericConfig* m_pConfig;
    std::vector<IReadableOPCUnit*> m_Units;
    int m_AddTag;
    std::vector<k220::PhysicalUnit> m_StandardUnits;
    ListCtrlZebra* m_pList = nullptr;
    QComboBox* m_pUnitCombo = nullptr;
    QCheckBox* m_pUnitCheck = nullptr;
    bool m_bFilling = false;
    // What the item column's header and texts need.
    int m_TagWidthNeeded = 0;
};
