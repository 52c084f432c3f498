// A stored spectrum or time waveform as text for the AI assistant: an introduction that tells
// the language model how to read the data, then one "x; amplitude; " line per item. Lines end
// in a line feed alone.
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DefaultDetectType.h"
#include "model/cells/csv/CsvText.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

const QString kSpectrumIntro = QStringLiteral(
    "Here is a CSV file containing frequency spectrum data. The columns are separated by semicolons. The "
    "first column is the line frequency ({{UNIT}}), the second column is the amplitude ({{UNIT}} RMS). The "
    "rotation frequency is {{SPEED_HZ}}. The measuring point is radial.");
const QString kTimeIntro = QStringLiteral(
    "Here is a CSV file containing time waveform data. The columns are separated by semicolons. The first "
    "column is signal line time ({{UNIT}}), the second column is the amplitude ({{UNIT}}). The rotation "
    "frequency is {{SPEED_HZ}}. The measuring point is radial.");
// The introductions are English: so is the word for a missing speed.
const QString kUnknownSpeed = QStringLiteral("unknown");

// The introduction with the amplitude unit and the record's speed in the frequency unit.
QString Intro(QString intro, const k220::PhysicalUnit& amplitudeUnit, double speedHz,
              const k220::PhysicalUnit& frequencyUnit) {
    QString speed = kUnknownSpeed;
    if (IsValidNonNegative(speedHz)) {
        double v = speedHz;
        ConvertUnitValue(v, k220::UnitHz, frequencyUnit);
        speed = FormatCsvNumber(v) + u' ' + UnitToText(frequencyUnit);
    }
    intro.replace(QStringLiteral("{{UNIT}}"), UnitToText(amplitudeUnit));
    intro.replace(QStringLiteral("{{SPEED_HZ}}"), speed);
    return intro + u'\n';
}

void AppendLine(QString& block, double x, double amplitude) {
    block += FormatCsvNumber(x) + CsvSeparator + FormatCsvNumber(amplitude) + CsvSeparator + u'\n';
}

size_t ItemCount(const DynRecordHeader& hdr, size_t read) {
    return std::min(size_t(std::max(hdr.ItemCount, 0)), read);
}

} // namespace

bool CDataCellSpecType::GetAiPromptText(uint32_t recordId, QString& text) {
    DynRecordHeader hdr{};
    // Packed spectra carry phases as well; only plain amplitude spectra are described.
    if (!m_pDb || !ReadDynRecordHeader(int32_t(recordId), hdr) || hdr.DataKind != 0)
        return false;
    std::vector<DynSample> items;
    if (!m_pDb->ReadSpectrumAmplitudes(this, int(recordId), hdr, items))
        return false;
    const k220::PhysicalUnit cellUnit = GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, this);
    const k220::PhysicalUnit frequencyUnit = g_UserGlobalSettings.Frequency;
    QString block = Intro(kSpectrumIntro, display, hdr.Speed, frequencyUnit);
    const size_t n = ItemCount(hdr, items.size());
    for (size_t i = 0; i < n; ++i) {
        double frequency = double(i) * hdr.DataStep + hdr.Zoom;
        ConvertUnitValue(frequency, k220::UnitHz, frequencyUnit);
        double amplitude = items[i].value;
        ConvertUnitValue(amplitude, cellUnit, display);
        AppendLine(block, frequency, amplitude);
    }
    text += block;
    return true;
}

bool CDataCellTimeType::GetAiPromptText(uint32_t recordId, QString& text) {
    DynRecordHeader hdr{};
    if (!m_pDb || !ReadDynRecordHeader(int32_t(recordId), hdr))
        return false;
    std::vector<DynSample> samples;
    if (!ReadTimeRecord(int32_t(recordId), hdr, samples))
        return false;
    const k220::PhysicalUnit cellUnit = GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, this);
    const int32_t detection = GetDefaultDetectType(display);
    QString block = Intro(kTimeIntro, display, hdr.Speed, g_UserGlobalSettings.Frequency);
    const size_t n = ItemCount(hdr, samples.size());
    for (size_t i = 0; i < n; ++i) {
        double amplitude = samples[i].value;
        // Stored samples are r.m.s.; a failed conversion leaves the value as it stands.
        ConvertValueUnitAndDetection(amplitude, cellUnit, display, 1, detection);
        AppendLine(block, double(i) * hdr.DataStep + hdr.Zoom, amplitude);
    }
    text += block;
    return true;
}
