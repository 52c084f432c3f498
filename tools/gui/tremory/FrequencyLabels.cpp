/*
 * Writes a detection result into the dialog's labels, which it finds by their numeric ids as
 * object names, and shows or hides them with their group box. Labels the dialog lacks are skipped.
 */
#include "tools/gui/tremory/FrequencyLabels.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrTremory.h"
#include "platform/ui/Wnd.h"

#include <QWidget>

namespace Tremory {

namespace {

constexpr int kGroup = 2225;
constexpr int kMainLabel = 2220;

// DBL_MAX marks a missing frequency and must not be formatted as a number.
QString ValueText(double value) {
    return value == DBL_MAX ? QStringLiteral("-") : FormatValueText(value, 2);
}

} // namespace

void ShowDetectedFrequencies(QWidget* dialog, bool show, const FrequencyResult& result) {
    if (!dialog)
        return;
    auto item = [dialog](int id) { return dialog->findChild<QWidget*>(QString::number(id)); };
    // The range runs from the main label to the group box, so the ids between them must belong to
    // this block.
    for (int id = kMainLabel; id <= kGroup; ++id)
        if (QWidget* w = item(id))
            w->setVisible(show);
    if (!show)
        return;
    const QString hz = UnitToText(k220::UnitHz);
    if (QWidget* main = item(kMainLabel))
        platform::ui::SetWindowTextOf(main, g_strTremory.MainFreq + QStringLiteral(": ") +
                                                ValueText(result.mainFrequency) + QStringLiteral(" ") + hz);
    for (int n = 1; n <= 4; ++n) {
        QWidget* label = item(kMainLabel + n);
        if (!label)
            continue;
        QString text =
            QString::number(n) + QStringLiteral(". ") + g_strTremory.PossibleFreq + QStringLiteral(": ");
        // Label n takes entry n - 1. A shorter list leaves a dash without a unit.
        if (size_t(n) <= result.possibleFrequencies.size())
            text += ValueText(result.possibleFrequencies[size_t(n - 1)]) + hz;
        else
            text += QStringLiteral("-");
        platform::ui::SetWindowTextOf(label, text);
    }
}

} // namespace Tremory
