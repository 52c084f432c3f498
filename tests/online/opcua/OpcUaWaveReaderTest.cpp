/*
 * Tests the readers that turn OPC UA values into time, orbit, order and filtered-orbit records. A
 * server configuration offers sample blocks and order channels below the folder W, and tables of
 * cases tie cells to them through typed lines. The fixture makes the cells, and the readers bound
 * to them decode what one read of the unit brought. The first test follows the records from the
 * decoded blob through the unit's save into the reopened database, the second asks for current
 * records beside the queue, and the third checks which lines a reader needs and how it orders its
 * variables.
 */
#include "online/opcua/UaReaderSuite.h"
#include "support/TestSupport.h"

#include "core/BlobList.h"
#include "core/ParallelFor.h"
#include "database/DbRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "online/opcua/OpcUaWaveReaders.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <span>

namespace {

// A sample block as the server offers it: frequency, count and scale in a 20-byte head, then the
// raw samples (little-endian); bytes beyond the samples are appended as given.
QByteArray WaveReaderBlock(float hz, int16_t count, float scale, const std::vector<int16_t>& samples, int extra = 0) {
    // Frequency sits at byte 0, count at 8 and scale at 12; the bytes between and after them stay
    // zero. The count is written as given and not taken from the samples, so a block can claim 10
    // samples and carry two: 20 + 2 * 2 = 24 bytes.
    QByteArray b(20, '\0');
    std::memcpy(b.data(), &hz, 4);
    std::memcpy(b.data() + 8, &count, 2);
    std::memcpy(b.data() + 12, &scale, 4);
    for (int16_t s : samples)
        b.append(reinterpret_cast<const char*>(&s), 2);
    // One extra byte leaves a tail that is no whole sample: four samples and one byte make 20 + 8
    // + 1 = 29 bytes, and the reader is expected to give four items.
    b.append(extra, '\x11');
    return b;
}
QJsonValue B64(const QByteArray& bytes) {
    // JSON has no type for raw bytes, so a ByteString value travels as base64 text.
    return QString::fromLatin1(bytes.toBase64());
}

// A sawtooth with a period of 200 samples, from -100 * step to 99 * step. With step 3 it runs from
// -300 to 297, which a scale of 10 turns into the -30 and 29.7 expected of the orbit; step -2 and
// scale 5 give 40 down to -39.6.
std::vector<int16_t> Ramp(int n, int step) {
    std::vector<int16_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(int16_t((i % 200 - 100) * step));
    return out;
}

// The variables of one order channel under the folder: OK, OV, A1..A5 and P1..P5.
void OrderChannel(QJsonArray& nodes, const QString& folder, const std::vector<double>& amplitudes,
                  const std::vector<double>& phases, bool ok = true, bool valid = true) {
    // The node id uses dots and the browse path uses the parents: A1 of folder R has the id
    // "ns=2;s=R.A1" and is found as root\W\R\A1.
    const QString id = "ns=2;s=" + folder;
    nodes.append(UaFolderNode(id, folder, "ns=2;s=W", "object"));
    nodes.append(UaVariableNode(id + ".OK", "OK", "Boolean", ok, id));
    nodes.append(UaVariableNode(id + ".OV", "OV", "Boolean", valid, id));
    // Both vectors are indexed without a check and must hold at least five values.
    for (int k = 0; k < 5; ++k) {
        nodes.append(UaVariableNode(id + ".A" + QString::number(k + 1), "A" + QString::number(k + 1), "Float",
                                    amplitudes[size_t(k)], id));
        nodes.append(UaVariableNode(id + ".P" + QString::number(k + 1), "P" + QString::number(k + 1), "Float",
                                    phases[size_t(k)], id));
    }
}

// A variable of the W folder.
QJsonObject WVar(const QString& name, const char* type, const QJsonValue& value,
                 const char* status = nullptr) {
    return UaVariableNode("ns=2;s=W." + name, name, type, value, "ns=2;s=W", status);
}

QJsonObject OpcUaWaveReaderServerConfig() {
    // Status given to TBad and OBad. Their cases end with code 3 while quality counts and decode
    // once IgnoreQuality is set, so they are the ones whose two codes differ.
    const char* uncertain = "0x40920000";
    // The T blocks serve the time reader and the O blocks the orbit reader. Each odd block differs
    // from a good one in one respect: TShort is one byte shorter than the head, T0 and TNeg carry
    // samples that their count denies, O1023 has one sample fewer than O1024, and O1024f has twice
    // its frequency.
    QJsonArray nodes{
        UaFolderNode("ns=2;s=W", "W", {}, "object"),
        WVar("Speed", "Double", 24.5),
        WVar("OK", "Boolean", true),
        WVar("NotOK", "Boolean", false),
        WVar("Text", "String", "ten"),
        WVar("T24", "ByteString", B64(WaveReaderBlock(1000, 10, 2, {4, -6}))),
        WVar("T25600", "ByteString", B64(WaveReaderBlock(25600, 4, 1, {1, 2, 3, 4}, 1))),
        WVar("T0", "ByteString", B64(WaveReaderBlock(1000, 0, 1, {1, 2, 3, 4}))),
        WVar("TNeg", "ByteString", B64(WaveReaderBlock(1000, -3, 1, {1, 2, 3, 4}))),
        WVar("TShort", "ByteString", B64(WaveReaderBlock(1000, 0, 1, {}).left(19))),
        WVar("TDouble", "Double", 3.5),
        WVar("TBad", "ByteString", B64(WaveReaderBlock(500, 3, 4, {8, 12, -4})), uncertain),
        WVar("O1024", "ByteString", B64(WaveReaderBlock(2048, 1024, 10, Ramp(1024, 3)))),
        WVar("O1024b", "ByteString", B64(WaveReaderBlock(2048, 1024, 5, Ramp(1024, -2)))),
        WVar("O1023", "ByteString", B64(WaveReaderBlock(2048, 1023, 10, Ramp(1023, 3)))),
        WVar("O1024f", "ByteString", B64(WaveReaderBlock(4096, 1024, 10, Ramp(1024, 3)))),
        WVar("OBad", "ByteString", B64(WaveReaderBlock(100, 2, 1, {1, -1})), uncertain),
    };
    // The channels vary amplitudes, signs and flags. Rall mixes signs, so its largest amplitude is
    // 4, while Rneg has no positive one and its largest is -0.5. Rnotok and Rinvalid have usable
    // amplitudes, so a failure there comes from the flag.
    OrderChannel(nodes, "R", {2, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
    OrderChannel(nodes, "Rall", {3, 1, -2, 4, 0.5}, {10, 20, 30, 40, 50});
    OrderChannel(nodes, "Rneg", {-3, -1, -2, -4, -0.5}, {1, 1, 1, 1, 1});
    OrderChannel(nodes, "Rzero", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
    OrderChannel(nodes, "Rnotok", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, false);
    OrderChannel(nodes, "Rinvalid", {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, true, false);
    return QJsonObject{{"nodes", nodes}};
}

// One line of a cell before AddCellWithLines turns it into an XmlOpcLine. The type tells the
// reader the role of the variable, the text is its browse path.
struct OpcUaWaveReaderLine {
    int type;
    QString text;
};
// Gives the browse path below the W folder: "R\\OK" becomes root\W\R\OK.
QString P(const QString& name) {
    return "root\\W\\" + name;
}
// The lines of an order channel folder: OK, speed, amplitude and phase pairs from the first type,
// order valid.
std::vector<OpcUaWaveReaderLine> OpcUaWaveReaderOrderLines(const QString& folder, int firstType = 3, int okType = 13, int validType = 17,
                             bool withSpeed = true) {
    // The defaults describe the first channel of a cell: flag 13, speed 2, order-valid 17. A
    // second channel passes its own numbers and leaves the speed out, since both share one.
    std::vector<OpcUaWaveReaderLine> lines{{okType, P(folder + "\\OK")}};
    if (withSpeed)
        lines.push_back({2, P("Speed")});
    for (int k = 0; k < 5; ++k) {
        // Amplitudes and phases alternate. From first type 3 the pairs are 3 and 4 up to 11 and
        // 12, ending just below the flag type 13; from 19 they end at 27 and 28.
        lines.push_back({firstType + 2 * k, P(folder + "\\A" + QString::number(k + 1))});
        lines.push_back({firstType + 2 * k + 1, P(folder + "\\P" + QString::number(k + 1))});
    }
    lines.push_back({validType, P(folder + "\\OV")});
    return lines;
}
// The lines with the speed line pointing elsewhere.
std::vector<OpcUaWaveReaderLine> SpeedAt(std::vector<OpcUaWaveReaderLine> lines, const QString& speed) {
    // Changes the speed line alone, in a list taken by value, so the caller's list keeps its path.
    for (OpcUaWaveReaderLine& l : lines)
        if (l.type == 2)
            l.text = P(speed);
    return lines;
}
std::vector<OpcUaWaveReaderLine> FoLines(const QString& first, const QString& second) {
    std::vector<OpcUaWaveReaderLine> lines = OpcUaWaveReaderOrderLines(first);
    // The second channel uses pair types from 19, flag 14 and order-valid 18, so no type occurs
    // twice in the joined list and the reader can tell the channels apart.
    const std::vector<OpcUaWaveReaderLine> two = OpcUaWaveReaderOrderLines(second, 19, 14, 18, false);
    lines.insert(lines.end(), two.begin(), two.end());
    return lines;
}

// Marks an expected value that ExpectFloat is to skip. It must stay a number that no case really
// expects.
const double kNoCheck = -7777;

// One case of the table: a cell of the kind with its lines; the code without and with
// IgnoreQuality and, for a decoded record, its header and pair.
struct OpcUaWaveReaderCase {
    // Also the name of the cell and the key by which the test finds a case again, so it must be
    // unique in the table.
    const char* name;
    int kind;      // data-cell type of the cell: 9, 12, 13, 27
    int readerFor; // the reader made: 0 the cell's own, else that kind
    std::vector<OpcUaWaveReaderLine> lines;
    // With 0 the cell keeps the order set it was created with. The item checks show the effect: 2
    // numbers the orders 1 to 5, while 1 and 3 number them 0.5, 1, 2, 3, 4.
    int orderSet = 0;
    // In this table 0 is a decoded record, 2 a channel flag that is false or an order speed that
    // is no number, 3 data that gives no record, and 4 a reader on a cell of another kind. The
    // second test adds 1 for a reader that is not bound.
    int codeOff = 0, codeOn = 0;
    int count = 0;
    // Looked at for code 0 alone, so the failing cases end after their codes and leave these at
    // zero. The step is 1000 / frequency: 25600 Hz gives 0.0390625.
    double step = 0, min1 = 0, max1 = 0, min2 = 0, max2 = 0, x = 0, y = 0, speed = 0, redVal = 0;
};

std::vector<OpcUaWaveReaderCase> Cases() {
    // A block without samples decodes to a record whose minimum is still FLT_MAX and whose maximum
    // is still -FLT_MAX. DBL_MAX stands for a cell that has no speed line.
    const double hi = FLT_MAX, lo = -FLT_MAX, none = DBL_MAX;
    const double r2 = 1.4142135381698608; // 2 / the float nearest to the root of 2
    // The first case traced: samples 4 and -6 divided by scale 2 give 2 and -3, the maximum and
    // minimum; 1000 Hz gives step 1; the pair's x is the root of the mean square, (4 + 9) / 2 =
    // 6.5. The time cases expect 0 as RedVal, the other kinds -1.
    return {
        {"24 bytes, count 10: two samples",
         9,
         0,
         {{13, P("OK")}, {1, P("T24")}, {2, P("Speed")}},
         0,
         0,
         0,
         2,
         1.0,
         -3,
         2,
         0,
         0,
         std::sqrt(6.5),
         0,
         24.5,
         0},
        {"25600 Hz",
         9,
         0,
         {{13, P("OK")}, {1, P("T25600")}},
         0,
         0,
         0,
         4,
         0.0390625,
         1,
         4,
         0,
         0,
         std::sqrt(7.5),
         0,
         none,
         0},
        {"count 0", 9, 0, {{13, P("OK")}, {1, P("T0")}}, 0, 0, 0, 0, 1.0, hi, lo, 0, 0, 0, 0, none, 0},
        {"negative count",
         9,
         0,
         {{13, P("OK")}, {1, P("TNeg")}},
         0,
         0,
         0,
         0,
         1.0,
         hi,
         lo,
         0,
         0,
         0,
         0,
         none,
         0},
        {"block of 19 bytes", 9, 0, {{13, P("OK")}, {1, P("TShort")}}, 0, 3, 3},
        {"a Double is no block", 9, 0, {{13, P("OK")}, {1, P("TDouble")}}, 0, 3, 3},
        {"uncertain block",
         9,
         0,
         {{13, P("OK")}, {1, P("TBad")}},
         0,
         3,
         0,
         3,
         2.0,
         -1,
         3,
         0,
         0,
         std::sqrt((4.0 + 9 + 1) / 3),
         0,
         none,
         0},
        {"orbit 1024 and 1023",
         12,
         0,
         {{13, P("OK")}, {14, P("OK")}, {15, P("O1024")}, {16, P("O1023")}},
         0,
         3,
         3},
        {"orbit of two spacings", 12, 0, {{13, P("OK")}, {15, P("O1024")}, {16, P("O1024f")}}, 0, 3, 3},
        {"orbit on the first flag alone",
         12,
         0,
         {{13, P("OK")}, {15, P("O1024")}, {16, P("O1024b")}, {2, P("Speed")}},
         0,
         0,
         0,
         1024,
         1000.0 / 2048,
         -30,
         29.7,
         -39.6,
         40,
         kNoCheck,
         kNoCheck,
         24.5,
         -1},
        {"orbit second flag false",
         12,
         0,
         {{13, P("OK")}, {14, P("NotOK")}, {15, P("O1024")}, {16, P("O1024b")}},
         0,
         2,
         2},
        {"orbit first flag false", 12, 0, {{13, P("NotOK")}, {15, P("O1024")}, {16, P("O1024b")}}, 0, 2, 2},
        {"orbit uncertain blocks",
         12,
         0,
         {{13, P("OK")}, {15, P("OBad")}, {16, P("OBad")}},
         0,
         3,
         0,
         2,
         10.0,
         -1,
         1,
         -1,
         1,
         1,
         1,
         none,
         -1},
        {"orders, range 2: 1 to 5", 13, 0, OpcUaWaveReaderOrderLines("R"), 2, 0, 0, 5, 0, 0, r2, 0, 0, r2, 0, 24.5, -1},
        {"orders, range 3: from the half", 13, 0, OpcUaWaveReaderOrderLines("Rall"), 3, 0, 0, 5, 0, 0,
         4 / 1.4142135381698608, 0, 0, kNoCheck, 0, 24.5, -1},
        {"orders all negative keep the largest", 13, 0, OpcUaWaveReaderOrderLines("Rneg"), 2, 0, 0, 5, 0, 0,
         -0.5 / 1.4142135381698608, 0, 0, kNoCheck, 0, 24.5, -1},
        {"orders all zero", 13, 0, OpcUaWaveReaderOrderLines("Rzero"), 2, 3, 3},
        {"orders channel not OK", 13, 0, OpcUaWaveReaderOrderLines("Rnotok"), 2, 2, 2},
        {"order reader on a time cell", 9, 13, OpcUaWaveReaderOrderLines("R"), 0, 4, 4},
        {"filtered orbit", 27, 0, FoLines("Rall", "R"), 1, 0, 0, 5, 0, 0, 4 / 1.4142135381698608, 0, r2, r2,
         0, 24.5, -1},
        {"filtered orbit, second channel zero", 27, 0, FoLines("Rall", "Rzero"), 0, 3, 3},
        {"filtered orbit, order not valid", 27, 0, FoLines("Rall", "Rinvalid"), 0, 3, 3},
        {"filtered orbit, channel not OK", 27, 0, FoLines("Rnotok", "Rall"), 0, 2, 2},
        {"filtered-orbit reader on an order cell", 13, 27, FoLines("Rall", "R"), 0, 4, 4},
        // The time reader reads its channel flag but does not look at it.
        {"time, its channel flag not looked at",
         9,
         0,
         {{13, P("NotOK")}, {1, P("T24")}},
         0,
         0,
         0,
         2,
         1.0,
         -3,
         2,
         0,
         0,
         std::sqrt(6.5),
         0,
         none,
         0},
        // The order reader needs the order-valid variable's value, not its truth.
        {"orders, the order-valid flag not looked at", 13, 0, OpcUaWaveReaderOrderLines("Rinvalid"), 2, 0, 0, 5, 0, 0,
         1 / 1.4142135381698608, 0, 0, std::sqrt(5.0) / 1.4142135381698608, 0, 24.5, -1},
        // A speed that is no number: 2 for the order reader, 3 for the filtered orbit.
        {"orders, speed not a number", 13, 0, SpeedAt(OpcUaWaveReaderOrderLines("Rall"), "Text"), 2, 2, 2},
        {"filtered orbit, speed not a number", 27, 0, SpeedAt(FoLines("Rall", "R"), "Text"), 0, 3, 3},
    };
}

// The cell's own reader from the readers' table, or a reader of another kind on it.
COPCUA_DC_Record* NewReader(int readerFor, COPCUA_Unit* unit, CDataCell* cell) {
    // A reader forced onto a cell of another kind is how the table reaches code 4, for example the
    // order reader on a time cell. With 0 the cell's type picks the reader.
    if (readerFor == 13)
        return new COPCUA_DC_Order(unit, cell);
    if (readerFor == 27)
        return new COPCUA_DC_FO(unit, cell);
    return MakeWaveOpcUaReader(unit, cell);
}

// The numbers of one row the sqlite3 tool prints.
std::vector<double> Numbers(const QString& row) {
    // Text that is no number becomes 0, and empty output still gives one entry, so callers must
    // check the count before using the values.
    std::vector<double> out;
    for (const QString& part : row.trimmed().split('|'))
        out.push_back(part.toDouble());
    return out;
}

// The file keeps a float column's bits in the low half of the double it stores.
double FloatColumn(double stored) {
    // The bits are copied, not converted: a float 1.0 has the bits 0x3F800000 and shows up in the
    // column as a double of about 5.26e-315. A plain cast of that would give 0.
    uint64_t bits;
    std::memcpy(&bits, &stored, 8);
    const uint32_t low = uint32_t(bits);
    float f;
    std::memcpy(&f, &low, 4);
    return f;
}

// The configuration function is a template argument, so the suite's server offers the W folder to
// all tests below. The helpers work on the suite's database, point and unit, which Connect must
// have prepared.
class OpcUaWaveReaders : public UaReaderSuite<OpcUaWaveReaderServerConfig> {
protected:
    CDataCell* AddCellWithLines(int kind, const QString& name, const std::vector<OpcUaWaveReaderLine>& lines, int orderSet) {
        CDataCell* cell = CreateNewDataCell(kind, m_Db.get(), m_Point);
        cell->SetName(name);
        m_Point->InsertChildSorted(cell);
        // The order set and the lines are in place before AddCell and before the caller makes a
        // reader for the cell, so neither the database nor the reader meets a half-built cell.
        if (orderSet != 0)
            cell->SetOrderSet(orderSet);
        for (const OpcUaWaveReaderLine& l : lines) {
            auto* line = new XmlOpcLine;
            line->Type = l.type;
            line->Line = l.text;
            cell->GetParams()->OpcLines.Add(line);
        }
        EXPECT_TRUE(m_Db->AddCell(cell)) << name.toStdString();
        return cell;
    }
    // One read of every listed variable, then every reader decoded.
    void ReadAndDecode(std::vector<COPCUA_DC_Record*>& readers, std::vector<bool>& made) {
        // One read serves all readers, and variables such as OK and Speed are shared by many
        // cells. GoogleTest allows ASSERT in functions returning void only, hence the result goes
        // out through made, with one entry per reader in the same order.
        ASSERT_EQ(m_Unit->ReadAll(), ua::status::Good);
        made.clear();
        for (COPCUA_DC_Record* r : readers) {
            r->ClearValuesReady();
            // The answer is not used: the failing cases have to be decoded too, since DecodeLatest
            // sets the code they are checked for.
            r->HasAllValues();
            made.push_back(r->DecodeLatest());
        }
    }
};

// The tolerance is 1e-5 up to a size of 1 and grows with the value beyond it. The limits FLT_MAX
// and DBL_MAX are compared exactly, because a tolerance relative to them would be huge and let
// nearly any number pass.
void ExpectFloat(double actual, double expected, const char* what) {
    if (expected == kNoCheck)
        return;
    if (std::fabs(expected) >= FLT_MAX || std::fabs(expected) == DBL_MAX)
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(actual, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

// Covers the whole way of a record. The parts depend on their order: the decode rounds leave the
// readings of the IgnoreQuality round in the queue cells, and the item checks, the parallel loop
// and the save all work on those.
TEST_F(OpcUaWaveReaders, DecodedRecordsStoredAndReadBack) {
    Connect(true);
    const std::vector<OpcUaWaveReaderCase> cases = Cases();
    std::vector<COPCUA_DC_Record*> readers;
    std::vector<ODQ_Cell*> cells;
    for (const OpcUaWaveReaderCase& c : cases) {
        CDataCell* cell = AddCellWithLines(c.kind, QString::fromUtf8(c.name), c.lines, c.orderSet);
        COPCUA_DC_Record* reader = NewReader(c.readerFor, m_Unit.get(), cell);
        ASSERT_NE(reader, nullptr);
        QString error;
        EXPECT_TRUE(reader->Bind(error)) << c.name << " " << error.toStdString();
        readers.push_back(reader);
        cells.push_back(reader->QueueCell());
    }
    // From here the unit's ReadAll collects the variables through these queue cells, so the cells
    // of all cases are handed over together.
    m_Unit->ReplaceCells(cells);

    std::vector<bool> made;
    // Quality counts in the first round and is ignored in the second. Only the uncertain blocks
    // change, from 3 to 0; the other cases must give the same code twice.
    for (int ignore = 0; ignore < 2; ++ignore) {
        m_Unit->Settings.IgnoreQuality = uint8_t(ignore);
        ReadAndDecode(readers, made);
        for (size_t i = 0; i < cases.size(); ++i) {
            const OpcUaWaveReaderCase& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + (ignore ? " (IgnoreQuality)" : ""));
            COPCUA_DC_Record* reader = readers[i];
            const int code = ignore ? c.codeOn : c.codeOff;
            EXPECT_EQ(reader->GetLastResult(), code);
            EXPECT_EQ(made[i], code == 0);
            const QueuedValue& reading = reader->QueueCell()->GetCurrentValue();
            // A failed decode must leave an empty reading, without time, blob or points, so that
            // nothing of it can be saved.
            if (code != 0) {
                EXPECT_EQ(reading.time, 0u);
                EXPECT_TRUE(reading.blob.empty());
                EXPECT_TRUE(reading.points.empty());
                continue;
            }
            // Two parts: the header and count items of the reader's size.
            std::vector<std::span<const uint8_t>> parts;
            // The parts are views into the reading's blob, not copies, and hold only while that
            // blob is unchanged.
            ASSERT_TRUE(ParseBlobListViews(reading.blob.data(), reading.blob.size(), parts));
            ASSERT_EQ(parts.size(), 2u);
            ASSERT_EQ(parts[0].size(), 106u);
            const size_t itemSize = reader->RecordItemSize();
            // The item sizes in bytes by cell kind. A filtered-orbit item, for example, is nine
            // floats and one byte: 9 * 4 + 1 = 37.
            const std::map<int, size_t> sizes{{9, 5}, {12, 9}, {13, 21}, {27, 37}};
            EXPECT_EQ(itemSize, sizes.at(c.kind));
            EXPECT_EQ(parts[1].size(), itemSize * size_t(c.count));
            // Four bytes lead the blob and four more stand before each part. The two-sample time
            // record therefore takes 4 + 4 + 106 + 4 + 2 * 5 = 128 bytes.
            EXPECT_EQ(reading.blob.size(), 4 + 4 + 106 + 4 + itemSize * size_t(c.count));
            DynRecordHeader h;
            // Copied out because the header inside the blob need not be aligned for its doubles.
            std::memcpy(&h, parts[0].data(), sizeof h);
            // The header carries no time; the reading does. This also lets the blobs of repeated
            // decodes be compared byte for byte further down.
            EXPECT_EQ(h.Time, 0u);
            EXPECT_EQ(h.DataKind, 0);
            EXPECT_EQ(h.ItemCount, c.count);
            ExpectFloat(h.DataStep, c.step, "DataStep");
            ExpectFloat(h.Min1, c.min1, "Min1");
            ExpectFloat(h.Max1, c.max1, "Max1");
            ExpectFloat(h.Min2, c.min2, "Min2");
            ExpectFloat(h.Max2, c.max2, "Max2");
            EXPECT_EQ(testsupport::Unpacked(h.Speed), testsupport::Unpacked(c.speed));
            EXPECT_EQ(testsupport::Unpacked(h.RedVal), testsupport::Unpacked(c.redVal));
            EXPECT_EQ(h.Instrument, COPCUA_Unit_Ostrel::kInstrumentCode);
            EXPECT_EQ(h.Avg, 0);
            EXPECT_EQ(h.FFTWindow, 0);
            EXPECT_EQ(testsupport::Unpacked(h.MaxSeverityId), 0);
            ASSERT_EQ(reading.points.size(), 1u);
            ExpectFloat(reading.points[0].x, c.x, "pair x");
            ExpectFloat(reading.points[0].y, c.y, "pair y");
            // Both times count steps of 100 ns, so dividing by 1e7 gives seconds. The difference
            // is taken signed, since the reading may lie on either side of now, and may be up to
            // 10 seconds.
            EXPECT_NEAR(double(int64_t(reading.time) - ua::DateTimeNow()) / 1e7, 0.0, 10.0);
        }
    }

    // Finds a case by name, so the checks below survive a reordering of the table. An unknown name
    // is reported as a failure and answered with 0, which keeps the index valid; ASSERT could not
    // be used in a lambda that returns a value.
    auto at = [&](const char* name) {
        for (size_t i = 0; i < cases.size(); ++i)
            if (std::strcmp(cases[i].name, name) == 0)
                return i;
        ADD_FAILURE() << name;
        return size_t(0);
    };
    // The order numbers and amplitudes of the items.
    auto orderItems = [&](size_t i) {
        std::vector<std::span<const uint8_t>> parts;
        const QueuedValue& reading = readers[i]->QueueCell()->GetCurrentValue();
        EXPECT_TRUE(ParseBlobListViews(reading.blob.data(), reading.blob.size(), parts));
        // Five zeroed items are the answer when the blob has another size, so the comparisons fail
        // without reading past the end.
        std::vector<OrderLineSample> items(5);
        if (parts.size() == 2 && parts[1].size() == sizeof(OrderLineSample) * 5)
            std::memcpy(items.data(), parts[1].data(), parts[1].size());
        return items;
    };
    const std::vector<OrderLineSample> range2 = orderItems(at("orders, range 2: 1 to 5")),
                                       range3 = orderItems(at("orders, range 3: from the half"));
    // The order numbers for the two kinds of range: with range 2 the first amplitude belongs to
    // order 1, with range 3 to order 0.5.
    const float whole[5] = {1, 2, 3, 4, 5}, half[5] = {0.5f, 1, 2, 3, 4};
    const float phases[5] = {10, 20, 30, 40, 50};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(testsupport::Unpacked(range2[size_t(k)].order), whole[k]);
        EXPECT_EQ(testsupport::Unpacked(range3[size_t(k)].order), half[k]);
        EXPECT_EQ(testsupport::Unpacked(range3[size_t(k)].phase), phases[k]);
        EXPECT_EQ(testsupport::Unpacked(range3[size_t(k)].field2), 0.0f);
        EXPECT_EQ(testsupport::Unpacked(range3[size_t(k)].field3), 0.0f);
        EXPECT_EQ(range3[size_t(k)].flag, 0);
    }
    EXPECT_EQ(range2[0].amplitude, float(1.4142135381698608));
    // The overall of the orders: the root of the sum of squares after the division.
    EXPECT_NEAR(readers[at("orders, range 3: from the half")]->QueueCell()->GetCurrentValue().points[0].x,
                std::sqrt((9 + 1 + 4 + 16 + 0.25) / 2.0), 1e-5);
    // The filtered orbit's items: both amplitudes, both phases, 16 zero bytes, the order.
    {
        std::vector<std::span<const uint8_t>> parts;
        const QueuedValue& reading = readers[at("filtered orbit")]->QueueCell()->GetCurrentValue();
        ASSERT_TRUE(ParseBlobListViews(reading.blob.data(), reading.blob.size(), parts));
        // Five items of 37 bytes. The size must hold before the loop below reads at fixed offsets.
        ASSERT_EQ(parts[1].size(), 185u);
        const float amp1[5] = {3, 1, -2, 4, 0.5};
        for (int k = 0; k < 5; ++k) {
            float f[9];
            // Items start at multiples of 37, where a float is not aligned, so the nine floats are
            // copied and not read in place.
            std::memcpy(f, parts[1].data() + 37 * k, sizeof f);
            EXPECT_FLOAT_EQ(f[0], amp1[k] / float(std::sqrt(2.0)));
            // The second channel, R, has the single amplitude 2, so its value is 2 divided by the
            // root of 2 in the first item and 0 in the others.
            EXPECT_FLOAT_EQ(f[1], k == 0 ? float(1.4142135381698608) : 0.0f);
            EXPECT_EQ(f[2], phases[k]);
            EXPECT_EQ(f[3], 0.0f);
            EXPECT_EQ(f[4] + f[5] + f[6] + f[7], 0.0f);
            EXPECT_EQ(f[8], half[k]); // order range 1
            EXPECT_EQ(parts[1][size_t(37 * k + 36)], 0);
        }
    }

    // Decoded on the parallel loop, as a collection cycle runs them, each reader gives the same
    // record: the decodings share nothing.
    std::vector<std::vector<uint8_t>> serial;
    // The blobs of the serial decode are the reference. Failed readers contribute empty ones and
    // must stay empty in the parallel rounds too.
    for (COPCUA_DC_Record* r : readers)
        serial.push_back(r->QueueCell()->GetCurrentValue().blob);
    // Nothing is read again, so the input is the same in all rounds and a difference can come from
    // the decoding alone. Twenty rounds give state shared by mistake more chances to show.
    for (int round = 0; round < 20; ++round) {
        ParallelFor(qsizetype(readers.size()), [&](qsizetype i) { readers[size_t(i)]->DecodeLatest(); });
        for (size_t i = 0; i < readers.size(); ++i)
            ASSERT_EQ(readers[i]->QueueCell()->GetCurrentValue().blob, serial[i]) << cases[i].name;
    }

    // The readings reach the file through the unit's save.
    std::vector<int32_t> ids;
    // Ids and item bytes are copied out now, because the unit is destroyed before the stored rows
    // are compared with them.
    std::vector<std::vector<uint8_t>> items(readers.size());
    for (size_t i = 0; i < readers.size(); ++i) {
        ODQ_Cell* cell = readers[i]->QueueCell();
        ids.push_back(cell->GetDataCell()->GetId());
        std::vector<std::span<const uint8_t>> parts;
        const QueuedValue& reading = cell->GetCurrentValue();
        if (ParseBlobListViews(reading.blob.data(), reading.blob.size(), parts) && parts.size() == 2)
            items[i].assign(parts[1].begin(), parts[1].end());
        // Taken from the last round, the one with IgnoreQuality, so the uncertain blocks are saved
        // as well. Readers that failed are not processed and must leave no row.
        if (made[i]) {
            cell->SetReadingTime(cell->GetCurrentValue().time);
            cell->ProcessLatest();
        }
    }
    EXPECT_TRUE(m_Unit->SaveData(nullptr, nullptr));
    // The unit goes before the database is reopened; from here on nothing may touch the readers or
    // their queue cells.
    m_Unit.reset();
    Reopen();
    for (size_t i = 0; i < cases.size(); ++i) {
        const OpcUaWaveReaderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // DataStep, Min1 and Max1 are printed with 17 significant digits, enough to bring back the
        // same double; FloatColumn depends on that, as it reads bits. A speed of DBL_MAX, meaning
        // none, is turned into -1 to have a plain number to compare.
        const QString rows = Tool(
            QStringLiteral("SELECT DataLength, printf('%!.17g', DataStep), printf('%!.17g', Min1), "
                           "printf('%!.17g', Max1), CASE WHEN Speed_Hz > 1e308 THEN -1 ELSE Speed_Hz END, "
                           "Instrument FROM Tbl_Cell_Dyns WHERE CellId = %1;")
                .arg(ids[i]));
        // The code with IgnoreQuality decides, since that round was saved. A case that failed in
        // it must have no row at all.
        if (c.codeOn != 0) {
            EXPECT_TRUE(rows.trimmed().isEmpty()) << rows.toStdString();
            continue;
        }
        // No line break within the trimmed output means at most one row. Empty output passes here
        // and is caught by the count of six numbers below.
        ASSERT_EQ(rows.trimmed().count('\n'), 0) << rows.toStdString();
        const std::vector<double> n = Numbers(rows);
        ASSERT_EQ(n.size(), 6u) << rows.toStdString();
        EXPECT_EQ(n[0], c.count);
        ExpectFloat(n[1], c.step, "DataStep");
        ExpectFloat(FloatColumn(n[2]), c.min1, "Min1");
        // The store of order records takes the largest amplitude from 0 up.
        ExpectFloat(FloatColumn(n[3]), c.kind == 13 ? std::max(0.0, c.max1) : c.max1, "Max1");
        ExpectFloat(n[4], c.speed == DBL_MAX ? -1 : c.speed, "Speed_Hz (-1: none)");
        EXPECT_EQ(n[5], 9);

        // The items through the program's record readers.
        CDataCell* cell = Cell(ids[i]);
        ASSERT_NE(cell, nullptr);
        int id = 0;
        ASSERT_TRUE(cell->GetLastRecordId(id));
        DynRecordHeader h;
        std::vector<uint8_t> stored;
        // Time and orbit records have typed readers, whose samples are turned back into bytes
        // here; the order and filtered-orbit records come as bytes already. All four kinds can
        // then be compared in one way.
        if (c.kind == 9) {
            std::vector<DynSample> samples;
            ASSERT_TRUE(m_Db->ReadTimeRecord(cell, id, h, samples));
            const auto* b = reinterpret_cast<const uint8_t*>(samples.data());
            stored.assign(b, b + samples.size() * sizeof(DynSample));
        } else if (c.kind == 12) {
            std::vector<OrbitSample> points;
            ASSERT_TRUE(m_Db->ReadOrbitRecord(cell, id, h, points));
            const auto* b = reinterpret_cast<const uint8_t*>(points.data());
            stored.assign(b, b + points.size() * sizeof(OrbitSample));
        } else {
            int flags = 0;
            ASSERT_TRUE(m_Db->ReadDynRecordData(cell, id, h, stored, flags));
        }
        // The file must give back the item bytes exactly as the decoder made them. For the records
        // with count 0 both sides are empty.
        EXPECT_EQ(stored, items[i]);
        EXPECT_EQ(h.ItemCount, c.count);
    }
}

// Checks the way to a record that does not pass through the queue: the values are read once and
// GetCurrentRecord decodes them on request. The unit is the generic variant here, so the header
// must carry that class's instrument code.
TEST_F(OpcUaWaveReaders, CurrentRecordsOfTheFourReaders) {
    Connect(false);
    struct CurrentCase {
        const char* name;
        int kind;
        std::vector<OpcUaWaveReaderLine> lines;
        int code;
        size_t bytes;
    };
    // A Double in place of the time reader's channel flag gives 2, although a false Boolean there
    // decodes in the table of the first test. The sizes are items times item size, for example
    // 1024 * 9 for the orbit.
    const std::vector<CurrentCase> cases = {
        {"time", 9, {{13, P("OK")}, {1, P("T24")}}, 0, 2 * 5},
        {"time flag not a Boolean", 9, {{13, P("Speed")}, {1, P("T24")}}, 2, 0},
        {"time unbound", 9, {{13, P("OK")}, {1, P("Nothing")}}, 1, 0},
        {"orbit", 12, {{13, P("OK")}, {15, P("O1024")}, {16, P("O1024b")}}, 0, 1024 * 9},
        {"order", 13, OpcUaWaveReaderOrderLines("Rall"), 0, 5 * 21},
        {"order all zero", 13, OpcUaWaveReaderOrderLines("Rzero"), 3, 0},
        {"filtered orbit", 27, FoLines("Rall", "R"), 0, 5 * 37},
    };
    std::vector<COPCUA_DC_Record*> readers;
    std::vector<ODQ_Cell*> cells;
    for (const CurrentCase& c : cases) {
        CDataCell* cell = AddCellWithLines(c.kind, QString::fromUtf8(c.name), c.lines, 2);
        readers.push_back(MakeWaveOpcUaReader(m_Unit.get(), cell));
        ASSERT_NE(readers.back(), nullptr);
        cells.push_back(readers.back()->QueueCell());
    }
    m_Unit->ReplaceCells(cells);
    // Bound readers get their values read; the current record binds the others itself.
    for (COPCUA_DC_Record* r : readers) {
        QString error;
        // The result is not checked, because the unbound case is meant to fail here and to answer
        // 1 later.
        r->Bind(error);
    }
    ASSERT_EQ(m_Unit->ReadAll(), ua::status::Good);
    SYSTEMTIME before{};
    platform::GetLocalTime(before);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        DynRecordHeader h;
        std::vector<uint8_t> items;
        SYSTEMTIME local{};
        EXPECT_EQ(readers[i]->GetCurrentRecord(h, items, local), cases[i].code);
        // Header, items and time are examined for successful records alone.
        if (cases[i].code != 0)
            continue;
        EXPECT_EQ(items.size(), cases[i].bytes);
        // The header's own count must agree with the bytes delivered: five orders of 21 bytes make
        // 105.
        EXPECT_EQ(size_t(h.ItemCount) * readers[i]->RecordItemSize(), cases[i].bytes);
        EXPECT_EQ(h.Instrument, COPCUA_Unit_GENERIC::kInstrumentCode);
        // Minutes and seconds are not compared, as the clock moves on between the two calls.
        EXPECT_EQ(local.wYear, before.wYear);
        EXPECT_EQ(local.wDay, before.wDay);
        EXPECT_EQ(local.wHour, before.wHour);
        // The current record leaves the queue cell's reading alone.
        EXPECT_TRUE(readers[i]->QueueCell()->GetCurrentValue().blob.empty());
    }
}

// Binding and listing need no values, so nothing is read here. The cases show which lines are
// required, what a failed Bind reports, and that the read list follows the reader's own order
// whatever the order of the lines.
TEST_F(OpcUaWaveReaders, BindRulesAndReadLists) {
    Connect(true);
    struct BindCase {
        const char* name;
        int kind;
        std::vector<OpcUaWaveReaderLine> lines;
        bool bound;
        QString error;    // the line that did not resolve
        QStringList list; // the read list's paths in order, "NA" for an empty entry
    };
    // The expected list of the order reader: flag, speed, five pairs of amplitude and phase, then
    // order-valid, 13 paths in all.
    QStringList order{P("R\\OK"), P("Speed")};
    for (int k = 1; k <= 5; ++k)
        order << P(QStringLiteral("R\\A%1").arg(k)) << P(QStringLiteral("R\\P%1").arg(k));
    order << P("R\\OV");
    QStringList fo = order;
    // The filtered orbit lists the speed ahead of the first flag. The second channel follows
    // without a speed of its own, which makes 13 + 12 = 25 paths.
    fo.move(1, 0); // the speed first
    fo << P("Rall\\OK");
    for (int k = 1; k <= 5; ++k)
        fo << P(QStringLiteral("Rall\\A%1").arg(k)) << P(QStringLiteral("Rall\\P%1").arg(k));
    fo << P("Rall\\OV");
    // An absent speed keeps its place as "NA" in the time and orbit lists, while an absent second
    // orbit flag leaves no entry. For the order reader the speed is required. The error names a
    // path that did not resolve and stays empty when a required line is simply not there.
    const std::vector<BindCase> cases = {
        {"time without speed", 9, {{1, P("T24")}, {13, P("OK")}}, true, {}, {P("OK"), P("T24"), "NA"}},
        {"time with speed",
         9,
         {{2, P("Speed")}, {13, P("OK")}, {1, P("T24")}},
         true,
         {},
         {P("OK"), P("T24"), P("Speed")}},
        {"an optional speed that does not resolve ends the bind",
         9,
         {{13, P("OK")}, {2, P("NoSpeed")}, {1, P("T24")}},
         false,
         P("NoSpeed"),
         {}},
        {"time without its block", 9, {{13, P("OK")}}, false, {}, {}},
        {"orbit without the second flag",
         12,
         {{16, P("O1024b")}, {15, P("O1024")}, {13, P("OK")}},
         true,
         {},
         {P("OK"), P("O1024"), P("O1024b"), "NA"}},
        {"orbit with both flags and speed",
         12,
         {{13, P("OK")}, {14, P("NotOK")}, {15, P("O1024")}, {16, P("O1024b")}, {2, P("Speed")}},
         true,
         {},
         {P("OK"), P("NotOK"), P("O1024"), P("O1024b"), P("Speed")}},
        {"order", 13, OpcUaWaveReaderOrderLines("R"), true, {}, order},
        {"order without speed", 13, OpcUaWaveReaderOrderLines("R", 3, 13, 17, false), false, {}, {}},
        {"filtered orbit", 27, FoLines("R", "Rall"), true, {}, fo},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCell* cell = AddCellWithLines(c.kind, QString::fromUtf8(c.name), c.lines, 0);
        // This reader is not handed to the unit, so the test owns it and deletes it at the end of
        // the round.
        std::unique_ptr<COPCUA_DC_Record> reader(MakeWaveOpcUaReader(m_Unit.get(), cell));
        ASSERT_NE(reader, nullptr);
        QString error;
        EXPECT_EQ(reader->Bind(error), c.bound);
        EXPECT_EQ(error, c.error);
        // A failed bind ends the case here; the read list is defined for bound readers.
        if (!c.bound)
            continue;
        std::vector<COPCUA_Node_Variable*> list;
        reader->CollectVariables(list);
        EXPECT_EQ(Paths(list), c.list);
    }
}
