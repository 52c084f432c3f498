/*
 * Copies the picture records of an analyser buffer into a cell, as plain images or as thermal
 * images built from data files and photos. Both copies hand one shared routine two lambdas: the
 * first loads the list of items the cell already has, the second handles one selected entry. The
 * routine does the checks, holds the transaction, walks the records and commits. The list must be
 * loaded before the first entry is handled, since it keeps a repeated copy from storing a picture
 * twice. A file or entry that fails becomes a message, and the walk goes on unless the guard
 * reports a failure.
 */
#include "instruments/analysers/copies/PictureCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferRecordImage.h"
#include "analyser/project/ThermalImage.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCell.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Pictures this close to the entry's time, of the same name, were stored before.
constexpr double kSameTimeMs = 50.0;

// The data types the target cell must report, one per copy; RunPictureCopy turns away a cell of
// another type before a transaction is opened.
constexpr int32_t kImageCell = 19;
constexpr int32_t kThermalCell = 31;
// A thermal photo is read into memory whole; a larger one is refused.
constexpr int64_t kMaxPhotoBytes = int64_t(64) << 20;

// The frame both copies share: the checks, the commit guard, the progress and each entry that
// can be selected with its picture files. `prepare` runs once the guard holds the transaction.
using PictureEntryFn = std::function<void(uint32_t index, const k220::RecordEntry& entry,
                                          const std::vector<QString>& files, CDbCommiter& guard)>;
int RunPictureCopy(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t cellType,
                   const QString& prefix, TransferMessageList& messages, I_InfoWnd* progress, double from,
                   double to, const std::function<void()>& prepare, const PictureEntryFn& each) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : pcell = NULL"), nullptr);
        return 0;
    }
    if (cell->GetDataType() != cellType) {
        AppendTypeMismatch(messages, prefix, setup->body.measurement.params.DataType(), cell);
        return 0;
    }
    // A null buffer, or one of another kind, gives null here and ends the copy without a message.
    // The cast stands before the guard, so no early return leaves a transaction begun.
    auto* images = dynamic_cast<k220::DataBufferImage*>(buffer);
    if (!images)
        return 0;
    CDbCommiter guard(cell->GetDb());
    prepare();
    const uint32_t count = images->RecordCount();
    CopyProgress shown(progress, *cell, from, to, count);
    // An error held by the guard ends the loop early, and Finish then decides the result. An entry
    // that cannot be selected is passed over without a message but still counts as a progress
    // step, because Step runs first.
    for (uint32_t i = 0; i < count && guard.Failure().isEmpty(); ++i) {
        shown.Step();
        if (images->SelectRecord(i))
            each(i, images->records.entries[i], images->imageFiles, guard);
    }
    if (!guard.Finish()) {
        // Its cached index holds what was rolled back.
        cell->ResetDataCache(-1);
        AppendCommitFailure(messages, prefix, guard, cell);
        return 0;
    }
    return 1;
}

// Gives the record time in milliseconds, the unit of kSameTimeMs and of the stored items' times,
// so that they can be subtracted directly.
double EntryMs(const k220::RecordEntry& entry) {
    return FileTimeToMs(EntryTicks(entry.header.recordTime));
}

} // namespace

int CopyImage(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    (void)instrumentType;
    // Declared outside the lambdas because the first fills it and the second reads it for each
    // entry. It is loaded once and shows the cell as it was before this run.
    std::vector<ImageItemInfo> stored;
    IPictureCodec* codec = GetPictureCodec();
    return RunPictureCopy(
        setup, buffer, cell, kImageCell, QStringLiteral("Copy Image"), messages, progress, from, to,
        [&] { cell->LoadImageInfoList(stored); },
        [&](uint32_t i, const k220::RecordEntry& entry, const std::vector<QString>& files,
            CDbCommiter& guard) {
            const double time = EntryMs(entry);
            for (size_t j = 0; j < files.size(); ++j) {
                const QString& path = files[j];
                bool known = false;
                // Time and name must both fit, since the files of one entry lie close together in
                // time and differ by name. A stored time may lie a little after the entry's: the
                // third file is stored at time + 2, and 2 < 50 still finds it.
                for (const ImageItemInfo& image : stored)
                    known = known || (std::fabs(image.time - time) < kSameTimeMs && image.name == path);
                if (known)
                    continue;
                ImageItemInfo info;
                info.cellId = cell->GetId();
                info.itemId = -1;
                // Spreads the files of an entry one millisecond apart: for an entry at 1000, files
                // 0, 1 and 2 get 1000, 1001 and 1002. Skipped files count too, so a file's time
                // does not depend on which others were stored.
                info.time = time + double(j);
                info.name = path;
                // A file the codec cannot read is no picture.
                if (!codec || !codec->ReadPictureSize(path, info.width, info.height))
                    continue;
                if (!cell->AddImageFile(info, path, false))
                    messages.push_back(TransferMessage{
                        1, QStringLiteral("Copy Image : failed update(store) val(%1)").arg(i), cell});
                guard.Stored();
            }
        });
}

// Only the last dot ends the title, so "Motor.1.JPG" has the title "motor.1" and the extension
// "jpg"; pass the extension without its dot. The folder plays no part, and the first of several
// matches wins.
int FindFileByTitleAndExtension(const QStringList& paths, const QString& title, const QString& extension) {
    const QString wantedTitle = title.toLower();
    const QString wantedExtension = extension.toLower();
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo file(paths[i]);
        if (file.completeBaseName().toLower() == wantedTitle && file.suffix().toLower() == wantedExtension)
            return i;
    }
    return -1;
}

void PairThermoFiles(QStringList& paths, std::vector<ThermoFilePair>& pairs) {
    pairs.clear();
    // Walks from the back so that a removal shifts only paths already tested; going forwards, the
    // path after a removed one would be skipped.
    for (int i = paths.size() - 1; i >= 0; --i)
        if (!QFileInfo::exists(paths[i]))
            paths.removeAt(i);
    // Each pass takes out at least the first path, so the loop ends with an empty list. For A.jpg,
    // b.thm, a.THM the first pass takes A.jpg, finds a.THM at index 1 of the rest and makes the
    // pair "a"; the second makes "b" with an empty photo path.
    while (!paths.isEmpty()) {
        const QString path = paths.takeFirst();
        const QFileInfo file(path);
        const QString title = file.completeBaseName().toLower();
        const QString extension = file.suffix().toLower();
        const bool thermal = extension == QStringLiteral("thm");
        if (!thermal && extension != QStringLiteral("jpg"))
            continue;
        const int other = FindFileByTitleAndExtension(
            paths, title, thermal ? QStringLiteral("jpg") : QStringLiteral("thm"));
        const QString otherPath = other >= 0 ? paths.takeAt(other) : QString();
        pairs.push_back(thermal ? ThermoFilePair{title, path, otherPath}
                                : ThermoFilePair{title, otherPath, path});
    }
}

int CopyThermo(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell,
               int32_t instrumentType, TransferMessageList& messages, I_InfoWnd* progress, double from,
               double to) {
    (void)instrumentType;
    std::vector<ThermalItemInfo> stored;
    IPictureCodec* codec = GetPictureCodec();
    return RunPictureCopy(
        setup, buffer, cell, kThermalCell, QStringLiteral("Copy Thermo"), messages, progress, from, to,
        [&] { cell->LoadBinaryItemList(stored); },
        [&](uint32_t i, const k220::RecordEntry& entry, const std::vector<QString>& files, CDbCommiter&) {
            const double time = EntryMs(entry);
            // PairThermoFiles empties the list it is given, so it works on a copy and the buffer's
            // own files stay as they are.
            QStringList paths;
            for (const QString& file : files)
                paths.push_back(file);
            std::vector<ThermoFilePair> pairs;
            PairThermoFiles(paths, pairs);
            // The entry's one record bears the title of its last pair that got that far, which may
            // be any of them: a record of one of its titles at its time means the entry is stored.
            const auto storedAs = [&](const QString& title) {
                for (const ThermalItemInfo& item : stored)
                    if (std::fabs(item.time - time) < kSameTimeMs && item.note == title)
                        return true;
                return false;
            };
            bool entryStored = false;
            for (const ThermoFilePair& pair : pairs)
                entryStored = entryStored || storedAs(pair.title);
            if (entryStored)
                return;
            // All pairs of the entry write into this one header, while each pair that loads adds a
            // layer. Title and time are overwritten pair by pair: with three pairs the time ends
            // at time + 2, still within the 50 ms that storedAs allows.
            ThermalItemInfo header;
            std::vector<ThermalLayer> layers;
            for (size_t k = 0; k < pairs.size(); ++k) {
                const ThermoFilePair& pair = pairs[k];
                // Joins layers only at the end of the pass, so a continue after a failed thermal
                // file or photo drops this layer whole, and the remaining pairs are still handled.
                ThermalLayer layer;
                layer.name = pair.title + FormatFileTime(EntryTicks(entry.header.recordTime));
                header.itemId = -1;
                header.time = time + double(k);
                header.note = pair.title;
                if (!pair.thermalPath.isEmpty()) {
                    k220::ThermalImage image;
                    k220::InitThermalImage(image);
                    const int32_t error = k220::LoadThermalImageFile(image, pair.thermalPath);
                    if (error != 0) {
                        messages.push_back(
                            TransferMessage{1,
                                            QStringLiteral("Copy Thermo : err loading termo img %1 - %2")
                                                .arg(k)
                                                .arg(pair.thermalPath),
                                            cell});
                        continue;
                    }
                    const int32_t width = image.imageInfo.width;
                    if (width <= 0) {
                        messages.push_back(TransferMessage{
                            1, QStringLiteral("Copy Thermo : img %1 cx <= 0 ?").arg(pair.title), cell});
                        continue;
                    }
                    header.resx = width;
                    // The rows follow from the pixel count: 76800 pixels at a width of 320 give
                    // 240. The width test above also keeps this from dividing by zero.
                    header.resy = image.imageInfo.pixelCount / width;
                    const k220::ThermalImageHeader& h = image.header;
                    // The header holds width and height, the rectangle takes the far edges: left
                    // 10 and width 300 give 310.
                    header.placement = ItemRect{h.left, h.top, h.left + h.width, h.top + h.height};
                    // The pixels are the temperatures as 32-bit floats.
                    layer.temperatures.resize(image.pixels.size());
                    // memcpy needs valid pointers even for zero bytes, and data() of an empty
                    // vector need not give one.
                    if (!image.pixels.empty())
                        std::memcpy(layer.temperatures.data(), image.pixels.data(),
                                    image.pixels.size() * sizeof(float));
                }
                if (!pair.photoPath.isEmpty()) {
                    QFile photo(pair.photoPath);
                    // The photo is read whole: one from outside may be of any size.
                    if (photo.size() > kMaxPhotoBytes) {
                        messages.push_back(
                            TransferMessage{1,
                                            QStringLiteral("Copy Thermo : termo jpg %1 above %2 MB - %3")
                                                .arg(k)
                                                .arg(kMaxPhotoBytes >> 20)
                                                .arg(pair.photoPath),
                                            cell});
                        continue;
                    }
                    // The layer keeps the photo as PNG. A missing codec, a file that does not open
                    // and a failed encoding all end in the same message; the order of the tests
                    // lets the file be read only once it is open.
                    QByteArray png;
                    if (!codec || !photo.open(QIODevice::ReadOnly) ||
                        !codec->EncodeAsPng(photo.readAll(), png)) {
                        messages.push_back(
                            TransferMessage{1,
                                            QStringLiteral("Copy Thermo : err loading termo jpg %1 - %2")
                                                .arg(k)
                                                .arg(pair.photoPath),
                                            cell});
                        continue;
                    }
                    layer.picture = png;
                }
                layers.push_back(std::move(layer));
            }
            if (!cell->SaveThermalImage(header, layers))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy Thermo : failed update(store) val(%1)").arg(i), cell});
        });
}
