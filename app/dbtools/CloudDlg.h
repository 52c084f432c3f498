#pragma once

#include "database/Progress.h"
#include "platform/ui/Dialog.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CDataCell;
class CProp;
class CPropLB;
class I_Db;
class XmlCloud;
struct SyncResult;

// The cloud settings of one database in a property list, and the four cloud commands run
// with the values being edited. The settings are stored only by OK.
class CCloudDlg : public platform::ui::Dialog, public CProgress {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 832;
    // The data cells of the tree window's selection, in tree order, without duplicates.
    using SelectionSource = std::function<std::vector<CDataCell*>()>;

    CCloudDlg(I_Db* db, SelectionSource selection, QWidget* parent = nullptr);
    ~CCloudDlg() override;

    // Greys the server, user and password rows while the settings are switched off.
    void UpdateRowStates();

    CPropLB* SettingsList() const { return m_pList; }
    XmlCloud* Settings() const { return m_pSettings.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSynchronize();
    void OnDeleteDatabase();
    void OnEraseAllReadings();
    void OnEraseSelectedReadings();
    void OnLogLevelChosen();
    // Runs the worker under the progress window; false when it was cancelled.
    bool RunCommand(ProgressWorkerFn worker, const QString& title, bool cancellable, void* result);
    // The done text under the program's name, or the failure format filled with the reason.
    void ShowOutcome(const SyncResult& result, const QString& done, const char16_t* failure);

    I_Db* m_pDb;
    SelectionSource m_Selection;
    CPropLB* m_pList = nullptr; // owned by the dialog's widgets
    std::unique_ptr<XmlCloud> m_pSettings;
    std::vector<CProp*> m_SwitchedRows;
    QStringList m_LogLevels;
    QString m_LogLevelText;
};
