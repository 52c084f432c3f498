// The TXT import of column files of time samples: the rows parsed, the columns scaled by the
// point's channel sensors, each column stored as a time record with its spectrum.
#include "app/tree/TxtImport.h"

#include "app/tree/DBTree.h"
#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "core/TextFiles.h"
#include "database/DbRecords.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>

namespace {

// The scaling of one channel: the stored value is factor x value + offset.
struct TxtChannel {
    double factor = 1;
    double offset = 0;
    k220::PhysicalUnit unit;
};

bool IsNumberChar(QChar c) {
    return c.isDigit() || c == QChar('+') || c == QChar(',') || c == QChar('-') || c == QChar('.') ||
           c == QChar('E') || c == QChar('e');
}

// The channels of the point by its branch type: one, two or three axes.
std::vector<TxtChannel> ReadChannels(CBranch* point) {
    std::vector<TxtChannel> channels;
    if (!point)
        return channels;
    std::vector<ChannelSensorRec> block(6);
    if (!point->GetChannelSensors(block.data(), false))
        return channels;
    std::vector<uint32_t> positions;
    switch (point->GetType()) {
    case BRANCH_POINT_2D:
        positions = {2, 3};
        break;
    case BRANCH_POINT_3D:
        positions = {4, 5, 6};
        break;
    default:
        positions = {1};
        break;
    }
    for (uint32_t position : positions) {
        const ChannelSensorRec* slot = GetChannelSensorSlot(block.data(), position);
        if (!slot)
            continue;
        TxtChannel channel;
        channel.factor = slot->Sensor.K;
        channel.offset = slot->Sensor.Q == DBL_MAX ? 0.0 : slot->Sensor.Q;
        channel.unit = slot->Sensor.Unit;
        channels.push_back(channel);
    }
    return channels;
}

// A column beyond the point's channels takes channel 1's scaling and unit.
const TxtChannel& ChannelOf(const std::vector<TxtChannel>& channels, size_t column) {
    static const TxtChannel kPlain;
    if (column < channels.size())
        return channels[column];
    return channels.empty() ? kPlain : channels.front();
}

// The child of the parent of exactly the class and name; null for none.
template <class Cell> Cell* FindChildCell(I_TreeItem* parent, const QString& name) {
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i) {
        auto* cell = dynamic_cast<Cell*>(parent->GetChild(i));
        if (cell && typeid(*cell) == typeid(Cell) && cell->GetName() == name)
            return cell;
    }
    return nullptr;
}

// The new cell inserted into the database and linked under the parent; null, the cell
// deleted and the message kept, when the insert fails.
CDataCell* InsertNewCell(std::unique_ptr<CDataCell> cell, I_DB_TreeItem* parent, TxtImportJob& job) {
    if (!cell->InsertIntoDb()) {
        job.messages.push_back(FormatString(QStringLiteral("Can't create datacell %s"), cell->GetName()));
        return nullptr;
    }
    CDataCell* linked = cell.release();
    parent->InsertChildSorted(linked);
    job.created.push_back(linked);
    return linked;
}

void SetProgress(CDBTree* tree, double percent) {
    if (tree)
        tree->SetProgress(percent);
}

} // namespace

bool ParseTxtRow(const QString& row, std::vector<double>& values) {
    values.clear();
    // Each token read as ParseDoubleText reads it, with the separators asked once a row.
    const QString decimal = GetLocaleDecimalSeparator();
    const QString thousands = GetLocaleThousandSeparator();
    const bool oneCharDecimal = decimal.size() == 1;
    QVarLengthArray<QChar, 64> token;
    qsizetype i = 0;
    const qsizetype size = row.size();
    while (i < size) {
        if (!IsNumberChar(row[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && IsNumberChar(row[end]))
            ++end;
        // The thousands separators out and the first decimal separator as ".", as typed
        // numbers are read; then only "+-.0123456789Ee" may remain.
        token.clear();
        bool decimalSeen = false, valid = true;
        for (qsizetype j = i; j < end; ++j) {
            const QChar c = row[j];
            if (thousands.contains(c))
                continue;
            if (!decimalSeen && oneCharDecimal && c == decimal[0]) {
                decimalSeen = true;
                token.push_back(QChar('.'));
                continue;
            }
            valid = valid && c != QChar(',');
            token.push_back(c);
        }
        if (!oneCharDecimal) {
            double value = 0;
            if (ParseDoubleText(row.mid(i, end - i), value))
                values.push_back(value);
        } else if (valid) {
            values.push_back(CLocaleAtof(QStringView(token.constData(), token.size())));
        }
        i = end;
    }
    if (row.contains(QChar(':'))) {
        if (values.size() < 4)
            return false;
        values.erase(values.begin(), values.begin() + 3);
        return true;
    }
    return !values.empty();
}

int StoreSampleSpectrum(CDataCell* spec, const float* samples, int count, double samplingHz, uint64_t time) {
    float* lines = nullptr;
    int lineCount = 0;
    double spacing = 0;
    if (!ComputeAmplitudeSpectrum(samples, count, samplingHz, true, 1, lines, lineCount, spacing))
        return 1;
    std::vector<DynSample> items(static_cast<size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i)
        items[size_t(i)] = {lines[i], 0};
    std::free(lines);
    int32_t id = 0;
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(spec);
    return dynamic && dynamic->StoreDynRecordValues(id, time, lineCount, spacing, DBL_MAX, 2, 1, items.data(),
                                                    1.f, 0, 0)
               ? 0
               : 2;
}

void StoreFftOfTimeColumn(CDBTree* tree, TxtImportJob& job, CDataCell* timeCell, uint64_t time,
                          const std::vector<double>& values) {
    (void)tree;
    auto* parent = dynamic_cast<I_DB_TreeItem*>(timeCell->GetParent());
    if (!parent)
        return;
    const QString name = timeCell->GetName() + QStringLiteral(" - Spec");
    CDataCell* spec = FindChildCell<CDataCellSpec>(parent, name);
    if (!spec) {
        std::unique_ptr<CDataCell> created(CreateNewDataCell(7, timeCell->GetDb(), parent));
        if (!created)
            return;
        created->SetName(name);
        created->SetUnit(timeCell->GetUnit());
        created->SetFreqMin(timeCell->GetFreqMin());
        created->SetBandRange(timeCell->GetFreqMax());
        spec = InsertNewCell(std::move(created), parent, job);
        if (!spec)
            return;
    }
    std::vector<float> samples(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        samples[i] = DoubleToFloatSafe(values[i]);
    const int stored = StoreSampleSpectrum(spec, samples.data(), int(samples.size()), job.samplingHz, time);
    if (stored == 1)
        job.messages.push_back(FormatString(QStringLiteral("Can't compute fft cell %s"), name));
    else if (stored == 2)
        job.messages.push_back(FormatString(QStringLiteral("Cant save spectrum '%s'"), name));
}

void ImportTxtFiles(CDBTree* tree, TxtImportJob& job) {
    auto* targetCell = dynamic_cast<CDataCellTimeType*>(job.item);
    CBranch* point = nullptr;
    if (targetCell) {
        point = dynamic_cast<CBranch*>(targetCell->GetParent());
    } else {
        point = dynamic_cast<CBranch*>(job.item);
        if (!point || point->GetType() != BRANCH_POINT_3D)
            return;
    }
    const std::vector<TxtChannel> channels = ReadChannels(point);
    I_Db* db = tree ? tree->GetDatabase() : (point ? point->GetDb() : nullptr);

    for (const QString& path : job.files) {
        if (tree)
            tree->SetInfoText(path);
        SetProgress(tree, 10);
        std::vector<QString> lines;
        if (!ReadTextFileLinesAnyEncoding(path, lines)) {
            job.messages.push_back(FormatString(QStringLiteral("File %s -> can't find or open"), path));
            continue;
        }
        SetProgress(tree, 20);
        std::vector<QString> rows;
        rows.reserve(lines.size());
        for (QString& line : lines)
            if (line.size() > 4 && !line.contains(QStringLiteral("Meranie")) &&
                !line.contains(QStringLiteral("Cas")))
                rows.push_back(std::move(line));
        SetProgress(tree, 30);
        if (rows.empty()) {
            job.messages.push_back(
                FormatString(QStringLiteral("File %s -> is empty or can't read content"), path));
            continue;
        }
        SetProgress(tree, 40);
        std::vector<double> values;
        if (!ParseTxtRow(rows.front(), values)) {
            job.messages.push_back(
                FormatString(QStringLiteral("File %s v2 -> not enough colmuns - %s"), path, rows.front()));
            continue;
        }
        const size_t columnCount = values.size();
        SetProgress(tree, 50);
        std::vector<std::vector<double>> columns(columnCount);
        for (auto& column : columns)
            column.reserve(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!ParseTxtRow(rows[r], values) || values.size() < columnCount) {
                job.messages.push_back(
                    FormatString(QStringLiteral("File %s -> not enough colmuns - row %d"), path, int(r)));
                continue;
            }
            // Values past the first row's count have no column and are ignored.
            for (size_t k = 0; k < columnCount; ++k) {
                const TxtChannel& channel = ChannelOf(channels, k);
                columns[k].push_back(channel.factor * values[k] + channel.offset);
            }
        }
        SetProgress(tree, 60);
        std::vector<DynSample> samples;
        for (size_t k = 0; k < columnCount; ++k) {
            const std::vector<double>& column = columns[k];
            samples.resize(column.size());
            for (size_t i = 0; i < column.size(); ++i)
                samples[i] = {DoubleToFloatSafe(column[i]), 0};
            const uint64_t time = GetLocalFileTime();
            QThread::msleep(1);
            CDataCellTimeType* cell = targetCell;
            if (!cell) {
                const QString name = columnCount == 3 ? QString(QChar(u"XYZ"[k])) : QString::number(k + 1);
                cell = FindChildCell<CDataCellTime>(point, name);
                if (!cell) {
                    std::unique_ptr<CDataCell> created(CreateNewDataCell(9, db, point));
                    if (!created)
                        continue;
                    created->SetName(name);
                    created->SetUnit(ChannelOf(channels, k).unit);
                    created->SetFreqMin(0);
                    created->SetFreqMax(float(job.samplingHz));
                    cell = static_cast<CDataCellTimeType*>(InsertNewCell(std::move(created), point, job));
                    if (!cell)
                        continue;
                }
            }
            int32_t id = 0;
            cell->StoreTimeRecordValues(id, time, int32_t(samples.size()), 1000.0 / job.samplingHz, DBL_MAX,
                                        1, samples.data(), 0.f, 0, 0.0, 0, 0);
            StoreFftOfTimeColumn(tree, job, cell, time, column);
        }
        SetProgress(tree, 100);
        QThread::msleep(100);
    }
}

void ImportTxtFilesTask(ProgressJob* progressJob) {
    auto* job = static_cast<TxtImportJob*>(progressJob->arg);
    ImportTxtFiles(job->tree, *job);
}
