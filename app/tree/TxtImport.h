#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDataCell;
class CDBTree;
class I_DB_TreeItem;
struct ProgressJob;

// What the TXT import's task is handed: the target item, the files, the sampling frequency,
// and what it gives back: the messages and the cells it created, in creation order.
struct TxtImportJob {
    CDBTree* tree = nullptr; // the progress object of the task; may be null
    I_DB_TreeItem* item = nullptr;
    QStringList files;
    std::vector<QString> messages;
    double samplingHz = 0;
    std::vector<CDataCell*> created;
};

// The numbers of a row; a row holding ":" begins with a time of day, whose three numbers are
// dropped. False when the row holds too few numbers.
bool ParseTxtRow(const QString& row, std::vector<double>& values);
// Every file of the job into the job's time cell or into the time cells of its three-axis
// point, with a spectrum of each column.
void ImportTxtFiles(CDBTree* tree, TxtImportJob& job);
// The Hanning-windowed RMS spectrum of the samples stored as a new record of the spectrum cell
// at the time: 0 stored, 1 the spectrum could not be computed, 2 it could not be stored.
int StoreSampleSpectrum(CDataCell* spec, const float* samples, int count, double samplingHz, uint64_t time);
// The task entry under the progress window: its argument is the job.
void ImportTxtFilesTask(ProgressJob* progressJob);
// The column's spectrum stored into the time cell's " - Spec" companion, made when missing.
void StoreFftOfTimeColumn(CDBTree* tree, TxtImportJob& job, CDataCell* timeCell, uint64_t time,
                          const std::vector<double>& values);
