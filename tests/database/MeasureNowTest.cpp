// Measure-now round trips on cells of a real file under a point of a fake unit: listeners,
// the reports of the unit and the readers with their checks.
#include "OnlineUnitSupport.h"

#include "database/DbRecords.h"
#include "model/cells/DataCell.h"

#include <cstring>

using namespace dbtest;

namespace {

// Two units with a cell each: most tests report on the cell of A and switch its fake unit between
// enabled, disabled and disconnected, while B serves to show that cells do not affect each other.
// An empty unit name gives a cell that belongs to no unit.
class MeasureNowTest : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile(
            {{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}, {QStringLiteral("B"), kFakeUnitType, 1, 1, 0}});
        m_Cell = CellOf(QStringLiteral("A"));
        ASSERT_NE(m_Cell, nullptr);
        ASSERT_NE(m_Db->GetOnlineUnitManager(), nullptr);
        m_Unit = Unit(QStringLiteral("A"));
        ASSERT_NE(m_Unit, nullptr);
    }

    // The item count is taken as given and not derived from a payload, so a test can promise more
    // items than it delivers.
    static DynRecordHeader Header(int32_t dataKind, int32_t count) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(At(10));
        h.DataKind = dataKind;
        h.ItemCount = count;
        return h;
    }
    // A spectrum of kind 2: amplitude i, phases that need wrapping, flag i % 2.
    static std::vector<uint8_t> Kind2Items(int count) {
        // An item takes 17 bytes: four floats at offsets 0, 4, 8 and 12, then a flag byte at 16.
        std::vector<uint8_t> bytes(size_t(count) * 17);
        for (int i = 0; i < count; ++i) {
            uint8_t* p = bytes.data() + size_t(i) * 17;
            const float amp = float(i);
            // Fills the two middle floats with a fixed 7, which would show up if a reader took its
            // phase from the wrong offset.
            const float other = 7.f;
            const float phase = float(i * 37 - 1500); // from -1500 up to 2163 degrees
            // Items of 17 bytes leave most floats unaligned, so they are copied bytewise instead
            // of written through a float pointer.
            std::memcpy(p, &amp, 4);
            std::memcpy(p + 4, &other, 4);
            std::memcpy(p + 8, &other, 4);
            std::memcpy(p + 12, &phase, 4);
            p[16] = uint8_t(i % 2);
        }
        return bytes;
    }

    CDataCell* m_Cell = nullptr;
    FakeUnit* m_Unit = nullptr;
    const k220::PhysicalUnit m_Mm{36, 3, 4, {}, 0};
};

// The full spectrum must come back byte for byte, while the phase spectrum is a rebuilt form with
// amplitude, phase and flag only.
TEST_F(MeasureNowTest, Kind2SpectrumGivesItsPhaseSpectrumInZeroTo360) {
    const std::vector<uint8_t> items = Kind2Items(100);
    ASSERT_EQ(items.size(), 1700u);
    ASSERT_TRUE(
        m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(2, 100), m_Mm, items.data(), int32_t(items.size())));

    int32_t state = -1;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    ASSERT_TRUE(m_Db->GetMeasureNowSpectrum(m_Cell, state, hdr, unit, payload));
    EXPECT_EQ(state, 5);
    EXPECT_EQ(payload, items);
    EXPECT_EQ(hdr.ItemCount, 100);
    EXPECT_EQ(unit.unit, m_Mm.unit);

    ASSERT_TRUE(m_Db->GetMeasureNowPhaseSpectrum(m_Cell, state, hdr, unit, payload));
    // 100 items of 9 bytes: amplitude at 0, wrapped phase at 4, flag at 8.
    ASSERT_EQ(payload.size(), 900u);
    for (int i = 0; i < 100; ++i) {
        const uint8_t* p = payload.data() + i * 9;
        float amp, phase;
        std::memcpy(&amp, p, 4);
        std::memcpy(&phase, p + 4, 4);
        EXPECT_EQ(amp, float(i));
        EXPECT_GE(phase, 0.f);
        EXPECT_LT(phase, 360.f);
        // fmod keeps the sign of its first argument, so a negative rest needs a full turn added:
        // -1500 gives -60 and then 300. The last item, 2163, gives 3 directly.
        double expected = std::fmod(double(i * 37 - 1500), 360.0);
        if (expected < 0)
            expected += 360.0;
        EXPECT_NEAR(phase, expected, 1e-3) << i;
        EXPECT_EQ(p[8], uint8_t(i % 2));
    }
    // Starts with the opposite of the expected answer, so a call that leaves it untouched is
    // noticed.
    bool hasPhase = false;
    EXPECT_TRUE(m_Db->MeasureNowResultHasPhase(m_Cell, hasPhase));
    EXPECT_TRUE(hasPhase);
    // Of kind 2 it is no amplitude spectrum, and no time signal of 100 items.
    EXPECT_FALSE(m_Db->GetMeasureNowAmplitudeSpectrum(m_Cell, state, hdr, unit, payload));
    // A failed reader empties the buffer, so the payload of the earlier successful call cannot be
    // taken for its result.
    EXPECT_TRUE(payload.empty());
    // Read as 5-byte items, the 1700 bytes would be 340, not the 100 the header names.
    EXPECT_FALSE(m_Db->GetMeasureNowTimeSignal(m_Cell, state, hdr, unit, payload));
    EXPECT_EQ(state, 5);
}

TEST_F(MeasureNowTest, RecordReadersCountWholeItems) {
    // 503 bytes of 5-byte items: 100 items and a rest, handed out whole.
    std::vector<uint8_t> bytes(503);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    ASSERT_TRUE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(0, 100), m_Mm, bytes.data(), 503));
    int32_t state = -1;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    EXPECT_TRUE(m_Db->GetMeasureNowTimeSignal(m_Cell, state, hdr, unit, payload));
    EXPECT_EQ(payload, bytes);
    EXPECT_TRUE(m_Db->GetMeasureNowAmplitudeSpectrum(m_Cell, state, hdr, unit, payload));
    EXPECT_EQ(payload.size(), 503u);
    bool hasPhase = true;
    EXPECT_TRUE(m_Db->MeasureNowResultHasPhase(m_Cell, hasPhase));
    EXPECT_FALSE(hasPhase);

    // A truncated result: the header promises more items than the payload holds.
    struct Case {
        int32_t dataKind;
        int32_t count;
        int32_t bytes;
        // A pointer to the reader lets one loop run all cases; the readers share this signature.
        bool (I_Db::*reader)(CDataCell*, int32_t&, DynRecordHeader&, k220::PhysicalUnit&,
                             std::vector<uint8_t>&, QString*);
        bool ok;
    };
    // The sizes sit right at the limits: 9 bytes for an orbit item, 21 for an order item and 9 for
    // a spectrum item of kind 1. So 10 orbit items pass with 90 bytes and fail with 89, and 3
    // order items need 63.
    const Case cases[] = {
        {0, 100, 400, &I_Db::GetMeasureNowTimeSignal, false},
        {0, 10, 90, &I_Db::GetMeasureNowOrbit, true},
        {0, 10, 89, &I_Db::GetMeasureNowOrbit, false},
        {0, 3, 63, &I_Db::GetMeasureNowOrder, true},
        {0, 3, 62, &I_Db::GetMeasureNowOrder, false},
        {1, 4, 36, &I_Db::GetMeasureNowSpectrum, true},
        {1, 4, 36, &I_Db::GetMeasureNowPhaseSpectrum, true},
        {3, 4, 36, &I_Db::GetMeasureNowSpectrum, false}, // no layout for kind 3
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(size_t(c.bytes), 1);
        ASSERT_TRUE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(c.dataKind, c.count), m_Mm, data.data(),
                                                  c.bytes));
        // Filled beforehand so that a failing reader has something to clear; an empty buffer would
        // pass the check below without proof.
        payload.assign(3, 9);
        state = -1;
        EXPECT_EQ((m_Db.get()->*c.reader)(m_Cell, state, hdr, unit, payload, nullptr), c.ok)
            << c.dataKind << " " << c.count << " " << c.bytes;
        // The state is handed out even when the payload is rejected.
        EXPECT_EQ(state, 5);
        EXPECT_EQ(payload.empty(), !c.ok);
    }
}

TEST_F(MeasureNowTest, StatesWithoutResultAndSingleValues) {
    int32_t state = -1;
    QString message;
    DynRecordHeader hdr{};
    k220::PhysicalUnit unit{};
    std::vector<uint8_t> payload;
    MeasValue value{};

    // Nothing reported yet.
    EXPECT_FALSE(m_Db->GetMeasureNowSpectrum(m_Cell, state, hdr, unit, payload, &message));
    // 6 is the state of a cell that has had no report, and the reader returns false with it.
    EXPECT_EQ(state, 6);
    double ms = 0;
    EXPECT_FALSE(m_Db->GetMeasureNowStateTime(m_Cell, ms));

    // State 3 with a text: every reader passes it with no payload.
    m_Db->SetCellMeasureNowState(m_Cell, 3, QStringLiteral("waiting for trigger"), m_Mm);
    // Old contents must be gone afterwards, since this state brings no payload.
    payload.assign(4, 1);
    EXPECT_TRUE(m_Db->GetMeasureNowTimeSignal(m_Cell, state, hdr, unit, payload, &message));
    EXPECT_EQ(state, 3);
    EXPECT_EQ(message, QStringLiteral("waiting for trigger"));
    EXPECT_TRUE(payload.empty());
    EXPECT_EQ(unit.unit, m_Mm.unit);
    bool hasPhase = false;
    // Without a result there is nothing to ask about phases, so the call fails instead of
    // answering no.
    EXPECT_FALSE(m_Db->MeasureNowResultHasPhase(m_Cell, hasPhase));

    // A value read without data: the reset value at the state's time.
    ASSERT_TRUE(m_Db->GetMeasureNowStateTime(m_Cell, ms));
    // The state's time is local time; the 5 seconds allow for a slow run.
    EXPECT_NEAR(ms, GetLocalTimeMs(), 5000);
    // A leftover 42 would show that the reader had not reset the value.
    value.value1 = 42;
    ASSERT_TRUE(m_Db->GetMeasureNowValue(m_Cell, state, value, unit));
    MeasValue reset{};
    InitMeasValue(reset);
    EXPECT_EQ(value.value1, reset.value1);
    EXPECT_EQ(value.severity, reset.severity);
    EXPECT_NEAR(FileTimeToMs(value.time), ms, 1);

    // A single value comes back whole; its header carries its time.
    const MeasValue v = Value(At(5), 2.5);
    ASSERT_TRUE(m_Db->SetCellMeasureNowValue(m_Cell, 5, v, m_Mm));
    MeasValue back{};
    ASSERT_TRUE(m_Db->GetMeasureNowValue(m_Cell, state, back, unit));
    // Compares all bytes, so each field counts and not just the main value.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
    // It is no record of a reader's form.
    EXPECT_FALSE(m_Db->GetMeasureNowTimeSignal(m_Cell, state, hdr, unit, payload));

    // A result that cannot be kept: state 11, and the readers pass it on.
    ASSERT_FALSE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(0, 1), m_Mm, nullptr, -1));
    // The refused report returned false but was not lost: its state became 11 instead of the 5
    // passed in, and the reader succeeds so that the caller learns of it.
    EXPECT_TRUE(m_Db->GetMeasureNowTimeSignal(m_Cell, state, hdr, unit, payload));
    EXPECT_EQ(state, 11);
}

// Goes through the checks one after another, each with its own state and text. The texts are
// compared literally, so a change of wording in the database code has to be made here too.
TEST_F(MeasureNowTest, ReadersNameWhatIsMissing) {
    int32_t state = 0;
    QString message;
    MeasValue value{};
    k220::PhysicalUnit unit{};
    EXPECT_FALSE(m_Db->GetMeasureNowValue(nullptr, state, value, unit, &message));
    EXPECT_EQ(state, 7);
    EXPECT_EQ(message, QStringLiteral("not a valid datacell"));
    // Same state 7 as for a null cell; only the message tells the two apart.
    EXPECT_FALSE(m_Db->GetMeasureNowValue(CellOf(QString()), state, value, unit, &message));
    EXPECT_EQ(state, 7);
    EXPECT_EQ(message, QStringLiteral("datacell is not assigned with online unit"));
    m_Db->SetCellMeasureNowState(m_Cell, 3, QStringLiteral("x"), m_Mm);
    // A state 3 is already stored, yet the lost connection comes first: the reader gives 1 and not
    // 3.
    m_Unit->connected = false;
    EXPECT_FALSE(m_Db->GetMeasureNowValue(m_Cell, state, value, unit, &message));
    EXPECT_EQ(state, 1);
    EXPECT_EQ(message, QStringLiteral("untit Unit A is not connected"));
    double ms = 0;
    EXPECT_FALSE(m_Db->GetMeasureNowStateTime(nullptr, ms));
}

// A listener is used up by the first state other than 0 and must be registered again to hear of
// the next one.
TEST_F(MeasureNowTest, ListenersAreCalledOnceAndRemovedFromAnyCell) {
    CDataCell* other = CellOf(QStringLiteral("B"));
    std::vector<uint64_t> called;
    // Guards the list while a listener adds to it. The checks read it straight after each report,
    // so they count on the listeners having run before the report returns.
    std::mutex lock;
    auto listener = [&](uint64_t h) {
        std::lock_guard guard(lock);
        called.push_back(h);
    };
    uint64_t h1 = 0, h2 = 0, h3 = 0;
    ASSERT_TRUE(m_Db->RegisterMeasureNowListener(m_Cell, listener, h1));
    ASSERT_TRUE(m_Db->RegisterMeasureNowListener(m_Cell, listener, h2));
    ASSERT_TRUE(m_Db->RegisterMeasureNowListener(other, listener, h3));
    // Handles rise with each registration, which the check of the calling order below relies on.
    EXPECT_LT(h1, h2);
    EXPECT_TRUE(m_Cell->HasMeasureNowListeners());

    // Removing by handle finds the cell that holds it.
    m_Db->RemoveMeasureNowListener(h3);
    EXPECT_FALSE(other->HasMeasureNowListeners());
    EXPECT_TRUE(m_Cell->HasMeasureNowListeners());

    // A state 0 calls nobody; the next state calls both, in handle order, once.
    m_Db->SetCellMeasureNowState(m_Cell, 0, QString(), m_Mm);
    EXPECT_TRUE(called.empty());
    m_Db->SetCellMeasureNowState(m_Cell, 2, QStringLiteral("measuring"), m_Mm);
    EXPECT_EQ(called, std::vector<uint64_t>({h1, h2}));
    std::vector<uint8_t> items(10, 0);
    ASSERT_TRUE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(0, 2), m_Mm, items.data(), 10));
    // Both listeners went with state 2, so the finished record calls nobody.
    EXPECT_EQ(called.size(), 2u);
    // h3 was the only listener of this cell and has been removed, so its report adds nothing
    // either.
    m_Db->SetCellMeasureNowState(other, 2, QString(), m_Mm);
    EXPECT_EQ(called.size(), 2u);

    // A result that cannot be kept leaves the listener waiting for the next.
    uint64_t h4 = 0;
    ASSERT_TRUE(m_Db->RegisterMeasureNowListener(m_Cell, listener, h4));
    // The refused record must neither call h4 nor remove it; the valid one that follows then
    // reaches it.
    EXPECT_FALSE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(0, 2), m_Mm, nullptr, -5));
    EXPECT_EQ(called.size(), 2u);
    ASSERT_TRUE(m_Db->SetCellMeasureNowRecord(m_Cell, 5, Header(0, 2), m_Mm, items.data(), 10));
    EXPECT_EQ(called.back(), h4);
}

// Four registrations are refused in turn: no cell, a cell without a unit, a disabled unit, a
// disconnected unit.
TEST_F(MeasureNowTest, RegistrationNeedsAnEnabledConnectedUnit) {
    uint64_t handle = 0;
    int calls = 0;
    EXPECT_FALSE(m_Db->RegisterMeasureNowListener(
        nullptr, [&](uint64_t) { ++calls; }, handle));
    EXPECT_FALSE(m_Db->RegisterMeasureNowListener(
        CellOf(QString()), [&](uint64_t) { ++calls; }, handle));
    m_Unit->enabled = false;
    EXPECT_FALSE(m_Db->RegisterMeasureNowListener(
        m_Cell, [&](uint64_t) { ++calls; }, handle));
    // Enabled again first, so that the missing connection is the only reason left for the last
    // refusal.
    m_Unit->enabled = true;
    m_Unit->connected = false;
    EXPECT_FALSE(m_Db->RegisterMeasureNowListener(
        m_Cell, [&](uint64_t) { ++calls; }, handle));
    EXPECT_FALSE(m_Cell->HasMeasureNowListeners());
    // A state that would call any registered listener, to show that no refused call left one
    // behind.
    m_Db->SetCellMeasureNowState(m_Cell, 2, QString(), m_Mm);
    EXPECT_EQ(calls, 0);
}

} // namespace
