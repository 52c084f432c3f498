#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

class I_Db;
class QComboBox;
struct TreeNoteRec;

// Writes or changes one note of a tree item: its moment, text, failure, severity and solved
// flag. The caller owns the note and stores it; the record changes only on OK. The database
// only supplies its failure list.
class CDlgNotes : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17083;
    static constexpr int IDC_TEXT = 1023;
    static constexpr int IDC_DATE = 1049;
    static constexpr int IDC_TIME = 1047;
    static constexpr int IDC_FAILURE = 1727;
    static constexpr int IDC_SEVERITY = 1267;
    static constexpr int IDC_SOLVED = 1730;

    CDlgNotes(QWidget* parent, TreeNoteRec* note, I_Db* db, int32_t maxLength);
    ~CDlgNotes() override;

    // The failure entries: "None" (1) first, then the built-in failures and the database's
    // own (2) in the order of the locale, each carrying its code.
    void FillFailureList();
    // "None" (0), then 10% to 100% in steps of 10.
    void FillSeverityList();
    // The chosen or typed severity in percent; 0 outside 0 to 100. False for an empty list.
    bool GetSeverity(int32_t& severity) const;

protected:
    bool OnInitDialog() override;
    void OnOkButton();
    void OnOK() override { OnOkButton(); }
    void OnTextChanged();

private:
    QComboBox* Combo(int id) const;

    TreeNoteRec* m_pNote;
    int32_t m_MaxLength;
    I_Db* m_pDb;
};
