/*
 * Renders one stored balancing job as HTML. Generate writes the heading and, for data format 1,
 * lets WriteBalancingSections read the record's binary block, load it into a ProjectBalancer and
 * print the job's general data. A table for one or two planes follows, listing the runs in working
 * order: initial reading, trial masses, correction, test run and trims. The cell helpers fill two
 * columns per plane even when a value is missing, which keeps the rows aligned. Failures to read
 * or load the data appear as text in the report.
 */
#include "reports/BalancingReport.h"

#include "analyser/project/ProjectBalancer.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/Stream.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

namespace {

const QString kCentred = QStringLiteral("style=\"text-align:center\"");

QString CentredCell(const QString& content) {
    return HtmlCellAttr(kCentred, content);
}

// A missing value spans its plane's two columns, so that the row keeps its shape.
QString MissingCells() {
    return QStringLiteral("<td colspan=\"2\" style=\"text-align:center\">---</td>");
}

// Appends a non-ASCII degree sign, so the page has to be delivered in an encoding that can carry
// it.
QString Degrees(double angle, int digits) {
    return FormatReportValue(angle, digits) + QStringLiteral(" \u00B0");
}

// Builds one half of a split correction, such as label:3 followed by the mass placed there. The
// number is an angle or a blade position, depending on the label.
QString SplitCell(const QString& label, int number, double mass, const QString& unitText) {
    return CentredCell(label + QLatin1Char(':') + QString::number(number) + QStringLiteral(" &nbsp ") +
                       FormatReportValue(mass, 3) + QLatin1Char(' ') + unitText);
}

QString Row(const QString& label, const QString& cells) {
    return HtmlRow(HtmlCell(label) + cells, QString());
}

// The trial mass of the plane in its text, or nothing when the job has none.
bool TrialMassText(const k220::ProjectBalancer& job, int plane, QString& text) {
    double mass = 0;
    double angle = 0;
    if (!job.GetTrialWeight(plane, mass, angle) || mass == DBL_MAX)
        return false;
    text = FormatReportValue(mass, 2);
    return true;
}

// Returns cells that can be used either way, because WriteCorrectionCells fills in the placeholder
// before it tries to compute.
QString MassOrMissing(const k220::ProjectBalancer& job, int step, int plane, const QString& unitText,
                      bool* found) {
    QString cells;
    const bool ok = WriteCorrectionCells(job, step, plane, unitText, cells);
    if (found)
        *found = *found || ok;
    return cells;
}

// The texts of the reading unit and of the mass unit.
std::pair<QString, QString> UnitTexts(const k220::ProjectBalancer& job) {
    return {EscapeHtmlText(UnitToText(job.data.vibrationUnit)),
            EscapeHtmlText(UnitToText(job.data.weightUnit))};
}

} // namespace

// Yields amplitude and phase as two cells, or one placeholder spanning both columns when the run
// has no measurement for the plane.
QString WriteReadingCells(const k220::ProjectBalancer& job, int run, int plane, const QString& unitText) {
    double amplitude = 0;
    double phase = 0;
    double speed = 0;
    if (!job.ConvertRunMeasurement(run, plane, amplitude, phase, speed))
        return MissingCells();
    return CentredCell(FormatReportValue(amplitude, 3) + QLatin1Char(' ') + unitText) +
           CentredCell(Degrees(phase, 2));
}

// Returns whether a correction could be computed; out is valid in both cases.
bool WriteCorrectionCells(const k220::ProjectBalancer& job, int run, int plane, const QString& unitText,
                          QString& out) {
    // Set first so that a failed computation, or a kind the switch does not know, still leaves a
    // cell of the right width.
    out = MissingCells();
    k220::WeightDistribution correction;
    if (!job.ComputeWeightDistribution(run, plane, correction))
        return false;
    const auto& t = g_strHTML_Protocol;
    switch (correction.kind) {
    // One mass at one angle.
    case 0:
        out = CentredCell(FormatReportValue(correction.mass, 3) + QStringLiteral("&nbsp") + unitText) +
              CentredCell(Degrees(correction.angle, 2));
        break;
    // The mass split between two angles, each rounded to a whole number for its label.
    case 1:
        out = SplitCell(t.Bal_Angle, RoundToInt(correction.angle1), correction.mass1, unitText) +
              SplitCell(t.Bal_Angle, RoundToInt(correction.angle2), correction.mass2, unitText);
        break;
    // The mass split between two blade positions.
    case 2:
        out = SplitCell(t.Bal_Blade, correction.position1, correction.mass1, unitText) +
              SplitCell(t.Bal_Blade, correction.position2, correction.mass2, unitText);
        break;
    default:
        break;
    }
    return true;
}

// Appends nothing when the job has no groups. Runs are numbered 0 initial, 1 trial, 2 test and
// from 3 on trims; the correction is step 1. The tests on n decide which of these rows are
// written.
void WriteBalancingTableOnePlane(const k220::ProjectBalancer& job, QString& html) {
    const int n = job.GroupCount();
    if (n <= 0)
        return;
    const auto& t = g_strHTML_Protocol;
    const auto [reading, massUnit] = UnitTexts(job);
    QString rows = HtmlRow(HtmlCell(QString()) + HtmlHeaderCellAttr(t.Bal_Plane, QStringLiteral("colspan=2")),
                           QString());
    rows += Row(t.Bal_InitReading, WriteReadingCells(job, 0, 0, reading));
    QString trial;
    if (TrialMassText(job, 0, trial)) {
        rows += Row(t.Bal_TrialMass, HtmlCellAttr(QStringLiteral("colspan=2 style=\"text-align:center\""),
                                                  trial + QStringLiteral("&nbsp") + massUnit));
        if (n > 2)
            rows += Row(t.Bal_TrialReading, WriteReadingCells(job, 1, 0, reading));
    }
    QString correction;
    // The test run row depends on the correction: without a computed correction neither row
    // appears.
    if (WriteCorrectionCells(job, 1, 0, massUnit, correction)) {
        rows += Row(t.Bal_CorrectionMass, correction);
        if (n > 4)
            rows += Row(t.Bal_TestRun, WriteReadingCells(job, 2, 0, reading));
    }
    // Trim step k is followed by the reading of run k + 1. With n = 6, k takes 2 and 3, so runs 3
    // and 4 are shown; the last run read is n - 2.
    for (int k = 2; k + 3 <= n; ++k) {
        rows += Row(t.Bal_TrimMass, MassOrMissing(job, k, 0, massUnit, nullptr));
        rows += Row(t.Bal_TrimRun, WriteReadingCells(job, k + 1, 0, reading));
    }
    html += HtmlTable(rows, QStringLiteral("WIDTH=\"100%\" cellSpacing=0 border=0 cellPadding=0"));
}

// With a trial run for each plane, the numbering shifts by one from the one-plane table: runs 1
// and 2 are the trials, the correction is step 2, run 3 is the test and trims start at step 3.
void WriteBalancingTableTwoPlanes(const k220::ProjectBalancer& job, QString& html) {
    const int n = job.GroupCount();
    if (n <= 0)
        return;
    const auto& t = g_strHTML_Protocol;
    const auto [reading, massUnit] = UnitTexts(job);
    const QString span = QStringLiteral("colspan=2 style=\"text-align:center\"");
    // Every run is measured on both planes, so a reading row always holds both, even for a trial
    // mass set on one plane.
    auto readings = [&](int run) {
        return WriteReadingCells(job, run, 0, reading) + WriteReadingCells(job, run, 1, reading);
    };
    QString rows =
        HtmlRow(HtmlCell(QString()) + HtmlHeaderCellAttr(t.Bal_Point_A, QStringLiteral("colspan=2")) +
                    HtmlHeaderCellAttr(t.Bal_Point_B, QStringLiteral("colspan=2")),
                QString());
    rows += Row(t.Bal_InitReading, readings(0));
    QString trial;
    if (TrialMassText(job, 0, trial)) {
        // The empty spanning cell stands for the plane that carries no mass in this trial; for the
        // second trial the two swap places.
        rows += Row(t.Bal_TrialMass,
                    HtmlCellAttr(span, trial + QLatin1Char(' ') + massUnit) + HtmlCellAttr(span, QString()));
        if (n > 2)
            rows += Row(t.Bal_TrialReading, readings(1));
    }
    if (TrialMassText(job, 1, trial)) {
        rows += Row(t.Bal_TrialMass,
                    HtmlCellAttr(span, QString()) + HtmlCellAttr(span, trial + QLatin1Char(' ') + massUnit));
        if (n >= 4)
            rows += Row(t.Bal_TrialReading, readings(2));
    }
    bool found = false;
    const QString correction =
        MassOrMissing(job, 2, 0, massUnit, &found) + MassOrMissing(job, 2, 1, massUnit, &found);
    // One plane with a correction is enough for the row; the other then shows the placeholder.
    if (found) {
        rows += Row(t.Bal_CorrectionMass, correction);
        if (n > 4)
            rows += Row(t.Bal_TestRun, readings(3));
    }
    // The loop tests its end after the body, so this guard must keep out jobs without a trim. With
    // n = 6 it writes step 3 with run 4 and stops; with n = 7 it adds step 4 with run 5. The last
    // run is again n - 2.
    if (n > 5)
        for (int i = 3;; ++i) {
            rows += Row(t.Bal_TrimMass, MassOrMissing(job, i, 0, massUnit, nullptr) +
                                            MassOrMissing(job, i, 1, massUnit, nullptr));
            rows += Row(t.Bal_TrimRun, readings(i + 1));
            if (n < i + 4)
                break;
        }
    html += HtmlTable(rows, QStringLiteral("WIDTH=\"100%\"  cellSpacing=0 border=0 cellPadding=0"));
}

// Replaces the content of html and returns true in every case, so callers cannot detect a data
// error from the result.
bool CBalancingReport::Generate(QString& html) {
    html = HtmlHeading(1, g_strHTML_Protocol.Report_Balancing);
    QString sections;
    if (m_Record.DataFormat == 1)
        WriteBalancingSections(sections);
    else
        sections = QStringLiteral("unknown data format %1").arg(m_Record.DataFormat);
    html += sections;
    return true;
}

void CBalancingReport::WriteBalancingSections(QString& html) const {
    uint8_t* raw = nullptr;
    int size = 0;
    // The order matters: the cell pointer and a positive record id are checked before the read is
    // attempted.
    if (!m_pCell || m_Record.Id <= 0 || !m_pCell->ReadBalancingFileData(m_Record.Id, raw, size)) {
        html += QStringLiteral("Error reading bal data");
        return;
    }
    // Takes over the buffer, which must therefore come from new[]. It is declared before the
    // stream, so it is released after the stream that was attached to it.
    const std::unique_ptr<uint8_t[]> block(raw);
    k220::StreamMem stream;
    if (size <= 0 || !stream.Attach(block.get(), static_cast<uint32_t>(size))) {
        html += QStringLiteral("Error open bal data");
        return;
    }
    k220::ProjectBalancer job;
    // Zero means success. No field of the job is used before this check has passed.
    if (const int32_t result = job.Load(stream); result != 0) {
        html += QStringLiteral("Error deserialize bal data");
        if (result == k220::BalancingErrorTooManyFixedWeights)
            html += QStringLiteral(": more than %1 fixed weights").arg(k220::MaxFixedWeights);
        return;
    }
    const auto& t = g_strHTML_Protocol;
    const auto& c = g_strCommon;
    auto label = [](const QString& text) { return HtmlBold(text + QStringLiteral(" : ")); };
    const QString lineEnd = QStringLiteral("<br />");
    const int planes = job.PlaneCount();
    // The report asks whether the trial mass was removed while the job stores whether it was kept,
    // hence the reversed Yes and No.
    const QString removed1 = job.IsTrialWeightKept(0) ? c.No : c.Yes;
    const QString removed2 = job.IsTrialWeightKept(1) ? c.No : c.Yes;
    html += lineEnd;
    html += label(t.Bal_DataCell) + EscapeHtmlText(GetTreeItemPath(m_pCell, true)) + lineEnd;
    html += label(t.Bal_Name) + EscapeHtmlText(m_Record.Note) + lineEnd;
    html += label(t.Bal_DataTime) + FormatFileTime(SqlTimestampToFileTime(m_Record.Time)) + lineEnd;
    html += label(t.Bal_Num_Planes) + FormatIntGrouped(planes) + lineEnd;
    html += label(t.Bal_TrialRemoved) +
            (planes == 1 ? removed1 : QStringLiteral("1: %1, 2:%2").arg(removed1, removed2)) + lineEnd;
    double speed = job.data.bal5;
    // The stored speed is in hertz and is converted in place to the job's speed unit. The line is
    // left out when the value is not a finite positive number, is the DBL_MAX marker or cannot be
    // converted.
    if (std::isfinite(speed) && speed > 0 && speed != DBL_MAX &&
        ConvertUnitValue(speed, k220::UnitHz, job.data.speedUnit))
        html += label(t.Bal_Speed) + FormatReportValue(speed, 0) + QLatin1Char(' ') +
                EscapeHtmlText(UnitToText(job.data.speedUnit)) + lineEnd;
    const int b1 = job.data.bal6;
    // For the second plane, 0 means the same blade count as the first and 1 means no blades; other
    // values are the count itself. With b1 = 12, a bal13 of 0 gives 12, 1 gives 0 and 8 gives 8.
    const int b2 = job.data.bal13 == 0 ? b1 : job.data.bal13 == 1 ? 0 : job.data.bal13;
    QString blades;
    if (planes == 1) {
        if (b1 > 0)
            blades = FormatIntGrouped(b1);
    } else if (b1 > 0 && b2 > 0) {
        // Continuing the example, 12 and 8 print as "1 :12, 2:8". If only the second plane has
        // blades its number is kept as a prefix, while a count for the first plane alone stands
        // bare.
        blades = QStringLiteral("1 :%1, 2:%2").arg(FormatIntGrouped(b1), FormatIntGrouped(b2));
    } else if (b2 > 0) {
        blades = QStringLiteral("2:%1").arg(FormatIntGrouped(b2));
    } else if (b1 > 0) {
        blades = FormatIntGrouped(b1);
    }
    if (!blades.isEmpty())
        html += label(t.Bal_Num_Blades) + blades + lineEnd;
    html += lineEnd;
    // Any plane count other than 1 gets the two-plane table.
    if (planes == 1)
        WriteBalancingTableOnePlane(job, html);
    else
        WriteBalancingTableTwoPlanes(job, html);
}
