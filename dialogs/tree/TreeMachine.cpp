// The Properties tab of machines in the tree-item dialog.
#include "dialogs/tree/TreeMachine.h"

#include "controls/ComboPropertyItems.h"
#include "controls/DlgItemUtils.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeMachine.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/MachParam.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <functional>

using namespace platform::ui;

namespace {

// Edits the nameplate data of one or several machines in a two-column property grid. BuildGrid
// merges the items into one value per row, with "Various" where they differ, and SaveToItems finds
// the rows by name and writes back those with a definite value. The foundation row is tied to the
// ISO settings page through the parent dialog: OnCallback passes a choice on, and
// SyncFoundationFromIsoPage takes the page's choice back. Foundation and drive choices are
// recognised by comparing their text with the same shared strings that filled the lists.
QString FoundationText(int32_t code) {
    switch (code) {
    case 1:
        return g_strCommon.Various;
    case 2:
        return g_strCommon.Undefined;
    case 3:
        return g_strCommon.MachFnd_Rigid;
    case 4:
        return g_strCommon.MachFnd_Flexi;
    default:
        return QStringLiteral("??");
    }
}

void AddChoice(std::vector<TextOption>& choices, const QString& text) {
    if (std::none_of(choices.begin(), choices.end(), [&](const TextOption& o) { return o.text == text; }))
        choices.push_back({text});
}

// Duplicates are judged by the formatted text, not the number, so two values that print alike give
// one entry, and the first one's number is kept.
void AddNumberOption(std::vector<DblOption>& options, double value) {
    const QString text = FormatValueText(value, 10);
    if (std::none_of(options.begin(), options.end(), [&](const DblOption& o) { return o.text == text; }))
        options.push_back(MakeValueTextPair(value, text));
}

// One number row's state while the items are merged.
struct NumberRow {
    double value = CTreeMachine::NOT_SET;
    std::vector<DblOption> options;

    // For the first item only: Merge would see its number differ from NOT_SET and mark the row as
    // various.
    void Take(double own) {
        value = own;
        if (own > 0)
            AddNumberOption(options, own);
    }
    // A row that has become VARIOUS stays so, and later items only add their numbers to the list.
    // Rated powers of 5, 5 and 7 end as VARIOUS with the options 5 and 7. Zero and the negative
    // markers are not offered as numbers.
    void Merge(double own) {
        if (own == value)
            return;
        if (own > 0)
            AddNumberOption(options, own);
        value = CTreeMachine::VARIOUS;
    }
};

// The display units of power, rotational speed and frequency.
struct MachineUnits {
    // BuildGrid and SaveToItems each read these from the settings, so the units must stay the same
    // while the grid is open; otherwise a number shown in one unit would be converted from
    // another.
    k220::PhysicalUnit power, speed, frequency;
    MachineUnits()
        : power(g_UserGlobalSettings.Power), speed(g_UserGlobalSettings.Speed),
          frequency(g_UserGlobalSettings.Frequency) {}
};

// These names join building and saving: BuildGrid gives them to the value cells and SaveToItems
// looks them up. The index also picks the caption, the unit and the setter, so the order must
// match the arrays and branches in both methods.
const char* const kTextNames[] = {"manufacturer", "description", "model", "serialNumber"};
const char* const kNumberNames[] = {"ratedPower", "ratedSpeed", "frequency"};

} // namespace

const DialogTemplate* CTreeMachine::Template() {
    static constexpr DialogItem kItems[] = {
        {IDC_GRID_FRAME, ControlKind::Static, WS_CHILD | SS_ETCHEDFRAME, 7, 7, 441, 181, ""},
    };
    static constexpr DialogTemplate kTemplate{"", WS_CHILD, 455, 195, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

// The list is copied but the branches are not, so they must stay alive for as long as the page
// reads or saves them.
CTreeMachine::CTreeMachine(CTreeDlg* parent, const std::vector<CBranch*>& items)
    : Dialog(Template(), nullptr), m_pParent(parent), m_Items(items) {}

CTreeMachine::~CTreeMachine() {
    delete m_pGrid;
    m_pGrid = nullptr;
}

bool CTreeMachine::OnInitDialog() {
    Dialog::OnInitDialog();
    // Built once, so that a later initialisation keeps what the user has entered. The flag is set
    // first, so a build that finds no frame is not tried again and m_pGrid stays null.
    if (!m_bBuilt) {
        m_bBuilt = true;
        BuildGrid();
    }
    return false;
}

void CTreeMachine::BuildGrid() {
    // 1.
    RECT rect;
    if (!GetDialogItemRect(this, IDC_GRID_FRAME, rect))
        return;
    m_pGrid = new CPropertyGridMultiColCtrl(rect, this,
                                            {{0.28, g_strCommon.Property}, {0.3, g_strCommon.Value}}, 1);
    m_pGrid->SetRedraw(false);
    // 2.
    const MachineUnits units;
    QString texts[4];
    QString foundation;
    std::vector<TextOption> foundations{{g_strCommon.MachFnd_Rigid}, {g_strCommon.MachFnd_Flexi}};
    QString vfd;
    std::vector<TextOption> vfds{{g_strCommon.No}, {g_strCommon.Yes}};
    NumberRow numbers[3];
    // 3 to 5.
    bool first = true;
    for (CBranch* item : m_Items) {
        if (!item || !item->GetParams())
            continue;
        int32_t code = 2;
        item->GetIsoFoundation(code);
        const JMachParam machine(*item->GetParams());
        const QString own[4] = {machine.GetManufacturer(), machine.GetDescription(), machine.GetModel(),
                                machine.GetSerialNumber()};
        const double ownNumbers[3] = {machine.GetRatedPower(units.power), machine.GetRatedSpeed(units.speed),
                                      machine.GetSupplyFrequency(units.frequency)};
        const QString ownFoundation = FoundationText(code);
        const QString ownVfd = machine.GetVfd() ? g_strCommon.Yes : g_strCommon.No;
        // The first usable item sets the rows, and the later ones are compared with it. Null items
        // and items without parameters were passed over above, so they neither set a row nor make
        // it various.
        if (first) {
            first = false;
            for (int i = 0; i < 4; ++i)
                texts[i] = own[i];
            foundation = ownFoundation;
            for (int i = 0; i < 3; ++i)
                numbers[i].Take(ownNumbers[i]);
            vfd = ownVfd;
            continue;
        }
        for (int i = 0; i < 4; ++i)
            if (own[i] != texts[i])
                texts[i] = g_strCommon.Various;
        // The list starts with the two definite foundations, and another text joins it only when
        // items differ. A rigid machine followed by an undefined one gives the row text "Various"
        // and adds "Various" and "Undefined" to the choices.
        if (ownFoundation != foundation) {
            foundation = g_strCommon.Various;
            AddChoice(foundations, g_strCommon.Various);
            AddChoice(foundations, ownFoundation);
        }
        for (int i = 0; i < 3; ++i)
            numbers[i].Merge(ownNumbers[i]);
        if (ownVfd != vfd) {
            vfd = g_strCommon.Various;
            AddChoice(vfds, g_strCommon.Various);
        }
    }
    // 6.
    int index = 0;
    const auto addRow = [&](const char* key, const char* labelName, const QString& label,
                            IPropertyItem* value) {
        auto* row = new PropertyGridRow(index, QString::fromLatin1(key), 0, 1);
        row->AddCell(new CStaticProperty(m_pGrid, QString::fromLatin1(labelName), label, 0, 1));
        row->AddCell(value);
        m_pGrid->InsertItem(row, int(m_pGrid->Rows().size()));
        row->m_index = index++;
    };
    const strTreeMachine& s = g_strTreeMachine;
    const char* const textKeys[] = {"#MANUFACTURER", "#DESCRIPTION", "#MODEL", "#SN"};
    const char* const textLabels[] = {"man1", "desc1", "model1", "sn1"};
    const QString textCaptions[] = {s.Manufacturer, s.Description, s.Model, s.SerialNumber};
    for (int i = 0; i < 4; ++i)
        addRow(textKeys[i], textLabels[i], textCaptions[i],
               new CEditTextProperty(m_pGrid, QString::fromLatin1(kTextNames[i]), texts[i], 1, nullptr));
    addRow(
        "#ISO_FOUNDATION", "iso1", s.IsoFoundation,
        new CComboTextProperty(m_pGrid, QStringLiteral("isoFoundation"), foundations, foundation, 0, this));
    const char* const numberKeys[] = {"#RATED_POWER", "#RATED_SPEED", "#FREQUENCY"};
    const char* const numberLabels[] = {"rp1", "rs1", "freq1"};
    const QString numberCaptions[] = {s.RatedPower, s.RatedSpeed, s.Frequency};
    const k220::PhysicalUnit numberUnits[] = {units.power, units.speed, units.frequency};
    for (int i = 0; i < 3; ++i) {
        NumberRow& row = numbers[i];
        // A marker needs an option with its own wording, otherwise the row would have no text for
        // the negative number. It goes in last, after the real numbers.
        if (row.value == NOT_SET)
            row.options.push_back(MakeValueTextPair(NOT_SET, g_strCommon.Undefined));
        else if (row.value == VARIOUS)
            row.options.push_back(MakeValueTextPair(VARIOUS, g_strCommon.Various));
        const QString label =
            numberCaptions[i] + FormatString(QStringLiteral(" [%s]"), UnitToText(numberUnits[i]));
        addRow(numberKeys[i], numberLabels[i], label,
               new CComboDblTextProperty(m_pGrid, QString::fromLatin1(kNumberNames[i]), row.options,
                                         row.value, 1, -DBL_MAX, DBL_MAX, nullptr, 0));
    }
    addRow("#HASVFD", "vfd1", s.PoweredByVFD,
           new CComboTextProperty(m_pGrid, QStringLiteral("hasVFD"), vfds, vfd, 0, this));
    // 7.
    m_pGrid->SetRedraw(true);
    m_pGrid->viewport()->update();
}

void CTreeMachine::OnCallback(void* sender, int32_t code) {
    (void)code;
    auto* item = static_cast<IPropertyItem*>(sender);
    // The drive row also names this page as its callback and is left out here by name. The cast
    // below relies on that name belonging to the CComboTextProperty made in BuildGrid.
    if (!item || item->GetName() != QLatin1String("isoFoundation") || !m_pParent)
        return;
    const QString text = static_cast<CComboTextProperty*>(item)->GetText();
    if (text == g_strCommon.MachFnd_Rigid)
        m_pParent->SelectIsoPageFoundation(3);
    else if (text == g_strCommon.MachFnd_Flexi)
        m_pParent->SelectIsoPageFoundation(4);
}

void CTreeMachine::SyncFoundationFromIsoPage() {
    auto* item =
        m_pGrid ? dynamic_cast<CComboTextProperty*>(m_pGrid->FindItemByName(QStringLiteral("isoFoundation")))
                : nullptr;
    if (!item || !m_pParent)
        return;
    const int32_t code = m_pParent->GetIsoPageFoundation();
    // Code 2 and unknown codes are not taken, so the row keeps its text. Code 1 shows "Various",
    // which SaveToItems does not write.
    if (code == 1 || code == 3 || code == 4) {
        item->SetText(FoundationText(code));
        m_pGrid->viewport()->update();
    }
}

int CTreeMachine::SaveToItems() {
    if (!m_pGrid)
        return 0;
    // Uses the same condition as the merge in BuildGrid, so an item whose values were not read
    // there is not written through this helper.
    const auto withParams = [this](const std::function<void(CBranch*, XmlTreeParams&)>& write) {
        for (CBranch* item : m_Items)
            if (item && item->GetParams())
                write(item, *item->GetParams());
    };
    // 1.
    for (int i = 0; i < 4; ++i) {
        auto* edit =
            dynamic_cast<CEditTextProperty*>(m_pGrid->FindItemByName(QString::fromLatin1(kTextNames[i])));
        // A row that still reads "Various" must be skipped, or that word would replace each
        // machine's own text. An empty text counts as definite and is written to all the machines.
        if (!edit || edit->GetText() == g_strCommon.Various)
            continue;
        const QString text = edit->GetText();
        withParams([&](CBranch*, XmlTreeParams& params) {
            JMachParam machine(params);
            switch (i) {
            case 0:
                machine.SetManufacturer(text);
                break;
            case 1:
                machine.SetDescription(text);
                break;
            case 2:
                machine.SetModel(text);
                break;
            default:
                machine.SetSerialNumber(text);
                break;
            }
        });
    }
    // 2. "Undefined", "??" and "Various" leave each item's own code.
    if (auto* combo =
            dynamic_cast<CComboTextProperty*>(m_pGrid->FindItemByName(QStringLiteral("isoFoundation")))) {
        const QString text = combo->GetText();
        const int32_t code = text == g_strCommon.MachFnd_Rigid   ? 3
                             : text == g_strCommon.MachFnd_Flexi ? 4
                                                                 : 0;
        // Zero stands for no definite choice. The code is set through the branch itself, so unlike
        // the other rows this one does not ask for parameters.
        if (code && text != g_strCommon.Various)
            for (CBranch* item : m_Items)
                if (item)
                    item->SetIsoFoundation(code);
    }
    // 3.
    const MachineUnits units;
    const k220::PhysicalUnit displayUnits[] = {units.power, units.speed, units.frequency};
    const k220::PhysicalUnit storedUnits[] = {k220::UnitKilowatt, k220::UnitRpm, k220::UnitHz};
    for (int i = 0; i < 3; ++i) {
        auto* combo = dynamic_cast<CComboDblTextProperty*>(
            m_pGrid->FindItemByName(QString::fromLatin1(kNumberNames[i])));
        // Both markers are negative, so undefined and various rows leave the machines as they are,
        // while a plain 0 passes and is written.
        if (!combo || combo->m_value < 0)
            continue;
        double value = combo->m_value;
        // The grid holds display units, and the value is converted in place before it is stored:
        // with power shown in watts, 1500 becomes 1.5. A number that cannot be converted is
        // dropped rather than saved in the wrong unit.
        if (!ConvertUnitValue(value, displayUnits[i], storedUnits[i]))
            continue;
        withParams([&](CBranch*, XmlTreeParams& params) {
            JMachParam machine(params);
            if (i == 0)
                machine.SetRatedPower(value);
            else if (i == 1)
                machine.SetRatedSpeed(value);
            else
                machine.SetSupplyFrequency(value);
        });
    }
    // 4.
    if (auto* combo = dynamic_cast<CComboTextProperty*>(m_pGrid->FindItemByName(QStringLiteral("hasVFD")))) {
        const QString text = combo->GetText();
        // A text that is neither answer must not be taken for "No": testing for "Yes" alone would
        // clear the drive flag in all the machines when the row reads "Various".
        if (text != g_strCommon.Various && (text == g_strCommon.Yes || text == g_strCommon.No)) {
            const bool on = text == g_strCommon.Yes;
            withParams([&](CBranch*, XmlTreeParams& params) { JMachParam(params).SetVfd(on); });
        }
    }
    return 0;
}
