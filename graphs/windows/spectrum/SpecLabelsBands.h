#pragma once

// The label kind a label command of the spectrum window chooses (2 bearings .. 9 machine);
// 0 for any other command.
int LabelKindOfCommand(int command);
// The command that chooses the label kind; 0 for a kind without one.
int CommandOfLabelKind(int kind);

// The label commands of the spectrum window, by their command ids.
namespace spec_label_commands {
constexpr int kAddLabel = 33560;
constexpr int kAddLabelAtCursor = 33639;
constexpr int kDeleteLabel = 33564;
constexpr int kEditLabel = 33566;
constexpr int kSaveAsUser = 33655;
constexpr int kDeleteAllUser = 33657;
constexpr int kOnlySelectedBearing = 34140;
constexpr int kAddBand = 33660;
constexpr int kEditBand = 33663;
constexpr int kDeleteBand = 33664;
constexpr int kAddLimitValue = 33998;
constexpr int kEditLimitValue = 34000;
constexpr int kDeleteLimitValue = 34002;
constexpr int kHideLines = 34025;
constexpr int kShowHiddenLines = 34026;
} // namespace spec_label_commands
