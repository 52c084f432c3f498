#pragma once

#include "controls/PropertyItem.h"
#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CFloatingEdit;
class CListColourSetCtrl;
class CTreeDlg;
class QPushButton;
class XmlGearbox;
class XmlGearboxStage;

// The output speed of a stage as a multiple of its input speed: the given ratio when above 0,
// else the teeth quotient (1 when the output teeth are 0, so that no speed becomes infinite).
double GearboxStageRatio(const XmlGearboxStage& stage);

// The Gears tab: the simple gearbox of one item, its stages with their teeth or ratio and the
// bearings of their shafts. It works on a copy that OK copies back into the item.
class CTreeGears : public platform::ui::Dialog, public CEditResponse {
public:
    static constexpr int IDD = 17143;
    static constexpr int IDC_LIST = 1646;
    static constexpr int IDC_STAGE_LABEL = 1652;
    static constexpr int IDC_ADD = 1647;
    static constexpr int IDC_REMOVE = 1648;
    static constexpr int IDC_BEARINGS_LABEL = 1653;
    static constexpr int IDC_INPUT = 1649;
    static constexpr int IDC_OUTPUT = 1650;
    static constexpr int kColumnCount = 7;

    CTreeGears(CTreeDlg* parent, CBranch* item);
    ~CTreeGears() override;

    // Copies the working gearbox into the item; always true.
    bool SaveGearbox();
    // The product of the ratios of the first n + 1 stages (all when fewer); false, ratio 1,
    // without stages.
    bool GetSpeedRatio(double& ratio, int32_t n) const;

    CListColourSetCtrl* GetList() const { return m_pList; }
    XmlGearbox* GetGearbox() const { return m_pGearbox.get(); }
    CFloatingEdit* GetEditor() const { return m_pEdit; }
    int GetEditColumn() const { return m_nEditColumn; }

    // Handlers, public for the tests' sake as the controls reach them.
    void OnAdd();
    void OnRemove();
    void OnInputBearings() { EditShaftBearings(true); }
    void OnOutputBearings() { EditShaftBearings(false); }
    void BeginCellEdit(int row, int column);
    void OnEditDone();
    void NotifyChanged(QWidget* editor) override;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DECLARE_MESSAGE_MAP()

private:
    static const platform::ui::DialogTemplate* Template();
    void FillList();
    void UpdateButtons();
    void OnListItemChanged();
    void EditShaftBearings(bool input);
    void EditShaftBearingsOfRow(int row, bool input);

    CTreeDlg* m_pParent;
    CBranch* m_pItem; // not owned
    std::unique_ptr<XmlGearbox> m_pGearbox;
    CFloatingEdit* m_pEdit = nullptr; // deletes itself
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    QString m_strEdit;
    CListColourSetCtrl* m_pList = nullptr;
    bool m_bInitialised = false;
};

// The bearings of one stage shaft, edited on a copy; after OK GetBearings gives the list.
class CTreeGear_Bearings : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17144;
    static constexpr int IDC_LIST = 1037;
    static constexpr int IDC_ADD = 1031;
    static constexpr int IDC_REMOVE = 1032;
    static constexpr int ID_INNER_FIXED = 33197;
    static constexpr int ID_OUTER_FIXED = 33198;
    // Shafts.
    static constexpr int SHAFT_OUTPUT = 1;
    static constexpr int SHAFT_INPUT = 2;

    CTreeGear_Bearings(const std::vector<BearingRec>& bearings, CBranch* item, int stage, int shaft);

    const std::vector<BearingRec>& GetBearings() const { return m_Bearings; }
    CListColourSetCtrl* GetList() const { return m_pList; }

    void OnAdd();
    void OnRemove();
    void OnListRightClick();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

    DECLARE_MESSAGE_MAP()

private:
    static const platform::ui::DialogTemplate* Template();
    void FillList();
    void UpdateRemoveButton();

    std::vector<BearingRec> m_Bearings;
    CBranch* m_pItem;
    int m_Stage;
    int m_Shaft;
    CListColourSetCtrl* m_pList = nullptr;
};
