#pragma once

// The CTC dialogs: the list of a database's CTC systems, the set-up of one system with its
// configured sensors, and the serial number and model of one sensor.
#include "online/wireless/CtcUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CMyTree;
class COnlineUnitList;
class I_Db;
class OnlineUnitListModel;
class QComboBox;
class QTreeView;

// The sample counts a sensor of the part number offers at the sampling frequency.
std::vector<uint32_t> GetCtcSampleCountChoices(const QString& partNumber, int32_t samplingFrequency);
// The reading interval of a code: hours for 1 and above, minutes for -1 to -58, empty for 0,
// "??" below.
QString FormatCtcReadInterval(int32_t code);
// The window text of a control (an edit's contents, a button's or label's caption).
QString GetControlText(const QWidget* control);

// The CTC systems of the database whose tree the window shows. OK writes the unit list to the
// database and Cancel reloads it; so do Enter and Escape.
class CCTCDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_UNITS = 1559;
    static constexpr int IDC_ADD = 1550;
    static constexpr int IDC_EDIT = 1551;
    static constexpr int IDC_DELETE = 1552;
    static constexpr int IDC_OK = 1560;
    static constexpr int IDC_CANCEL = 1561;

    explicit CCTCDlg(CMyTree* treeWindow, QWidget* parent = nullptr);

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnOkButton();
    void OnCancelButton();

    // The text of a cell of the units list, as the list asks for it.
    QString GetUnitCellText(int row, int column) const;
    std::vector<int> GetSelectedRows() const;
    // The rows of the CTC units shown.
    int GetRowCount() const;
    void SelectRow(int row);
    QTreeView* GetList() const { return m_pList; }
    COnlineUnitList* GetUnitList() const { return m_pUnitList; }

protected:
    bool OnInitDialog() override;
    // Enter and Escape run the dialog's own OK and Cancel buttons, which save or reload the
    // unit list: ending without either would leave the edits in memory as if stored.
    void OnOK() override { OnOkButton(); }
    void OnCancel() override { OnCancelButton(); }
    bool OnCommand(int id, int code) override;

    // The unit dialog on the unit; IDOK or IDCANCEL.
    virtual int RunSensorsDialog(CCTC_Unit* unit);

private:
    std::vector<IOnlineUnit*> GetRowUnits() const;
    void ResetRowCount();

    CMyTree* m_pTree = nullptr;             // not owned
    I_Db* m_pDb = nullptr;                  // the tree's database
    COnlineUnitList* m_pUnitList = nullptr; // the database's; not owned
    QTreeView* m_pList = nullptr;
    OnlineUnitListModel* m_pModel = nullptr;
};

// One CTC system: its fields and its configured sensors, edited in a copy that the unit takes
// over at OK.
class CCTCSensorsDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_NAME = 1343;
    static constexpr int IDC_ADDRESS = 2234;
    static constexpr int IDC_LOGIN = 2236;
    static constexpr int IDC_PASSWORD = 2237;
    static constexpr int IDC_COMMENT = 1558;
    static constexpr int IDC_ENABLED = 2243;
    static constexpr int IDC_LOG = 2241;
    static constexpr int IDC_SENSORS = 1562;
    static constexpr int IDC_ADD = 1550;
    static constexpr int IDC_DELETE = 1552;
    static constexpr int IDC_READ_SENSORS = 2233;
    static constexpr int IDC_CREATE_TREE = 2232;
    static constexpr int IDC_OK = 1560;
    static constexpr int IDC_CANCEL = 1561;
    static constexpr int IDC_DROPDOWN = 2309;
    static constexpr int kNoColumn = 6;

    CCTCSensorsDlg(CMyTree* treeWindow, CCTC_Unit* unit, QWidget* parent = nullptr);

    void OnAddSensor();
    void OnDeleteSensors();
    void OnReadSensors();
    void OnCreateTree();
    void OnOkButton();

    // In-place editing of a cell (columns 2 to 5 of a row within the table); false for
    // another cell.
    bool EditCell(int row, int column);
    // The drop-down's current text taken into the edited entry; then hidden.
    void CommitDropDown();
    void HideDropDown();
    bool IsEditing() const { return m_nEditColumn != kNoColumn; }

    QString GetSensorCellText(int row, int column) const;
    const CTCSensorTable& GetSensors() const { return m_Sensors; }
    int GetRowCount() const { return int(m_Sensors.size()); }
    std::vector<int> GetSelectedRows() const;
    QTreeView* GetList() const { return m_pList; }
    QComboBox* GetDropDown() const { return m_pDropDown; }

protected:
    bool OnInitDialog() override;
    // Enter takes every field over, as the OK button does: the dialog closes with IDOK, so a
    // changed name or address must not be dropped. While a cell is edited Enter commits it.
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The sensor dialog; false on Cancel.
    virtual bool RunAddSensorDialog(uint32_t& serial, QString& partNumber);

private:
    CTCSensorEntry* EntryAt(int row);
    const CTCSensorEntry* EntryAt(int row) const;
    void ResetRowCount();
    void Redraw();
    QString FieldText(int id) const;

    CMyTree* m_pTree = nullptr;   // not owned
    CCTC_Unit* m_pUnit = nullptr; // not owned
    CTCSensorTable m_Sensors;     // the dialog's copy, in serial order
    QTreeView* m_pList = nullptr;
    OnlineUnitListModel* m_pModel = nullptr;
    QComboBox* m_pDropDown = nullptr;
    int m_nEditColumn = kNoColumn;
    int m_nEditRow = -1;
};

// The serial number and model of a new sensor.
class CCTCDlg_AddSensor : public platform::ui::Dialog {
public:
    static constexpr int IDC_TYPE = 2311;
    static constexpr int IDC_SERIAL = 2313;

    explicit CCTCDlg_AddSensor(QWidget* parent = nullptr);

    uint32_t m_Serial = 0;
    QString m_PartNum;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
