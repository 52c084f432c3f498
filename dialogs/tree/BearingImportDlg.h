#pragma once

#include "database/DbRecords.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CListColourSetCtrl;
class I_Db;

// Reads the bearings of a user bearing library file in place of the built-in text reader
// (ReadUserBearingFile) while registered.
class IBearingLibraryReader {
public:
    virtual ~IBearingLibraryReader() = default;
    // False when the file cannot be read.
    virtual bool ReadBearingLibrary(const QString& path, std::vector<BearingRec>& bearings) = 0;
};

// The registered reader, or null; the caller keeps it alive while registered.
void SetBearingLibraryReader(IBearingLibraryReader* reader);
IBearingLibraryReader* GetBearingLibraryReader();

// The user bearing library in the data folder.
QString GetUserBearingLibraryPath();

// Reads a user bearing file of our text form: one bearing a line, "Name;NB;BD;PD;CA" for a
// bearing given by its geometry or "Name;;;;;FTF;BSF;BPFO;BPFI" for one given by its orders;
// blank lines and lines starting with '#' are skipped, a malformed line too. False when the
// file cannot be opened.
bool ReadUserBearingFile(const QString& path, std::vector<BearingRec>& bearings);

// Picks bearings from the given library bearings followed by those of a bearing library file: a list of its
// bearings, several selectable, with OK and Cancel. With the check flag, chosen names already in the check
// list are refused and the dialog stays open.
class BearingImportDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 482;
    static constexpr int IDC_LIST = 1037;

    BearingImportDlg(const QString& path, const QString& caption, QWidget* parent,
                     const std::vector<BearingRec>* checkList, bool check,
                     const std::vector<BearingRec>& library = {});

    // The library was read and holds at least one bearing.
    bool HasLibrary() const { return !m_Library.empty(); }
    const std::vector<BearingRec>& GetLibrary() const { return m_Library; }
    // The chosen bearings after OK, in list order.
    const std::vector<BearingRec>& GetBearings() const { return m_Chosen; }
    CListColourSetCtrl* GetList() const { return m_pList; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    static const platform::ui::DialogTemplate* Template();

    QString m_Caption;
    std::vector<BearingRec> m_Library;
    std::vector<BearingRec> m_CheckList;
    bool m_bCheck;
    std::vector<BearingRec> m_Chosen;
    CListColourSetCtrl* m_pList = nullptr;
};

// The Add of the bearing pages: the busy cursor, the database's bearing library and the library
// file, and the chooser on both. With neither holding a bearing the "library is empty"
// information is shown. True after OK with the chosen bearings.
bool ChooseLibraryBearings(QWidget* parent, I_Db* db, const std::vector<BearingRec>* checkList, bool check,
                           std::vector<BearingRec>& chosen);
