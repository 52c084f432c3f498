#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class CDbList;
class QLineEdit;

// An existing SQLite database file and the name under which it is to be listed. The file is
// chosen at once when the dialog opens; choosing none ends the dialog with 0. The caller
// checks that the file exists.
class AddDbSQLiteDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 476;

    // The list the name is checked against may be null.
    explicit AddDbSQLiteDlg(QWidget* parent, CDbList* dbList = nullptr);
    ~AddDbSQLiteDlg() override;

    QString GetName() const { return m_Name; }
    QString GetFile() const { return m_File; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChooseFile();
    void OnNameChanged();
    void Refuse(const QString& text);

    CDbList* m_pDbList;
    QString m_File;
    QString m_Name;
    QLineEdit* m_NameEdit = nullptr;
};
