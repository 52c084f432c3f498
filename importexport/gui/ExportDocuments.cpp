// The two documents of the data export dialog: a CSV file in the ANSI code page and a
// self-contained HTML5 page, both with CR LF line ends and without a byte-order mark.
#include "importexport/gui/ExportDocuments.h"

#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "importexport/gui/ExportDataDlg.h"
#include "model/cells/csv/CsvText.h"
#include "model/cells/csv/CsvWriter.h"
#include "platform/CodePage.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cfloat>
#include <cstdio>

namespace {

// NaN fails the comparison and so counts as none as well, as it does in the table of the dialog.
bool IsNone(double x) {
    return !(x < DBL_MAX);
}

// The optional columns that the documents write, in their fixed order.
struct WrittenColumns {
    bool phase = false;
    bool speed = false;
    bool alarm = false;
    bool instrument = false;
};

WrittenColumns FindWrittenColumns(const ExportDataDlg& dialog) {
    // The values are assigned by position, so their order must follow the fields of
    // WrittenColumns. The row number column has no field, as neither document writes it.
    return {dialog.HasColumn(ColPhase), dialog.HasColumn(ColSpeed), dialog.HasColumn(ColAlarm),
            dialog.HasColumn(ColInstrument)};
}

// The rows to write: the selected ones, or every row when none is selected; indices outside
// the rows are left out.
std::vector<int32_t> RowsToWrite(const ExportDataDlg& dialog) {
    std::vector<int32_t> rows;
    dialog.GetSelectedRows(rows);
    const auto count = int32_t(dialog.GetRows().size());
    // An empty selection means the whole series, not an empty document.
    if (rows.empty()) {
        rows.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            rows.push_back(i);
    }
    // The writers index the rows without a further check, so this is the last test of the range.
    std::erase_if(rows, [count](int32_t i) { return i < 0 || i >= count; });
    return rows;
}

QString ValueText(double x) {
    // Uses the same format and precision setting as the table, so the HTML page shows the numbers
    // seen on the screen. The CSV file takes CsvNumberText instead.
    return FormatValueText(x, g_UserGlobalSettings.ValPrec);
}

} // namespace

bool WriteFileReplacing(const QString& path, const std::function<bool(CsvWriter&)>& write) {
    const QFileInfo target(path);
    QString temporary;
    {
        // The temporary file lies in the target's folder because a rename can replace a file in
        // one step only within the same file system. Qt replaces the X characters to make the name
        // unique.
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
        // With automatic removal the file would be deleted at the end of this block, before the
        // writer opens it by name. From here on this function has to remove it.
        file.setAutoRemove(false);
        if (!file.open())
            return false;
        temporary = file.fileName();
    }
    CsvWriter writer;
    bool good = writer.Open(temporary) && write(writer);
    // Close comes first in the expression so that it also runs after a failed write, and a failure
    // to close counts as a failed document.
    good = writer.Close() && good;
    if (good) {
        // Qt creates temporary files for the owner alone. The document gets read access for group
        // and others before the rename, so it never appears under its final name without it.
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // QFile::rename refuses a target that exists, while the rename of a POSIX system replaces
        // it, which is what a repeated export to the same path needs.
        good =
            std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
    }
    // After any failure only the temporary file goes; an earlier document under the target name
    // stays.
    if (!good)
        QFile::remove(temporary);
    return good;
}

bool ExportDataDlg::WriteCsv(const QString& path) {
    if (!IsValid())
        return false;
    const WrittenColumns columns = FindWrittenColumns(*this);
    const std::vector<int32_t> rows = RowsToWrite(*this);
    const uint32_t codePage = platform::GetAnsiCodePage();

    return WriteFileReplacing(path, [&](CsvWriter& file) {
        QByteArray bytes;
        auto writeLine = [&](const QString& line) {
            // A line that the code page cannot encode is written as Latin-1, so one odd character
            // does not end the export.
            if (!platform::EncodeCodePage(codePage, line, bytes))
                bytes = line.toLatin1();
            return file.Write(bytes.constData(), size_t(bytes.size())) && file.EndLine();
        };
        // Each item is followed by a separator, the last one too. The title line and the rows
        // below must add their columns in the same order and under the same conditions, or the
        // values land under the wrong titles.
        QString line = CsvBracketItem(CsvNameDate, CsvTimePattern) + CsvSeparator;
        QString amplitude = CsvUnitColumn(CsvNameAmplitude, GetDataUnit());
        // The detection text follows the finished unit item here, whereas AmplitudeTitle puts it
        // inside the brackets.
        if (GetDetectionType() >= 1 && GetDetectionType() <= 9)
            amplitude += QLatin1Char(' ') + GetDetectionText(GetDetectionType());
        line += amplitude + CsvSeparator;
        if (columns.phase)
            line += CsvUnitColumn(CsvNamePhase, k220::UnitDegree) + CsvSeparator;
        if (columns.speed)
            line += CsvUnitColumn(CsvNameSpeed, GetSpeedUnit()) + CsvSeparator;
        if (columns.alarm)
            line += CsvNoUnitColumn(g_strCommon.Alarm) + CsvSeparator;
        if (columns.instrument)
            line += CsvNoUnitColumn(g_strCommon.Instrument) + CsvSeparator;
        if (!writeLine(line))
            return false;

        for (int32_t i : rows) {
            const ExportDataRow& row = GetRows()[size_t(i)];
            line = CsvTimeText(row.time) + CsvSeparator + CsvNumberText(row.value) + CsvSeparator;
            // A missing value still fills its place with "-", so the columns after it do not move.
            if (columns.phase)
                line += (IsNone(row.phase) ? QStringLiteral("-") : CsvNumberText(row.phase)) + CsvSeparator;
            if (columns.speed)
                line += (IsNone(row.speed) ? QStringLiteral("-") : CsvNumberText(row.speed)) + CsvSeparator;
            if (columns.alarm)
                line += GetAlarmText(row.alarm) + CsvSeparator;
            if (columns.instrument)
                line += GetInstrumentTypeText(row.instrument) + CsvSeparator;
            // The first failed line ends the loop, and WriteFileReplacing then drops the
            // incomplete file.
            if (!writeLine(line))
                return false;
        }
        return true;
    });
}

bool ExportDataDlg::WriteHtml(const QString& path) {
    if (!IsValid())
        return false;
    const WrittenColumns columns = FindWrittenColumns(*this);
    const std::vector<int32_t> rows = RowsToWrite(*this);
    I_Db* db = GetDatabase();

    return WriteFileReplacing(path, [&](CsvWriter& file) {
        // Every text that comes from the data or the catalogue is escaped; the markup is fixed.
        QString page;
        auto cell = [&page](const QString& text) {
            page += QStringLiteral("<td>") + text.toHtmlEscaped() + QStringLiteral("</td>\n");
        };
        // Sends the collected markup as UTF-8, the encoding the page declares, and empties the
        // buffer for the next part.
        auto flush = [&]() {
            const QByteArray bytes = page.toUtf8();
            page.clear();
            return file.Write(bytes.constData(), size_t(bytes.size()));
        };
        page += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
                               "<title>Export</title>\n</head>\n\n<body>\n");
        page += QStringLiteral("<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; "
                               "font-family: Trebuchet MS, Helvetica, sans-serif;\">\n");
        page += QStringLiteral("<tr>\n");
        auto header = [&page](const QString& title) {
            page += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>\n");
        };
        // The titles come in the order in which each row adds its cells below. The amplitude,
        // phase and speed titles are built by the dialog's own functions and so name the current
        // units.
        header(g_strCommon.DateTime);
        header(AmplitudeTitle());
        if (columns.phase)
            header(PhaseTitle());
        if (columns.speed)
            header(SpeedTitle());
        if (columns.alarm)
            header(g_strCommon.Alarm);
        if (columns.instrument)
            header(g_strCommon.Instrument);
        page += QStringLiteral("</tr>\n");

        for (int32_t i : rows) {
            const ExportDataRow& row = GetRows()[size_t(i)];
            page += QStringLiteral("<tr>\n");
            cell(FormatFileTimeMs(row.time));
            cell(ValueText(row.value));
            if (columns.phase)
                cell(IsNone(row.phase) ? QStringLiteral("-") : ValueText(row.phase));
            if (columns.speed)
                cell(IsNone(row.speed) ? QStringLiteral("-") : ValueText(row.speed));
            // This cell is put together by hand, as the helper would escape the markup of the
            // coloured circle; the name itself is still escaped.
            if (columns.alarm) {
                page += QStringLiteral("<td>\n") + GetAlarmText(row.alarm).toHtmlEscaped() +
                        QStringLiteral("&nbsp;\n");
                int32_t colour = 0;
                // The circle needs a database, a real level and a known colour; otherwise the cell
                // holds the text alone.
                if (db && row.alarm > 0 && db->GetSeverityColor(row.alarm, colour)) {
                    // The lowest byte is red, then green, then blue. For 0x00A5FF the parts are
                    // 255, 165 and 0, giving rgb(255,165,0).
                    const auto c = uint32_t(colour);
                    page +=
                        QStringLiteral("<svg width=\"15\" height=\"15\" style=\"vertical-align: middle;\">\n"
                                       "<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" "
                                       "stroke-width=\"1\" fill=\"") +
                        QStringLiteral("rgb(%1,%2,%3)")
                            .arg(c & 0xFF)
                            .arg((c >> 8) & 0xFF)
                            .arg((c >> 16) & 0xFF) +
                        QStringLiteral("\" />\n</svg>\n");
                }
                page += QStringLiteral("</td>\n");
            }
            if (columns.instrument)
                cell(GetInstrumentTypeText(row.instrument));
            page += QStringLiteral("</tr>\n");
            // The page is written in parts of a little over 32768 characters, so a long series
            // never stands in memory as one text.
            if (page.size() > 32768 && !flush())
                return false;
        }
        page += QStringLiteral("</table>\n</body>\n</html>\n");
        // Writes what is left since the last part; its result decides whether the page replaces
        // the target.
        return flush();
    });
}
