#pragma once

#include "platform/ui/Dialog.h"

class CGraphTabCtrl;
class I_Db;
class Protocol;
class QPushButton;
class QTreeWidget;

// The stored pages of a database: opened in the graph tab control, marked to open with
// the database window, exported to and imported from page files (open mode), or deleted
// (delete mode). The pages stay owned by the database.
class TreeProtocolDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    enum { kOpenMode = 0, kDeleteMode = 1 };

    TreeProtocolDlg(I_Db* db, CGraphTabCtrl* tabCtrl, int mode, QWidget* parent = nullptr);

    // The page's type as the list shows it.
    static QString PageTypeText(const Protocol* page);
    // The page's text in a page file; false with the error message's text.
    static bool ExportPageFile(const Protocol& page, const QString& path, QString& error);
    // A new page (not stored, no name) from a page file; null with the error message's text.
    static Protocol* ImportPageFile(const QString& path, QString& error);

    void FillList();
    void UpdateButtons();
    void OnBnClickedAction();
    void OnBnClickedImport();
    void OnBnClickedExport();
    void OnBnClickedClose();
    // The page of the row; null outside the list.
    Protocol* PageOfRow(int row) const;

    I_Db* m_pDb = nullptr;
    CGraphTabCtrl* m_pTabCtrl = nullptr;
    int m_nMode = kOpenMode;
    QPushButton* m_BtnAction = nullptr;
    QPushButton* m_BtnClose = nullptr;
    QPushButton* m_BtnImport = nullptr;
    QPushButton* m_BtnExport = nullptr;
    QTreeWidget* m_List = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedClose(); }
    void DoDataExchange(platform::ui::DataExchange* dx) override;

private:
    void SelectedPages(std::vector<Protocol*>& out) const;
    bool OpenMode() const { return m_nMode != kDeleteMode; }
};
