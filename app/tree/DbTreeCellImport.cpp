// The tree's import of values into a static cell: through the data import dialog, or for a
// centre-line cell from a CSV file of time stamps and X;Y pairs.
#include "app/tree/DbTreeCellImport.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/gui/FileDialogs.h"
#include "importexport/gui/ImportDataDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dialog.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

// The first file chosen for the import; false for Cancel.
bool ChooseImportFile(QWidget* owner, QString& path) {
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("csv"), QStringLiteral("*")}, paths, owner) || paths.isEmpty())
        return false;
    path = paths.front();
    return true;
}

} // namespace

bool ParseTimeStampText(const QString& text, SQL_TIMESTAMP_STRUCT& out) {
    const QStringList dateAndTime = text.split(QLatin1Char(' '));
    if (dateAndTime.size() != 2)
        return false;
    const QStringList date = dateAndTime[0].split(QLatin1Char('-'));
    const QStringList time = dateAndTime[1].split(QLatin1Char(':'));
    if (date.size() != 3 || time.size() != 3)
        return false;
    const QStringList seconds = time[2].split(QLatin1Char('.'));
    if (seconds.size() > 2)
        return false;
    // A field that is no number would make a time the file never held.
    int32_t v[7] = {};
    const QString fields[7] = {date[0],
                               date[1],
                               date[2],
                               time[0],
                               time[1],
                               seconds[0],
                               seconds.size() == 2 ? seconds[1] : QStringLiteral("0")};
    for (int i = 0; i < 7; ++i) {
        if (!ParseIntText(fields[i], v[i]))
            return false;
    }
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(v[0]);
    ts.month = SQLUSMALLINT(v[1]);
    ts.day = SQLUSMALLINT(v[2]);
    ts.hour = SQLUSMALLINT(v[3]);
    ts.minute = SQLUSMALLINT(v[4]);
    ts.second = SQLUSMALLINT(v[5]);
    ts.fraction = SQLUINTEGER(v[6]);
    out = ts;
    return true;
}

void CDBTree::ImportCenterLineCsv(CDataCell* cell) {
    auto* statics = dynamic_cast<CDataCellStatic*>(cell);
    QString path;
    if (!statics || !ChooseImportFile(this, path) || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<MeasValue> values;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString line = QString::fromLatin1(lines[i]);
        // A CR of a CRLF line end is no part of the last field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        std::vector<QString> fields;
        if (!SplitFields(line, fields, QStringLiteral(";")) || fields.empty())
            continue;
        SQL_TIMESTAMP_STRUCT ts{};
        if (!ParseTimeStampText(fields[0], ts) || fields.size() < 3)
            continue;
        // Texts that are no numbers would become readings the file never held.
        double x = 0, y = 0;
        if (!ParseDoubleText(fields[1], x) || !ParseDoubleText(fields[2], y))
            continue;
        MeasValue value{};
        InitMeasValue(value);
        SetMeasValueType(value, 3);
        SetRecordTimeMs(value, SqlTimestampToMs(ts));
        SetMeasValueComponent(value, 0, x);
        SetMeasValueComponent(value, 1, y);
        values.push_back(value);
    }
    statics->AppendStaticValues(values);
    cell->InsertIntoDb();
}

void CDBTree::OnImportCell() {
    auto* cell = dynamic_cast<CDataCellStatic*>(GetCurrentDbItem());
    if (!cell)
        return;
    if (dynamic_cast<CDataCellCL*>(cell)) {
        ImportCenterLineCsv(cell);
        return;
    }
    QString path;
    if (!ChooseImportFile(this, path))
        return;
    ImportDataDlg dialog(cell, path, this);
    if (dialog.DoModal() != platform::ui::IDOK || !m_pOwner)
        return;
    m_pOwner->ReloadGraphsOfCell(cell);
    m_pOwner->RefreshDataList();
    viewport()->update();
}
