/*
 * Finds the largest peak of each of three spectra at the moments they share, and writes the result
 * as an HTML table. A selection is first checked with CheckTriaxialSpectra, whose three cells then
 * go to MatchTriaxialPeaks. That function lists each cell's records in the interval, joins the
 * lists by equal time and has FindLargestPeak search the matched records. Rows, units and
 * direction labels travel in a SpecPeakTable, which WritePeakTable turns into HTML without going
 * back to the cells. The methods CheckCells and ReadPeaks just forward to the free functions.
 */
#include "reports/SpecPeakReport.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "reports/ReportData.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Without fixed decimals a peak amplitude below 1 keeps the report's digits as significant digits,
// so that a noise maximum reads as what it is beside a real peak instead of "0.0". Fixed
// decimals, and a small value that the report number form writes with an exponent, read as in
// every other report.
QString FormatPeakAmplitude(double value) {
    // At least one significant digit is kept, even when ValPrec is 0.
    const int digits = std::max(g_UserGlobalSettings.ValPrec, 1);
    // The unset value and the infinities are no smaller than 1.
    if (g_UserGlobalSettings.ReportPrec > 0 || value == 0 || std::isnan(value) || std::fabs(value) >= 1 ||
        SignificantDecimalsShown(value, digits, IsSmallValuesFormat()) < 0)
        return FormatReportValue(value, 0);
    // The position of the first significant digit, below 0 here because zero and values of 1 or
    // more have returned above. With 3 digits, 0.0123 has a log10 of about -1.91, so e is -2 and
    // the number gets 3 - 1 + 2 = 4 decimals.
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The cap of 15 decimals matters for very small values: 3 digits at 2e-14 would ask for 16.
    return FormatNumberLocale(value, std::min(digits - 1 - e, 15), true, false);
}

using RecordTime = std::pair<int32_t, double>;

// Null for an item that is not a database item, not a data cell or a cell of another type, so
// callers can use it as a filter.
CDataCell* SpectrumOf(I_TreeItem* item) {
    I_DB_TreeItem* db = item->AsDbItem();
    if (!db || db->GetItemKind() != TREE_ITEM_DATA_CELL)
        return nullptr;
    return dynamic_cast<CDataCellSpecType*>(db);
}

// One position of 4 to 6 without a sensor record or with an empty direction text is enough to
// fail.
bool HasAxisLabels(CBranch* point) {
    for (int32_t position = 4; position <= 6; ++position) {
        ChannelSensorRec record;
        if (!point->GetChannelSensor(position, record) || record.Pos.isEmpty())
            return false;
    }
    return true;
}

// The id of the record at exactly that time in a list sorted by time; 0 when there is none.
int32_t FindAtTime(const std::vector<RecordTime>& sorted, double time) {
    // The binary search needs ascending times. Among several records with the same time it lands
    // on the first.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), time,
                                     [](const RecordTime& entry, double t) { return entry.second < t; });
    // Times must be exactly equal; there is no tolerance, so records 1 ms apart do not match.
    return it != sorted.end() && it->second == time ? it->first : 0;
}

} // namespace

// Accepts two layouts: three spectra under one 3D point with its axis labels, or three spectra
// under three different 1D points with a label each. The spectra list stays filled after a
// refusal, so callers must go by the return value.
bool CheckTriaxialSpectra(const std::vector<I_TreeItem*>& selection, std::vector<CDataCell*>& spectra,
                          QString& message) {
    spectra.clear();
    for (I_TreeItem* item : selection) {
        if (!item)
            return false;
        // Other items are passed over without a message: a selection of five items gets through
        // this step when exactly three of them are spectra.
        if (CDataCell* cell = SpectrumOf(item))
            spectra.push_back(cell);
    }
    if (spectra.size() != 3) {
        message = QStringLiteral("Select three spectra measured simultaneously.");
        return false;
    }
    CBranch* points[3];
    for (int i = 0; i < 3; ++i) {
        points[i] = spectra[i]->GetMeasPoint();
        if (!points[i]) {
            message = QStringLiteral("All spectra must be defined below the measuring point.");
            return false;
        }
    }
    // This case must be settled before the test for shared points below, which would otherwise
    // refuse three spectra of one 3D point.
    if (points[0] == points[1] && points[1] == points[2]) {
        if (points[0]->GetType() == BRANCH_POINT_3D && HasAxisLabels(points[0]))
            return true;
        message =
            QStringLiteral("The 3D point must have the direction label set (Point Properties/3D/Direction).");
        return false;
    }
    // The three points are not all the same here, so a match means that exactly two spectra share
    // a point.
    if (points[0] == points[1] || points[1] == points[2] || points[0] == points[2]) {
        message = QStringLiteral("All 1D points must be different.");
        return false;
    }
    for (CBranch* point : points)
        if (point->GetType() != BRANCH_POINT_1D) {
            message = QStringLiteral("All points must be 1D.");
            return false;
        }
    for (CBranch* point : points) {
        QString label;
        if (!GetPointSensorPosition(point, label))
            return false;
        if (label.isEmpty()) {
            message = QStringLiteral(
                "All 1D points must have the direction label set (Point Properties/1D/Direction).");
            return false;
        }
    }
    return true;
}

// Reads the record index alone; the lines are loaded later by FindLargestPeak, for matched
// records. The list is emptied first, so nothing old remains in it after a failure.
bool ListRecordsInInterval(CDataCell* cell, double start, double end, std::vector<RecordTime>& out,
                           I_InfoWnd* progress) {
    out.clear();
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!dynamic)
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!dynamic->GetRecordIndex(entries, count, progress, 0, 100))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const double time = FileTimeToMs(entries[i].Header.Time);
        // Both ends belong to the interval, and the open limits -DBL_MAX and DBL_MAX let every
        // finite time through.
        if (time >= start && time <= end)
            out.emplace_back(entries[i].Id, time);
    }
    return true;
}

// Searches one record in a single pass. Both results are written at the very end, so they keep
// their old values when the function returns false.
bool FindLargestPeak(CDataCell* cell, int32_t recordId, double fromHz, double toHz,
                     const k220::PhysicalUnit& displayUnit, double& frequency,
                     const k220::PhysicalUnit& frequencyUnit, double& amplitude) {
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!dynamic)
        return false;
    DynRecordHeader header;
    std::vector<DynSample> lines;
    if (!dynamic->LoadDynRecord(recordId, header, lines))
        return false;
    // Stored spectra start at 0 Hz. A peak is a line, or a run of equal lines (a tone between
    // two lines), above both its neighbours (those outside the range too), so the slope at an
    // edge of the range never counts as one; a run stands at its middle line.
    const double df = header.DataStep;
    int64_t best = -1;
    // The first and the last line lack a neighbour and cannot be peaks. Writing the bound as i + 1
    // also keeps it right for an empty record, where size() - 1 would wrap around to a huge
    // number.
    for (size_t i = 1; i + 1 < lines.size();) {
        const float value = lines[i].value;
        size_t last = i;
        while (last + 1 < lines.size() && lines[last + 1].value == value)
            ++last;
        const size_t middle = i + (last - i) / 2;
        const double f = static_cast<double>(middle) * df;
        // A run that reaches the end of the record has no right neighbour and is no peak. The
        // first condition also guards the read of lines[last + 1].
        const bool peak =
            last + 1 < lines.size() && value > lines[i - 1].value && value > lines[last + 1].value;
        if (peak && f >= fromHz && f <= toHz && (best < 0 || value > lines[static_cast<size_t>(best)].value))
            best = static_cast<int64_t>(middle);
        // The rest of the run is skipped; its later lines could not be peaks anyway, having an
        // equal line on their left.
        i = last + 1;
    }
    if (best < 0)
        return false;
    double value = lines[static_cast<size_t>(best)].value;
    // The peaks were compared in the cell's own unit, and just the winner is converted.
    if (!ConvertUnitValue(value, cell->GetUnit(), displayUnit))
        return false;
    double f = static_cast<double>(best) * df;
    ConvertUnitValue(f, k220::UnitHz, frequencyUnit);
    frequency = f;
    amplitude = value;
    return true;
}

// Rows are added to those already in the table. They follow the stored order of the first
// spectrum's records, because its list is walked and not searched, and so stays unsorted.
bool MatchTriaxialPeaks(CSpecPeakReport* report, CDataCell* const spectra[3], double start, double end,
                        double fromHz, double toHz, SpecPeakTable& table, QString& message,
                        I_InfoWnd* progress) {
    (void)report;
    if (!spectra || !spectra[0] || !spectra[1] || !spectra[2] || start > end)
        return false;
    std::array<std::vector<RecordTime>, 3> lists;
    for (int i = 0; i < 3; ++i)
        if (!ListRecordsInInterval(spectra[i], start, end, lists[i], progress))
            return false;
    // Records fetched from an instrument after newer ones are stored after them: the lists
    // searched by time are sorted copies.
    for (int i = 1; i < 3; ++i)
        std::stable_sort(lists[i].begin(), lists[i].end(),
                         [](const RecordTime& a, const RecordTime& b) { return a.second < b.second; });
    struct Triple {
        double time;
        int32_t ids[3];
    };
    std::vector<Triple> triples;
    // Times 100, 200, 300 in the first list, 200, 300 in the second and 100, 300 in the third
    // leave one triple, the one at 300.
    for (const RecordTime& first : lists[0]) {
        const int32_t second = FindAtTime(lists[1], first.second);
        const int32_t third = FindAtTime(lists[2], first.second);
        if (second != 0 && third != 0)
            triples.push_back({first.second, {first.first, second, third}});
    }
    // This return comes before the units, directions and interval are filled in, so the table
    // keeps what it held.
    if (triples.empty()) {
        message = QStringLiteral("No matching records were found in the given date/time interval!");
        return true;
    }
    // One unit serves all three spectra, so that WritePeakTable can compare their amplitudes for
    // the last column.
    const k220::PhysicalUnit displayUnit = spectra[0]->GetViewUnit(true);
    const k220::PhysicalUnit frequencyUnit = g_UserGlobalSettings.Frequency;
    for (const Triple& triple : triples) {
        SpecPeakRow row;
        row.time = triple.time;
        bool found = true;
        // The loop stops at the first spectrum without a peak and the row is dropped whole, so a
        // row in the table has three found peaks.
        for (int i = 0; i < 3 && found; ++i)
            found = FindLargestPeak(spectra[i], triple.ids[i], fromHz, toHz, displayUnit,
                                    row.peaks[i].frequency, frequencyUnit, row.peaks[i].amplitude);
        if (found)
            table.rows.push_back(row);
    }
    // The database name is not set here, although WritePeakTable prints it; it has to come from
    // the caller.
    if (I_TreeItem* owner = spectra[0]->GetParentItem())
        table.itemName = owner->GetName();
    table.start = start;
    table.end = end;
    table.amplitudeUnit = UnitToText(displayUnit);
    table.frequencyUnit = UnitToText(frequencyUnit);
    for (int i = 0; i < 3; ++i) {
        QString name;
        GetCellSensorPosition(spectra[i], name);
        table.directions[i] = name;
    }
    return true;
}

// Appends to html and does not clear it. A table without rows still gets its headings and column
// titles. Texts taken from the table are escaped, as names and labels may contain characters that
// HTML reads as markup.
bool CSpecPeakReport::WritePeakTable(const SpecPeakTable& table, QString& html) {
    const auto& t = g_strHTML_Protocol;
    const auto& c = g_strCommon;
    html += HtmlHeading(1, t.Report_SpecPeak);
    html += HtmlParagraph(c.Database + QStringLiteral(": ") + EscapeHtmlText(table.databaseName));
    html += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    // A limit at its default value is an open side. With both sides open no interval line is
    // written.
    const bool hasStart = table.start > -DBL_MAX;
    const bool hasEnd = table.end < DBL_MAX;
    if (hasStart && hasEnd)
        html += HtmlParagraph(t.ReportIterval + QStringLiteral(": ") + c.From + QLatin1Char(' ') +
                              FormatMsDate(table.start) + QLatin1Char(' ') + c.To + QLatin1Char(' ') +
                              FormatMsDate(table.end));
    else if (hasStart)
        html += HtmlParagraph(t.ReportIterval + QLatin1Char(' ') + c.From + QLatin1Char(' ') +
                              FormatMsDate(table.start));
    else if (hasEnd)
        html += HtmlParagraph(t.ReportIterval + QLatin1Char(' ') + c.To + QLatin1Char(' ') +
                              FormatMsDate(table.end));
    html += QStringLiteral("<br /><table width = \"99%\"><tr>");
    const QString frequencyUnit = EscapeHtmlText(table.frequencyUnit);
    const QString amplitudeUnit = EscapeHtmlText(table.amplitudeUnit);
    html += HtmlHeaderCell(c.DateTime);
    // Two columns per direction, which with the time and the overall maximum make eight. The row
    // cells below must keep this order.
    for (const QString& direction : table.directions) {
        const QString name = EscapeHtmlText(direction);
        html += HtmlHeaderCell(name + QLatin1Char(' ') + c.FreqShort2 + QStringLiteral(" (") + frequencyUnit +
                               QLatin1Char(')'));
        html += HtmlHeaderCell(name + QLatin1Char(' ') + c.Peak + QStringLiteral(" (") + amplitudeUnit +
                               QLatin1Char(')'));
    }
    html += HtmlHeaderCell(t.MaxPeak + QStringLiteral(" (") + amplitudeUnit + QLatin1Char(')'));
    html += QStringLiteral("</tr>");
    for (const SpecPeakRow& row : table.rows) {
        QString cells = HtmlCell(FormatMsTime(row.time, false));
        // Starting from the first peak and not from 0 gives the real maximum even when all
        // amplitudes are negative, as they can be in decibels.
        double largest = row.peaks[0].amplitude;
        for (const SpecPeak& peak : row.peaks) {
            cells += HtmlCell(FormatReportValue(peak.frequency, 0));
            cells += HtmlCell(FormatPeakAmplitude(peak.amplitude));
            largest = std::max(largest, peak.amplitude);
        }
        cells += HtmlCell(FormatPeakAmplitude(largest));
        html += QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return true;
}

bool CSpecPeakReport::CheckCells(const std::vector<I_TreeItem*>& selection, std::vector<CDataCell*>& spectra,
                                 QString& message) {
    return CheckTriaxialSpectra(selection, spectra, message);
}

// The order of the spectra matters: the first one supplies the amplitude unit and the item name,
// and the direction columns follow the same order.
bool CSpecPeakReport::ReadPeaks(CDataCell* const spectra[3], double start, double end, double fromHz,
                                double toHz, SpecPeakTable& table, QString& message, I_InfoWnd* progress) {
    return MatchTriaxialPeaks(this, spectra, start, end, fromHz, toHz, table, message, progress);
}
