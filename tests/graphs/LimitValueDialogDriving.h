#pragma once

// Driving the limit-value dialog from inside its modal run: what it proposed is recorded, the
// value typed and OK pressed (or the dialog closed).
#include "core/NumberText.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "graphs/dialogs/ValueMarker.h"
#include "tests/controls/DialogDriving.h"

#include <QLineEdit>

namespace limitdialog_test {

constexpr int IDC_LIMIT_VALUE = 1658;
constexpr int IDC_LIMIT_OK = 1459;

// What the limit-value dialog proposed.
struct LimitDialogSeen {
    bool shown = false;
    QString caption;
    double value = 0;
    int below = 0;
    int above = 0;
};

// Records the proposal; types the value (an empty text keeps the proposal) and presses OK, or
// closes the dialog without ok.
inline std::function<void(QWidget*)> LimitDialog(LimitDialogSeen& seen, const QString& typed,
                                                 bool ok = true) {
    return [&seen, typed, ok](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QString::number(IDC_LIMIT_VALUE));
        const QList<CColorCombo_v2*> boxes = modal->findChildren<CColorCombo_v2*>();
        if (!dynamic_cast<CEditLimitValDlg*>(modal) || !edit || boxes.size() != 2) {
            ADD_FAILURE() << "limit dialog missing";
            modal->close();
            return;
        }
        seen.shown = true;
        seen.caption = modal->windowTitle();
        seen.value = TextToDouble(edit->text());
        boxes[0]->GetSelectedId(seen.below);
        boxes[1]->GetSelectedId(seen.above);
        if (!ok) {
            modal->close();
            return;
        }
        if (!typed.isEmpty())
            controlstest::TypeInto(modal, IDC_LIMIT_VALUE, typed);
        controlstest::ClickButton(modal, IDC_LIMIT_OK);
    };
}

} // namespace limitdialog_test
