#pragma once

#include "app/settings/SettingsPage.h"

#include <cstdint>
#include <functional>
#include <vector>

// Read-back of the row kinds the graph, route and skin pages add to the shared ones: false
// leaves the setting as it was (row missing or of another class).

// An integer list (either combo variant): the integer it holds.
bool ReadIntList(const ISettingsDlg& page, const QString& label, int32_t& setting);
// A real row, narrowed to the single-precision setting.
bool ReadReal(const ISettingsDlg& page, const QString& label, float& setting);

// One row of a page bound to one setting, so that a page builds and applies its rows from one
// list and the two can never disagree.
struct BoundRow {
    enum Kind { Separator, YesNo, Choice, IntList, IntList2, Int, Real, Custom };
    Kind kind = Separator;
    QString label;
    int32_t* setting = nullptr;
    float* real = nullptr;
    std::vector<TextDataOption> choices;
    std::vector<IntOption> ints;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t editable = 1;
    // A row of the page's own kind.
    std::function<void(ISettingsDlg&)> build;
    std::function<void(const ISettingsDlg&)> apply;
};

BoundRow SeparatorRow(const QString& title);
BoundRow YesNoRow(const QString& label, int32_t& setting);
BoundRow ChoiceRow(const QString& label, std::vector<TextDataOption> choices, int32_t& setting);
// An integer list finished by the grid (IntList2) or by its own combo (IntList).
BoundRow IntListRow(const QString& label, std::vector<IntOption> options, int32_t& setting, int32_t minimum,
                    int32_t maximum, BoundRow::Kind kind = BoundRow::IntList2);
BoundRow IntRow(const QString& label, int32_t& setting, int32_t minimum, int32_t maximum);
BoundRow RealRow(const QString& label, float& setting, int32_t minimum, int32_t maximum);
BoundRow CustomRow(std::function<void(ISettingsDlg&)> build, std::function<void(const ISettingsDlg&)> apply);
// A yes/no row over a flag that is no field of the settings object: read when built, handed
// over when applied.
BoundRow OutsideYesNoRow(const QString& label, std::function<int32_t()> read,
                         std::function<void(int32_t)> write);
// The yes/no row of a graph's bearing shape, kept in cfg.ini only and written when applied.
BoundRow BearingShapeRow(const QString& label, const QString& section, const QString& name);

// Appends the rows in order; false and nothing added without a grid.
bool BuildBoundRows(ISettingsDlg& page, const std::vector<BoundRow>& rows);
// Writes each row found by its label, of the class it was built with, into its setting;
// false and nothing written without a grid.
bool ApplyBoundRows(const ISettingsDlg& page, const std::vector<BoundRow>& rows);

// The editable time-window row over a pair of settings, reporting its changes to the
// callback. A stored pair it cannot show is reset to all readings and written to cfg.ini at
// once; applied, the meaning of its text goes into the pair.
BoundRow TimeWindowRow(const QString& label, int32_t& type, int32_t& size, ICallBack* callback);
// The change report of an item: the time-window row of this label gets its normal text.
void NormalizeTimeWindowRow(void* sender, const QString& label);
