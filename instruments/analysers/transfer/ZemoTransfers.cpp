// The transfers of an analyser's measured items into data cells: one entry per measurement
// kind that loads the item's data file and runs the copy of that kind, the recordings of an
// item, recorder projects as record cells and balancing files as balancing cells.
#include "instruments/analysers/transfer/ZemoTransfers.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/project/ProjectBalancer.h"
#include "analyser/project/RecordHeader.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/TextFiles.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "instruments/analysers/copies/PairCopies.h"
#include "instruments/analysers/copies/PictureCopies.h"
#include "instruments/analysers/copies/RatedCopies.h"
#include "instruments/analysers/copies/RecordCopies.h"
#include "instruments/analysers/copies/StaticCopies.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/framework/InstrumentUi.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"
#include "model/tree/ITreeWindowSink.h"
#include "model/tree/SensorSettings.h"

#include <bit>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Moves an item's data file, its recordings or a whole analyser project into data cells. The
// per-kind entries all go through `RunTransfer`, which finds the copy function and its rules in
// `kTransfers` under a `TransferId`. Recordings take another path: their folders are handed to the
// cell's database, with the time read from the folder name for route items and the current time
// for recorder projects. New record and balancing cells are inserted into the database first, then
// attached to the loaded tree, and filled last.
constexpr int32_t kDataTypeRecording = 25;
// The most a balancing file may hold to be read whole.
constexpr int32_t kBalancingFileLimit = 100000000;

using CopyFn = int (*)(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell,
                       int32_t instrumentType, TransferMessageList& messages, I_InfoWnd* progress, double from,
                       double to);

// One row of `kTransfers`. The two flags keep the differences between kinds out of `RunTransfer`,
// which has no branch for a particular kind.
struct TransferKind {
    CopyFn copy;
    // The copy runs without a buffer and reports "cannot create buffer" itself.
    bool copiesWithoutBuffer;
    // The transfer gives 1 whatever the copy gave.
    bool alwaysOne;
};

// The static copies take no progress.
template <int (*Copy)(const k220::MeasSetup&, k220::DataBuffer*, CDataCell*, int32_t, TransferMessageList&)>
int StaticCopy(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t type,
               TransferMessageList& messages, I_InfoWnd*, double, double) {
    return Copy(setup, buffer, cell, type, messages);
}
// For copies that take the setup by pointer and no progress. The copy is a template argument, so
// each instantiation is an ordinary function whose address fits `CopyFn`.
template <int (*Copy)(const k220::MeasSetup*, k220::DataBuffer*, CDataCell*, int32_t, TransferMessageList&)>
int PairCopy(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t type,
             TransferMessageList& messages, I_InfoWnd*, double, double) {
    return Copy(&setup, buffer, cell, type, messages);
}
// For copies that take the setup by pointer and report progress between `from` and `to`.
template <int (*Copy)(const k220::MeasSetup*, k220::DataBuffer*, CDataCell*, int32_t, TransferMessageList&,
                      I_InfoWnd*, double, double)>
int RecordCopy(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t type,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    return Copy(&setup, buffer, cell, type, messages, progress, from, to);
}

// The values are indexes into `kTransfers`, so both lists must keep the same order. `T_APS` is 13
// and picks the fourteenth row; a kind inserted in only one list would shift all that follow to
// the wrong copy.
enum TransferId {
    T_STATIC,
    T_SPEED,
    T_TEMP,
    T_CENTERLINE,
    T_SPEC,
    T_CEPSTRUM,
    T_DENSITY,
    T_FILTERED_ORBIT,
    T_THERMO,
    T_IMAGE,
    T_OCTAVE,
    T_ORDER_ANALYSIS,
    T_ULTRASOUND,
    T_APS,
    T_DELVAN,
    T_FRESP,
    T_PHASE_SHIFT,
    T_SMAX_COMPLEX,
    T_TIME,
    T_ORBIT,
};

// The first four rows run even without a buffer. The last seven, from `CopyAps` on, hide the
// copy's result from the caller.
const TransferKind kTransfers[] = {
    {&StaticCopy<CopyStatic>, true, false},
    {&StaticCopy<CopySpeed>, true, false},
    {&StaticCopy<CopyTemp>, true, false},
    {&PairCopy<CopyCenterLine>, true, false},
    {&RecordCopy<CopySpec>, false, false},
    {&RecordCopy<CopyCepstrum>, false, false},
    {&RecordCopy<CopyDensity>, false, false},
    {&RecordCopy<CopyFilteredOrbit>, false, false},
    {&RecordCopy<CopyThermo>, false, false},
    {&RecordCopy<CopyImage>, false, false},
    {&RecordCopy<CopyOctave>, false, false},
    {&RecordCopy<CopyOrderAnalysis>, false, false},
    {&RecordCopy<CopyUltrasound>, false, false},
    {&PairCopy<CopyAps>, false, true},
    {&RecordCopy<CopyDelvan>, false, true},
    {&RecordCopy<CopyFreqResponse>, false, true},
    {&PairCopy<CopyPhaseShift>, false, true},
    {&PairCopy<CopySmaxComplex>, false, true},
    {&RecordCopy<CopyTime>, false, true},
    {&RecordCopy<CopyOrbit>, false, true},
};

// Runs after a copy that gave non-zero, with the buffer it copied.
using AfterCopyFn = void (*)(const k220::MeasSetup& setup, k220::DataBuffer& buffer, CDataCell* cell);

int RunTransfer(TransferId id, CZemo4ProInstrument* instrument, CZemo4RouteItem* item, CDataCell* cell,
                TransferMessageList& messages, I_InfoWnd* progress, double from, double to,
                AfterCopyFn afterCopy = nullptr) {
    // An item without data is not a failure: there is nothing to copy, and the result is 1.
    if (!item || !item->HasMeasuredData())
        return 1;
    const TransferKind& kind = kTransfers[id];
    // The copies only read the setup, and nothing of the step changes the item's.
    const k220::MeasSetup& setup = item->Setup();
    // The buffer is owned here and lives until the function ends, so the copy and `afterCopy` work
    // on the same loaded data and neither may free it.
    const std::unique_ptr<k220::DataBuffer> buffer(item->LoadDataBuffer());
    // Without a buffer `T_SPEC` ends here with 1, while `T_STATIC` goes on with null so that its
    // copy can report the problem.
    if (!buffer && !kind.copiesWithoutBuffer)
        return 1;
    const int result =
        kind.copy(setup, buffer.get(), cell, instrument->GetInstrumentType(), messages, progress, from, to);
    // This tests the copy's own result, not the one returned. When the orbit copy gives 0 the
    // sensors stay as they are, although the caller still gets 1.
    if (result != 0 && afterCopy && buffer)
        afterCopy(setup, *buffer, cell);
    return kind.alwaysOne ? 1 : result;
}

// The buffer's channel record of the index, in the list of the record it holds; the list grows
// when shorter.
const k220::ChannelSetup& ChannelRecord(k220::DataBuffer& buffer, size_t index) {
    std::vector<k220::ChannelSetup>& list =
        buffer.currentChannelSetups ? *buffer.currentChannelSetups : buffer.unitLists.channelSetups;
    // Asking an empty list for index 1 makes two default records. Growing may move the list, so a
    // reference from an earlier call must not be used after a later one.
    if (list.size() <= index)
        list.resize(index + 1);
    return list[index];
}

// A two-channel point whose two sensors are not chosen yet takes them from the orbit's channel
// records; anything else keeps its sensors.
void TakeOrbitChannelSensors(const k220::MeasSetup& setup, k220::DataBuffer& buffer, CDataCell* cell) {
    // A missing cell, or a parent that is not a branch, gives null and ends the step without a
    // change.
    auto* point = cell ? dynamic_cast<CBranch*>(cell->GetParent()) : nullptr;
    if (!point || point->GetType() != BRANCH_POINT_2D)
        return;
    ChannelSensorRec block[kChannelSensorCount];
    ResetChannelSensors6(block);
    // Both sensor ids must still be 0; one chosen sensor is enough to leave the point alone. The
    // ids written below are -1, so sensors taken from an orbit also count as chosen afterwards.
    if (!point->GetChannelSensors(block, false) || block[1].SensorId != 0 || block[2].SensorId != 0)
        return;
    const k220::MeasDefinition& definition = setup.body.measurement.params;
    uint8_t channels[2] = {};
    // Both input channels must be known before anything is filled in, so a point never gets just
    // one of the two sensors.
    if (!k220::GetSetupInputChannel(definition, channels[0]) ||
        !k220::GetSetupSecondInputChannel(definition, channels[1]))
        return;
    for (size_t c = 0; c < 2; ++c) {
        const k220::ChannelSetup& record = ChannelRecord(buffer, c);
        // The point's two sensors stand at 1 and 2 of the block, the buffer's records at 0 and 1:
        // record 0 fills `block[1]` and record 1 fills `block[2]`.
        ChannelSensorRec& sensor = block[1 + c];
        sensor.Channel = channels[c];
        sensor.SensorId = -1;
        sensor.Angle = double(record.range);
        sensor.Sensor.Unit = record.unit;
        sensor.Sensor.K = double(record.sensitivity);
        sensor.Sensor.Q = DBL_MAX;
    }
    // The block is written back once, after both sensors are complete; the other entries go back
    // as they were read.
    point->SetChannelSensors(block, false);
}

// The header of a new recording: no id yet, no text.
RecordingRec NewRecording(const SQL_TIMESTAMP_STRUCT& time, int32_t instrumentType) {
    RecordingRec record;
    record.Id = 0;
    record.Time = time;
    record.Instrument = instrumentType;
    return record;
}

// The new cell joins the loaded tree under the parent, then the tree window shows it.
void AttachNewCell(ITreeWindowSink* tree, I_DB_TreeItem* parent, CDataCell* cell) {
    if (I_Db* db = parent->GetDb()) {
        // The lock covers only the change to the tree's children. It is released before the tree
        // window is called.
        auto lock = db->LockTree();
        parent->InsertChildSorted(cell);
    } else {
        parent->InsertChildSorted(cell);
    }
    if (parent->GetAuxIntB() == 0)
        tree->ExpandItem(parent);
    // The cell must already be a child of the parent when the window is told about it.
    tree->AddItemAndRedraw(cell);
}

void ErrorBox(const QString& text) {
    InstrumentMessageBox(text, g_strCommon.Error, instrui::kOk | instrui::kIconError);
}

} // namespace

// The per-kind transfers.
#define ORVEX_ZEMO_TRANSFER(Name, Id)                                                                          \
    int CZemo4ProInstrument::Name(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,       \
                                  I_InfoWnd* progress, double from, double to) {                                \
        return RunTransfer(Id, this, item, cell, messages, progress, from, to);                                \
    }
// Each line expands to a complete member definition that only passes its id on. `TransferOrbit` is
// written out below because it also needs a step after the copy.
ORVEX_ZEMO_TRANSFER(TransferStatic, T_STATIC)
ORVEX_ZEMO_TRANSFER(TransferSpeed, T_SPEED)
ORVEX_ZEMO_TRANSFER(TransferTemp, T_TEMP)
ORVEX_ZEMO_TRANSFER(TransferCenterLine, T_CENTERLINE)
ORVEX_ZEMO_TRANSFER(TransferSpec, T_SPEC)
ORVEX_ZEMO_TRANSFER(TransferCepstrum, T_CEPSTRUM)
ORVEX_ZEMO_TRANSFER(TransferDensity, T_DENSITY)
ORVEX_ZEMO_TRANSFER(TransferFilteredOrbit, T_FILTERED_ORBIT)
ORVEX_ZEMO_TRANSFER(TransferThermo, T_THERMO)
ORVEX_ZEMO_TRANSFER(TransferImage, T_IMAGE)
ORVEX_ZEMO_TRANSFER(TransferOctave, T_OCTAVE)
ORVEX_ZEMO_TRANSFER(TransferOrderAnalysis, T_ORDER_ANALYSIS)
ORVEX_ZEMO_TRANSFER(TransferUltrasound, T_ULTRASOUND)
ORVEX_ZEMO_TRANSFER(TransferAps, T_APS)
ORVEX_ZEMO_TRANSFER(TransferDelvan, T_DELVAN)
ORVEX_ZEMO_TRANSFER(TransferFreqResponse, T_FRESP)
ORVEX_ZEMO_TRANSFER(TransferPhaseShift, T_PHASE_SHIFT)
ORVEX_ZEMO_TRANSFER(TransferSmaxComplex, T_SMAX_COMPLEX)
ORVEX_ZEMO_TRANSFER(TransferTime, T_TIME)
#undef ORVEX_ZEMO_TRANSFER

int CZemo4ProInstrument::TransferOrbit(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                                       I_InfoWnd* progress, double from, double to) {
    return RunTransfer(T_ORBIT, this, item, cell, messages, progress, from, to, &TakeOrbitChannelSensors);
}

// True only if the folder exists. `path` may be filled even when the result is false, so callers
// must go by the result.
bool CZemo4RouteItem::GetRecordsFolder(QString& path) const {
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    path = k220::RecordsFolderPath(folder, static_cast<int32_t>(GetDataFileNumber()));
    return PathExists(path);
}

// Gives 1 when there is nothing to do or every new recording was stored. It gives 0 when the
// folder, the database or the list of stored recordings cannot be had, or when any store failed.
int CZemo4ProInstrument::TransferRecords(CZemo4RouteItem* item, CDataCell* cell, TransferMessageList& messages,
                                         I_InfoWnd* progress, double from, double to) {
    if (!item || !item->HasMeasuredData())
        return 1;
    // The kind is tested first, because the measurement part of the body is read only for a setup
    // of that kind.
    const bool recording = item->Setup().body.kind == k220::Measurement &&
                           item->Setup().body.measurement.params.DataType() == kDataTypeRecording;
    if (!recording && !dynamic_cast<CZemo4RecordItem*>(item))
        return 1;
    QString folder;
    if (!item->GetRecordsFolder(folder))
        return 0;
    std::vector<QString> names;
    if (!ListSubfolders(folder, names))
        return 0;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db)
        return 0;
    std::vector<RecordingRec> stored;
    if (!db->GetRecordList(cell, stored))
        return 0;
    const size_t count = names.size();
    // An item with no recording folders gets a step of 0 and leaves with 1, as the loop does not
    // run.
    const double step = count > 0 ? (to - from) / double(count) : 0.0;
    int result = 1;
    for (size_t i = 0; i < count; ++i) {
        const double at = from + double(i) * step;
        if (progress)
            progress->SetInfoValue(at);
        int n[7];
        char sep[6];
        const QByteArray name = names[i].toLatin1();
        // The name must hold seven numbers with any single character between them, which makes 13
        // conversions. "1-2-3-4-5-6-7" passes; "1-2-3-4-5-6" gives only 11 and the folder is
        // skipped. Text after the seventh number does not matter.
        if (std::sscanf(name.constData(), "%d%c%d%c%d%c%d%c%d%c%d%c%d", &n[0], &sep[0], &n[1], &sep[1], &n[2],
                        &sep[2], &n[3], &sep[3], &n[4], &sep[4], &n[5], &sep[5], &n[6]) < 13)
            continue;
        SYSTEMTIME st{};
        st.wYear = uint16_t(n[0]);
        st.wMonth = uint16_t(n[1]);
        st.wDay = uint16_t(n[2]);
        st.wHour = uint16_t(n[3]);
        st.wMinute = uint16_t(n[4]);
        st.wSecond = uint16_t(n[5]);
        st.wMilliseconds = uint16_t(n[6]);
        const SQL_TIMESTAMP_STRUCT time = SystemTimeToSqlTimestamp(st);
        // A recording is recognised by its time alone. Reading the same route again therefore
        // skips what the cell already holds.
        bool known = false;
        for (const RecordingRec& r : stored)
            known = known || CompareSqlTimestamps(r.Time, time) == 0;
        if (known)
            continue;
        // The time comes from the folder's name, not from the clock, since the next read compares
        // against it.
        RecordingRec record = NewRecording(time, GetInstrumentType());
        // A failed store leaves no row, so the next read tries the recording again; the others
        // are still stored.
        if (!db->StoreRecordFolder(cell, record, folder + u'/' + names[i] + u'/', progress, at, at + step)) {
            AppendCopyFailure(messages,
                              QStringLiteral("Copy Records : store record failed (%1)").arg(names[i]), cell);
            result = 0;
        }
    }
    return result;
}

bool CZemo4ProInstrument::StoreRecorderProject(CInstrumentProject* project, CDataCell* cell, I_InfoWnd* progress,
                                               double from, double to) {
    // The cast also turns away a null project and projects of another type.
    auto* zemo = dynamic_cast<IZemo4Project*>(project);
    if (!zemo || !IsAttached() || !cell || !cell->GetDb())
        return false;
    QString folder;
    if (!zemo->GetProjectFolder(folder))
        return false;
    // The recording gets the moment of storing as its time, and nothing here compares it with
    // recordings the cell already has.
    RecordingRec record = NewRecording(GetLocalSqlTimestamp(), GetInstrumentType());
    return cell->GetDb()->StoreRecordFolder(cell, record, folder, progress, from, to);
}

int CZemo4InstrumentRecord::TransferToCell(ITreeWindowSink* tree, CDataCell* cell, I_InfoWnd* progress, double from,
                                           double to) {
    if (!cell || !tree || !m_zemo)
        return 0;
    return m_zemo->StoreRecorderProject(this, cell, progress, from, to) ? 1 : 0;
}

// The result is 0 until the recording is stored. After that it is 1, even if the header or the
// parameter block cannot be read; the cell then keeps the parameters it was created with.
int CZemo4InstrumentRecord::CreateRecordCell(ITreeWindowSink* tree, I_DB_TreeItem* parent, I_InfoWnd* progress,
                                             double from, double to) {
    if (!parent || !tree || !m_zemo)
        return 0;
    auto* cell = new CDataCellRecord(parent->GetDb(), parent);
    cell->SetName(GetName());
    // A cell the database refused is not shown: the file would lack it.
    if (!cell->InsertIntoDb()) {
        delete cell;
        return 0;
    }
    AttachNewCell(tree, parent, cell);
    const bool stored = m_zemo->StoreRecorderProject(this, cell, progress, from, to);
    if (!stored)
        return 0;
    std::vector<RecordingRec> records;
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    // The new cell must hold exactly one recording, the one just stored; with any other number it
    // would be unclear whose header describes the cell.
    if (!parent->GetDb()->GetRecordList(cell, records) || records.size() != 1 ||
        !parent->GetDb()->ReadRecordHeader(records[0].Id, header))
        return 1;
    MeasParamBlock block{};
    if (!cell->GetMeasParamBlock(block))
        return 1;
    RecordParams params;
    // Only the record parameters are copied out, changed and copied back at the same offset, so
    // the rest of the block keeps its values. Copying the bytes also avoids any demand on the
    // block's alignment.
    std::memcpy(&params, block.data() + kRecordParamsOffset, sizeof params);
    const k220::RecordAcquisition& acquisition = header.acquisition;
    for (int k = 0; k < k220::RecordGroupChannels; ++k) {
        // Each channel has two neighbouring switches, dynamic first and DC second: channel 0 uses
        // 0 and 1, channel 1 uses 2 and 3.
        params.channelSwitches[2 * k] = acquisition.dynamicEnabled[k];
        params.channelSwitches[2 * k + 1] = acquisition.dcEnabled[k];
    }
    params.recordFs = static_cast<int32_t>(acquisition.sampleRate);
    const float duration = RecorderLengthMinutes(header) * 60.0f;
    // The header's length is in minutes, the cell's in seconds. 0.5 minutes becomes 30, while 0.1
    // minutes would be 6, which is under 10 and is replaced by 20.
    params.duration = duration < 10.0f ? 20.0f : duration;
    std::memcpy(block.data() + kRecordParamsOffset, &params, sizeof params);
    cell->SetMeasParamBlock(block);
    cell->InsertIntoDb();
    return 1;
}

float RecorderLengthMinutes(const k220::RecordHeader& header) {
    // The integer field carries the bit pattern of a float, so it must be reinterpreted and not
    // converted. One minute is stored as 0x3F800000, which a numeric cast would turn into
    // 1065353216.
    return std::bit_cast<float>(header.acquisition.acquisitionValue);
}

void SetRecorderLengthMinutes(k220::RecordHeader& header, float minutes) {
    // The exact inverse of `RecorderLengthMinutes`; the two must change together.
    header.acquisition.acquisitionValue = std::bit_cast<uint32_t>(minutes);
}

bool CZemo4InstrumentBalancing::CreateBalancingCell(ITreeWindowSink* tree, I_DB_TreeItem* parent) {
    if (!parent || !tree || !m_zemo)
        return false;
    auto* cell = new CDataCellBalancing(parent->GetDb(), parent);
    cell->SetName(GetName());
    if (!cell->InsertIntoDb()) {
        delete cell;
        return false;
    }
    AttachNewCell(tree, parent, cell);
    QString path;
    // For a balancing project this path is that of the file itself, so it is split into folder and
    // file name below.
    if (!GetProjectFolder(path))
        return false;
    QString folder;
    QString fileName;
    GetPathFolder(path, folder);
    GetPathFileName(path, fileName);
    {
        k220::ProjectBalancer balancer;
        // Loading is only a test that the file can be opened as a balancing project. The balancer
        // is gone at the end of the block, and the cell receives the raw bytes read afterwards.
        const int32_t code = balancer.Load(folder, fileName);
        if (code != 0) {
            ErrorBox(FormatString(QStringLiteral("Eror opening file %s (%d)"), path, code));
            return false;
        }
    }
    // The project's time is its file's.
    FILETIME written{};
    FILETIME local{};
    SYSTEMTIME time{};
    // The file system gives the time in UTC, and it is converted to local time before it is split
    // into fields. If either of the first two calls fails, `time` stays zeroed.
    if (GetFileLastWriteTime(path, written) && platform::FileTimeToLocalFileTime(written, local))
        platform::FileTimeToSystemTime(local, time);
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    QString error;
    if (!ReadWholeFile(path, bytes, size, error, kBalancingFileLimit)) {
        ErrorBox(FormatString(QStringLiteral("Eror reading file %s (%s)"), path, error));
        return false;
    }
    // The bytes are released with `free` on every way out from here, and they stay valid
    // throughout the save.
    const std::unique_ptr<uint8_t, decltype(&std::free)> owned(bytes, &std::free);
    // The size fits a signed 32-bit number, because the read limit of 100000000 lies far below
    // 2147483647.
    if (!cell->SaveBalancingFile(time, fileName, m_zemo->GetInstrumentType(), 1, bytes,
                                 static_cast<int32_t>(size))) {
        ErrorBox(FormatString(QStringLiteral("Eror saving balancing file %s"), path));
        return false;
    }
    return true;
}
