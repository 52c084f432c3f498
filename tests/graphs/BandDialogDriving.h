#pragma once

// Driving the band dialog from inside its modal run: what it proposed is recorded, a name and
// an upper edge typed when given, and OK pressed.
#include "core/NumberText.h"
#include "tests/controls/DialogDriving.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace banddialog_test {

constexpr int IDC_BAND_NAME = 1474;
constexpr int IDC_BAND_FMIN = 1468;
constexpr int IDC_BAND_FMAX = 1469;
constexpr int IDC_BAND_OK = 1459;

struct BandDialogSeen {
    bool shown = false;
    QString name;
    double from = 0;
    double to = 0;
};

// Records the band dialog's proposal; a non-empty name and upper edge are typed; OK.
inline std::function<void(QWidget*)> BandDialog(BandDialogSeen& seen, const QString& name = {},
                                                const QString& to = {}) {
    return [&seen, name, to](QWidget* modal) {
        auto* nameEdit = modal->findChild<QLineEdit*>(QString::number(IDC_BAND_NAME));
        auto* fromEdit = modal->findChild<QLineEdit*>(QString::number(IDC_BAND_FMIN));
        auto* toEdit = modal->findChild<QLineEdit*>(QString::number(IDC_BAND_FMAX));
        if (!nameEdit || !fromEdit || !toEdit) {
            ADD_FAILURE() << "band dialog missing";
            modal->close();
            return;
        }
        seen = {true, nameEdit->text(), TextToDouble(fromEdit->text()), TextToDouble(toEdit->text())};
        if (!name.isEmpty())
            controlstest::TypeInto(modal, IDC_BAND_NAME, name);
        if (!to.isEmpty())
            controlstest::TypeInto(modal, IDC_BAND_FMAX, to);
        controlstest::ClickButton(modal, IDC_BAND_OK);
    };
}

} // namespace banddialog_test
