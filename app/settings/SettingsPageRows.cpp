#include "app/settings/SettingsPageRows.h"

#include "app/settings/TimeWindowText.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <optional>

bool ReadIntList(const ISettingsDlg& page, const QString& label, int32_t& setting) {
    const auto* row = page.FindRow<CComboIntTextProperty>(label);
    if (!row)
        return false;
    setting = row->GetValue();
    return true;
}

bool ReadReal(const ISettingsDlg& page, const QString& label, float& setting) {
    const auto* row = page.FindRow<CEditDblProperty>(label);
    if (!row)
        return false;
    setting = float(row->GetValue());
    return true;
}

namespace {

BoundRow Made(BoundRow::Kind kind, const QString& label, int32_t* setting) {
    BoundRow row;
    row.kind = kind;
    row.label = label;
    row.setting = setting;
    return row;
}

} // namespace

BoundRow SeparatorRow(const QString& title) {
    BoundRow row;
    row.label = title;
    return row;
}

BoundRow YesNoRow(const QString& label, int32_t& setting) {
    BoundRow row = Made(BoundRow::YesNo, label, &setting);
    return row;
}

BoundRow ChoiceRow(const QString& label, std::vector<TextDataOption> choices, int32_t& setting) {
    BoundRow row = Made(BoundRow::Choice, label, &setting);
    row.choices = std::move(choices);
    return row;
}

BoundRow IntListRow(const QString& label, std::vector<IntOption> options, int32_t& setting, int32_t minimum,
                    int32_t maximum, BoundRow::Kind kind) {
    BoundRow row = Made(kind, label, &setting);
    row.ints = std::move(options);
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}

BoundRow IntRow(const QString& label, int32_t& setting, int32_t minimum, int32_t maximum) {
    BoundRow row = Made(BoundRow::Int, label, &setting);
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}

BoundRow RealRow(const QString& label, float& setting, int32_t minimum, int32_t maximum) {
    BoundRow row = Made(BoundRow::Real, label, nullptr);
    row.real = &setting;
    row.minimum = minimum;
    row.maximum = maximum;
    return row;
}

BoundRow CustomRow(std::function<void(ISettingsDlg&)> build, std::function<void(const ISettingsDlg&)> apply) {
    BoundRow row = Made(BoundRow::Custom, QString(), nullptr);
    row.build = std::move(build);
    row.apply = std::move(apply);
    return row;
}

BoundRow OutsideYesNoRow(const QString& label, std::function<int32_t()> read,
                         std::function<void(int32_t)> write) {
    return CustomRow([label, read](ISettingsDlg& page) { page.AddYesNoRow(label, read()); },
                     [label, write](const ISettingsDlg& page) {
                         int32_t value = 0;
                         if (page.ReadYesNo(label, value))
                             write(value);
                     });
}

BoundRow BearingShapeRow(const QString& label, const QString& section, const QString& name) {
    return OutsideYesNoRow(
        label, [section, name] { return g_UserGlobalSettings.ReadBearingShape(section, name); },
        [section, name](int32_t value) {
            g_UserGlobalSettings.WriteBearingShape(section, name, uint32_t(value));
        });
}

bool BuildBoundRows(ISettingsDlg& page, const std::vector<BoundRow>& rows) {
    IPropertyGridCtrl* grid = page.m_pGrid;
    if (!grid)
        return false;
    for (const BoundRow& row : rows) {
        switch (row.kind) {
        case BoundRow::Separator:
            page.AddSeparator(row.label);
            break;
        case BoundRow::YesNo:
            page.AddYesNoRow(row.label, *row.setting);
            break;
        case BoundRow::Choice:
            page.AddChoiceRow(row.label, row.choices, *row.setting);
            break;
        case BoundRow::IntList:
            page.AddRow(new CComboIntTextProperty(grid, row.label, row.ints, *row.setting, row.editable,
                                                  row.minimum, row.maximum, nullptr, 0));
            break;
        case BoundRow::IntList2:
            page.AddRow(new CComboIntTextProperty2(grid, row.label, row.ints, *row.setting, row.editable,
                                                   row.minimum, row.maximum, nullptr, 0));
            break;
        case BoundRow::Int:
            page.AddIntRow(row.label, *row.setting, row.minimum, row.maximum);
            break;
        case BoundRow::Real:
            page.AddRow(new CEditDblProperty(grid, row.label, *row.real, row.minimum, row.maximum, nullptr));
            break;
        case BoundRow::Custom:
            row.build(page);
            break;
        }
    }
    return true;
}

bool ApplyBoundRows(const ISettingsDlg& page, const std::vector<BoundRow>& rows) {
    if (!page.m_pGrid)
        return false;
    for (const BoundRow& row : rows) {
        switch (row.kind) {
        case BoundRow::Separator:
            break;
        case BoundRow::YesNo:
            page.ReadYesNo(row.label, *row.setting);
            break;
        case BoundRow::Choice:
            page.ReadChoice(row.label, *row.setting);
            break;
        case BoundRow::IntList:
        case BoundRow::IntList2:
            ReadIntList(page, row.label, *row.setting);
            break;
        case BoundRow::Int:
            page.ReadInt(row.label, *row.setting);
            break;
        case BoundRow::Real:
            ReadReal(page, row.label, *row.real);
            break;
        case BoundRow::Custom:
            row.apply(page);
            break;
        }
    }
    return true;
}

BoundRow TimeWindowRow(const QString& label, int32_t& type, int32_t& size, ICallBack* callback) {
    const auto build = [label, &type, &size, callback](ISettingsDlg& page) {
        std::optional<QString> text = TimeWindowText({type, size});
        if (!text) {
            type = 0;
            size = -1;
            g_UserGlobalSettings.Save();
            text = g_strCommon.All;
        }
        std::vector<TextOption> options;
        for (const QString& choice : TimeWindowChoices())
            options.push_back({choice});
        page.AddRow(new CComboTextProperty(page.m_pGrid, label, std::move(options), *text, 1, callback));
    };
    const auto apply = [label, &type, &size](const ISettingsDlg& page) {
        if (const auto* row = page.FindRow<CComboTextProperty>(label)) {
            const TimeWindow window = ParseTimeWindowText(row->GetText());
            type = window.type;
            size = window.size;
        }
    };
    return CustomRow(build, apply);
}

void NormalizeTimeWindowRow(void* sender, const QString& label) {
    auto* item = static_cast<IPropertyItem*>(sender);
    if (!item || item->GetName() != label)
        return;
    if (auto* row = dynamic_cast<CComboTextProperty*>(item)) {
        row->SetText(NormalizeTimeWindowText(row->GetText()));
        row->UpdateInGrid();
    }
}
