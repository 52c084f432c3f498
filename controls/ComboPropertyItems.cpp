/*
 * Implements the property grid cells whose value is picked from a list: texts, texts with data or
 * names, integer, unsigned and real numbers, units, and coloured texts. Each item holds its
 * options and its value or selected index, draws the matching text in DrawValue, and in BeginEdit
 * opens a floating combo over the cell with the current option preselected. SetValueText maps a
 * text back to an option, and the numeric items also parse typed numbers. The owner hears of a
 * change through Notify, which some setters call themselves and others leave to
 * NotifyValueChanged.
 */
#include "controls/ComboPropertyItems.h"

#include "controls/ColorCombo.h"
#include "controls/DrawPrimitives.h"
#include "controls/FloatingEditors.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include "platform/ui/DialogTemplate.h"

#include <QLineEdit>

#include <cfloat>

using namespace platform::ui;

namespace {

void Notify(ICallBack* callback, IPropertyItem* item) {
    // Called last: the owner may delete the item from its callback.
    if (callback)
        callback->OnCallback(item, 0);
}

// The editor rectangle: the cell 1 pixel narrower on each side and 1 pixel down.
RECT EditorRect(const RECT& cell) {
    // The height stays the same: {0, 0, 100, 20} becomes {1, 1, 99, 21}.
    return {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom + 1};
}

// The BeginEdit methods rely on this before they use the grid, which may be null; a collapsed cell
// or a read-only item opens nothing, and they return 0.
bool CanOpen(const IPropertyItem& item, const RECT& cell) {
    return item.GetGrid() && cell.Width() > 0 && cell.Height() > 0 && item.CanEdit();
}

uint32_t ComboStyle(bool editable) {
    return WS_CHILD | WS_VISIBLE | WS_VSCROLL | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
}

// Fills and opens the combo: the entry `select` selected, or the text (all selected) when it
// is -1 and the combo is editable; the list dropped down when asked.
template <class Combo>
void FillCombo(Combo* combo, IPropertyGridCtrl* grid, const QStringList& texts, int select,
               const QString& text, bool dropDown) {
    combo->setFont(grid->font());
    combo->addItems(texts);
    combo->setFocus(Qt::OtherFocusReason);
    if (select >= 0) {
        combo->setCurrentIndex(select);
    } else {
        // Qt makes the first entry current when items are added to an empty combo, so a value that
        // is no option would show as entry 0 without this. It has to come before setEditText,
        // since changing the index replaces the edit text.
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->setEditText(text);
            combo->lineEdit()->selectAll();
        }
    }
    // The popup comes last, when entries and selection are in place.
    if (dropDown)
        combo->showPopup();
}

CFloatingComboBox* OpenCombo(IPropertyItem& item, const RECT& cell, bool editable, const QStringList& texts,
                             int select, const QString& text, bool dropDown) {
    IPropertyGridCtrl* grid = item.GetGrid();
    // The combo is handed the item it edits; the BeginEdit methods drop the returned pointer and
    // keep no track of the editor.
    auto* combo = new CFloatingComboBox(grid->viewport(), ComboStyle(editable), EditorRect(cell), &item);
    FillCombo(combo, grid, texts, select, text, dropDown);
    return combo;
}

// Used to preselect an entry, while lookups use FirstIndexWhere. They differ only on duplicates:
// for options valued 5, 7, 5 and the value 5 this returns 2, the other 0.
template <class Options, class Pred> int LastIndexWhere(const Options& options, Pred pred) {
    for (int i = int(options.size()) - 1; i >= 0; --i)
        if (pred(options[i]))
            return i;
    return -1;
}

template <class Options, class Pred> int FirstIndexWhere(const Options& options, Pred pred) {
    for (int i = 0; i < int(options.size()); ++i)
        if (pred(options[i]))
            return i;
    return -1;
}

// Keeps the order of the options, so a row of the combo and an index into m_options are the same
// number.
template <class Options> QStringList TextsOf(const Options& options) {
    QStringList texts;
    for (const auto& option : options)
        texts << option.text;
    return texts;
}

int ValPrec() {
    // Read at each use, so a changed setting shows at the next drawing.
    return g_UserGlobalSettings.ValPrec;
}

} // namespace

// --- text ---

void CComboTextProperty::SetValueText(const QString& text) {
    // Any text is accepted, whether or not it is an option, and the owner is notified even if it
    // equals the old one.
    m_text = text;
    Notify(m_pCallback, this);
}

void CComboTextProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

int32_t CComboTextProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, m_text);
}

int32_t CComboTextProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    // A text outside the options gives -1: the editable combo then shows it as typed text, the
    // plain list shows no entry.
    const int select = FirstIndexWhere(m_options, [&](const TextOption& o) { return o.text == m_text; });
    OpenCombo(*this, rect, m_editable, TextsOf(m_options), select, m_text, !m_editable);
    return 1;
}

// --- text with data ---

void CComboTextDataProperty::SetValueText(const QString& text) {
    const int index = FirstIndexWhere(m_options, [&](const TextDataOption& o) { return o.text == text; });
    // An unknown text sets the data to 0, which selects whichever option carries 0, if there is
    // one. The owner is not notified here.
    m_value = index >= 0 ? m_options[index].data : 0;
}

void CComboTextDataProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

int32_t CComboTextDataProperty::GetValue() const {
    TextDataOption option;
    // The stored data may match no option; 0 is returned then, so 0 alone does not prove that a
    // choice was made.
    return GetSelectedOption(option) ? m_value : 0;
}

int CComboTextDataProperty::SelectValue(int32_t data) {
    const int index = FirstIndexWhere(m_options, [&](const TextDataOption& o) { return o.data == data; });
    // A miss is reported as the number of options, not as -1, and leaves the value alone: with 3
    // options the caller gets 3.
    if (index < 0)
        return int(m_options.size());
    m_value = data;
    return index;
}

QString CComboTextDataProperty::GetValueText() const {
    TextDataOption option;
    return GetSelectedOption(option) ? option.text : QString();
}

// On failure the caller's option is left untouched.
bool CComboTextDataProperty::GetSelectedOption(TextDataOption& option) const {
    const int index = FirstIndexWhere(m_options, [&](const TextDataOption& o) { return o.data == m_value; });
    if (index < 0)
        return false;
    option = m_options[index];
    return true;
}

int32_t CComboTextDataProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, GetValueText());
}

int32_t CComboTextDataProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    const int select = LastIndexWhere(m_options, [&](const TextDataOption& o) { return o.data == m_value; });
    OpenCombo(*this, rect, false, TextsOf(m_options), select, QString(), true);
    return 1;
}

// --- text with name ---

CComboNameTextProperty::CComboNameTextProperty(IPropertyGridCtrl* grid, const QString& name,
                                               std::vector<TextNameOption> options,
                                               const QString& selectedName, ICallBack* callback)
    : IPropertyItem(grid, name), m_pCallback(callback), m_options(std::move(options)) {
    // Searches the member, because the parameter has already been moved from. An unknown name
    // falls back to the first option; with no options the clamp below gives -1, which
    // GetSelectedOption rejects.
    m_selected = std::max(
        0, FirstIndexWhere(m_options, [&](const TextNameOption& o) { return o.name == selectedName; }));
    if (m_selected >= int(m_options.size()))
        m_selected = int(m_options.size()) - 1;
}

CComboNameTextProperty::CComboNameTextProperty(IPropertyGridCtrl* grid, const QString& name,
                                               std::vector<TextNameOption> options, int32_t selectedIndex,
                                               ICallBack* callback)
    : IPropertyItem(grid, name), m_pCallback(callback), m_options(std::move(options)) {
    // The index is clamped: with 3 options -5 becomes 0 and 7 becomes 2; with none the result is
    // -1.
    m_selected = std::max(0, selectedIndex);
    if (m_selected >= int(m_options.size()))
        m_selected = int(m_options.size()) - 1;
}

void CComboNameTextProperty::SetValueText(const QString& text) {
    const int index = FirstIndexWhere(m_options, [&](const TextNameOption& o) { return o.text == text; });
    // An unknown text keeps the selection; of several options with the same text the first is
    // taken.
    if (index >= 0)
        m_selected = index;
}

void CComboNameTextProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

bool CComboNameTextProperty::GetSelectedOption(TextNameOption& option) const {
    if (m_selected < 0 || m_selected >= int(m_options.size()))
        return false;
    option = m_options[m_selected];
    return true;
}

bool CComboNameTextProperty::SelectByName(const QString& name) {
    const int index = FirstIndexWhere(m_options, [&](const TextNameOption& o) { return o.name == name; });
    if (index < 0)
        return false;
    // Sets the selection silently; the caller decides whether to call NotifyValueChanged.
    m_selected = index;
    return true;
}

int32_t CComboNameTextProperty::DrawValue(Dc* dc, const RECT& rect) {
    TextNameOption option;
    if (!GetSelectedOption(option))
        return 0;
    return DrawItemTextCell(*this, dc, rect, option.text);
}

int32_t CComboNameTextProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    // The selection is already an index, so options with equal texts still open on the right row.
    OpenCombo(*this, rect, false, TextsOf(m_options), m_selected, QString(), true);
    return 1;
}

// --- integer ---

int CComboIntTextProperty::OptionOfText(const QString& text) const {
    return FirstIndexWhere(m_options, [&](const IntOption& o) { return o.text == text; });
}

void CComboIntTextProperty::WarnOutOfRange() const {
    ShowItemWarning(*this, m_messageMode == 1
                               ? g_strCommon.InvalidValue
                               : FormatString(g_strCommon.msgValMustBeBetweanInt, m_min, m_max));
}

void CComboIntTextProperty::SetValueText(const QString& text) {
    // Options are tried before numbers, so an option may have a text that is no number and a value
    // outside m_min to m_max.
    if (const int index = OptionOfText(text); index >= 0) {
        m_value = m_options[index].value;
        Notify(m_pCallback, this);
        return;
    }
    const int32_t number = TextToInt(text);
    if (number >= m_min && number <= m_max) {
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    // On refusal the old value stays and the owner is not notified.
    WarnOutOfRange();
}

void CComboIntTextProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

bool CComboIntTextProperty::SelectValue(int32_t value) {
    const bool isOption =
        FirstIndexWhere(m_options, [&](const IntOption& o) { return o.value == value; }) >= 0;
    // Only values that are no option must lie in the range: with bounds 1 to 10 and an option of
    // -1, -1 is accepted and 0 refused.
    if (!isOption && (value < m_min || value > m_max))
        return false;
    m_value = value;
    return true;
}

QString CComboIntTextProperty::GetValueText() const {
    const int index = FirstIndexWhere(m_options, [&](const IntOption& o) { return o.value == m_value; });
    return index >= 0 ? m_options[index].text : FormatIntGrouped(m_value);
}

int32_t CComboIntTextProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, GetValueText());
}

int32_t CComboIntTextProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    const int select = LastIndexWhere(m_options, [&](const IntOption& o) { return o.value == m_value; });
    // The formatted number is used only when the value is no option and the combo is editable;
    // otherwise the option's own text shows. The list drops down at once only where nothing can be
    // typed.
    OpenCombo(*this, rect, m_editable, TextsOf(m_options), select, FormatIntGrouped(m_value), !m_editable);
    return 1;
}

CComboIntTextProperty2::~CComboIntTextProperty2() {
    // The editor was given a pointer to this item, so it must be disowned before the item goes.
    DestroyEditor();
}

void CComboIntTextProperty2::DestroyEditor() {
    CFloatingComboBox2* editor = m_pEditor;
    // Cleared first, so that a call arriving while the window is torn down finds null and returns.
    m_pEditor = nullptr;
    if (!editor)
        return;
    // Disowned before the window goes, so that losing the focus posts nothing. The object itself
    // is freed by deleteLater, because the call may come from within one of its own events.
    editor->Disown();
    editor->DestroyWindow();
    editor->deleteLater();
}

int32_t CComboIntTextProperty2::BeginEdit(const RECT& rect) {
    // Only one editor at a time: a second request is refused while m_pEditor is set. The base
    // class keeps no such pointer.
    if (m_pEditor || !CanOpen(*this, rect))
        return 0;
    IPropertyGridCtrl* grid = GetGrid();
    m_pEditor =
        new CFloatingComboBox2(grid, grid->viewport(), ComboStyle(m_editable), EditorRect(rect), this);
    const int select = LastIndexWhere(m_options, [&](const IntOption& o) { return o.value == m_value; });
    FillCombo(m_pEditor, grid, TextsOf(m_options), select, FormatIntGrouped(m_value), !m_editable);
    return 1;
}

void CComboIntTextProperty2::CommitEditor(QWidget* editor) {
    // The pointer passed in is only compared, not followed, so a request naming an editor that has
    // since been replaced or closed is ignored.
    if (!editor || !m_pEditor || editor != static_cast<QWidget*>(m_pEditor))
        return;
    // The edit ends here: the warning below takes the focus, and that must post nothing more.
    m_pEditor->Disown();
    // Read while the editor still exists; each branch below destroys it.
    const QString text = m_pEditor->GetWindowText();
    if (const int index = OptionOfText(text); index >= 0) {
        // The editor goes before Notify, because the owner may delete this item in the callback;
        // nothing of the item is used after that.
        DestroyEditor();
        m_value = m_options[index].value;
        Notify(m_pCallback, this);
        return;
    }
    int32_t number = 0;
    // ParseIntText reports failure, so unreadable text leads to the warning even where 0 would be
    // in range.
    if (ParseIntText(text, number) && number >= m_min && number <= m_max) {
        DestroyEditor();
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    // The old value stays and the owner is not notified.
    WarnOutOfRange();
    DestroyEditor();
}

// Ends the edit without taking over the typed text.
void CComboIntTextProperty2::CloseEditor(QWidget* editor) {
    if (editor && m_pEditor)
        DestroyEditor();
}

bool CComboIntTextProperty2::SelectValue(int32_t value) {
    if (!CComboIntTextProperty::SelectValue(value))
        return false;
    // An open editor must follow the new value; otherwise a later CommitEditor would read the old
    // text and undo the change.
    if (m_pEditor)
        m_pEditor->SetWindowText(GetValueText());
    return true;
}

// --- unsigned ---

void CComboUIntTextProperty::SetValueText(const QString& text) {
    const int index = FirstIndexWhere(m_options, [&](const UIntOption& o) { return o.text == text; });
    // Unlike the signed item this one has no range and no warning: a text that is no option is
    // converted and the owner notified in either case.
    m_value = index >= 0 ? m_options[index].value : TextToUInt(text);
    Notify(m_pCallback, this);
}

void CComboUIntTextProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

bool CComboUIntTextProperty::SelectValue(int32_t value) {
    // The value is stored whatever it is, and the result only tells whether it is an option. A
    // negative number wraps: -1 becomes 4294967295.
    m_value = uint32_t(value);
    return FirstIndexWhere(m_options, [&](const UIntOption& o) { return o.value == m_value; }) >= 0;
}

QString CComboUIntTextProperty::GetValueText() const {
    const int index = FirstIndexWhere(m_options, [&](const UIntOption& o) { return o.value == m_value; });
    return index >= 0 ? m_options[index].text : FormatUIntGrouped(m_value);
}

int32_t CComboUIntTextProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, GetValueText());
}

int32_t CComboUIntTextProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    const int select = LastIndexWhere(m_options, [&](const UIntOption& o) { return o.value == m_value; });
    // As with the signed item, the formatted number serves only a value that matches no option.
    OpenCombo(*this, rect, m_editable, TextsOf(m_options), select, FormatUIntGrouped(m_value), !m_editable);
    return 1;
}

// --- real ---

void CComboDblTextProperty::SetValueText(const QString& text) {
    // As with integers, an option's text wins over parsing and its value need not lie in the
    // range.
    if (const int index = FirstIndexWhere(m_options, [&](const DblOption& o) { return o.text == text; });
        index >= 0) {
        m_value = m_options[index].value;
        Notify(m_pCallback, this);
        return;
    }
    double number = 0;
    // A NaN fails both comparisons and so ends in the warning.
    if (ParseDoubleText(text, number) && number >= m_min && number <= m_max) {
        m_value = number;
        Notify(m_pCallback, this);
        return;
    }
    QString message;
    // A bound at the limit of double counts as absent and is not named: with m_min 0 and m_max
    // DBL_MAX the message gives only the lower bound. With both absent the first test wins.
    if (m_messageMode == 1)
        message = g_strCommon.InvalidValue;
    else if (m_min <= -DBL_MAX)
        message = FormatString(g_strCommon.msgValMustBeLowerThanDbl, FormatRealBound(m_max, false));
    else if (m_max >= DBL_MAX)
        message = FormatString(g_strCommon.msgValMustBeHigherThanDbl, FormatRealBound(m_min, true));
    else
        message = FormatString(g_strCommon.msgValMustBeBetweanDbl, FormatRealBound(m_min, true),
                               FormatRealBound(m_max, false));
    ShowItemWarning(*this, message);
}

void CComboDblTextProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

bool CComboDblTextProperty::TrySetValue(double value) {
    const bool isOption =
        FirstIndexWhere(m_options, [&](const DblOption& o) { return o.value == value; }) >= 0;
    // Written as a negated test so that a NaN is refused too; value < m_min || value > m_max would
    // let it through.
    if (!isOption && !(value >= m_min && value <= m_max))
        return false;
    m_value = value;
    return true;
}

void CComboDblTextProperty::Reset(const QString& name, const std::vector<DblOption>& options, double value) {
    // The caller may pass this item's own options, and then there is nothing to copy.
    if (&options != &m_options)
        m_options = options;
    // Taken without a check against range or options. The grid is updated last, when options,
    // value and name all agree.
    m_value = value;
    m_name = name;
    UpdateInGrid();
}

QString CComboDblTextProperty::GetValueText() const {
    // The comparison is exact: 0.1 + 0.2 does not match an option of 0.3 and is shown as a
    // formatted number.
    const int index = FirstIndexWhere(m_options, [&](const DblOption& o) { return o.value == m_value; });
    return index >= 0 ? m_options[index].text : FormatValueText(m_value, ValPrec());
}

int32_t CComboDblTextProperty::DrawValue(Dc* dc, const RECT& rect) {
    return DrawItemTextCell(*this, dc, rect, GetValueText());
}

int32_t CComboDblTextProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    const int select = LastIndexWhere(m_options, [&](const DblOption& o) { return o.value == m_value; });
    OpenCombo(*this, rect, m_editable, TextsOf(m_options), select, FormatValueText(m_value, ValPrec()),
              !m_editable);
    return 1;
}

// --- unit ---

CComboUnitProperty::CComboUnitProperty(IPropertyGridCtrl* grid, const QString& name,
                                       std::vector<k220::PhysicalUnit> options,
                                       const k220::PhysicalUnit& selected, int32_t editable,
                                       ICallBack* callback)
    : IPropertyItem(grid, name), m_options(std::move(options)), m_editable(editable), m_pCallback(callback) {
    m_selected = FirstIndexWhere(m_options,
                                 [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, selected); });
    // A selected unit missing from the list is appended: with two options it becomes index 2. An
    // empty list stays empty, with -1 as the selection.
    if (m_selected < 0 && !m_options.empty()) {
        m_options.push_back(selected);
        m_selected = int(m_options.size()) - 1;
    }
}

void CComboUnitProperty::SetValueText(const QString& text) {
    // Units are matched by their displayed text here, whereas SelectUnit and the constructor
    // compare the units themselves.
    const int index =
        FirstIndexWhere(m_options, [&](const k220::PhysicalUnit& u) { return UnitToText(u) == text; });
    if (index >= 0) {
        m_selected = index;
        Notify(m_pCallback, this);
        return;
    }
    if (text.isEmpty())
        return;
    // A new text becomes a unit of its own at the end of the options, so the list grows; an empty
    // text has already been turned away.
    m_options.push_back(MakeCustomUnit(text));
    m_selected = int(m_options.size()) - 1;
}

void CComboUnitProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

bool CComboUnitProperty::GetSelectedUnit(k220::PhysicalUnit& unit) const {
    if (m_selected < 0 || m_selected >= int(m_options.size()))
        return false;
    unit = m_options[m_selected];
    return true;
}

bool CComboUnitProperty::SelectUnit(const k220::PhysicalUnit& unit) {
    const int index =
        FirstIndexWhere(m_options, [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, unit); });
    if (index >= 0) {
        m_selected = index;
        return true;
    }
    // Tested after the lookup, so an undefined unit can be selected if it is an option; otherwise
    // the selection stays and the call still counts as a success.
    if (k220::IsUnitUndefined(unit))
        return true;
    m_options.push_back(unit);
    m_selected = int(m_options.size()) - 1;
    return true;
}

int32_t CComboUnitProperty::DrawValue(Dc* dc, const RECT& rect) {
    k220::PhysicalUnit unit;
    if (!GetSelectedUnit(unit))
        return 0;
    return DrawItemTextCell(*this, dc, rect, UnitToText(unit));
}

int32_t CComboUnitProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    QStringList texts;
    for (const auto& unit : m_options)
        texts << UnitToText(unit);
    // The list opens even if the combo is editable, unlike that of the number items.
    OpenCombo(*this, rect, m_editable, texts, m_selected, QString(), true);
    return 1;
}

// --- colour and text ---

int CComboClrStrProperty::GetSelectedIndex() const {
    // The value is the key of an option, not its position, so the index is looked up anew on each
    // call.
    return FirstIndexWhere(m_options, [&](const ColorTextOption& o) { return o.key == m_value; });
}

bool CComboClrStrProperty::GetSelectedOption(ColorTextOption& option) const {
    const int index = GetSelectedIndex();
    if (index < 0)
        return false;
    option = m_options[index];
    return true;
}

void CComboClrStrProperty::OnCallback(void*, int32_t code) {
    // The code is a position in m_options and is turned into a key; one outside the list is
    // ignored.
    if (code >= 0 && code < int(m_options.size()))
        m_value = m_options[code].key;
}

void CComboClrStrProperty::NotifyValueChanged() {
    Notify(m_pCallback, this);
}

int32_t CComboClrStrProperty::DrawValue(Dc* dc, const RECT& rect) {
    ColorTextOption option;
    if (!GetSelectedOption(option) || !dc || !m_pGrid || rect.Width() <= 0 || rect.Height() <= 0)
        return 0;
    // A hidden item counts as drawn, though nothing is painted.
    if (!IsShown())
        return 1;
    const QColor colour = ColorFromRef(GetValueTextColour());
    const QColor previous = dc->SetTextColor(colour);
    RECT cell = rect;
    cell.left += 4;
    QSize size;
    const QFont font = m_pGrid->font();
    MeasureTextExtent(dc, &font, QStringLiteral("X"), size);
    // The margin is the height left over by the text. For a cell 20 high at left 0 and text 14
    // high, m is 6: the swatch spans 10 to 31 across (int(1.5 * 14) = 21 wide) and 6 to 14 down,
    // and the text starts at 37.
    const int m = cell.Height() - size.height();
    RECT textRect = cell;
    // -1 means no colour: no swatch is drawn and the text starts in its place.
    if (option.colour == -1) {
        textRect.left = cell.left + m;
    } else {
        const RECT swatch{cell.left + m, cell.top + m, cell.left + m + int(1.5 * size.height()),
                          cell.bottom - m};
        FillRectColor(dc, swatch, COLORREF(option.colour), false);
        DrawRectFrame(dc, swatch, RefFromColor(colour), true, 1);
        textRect.left = swatch.right + m;
    }
    dc->DrawText(option.text, textRect, DT_SINGLELINE | DT_VCENTER);
    // The caller goes on using the same Dc, so its text colour is put back.
    dc->SetTextColor(previous);
    return 1;
}

int32_t CComboClrStrProperty::BeginEdit(const RECT& rect) {
    if (!CanOpen(*this, rect))
        return 0;
    IPropertyGridCtrl* grid = GetGrid();
    CFloatingColorComboBox* combo = CreateFloatingColorCombo(grid->viewport(), EditorRect(rect), 1731, this);
    if (!combo)
        return 0;
    combo->setFont(grid->font());
    for (const ColorTextOption& option : m_options)
        combo->AddItem(option.key, option.text, option.colour);
    combo->setFocus(Qt::OtherFocusReason);
    // Works only once the entries are in, and counts in the order of m_options in which they were
    // added; -1 leaves no entry selected.
    combo->setCurrentIndex(GetSelectedIndex());
    combo->showPopup();
    return 1;
}
