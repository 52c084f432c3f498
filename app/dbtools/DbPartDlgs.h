#pragma once

#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

class I_Db;

// Whether a database is split into partition databases, and the size of a partition in MB
// (at least 100). The caller sets both before the run and reads them after OK.
class CDBPartitioningSetup : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17130;

    explicit CDBPartitioningSetup(QWidget* parent = nullptr);

    bool m_Enabled = false;
    int32_t m_SizeMB = 9000;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnEnabledClicked();
    void EnableSize();
};

// Repairs on one database: resetting the "has data" mark of its dynamic cells.
class DbRestoreToolsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 749;

    explicit DbRestoreToolsDlg(I_Db* db);

private:
    void OnResetDynamicHasData();

    I_Db* m_pDb;
};

// One name chosen from a sorted list: the partition database to open.
class DbSelect_Part : public platform::ui::Dialog {
public:
    static constexpr int IDD = 17129;

    explicit DbSelect_Part(const QStringList& names);

    QString GetChosenName() const { return m_Chosen; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QStringList m_Names;
    QString m_Chosen;
};
