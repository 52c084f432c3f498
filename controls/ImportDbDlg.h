#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// The two Access files of a database of the program's earlier generation that is to be
// converted: the database file and its service database file, chosen with the browse buttons
// or typed into the boxes. OK without a database file ends the dialog as cancelled; OK on a
// path that names no file says so and keeps the dialog open.
class ImportDbDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit ImportDbDlg(QWidget* parent = nullptr);
    ~ImportDbDlg() override;

    QString GetDatabasePath() const { return m_DatabasePath; }
    QString GetServicePath() const { return m_ServicePath; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowseDatabase();
    void OnBrowseService();

    QString m_DatabasePath;
    QString m_ServicePath;
};

// The browse of an Access file in both import dialogs: the chosen file's path, or an empty
// path when the user cancels.
QString BrowseForAccessFile(QWidget* owner, const QString& title, const QString& filter);
// "Access  database (*.mdb)" for "*.mdb".
QString AccessDatabaseFilter();
