#pragma once

#include "online/wireless/NimbetUnit.h"
#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>
#include <QComboBox>

#include <cstdint>
#include <functional>
#include <vector>

class CBranch;
class CMyTree;
class I_Db;
class COnlineUnitList;
class QLineEdit;
class QPushButton;
class QTreeView;

// The texts of a Nimbet dialog list, asked from the dialog each time a cell is drawn; setting the
// row count is a reset. Rows are striped and the headings cannot be clicked.
class NimbetListModel : public QAbstractTableModel {
public:
    using CellText = std::function<QString(int row, int column)>;

    NimbetListModel(QStringList headings, CellText text, QObject* parent)
        : QAbstractTableModel(parent), m_Headings(std::move(headings)), m_CellText(std::move(text)) {}

    void SetRowCount(int count);
    void Redraw();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_Headings;
    CellText m_CellText;
    int m_nRows = 0;
};

// The in-place drop-down: tells when its list closes (the close-up that hides it).
class NimbetDropDown : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closedUp();
};

// The modal dialog of the Nimbet gateways of a database and their sensors. It works on the live
// units of the database's unit list; only its OK button writes that list.
class NimbetDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17149;
    enum : int {
        IDC_GATEWAY_LIST = 1559,
        IDC_SENSOR_LIST = 1562,
        IDC_ADD = 1550,
        IDC_DELETE = 1552,
        IDC_OK_BUTTON = 1560,
        IDC_FIND = 1630,
        IDC_SET = 2299,
        IDC_REMOVE = 2301,
        IDC_ADD_TO_TREE = 2232,
        IDC_COMBO = 2300,
        IDC_EDIT_BOX = 2302,
        IDC_GATEWAYS_LABEL = 2298,
        IDC_SENSORS_LABEL = 2244,
    };
    // What the edit box edits.
    enum : uint32_t { EDIT_NAME = 1, EDIT_ADDRESS = 2, EDIT_WAKEUP = 4 };

    // The tree window of the database window; its root item gives the database.
    explicit NimbetDlg(CMyTree* tree, QWidget* parent = nullptr);
    ~NimbetDlg() override;

    // The selected rows of either list, ascending.
    void GetSelectedRows(QTreeView* list, std::vector<int32_t>& rows) const;
    // The gateway of the only selected gateway row; null otherwise.
    Nimbet_Unit* GetSelectedGateway() const;
    // Copies of the shown sensors of the selected sensor rows.
    NimbetSensorTable GetSelectedSensors() const;
    void RefreshSensorList();
    void UpdateGatewayButtons();
    void UpdateSensorButtons();
    // Enters every sensor a gateway of the database reports that the database's sensor list
    // does not hold as a wireless sensor yet.
    void AddGatewaySensorsToSensorList();
    void CreateMissingDbSensors() { AddGatewaySensorsToSensorList(); }

    // The commands.
    void OnAddGateway();
    void OnDeleteGateways();
    void OnOkButton();
    void OnFindSensors();
    void OnSetSensors();
    void OnRemoveSensors();
    void OnAddToTree();
    // Double clicks on a cell: the in-place editors.
    void OnGatewayDoubleClick(const QModelIndex& index);
    void OnSensorDoubleClick(const QModelIndex& index);
    // CBN_SELENDOK, CBN_CLOSEUP and EN_KILLFOCUS.
    void OnComboCommit();
    void OnComboCloseUp();
    void OnEditCommit();

    I_Db* GetDatabase() const { return m_pDb; }
    QTreeView* GetGatewayList() const { return m_pGatewayList; }
    QTreeView* GetSensorList() const { return m_pSensorList; }
    NimbetDropDown* GetDropDown() const { return m_pCombo; }
    QLineEdit* GetEditBox() const { return m_pEdit; }
    bool IsDropDownOpen() const { return m_bComboOpen != 0; }
    bool IsEditBoxOpen() const { return m_bEditOpen != 0; }
    const NimbetSensorTable& GetShownSensors() const { return m_Sensors; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnCommand(int id, int code) override;
    // Enter with no editor open is the OK button (the unit list is stored).
    void OnOK() override;
    // Escape and the close box drop what the dialog changed: the unit list is read again.
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    COnlineUnitList* GetUnitList() const;
    std::vector<IOnlineUnit*> GetGateways() const;
    QString GatewayCellText(int row, int column) const;
    QString SensorCellText(int row, int column) const;
    // The row count set anew; the selected rows that are left stay selected, as in an
    // owner-data list.
    static void SetRowCount(QTreeView* list, NimbetListModel* model, int count);
    void SetGatewayRowCount();
    void SetSensorRowCount(int count);
    QTreeView* MakeList(int id, QStringList headings, NimbetListModel** model,
                        NimbetListModel::CellText text);
    // The editor over the list's cell.
    void PlaceOverCell(QWidget* editor, QTreeView* list, const QModelIndex& index);
    void HideDropDown();
    void HideEditBox();
    void RedrawLists();

    CMyTree* m_pTree = nullptr; // not owned
    I_Db* m_pDb = nullptr;      // the root item's database
    CBranch* m_pRoot = nullptr;
    QTreeView* m_pGatewayList = nullptr;
    QTreeView* m_pSensorList = nullptr;
    NimbetListModel* m_pGatewayModel = nullptr;
    NimbetListModel* m_pSensorModel = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pFind = nullptr;
    QPushButton* m_pSet = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pAddToTree = nullptr;
    NimbetDropDown* m_pCombo = nullptr;
    int m_bComboOpen = 0;
    uint32_t m_nEditKey = 0;
    int m_nComboColumn = 0; // 1 sampling rate, 2 sample count
    QLineEdit* m_pEdit = nullptr;
    int m_bEditOpen = 0;
    Nimbet_Unit* m_pEditGateway = nullptr; // not owned
    uint32_t m_nEditMode = 0;
    NimbetSensorTable m_Sensors;
};
