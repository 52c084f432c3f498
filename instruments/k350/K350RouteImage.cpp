// The route memory image: pages of 16 records of 32 bytes, record 0 of each page its header
// with the type bytes of the others and the signature.
#include "instruments/k350/K350Route.h"

#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrK350Text.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Values.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <cstring>
#include <map>
#include <set>

namespace {

constexpr char kSignature[] = "QUELMMEM";
// Sixteen records of 32 bytes; the three constants have to agree.
constexpr size_t kPage = 512;
constexpr size_t kRecord = 32;
constexpr int kRecordsPerPage = 16;

// A machine and a point each take two records, the second with the first's type plus 0x40 and
// placed after it. The page type serves only the building: a page header does not list itself
// among its type bytes.
enum RecordType : uint8_t {
    REC_PAGE = 0x10,
    REC_ROUTE = 0x78,
    REC_MACHINE = 0x88,
    REC_MACHINE_NAME = 0xC8,
    REC_POINT = 0x89,
    REC_MASK = 0xC9,
};

// Letters outside the collector's range become a plain one, anything unlisted an underscore.
// U+00C8 gives C and U+00D8 gives R, which agrees with the letters at those positions in
// Windows-1250, not with the look of the Unicode characters.
QChar FoldedLetter(char16_t c) {
    switch (c) {
    case 0x00C1: return u'A';
    case 0x00E1: return u'a';
    case 0x00C8: return u'C';
    case 0x00E8: return u'c';
    case 0x00C9: case 0x00CC: return u'E';
    case 0x00E9: case 0x00EC: return u'e';
    case 0x00CD: return u'I';
    case 0x00ED: return u'i';
    case 0x00D8: return u'R';
    case 0x00F8: return u'r';
    case 0x00D9: case 0x00DA: return u'U';
    case 0x00F9: case 0x00FA: return u'u';
    case 0x00DD: return u'Y';
    case 0x00FD: return u'y';
    case 0x0160: return u'S';
    case 0x0161: return u's';
    case 0x017D: return u'Z';
    case 0x017E: return u'z';
    default: return u'_';
    }
}

// Bytes up to the first zero, at most max of them, one character each.
QString ReadText(const uint8_t* bytes, size_t max) {
    QString text;
    for (size_t i = 0; i < max && bytes[i]; ++i)
        text += QChar(char16_t(bytes[i]));
    return text;
}

// Data bytes a measurement code takes in the estimate; a code above 7 adds nothing.
uint32_t MeasMemory(uint8_t code) {
    static constexpr uint32_t kBytes[8] = {160, 160, 4224, 4288, 4224, 96, 48, 32};
    return code < 8 ? kBytes[code] : 0;
}

} // namespace

// Folds first and cuts afterwards, because a slash grows to three characters: "A/B" becomes "A /
// B". The width has to be at least 1.
std::vector<uint8_t> K350FoldText(const QString& text, int width) {
    QString folded;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'/')
            folded += QStringLiteral(" / ");
        else if ((c >= 0x20 && c <= 0x2E) || (c >= 0x30 && c <= 0x80))
            folded += ch;
        else
            folded += FoldedLetter(c);
    }
    // Leaves the last byte of the field zero even for a text that was cut.
    folded.truncate(width - 1);
    std::vector<uint8_t> field(static_cast<size_t>(width), 0);
    for (qsizetype i = 0; i < folded.size(); ++i)
        field[static_cast<size_t>(i)] = static_cast<uint8_t>(folded[i].unicode() & 0xFF);
    return field;
}

QString K350TextRoundTrip(const QString& text, int width) {
    const std::vector<uint8_t> field = K350FoldText(text, width);
    return ReadText(field.data(), field.size());
}

// Works in two passes. The first only lists the records with a header at the start of each page,
// so that a list index is also the record's place in the image. The second writes them; it needs
// the complete list, because headers name the types behind them and links point forward.
void CK350Route::BuildImage(std::vector<uint8_t>& image, uint32_t& dataEstimate) {
    struct Entry {
        uint8_t type;
        CK350Machine* machine = nullptr;
        CK350MeasPoint* point = nullptr;
    };
    std::vector<Entry> records;
    auto add = [&](Entry e) {
        // A header is due whenever the list has filled whole pages, also between the two records
        // of a machine or a point.
        if (records.size() % kRecordsPerPage == 0)
            records.push_back({REC_PAGE});
        records.push_back(e);
    };
    add({REC_ROUTE});
    for (const auto& machine : machines) {
        add({REC_MACHINE, machine.get()});
        add({REC_MACHINE_NAME, machine.get()});
        for (const auto& point : machine->points) {
            add({REC_POINT, machine.get(), point.get()});
            add({REC_MASK, machine.get(), point.get()});
        }
    }
    const size_t count = records.size();
    // The list always holds a header and the route record, so the subtraction cannot wrap. 16
    // records give one page, 18 give two; unused records stay zero.
    const size_t pages = (count - 1) / kRecordsPerPage + 1;
    image.assign(pages * kPage, 0);
    uint32_t estimate = 0;
    // Record number of the next record of a type from a position, before a stop type.
    auto nextOf = [&](size_t from, uint8_t type, int stopType) -> int {
        for (size_t j = from + 1; j < count; ++j) {
            if (records[j].type == type)
                return static_cast<int>(j);
            if (stopType >= 0 && records[j].type == stopType)
                return -1;
        }
        return -1;
    };
    // Record numbers, with -1 for none yet.
    int lastMachine = -1, lastPoint = -1, currentMachine = -1;
    std::vector<uint8_t> machineName;
    uint32_t page = 0;
    for (size_t r = 0; r < count; ++r) {
        uint8_t* rec = image.data() + r * kRecord;
        const Entry& e = records[r];
        const int here = static_cast<int>(r);
        switch (e.type) {
        case REC_PAGE: {
            const size_t n = std::min<size_t>(kRecordsPerPage, count - r);
            k350::WriteI32(rec, static_cast<int32_t>(page++));
            // Counts the header too; only the last page can hold fewer than 16.
            rec[6] = static_cast<uint8_t>(n);
            // The types of records 1 to 15 fill bytes 7 to 21, clear of the signature at 24.
            for (size_t i = 1; i < n; ++i)
                rec[7 + i - 1] = records[r + i].type;
            std::memcpy(rec + 24, kSignature, 8);
            break;
        }
        case REC_ROUTE: {
            rec[0] = 0x01;
            // The name fills the rest of the record: 29 characters and a zero.
            const std::vector<uint8_t> name = K350FoldText(m_name, 30);
            std::memcpy(rec + 2, name.data(), 30);
            break;
        }
        case REC_MACHINE: {
            const int next = nextOf(r, REC_MACHINE, -1);
            // Links are distances in records, page headers included, as 16-bit two's complement; 0
            // means no neighbour. With machines at records 2 and 6 the first stores 4 as its next
            // and the second 0xFFFC, that is -4, as its previous.
            k350::WriteU16(rec + 4, static_cast<uint16_t>(lastMachine >= 0 ? lastMachine - here : 0));
            k350::WriteU16(rec + 6, static_cast<uint16_t>(next >= 0 ? next - here : 0));
            k350::WriteI32(rec + 8, e.machine->dbKey);
            k350::WriteI32(rec + 12, e.machine->dbItemId);
            // The 48 bytes are split, 16 here and 32 in the following name record. The variable
            // lives outside the loop to carry them there, so the two records must stay in this
            // order.
            machineName = K350FoldText(e.machine->name, 48);
            std::memcpy(rec + 16, machineName.data(), 16);
            lastMachine = currentMachine = here;
            // Points are chained only within their machine.
            lastPoint = -1;
            break;
        }
        case REC_MACHINE_NAME:
            std::memcpy(rec, machineName.data() + 16, 32);
            break;
        case REC_POINT: {
            // The search ends at the next machine, so the last point of a machine gets 0.
            const int next = nextOf(r, REC_POINT, REC_MACHINE);
            rec[0] = 0x01;
            // The way back to the owning machine: from record 4 to record 2 it is -2, stored as
            // 0xFFFE.
            k350::WriteU16(rec + 2, static_cast<uint16_t>(currentMachine - here));
            k350::WriteU16(rec + 4, static_cast<uint16_t>(lastPoint >= 0 ? lastPoint - here : 0));
            k350::WriteU16(rec + 6, static_cast<uint16_t>(next >= 0 ? next - here : 0));
            k350::WriteI32(rec + 8, e.point->dbItemId);
            const std::vector<uint8_t> name = K350FoldText(e.point->GetName(), 16);
            std::memcpy(rec + 16, name.data(), 16);
            lastPoint = here;
            break;
        }
        case REC_MASK: {
            // A set, so that measurements sharing a code at one point are counted once in the
            // estimate.
            std::set<uint8_t> codes;
            for (const auto& meas : e.point->active) {
                if (meas->dbCellId <= 0)
                    continue;
                // Several measurements may share a byte, so their bits are combined; the remainder
                // keeps the write inside this record.
                rec[meas->GetRouteByte() % kRecord] |= meas->GetRouteBits();
                codes.insert(meas->GetMeasCode());
            }
            for (uint8_t code : codes)
                estimate += MeasMemory(code);
            break;
        }
        default:
            break;
        }
    }
    // Adds 32 bytes for each full 480: an estimate of 4224 holds 8 of them and becomes 4480.
    dataEstimate = estimate + (estimate / 480) * 32;
}

// Walks the pages and hands the records to the route in image order. Links are not followed; the
// order alone tells which point belongs to which machine.
bool ReadRouteImage(CK350Route& route, const uint8_t* image, size_t size) {
    if (!image)
        return false;
    const uint8_t* pendingMachine = nullptr;
    const uint8_t* pendingPoint = nullptr;
    // Only complete pages are read; a remainder at the end is ignored.
    for (size_t offset = 0; offset + kPage <= size; offset += kPage) {
        const uint8_t* page = image + offset;
        // The first page without the signature ends the image. What the pages before it gave stays
        // in the route, and the result is still true.
        if (std::memcmp(page + 24, kSignature, 8) != 0)
            break;
        // A count above the page's 16 records would read past it.
        const int n = std::min<int>(page[6], kRecordsPerPage);
        for (int i = 1; i < n; ++i) {
            const uint8_t* rec = page + i * kRecord;
            switch (page[7 + i - 1]) {
            case REC_ROUTE:
                if (rec[0] < 2)
                    route.SetRouteName(ReadText(rec + 2, 30));
                break;
            case REC_MACHINE:
                // Remembered until the name record comes, which may be on the next page behind a
                // header. The pointer leads into the whole image, so it outlasts the page.
                pendingMachine = rec;
                break;
            case REC_MACHINE_NAME:
                if (pendingMachine)
                    route.AddMachineFromImage(pendingMachine, rec);
                break;
            case REC_POINT:
                pendingPoint = rec;
                break;
            case REC_MASK:
                // The mask record only completes the point; its bits are not read, since the
                // measurements are found from the tree's cells.
                if (pendingPoint)
                    route.AddPointFromImage(pendingPoint);
                break;
            default:
                break;
            }
        }
    }
    return true;
}

I_Db* CK350Route::OpenDbOfKey(int32_t key) {
    CDbList* list = GetProgramDbList();
    I_Db* db = list ? list->FindByNameHash(static_cast<uint32_t>(key)) : nullptr;
    if (!db)
        return nullptr;
    if (db->IsReady())
        return db;
    // An open that failed (a server out of reach, a file held elsewhere) has waited its bound:
    // the other machines and points of that database do not wait it again.
    if (m_keysNotOpened.count(key) != 0)
        return nullptr;
    if (db->Open(nullptr))
        return db;
    m_keysNotOpened.insert(key);
    return nullptr;
}

// Joins the two name parts and makes the machine current for the points that follow. When its
// database cannot be had, the machine is still added with its name and ids, only without a link.
void CK350Route::AddMachineFromImage(const uint8_t* machineRecord, const uint8_t* continuation) {
    auto machine = std::make_unique<CK350Machine>(m_k350);
    // One byte more than the 48 copied, so the text is zero-ended whatever the image holds.
    uint8_t name[49] = {};
    std::memcpy(name, machineRecord + 16, 16);
    std::memcpy(name + 16, continuation, 32);
    machine->name = ReadText(name, 47);
    machine->dbItemId = k350::ReadI32(machineRecord + 12);
    machine->dbKey = k350::ReadI32(machineRecord + 8);
    if (I_Db* db = OpenDbOfKey(machine->dbKey))
        machine->SetLink(db->FindTreeItem(machine->dbItemId));
    // Numbered from 1 in image order.
    machine->SetSortId(static_cast<int32_t>(machines.size()) + 1);
    // The object stays where it is when the list grows, because the list holds owning pointers.
    m_currentMachine = machine.get();
    machines.push_back(std::move(machine));
}

void CK350Route::AddPointFromImage(const uint8_t* pointRecord) {
    if (!m_currentMachine)
        return;
    const int type = m_k350 ? m_k350->GetInstrumentType() : 0;
    auto* point = new CK350MeasPoint(ReadText(pointRecord + 16, 15), m_currentMachine, type);
    point->dbItemId = k350::ReadI32(pointRecord + 8);
    // The point record carries only the item id; the database key comes from its machine.
    point->dbKey = m_currentMachine->dbKey;
    if (I_Db* db = OpenDbOfKey(point->dbKey)) {
        if (CBranch* branch = db->FindTreeItem(point->dbItemId)) {
            point->SetLink(branch);
            std::vector<CDataCell*> cells;
            branch->CollectCells(cells);
            for (CDataCell* cell : cells) {
                int duplicate = 0;
                // Each cell now under the point in the tree is offered; those that match no type
                // or one already taken are passed over.
                CK350Meas* meas = point->MatchCell(cell, true, &duplicate);
                if (!meas || duplicate)
                    continue;
                meas->dbCellId = cell->GetId();
                meas->dbKey = point->dbKey;
                meas->SetLink(cell);
            }
        }
    }
    // Hands the point over to the machine, also when no database or branch was found for it.
    m_currentMachine->InsertPointSorted(point);
}

// Builds the image only to measure it. An empty route or one too large for the route memory is
// refused, while too much expected data is left to the user.
bool CK350Route::ConfirmSend() {
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    BuildImage(image, estimate);
    const QString& error = g_strCommon.Error;
    // The estimate is 0 when no measurement with a cell has a known code, although the image still
    // holds its header and route record.
    if (image.empty() || estimate == 0) {
        InstrumentMessageBox(g_strK350Text.EmptyRoute, error, instrui::kOk | instrui::kIconError);
        return false;
    }
    // The limit equals 132 pages and is itself refused, so the largest image that passes has 131
    // pages, 67072 bytes.
    if (image.size() >= kK350RouteMemoryBytes) {
        InstrumentMessageBox(FormatString(g_strK350Text.FullRouteMemFmt, static_cast<int32_t>(image.size()),
                                          static_cast<int32_t>(kK350RouteMemoryBytes)),
                             error, instrui::kOk | instrui::kIconError);
        return false;
    }
    if (estimate >= kK350DataMemoryBytes) {
        const int32_t product = static_cast<int32_t>(estimate * 100u);
        // The share of the data memory in percent: an estimate of 4539392 bytes gives 110.
        const QString percent = FormatValueText(product / static_cast<double>(kK350DataMemoryBytes), 4);
        const int answer = InstrumentMessageBox(FormatString(g_strK350Text.FullDataMemFmt, percent),
                                                g_strCommon.Warning, instrui::kYesNo | instrui::kIconWarning);
        return answer != instrui::kIdNo;
    }
    return true;
}
