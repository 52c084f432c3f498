// The detected frequencies in the dialog's labels.
#include "tools/gui/tremory/FrequencyLabels.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

using namespace Tremory;

namespace {

TEST(FrequencyLabelsTest, MainAndPossibleFrequencies) {
    QWidget dialog;
    auto* group = new QGroupBox(&dialog);
    // The labels and their group are found by object name, which is the control's number as text:
    // 2220 is the main frequency, 2221 to 2224 the possible ones, 2225 the group around them.
    group->setObjectName(QStringLiteral("2225"));
    std::vector<QLabel*> labels;
    for (int id = 2220; id <= 2224; ++id) {
        labels.push_back(new QLabel(&dialog));
        labels.back()->setObjectName(QString::number(id));
    }
    // A child of a hidden window reports itself as not visible, so the visibility checks below
    // need the dialog shown.
    dialog.show();
    struct Case {
        const char* name;
        FrequencyResult result;
        QStringList texts;
    };
    // Six frequencies meet four labels, so 85 and 95 are dropped; labels without a value show a
    // dash. Two significant digits turn 22.475 into 22 and 37.525 into 38.
    const std::vector<Case> cases = {
        {"found",
         {5.0, {25, 35, 55, 65, 85, 95}, kDetectionFound},
         {"Main Freq.: 5 Hz", "1. Posbl. Freq.: 25Hz", "2. Posbl. Freq.: 35Hz", "3. Posbl. Freq.: 55Hz",
          "4. Posbl. Freq.: 65Hz"}},
        {"two significant digits, fewer than four",
         {7.525, {22.475, 37.525}, kDetectionFound},
         {"Main Freq.: 7.5 Hz", "1. Posbl. Freq.: 22Hz", "2. Posbl. Freq.: 38Hz", "3. Posbl. Freq.: -",
          "4. Posbl. Freq.: -"}},
        {"none",
         {DBL_MAX, {}, kDetectionPeakNotFound},
         {"Main Freq.: - Hz", "1. Posbl. Freq.: -", "2. Posbl. Freq.: -", "3. Posbl. Freq.: -",
          "4. Posbl. Freq.: -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowDetectedFrequencies(&dialog, true, c.result);
        EXPECT_TRUE(group->isVisible());
        QStringList texts;
        for (QLabel* l : labels) {
            EXPECT_TRUE(l->isVisible());
            texts << l->text();
        }
        EXPECT_EQ(texts, c.texts);
    }
    // Switching off hides the group and all five labels, after they were visible in each case
    // above.
    ShowDetectedFrequencies(&dialog, false, {});
    EXPECT_FALSE(group->isVisible());
    for (QLabel* l : labels)
        EXPECT_FALSE(l->isVisible());
}

} // namespace
