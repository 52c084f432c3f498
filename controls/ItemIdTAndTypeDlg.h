#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

// The id of an item of the machine tree and whether it is a tree item (1) or a data cell (2).
class ItemIdTAndTypeDlg : public platform::ui::Dialog {
public:
    ItemIdTAndTypeDlg(int32_t itemId, int32_t itemType, QWidget* parent = nullptr);
    ~ItemIdTAndTypeDlg() override;

    void GetTypeAndId(int32_t& type, int32_t& id) const;

    int32_t m_ItemId;
    int32_t m_ItemType; // 1 tree item, 2 data cell, 0 neither

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
