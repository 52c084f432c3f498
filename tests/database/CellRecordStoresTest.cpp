// Every record store and load of a dynamic cell on a real file, plain and packed, with the
// columns the sqlite3 tool shows; the range tests, ultrasound report values and confirmation
// notes of cells over the same files.
#include "DynRecordTestSupport.h"
#include "StatCellSupport.h"
#include "core/DateTimeText.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbTransaction.h"
#include "database/DbXmlBlobs.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeNote.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace dbtest;

namespace {

// One record row as the sqlite3 tool shows it.
struct StoredRow {
    // The -1 defaults remain when Row gives up early, so most later comparisons with an expected
    // value then fail instead of passing on a zero.
    int type = -1, length = -1, packed = -1, avg = -1, window = -1, instrument = -1, severity = -1;
    QString step, speed;
    float min1 = -1, min2 = -1, max1 = -1, max2 = -1, dcA = -1, dcB = -1;
    struct {
        double zoom = -1, redval = 0;
        int32_t flags = -1;
    } params; // the items of XmlParams
};

// A float column holds the float's bits in the low half of a REAL, which %!.17g prints exactly.
float FloatColumn(const QString& text) {
    // The text is parsed as a double whose upper 32 bits must be zero. 0.5f has the bits
    // 0x3F000000, so its column holds the tiny double with that bit pattern, about 5.2e-315. A
    // negative float sets only bit 31, so the double stays positive and the check on the upper
    // half still holds.
    const uint64_t bits = std::bit_cast<uint64_t>(text.toDouble());
    EXPECT_EQ(bits >> 32, 0u) << text.toStdString();
    return std::bit_cast<float>(uint32_t(bits));
}

// Copies the object representation of the items, so the comparisons with stored data are byte for
// byte and would include any padding in T. An empty vector gives an empty result.
template <class T> std::vector<uint8_t> Bytes(const std::vector<T>& items) {
    const auto* p = reinterpret_cast<const uint8_t*>(items.data());
    return std::vector<uint8_t>(p, p + items.size() * sizeof(T));
}

// A spectrum line in its widest form: what a record of any sample type can give.
struct Line {
    // Fields that a sample type does not carry are filled with 0 by the test, which is also what a
    // load into a wider form is expected to return for them.
    float amplitude, amplitude2, amplitude3, phase;
    uint8_t flag;
};

// Cells are written through m_Db and then checked by two independent routes: Row asks the sqlite3
// tool for the columns, StoredData reads the record through a separate database object. Neither
// can be satisfied by something that m_Db merely holds in memory.
class CellRecordStores : public DynRecordFileTest {
protected:
    void SetUp() override {
        DynRecordFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        // The database takes its time from m_Tick, so time stands still unless a test moves it.
        // This makes the throttle limit testable to a single tick.
        m_Db.I_Db::SetTickSource([this] { return m_Tick; });
    }
    // Makes the cell twice, as an object under m_Branch and as a row in the file, with the same id
    // and name. Only three columns of the row are set; the rest keep their table defaults. The id
    // must be unused in the file, and the tests use the returned pointer without deleting it.
    template <class Cell> Cell* Add(int32_t id) {
        auto* cell = new Cell(&m_Db, nullptr);
        cell->SetId(id);
        cell->SetName(QStringLiteral("Cell%1").arg(id));
        m_Branch->InsertChildSorted(cell);
        Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(%1, 'Cell%1', %2);")
                 .arg(id)
                 .arg(Cell::kDataType));
        return cell;
    }
    // Runs one query for the fixed columns and a second one for XmlParams, whose free text
    // therefore cannot disturb the split at the '|' separators. The "!" in the printf format keeps
    // a decimal point on whole numbers, which is why a speed of 30 is expected as "30.0".
    StoredRow Row(int id) const {
        StoredRow r;
        const QStringList c =
            Tool(QStringLiteral(
                     "SELECT Type, DataLength, Flags & 1, Avg, FFTWindow, Instrument, MaxSeverityId, "
                     "printf('%!.17g', DataStep), printf('%!.17g', Speed_Hz), "
                     "printf('%!.17g', Min1), printf('%!.17g', Min2), printf('%!.17g', Max1), "
                     "printf('%!.17g', Max2), printf('%!.17g', DC_A), printf('%!.17g', DC_B) "
                     "FROM Tbl_Cell_Dyns WHERE ID = %1;")
                     .arg(id))
                .split(QLatin1Char('|'));
        // Seven integers, two texts and six floats make 15 columns. A missing record gives empty
        // output, which splits into a single empty item and is reported here. The failure is not
        // fatal, so the caller goes on with the defaults.
        if (c.size() != 15) {
            ADD_FAILURE() << "record " << id << ": " << c.join(u'|').toStdString();
            return r;
        }
        // One index runs through all three groups, so the order of the field lists here must match
        // the order of the SELECT. A column added to the query needs its field at the same place
        // and a new total in the size check.
        int k = 0;
        for (int* field : {&r.type, &r.length, &r.packed, &r.avg, &r.window, &r.instrument, &r.severity})
            *field = c[k++].toInt();
        r.step = c[k++];
        r.speed = c[k++];
        for (float* field : {&r.min1, &r.min2, &r.max1, &r.max2, &r.dcA, &r.dcB})
            *field = FloatColumn(c[k++]);
        DynParamXml xml;
        xml.FromText(Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell_Dyns WHERE ID = %1;").arg(id)));
        r.params.zoom = xml.zoom;
        r.params.redval = xml.redval;
        r.params.flags = xml.flags;
        return r;
    }
    // The record's data after decompression and its Flags, as a second object reads the file.
    std::vector<uint8_t> StoredData(int id, int& flags) {
        // The second database object is opened on first use and kept for the rest of the test.
        // Records stored after that are still read through it, so it has to see later commits to
        // the file too.
        if (!m_Reader)
            m_Reader = Reopen();
        TestDataCell reader(m_Reader.get(), 0);
        DynRecordHeader h;
        std::vector<uint8_t> data;
        // A failed read is only an EXPECT, so the function still returns. The -1 then stands out
        // from the 0 that plain records are expected to carry.
        flags = -1;
        EXPECT_TRUE(m_Reader->ReadDynRecordData(&reader, id, h, data, flags)) << id;
        return data;
    }
    // Takes the highest id of the whole table, not of one cell. It names the record just stored
    // only if that store added a row and new ids ascend, so it has to be called before any other
    // store.
    int LastId() const { return Tool(QStringLiteral("SELECT max(ID) FROM Tbl_Cell_Dyns;")).toInt(); }

    uint64_t m_Tick = 100000;
    std::unique_ptr<TracedSqliteDb> m_Reader;
};

} // namespace

// Stores the same 64 lines in four ways, once plain and once packed, and loads each record back in
// all three spectrum forms. The four cases share one checking loop, so what differs between them
// is held in the Case table.
TEST_F(CellRecordStores, SpectrumFormsRoundTripPlainAndPacked) {
    auto* cell = Add<CDataCellSpec>(8);
    constexpr int kCount = 64;
    std::vector<PhaseSample> phase(kCount);
    std::vector<DynSample> dyn(kCount);
    std::vector<SpecTripleSample> triple(kCount);
    float largest = 0;
    for (int i = 0; i < kCount; ++i) {
        // The amplitude stays between 0.5 and 2.5, so it is positive and its maximum is well above
        // 0. The phase runs from -160 to 155 in steps of 5, and every third line carries the flag.
        const float a = 1.5f + float(std::sin(i * 0.3));
        phase[i] = {a, float(i * 5 - 160), uint8_t(i % 3 == 0)};
        dyn[i] = {a, phase[i].flag};
        triple[i] = {a, a / 2, a / 4, phase[i].phase, phase[i].flag};
        largest = std::max(largest, a);
    }

    for (const bool packing : {false, true}) {
        SCOPED_TRACE(packing ? "packed" : "plain");
        // Packing is switched for the loop body only, so it has to be set before the stores and
        // remain set until the checks of this round are done.
        DynRecordPackingScope scope(packing);
        // The plain records lie at 0 to 3 seconds and the packed ones at 60 to 63, so no two
        // records of the cell share a time.
        const double t0 = TestBaseMs() + (packing ? 60000 : 0);
        struct Case {
            const char* what;
            // An id of 0 asks for a new record, and the store writes the new id back into this
            // field. The ASSERT_GT in the checking loop relies on that.
            int32_t id;
            // These are the flags of XmlParams, not those of the Flags column. The second last
            // argument of a store ends up as 0x20 and the last as 0x01: the phase store passes 1,
            // 1 and gets 0x21, the triple store passes 0, 1 and gets 0x01.
            int type, avg, flags;
            std::vector<uint8_t> data; // the stored bytes before compression
            std::vector<Line> lines;   // what the stored sample type gives back
        } cases[4] = {{"values", 0, 0, 1, 0x20, {}, {}},
                      {"phase values", 0, 1, 4, 0x21, {}, {}},
                      {"triple values", 0, 2, 4, 0x01, {}, {}},
                      {"from phase", 0, 0, 0, 0x20, {}, {}}};
        ASSERT_TRUE(cell->StoreDynRecordValues(cases[0].id, MsToFileTime(t0), kCount, 0.25, 24.5, 2, 0,
                                               dyn.data(), 2.5f, 7, 1)); // averages 0 stores 1
        ASSERT_TRUE(cell->StoreSpecPhaseRecordValues(cases[1].id, MsToFileTime(t0 + 1000), kCount, 0.25, 24.5,
                                                     2, 4, phase.data(), 2.5f, 7, 1, 1));
        ASSERT_TRUE(cell->StoreSpecTripleRecordValues(cases[2].id, MsToFileTime(t0 + 2000), kCount, 0.25,
                                                      24.5, 2, 4, triple.data(), 2.5f, 7, 0, 1));
        // This store has no argument for averages and leaves the column at 0, unlike the value
        // store above, which turns a given 0 into 1. It drops the phase and writes amplitude and
        // flag only, so its bytes must equal those of the first case.
        ASSERT_TRUE(cell->StoreDynRecordFromPhase(cases[3].id, MsToFileTime(t0 + 3000), kCount, 0.25, 24.5, 2,
                                                  phase.data(), 2.5f, 7, 1));

        // What the file must hold and give back: the items, or the codec's form of them.
        int32_t packFlags = 0;
        // The copies start as the original items and stay so in the plain round. In the packed
        // round they are replaced by what the codec gives back, so the test does not ask for an
        // exact round trip of the values, only for the codec's own result.
        std::vector<DynSample> dynBack = dyn;
        std::vector<PhaseSample> phaseBack = phase;
        std::vector<SpecTripleSample> tripleBack = triple;
        std::vector<uint8_t> dynData = Bytes(dyn), phaseData = Bytes(phase), tripleData = Bytes(triple);
        if (packing) {
            // packFlags is shared by the three codecs and overwritten by each pack call. Each
            // unpack needs the flags of its own pack, so the pairs must not be separated or
            // reordered.
            ASSERT_EQ(PackDynSamples(dyn.data(), dyn.size(), packFlags, dynData), Zds0Result::Ok);
            ASSERT_EQ(UnpackDynSamples(dynData.data(), dynData.size(), packFlags, dynBack), Zds0Result::Ok);
            ASSERT_EQ(PackSpecPhaseSamples(phase.data(), phase.size(), packFlags, phaseData), Zds0Result::Ok);
            ASSERT_EQ(UnpackSpecPhaseSamples(phaseData.data(), phaseData.size(), packFlags, phaseBack),
                      Zds0Result::Ok);
            ASSERT_EQ(PackSpecTripleSamples(triple.data(), triple.size(), packFlags, tripleData),
                      Zds0Result::Ok);
            ASSERT_EQ(UnpackSpecTripleSamples(tripleData.data(), tripleData.size(), packFlags, tripleBack),
                      Zds0Result::Ok);
        }
        // The value store and the store from phase are expected to produce identical bytes, so
        // they share the expected data here and the expected lines below.
        cases[0].data = cases[3].data = dynData;
        cases[1].data = phaseData;
        cases[2].data = tripleData;
        for (int i = 0; i < kCount; ++i) {
            cases[0].lines.push_back({dynBack[i].value, 0, 0, 0, dynBack[i].flag});
            cases[1].lines.push_back({phaseBack[i].amplitude, 0, 0, phaseBack[i].phase, phaseBack[i].flag});
            const SpecTripleSample& s = tripleBack[i];
            cases[2].lines.push_back({s.amplitude, s.amplitude2, s.amplitude3, s.phase, s.flag});
        }
        cases[3].lines = cases[0].lines;

        for (int k = 0; k < 4; ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(c.what);
            ASSERT_GT(c.id, 0);
            int flags = -1;
            EXPECT_EQ(StoredData(c.id, flags), c.data);
            EXPECT_EQ(flags & 1, packing ? 1 : 0);

            const StoredRow r = Row(c.id);
            EXPECT_EQ(r.type, c.type);
            EXPECT_EQ(r.length, kCount);
            EXPECT_EQ(r.packed, packing ? 1 : 0);
            EXPECT_EQ(r.avg, c.avg);
            EXPECT_EQ(r.window, 2);
            EXPECT_EQ(r.instrument, 7);
            EXPECT_EQ(r.severity, 0);
            EXPECT_EQ(r.step, QStringLiteral("0.25"));
            EXPECT_EQ(r.speed, QStringLiteral("24.5"));
            // The maximum is that of the samples handed to the store, in the packed round as well.
            // It is compared exactly, so it must not be taken from the codec's decoded form.
            EXPECT_EQ(r.max1, largest);
            EXPECT_EQ(r.min1, 0.f);
            EXPECT_EQ(r.min2, 0.f);
            EXPECT_EQ(r.max2, 0.f);
            EXPECT_EQ(r.dcA, 0.f);
            EXPECT_EQ(r.dcB, 0.f);
            EXPECT_EQ(r.params.zoom, 2.5);
            EXPECT_EQ(r.params.flags, c.flags);
            // The exact value is not fixed here, only that it is positive. The header check
            // further down ties the loaded RedVal to this stored number after narrowing it to
            // float.
            EXPECT_GT(r.params.redval, 0.0);

            // Each load gives its own form, whatever the stored sample type.
            DynRecordHeader h;
            std::vector<DynSample> asDyn;
            ASSERT_TRUE(cell->LoadDynRecord(c.id, h, asDyn));
            EXPECT_EQ(h.DataKind, 0);
            // The stores are one second apart in the order of the cases, so the index k gives the
            // expected time. Reordering the table without the stores would break this.
            EXPECT_EQ(h.Time, MsToFileTime(t0 + 1000.0 * k));
            EXPECT_EQ(h.Avg, c.avg);
            EXPECT_EQ(h.Zoom, 2.5f);
            EXPECT_EQ(testsupport::Unpacked(h.RedVal), double(float(r.params.redval)));
            // Bit 5 and bit 0 of the stored flags come back as separate entries. 0x21 gives 1 and
            // 1, 0x20 gives 1 and 0, and 0x01 gives 0 and 1. The shift needs no mask because no
            // case uses a higher bit.
            EXPECT_EQ(h.Flags[5], c.flags >> 5);
            EXPECT_EQ(h.Flags[0], c.flags & 1);
            std::vector<PhaseSample> asPhase;
            ASSERT_TRUE(cell->LoadSpecPhaseRecord(c.id, h, asPhase));
            // DataKind tells the form that was asked for, not the one in the file, so the same
            // record reports 0, 1 and 2 in turn. The header is reused, so each check has to follow
            // its own load.
            EXPECT_EQ(h.DataKind, 1);
            std::vector<SpecTripleSample> asTriple;
            ASSERT_TRUE(cell->LoadSpecTripleRecord(c.id, h, asTriple));
            EXPECT_EQ(h.DataKind, 2);
            ASSERT_EQ(asDyn.size(), size_t(kCount));
            ASSERT_EQ(asPhase.size(), size_t(kCount));
            ASSERT_EQ(asTriple.size(), size_t(kCount));
            for (int i = 0; i < kCount; ++i) {
                const Line& l = c.lines[i];
                EXPECT_EQ(testsupport::Unpacked(asDyn[i].value), testsupport::Unpacked(l.amplitude)) << i;
                EXPECT_EQ(asDyn[i].flag, l.flag) << i;
                EXPECT_EQ(testsupport::Unpacked(asPhase[i].amplitude), testsupport::Unpacked(l.amplitude))
                    << i;
                // The phase survives only when the record is loaded in the form it was stored in.
                // A triple record does hold a phase, but the phase load is expected to return 0
                // for it, and the triple load likewise returns 0 for a phase record.
                EXPECT_EQ(testsupport::Unpacked(asPhase[i].phase),
                          testsupport::Unpacked(c.type == 1 ? l.phase : 0.f))
                    << i;
                EXPECT_EQ(asPhase[i].flag, l.flag) << i;
                EXPECT_EQ(testsupport::Unpacked(asTriple[i].amplitude), testsupport::Unpacked(l.amplitude))
                    << i;
                // Only triple records have nonzero second and third amplitudes. The first line has
                // amplitude 1.5, so a plain triple record gives 0.75 and 0.375 here, while the
                // other cases give 0.
                EXPECT_EQ(testsupport::Unpacked(asTriple[i].amplitude2), testsupport::Unpacked(l.amplitude2))
                    << i;
                EXPECT_EQ(testsupport::Unpacked(asTriple[i].amplitude3), testsupport::Unpacked(l.amplitude3))
                    << i;
                EXPECT_EQ(testsupport::Unpacked(asTriple[i].phase),
                          testsupport::Unpacked(c.type == 2 ? l.phase : 0.f))
                    << i;
                EXPECT_EQ(asTriple[i].flag, l.flag) << i;
            }

            // The raw blob only of a plain record of sample type 0.
            std::vector<uint8_t> blob{1, 2};
            const bool plainKind0 = !packing && c.type == 0;
            EXPECT_EQ(cell->LoadDynRecordBlob(c.id, h, blob), plainKind0);
            EXPECT_EQ(blob, plainKind0 ? c.data : std::vector<uint8_t>());
        }
    }
}

// Orbits come first, in both packing rounds and with a rewrite. Then one record each of five
// further kinds is stored with packing on, and columns, bytes and typed loads are checked for each
// kind.
TEST_F(CellRecordStores, OrbitAndThePlainKindsRoundTrip) {
    // Orbits pack; the id is taken by value, so a new record is found by the file.
    auto* orbit = Add<CDataCellOrbit>(9);
    std::vector<OrbitSample> points(48);
    for (int i = 0; i < 48; ++i)
        points[i] = {float(std::cos(i * 0.2)), float(2 * std::sin(i * 0.2)), uint8_t(i & 1)};
    for (const bool packing : {false, true}) {
        SCOPED_TRACE(packing ? "packed" : "plain");
        DynRecordPackingScope scope(packing);
        ASSERT_TRUE(orbit->StoreOrbitRecordValues(0, MsToFileTime(TestBaseMs() + (packing ? 5000 : 0)), 48,
                                                  1e-3, 30.0, 2, points.data(), 11.f, 12.f, 0.75f, -0.5f, 3,
                                                  1, 1));
        const int id = LastId();
        // As with the spectra, the packed round expects the codec's decoded points, which need not
        // equal the originals bit for bit.
        std::vector<OrbitSample> expected = points;
        std::vector<uint8_t> data = Bytes(points);
        if (packing) {
            int32_t packFlags = 0;
            ASSERT_EQ(PackOrbitSamples(points.data(), points.size(), packFlags, data), Zds0Result::Ok);
            ASSERT_EQ(UnpackOrbitSamples(data.data(), data.size(), packFlags, expected), Zds0Result::Ok);
        }
        int flags = -1;
        EXPECT_EQ(StoredData(id, flags), data);
        const StoredRow r = Row(id);
        EXPECT_EQ(r.type, 0);
        EXPECT_EQ(r.packed, packing ? 1 : 0);
        EXPECT_EQ(r.avg, 2);
        EXPECT_EQ(r.instrument, 3);
        EXPECT_EQ(r.step, QStringLiteral("0.001"));
        EXPECT_EQ(r.speed, QStringLiteral("30.0"));
        EXPECT_EQ(r.dcA, 0.75f);
        EXPECT_EQ(r.dcB, -0.5f);
        // The extremes are taken from the original points in both rounds and compared exactly with
        // the columns. Min1 and Max1 belong to x, Min2 and Max2 to y.
        float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
        for (const OrbitSample& p : points) {
            minX = std::min(minX, testsupport::Unpacked(p.x));
            maxX = std::max(maxX, testsupport::Unpacked(p.x));
            minY = std::min(minY, testsupport::Unpacked(p.y));
            maxY = std::max(maxY, testsupport::Unpacked(p.y));
        }
        EXPECT_EQ(r.min1, minX);
        EXPECT_EQ(r.max1, maxX);
        EXPECT_EQ(r.min2, minY);
        EXPECT_EQ(r.max2, maxY);
        EXPECT_EQ(r.params.flags, 0x21);
        DynRecordHeader h;
        std::vector<OrbitSample> back;
        ASSERT_TRUE(orbit->LoadOrbitRecord(id, h, back));
        ASSERT_EQ(back.size(), expected.size());
        EXPECT_EQ(std::memcmp(back.data(), expected.data(), back.size() * sizeof(OrbitSample)), 0);
        EXPECT_EQ(h.DC_A, 0.75f);
        std::vector<uint8_t> blob;
        // The raw blob is refused once an orbit is packed, since the caller would get compressed
        // bytes instead of points.
        EXPECT_EQ(orbit->LoadDynRecordBlob(id, h, blob), !packing);
    }
    // A positive id rewrites that record.
    const int first = LastId() - 1;
    ASSERT_TRUE(orbit->StoreOrbitRecordValues(first, MsToFileTime(TestBaseMs()), 2, 1e-3, 30.0, 2,
                                              points.data(), 0, 0, 0, 0, 3, 0, 0));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*), (SELECT DataLength FROM Tbl_Cell_Dyns WHERE ID = %1) "
                                  "FROM Tbl_Cell_Dyns WHERE CellId = 9;")
                       .arg(first)),
              QStringLiteral("2|2"));

    // The plain kinds stay plain while packing is on.
    DynRecordPackingScope scope(true);
    const double t = TestBaseMs();

    auto* fo = Add<CDataCellFO>(10);
    // Three items of 37 bytes. The pattern fills all of them, so the byte comparison also covers
    // what lies behind the two channel values.
    std::vector<uint8_t> foItems(3 * 37);
    for (size_t i = 0; i < foItems.size(); ++i)
        foItems[i] = uint8_t(i * 13 + 1);
    for (int i = 0; i < 3; ++i) { // each item starts with its two channel values
        // The channel pairs are (1, 0.5), (2, 0.25) and (3, 0). This gives the maxima 3 and 0.5 in
        // the table below, and the sum of squares 14.3125 as redval.
        const float xy[2] = {float(i + 1), float(2 - i) / 4};
        std::memcpy(foItems.data() + i * 37, xy, sizeof xy);
    }
    int32_t foId = 0;
    ASSERT_TRUE(fo->StoreFOrbitRecordValues(foId, MsToFileTime(t), 3, 12.5, 5, foItems.data(), 4, 1, 0));

    auto* order = Add<CDataCellOrder>(11);
    const std::vector<OrderLineSample> lines{{0.5f, 10.f, 1.f, 2.f, 1.0f, 1},
                                             {0.25f, 20.f, 3.f, 4.f, 2.0f, 0}};
    int32_t orderId = 0;
    ASSERT_TRUE(
        order->StoreOrderRecordValues(orderId, MsToFileTime(t), 2, 12.5, 5, lines.data(), 4, 6, 0, 1));

    auto* octave = Add<CDataCellOctaveSpec>(12);
    // Each band takes 17 bytes: the level as a double at the start and a one-byte number at offset
    // 16, with the bytes between left at zero. The levels are 10, 20 and 30, so Max1 is expected
    // to be 30. At a stride of 17 the doubles are not aligned, hence the memcpy.
    std::vector<uint8_t> bands(3 * 17);
    for (int i = 0; i < 3; ++i) {
        const double level = 10.0 * (i + 1);
        std::memcpy(bands.data() + i * 17, &level, 8);
        bands[size_t(i) * 17 + 16] = uint8_t(i);
    }
    DynRecordHeader octaveHdr = Header(t, 3);
    octaveHdr.Avg = 8;
    int32_t octaveId = 0;
    ASSERT_TRUE(octave->StoreOctaveRecord(octaveId, octaveHdr, bands.data(), 1.5, -2.5, 9));

    auto* ultra = Add<CDataCellUltrasound>(13);
    const std::vector<float> levels{1.f, 2.f, 3.f};
    // This store takes its id by value and gives nothing back, so LastId has to be read before the
    // next store.
    ASSERT_TRUE(ultra->StoreUltrasoundRecordValues(0, MsToFileTime(t), 4, 42.5, -3.25, 3, levels.data(), 0.5,
                                                   6, 1, 0));
    const int ultraId = LastId();

    auto* delvan = Add<CDataCellDelvan>(14);
    DelvanResults results{};
    for (int i = 0; i < 5; ++i)
        results.results[i] = 0.1 * (i + 1);
    for (int i = 0; i < 11; ++i)
        results.floats[i] = float(i);
    results.counter = 17;
    DynRecordHeader delvanHdr = Header(t, 1);
    int32_t delvanId = 0;
    ASSERT_TRUE(delvan->StoreDelvanRecord(delvanId, delvanHdr, results));

    // Each group reads cell, type, flags, length, averages, severity. "11:0:0:2:5:6" is the order
    // record with 2 lines, 5 averages and severity 6. The zero in third place shows that packing
    // left the record alone, and CellId > 9 keeps the orbit records out.
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(CellId || ':' || Type || ':' || Flags || ':' || "
                                  "DataLength || ':' || Avg || ':' || MaxSeverityId, ' ') FROM "
                                  "(SELECT * FROM Tbl_Cell_Dyns WHERE CellId > 9 ORDER BY CellId);")),
              QStringLiteral("10:0:0:3:5:0 11:0:0:2:5:6 12:0:0:3:8:0 13:0:0:3:0:4 14:0:0:1:0:0"));
    const StoredRow ur = Row(ultraId);
    // No speed: the largest double (which this sqlite3 prints one unit short).
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT Speed_Hz = 1.7976931348623157e308 FROM Tbl_Cell_Dyns WHERE ID = %1;")
                 .arg(ultraId)),
        QStringLiteral("1"));
    EXPECT_EQ(ur.step, QStringLiteral("0.5"));
    EXPECT_EQ(ur.instrument, 6);
    EXPECT_EQ(ur.params.flags, 0x20);
    EXPECT_EQ(Row(orderId).params.flags, 0x01);
    EXPECT_EQ(Row(foId).speed, QStringLiteral("12.5"));

    // The bytes each kind stores and the summary columns it fills.
    std::vector<uint8_t> octaveData(20);
    const OctaveSummary summary{1.5, -2.5, 9};
    std::memcpy(octaveData.data(), &summary, sizeof summary);
    octaveData.insert(octaveData.end(), bands.begin(), bands.end());
    // The two measured values lead as doubles, followed by the levels as floats: 16 + 3 * 4 = 28
    // bytes.
    std::vector<uint8_t> ultraData(16);
    const double block[2] = {42.5, -3.25};
    std::memcpy(ultraData.data(), block, sizeof block);
    const std::vector<uint8_t> levelBytes = Bytes(levels);
    ultraData.insert(ultraData.end(), levelBytes.begin(), levelBytes.end());
    const auto* resultBytes = reinterpret_cast<const uint8_t*>(&results);
    // The summary columns differ by kind. Ultrasound fills neither maximum, and none of these
    // kinds fills a minimum.
    struct Plain {
        const char* what;
        int id;
        std::vector<uint8_t> data;
        float max1, max2;
        double redval; // NaN: not looked at
    } plain[] = {
        {"filtered orbit", foId, foItems, 3.f, 0.5f, 3 * 3 + 2 * 2 + 1 + 0.25 + 0.0625 + 0},
        {"order", orderId, Bytes(lines), 0.5f, 0.f, 0.5},
        {"octave", octaveId, octaveData, 30.f, 0.f, 1.5},
        {"ultrasound", ultraId, ultraData, 0.f, 0.f, 0.0},
        {"fault source", delvanId, std::vector<uint8_t>(resultBytes, resultBytes + sizeof results), 0.f, 0.f,
         std::nan("")},
    };
    for (const Plain& p : plain) {
        SCOPED_TRACE(p.what);
        int flags = -1;
        EXPECT_EQ(StoredData(p.id, flags), p.data);
        EXPECT_EQ(flags, 0);
        const StoredRow r = Row(p.id);
        EXPECT_EQ(r.max1, p.max1);
        EXPECT_EQ(r.max2, p.max2);
        EXPECT_EQ(r.min1, 0.f);
        EXPECT_EQ(r.min2, 0.f);
        if (!std::isnan(p.redval)) {
            // Compared at float precision, as redval is a computed number and need not match the
            // expected double to the last bit.
            EXPECT_FLOAT_EQ(r.params.redval, p.redval);
        }
    }

    DynRecordHeader h;
    std::vector<uint8_t> blob;
    ASSERT_TRUE(fo->LoadDynRecordBlob(foId, h, blob));
    EXPECT_EQ(blob, foItems);
    ASSERT_TRUE(order->LoadDynRecordBlob(orderId, h, blob));
    EXPECT_EQ(blob, Bytes(lines));
    double a = 0, b = 0;
    int32_t c = 0;
    std::vector<uint8_t> readBands;
    // The load takes the 20-byte head apart again and returns the bands without it.
    ASSERT_TRUE(octave->LoadOctaveRecord(octaveId, h, a, b, c, readBands));
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, -2.5);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(readBands, bands);
    EXPECT_EQ(h.Avg, 8);

    uint64_t time = 0;
    int32_t severity = 0, count = 0, instrument = 0;
    double v1 = 0, v2 = 0, speed = 0;
    ASSERT_TRUE(ultra->ReadUltrasoundRecord(ultraId, time, severity, v1, v2, count, speed, instrument));
    EXPECT_EQ(time, MsToFileTime(t));
    EXPECT_EQ(severity, 4);
    EXPECT_EQ(v1, 42.5);
    EXPECT_EQ(v2, -3.25);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(speed, DBL_MAX);
    EXPECT_EQ(instrument, 6);

    DelvanResults read{};
    bool hasData = false;
    ASSERT_TRUE(delvan->LoadDelvanRecord(delvanId, h, read, hasData));
    EXPECT_TRUE(hasData);
    EXPECT_EQ(std::memcmp(&read, &results, sizeof read), 0);
    // A record whose data is empty is accepted and says so.
    int32_t emptyId = -1;
    // An id of -1 also asks for a new record and is replaced by the new id, which the load below
    // uses. The later time keeps this record apart from the one with results.
    DynRecordHeader emptyHdr = Header(t + 1000, 0);
    ASSERT_TRUE(m_Db.SaveDynRecord(delvan, emptyId, emptyHdr, nullptr, 0, 0));
    // Set to true first, so that the false checked below must come from the load itself.
    hasData = true;
    ASSERT_TRUE(delvan->LoadDelvanRecord(emptyId, h, read, hasData));
    EXPECT_FALSE(hasData);
    // A result of another length is no result.
    int32_t shortId = -1;
    const uint8_t shortData[10] = {};
    ASSERT_TRUE(m_Db.SaveDynRecord(delvan, shortId, emptyHdr, shortData, sizeof shortData, 0));
    EXPECT_FALSE(delvan->LoadDelvanRecord(shortId, h, read, hasData));
}

// The static cell has values at days 0, 1 and 2, the dynamic one records at days 0, 1 and 4. When
// the earliest or the newest time settles the question, no scan may run. When both lie outside the
// range but something between them could be inside, the values or headers must be read.
TEST_F(CellRecordStores, RangeTestsScanOnlyWhenTheTimeSpanLeavesItOpen) {
    constexpr double kDay = 86400000.0;
    const double base = TestBaseMs();
    auto* stat = Add<CDataCellWideband>(5);
    std::vector<MeasValue> values = MakeValues(3, base, kDay);
    ASSERT_TRUE(stat->StoreStaticValues(values, nullptr, 0, 100));
    auto* dyn = Add<CDataCellSpec>(6);
    const DynSample s[1] = {{1.f, 0}};
    for (const double ms : {base, base + kDay, base + 4 * kDay}) {
        int32_t id = 0;
        ASSERT_TRUE(dyn->StoreDynRecordValues(id, MsToFileTime(ms), 1, 1.0, 25.0, 0, 1, s, 1.f, 0, 0));
    }
    // The range from day 0.5 to day 1.5 misses both ends of the static values at 0 and 2, so only
    // a scan finds day 1. With an open start the dynamic cell scans even when all its records are
    // later, where the static cell gets by without one. quiet is stricter than having no scan: no
    // statement at all may run.
    struct Case {
        const char* what;
        CDataCell* cell;
        double from, to;
        bool result;
        const char* scanTable; // the table a scan reads, or none
        bool quiet;            // answered from the cell's own times
    } cases[] = {
        {"static, open start, all values after it", stat, -DBL_MAX, base - kDay, false, nullptr, false},
        {"static, earliest value inside", stat, base - kDay, base + kDay / 2, true, nullptr, false},
        {"static, a middle value inside", stat, base + kDay / 2, base + 1.5 * kDay, true, "Tbl_Cell_Stats",
         false},
        {"static, open end after the newest", stat, base + 2.5 * kDay, DBL_MAX, false, nullptr, true},
        {"dynamic, open start, older records inside", dyn, -DBL_MAX, base + 2 * kDay, true, "Tbl_Cell_Dyns",
         false},
        {"dynamic, open start, every record after it", dyn, -DBL_MAX, base - kDay, false, "Tbl_Cell_Dyns",
         false},
        {"dynamic, the newest inside", dyn, base + 3 * kDay, base + 5 * kDay, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before the trace starts, so nothing it might run is counted. The last case must
        // still be quiet after it, which means the newest time does not depend on this cache.
        if (CDataCellDynamic* d = c.cell->AsDynamic())
            d->ResetDataCache(-1); // a scan then shows as a read of the record headers
        m_Db.StartTrace();
        EXPECT_EQ(c.cell->HasDataInRangeMs(c.from, c.to, true), c.result);
        m_Db.StopTrace();
        if (c.quiet) {
            EXPECT_TRUE(m_Db.statements.isEmpty()) << m_Db.statements.join(u'\n').toStdString();
        }
        const QStringList reads = m_Db.StatementsStartingWith(QStringLiteral("SELECT"));
        // A scan lists the values or the record headers in order; the time span is two
        // aggregates.
        QStringList scans;
        for (const QString& sql : reads)
            if (sql.contains(QLatin1String("ORDER BY")))
                scans << sql;
        EXPECT_EQ(scans.size(), c.scanTable ? 1 : 0) << m_Db.statements.join(u'\n').toStdString();
        if (c.scanTable && scans.size() == 1) {
            EXPECT_TRUE(scans[0].contains(QLatin1String(c.scanTable))) << scans[0].toStdString();
        }
    }

    // A cell whose flag is clear asks its row only when a refresh is allowed; the FILETIME
    // forms allow it.
    auto* other = Add<CDataCellSpec>(7);
    ASSERT_TRUE(m_Db.ReadCell(other));
    // The change goes into the file behind the cell's back. The object has read its row with the
    // flag clear and can learn of the record only by reading the row again.
    Tool(QStringLiteral(
             "INSERT INTO Tbl_Cell_Dyns(CellId, Time, Type, DataLength) VALUES(7, %1, 0, 0);"
             "UPDATE Tbl_Cell SET DbFlags = 1, LastMeasured = %1, Modified = 900000000 WHERE ID = 7;")
             .arg(base, 0, 'f', 0));
    EXPECT_FALSE(other->HasDataInRangeMs(base - kDay, base + kDay, false));
    const FILETIME from = platform::TicksToFileTime(MsToFileTime(base - kDay));
    const FILETIME to = platform::TicksToFileTime(MsToFileTime(base + kDay));
    EXPECT_TRUE(other->HasDataInRangeEx(from, to));
    EXPECT_TRUE(other->HasData());
    // A cell that was never given an id has no row to ask, so the answer is false even with
    // refresh allowed.
    CDataCellSpec unstored(&m_Db, nullptr);
    EXPECT_FALSE(unstored.HasDataInRangeEx(from, to));
}

// The first test starts the waiting time at tick 100000. The row then changes in the file, and the
// cell may notice only after more than 2000 ticks.
TEST_F(CellRecordStores, TheFlagTestReReadsAChangedRowOnceTheThrottleAllows) {
    auto* cell = Add<CDataCellSpec>(7);
    ASSERT_TRUE(m_Db.ReadCell(cell));
    EXPECT_FALSE(cell->TestFlagRecursive()); // checked now: unchanged
    Tool(QStringLiteral("UPDATE Tbl_Cell SET DbFlags = 1, Modified = 900000000 WHERE ID = 7;"));
    // Exactly 2000 ticks are still too few, so the old answer stands. One more tick, 2001 in all,
    // lets the row be read again. Together the two steps pin the limit as "greater than", not "at
    // least".
    m_Tick += 2000;
    EXPECT_FALSE(cell->TestFlagRecursive());
    m_Tick += 1;
    EXPECT_TRUE(cell->TestFlagRecursive());
    CDataCellSpec unstored(&m_Db, nullptr);
    EXPECT_FALSE(unstored.TestFlagRecursive());
}

// A store holds a transaction of its own only when the caller holds none; inside the caller's,
// the caller's end decides, a rollback to the caller's savepoint included. Another reader of the
// file tells what was committed.
TEST_F(CellRecordStores, AStoreCommitsAloneOrEndsWithItsCallersTransaction) {
    auto* cell = Add<CDataCellSpec>(9);
    const std::vector<PhaseSample> lines(16, PhaseSample{1.0f, 0.0f, 0});
    int stores = 0;
    // Every call asks for a new record and moves the time on by a second, so each successful store
    // adds a row of its own.
    const auto store = [&] {
        int32_t id = -1;
        return cell->StoreSpecPhaseRecordValues(id, MsToFileTime(TestBaseMs() + 1000.0 * ++stores), 16, 1.0, 25.0,
                                                2, 1, lines.data(), 0.0f, 2, 0, 0);
    };
    const auto committed = [&] {
        return Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = 9;")).toInt();
    };

    ASSERT_TRUE(store());
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_EQ(committed(), 1);

    {
        // No transaction is open at this point, so this object starts and owns one. The store
        // inside must join it and leave it open, and the rollback then discards the record.
        CDbTransaction caller(&m_Db);
        ASSERT_TRUE(caller.OwnsTransaction());
        ASSERT_TRUE(store());
        EXPECT_TRUE(m_Db.IsInTransaction());
        EXPECT_EQ(committed(), 1); // not before the caller commits
        ASSERT_TRUE(caller.Rollback());
    }
    EXPECT_FALSE(m_Db.IsInTransaction());
    EXPECT_EQ(committed(), 1);

    ASSERT_TRUE(m_Db.BeginTransaction());
    ASSERT_TRUE(store());
    {
        // With a transaction already open, this object owns none and works as a savepoint. Its
        // rollback must keep the store made before it and leave the outer transaction usable for
        // the next one.
        CDbTransaction nested(&m_Db);
        ASSERT_FALSE(nested.OwnsTransaction());
        ASSERT_TRUE(store());
        ASSERT_TRUE(nested.Rollback()); // undoes its own store alone
    }
    ASSERT_TRUE(store());
    EXPECT_EQ(committed(), 1);
    ASSERT_TRUE(m_Db.CommitTransaction());
    // One record from the first store, plus those made before and after the nested block. The
    // nested one and the one rolled back earlier do not count.
    EXPECT_EQ(committed(), 3);
}

// The records are stored in the order 3, 1, 2 seconds, so a list in order of ids would not match
// the order of times that is checked.
TEST_F(CellRecordStores, UltrasoundReportValuesFollowTheRecordTimes) {
    auto* ultra = Add<CDataCellUltrasound>(13);
    const double base = TestBaseMs();
    const float levels[2] = {1, 2};
    struct Stored {
        double ms, value;
        int severity;
    };
    const Stored stored[] = {{3000, 30.5, 2}, {1000, 10.5, 0}, {2000, 20.5, 5}};
    for (const Stored& s : stored)
        ASSERT_TRUE(ultra->StoreUltrasoundRecordValues(0, MsToFileTime(base + s.ms), s.severity, s.value, -1,
                                                       2, levels, 0.5, 1, 0, 0));
    // The entry with value 99 must be gone afterwards: the call replaces the list rather than
    // adding to it, so 3 values are expected and not 4.
    std::vector<MeasValue> report{MakeValue(base, 99)};
    ASSERT_TRUE(ultra->GetReportValues(report));
    ASSERT_EQ(report.size(), 3u);
    const Stored byTime[] = {stored[1], stored[2], stored[0]};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report[i].time, MsToFileTime(base + byTime[i].ms)) << i;
        EXPECT_EQ(GetMeasValueType(report[i]), 1) << i;
        EXPECT_EQ(report[i].value1, byTime[i].value) << i;
        EXPECT_EQ(report[i].severity, byTime[i].severity) << i;
    }
    k220::PhysicalUnit unit{};
    ASSERT_TRUE(ultra->GetReportUnit(unit));
    EXPECT_TRUE(k220::IsFreeTextUnit(unit));
    EXPECT_EQ(k220::GetUnitDisplayText(unit), QStringLiteral("dB"));

    // Read from the file by a second object: a record that cannot be read ends the list, and
    // what was read before it stays.
    Tool(QStringLiteral("UPDATE Tbl_Cell_Dyns SET Type = 1 WHERE CellId = 13 AND Time = %1;")
             .arg(base + 2000, 0, 'f', 0));
    auto db = Reopen();
    CDataCellUltrasound fresh(db.get(), nullptr);
    fresh.SetId(13);
    EXPECT_FALSE(fresh.GetReportValues(report));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].value1, 10.5);
    CDataCellUltrasound detached(nullptr, nullptr);
    EXPECT_FALSE(detached.GetReportValues(report));
}

// The notes carry the parent's id 3 as TreeId, not the cell's id 9, and name the cell in their
// text. That is why they can be read back through the parent.
TEST_F(CellRecordStores, ConfirmationNotesOfACellAreRowsOfItsParent) {
    CBranch point(&m_Db, nullptr, BRANCH_POINT_1D);
    point.SetId(3);
    point.SetName(QStringLiteral("DE"));
    auto* cell = new CDataCellSpec(&m_Db, &point);
    cell->SetId(9);
    cell->SetName(QStringLiteral("Spectrum 1"));
    point.InsertChildSorted(cell);
    // The fields are year, month, day of week, day, hour, minute, second and millisecond, so this
    // is 6 May 2024, 07:08:09.010.
    const double confirmed = SystemTimeToMs(SYSTEMTIME{2024, 5, 0, 6, 7, 8, 9, 10});
    ASSERT_TRUE(cell->WriteConfirmationNote(confirmed));
    // Both 0 and DBL_MAX count as no confirmation time and write the same "removed" note.
    ASSERT_TRUE(cell->WriteConfirmationNote(0));
    ASSERT_TRUE(cell->WriteConfirmationNote(DBL_MAX));
    const QString removed = QStringLiteral("3|Confirmation was removed from Data Cell Spectrum 1|3|0|1");
    // The last column tells whether ConfirmTime equals the time of the note. It is 0 for a
    // confirmation, which keeps the time given, and 1 for a removal, which uses the note's own
    // time.
    EXPECT_EQ(Tool(QStringLiteral("SELECT TreeId, Text, Type, Confirm, ConfirmTime = Time FROM Tbl_TreeNotes "
                                  "ORDER BY ID;")),
              QStringLiteral("3|Confirmed value %1 in Data Cell Spectrum 1|3|0|0\n")
                      .arg(FormatMsTime(confirmed, true)) +
                  removed + QLatin1Char('\n') + removed);
    // The cast removes the decimal point of a REAL, so the text can be compared with the whole
    // milliseconds.
    EXPECT_EQ(Tool(QStringLiteral("SELECT CAST(ConfirmTime AS INTEGER) FROM Tbl_TreeNotes WHERE ID = 1;")),
              QString::number(qint64(confirmed)));
    std::vector<TreeNoteRec> notes;
    ASSERT_TRUE(point.ReadOwnNotes(notes));
    ASSERT_EQ(notes.size(), 3u);
    for (const TreeNoteRec& n : notes) {
        EXPECT_EQ(n.editable, 0);
        EXPECT_EQ(n.failureType, 1);
        EXPECT_TRUE(n.failureUserText.isEmpty());
        EXPECT_EQ(n.failureSeverity, 0);
        EXPECT_EQ(n.failureSolved, 0);
    }

    // A note needs both a parent to belong to and a database to go into. The first cell lacks the
    // parent, the second the database. Both calls return false, and the count of 3 shows that
    // neither left a row behind.
    CDataCellSpec orphan(&m_Db, nullptr);
    orphan.SetId(10);
    EXPECT_FALSE(orphan.WriteConfirmationNote(confirmed));
    CDataCellSpec detached(nullptr, &point);
    EXPECT_FALSE(detached.WriteConfirmationNote(confirmed));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_TreeNotes;")), QStringLiteral("3"));
}
