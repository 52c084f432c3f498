/*
 * Lets the user pick a language, a unit system and a power frequency, with proposals read from the
 * .lng files of a folder. OnInitDialog loads the files into m_Records, adds one list row per
 * record and preselects one. Row n of the list stands for m_Records[n], and SelectedRecord relies
 * on this to turn a selection into a record. Selecting a language reads its window texts and
 * refills both combos; changing a combo writes the value into the record. OnOK therefore copies
 * from the selected record, not from the controls, into g_UserGlobalSettings and saves.
 */
#include "app/FirstRunDlg.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace platform::ui;

namespace FSet {
namespace {

// These ids tie the template items to DoDataExchange and the message map, so the three must agree.
constexpr int IDC_LANG_LABEL = 1693;
constexpr int IDC_LANG_LIST = 1694;
constexpr int IDC_UNIT_LABEL = 1695;
constexpr int IDC_UNIT_SYS = 1696;
constexpr int IDC_FREQ_LABEL = 1697;
constexpr int IDC_POWER_FREQ = 1267;
constexpr int IDC_OK = 1459;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// No control has the ids of OK and Cancel: Enter runs OnOK, which stores the choices as the
// button does; Esc and the close box store nothing.
constexpr DialogItem kItems[] = {
    {IDC_LANG_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 93, 8, "Language:"},
    {IDC_LANG_LIST, ControlKind::ListView, kTab | WS_BORDER | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 7, 17, 93,
     100, ""},
    {IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 122, 93, 8, "Unit System:"},
    {IDC_UNIT_SYS, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 132, 93, 60, ""},
    {IDC_FREQ_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 150, 93, 8, "Power Frequency:"},
    {IDC_POWER_FREQ, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 160, 93, 60, ""},
    {IDC_OK, ControlKind::PushButton, kTab, 28, 176, 50, 14, "OK"},
};
// The caption and labels given here stay until ApplyLanguageTexts replaces them. A combo's height
// includes its dropped list, as in Win32 templates, so the one at 132 may reach past the label at
// 150.
constexpr DialogTemplate kTemplate{"Fisrt settings", 0, 107, 195, "MS Shell Dlg", 8, kItems};

// Section names as spelled in the .lng files; another spelling would find nothing and give the
// defaults.
const QString kGSettings = QStringLiteral("strGSettings");
const QString kCommon = QStringLiteral("Common");
const QString kGlobalSettings = QStringLiteral("GlobalSettings");

// The value of the language file, or the default for a missing or empty one.
QString ReadLanguageText(const QString& file, const QString& section, const QString& key,
                         const QString& defaultText) {
    QString text;
    ReadIniString(file, section, key, defaultText, text);
    return text;
}

// A shown text without the markers of untranslated ("##") and doubtful ("??") texts.
QString WithoutMarkers(QString text) {
    text.remove(QStringLiteral("##"));
    text.remove(QStringLiteral("??"));
    return text;
}

// Selects by the item's data, not its position. A value that no item carries selects the first
// item: "Both" for units, 50 for the frequency.
void SelectByValue(QComboBox* combo, int value) {
    const int index = combo->findData(value);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Reads no files yet: m_Records stays empty until OnInitDialog runs.
InitSettingsDlg::InitSettingsDlg(QWidget* parent, const QString& languageFolder)
    : Dialog(&kTemplate, parent),
      m_strLanguageFolder(languageFolder.isEmpty() ? GetLanguageFolder() : languageFolder) {}

InitSettingsDlg::~InitSettingsDlg() = default;

// The button needs its own entry because IDC_OK is not the standard OK id.
BEGIN_MESSAGE_MAP(InitSettingsDlg, Dialog)
ON_BN_CLICKED(IDC_OK, OnOK)
ON_CBN_SELCHANGE(IDC_UNIT_SYS, OnUnitSystemChange)
ON_CBN_SELCHANGE(IDC_POWER_FREQ, OnPowerFrequencyChange)
ON_LVN_ITEMCHANGED(IDC_LANG_LIST, OnLanguageChanged)
END_MESSAGE_MAP()

void InitSettingsDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LANG_LIST, m_LangList);
    DDX_Control(dx, IDC_UNIT_SYS, m_UnitSys);
    DDX_Control(dx, IDC_POWER_FREQ, m_PowerFreq);
    DDX_Control(dx, IDC_OK, m_Ok);
    DDX_Control(dx, IDC_LANG_LABEL, m_LangLabel);
    DDX_Control(dx, IDC_UNIT_LABEL, m_UnitLabel);
    DDX_Control(dx, IDC_FREQ_LABEL, m_FreqLabel);
}

bool InitSettingsDlg::OnInitDialog() {
    // The control pointers start as null and are used from here on, so the base call has to come
    // first.
    Dialog::OnInitDialog();
    setWindowIcon(QIcon(QStringLiteral(":/ICON/128")));

    m_LangList->setAllColumnsShowFocus(true);
    m_LangList->setColumnCount(1);
    m_LangList->setHeaderLabels({QStringLiteral("Language")});
    m_LangList->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    // A stretched last section would override the column width set below.
    m_LangList->header()->setStretchLastSection(false);
    // Leaves room for a vertical scroll bar, so that its appearance does not force a horizontal
    // one. A list 200 wide with a frame of 1 and a bar of 17 gets a column of 200 - 2 - 17 = 181.
    const int clientWidth = m_LangList->width() - 2 * m_LangList->frameWidth();
    m_LangList->setColumnWidth(0, clientWidth - GetSystemMetrics(SM_CXVSCROLL));

    // With no language file there is nothing to choose, so the dialog ends as if cancelled and
    // stores nothing. The code below can count on at least one record.
    if (!FillLanguageList()) {
        EndDialog(IDCANCEL);
        return true;
    }

    const auto eng = std::find_if(m_Records.begin(), m_Records.end(),
                                  [](const LanguageFileEntry& r) { return r.BaseName == u"eng"; });
    // The index in m_Records is also the row: for deu, eng, fra it is 1. Without an "eng" file the
    // first row is taken.
    const int preselected = eng == m_Records.end() ? 0 : int(eng - m_Records.begin());

    m_LangList->clearSelection();
    QTreeWidgetItem* item = m_LangList->topLevelItem(preselected);
    m_LangList->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    m_LangList->scrollToItem(item);

    // Fills the texts and combos for the preselected row directly, without depending on a
    // notification from the list.
    ShowLanguageChoices();
    return true;
}

// Appends to m_Records without clearing it, so it should run once per dialog; a second run would
// double the records. An unreadable folder and one without .lng files both return false.
bool InitSettingsDlg::BuildLanguageList() {
    std::vector<QString> names;
    if (!ListFilesInFolder(m_strLanguageFolder, QStringLiteral("*.lng"), names) || names.empty())
        return false;
    // Adds the slash only when it is absent: "lang" and "lang/" both give "lang/eng.lng".
    const QString folder =
        m_strLanguageFolder.endsWith(u'/') ? m_strLanguageFolder : m_strLanguageFolder + QLatin1Char('/');
    for (const QString& name : names) {
        LanguageFileEntry record;
        record.Path = folder + name;
        record.FileName = name;
        record.BaseName = name;
        record.BaseName.remove(QStringLiteral(".lng"));
        record.DisplayName =
            ReadLanguageText(record.Path, kGSettings, QStringLiteral("ThisLang"), record.BaseName);
        const QString icon = folder + record.BaseName + QStringLiteral(".ico");
        // An empty IconPath tells FillLanguageList to use the fallback icon.
        if (FileExists(icon))
            record.IconPath = icon;
        // The defaults are text because they pass through the same conversion as a value from the
        // file.
        record.DefUnitSys = TextToInt(
            ReadLanguageText(record.Path, kGSettings, QStringLiteral("DefUnitSys"), QStringLiteral("2")));
        record.DefPowLnFreq = TextToInt(
            ReadLanguageText(record.Path, kGSettings, QStringLiteral("DefPowLnFreq"), QStringLiteral("50")));
        m_Records.push_back(std::move(record));
    }
    return true;
}

bool InitSettingsDlg::FillLanguageList() {
    if (!BuildLanguageList())
        return false;
    m_LangList->clear();
    m_LangList->setIconSize(QSize(16, 16));
    const QIcon fallback(QStringLiteral(":/ICON/609"));
    for (const LanguageFileEntry& record : m_Records) {
        QIcon icon;
        if (!record.IconPath.isEmpty()) {
            // An icon file that can't be decoded gives a null image; the icon then stays null and
            // the fallback is used below.
            const QImage image(record.IconPath);
            if (!image.isNull())
                icon = QIcon(QPixmap::fromImage(image));
        }
        // Passing the list as parent appends the row and gives the list ownership. Rows must stay
        // in record order: sorting the list would make SelectedRecord return the wrong language.
        auto* item = new QTreeWidgetItem(m_LangList, {record.DisplayName});
        item->setIcon(0, icon.isNull() ? fallback : icon);
    }
    return true;
}

// Returns a pointer into m_Records, so the caller can change the record in place. It holds only
// while the vector is not resized, which after OnInitDialog it no longer is.
LanguageFileEntry* InitSettingsDlg::SelectedRecord() {
    const QModelIndexList rows = m_LangList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    // The selection model promises no order of rows, so the lowest one is searched for.
    int first = rows.front().row();
    for (const QModelIndex& row : rows)
        first = std::min(first, row.row());
    if (first < 0 || size_t(first) >= m_Records.size())
        return nullptr;
    LanguageFileEntry& record = m_Records[size_t(first)];
    // The file may have been deleted since the list was filled; callers then do nothing.
    return FileExists(record.Path) ? &record : nullptr;
}

void InitSettingsDlg::ShowLanguageChoices() {
    const LanguageFileEntry* record = SelectedRecord();
    if (!record)
        return;
    ApplyLanguageTexts(*record);
    FillUnitSystemCombo(*record);
    m_PowerFreq->clear();
    m_PowerFreq->addItem(QStringLiteral("50"), 50);
    m_PowerFreq->addItem(QStringLiteral("60"), 60);
    SelectByValue(m_PowerFreq, record->DefPowLnFreq);
}

// A key absent from the chosen file falls back to the text the program currently has loaded, so a
// partial translation still labels every control.
void InitSettingsDlg::ApplyLanguageTexts(const LanguageFileEntry& record) {
    const auto text = [&record](const QString& section, const char* key, const QString& defaultText) {
        return WithoutMarkers(ReadLanguageText(record.Path, section, QString::fromLatin1(key), defaultText));
    };
    SetWindowText(text(kCommon, "RegionSett", g_strCommon.RegionSett));
    m_LangLabel->setText(text(kGlobalSettings, "Language", g_strGlobalSettings.Language));
    m_UnitLabel->setText(text(kGlobalSettings, "UnitsSys", g_strGlobalSettings.UnitsSys));
    m_FreqLabel->setText(text(kGlobalSettings, "PowerLineFreqHz", g_strGlobalSettings.PowerLineFreqHz));
    m_Ok->setText(text(kCommon, "OK", g_strCommon.OK));
}

// The item data holds the unit code, which differs from the position: codes 2, 0, 1 stand at
// positions 0, 1, 2. A record with DefUnitSys 1 thus selects position 2, "Imperial".
void InitSettingsDlg::FillUnitSystemCombo(const LanguageFileEntry& record) {
    m_UnitSys->clear();
    // These texts are shown as the file has them, markers included.
    m_UnitSys->addItem(ReadLanguageText(record.Path, kCommon, QStringLiteral("Both"), g_strCommon.Both), 2);
    m_UnitSys->addItem(ReadLanguageText(record.Path, kCommon, QStringLiteral("Metric"), g_strCommon.Metric),
                       0);
    m_UnitSys->addItem(
        ReadLanguageText(record.Path, kCommon, QStringLiteral("Imperial"), g_strCommon.Imperial), 1);
    SelectByValue(m_UnitSys, record.DefUnitSys);
}

void InitSettingsDlg::OnUnitSystemChange() {
    LanguageFileEntry* record = SelectedRecord();
    // An emptied combo has index -1 and no data, which toInt would turn into 0, the code for
    // metric.
    if (record && m_UnitSys->currentIndex() >= 0)
        record->DefUnitSys = m_UnitSys->currentData().toInt();
}

void InitSettingsDlg::OnPowerFrequencyChange() {
    LanguageFileEntry* record = SelectedRecord();
    // Without the index check an empty combo would store a frequency of 0.
    if (record && m_PowerFreq->currentIndex() >= 0)
        record->DefPowLnFreq = m_PowerFreq->currentData().toInt();
}

void InitSettingsDlg::OnLanguageChanged() {
    // Only the change that selects an item shows its choices.
    if (!m_LangList->selectionModel()->selectedRows().isEmpty())
        ShowLanguageChoices();
}

void InitSettingsDlg::OnOK() {
    const LanguageFileEntry* record = SelectedRecord();
    // With no usable record the dialog stays open and the settings are untouched.
    if (!record)
        return;
    // Stores the shown name with the file name, such as "English" with "eng.lng".
    g_UserGlobalSettings.SetLanguage(TextPair{record->DisplayName, record->FileName});
    g_UserGlobalSettings.UnitsSystem = record->DefUnitSys;
    // Code 2 calls neither setter; only UnitsSystem records that choice.
    if (record->DefUnitSys == 1)
        g_UserGlobalSettings.SetImperialUnits();
    else if (record->DefUnitSys == 0)
        g_UserGlobalSettings.SetMetricUnits();
    g_UserGlobalSettings.PowerLineFreqHz = double(record->DefPowLnFreq);
    // Save comes after all the assignments, so that it sees the complete set of choices.
    g_UserGlobalSettings.Save();
    EndDialog(IDOK);
}

} // namespace FSet
