#pragma once

// The copies of picture measurements: every image file of an entry as an image of the cell, and
// the thermal data files of a thermal camera paired with their photos as thermal images. They
// find pictures stored before by time and name; no status, unit or record index is read.
// 1 after the entries (also without any), 0 when a check fails.
#include "instruments/analysers/TransferMessage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDataCell;
class I_InfoWnd;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

int CopyImage(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
int CopyThermo(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell,
               int32_t instrumentType, TransferMessageList& messages, I_InfoWnd* progress, double from,
               double to);

// The files of one picture title: the thermal data file (".thm") and the photo (".jpg"), either
// empty when the title has none.
struct ThermoFilePair {
    QString title; // the file name without extension, lower case
    QString thermalPath;
    QString photoPath;
};
// Pairs the files by title in the order their first file comes; files that do not exist, and
// files of other extensions, are dropped. The paths stay as they are, since the file system may
// tell case apart; titles and extensions are compared in lower case. The list is used up.
void PairThermoFiles(QStringList& paths, std::vector<ThermoFilePair>& pairs);
// The index of the path whose title and extension are those given (in lower case), or -1.
int FindFileByTitleAndExtension(const QStringList& paths, const QString& title, const QString& extension);
