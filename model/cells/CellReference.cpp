/*
 * Loads and saves what the database keeps for a cell besides its measured data: the reference, the
 * notes, the graph view, the severity of the last value and the list of recordings. The reference
 * is one blob with two forms, an array of MeasValue or a compressed XML text of a RefSpec. Both
 * forms go through the same pair of database calls, so the caller must pick the loader that suits
 * the cell. The XML form is inflated, checked for its root element and then parsed. The remaining
 * methods mostly pass their arguments on and return false when there is no database.
 */
#include "core/CompressedBlock.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/RefSpec.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "platform/Utf16Le.h"

#include <cstdlib>
#include <cstring>

namespace {

// The reference blob as the database hands it out (malloc).
struct DbBuffer {
    uint8_t* data = nullptr;
    int size = 0;
    // Frees the blob on every early return of the loaders; free accepts null, so a read that gave
    // nothing needs no check. The struct must not be copied, or both copies would free the same
    // block.
    ~DbBuffer() { std::free(data); }
};

// The text of a compressed block made by XML_Node::ToCompressedBlock; false when the block
// does not inflate.
bool InflateXmlText(const uint8_t* block, uint64_t blockSize, QString& text) {
    uint32_t stored = 0;
    // The size comes from the block itself, so it is limited to 1 GiB before memory is reserved
    // for it.
    if (!GetBlockUncompressedSize(block, blockSize, stored) || stored > (1u << 30))
        return false;
    std::vector<uint8_t> data(size_t(stored) + 2, 0);
    uint32_t produced = stored;
    if (!UncompressBlock(block, blockSize, data.data(), produced) || produced > stored)
        return false;
    const auto* units = reinterpret_cast<const char16_t*>(data.data());
    size_t n = 0;
    // Stops at the first zero unit or at the end of the data: 10 bytes give at most 5 units, and
    // with a zero in the fourth only 3 units, or 6 bytes, are converted. The division drops an odd
    // last byte.
    while (n < produced / 2 && units[n] != 0)
        ++n;
    text = platform::FromUtf16Le(reinterpret_cast<const char*>(data.data()), qsizetype(n * 2));
    return true;
}

} // namespace

// Both a failure and a missing reference return false; only none tells them apart, and it becomes
// true just for an empty blob.
bool CDataCell::LoadRefValues(std::vector<MeasValue>& values, bool* none) {
    values.clear();
    if (none)
        *none = false;
    I_Db* db = GetDb();
    if (!db || m_Id < 1)
        return false;
    DbBuffer buf;
    if (!db->ReadCellReference(this, buf.data, buf.size))
        return false;
    if (!buf.data || buf.size <= 0) {
        if (none)
            *none = true;
        return false;
    }
    // A remainder means that the blob is no array of MeasValue, for example when it holds the XML
    // form.
    if (buf.size % int(sizeof(MeasValue)) != 0)
        return false;
    values.resize(size_t(buf.size) / sizeof(MeasValue));
    // The bytes in memory are the stored format, so a change to the layout of MeasValue makes
    // existing references unreadable or wrong.
    std::memcpy(values.data(), buf.data, size_t(buf.size));
    return true;
}

bool CDataCell::SaveRefValues(const std::vector<MeasValue>& values) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    return db->WriteCellReference(this, reinterpret_cast<const uint8_t*>(values.data()),
                                  int(values.size() * sizeof(MeasValue)));
}

// The output is emptied first and filled only at the end, so false always comes with a null
// pointer. As in LoadRefValues, none marks the case of an empty blob.
bool CDataCell::LoadRefSpec(std::unique_ptr<RefSpec>& out, bool* none) {
    out.reset();
    if (none)
        *none = false;
    I_Db* db = GetDb();
    if (!db || m_Id <= 0)
        return false;
    DbBuffer buf;
    if (!db->ReadCellReference(this, buf.data, buf.size))
        return false;
    if (!buf.data || buf.size <= 0) {
        if (none)
            *none = true;
        return false;
    }
    // A blob that is no readable reference gives no node, so that a copy never writes a
    // default reference over a real one.
    QString text;
    if (!InflateXmlText(buf.data, uint64_t(buf.size), text))
        return false;
    std::vector<XmlElement> pairs;
    QStringView rest;
    if (!XmlSplitElements(text, pairs, rest) || pairs.empty() || pairs.front().name != u"RefSpec")
        return false;
    auto spec = std::make_unique<RefSpec>();
    try {
        spec->FromText(text);
    } catch (const XmlException&) {
        // A damaged item keeps what was read before it; the rest keep their defaults.
    }
    out = std::move(spec);
    return true;
}

bool CDataCell::SaveRefXml(const XML_Node& node) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    uint8_t* block = nullptr;
    uint32_t size = 0;
    // A node that gives no block counts as a failure, so that the reference in the database is not
    // overwritten with nothing.
    if (!node.ToCompressedBlock(block, size) || !block)
        return false;
    const bool ok = db->WriteCellReference(this, block, int(size));
    // The block belongs to this method and is released whether or not the write worked.
    std::free(block);
    return ok;
}

bool CDataCell::SaveGraphView() {
    I_Db* db = GetDb();
    return db && db->WriteCellGraphView(this);
}

bool CDataCell::WriteLastValueSeverity(int32_t severityId) {
    I_Db* db = GetDb();
    return db && db->WriteCellLastValueSeverity(this, severityId);
}

bool CDataCell::ReadNotes(std::vector<TreeNoteRec>& notes) {
    I_Db* db = GetDb();
    return db && db->ReadCellNotes(this, notes);
}

bool CDataCell::SaveNote(int32_t noteId, const SYSTEMTIME& time, const QString& text) {
    I_Db* db = GetDb();
    return db && db->SaveCellNote(this, noteId, SystemTimeToSqlTimestamp(time), text);
}

// Recordings are looked up by their record id alone; unlike GetSignalRecordList, the cell is not
// passed on, so nothing here checks that the record belongs to it.
bool CDataCell::ReadSignalRecordHeader(int32_t recordId, k220::RecordHeader& header) {
    I_Db* db = GetDb();
    return db && db->ReadRecordHeader(recordId, header);
}

bool CDataCell::ReadSignalRecordPreview(int32_t recordId, RecordPreview& preview) {
    I_Db* db = GetDb();
    return db && db->ReadRecordPreview(recordId, preview);
}

bool CDataCell::GetSignalRecordList(std::vector<RecordingRec>& list) {
    I_Db* db = GetDb();
    return db && db->GetRecordList(this, list);
}
