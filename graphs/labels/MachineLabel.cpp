#include "graphs/labels/MachineLabel.h"

#include "graphs/labels/MachLblDlg_Time.h"

std::vector<MachineLabel> MergeNearLabels(const std::vector<MachineLabel>& labels, double tolerance) {
    // The time graph's label window merges its labels by the same rule.
    CMachLblDlg_Time::Labels pairs;
    pairs.reserve(labels.size());
    for (const MachineLabel& label : labels)
        pairs.emplace_back(label.text, label.frequency);
    std::vector<MachineLabel> merged;
    for (auto& [text, frequency] : CMachLblDlg_Time::MergeCloseLabels(pairs, tolerance))
        merged.push_back({std::move(text), frequency});
    return merged;
}
