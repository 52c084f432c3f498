#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class CDbList;
class QLineEdit;

// The name and the file of a new SQLite database. It proposes a file in the database folder
// named after the database, or one in another folder that the program remembers for its run,
// and keeps the file's name in step with the typed name. OK keeps the dialog open at the first
// check that fails; whether the file exists is the caller's check.
class CNewDbSQLiteDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 146;

    // A dialog shown again after a failed creation gets the name and file it gave: a file
    // given makes it start on "Other" under the backup caption. The list the name is checked
    // against may be null.
    explicit CNewDbSQLiteDlg(int defaultLocationAllowed, CDbList* dbList = nullptr,
                             const QString& name = QString(), const QString& file = QString(),
                             QWidget* parent = nullptr);
    ~CNewDbSQLiteDlg() override;

    QString GetName() const { return m_Name; }
    QString GetFile() const { return m_File; }

    // The other folder last confirmed, for the program run only; empty at start.
    static QString& RememberedOtherFolder();
    // The remembered folder when it exists, else the database folder, which is then remembered.
    static QString GetOtherFolder();
    // The database folder, the name and ".vxb".
    static QString DefaultFileFor(const QString& name);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnNameChanged();
    void OnFileChanged();
    void OnLocationKind();
    void OnBrowse();
    bool IsOtherChecked() const;
    void EnableFileChoice(bool other);
    void ShowFile();
    void Refuse(const QString& text, const QString& caption, uint32_t type);

    int m_DefaultAllowed;
    CDbList* m_pDbList;
    QString m_Name;
    QString m_File;
    bool m_Initialising = false;
    QLineEdit* m_NameEdit = nullptr;
    QLineEdit* m_FileEdit = nullptr;
};
