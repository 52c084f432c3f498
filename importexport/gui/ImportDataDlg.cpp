/*
 * Imports the measured values of a semicolon-separated text file into one data cell. When the
 * dialog opens, ReadFileHead looks at the first lines, proposes columns from the header's words
 * and bracketed units, and keeps the header fields and the phase column for later. OnImport reads
 * the file again, turns each usable line into a record in the cell's unit and hands all records to
 * the cell in one call before storing it. Column positions are 0-based in the helpers and -1 means
 * not found, while the lists on screen count from 1 and use 0 for none.
 */
#include "importexport/gui/ImportDataDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "importexport/CsvDateTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_IMPORT = 1612;
constexpr int IDC_CLOSE = 1529;
constexpr int IDC_DATE_LABEL = 1406;
constexpr int IDC_DATE_COL = 1615;
constexpr int IDC_VALUE_LABEL = 1408;
constexpr int IDC_VALUE_COL = 1616;
constexpr int IDC_SPEED_LABEL = 1726;
constexpr int IDC_SPEED_COL = 1617;
constexpr int IDC_HEADER_LABEL = 1620;
constexpr int IDC_HEADER = 1618;
constexpr int IDC_FIRST_LABEL = 1621;
constexpr int IDC_FIRST_LINE = 1619;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// SetTexts replaces these captions when the dialog opens.
constexpr DialogItem kItems590[] = {
    {IDC_IMPORT, ControlKind::PushButton, kTab, 167, 118, 50, 14, "Import"},
    {IDC_CLOSE, ControlKind::PushButton, kTab, 224, 118, 50, 14, "Close"},
    {IDC_DATE_LABEL, ControlKind::Static, kShown, 7, 7, 73, 8, "Date Column:"},
    {IDC_DATE_COL, ControlKind::ComboBox, kCombo, 7, 18, 73, 30, ""},
    {IDC_VALUE_LABEL, ControlKind::Static, kShown, 94, 7, 73, 8, "Value Column:"},
    {IDC_VALUE_COL, ControlKind::ComboBox, kCombo, 94, 18, 73, 30, ""},
    {IDC_SPEED_LABEL, ControlKind::Static, kShown, 181, 7, 73, 8, "Speed Column:"},
    {IDC_SPEED_COL, ControlKind::ComboBox, kCombo, 181, 18, 73, 30, ""},
    {IDC_HEADER_LABEL, ControlKind::Static, kShown, 7, 44, 148, 8, "Header:"},
    {IDC_HEADER, ControlKind::Edit, kEdit, 7, 54, 267, 14, ""},
    {IDC_FIRST_LABEL, ControlKind::Static, kShown, 7, 77, 148, 8, "First line of data:"},
    {IDC_FIRST_LINE, ControlKind::Edit, kEdit, 7, 87, 267, 14, ""},
};
constexpr DialogTemplate kTemplate590{"Import from CSV file", 0, 281, 139, "MS Shell Dlg", 8, kItems590};

// The file's lines, one byte a character; a CR before the LF is dropped.
bool ReadLines(const QString& path, std::vector<QString>& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is taken into memory, and the lines are added behind what the vector already
    // holds.
    const QByteArray bytes = file.readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The last line needs no LF: "a;b\r\nc" gives "a;b" and "c". An empty line in between is
        // kept as an empty string, so indexes still match the file.
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        // Latin-1 maps every byte to the character of the same number, so decoding can't fail, and
        // byte 0xB0 becomes the degree sign.
        lines.push_back(QString::fromLatin1(bytes.constData() + start, stop - start));
        start = end + 1;
    }
    return true;
}

std::vector<QString> Split(const QString& line) {
    std::vector<QString> fields;
    SplitFields(line, fields, QStringLiteral(";"));
    return fields;
}

// Tells a header from a data line, which is expected to begin with a digit. An empty line counts
// as data.
bool StartsWithLetter(const QString& text) {
    return !text.isEmpty() && text.front().isLetter();
}

// Used to drop value fields that hold words, such as "n/a". Exponent notation like 1.5E3 counts as
// holding a letter too.
bool HoldsLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

double PlainNumber(const QString& text) {
    double value = 0;
    PlainTextToDouble(text, value);
    return value;
}

// The export writes "-" where a value has no speed or phase.
bool IsNoValueField(const QString& text) {
    // Trimming lets " - " count as well; a negative number such as "-5" does not match.
    return text.trimmed() == QStringLiteral("-");
}

// The standard unit in the field's brackets when the quantity test holds for it.
bool FieldUnit(const QString& field, bool rotation, k220::PhysicalUnit& unit) {
    // For "Value [mm/s]" the brackets are at 6 and 11, so the text looked up is the 4 characters
    // from 7 on. A missing bracket, a reversed pair or an empty "[]" gives no unit.
    const qsizetype open = field.indexOf(u'[');
    const qsizetype close = field.indexOf(u']');
    if (open < 0 || close <= open + 1)
        return false;
    k220::PhysicalUnit found;
    if (!FindStandardUnitByText(field.mid(open + 1, close - open - 1), &found) || found.unit == 0)
        return false;
    // With rotation set only quantity 7 passes, without it every other one does. One field can
    // therefore never be proposed as both value and speed column.
    if ((k220::GetUnitQuantity(found) == 7) != rotation)
        return false;
    // The output is written only on success; OnImport relies on this by filling in a default unit
    // beforehand.
    unit = found;
    return true;
}

// The unit that the header field of a 0-based column names, by the same test.
bool ColumnUnit(const std::vector<QString>& header, int column, bool rotation, k220::PhysicalUnit& unit) {
    // Accepts -1 for no column, and a column beyond the header, which occurs when data lines have
    // more fields than the header.
    return column >= 0 && size_t(column) < header.size() && FieldUnit(header[size_t(column)], rotation, unit);
}

// The first field with a standard unit in its brackets for which the quantity test holds.
int32_t FindUnitColumn(const std::vector<QString>& header, bool rotation, k220::PhysicalUnit& unit) {
    for (size_t i = 0; i < header.size(); ++i)
        if (FieldUnit(header[i], rotation, unit))
            return int32_t(i);
    return -1;
}

// Entry 0 is the "none" entry, so a column not found (-1) selects it and column 2 selects entry 3.
void SelectColumn(QComboBox* combo, int32_t column) {
    SetComboSelection(combo, column + 1);
}

// Gives the 1-based column number, or 0 when "none" or nothing at all is selected.
int SelectedData(const QComboBox* combo) {
    return combo && combo->currentIndex() >= 0 ? combo->currentData(Qt::UserRole).toInt() : 0;
}

} // namespace

int32_t FindDateColumn(const std::vector<QString>& header) {
    for (size_t i = 0; i < header.size(); ++i) {
        // The English word is searched for whatever language the program's texts are in; case
        // doesn't matter and the first match wins.
        if (header[i].toLower().contains(QStringLiteral("date")))
            return int32_t(i);
    }
    return -1;
}

int32_t FindValueColumn(const std::vector<QString>& header, k220::PhysicalUnit& unit) {
    return FindUnitColumn(header, false, unit);
}

int32_t FindSpeedColumn(const std::vector<QString>& header, k220::PhysicalUnit& unit) {
    return FindUnitColumn(header, true, unit);
}

int32_t FindPhaseColumn(const std::vector<QString>& header) {
    const QString phase = g_strCommon.Phase.toLower();
    const QString degree = UnitToText(k220::UnitDegree);
    for (size_t i = 0; i < header.size(); ++i) {
        const QString lower = header[i].toLower();
        // The column must name the phase, in English or in the program's language, and also show
        // the degree unit. The word alone is not enough.
        if ((lower.contains(QStringLiteral("phase")) || lower.contains(phase)) && lower.contains(degree))
            return int32_t(i);
    }
    return -1;
}

BEGIN_MESSAGE_MAP(ImportDataDlg, Dialog)
ON_BN_CLICKED(IDC_IMPORT, OnImport)
ON_BN_CLICKED(IDC_CLOSE, OnCancel)
ON_CBN_SELCHANGE(IDC_DATE_COL, UpdateImportButton)
ON_CBN_SELCHANGE(IDC_VALUE_COL, UpdateImportButton)
END_MESSAGE_MAP()

ImportDataDlg::ImportDataDlg(CDataCell* cell, const QString& path, QWidget* parent)
    : Dialog(&kTemplate590, parent), m_Cell(cell), m_Path(path) {}

ImportDataDlg::~ImportDataDlg() = default;

bool ImportDataDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_DateCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_DATE_COL));
    m_ValueCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_VALUE_COL));
    m_SpeedCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_SPEED_COL));
    m_HeaderEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_HEADER));
    m_FirstLineEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FIRST_LINE));
    m_ImportButton = qobject_cast<QPushButton*>(GetDlgItem(IDC_IMPORT));
    // Without a cell or a file the dialog closes at once, before the lists are filled.
    if (!m_Cell || !FileExists(m_Path)) {
        ShowMessageBox(this, QStringLiteral("Data Cell not exist!"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return true;
    }
    SetTexts();
    ReadFileHead();
    // Has to follow ReadFileHead, since the button depends on the columns proposed there.
    UpdateImportButton();
    return true;
}

void ImportDataDlg::SetTexts() {
    const QString colon = QStringLiteral(":");
    SetWindowText(g_strExpImp.ImportFromCsv);
    SetDialogItemText(this, IDC_IMPORT, g_strCommon.Import);
    SetDialogItemText(this, IDC_CLOSE, g_strCommon.Close);
    SetDialogItemText(this, IDC_DATE_LABEL, g_strExpImp.DateCol + colon);
    SetDialogItemText(this, IDC_VALUE_LABEL, g_strExpImp.ValueCol + colon);
    SetDialogItemText(this, IDC_SPEED_LABEL, g_strExpImp.SpeedCol + colon);
    SetDialogItemText(this, IDC_HEADER_LABEL, g_strCommon.Header + colon);
    SetDialogItemText(this, IDC_FIRST_LABEL, g_strExpImp.FrstLnOfDat + colon);
}

// Entry i carries the number i, so position and item data agree and position 0 is "none".
void ImportDataDlg::FillColumnCombo(QComboBox* combo, int count) {
    combo->clear();
    combo->addItem(g_strCommon.None, 0);
    for (int i = 1; i <= count; ++i)
        combo->addItem(FormatIntGrouped(i), i);
}

void ImportDataDlg::ReadFileHead() {
    std::vector<QString> lines;
    if (!FileExists(m_Path) || !ReadLines(m_Path, lines))
        return;
    size_t next = 0;
    // Lines that don't exist read as empty strings, so an empty or very short file passes through
    // without special cases.
    QString a = next < lines.size() ? lines[next++] : QString();
    // One leading comment line is skipped. With "//note", "Date;Value [mm/s]" and a data line, a
    // becomes the header and b the data line.
    if (a.startsWith(QStringLiteral("//")))
        a = next < lines.size() ? lines[next++] : QString();
    const QString b = next < lines.size() ? lines[next] : QString();

    QString header;
    QString firstLine = a;
    // Without a header, a is already the first data line and b goes unused.
    if (StartsWithLetter(a)) {
        header = a;
        firstLine = b;
    }
    m_HeaderFields = Split(header);
    m_FirstLineFields = Split(firstLine);
    m_HeaderEdit->setText(header);
    m_FirstLineEdit->setText(firstLine);

    // The longer of the two lines counts: a header of 3 fields over data of 4 offers columns 1 to
    // 4.
    const int count = int(std::max(m_HeaderFields.size(), m_FirstLineFields.size()));
    FillColumnCombo(m_DateCombo, count);
    FillColumnCombo(m_ValueCombo, count);
    FillColumnCombo(m_SpeedCombo, count);
    SelectColumn(m_DateCombo, FindDateColumn(m_HeaderFields));
    SelectColumn(m_ValueCombo, FindValueColumn(m_HeaderFields, m_ValueUnit));
    SelectColumn(m_SpeedCombo, FindSpeedColumn(m_HeaderFields, m_SpeedUnit));
    // The phase has no list of its own, so the user can't change this choice.
    m_PhaseColumn = FindPhaseColumn(m_HeaderFields);
}

// Only date and value are compulsory here; OnImport asks for speed and phase when the cell's type
// needs them.
void ImportDataDlg::UpdateImportButton() {
    if (m_ImportButton)
        m_ImportButton->setEnabled(m_DateCombo->currentIndex() > 0 && m_ValueCombo->currentIndex() > 0);
}

void ImportDataDlg::OnImport() {
    WaitCursor wait;
    if (!m_Cell)
        return;
    // The date column stays 1-based and is used as d - 1, the other two become 0-based at once.
    // Choosing the third column gives d = 3 but v = 2; no speed column gives s = -1.
    const int d = SelectedData(m_DateCombo);
    const int v = SelectedData(m_ValueCombo) - 1;
    const int s = SelectedData(m_SpeedCombo) - 1;
    if (d < 1 || v < 0) {
        ShowMessageBox(this, QStringLiteral("Select column index for date/time and value!"),
                       QStringLiteral("Information"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The user may have chosen other columns than the proposed ones: each is read in the unit
    // of its own header field, the cell's (Hz for the speed) where that names none.
    const k220::PhysicalUnit cellUnit = m_Cell->GetUnit();
    k220::PhysicalUnit valueUnit = cellUnit;
    ColumnUnit(m_HeaderFields, v, false, valueUnit);
    k220::PhysicalUnit speedUnit = k220::UnitHz;
    ColumnUnit(m_HeaderFields, s, true, speedUnit);
    // On yes the numbers are taken as they stand, as if written in the cell's unit. On no the
    // dialog stays open with nothing imported.
    if (!k220::UnitsEqual(valueUnit, cellUnit)) {
        const QString question = QStringLiteral("The data cell unit does not match with unit of imported "
                                                "data. \n\nCan you use unit from data cell?");
        if (ShowMessageBox(this, question, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        valueUnit = cellUnit;
    }
    // The file is read anew, but the header fields and the phase column are still those from
    // opening the dialog.
    std::vector<QString> lines;
    if (!FileExists(m_Path) || !ReadLines(m_Path, lines))
        return;
    // Cells of this type need both speed and phase. For other cells the phase column is ignored
    // even if the header has one, and speed is optional.
    const bool aps = dynamic_cast<CDataCellAPS*>(m_Cell) != nullptr;
    const bool withPhase = aps && m_PhaseColumn >= 0;
    if (aps) {
        if (s < 0) {
            ShowMessageBox(this, QStringLiteral("Data not contain speed values"), g_strCommon.Warning,
                           MB_OK | MB_ICONWARNING);
            return;
        }
        if (m_PhaseColumn < 0) {
            ShowMessageBox(this, QStringLiteral("Data not contain phase values"), g_strCommon.Warning,
                           MB_OK | MB_ICONWARNING);
            return;
        }
    }

    std::vector<MeasValue> values;
    for (size_t index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        // Only the first two lines can be comment or header, matching what ReadFileHead skips.
        // Later text lines have to fail the date or number tests below to be left out.
        if (index < 2 && (line.startsWith(QStringLiteral("//")) || StartsWithLetter(line)))
            continue;
        const std::vector<QString> fields = Split(line);
        const int n = int(fields.size());
        // The bounds are tested before fields[v] is touched. n is a signed int so that s = -1
        // passes the test; against an unsigned size it would compare as huge and every line would
        // be skipped.
        if (n == 0 || d - 1 >= n || v >= n || s >= n || fields[v].isEmpty())
            continue;
        SQL_TIMESTAMP_STRUCT ts{};
        if (!ParseCsvDateTime(fields[d - 1], ts))
            continue;
        double factor = 1;
        double offset = 0;
        if (!k220::GetUnitConversion(valueUnit, cellUnit, factor, offset) || HoldsLetter(fields[v]))
            continue;
        // Must be computed before the speed block, which reuses factor and offset for its own
        // conversion.
        const double value = PlainNumber(fields[v]) * factor + offset;
        // DBL_MAX marks a missing speed, either because no column is chosen or because the field
        // holds "-". Otherwise the speed is stored in Hz: with a factor of 1/60 and no offset,
        // 1500 becomes 25.
        double speed = DBL_MAX;
        if (s >= 0) {
            if (!k220::GetUnitConversion(speedUnit, k220::UnitHz, factor, offset))
                continue;
            if (!IsNoValueField(fields[s]))
                speed = PlainNumber(fields[s]) * factor + offset;
        }
        double phase = DBL_MAX;
        if (withPhase) {
            // A line too short to have a phase field is dropped, while a "-" in that field keeps
            // the record and leaves its phase at DBL_MAX.
            if (m_PhaseColumn >= n)
                continue;
            if (!IsNoValueField(fields[m_PhaseColumn]))
                phase = PlainNumber(fields[m_PhaseColumn]);
        }
        MeasValue rec;
        InitMeasValue(rec);
        // Type 2 goes with the second value set below, type 1 with records that have none.
        SetMeasValueType(rec, withPhase ? 2 : 1);
        SetRecordTime(rec, SqlTimestampToFileTime(ts));
        SetMeasValueMain(rec, value);
        SetMeasValueSpeed(rec, speed);
        if (withPhase)
            SetMeasValueSecond(rec, phase);
        values.push_back(rec);
    }
    // The data layer has shown why a store failed; the dialog stays open so nothing looks done.
    if (!m_Cell->AppendStaticValues(values))
        return;
    // Reached only when the cell has accepted the records, so a failed append neither stores the
    // cell nor closes the dialog.
    m_Cell->InsertIntoDb();
    EndDialog(IDOK);
}
