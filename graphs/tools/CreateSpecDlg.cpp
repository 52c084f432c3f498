/*
 * Makes an artificial spectrum record for a data cell from typed frequency and amplitude pairs
 * laid over a noise floor. OnInitDialog fetches the controls and fills them from texts shared by
 * all instances of the dialog; OnOK writes the texts back, parses them and passes the numbers to
 * CreateRecord. That method fills every line with noise, overwrites the lines of the components
 * and stores the result in the cell, leaving the new record's id and time in members.
 */
#include "graphs/tools/CreateSpecDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrExpImp.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimeEdit>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace platform::ui;

namespace {

constexpr int IDC_COMPONENTS = 2278, IDC_DATE = 1404, IDC_TIME = 1405, IDC_NOISE_VALUE = 2279,
              IDC_NOISE_RANGE = 2282, IDC_SPEED = 1203;

// The template has ids but no places: ours, top to bottom.
const DialogItem kItems816[] = {
    {-1, ControlKind::Static, WS_VISIBLE, 7, 7, 186, 8, "Frequency Hz and amplitude + enter (50;2.1)"},
    {IDC_COMPONENTS, ControlKind::Edit, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, 7, 17, 186, 70, ""},
    {-1, ControlKind::Static, WS_VISIBLE, 7, 94, 60, 8, "Date/Time"},
    {IDC_DATE, ControlKind::DateTime, WS_VISIBLE | WS_TABSTOP, 70, 92, 60, 14, ""},
    {IDC_TIME, ControlKind::DateTime, WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 133, 92, 60, 14, ""},
    {2280, ControlKind::Static, WS_VISIBLE, 7, 113, 60, 8, "Noise value"},
    {IDC_NOISE_VALUE, ControlKind::Edit, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 70, 111, 60, 14, ""},
    {2281, ControlKind::Static, WS_VISIBLE, 7, 132, 60, 8, "Noise range"},
    {IDC_NOISE_RANGE, ControlKind::Edit, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 70, 130, 60, 14, ""},
    {1189, ControlKind::Static, WS_VISIBLE, 7, 151, 60, 8, "Speed (Hz)"},
    {IDC_SPEED, ControlKind::Edit, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 70, 149, 60, 14, ""},
    {IDOK, ControlKind::PushButton, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 89, 172, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, WS_VISIBLE | WS_TABSTOP, 143, 172, 50, 14, "Cancel"},
};
const DialogTemplate kTemplate816{"Create Spectrum", 0, 200, 193, "MS Shell Dlg", 8, kItems816};

} // namespace

// A function-local static, built on the first call and kept until the program ends. The reference
// lets OnOK change the texts in place, which is how they reach the next dialog.
CreateSpecDlg::RememberedTexts& CreateSpecDlg::Remembered() {
    static RememberedTexts texts{
        QStringLiteral("25.0; 0.7\r\n50.0; 1.9\r\n100.0; 0.6\r\n150.0; 0.4\r\n200.0; 0.5\r\n"),
        QStringLiteral("0.01"), QStringLiteral("0.02"), QStringLiteral("50")};
    return texts;
}

// Repeats the starting texts of Remembered(), so a changed default has to be changed in both
// places.
void CreateSpecDlg::ResetRemembered() {
    Remembered() = {QStringLiteral("25.0; 0.7\r\n50.0; 1.9\r\n100.0; 0.6\r\n150.0; 0.4\r\n200.0; 0.5\r\n"),
                    QStringLiteral("0.01"), QStringLiteral("0.02"), QStringLiteral("50")};
}

// Gives one component per line: "50;2.1" becomes frequency 50 and amplitude 2.1. A line with fewer
// than two fields, such as "50", is skipped, and fields after the second are ignored.
std::vector<CreateSpecDlg::Component> CreateSpecDlg::ParseComponents(const QString& text) {
    QString plain = text;
    // The default text ends its lines with "\r\n" while QPlainTextEdit returns "\n"; both must
    // split alike.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::vector<QString> lines;
    TokenizeToVector(plain, QStringLiteral("\n"), lines);
    std::vector<Component> components;
    for (const QString& line : lines) {
        std::vector<QString> fields;
        TokenizeToVector(line, QStringLiteral(";"), fields);
        if (fields.size() < 2)
            continue;
        components.push_back({TextToDouble(fields[0].trimmed()), TextToDouble(fields[1].trimmed())});
    }
    return components;
}

CreateSpecDlg::CreateSpecDlg(QWidget* parent, CDataCell* cell)
    : Dialog(&kTemplate816, parent), m_pCell(cell) {
    // Refusing null here lets CreateRecord use m_pCell without a check.
    if (!cell)
        throw std::invalid_argument("NULL value");
}

bool CreateSpecDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // Each cast gives null if the control is absent or of another type, hence the checks before
    // the edits are used.
    m_Components = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_COMPONENTS));
    m_Date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
    m_Time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
    m_NoiseValue = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NOISE_VALUE));
    m_NoiseRange = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NOISE_RANGE));
    m_Speed = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SPEED));
    SetDateTimePickerFormats(m_Date, m_Time);
    // The pickers start at now, as a new picker does.
    SetDateTimePickers(m_Date, m_Time, GetLocalTimeMs());
    const RememberedTexts& texts = Remembered();
    if (m_NoiseValue)
        m_NoiseValue->setText(texts.noiseValue);
    if (m_NoiseRange)
        m_NoiseRange->setText(texts.noiseRange);
    if (m_Speed)
        m_Speed->setText(texts.speed);
    if (m_Components) {
        m_Components->setPlainText(texts.components);
        m_Components->setFocus();
        // With the cursor after the last line, typing adds a component instead of changing the
        // first.
        m_Components->moveCursor(QTextCursor::End);
        m_Components->ensureCursorVisible();
    }
    // By the Win32 convention, false says that the focus was already set here, so the default
    // control does not take it.
    return false;
}

void CreateSpecDlg::OnOK() {
    const SYSTEMTIME time = GetDateTimeFromPickers(m_Date, m_Time);
    RememberedTexts& texts = Remembered();
    // Kept before parsing: a text that makes no record is still offered next time.
    if (m_Components)
        texts.components = m_Components->toPlainText();
    if (m_NoiseValue)
        texts.noiseValue = m_NoiseValue->text();
    if (m_NoiseRange)
        texts.noiseRange = m_NoiseRange->text();
    if (m_Speed)
        texts.speed = m_Speed->text();
    // Parsed from the remembered texts, not from the controls, so an edit that was not found falls
    // back to its last text.
    const std::vector<Component> components = ParseComponents(texts.components);
    CreateRecord(time, components, TextToDouble(texts.noiseValue), TextToDouble(texts.noiseRange),
                 TextToDouble(texts.speed));
    // The dialog closes with IDOK even if CreateRecord returned early, so IDOK alone does not show
    // that a record was made.
    EndDialog(IDOK);
}

void CreateSpecDlg::CreateRecord(const SYSTEMTIME& time, const std::vector<Component>& components,
                                 double noiseValue, double noiseRange, double speed) {
    // Null for a cell that is not a CDataCellDynamic; such a cell gets no record.
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_pCell);
    const int32_t lines = m_pCell->GetLines();
    const float bandRange = m_pCell->GetBandRange();
    // No usable line step: nothing to make, nothing to ask.
    if (!cell || lines <= 0 || !(bandRange != 0.0f))
        return;
    // A band range of 1000 over 800 lines gives a step of 1.25. The division is done in float and
    // then widened, so the stored DataStep and the line search below use the same rounded step.
    const float step = bandRange / float(lines);
    const double df = step;

    DynRecordHeader header{};
    header.RedVal = -1.0;
    header.Time = SystemTimeToFileTimeValue(time);
    header.ItemCount = lines;
    header.DataStep = df;
    header.Avg = 1;
    header.FFTWindow = m_pCell->GetWindowType(0);
    header.Speed = speed;

    std::vector<DynSample> samples(size_t(lines), DynSample{0.0f, 0});
    // Without a range every line gets exactly noiseValue, and no generator is needed.
    if (noiseRange == 0.0) {
        for (DynSample& s : samples)
            s.value = float(noiseValue);
    } else {
        // noiseRange is the full width of the band, centred on noiseValue: 0.01 with a range of
        // 0.02 spreads the noise from 0 to 0.02.
        const float low = float(noiseValue - noiseRange / 2.0);
        const float high = float(noiseValue + noiseRange / 2.0);
        std::random_device device;
        std::mt19937 generator(device());
        std::uniform_real_distribution<float> uniform(low, high);
        for (DynSample& s : samples)
            s.value = uniform(generator);
    }
    bool accepted = false;
    for (const Component& c : components) {
        const int k = RoundToInt(c.frequency / df);
        const float off = float(std::abs(k * df - c.frequency));
        // The question is asked once at most: a Yes covers the remaining components, and a No
        // leaves before anything is stored. It comes before the range check, so a component beyond
        // the last line can also raise it.
        if (off > 1e-6f && !accepted) {
            const QString text = FormatString(g_strExpImp.CreateSpec_NotMultipleFmt, FormatValueText(df, 10),
                                              FormatValueText(c.frequency, 10));
            if (ShowMessageBox(this, text, QStringLiteral("Warning"), MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
            accepted = true;
        }
        // Nothing is written outside the record's lines.
        if (k < 0 || k >= lines)
            continue;
        // The amplitude replaces the noise instead of adding to it, and of two components on one
        // line the later wins.
        samples[size_t(k)].value = float(c.amplitude);
    }
    // A failed store leaves the id as the store left it.
    cell->StoreDynRecord(m_CreatedId, header, samples.data());
    m_CreatedTime = GetRecordTimeMs(header);
}
