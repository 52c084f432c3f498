/*
 * Shows the route settings of the selected cells in a property list and carries them to the cells
 * or to a template. The value texts are the page's working state: AddRows fills them from the
 * cells, ReadTemplate from a template, and the list edits them in place. ApplyToCells and
 * WriteTemplate turn the texts back into codes. Each setting has a code for "the cells differ",
 * which is skipped on writing: -1 for the interval count, 0 for the interval type and the route
 * transfer, 1 for manual entry.
 */
#include "dialogs/cell/DataCellRoute.h"

#include "controls/FloatingEditors.h"
#include "controls/GraphHost.h"
#include "controls/PropLB.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/CellSelection.h"
#include "model/cells/CellSubType.h"
#include "model/cells/DataCell.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GuiThread.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// The placeholder leaves a margin of 7 units on all sides of the 406 by 152 page (7 + 392 + 7 and
// 7 + 138 + 7). OnInitDialog passes it to the property list.
constexpr DialogItem kItems17085[] = {
    {CDataCellRoute::IDC_PLACEHOLDER, ControlKind::Custom, WS_CHILD, 7, 7, 392, 138, ""},
};
constexpr DialogTemplate kTemplate17085{"", WS_CHILD, 406, 152, "MS Shell Dlg", 8, kItems17085};

// Counts above this are no interval a route can follow.
constexpr int32_t kMaxIntervalCount = 1000000;

// The count's own "< Various >".
QString VariousCountText() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

// The text of an interval type code: 0 the cells differ, any other unknown code reads as days.
QString IntervalTypeText(int32_t type) {
    switch (type) {
    case 0:
        return g_strCellDlg.VariousVal;
    case 2:
        return g_strCellDlg.Interval_Week;
    case 3:
        return g_strCellDlg.Interval_Month;
    default:
        return g_strCellDlg.Interval_Day;
    }
}

QString ToRouteText(int32_t code) {
    if (code == 1)
        return g_strCommon.Yes;
    if (code == 2)
        return g_strCommon.No;
    return g_strCellDlg.VariousVal;
}

// Here the code for differing cells is 1, not 0. Both 0 and 2 read as No, and GetManualEntryCode
// turns No back into 2, so a 0 does not survive the round trip.
QString ManualEntryText(int32_t code) {
    if (code == 0 || code == 2)
        return g_strCommon.No;
    if (code == 3)
        return g_strCommon.Yes;
    return g_strCellDlg.VariousVal;
}

// The cast is unchecked and holds because the property list is created with this page as its first
// argument; the callbacks must stay on lists made that way.
CDataCellRoute* PageOf(QWidget* page) {
    return static_cast<CDataCellRoute*>(page);
}

} // namespace

// The cell list is borrowed, not copied, so it must outlive the page. The choice lists start with
// real choices only; AddRows puts the "various" text in front where the cells differ.
CDataCellRoute::CDataCellRoute(CDataCellDlg* owner, std::vector<CDataCell*>* selected)
    : Dialog(&kTemplate17085, nullptr), cells(selected),
      dialog(owner), intervalTypeChoices{g_strCellDlg.Interval_Day, g_strCellDlg.Interval_Week,
                                         g_strCellDlg.Interval_Month},
      intervalCountChoices{g_strCommon.None,    QStringLiteral("1"),  QStringLiteral("2"),
                           QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("30")},
      toRouteChoices{g_strCommon.Yes, g_strCommon.No}, manualEntryChoices{g_strCommon.No, g_strCommon.Yes} {}

CDataCellRoute::~CDataCellRoute() {
    // The list holds pointers to the page's strings and choice lists, so it is deleted here,
    // before those members are destroyed.
    delete propList;
}

// Returns -1 for the texts that mean "leave the cells alone" and 0 for no interval. The range is
// not checked here but in OnIntervalChanged.
int32_t CDataCellRoute::ParseIntervalCount(const QString& text) {
    if (text == VariousCountText() || text == g_strCommon.PrevValues)
        return -1;
    if (text == g_strCommon.None)
        return 0;
    return TextToInt(text);
}

// Only -1 reads as various; 0 and other negative counts read as none.
QString CDataCellRoute::FormatIntervalCount(int32_t count) {
    if (count == -1)
        return VariousCountText();
    if (count > 0)
        return FormatIntGrouped(count);
    return g_strCommon.None;
}

int32_t CDataCellRoute::ParseIntervalType(const QString& text) {
    if (text == g_strCellDlg.Interval_Day)
        return 1;
    if (text == g_strCellDlg.Interval_Week)
        return 2;
    if (text == g_strCellDlg.Interval_Month)
        return 3;
    if (text == g_strCommon.PrevValues || text == g_strCellDlg.VariousVal)
        return 0;
    // An unknown text reads as days, matching the default case of IntervalTypeText.
    return 1;
}

int32_t CDataCellRoute::GetToRouteCode() const {
    if (toRouteValue == g_strCommon.Yes)
        return 1;
    if (toRouteValue == g_strCommon.No)
        return 2;
    return 0;
}

int32_t CDataCellRoute::GetManualEntryCode() const {
    if (manualEntryValue == g_strCommon.Yes)
        return 3;
    if (manualEntryValue == g_strCommon.No)
        return 2;
    return 1;
}

bool CDataCellRoute::OnInitDialog() {
    Dialog::OnInitDialog();
    // The rows must be built only once, since a second run of AddRows would prepend the "various"
    // texts to the choice lists again.
    if (propList)
        return true;
    propList = new CPropLB(this, GetDlgItem(IDC_PLACEHOLDER), {}, {}, 0, true);
    propList->SetExtendedStyle(0);
    propList->RemoveAll();
    propList->InsertColumn(0, g_strCommon.Type, 140);
    propList->InsertColumn(1, QString(), 140);
    propList->InsertColumn(2, QString(), 70);
    AddRows();
    return true;
}

void CDataCellRoute::AddRows() {
    const CellSelection& selected = *cells;
    // all_of is true for an empty range, hence the separate test for an empty selection. The null
    // test on each cell also lets the manual entry check below dereference the cells directly.
    const bool onRoute = !selected.empty() && std::all_of(selected.begin(), selected.end(),
                                                          [](CDataCell* c) { return c && CanBeOnRoute(*c); });
    const auto changed = [](QWidget* page, void*) { PageOf(page)->OnRouteSettingChanged(); };
    if (onRoute) {
        int32_t toRoute = 0;
        CommonTransferToRoute(selected, toRoute);
        toRouteValue = ToRouteText(toRoute);
        // A drop-down list accepts no typed text, so the current "various" text has to be among
        // its choices.
        if (toRoute == 0)
            toRouteChoices.prepend(g_strCellDlg.VariousVal);
        propList->AddRow(g_strCellDlg.TransferToRoute, 1, 1);
        propList->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &toRouteChoices, &toRouteValue, changed,
                           nullptr);

        // This combo is a CBS_DROPDOWN with an editable field, so it can show the "various" count
        // without having it in its choices.
        int32_t count = -1;
        CommonRouteIntervalSize(selected, count);
        intervalCountValue = FormatIntervalCount(count);
        int32_t type = 0;
        CommonRouteIntervalType(selected, type);
        intervalTypeValue = IntervalTypeText(type);
        if (type == 0)
            intervalTypeChoices.prepend(g_strCellDlg.VariousVal);
        propList->AddRow(g_strCellDlg.Interval, 1, 1);
        // The count can be typed freely, so it gets its own callback that checks and reformats the
        // text; the other combos only report the edit.
        propList->AddCombo(
            CBS_DROPDOWN, kFloatStoreText, &intervalCountChoices, &intervalCountValue,
            [](QWidget* page, void*) { PageOf(page)->OnIntervalChanged(); }, nullptr);
        propList->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &intervalTypeChoices, &intervalTypeValue,
                           changed, nullptr);

        if (std::all_of(selected.begin(), selected.end(),
                        [](CDataCell* c) { return SupportsManualEntry(*c); })) {
            // Starts at 1, the code for differing cells, because 0 would read as No.
            int32_t entry = 1;
            CommonManualEntry(selected, entry);
            manualEntryValue = ManualEntryText(entry);
            if (entry == 1)
                manualEntryChoices.prepend(g_strCellDlg.VariousVal);
            propList->AddRow(g_strCellDlg.ManualEntry, 1, 1);
            propList->AddCombo(CBS_DROPDOWNLIST, kFloatStoreText, &manualEntryChoices, &manualEntryValue,
                               changed, nullptr);
        }
    }
    // The time of the last measurement belongs to one cell, so the row appears only for a single
    // selection, whether or not that cell can be on a route. A time that does not convert to a
    // positive number of milliseconds shows the "no measurement" text.
    if (selected.size() == 1 && selected.front()) {
        lastMeasured = selected.front()->GetLastMeasured();
        lastReadingValue = SystemTimeToMs(lastMeasured) > 0
                               ? FormatFileTimeMs(SystemTimeToFileTimeValue(lastMeasured))
                               : g_strCellDlg.NoMeas;
        propList->AddRow(g_strCellDlg.LastMeasTime, 1, 1);
        propList->AddEdit(&lastReadingValue, kFloatStoreText | kPropReadOnly, changed, nullptr);
    }
}

void CDataCellRoute::OnIntervalChanged() {
    if (dialog)
        dialog->OnParametersEdited();
    // The marker must be left as it is: it parses to -1, which the check below would turn into
    // "none".
    if (intervalCountValue == g_strCommon.PrevValues)
        return;
    int32_t count = ParseIntervalCount(intervalCountValue);
    // Counts outside the range become 0 and show as "none": 2000000 is dropped, 1000000 still
    // passes.
    if (count < 0 || count > kMaxIntervalCount)
        count = 0;
    intervalCountValue = FormatIntervalCount(count);
    // The text was changed from here and not by the list, so the rows are redrawn to show it.
    if (propList)
        propList->RedrawAllRows();
}

void CDataCellRoute::OnRouteSettingChanged() {
    if (dialog)
        dialog->OnParametersEdited();
}

// Parses the texts once and gives every non-null cell the same codes. Settings whose code means
// "the cells differ" are not written, so each cell keeps its own value.
void CDataCellRoute::ApplyToCells() {
    IGraphHost* host = dialog ? dialog->m_dbWindow : nullptr;
    const int32_t count = ParseIntervalCount(intervalCountValue);
    const int32_t type = ParseIntervalType(intervalTypeValue);
    const int32_t toRoute = GetToRouteCode();
    const int32_t entry = GetManualEntryCode();
    for (CDataCell* cell : *cells) {
        if (!cell)
            continue;
        if (count >= 0)
            cell->SetInterval(count);
        if (type != 0)
            cell->SetIntervalType(type);
        // The cell's old state decides whether it must leave the route list, so the removal comes
        // before SetToRoute overwrites that state. A cell that was not on the route needs no
        // removal.
        if (toRoute != 0) {
            // The route list belongs to the database window, whose widgets live on the GUI thread.
            if (toRoute == 2 && cell->GetToRoute() == 1 && host)
                RunOnGui([host, cell] { host->RemoveFromRoutes(cell); }, true);
            cell->SetToRoute(toRoute);
        }
        if (entry != 1)
            cell->SetRouteEntry(entry);
    }
}

// Writes only the settings that have a definite value; for the others the template's fields keep
// what they held. False means there was no route part to write to.
bool CDataCellRoute::WriteTemplate(XmlRoutePar* route) const {
    if (!route)
        return false;
    if (const int32_t type = ParseIntervalType(intervalTypeValue); type != 0)
        route->IntType = type;
    if (const int32_t count = ParseIntervalCount(intervalCountValue); count >= 0)
        route->IntSize = count;
    if (const int32_t toRoute = GetToRouteCode(); toRoute != 0)
        route->ToRoute = toRoute;
    if (const int32_t entry = GetManualEntryCode(); entry != 1)
        route->Entry = entry;
    return true;
}

// Changes the page's texts only; the cells follow when ApplyToCells runs. If this is called before
// the list exists, AddRows later replaces the texts of the rows it adds with the cells' values.
bool CDataCellRoute::ReadTemplate(XmlRoutePar* route) {
    if (!route)
        return false;
    intervalTypeValue = IntervalTypeText(route->IntType);
    intervalCountValue = FormatIntervalCount(route->IntSize);
    toRouteValue = ToRouteText(route->ToRoute);
    manualEntryValue = ManualEntryText(route->Entry);
    if (propList)
        propList->RedrawAllRows();
    return true;
}

void CDataCellRoute::ReadTemplate(XmlSubtypePar& set) {
    // A set without a route part leaves the page unchanged, and the result is not passed on.
    ReadTemplate(set.Route);
}

void CDataCellRoute::WriteTemplate(XmlSubtypePar& set) {
    WriteTemplate(set.Route);
}

// Cancelling on this page closes the whole owning dialog.
void CDataCellRoute::OnCancel() {
    if (dialog)
        dialog->EndDialog(IDCANCEL);
}

std::unique_ptr<ICellDlgPage> CreateCellRoutePage(CDataCellDlg& dialog, CellPageKind kind) {
    (void)kind;
    // The page works on the dialog's own cell list, so the dialog must outlive it. The caller owns
    // the page.
    return std::make_unique<CDataCellRoute>(&dialog, dialog.GetCellsPtr());
}
