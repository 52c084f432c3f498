#pragma once

#include "platform/ui/Dialog.h"

#include <QFont>

class CDataCell;
class CDBChild;

// The modeless dialog beside the database tree with which the reference and the limits of one
// cell are copied into the cells selected in the tree. On OK it checks the selection and tells
// the database window (message 1074), which reads the choices, destroys the dialog and copies.
// The dialog writes nothing itself.
class CopyCellPropDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // The dialog over the database window, its left edge 21 pixels right of the rectangle (in
    // screen coordinates) and vertically centred on it, shown; null without a database window.
    static CopyCellPropDlg* Create(CDBChild* dbWindow, CDataCell* sourceCell, int copyReference,
                                   int copyLimits, const platform::ui::RECT& rect);

    void GetChoices(int& copyLimits, int& copyReference, CDataCell*& sourceCell) const {
        copyLimits = m_copyLimits;
        copyReference = m_copyReference;
        sourceCell = m_sourceCell;
    }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CopyCellPropDlg(CDBChild* dbWindow, CDataCell* sourceCell, int copyReference, int copyLimits);

    // OK only while at least one choice is checked.
    void UpdateOkButton();
    // The selection holds cells to copy into; a failure has shown its message, if any.
    bool CheckSelection();
    void ShowInfo(const QString& text);

    CDBChild* m_dbWindow = nullptr;
    CDataCell* m_sourceCell = nullptr;
    int m_copyLimits = 0;
    int m_copyReference = 0;
    QFont m_boldFont;
    bool m_boldFontMade = false;
};

// The dialog for the owner with the source cell and the last choices, placed beside the
// rectangle (screen coordinates); null when it cannot be made.
inline CopyCellPropDlg* OpenCopyCellPropDlg(CDBChild* owner, CDataCell* source, int copyLimits, int copyReference,
                                            const platform::ui::RECT& rect) {
    return CopyCellPropDlg::Create(owner, source, copyReference, copyLimits, rect);
}
