// The caption and the parameter texts of a cell, built from the parameters its type has.
#include "model/cells/CellTexts.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

using k220::PhysicalUnit;

namespace {

const strCommon& common = g_strCommon;

PhysicalUnit FrequencyUnit() {
    return g_UserGlobalSettings.Frequency;
}

QString FrequencyUnitText() {
    return UnitToText(FrequencyUnit());
}

// Items each followed by ", ", with the trailing separators removed at the end.
class ItemList {
public:
    void Add(const QString& item) { m_Text += item + QStringLiteral(", "); }
    QString Text() const {
        QString text = m_Text;
        while (!text.isEmpty() && (text.back() == u',' || text.back() == u' '))
            text.chop(1);
        return text;
    }

private:
    QString m_Text;
};

// "low - high [unit]" in the display unit.
QString CaptionBand(float low, float high) {
    return FormatString(u"%s - %s [%s]", FormatValueText(ConvertHzToDisplayFreq(low), 3),
                        FormatValueText(ConvertHzToDisplayFreq(high), 3), FrequencyUnitText());
}

// "low-high unit" scaled by the display factor.
QString ParamsBand(float low, float high) {
    const float factor = HzToDisplayFreqFactor();
    return FormatString(u"%s-%s %s", FormatFloatValueText(low * factor, 1),
                        FormatFloatValueText(high * factor, 1), FrequencyUnitText());
}

QString ParamsBandRange(float hz) {
    return FormatString(u"%s %s", FormatFloatValueText(hz * HzToDisplayFreqFactor(), 1), FrequencyUnitText());
}

QString DurationItem(float seconds) {
    return FormatFloatValueText(seconds, 3) + QStringLiteral(" s");
}

} // namespace

float HzToDisplayFreqFactor() {
    return float(k220::GetUnitScaleFactor(k220::UnitHz, FrequencyUnit()));
}

double ConvertHzToDisplayFreq(double hz) {
    ConvertUnitValue(hz, k220::UnitHz, FrequencyUnit());
    return hz;
}

QString GetMeasurementTypeName(int32_t dataType) {
    if (dataType < 1 || dataType > 50)
        return {};
    return GetDataTypeText(dataType);
}

void SetDefaultNameFromType(CDataCell* cell) {
    if (!cell)
        return;
    cell->SetName(GetMeasurementTypeName(cell->GetDataType()).toLower().replace(u'+', u' '));
}

bool CDataCell::GetCaption(QString& text) {
    text = GetDataTypeShortText(GetDataType());
    if (HasUnit())
        JoinTexts(text, UnitToText(GetViewUnit(true)));
    if (HasDetectType())
        JoinTexts(text, GetDetectionTextEx(GetDetectType(), 0));
    if (HasAuxDetectType())
        JoinTexts(text, GetDetectionTextEx(GetAuxDetectType(), 0));
    if (HasEnvDetectType())
        JoinTexts(text, GetDetectionTextEx(GetEnvDetectType(), 0));
    if (HasSignalComponent())
        JoinTexts(text, GetSignalComponentText(GetSignalComponent()));
    if (HasFreqMin() && HasFreqMax())
        JoinTexts(text, CaptionBand(GetFreqMin(), GetFreqMax()));
    if (HasEnvFreqMin() && HasEnvFreqMax())
        JoinTexts(text, CaptionBand(GetEnvFreqMin(), GetEnvFreqMax()));
    if (HasTrigger() && GetTrigControl() == 2)
        JoinTexts(text, FormatString(u"%d xRev", GetTrigCount()));
    else if (HasDuration())
        JoinTexts(text, FormatString(u"%s [s]", FormatFloatValueText(GetDuration(), 3)));
    if (HasLines())
        JoinTexts(text, FormatString(u"%s %s", FormatIntGrouped(GetLines()), common.Lines));
    if (HasBandRange())
        JoinTexts(text, FormatString(u"%s %s", FormatValueText(ConvertHzToDisplayFreq(GetBandRange()), 3),
                                     FormatString(common.Range, FrequencyUnitText())));
    if (HasVornicFs())
        JoinTexts(text, FormatString(u"%s %s", FormatFloatValueText(GetVornicFs(), 10), common.VornicFs));
    if (HasWindowType(0))
        JoinTexts(text, GetFftWindowText(GetWindowType(0)));
    if (HasAveraging()) {
        const int32_t averages = GetAveragesCount();
        if (averages <= 1) {
            JoinTexts(text, FormatString(u"%s %s", common.Averages, common.Avg_Off));
        } else {
            JoinTexts(text, FormatString(u"%s %s", common.Averages, FormatIntGrouped(averages)));
            if (HasOverlap())
                JoinTexts(text,
                          FormatString(u"%s%% %s", FormatFloatValueText(GetOverlap(), 10), common.Overlap));
            if (HasValueAverageType())
                JoinTexts(text, GetAveragingTypeText(GetValueAverageType()));
            if (HasSpecAverageType())
                JoinTexts(text, GetAveragingTypeText(GetSpecAverageType()));
        }
    }
    return true;
}

bool CDataCell::GetParamsText(QString& text) {
    ItemList items;
    if (HasUnit())
        items.Add(UnitToText(GetCellDisplayUnit(this)));
    if (HasFreqMin() && HasFreqMax())
        items.Add(ParamsBand(GetFreqMin(), GetFreqMax()));
    if (HasEnvFreqMin() && HasEnvFreqMax())
        items.Add(ParamsBand(GetEnvFreqMin(), GetEnvFreqMax()));
    if (HasAuxDetectType())
        items.Add(GetDetectionTextEx(GetAuxDetectType(), 0));
    if (HasDetectType() && GetDetectType() != 0)
        items.Add(GetDetectionTextEx(GetDetectType(), 0));
    if (HasTrigger() && GetTrigControl() == 2)
        items.Add(FormatIntGrouped(GetTrigCount()) + QStringLiteral("xR"));
    else if (HasDuration())
        items.Add(DurationItem(GetDuration()));
    if (HasBandRange())
        items.Add(ParamsBandRange(GetBandRange()));
    if (HasLines())
        items.Add(FormatIntGrouped(GetLines()));
    text = items.Text();
    return true;
}

bool CDataCell::GetShortParamsText(QString& text) {
    ItemList items;
    if (HasBandRange())
        items.Add(ParamsBandRange(GetBandRange()));
    if (HasOrderSet())
        items.Add(QStringLiteral("ord. ") + GetOrderSetText(GetOrderSet()));
    if (HasResolution()) {
        int32_t n = GetResolutionFactor();
        if (n <= 0) {
            const int32_t code = GetResolutionCode();
            n = code >= 1 && code <= 5 ? 4 << (code - 1) : 0;
        }
        if (n > 0)
            items.Add(FormatString(u"spd. / %d", n));
    }
    text = items.Text();
    return true;
}
