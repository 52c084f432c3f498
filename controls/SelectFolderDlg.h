#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>

class QLineEdit;

// Asks for a folder path, typed or picked with the folder browser. OK warns when the folder
// does not exist; the dialog then stays open unless the caller accepts a missing folder.
class SelectFolderDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    SelectFolderDlg(const QString& caption, const QString& folderPath, int32_t acceptMissing,
                    QWidget* parent = nullptr);
    ~SelectFolderDlg() override;

    QString m_Caption;
    QString m_FolderPath;
    int32_t m_AcceptMissing = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();
    QLineEdit* PathEdit() const;
};
