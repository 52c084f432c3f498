#pragma once

#include <QString>

#include <vector>

// One machine label of a spectrum: its text (after merging, several lines separated by line
// feeds) and its frequency in Hz.
struct MachineLabel {
    QString text;
    double frequency = 0;
};

// Labels whose frequencies lie within the tolerance of an earlier kept one join it (texts on
// separate lines, the mean frequency); every text is then padded to the same line count and
// the labels are sorted by frequency.
std::vector<MachineLabel> MergeNearLabels(const std::vector<MachineLabel>& labels, double tolerance);
