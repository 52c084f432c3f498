#pragma once

#include "controls/DialogImages.h"
#include "platform/ui/Dialog.h"

class CMyCanvas;
class CMyImageButton;
class I_Db;
class IIconTreeWindow;
class QTreeWidget;

// The icon dialog: the database's icons listed, added from files, deleted, renamed (defaults
// mode) and marked as the default icons of machines and measuring points; the picked icon
// goes back through the caller's id. Changes reach the database only on OK.
class ImagesDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // An empty caption shows the dialog's own; a largest side below 1 takes the setting.
    ImagesDlg(QWidget* parent, I_Db* db, IIconTreeWindow* treeWindow, int32_t* iconId, bool defaultsMode,
              QString caption, int largestSide);
    ~ImagesDlg() override;

    bool HasChanges() const { return m_images.HasChanges(); }
    void SaveChanges() { m_images.Save(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* List() const;
    void FillList();
    void SelectRow(int row);
    std::vector<int> SelectedRows() const;
    void UpdatePreview();
    void OnAdd();
    void OnDelete();
    void OnNoIcon();
    void OnMachine() { SetSubType(1, true); }
    void OnMp1D() { SetSubType(2, true); }
    void OnMp2D() { SetSubType(3, true); }
    void OnMp3D() { SetSubType(4, true); }
    void OnNone() { SetSubType(0, true); }
    void SetSubType(int subType, bool fromButton);
    void ShowSubTypeMenu();
    void Rename(int row);

    I_Db* m_db;
    int32_t* m_pIconId;
    bool m_defaultsMode;
    QString m_caption;
    DialogImages m_images;
    CMyCanvas* m_canvas = nullptr;
};

// The picture dialog: the database's pictures listed, added, deleted and previewed; the
// chosen one is read with GetSelectedId after OK.
class ImageListDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // A selected id below 0 selects the first row.
    ImageListDlg(QWidget* parent, I_Db* db, QString caption, int32_t selectedId, IIconTreeWindow* treeWindow);
    ~ImageListDlg() override;

    // 0 when no picture was selected.
    int32_t GetSelectedId() const { return m_selectedId; }
    void SaveChanges() { m_images.Save(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* List() const;
    void FillList();
    void SelectRow(int row);
    void OnSelectionChanged();
    void OnAdd();
    void OnDelete();

    QString m_caption;
    int32_t m_selectedId;
    DialogImages m_images;
    CMyImageButton* m_preview = nullptr;
    const DlgImage* m_lastAdded = nullptr;
};
