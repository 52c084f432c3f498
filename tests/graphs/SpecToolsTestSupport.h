#pragma once

// Small helpers of the spectrum tools' tests: records of given lines and the answer to the
// one-value dialogs the tools ask with.
#include "controls/OneParamDlg.h"
#include "support/ModalDriver.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace spectools_test {

// The lines as every layout's values, phase 0 and no flags.
inline spectest::SpecLines LinesOf(const std::vector<float>& a) {
    spectest::SpecLines l;
    for (float x : a) {
        l.a.push_back(x);
        l.b.push_back(x);
        l.c.push_back(x);
        l.phase.push_back(0.f);
        l.flags.push_back(0);
    }
    return l;
}

// What the dialog showed.
struct ValueAnswer {
    QString caption, proposed;
};

// Types the text into the next one-value dialog and presses OK, recording what it showed (the
// record must outlive the dialog).
inline void AnswerValue(const QString& text, ValueAnswer* seen = nullptr) {
    modaltest::WhenModal([text, seen](QWidget* modal) {
        auto* dialog = dynamic_cast<OneTextDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (seen) {
            seen->caption = dialog->windowTitle();
            seen->proposed = edit->text();
        }
        edit->setText(text);
        modaltest::PressOk(dialog);
    });
}

} // namespace spectools_test
