#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class CDBChild;
class CDBTree;
class I_Db;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

// Copies the tree of a database window, with the measurements of a time interval, into a new
// local database file, which opens in a window of its own; the copied measurements can be
// deleted from the source. IDOK once an export ran (also when it found nothing to export).
class CTimeIntervalExportDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17120;
    static constexpr int IDC_SOURCE_NAME = 1476;
    static constexpr int IDC_FROM_DATE = 1496;
    static constexpr int IDC_FROM_TIME = 1501;
    static constexpr int IDC_TO_DATE = 1497;
    static constexpr int IDC_TO_TIME = 1499;
    static constexpr int IDC_EXPORT_NAME = 1474;
    static constexpr int IDC_EXPORT_PATH = 1475;
    static constexpr int IDC_BROWSE = 1811;
    static constexpr int IDC_DELETE_EXPORTED = 1812;
    static constexpr int IDC_SELECTED_ONLY = 2138;
    static constexpr int IDC_KEEP_EMPTY = 2139;
    static constexpr int IDC_OK = 1459;
    static constexpr int IDC_CANCEL = 1460;

    // The source tree window is not owned.
    explicit CTimeIntervalExportDlg(CDBTree* tree, QWidget* parent = nullptr);
    ~CTimeIntervalExportDlg() override;

    // "<source name>_<start>-<end>", the stamps "yyyymmddhhmmss", both without the seconds
    // when both end in "00".
    QString MakeDefaultExportName() const;
    // The path edit gets the file-safe form of the name edit, in the folder and with the
    // extension it holds, else in the database folder as ".vxb".
    void UpdateFileName();
    // The interval ends as the pickers give them, whole seconds, in program time.
    double GetIntervalStart() const;
    double GetIntervalEnd() const;
    // The default name of a source and an interval.
    static QString MakeDefaultExportName(const QString& sourceName, double start, double end);
    // The span of the readings that the export takes, in whole seconds, as the dialog proposes
    // it: of the tree window's selection with everything below it when selectedOnly is set and
    // something other than the root is selected, else of the whole tree; false when they hold no
    // reading.
    static bool ProposeInterval(CDBTree* tree, bool selectedOnly, double& start, double& end);

protected:
    bool OnInitDialog() override;
    // Enter runs the export.
    void OnOK() override { OnClickedOk(); }

private:
    // The pickers set to the proposal for the state of "Export selected items only".
    void ProposeIntervalInPickers();
    // ProposeInterval on the dialog's tree, each span read once per opening: the selection
    // cannot change while the dialog is up, and a large tree's span takes long to read.
    bool ProposeIntervalOnce(bool selectedOnly, double& start, double& end);
    void OnIntervalChanged();
    void OnNameChanged();
    void OnBrowseFile();
    void OnClickedOk();
    // Creates and opens the new database, copies into its window; false when no database or
    // window came of it, or the copy could read nothing (nothing of it is left then); told, when
    // the user was told why.
    bool RunExport(const QString& name, const QString& path, double start, double end, bool deleteData,
                   bool& told);
    // Closes the new window and deletes the new database with its file and list entry.
    void DiscardExport(CDBChild* window, I_Db* db);
    // The file is one of a configured or the source database, which must not be deleted.
    bool IsFileOfKnownDatabase(const QString& path) const;

    CDBTree* m_pTree = nullptr;
    I_Db* m_pDb = nullptr;
    QLineEdit* m_SourceName = nullptr;
    QDateEdit* m_FromDate = nullptr;
    QTimeEdit* m_FromTime = nullptr;
    QDateEdit* m_ToDate = nullptr;
    QTimeEdit* m_ToTime = nullptr;
    QLineEdit* m_ExportName = nullptr;
    QLineEdit* m_ExportPath = nullptr;
    QCheckBox* m_DeleteExported = nullptr;
    QCheckBox* m_SelectedOnly = nullptr;
    QCheckBox* m_KeepEmpty = nullptr;
    // The user changed the interval: a change of the box proposes none any more.
    bool m_bIntervalTyped = false;
    // The readings' times could not be read: told once an opening.
    bool m_bReadFailureTold = false;
    // The spans read at this opening: [0] the whole tree's, [1] the selection's.
    struct Proposal {
        bool read = false;
        bool found = false;
        double start = 0;
        double end = 0;
    };
    Proposal m_Proposals[2];
};
