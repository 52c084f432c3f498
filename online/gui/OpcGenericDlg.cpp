#include "online/gui/OpcGenericDlg.h"

#include "controls/DrawPrimitivesTextCache.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "controls/SmallDialogParts.h"
#include "controls/ZebraList.h"
#include "core/FormatString.h"
#include "core/PhysicalUnitUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "online/opcda/OpcDataLoader.h"
#include "online/opcda/OpcSetupXml.h"
#include "online/units/IReadableOPCUnit.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/GuiThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The list on the left over most of the dialog, the unit controls and the four buttons in a
// column at its right, the filter under the list, OK and Cancel at the bottom right.
constexpr DialogItem kItems730[] = {
    {COPCGenericDlg::IDC_LIST, ControlKind::ListView, kTab | WS_BORDER, 7, 7, 380, 208, ""},
    {COPCGenericDlg::IDC_UNIT_CHECK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 394, 7, 80, 10, "Unit"},
    {COPCGenericDlg::IDC_UNIT_COMBO, ControlKind::ComboBox, kTab | WS_VSCROLL | CBS_DROPDOWN, 394, 20, 80,
     120, ""},
    {COPCGenericDlg::IDC_SAVE, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 394, 42, 80, 14,
     "Save to file"},
    {COPCGenericDlg::IDC_LOAD, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 394, 60, 80, 14,
     "Load from file"},
    {COPCGenericDlg::IDC_READ, ControlKind::PushButton, kTab, 394, 78, 80, 14, "Read from OPC"},
    {COPCGenericDlg::IDC_ADD_TAG, ControlKind::PushButton, WS_CHILD | WS_TABSTOP, 394, 96, 80, 14, "Add tag"},
    {COPCGenericDlg::IDC_FILTER_LABEL, ControlKind::Static, kShown, 7, 222, 60, 8, "Filter(regex)"},
    {COPCGenericDlg::IDC_FILTER, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 70, 220, 200, 14, ""},
    {COPCGenericDlg::IDC_READ_STATUS, ControlKind::Static, WS_CHILD, 7, 243, 355, 8, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 370, 240, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 424, 240, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate730{"OPC", 0, 481, 261, "MS Shell Dlg", 8, kItems730};

constexpr int kColEnabled = 0;
constexpr int kColName = 1;
constexpr int kColTag = 2;
constexpr int kColUnit = 3;
constexpr int kLineRole = Qt::UserRole;
// The room between the header's box and the first section's label.
constexpr int kBoxLabelGap = 6;
// The columns' first widths, for a list still empty.
constexpr int kFirstWidths[] = {50, 100, 300, 50};

// The header's check box: drawn in section 0 with the style's indicator; it has no function.
class CheckBoxHeader : public QHeaderView {
public:
    explicit CheckBoxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (logicalIndex != 0) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionButton box;
        box.initFrom(this);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
        box.rect = QRect(rect.left() + 3, rect.top() + (rect.height() - indicator.height()) / 2,
                         indicator.width(), indicator.height());
        box.state = QStyle::State_Enabled | QStyle::State_Off;
        // The section, its label beside the box, then the box.
        QStyleOptionHeader section;
        initStyleOption(&section);
        initStyleOptionForIndex(&section, logicalIndex);
        section.rect = rect;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &section, painter, this);
        QStyleOptionHeader label = section;
        label.rect = rect.adjusted(indicator.width() + kBoxLabelGap, 0, 0, 0);
        label.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        painter->restore();
    }
};

// The twenty units of the unit box, in the order and with the indexes of the unit texts of
// the DataLoader definition files.
std::vector<k220::PhysicalUnit> MakeStandardUnits() {
    static const char16_t* const kTexts[] = {
        u"hz",      u"rpm",     u"mm", u"um",  u"mil", u"mm/s", u"m/s2", u"g",  u"in/s", u"deg",
        u"\u00b0c", u"\u00b0k", u"pa", u"kpa", u"mpa", u"w",    u"kw",   u"mw", u"v",    u"a"};
    std::vector<k220::PhysicalUnit> units;
    for (const char16_t* text : kTexts)
        units.push_back(ParseUnitText(QString::fromUtf16(text)));
    return units;
}

} // namespace

BEGIN_MESSAGE_MAP(COPCGenericDlg, platform::ui::Dialog)
ON_BN_CLICKED(COPCGenericDlg::IDC_UNIT_CHECK, OnUnitCheck)
ON_CBN_SELCHANGE(COPCGenericDlg::IDC_UNIT_COMBO, OnUnitSelChange)
ON_BN_CLICKED(COPCGenericDlg::IDC_SAVE, OnSave)
ON_BN_CLICKED(COPCGenericDlg::IDC_LOAD, OnLoad)
ON_BN_CLICKED(COPCGenericDlg::IDC_READ, OnRead)
ON_BN_CLICKED(COPCGenericDlg::IDC_ADD_TAG, OnAddTag)
END_MESSAGE_MAP()

COPCGenericDlg::COPCGenericDlg(OpcGenericConfig* config, std::vector<IReadableOPCUnit*> units, int addTag,
                               QWidget* parent)
    : Dialog(&kTemplate730, parent), m_pConfig(config), m_Units(std::move(units)), m_AddTag(addTag),
      m_StandardUnits(MakeStandardUnits()) {}

bool COPCGenericDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(QStringLiteral("OPC"));

    m_pList = ReplaceDialogControl(GetDlgItem(IDC_LIST), new ListCtrlZebra(this));
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    auto* header = new CheckBoxHeader(m_pList);
    m_pList->setHeader(header);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels(
        {g_strCommon.Enabled, g_strCommon.Name, QStringLiteral("OPC"), g_strCommon.Unit});
    FitColumns({});
    QObject::connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        if (!m_bFilling && column == kColEnabled)
            OnItemChanged(row, true);
    });
    QObject::connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (m_bFilling)
                             return;
                         // The row left first, then the row reached, as the list reports them.
                         for (const QModelIndex& index : deselected.indexes())
                             if (index.column() == 0)
                                 OnItemChanged(m_pList->topLevelItem(index.row()), false);
                         for (const QModelIndex& index : selected.indexes())
                             if (index.column() == 0)
                                 OnItemChanged(m_pList->topLevelItem(index.row()), false);
                     });

    m_pUnitCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_UNIT_COMBO));
    m_pUnitCheck = qobject_cast<QCheckBox*>(GetDlgItem(IDC_UNIT_CHECK));
    if (m_pUnitCombo) {
        m_pUnitCombo->setCompleter(nullptr);
        m_pUnitCombo->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 0; i < int(m_StandardUnits.size()); ++i)
            m_pUnitCombo->addItem(UnitToText(m_StandardUnits[i]), i);
        m_pUnitCombo->setCurrentIndex(-1);
    }

    for (int id : {IDC_SAVE, IDC_LOAD})
        if (QWidget* button = GetDlgItem(id))
            button->show();
    SetWindowTextOf(GetDlgItem(IDC_UNIT_CHECK), g_strCommon.Unit);
    SetWindowTextOf(GetDlgItem(IDC_SAVE), g_strCommon.btnSaveToFile);
    SetWindowTextOf(GetDlgItem(IDC_LOAD), g_strCommon.btnLoadFromFile);
    SetWindowTextOf(GetDlgItem(IDC_READ), g_strCommon.btnReadFromOPC);
    SetWindowTextOf(GetDlgItem(IDC_ADD_TAG), g_strCommon.btnAddOPCTag);
    SetWindowTextOf(GetDlgItem(IDC_FILTER_LABEL), g_strCommon.filterOpcRegex);
    SetWindowTextOf(GetDlgItem(IDC_FILTER), QStringLiteral(".*"));
    SetOkCancelTexts(*this);
    if (QWidget* addTag = GetDlgItem(IDC_ADD_TAG))
        addTag->setVisible(m_AddTag == 1);
    return true;
}

namespace {

// A text's width as the sum of its characters' advances, each character measured once per fill:
// enough to find the widest of many texts, which alone is then measured as the list draws it.
class TextWidthEstimate {
public:
    TextWidthEstimate(const QFont& font, QPaintDevice* device) : m_Metrics(font, device) { m_Ascii.fill(-1); }

    double operator()(const QString& text) {
        double width = 0;
        for (const QChar c : text)
            width += Advance(c.unicode());
        return width;
    }

private:
    double Advance(char16_t code) {
        if (code < m_Ascii.size()) {
            double& known = m_Ascii[code];
            if (known < 0)
                known = m_Metrics.horizontalAdvance(QChar(code));
            return known;
        }
        auto found = m_Other.constFind(code);
        if (found == m_Other.cend())
            found = m_Other.insert(code, m_Metrics.horizontalAdvance(QChar(code)));
        return *found;
    }

    QFontMetricsF m_Metrics;
    std::array<double, 128> m_Ascii;
    QHash<char16_t, double> m_Other;
};

} // namespace

void COPCGenericDlg::FillList() {
    if (!m_pList || !m_pConfig)
        return;
    m_bFilling = true;
    m_pList->clear();
    QList<QTreeWidgetItem*> rows;
    TextWidthEstimate estimate(m_pList->font(), m_pList->viewport());
    std::array<WidestText, kColumnCount> widest{};
    const auto note = [&](int column, double width) {
        WidestText& w = widest[size_t(column)];
        if (w.row < 0 || width > w.estimate)
            w = {int(rows.size()), width};
    };
    for (OpcGenericEntry& entry : *m_pConfig) {
        const QString source = entry.Unit ? entry.Unit->GetSourceText() : QString();
        const double sourceWidth = estimate(source);
        for (OpcGenericLine& line : entry.Lines) {
            auto* row = new QTreeWidgetItem;
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(kColEnabled, line.Enabled ? Qt::Checked : Qt::Unchecked);
            row->setData(kColEnabled, kLineRole, QVariant::fromValue(static_cast<void*>(&line)));
            row->setText(kColName, source);
            row->setText(kColTag, line.Tag);
            const QString unit = UnitToText(line.Unit);
            row->setText(kColUnit, unit);
            // Every row's box is alike: the first stands for them all.
            note(kColEnabled, 0);
            note(kColName, sourceWidth);
            note(kColTag, estimate(line.Tag));
            note(kColUnit, estimate(unit));
            rows.append(row);
        }
    }
    m_pList->addTopLevelItems(rows);
    FitColumns(widest);
    m_bFilling = false;
}

void COPCGenericDlg::FitColumns(const std::array<WidestText, kColumnCount>& widest) {
    QHeaderView* header = m_pList->header();
    // The first section's label stands after the header's box.
    QStyleOptionButton box;
    box.initFrom(header);
    const int boxRoom =
        header->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, header).width() + kBoxLabelGap;
    const QFontMetrics metrics = CachedFontMetrics(m_pList->font(), m_pList->viewport());
    // The first widths hold an empty list's columns apart; rows bring widths of their own.
    const bool filled =
        std::any_of(widest.begin(), widest.end(), [](const WidestText& w) { return w.row >= 0; });
    for (int column = 0; column < m_pList->columnCount(); ++column) {
        const int label = header->sectionSizeHint(column) + (column == kColEnabled ? boxRoom : 0);
        int contents = 0;
        if (const WidestText& w = widest[size_t(column)]; w.row >= 0) {
            // The widest row as the list sizes it, and room for any text the estimate put level
            // with it that its own measure does not hold.
            const QModelIndex index = m_pList->model()->index(w.row, column);
            const int measured = metrics.horizontalAdvance(index.data().toString());
            contents =
                m_pList->sizeHintForIndex(index).width() + std::max(0, int(std::ceil(w.estimate)) - measured);
        }
        m_pList->setColumnWidth(column, std::max({filled ? 0 : kFirstWidths[column], label, contents}));
    }
    m_TagWidthNeeded = m_pList->columnWidth(kColTag);
    GiveTagColumnTheRoomLeft();
}

void COPCGenericDlg::GiveTagColumnTheRoomLeft() {
    int others = 0;
    for (int column = 0; column < m_pList->columnCount(); ++column)
        if (column != kColTag)
            others += m_pList->columnWidth(column);
    // The room inside the frame, less a vertical scroll bar that a longer list brings.
    const int room = m_pList->width() - 2 * m_pList->frameWidth() -
                     m_pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pList);
    m_pList->setColumnWidth(kColTag, std::max(m_TagWidthNeeded, room - others));
}

void COPCGenericDlg::ShowRowUnit(int row, const k220::PhysicalUnit& unit) {
    QTreeWidgetItem* item = m_pList ? m_pList->topLevelItem(row) : nullptr;
    if (!item)
        return;
    item->setText(kColUnit, UnitToText(unit));
    // A unit wider than the column widens it, out of the item column's spare room.
    const int needed = m_pList->sizeHintForIndex(m_pList->model()->index(row, kColUnit)).width();
    if (needed > m_pList->columnWidth(kColUnit)) {
        m_pList->setColumnWidth(kColUnit, needed);
        GiveTagColumnTheRoomLeft();
    }
}

OpcGenericLine* COPCGenericDlg::LineOf(const QTreeWidgetItem* row) {
    return row ? static_cast<OpcGenericLine*>(row->data(kColEnabled, kLineRole).value<void*>()) : nullptr;
}

// A unit connects before it browses and waits its connection delay (ten seconds unless set):
// on the GUI thread the dialog would freeze with its list blank all that time. The dialog keeps
// painting meanwhile; input is dropped, so nothing else runs and Read is not clicked again. The
// loop takes the input for the blocker to drop it: a loop that excluded input would hold it back
// and hand it on after the read, a click on Read then starting a second read that empties the list.
bool COPCGenericDlg::FindItemsAwayFromGui(IReadableOPCUnit* unit, const QString& filter,
                                          std::vector<QString>& items, QString& error) {
    WaitCursor wait;
    InputBlocker blocker;
    // A close of the dialog meanwhile waits for the read's end: it would hide the dialog under it.
    CloseHold hold;
    QEventLoop loop;
    bool read = false;
    std::thread worker([&] {
        read = unit->FindMatchingItems(filter, items, error);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return read;
}

void COPCGenericDlg::OnRead() {
    if (!m_pConfig)
        return;
    // The rows point at the lines about to go.
    if (m_pList) {
        m_bFilling = true;
        m_pList->clear();
        m_bFilling = false;
    }
    m_pConfig->clear();
    const QString filter = GetWindowTextOf(GetDlgItem(IDC_FILTER));
    QStringList nothingFound;
    for (size_t n = 0; n < m_Units.size(); ++n) {
        IReadableOPCUnit* unit = m_Units[n];
        std::vector<QString> items;
        QString error;
        // The read waits the unit's connection delay: the cursor alone would not say on what.
        ShowReadStatus(
            FormatString(u"%s OPC%d %s...", g_strCommon.Reading, int(n + 1), unit->GetSourceText()));
        const bool read = FindItemsAwayFromGui(unit, filter, items, error);
        ShowReadStatus(QString());
        // The program ends or the user closes: the reads left would each be cut short, their
        // failures told for nothing.
        if (platform::WaitsCutAsked())
            break;
        if (!read) {
            ShowMessageBox(this,
                           FormatString(u"Can't read measurements from OPC%d %s\r\nError:%s", int(n + 1),
                                        unit->GetSourceText(), error),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
            continue;
        }
        if (items.empty())
            nothingFound << FormatString(u"OPC%d %s", int(n + 1), unit->GetSourceText());
        // By UTF-16 code units, as the item IDs are compared everywhere else.
        std::sort(items.begin(), items.end());
        OpcGenericEntry entry;
        entry.Unit = unit;
        entry.Lines.reserve(items.size());
        for (QString& item : items)
            entry.Lines.push_back(OpcGenericLine{std::move(item), false, k220::UnitNone});
        m_pConfig->push_back(std::move(entry));
    }
    FillList();
    // An empty list alone leaves the user to guess whether the read ran at all.
    if (!nothingFound.isEmpty())
        ShowMessageBox(this,
                       FormatString(u"No item matches the filter '%s' on:\r\n%s", filter,
                                    nothingFound.join(QStringLiteral("\r\n"))),
                       g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

void COPCGenericDlg::ShowReadStatus(const QString& text) {
    QWidget* status = GetDlgItem(IDC_READ_STATUS);
    if (!status)
        return;
    SetWindowTextOf(status, text);
    status->setVisible(!text.isEmpty());
}

IReadableOPCUnit* COPCGenericDlg::ChooseTagUnit() {
    if (m_Units.size() == 1)
        return m_Units.front();
    std::vector<QString> texts;
    for (IReadableOPCUnit* unit : m_Units)
        texts.push_back(unit->GetSourceText());
    for (;;) {
        OneParamComboDlg2 ask(QStringLiteral("Select server"), &texts, this);
        if (ask.DoModal() != IDOK)
            return nullptr;
        for (size_t i = 0; i < m_Units.size(); ++i)
            if (texts[i] == ask.m_Selected)
                return m_Units[i];
        ShowMessageBox(this, QStringLiteral("No OPC Server was selected"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
    }
}

void COPCGenericDlg::OnAddTag() {
    if (m_Units.empty()) {
        ShowMessageBox(this, QStringLiteral("No OPC Servers defined"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return;
    }
    IReadableOPCUnit* unit = ChooseTagUnit();
    if (!unit || !m_pConfig)
        return;
    OneParam2Dlg askTag(QStringLiteral("Insert opc tag ('.' is delimiter between branches)"), QString(),
                        this);
    if (askTag.DoModal() != IDOK || askTag.m_Text.isEmpty())
        return;
    OpcGenericLine line{askTag.m_Text, true, k220::UnitNone};
    auto entry = std::find_if(m_pConfig->begin(), m_pConfig->end(),
                              [unit](const OpcGenericEntry& e) { return e.Unit == unit; });
    if (entry != m_pConfig->end())
        entry->Lines.push_back(std::move(line));
    else
        m_pConfig->push_back(OpcGenericEntry{unit, {std::move(line)}});
    FillList();
}

void COPCGenericDlg::OnSave() {
    QString path;
    if (!m_pConfig || !ShowSaveFileDialog(this, QStringLiteral("setup"), QStringLiteral("opc"), path))
        return;
    SaveOpcSetupFile(path, *m_pConfig);
}

void COPCGenericDlg::OnLoad() {
    QStringList paths;
    if (!m_pConfig || !ShowOpenFilesDialog({QStringLiteral("opc")}, paths, this) || paths.size() != 1)
        return;
    if (LoadOpcSetupFile(paths.front(), m_Units, *m_pConfig))
        FillList();
}

void COPCGenericDlg::LoadRowUnit(QTreeWidgetItem* row, OpcGenericLine* line) {
    if (!m_pUnitCheck || !m_pUnitCombo)
        return;
    if (line->Unit.unit == 0) {
        m_pUnitCheck->setChecked(false);
        m_pUnitCombo->setEnabled(false);
        return;
    }
    m_pUnitCheck->setChecked(true);
    m_pUnitCombo->setEnabled(true);
    m_pUnitCombo->setEditText(UnitToText(line->Unit));
    ShowRowUnit(m_pList->indexOfTopLevelItem(row), line->Unit);
}

void COPCGenericDlg::StoreRowUnit(QTreeWidgetItem* row, OpcGenericLine* line) {
    if (m_pUnitCheck && m_pUnitCombo && m_pUnitCheck->isChecked())
        line->Unit = ParseUnitText(m_pUnitCombo->currentText());
    else
        line->Unit = k220::UnitNone;
    ShowRowUnit(m_pList->indexOfTopLevelItem(row), line->Unit);
}

void COPCGenericDlg::OnItemChanged(QTreeWidgetItem* row, bool checkChanged) {
    OpcGenericLine* line = LineOf(row);
    if (!line)
        return;
    if (checkChanged)
        line->Enabled = row->checkState(kColEnabled) == Qt::Checked;
    if (row->isSelected())
        LoadRowUnit(row, line);
    else
        StoreRowUnit(row, line);
}

void COPCGenericDlg::OnUnitCheck() {
    if (m_pUnitCombo && m_pUnitCheck)
        m_pUnitCombo->setEnabled(m_pUnitCheck->isChecked());
}

void COPCGenericDlg::OnUnitSelChange() {
    if (!m_pList || !m_pUnitCombo)
        return;
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected row in list order.
    QTreeWidgetItem* row = *std::min_element(selected.begin(), selected.end(), [this](auto* a, auto* b) {
        return m_pList->indexOfTopLevelItem(a) < m_pList->indexOfTopLevelItem(b);
    });
    OpcGenericLine* line = LineOf(row);
    if (!line)
        return;
    const int chosen = m_pUnitCombo->currentIndex();
    if (chosen < 0 || chosen >= int(m_StandardUnits.size()))
        line->Unit = ParseUnitText(m_pUnitCombo->currentText());
    else
        line->Unit = m_StandardUnits[size_t(chosen)];
    ShowRowUnit(m_pList->indexOfTopLevelItem(row), line->Unit);
}
