#pragma once

#include "model/cells/LimitPacks.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <vector>

class CDataCell;
class CLimitsTool2;
class I_Db;
class QComboBox;

// The absolute limit pack of one band of a spectrum cell: quantity, unit, detection type and
// the limit values with their zone states. Edits a copy of the band's first enabled pack, or a
// new pack; OK writes it into the cell and stores the cell, Cancel changes nothing.
class CDynAbsLimitPack : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CDynAbsLimitPack(const QString& bandGuid, CDataCell* cell, QWidget* parent = nullptr);
    ~CDynAbsLimitPack() override;

    // The pack being edited; null once OK handed a new pack to the cell.
    const LimitsPack* GetPack() const { return m_pPack.get(); }
    CLimitsTool2* GetLimitEditor() const { return m_pLimitEditor.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillDefaults();
    // The units of the quantity; the one equal to `selected` chosen, else the first.
    void FillUnits(int32_t quantity, const k220::PhysicalUnit* selected);
    void OnQuantityChange();
    void OnOkButton() { OnOK(); }
    void OnCancelButton() { OnCancel(); }
    QComboBox* Combo(int id) const;

    std::unique_ptr<LimitsPack> m_pPack;
    LimitsPackPtr m_pStoredPack; // the cell's pack being edited; null for a new one
    std::unique_ptr<CLimitsTool2> m_pLimitEditor;
    I_Db* m_pDb;
    CDataCell* m_pCell;
    std::vector<QString> m_BandGuids; // of the band box's entries
};
