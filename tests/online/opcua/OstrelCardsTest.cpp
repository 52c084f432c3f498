// The Ostrel card readers of the UM cards' own kinds and the common readers, each against a
// slot of the server script, the cells read back from the reopened file: names, types, units,
// detections, sensor positions, channel indices, frequency values and the OPC lines.
#include "online/opcua/OstrelTestSupport.h"

using namespace ostreltest;

namespace {

// Channel1, Channel2 and, with a value or a point id, ChannelCombined.
std::function<void(OstrelSpace&, const QString&)> Channels(std::optional<int> e1, std::optional<int> e2,
                                                           bool combined = false, std::optional<int> ec = {},
                                                           std::optional<QString> combinedPointId = {}) {
    // The values are captured by copy because the returned function runs later, from the case
    // table, when the parameters of this call are gone.
    return [=](OstrelSpace& s, const QString& slot) {
        s.Channel(slot, Ch("Channel1", e1));
        s.Channel(slot, Ch("Channel2", e2));
        // The flag decides on the folder, not ec: Channels(1, 1, true, std::nullopt) serves a
        // ChannelCombined with its measured values but no Evaluation. Without the flag, ec and
        // combinedPointId have no effect.
        if (combined)
            s.Channel(slot, Ch("ChannelCombined", ec, combinedPointId));
    };
}

const auto kCenterline = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
    return u->ReadOstrelCenterline(s, c);
};
const auto kXy = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) { return u->ReadOstrelXyCard(s, c); };
const auto kSpeed = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
    return u->ReadOstrelSpeedCard(s, c);
};
const auto kDc = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) { return u->ReadOstrelDcCard(s, c); };
const auto kOrders = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
    return u->ReadOstrelOrderAnalysis(s, c);
};

// An expected OPC line is a number and a variable's path below the slot. Without a combined folder
// the rotation frequency, number 2, is Channel1's; with one, just that line moves to
// ChannelCombined.
constexpr const char* kClLines = "13 Channel1\\ChannelOK; 14 Channel2\\ChannelOK; 15 Channel1\\VoltageDC; "
                                 "16 Channel2\\VoltageDC; 2 Channel1\\RotationFrequency";
constexpr const char* kClLinesCombined =
    "13 Channel1\\ChannelOK; 14 Channel2\\ChannelOK; 15 Channel1\\VoltageDC; "
    "16 Channel2\\VoltageDC; 2 ChannelCombined\\RotationFrequency";

} // namespace

// The refused cases differ from a passing one in a single point: velocity code 6 in Channel1, code
// 5 or no code in ChannelCombined, or no Channel2 folder. With 4 in the third field no
// "Centerline" branch is made and the cell sits directly in the card's branch. That branch is
// numbered by the case's place in the table, here the seventh, "Card7", so moving a case means
// renumbering its rows.
TEST_F(OstrelTest, CentreLineReader) {
    RunReaderCases({
        {"no combined folder: speed from Channel1",
         Channels(1, 1),
         1,
         kCenterline,
         true,
         {"Centerline:4"},
         {{"Centerline", "Centerline|17|2/6|*|2,3|*|*", kClLines}}},
        {"combined folder: speed from it",
         Channels(1, 1, true, 1),
         1,
         kCenterline,
         true,
         {"Centerline:4"},
         {{"Centerline", "Centerline|17|2/6|*|2,3|*|*", kClLinesCombined}}},
        {"Channel1 velocity", Channels(6, 1), 1, kCenterline, false, {}, {}},
        {"combined above 4 decides", Channels(1, 1, true, 5), 1, kCenterline, false, {}, {}},
        {"combined without Evaluation", Channels(1, 1, true, std::nullopt), 1, kCenterline, false, {}, {}},
        {"signed codes pass",
         Channels(-1, -3),
         1,
         kCenterline,
         true,
         {"Centerline:4"},
         {{"Centerline", "Centerline|17|2/6|*|2,3|*|*", kClLines}}},
        {"two-channel card takes the cell",
         Channels(2, 2),
         4,
         kCenterline,
         true,
         {},
         {{"Card7", "Centerline|17|2/6|*|2,3|*|*", kClLines}}},
        {"Channel2 missing",
         [](OstrelSpace& s, const QString& slot) { s.Channel(slot, Ch("Channel1", 1)); },
         1,
         kCenterline,
         false,
         {},
         {}},
    });
}

// The code of ChannelCombined picks the prefix and unit of the measuring cells: both channels
// carry 1 throughout, yet 15 gives Acc with 8/4, 2 gives Disp with 2/6 and 9 gives Vel with 5/5.
// Code 20 still yields the cells, with empty names and "~" for the unit. The speed cell stands
// apart: it has 14/4 whatever the code, and is named by the combined PointId or else
// Speed_Combined.
TEST_F(OstrelTest, ShaftVibrationCardReader) {
    // A peak cell takes value and status from its own channel but the speed from ChannelCombined;
    // the same split holds for o2, t1 and t2.
    constexpr const char* o1 =
        "13 Channel1\\ChannelOK; 1 Channel1\\Value0P; 2 ChannelCombined\\RotationFrequency";
    constexpr const char* o2 =
        "13 Channel2\\ChannelOK; 1 Channel2\\Value0P; 2 ChannelCombined\\RotationFrequency";
    constexpr const char* t1 =
        "13 Channel1\\ChannelOK; 1 Channel1\\TimeData; 2 ChannelCombined\\RotationFrequency";
    constexpr const char* t2 =
        "13 Channel2\\ChannelOK; 1 Channel2\\TimeData; 2 ChannelCombined\\RotationFrequency";
    constexpr const char* sm =
        "13 ChannelCombined\\ChannelOK; 1 ChannelCombined\\Value; 2 ChannelCombined\\RotationFrequency";
    constexpr const char* ob = "13 ChannelCombined\\ChannelOK; 15 Channel1\\TimeData; 16 Channel2\\TimeData; "
                               "2 ChannelCombined\\RotationFrequency";
    // In a speed cell the speed is itself the measured value, hence number 1 and no line with
    // number 2.
    constexpr const char* sp = "1 ChannelCombined\\RotationSpeed; 13 ChannelCombined\\ChannelOK";
    RunReaderCases({
        {"acceleration, absolute shaft vibration",
         Channels(1, 1, true, 15, QString("SP-1")),
         4,
         kXy,
         true,
         {},
         {{"Card1", "Acc 0P Ch1|1|8/4|2|2,*|*|*", o1},
          {"Card1", "Acc 0P Ch2|1|8/4|2|3,*|*|*", o2},
          {"Card1", "Acc TWF Ch1|9|8/4|*|2,*|*|*", t1},
          {"Card1", "Acc TWF Ch2|9|8/4|*|3,*|*|*", t2},
          {"Card1", "Absolute shaft vibration|5|8/4|*|2,3|*|*", sm},
          {"Card1", "Acc Orbit|12|8/4|*|2,3|*|*", ob},
          {"Card1", "SP-1|6|14/4|*|*|0|*", sp}}},
        {"displacement RMS, speed without PointId",
         Channels(1, 1, true, 2),
         4,
         kXy,
         true,
         {},
         {{"Card2", "Disp 0P Ch1|1|2/6|2|2,*|*|*", o1},
          {"Card2", "Disp 0P Ch2|1|2/6|2|3,*|*|*", o2},
          {"Card2", "Disp Ch1|9|2/6|*|2,*|*|*", t1},
          {"Card2", "Disp Ch2|9|2/6|*|3,*|*|*", t2},
          {"Card2", "Disp RMS|5|2/6|*|2,3|*|*", sm},
          {"Card2", "Disp Orbit|12|2/6|*|2,3|*|*", ob},
          {"Card2", "Speed_Combined|6|14/4|*|*|0|*", sp}}},
        {"velocity smax peak-peak",
         Channels(1, 1, true, 9),
         4,
         kXy,
         true,
         {},
         {{"Card3", "Vel 0P Ch1|1|5/5|2|2,*|*|*", o1},
          {"Card3", "Vel 0P Ch2|1|5/5|2|3,*|*|*", o2},
          {"Card3", "Vel TWF Ch1|9|5/5|*|2,*|*|*", t1},
          {"Card3", "Vel TWF Ch2|9|5/5|*|3,*|*|*", t2},
          {"Card3", "Vel SMAX PP|5|5/5|*|2,3|*|*", sm},
          {"Card3", "Vel Orbit|12|5/5|*|2,3|*|*", ob},
          {"Card3", "Speed_Combined|6|14/4|*|*|0|*", sp}}},
        {"code 20: cells without names and units",
         Channels(1, 1, true, 20),
         4,
         kXy,
         true,
         {},
         {{"Card4", "|1|~|2|2,*|*|*", o1},
          {"Card4", "|1|~|2|3,*|*|*", o2},
          {"Card4", "|9|~|*|2,*|*|*", t1},
          {"Card4", "|9|~|*|3,*|*|*", t2},
          {"Card4", "|5|~|*|2,3|*|*", sm},
          {"Card4", "|12|~|*|2,3|*|*", ob},
          {"Card4", "Speed_Combined|6|14/4|*|*|0|*", sp}}},
        {"no combined folder", Channels(1, 1), 4, kXy, false, {}, {}},
        {"combined without Evaluation", Channels(1, 1, true, std::nullopt), 4, kXy, false, {}, {}},
    });
}

// A missing channel folder does not make the speed reader fail: with one channel it makes one
// cell, with none it returns true and makes nothing. The DC reader, in contrast, refuses a
// ChannelCombined without Evaluation although both channels have theirs.
TEST_F(OstrelTest, SpeedAndDcCardReaders) {
    // The expected channel index is 1, so the index follows the folder's number and not the count
    // of folders found.
    const auto only2 = [](OstrelSpace& s, const QString& slot) { s.Channel(slot, Ch("Channel2", 1)); };
    const auto named = [](OstrelSpace& s, const QString& slot) {
        s.Channel(slot, Ch("Channel1", 1, QString("N1")));
        // The optional holds a value, so Channel() does write a PointId variable here; the reader
        // must still fall back to Speed_Ch2, as if there were none.
        s.Channel(slot, Ch("Channel2", 1, QString("")));
    };
    // Covers the three ways a DC cell gets its name: D1 from the PointId, Channel2 from the folder
    // and Channel1+2 for the combined one. The combined code 0 counts as present, which a test for
    // a non-zero value would get wrong.
    const auto dcNamed = [](OstrelSpace& s, const QString& slot) {
        s.Channel(slot, Ch("Channel1", 1, QString("D1")));
        s.Channel(slot, Ch("Channel2", 1));
        s.Channel(slot, Ch("ChannelCombined", 0));
    };
    RunReaderCases({
        {"speed card with only Channel2",
         only2,
         3,
         kSpeed,
         true,
         {},
         {{"Card1", "Speed_Ch2|6|14/4|*|*|1|*", "1 Channel2\\Speed; 13 Channel2\\ChannelOK"}}},
        {"speed card, a PointId and an empty one",
         named,
         3,
         kSpeed,
         true,
         {},
         {{"Card2", "N1|6|14/4|*|*|0|*", "1 Channel1\\Speed; 13 Channel1\\ChannelOK"},
          {"Card2", "Speed_Ch2|6|14/4|*|*|1|*", "1 Channel2\\Speed; 13 Channel2\\ChannelOK"}}},
        {"speed card without channels", [](OstrelSpace&, const QString&) {}, 3, kSpeed, true, {}, {}},
        {"DC card",
         dcNamed,
         4,
         kDc,
         true,
         {},
         {{"Card4", "D1|4|2/5|*|*|*|*",
           "13 Channel1\\ChannelOK; 1 Channel1\\Value; 2 ChannelCombined\\RotationFrequency"},
          {"Card4", "Channel2|4|2/5|*|*|*|*",
           "13 Channel2\\ChannelOK; 1 Channel2\\Value; 2 ChannelCombined\\RotationFrequency"},
          {"Card4", "Channel1+2|4|2/5|*|*|*|*",
           "13 ChannelCombined\\ChannelOK; 1 ChannelCombined\\Value; 2 ChannelCombined\\RotationFrequency"}}},
        {"DC card whose combined folder has no Evaluation",
         Channels(1, 1, true, std::nullopt),
         4,
         kDc,
         false,
         {},
         {}},
    });
}

TEST_F(OstrelTest, DcVoltageReader) {
    // The table's reader type has no room for a channel number, so it is bound here; n is copied
    // into the inner function because voltage() has returned by the time that runs.
    const auto voltage = [](int n) {
        return [n](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
            return u->ReadOstrelVoltageDcChannel(s, c, n);
        };
    };
    const auto withPointId = [](OstrelSpace& s, const QString& slot) {
        s.Channel(slot, Ch("Channel1", 1));
        s.Channel(slot, Ch("Channel2", 1, QString("X12")));
    };
    const auto noVoltage = [](OstrelSpace& s, const QString& slot) {
        // Evaluation and PointId are present, so the missing variable is the one reason to refuse.
        // No X12_DC branch is expected, so the reader has to look for VoltageDC before it creates
        // the point.
        ChannelSpec c = Ch("Channel2", 1, QString("X12"));
        c.voltageDc = false;
        s.Channel(slot, c);
    };
    RunReaderCases({
        {"PointId X12",
         withPointId,
         1,
         voltage(2),
         true,
         {"X12_DC:3"},
         {{"X12_DC", "X12_DC|4|*|*|*|*|*", "13 Channel2\\ChannelOK; 1 Channel2\\VoltageDC"}}},
        {"no PointId",
         Channels(1, 1),
         1,
         voltage(2),
         true,
         {"Channel2_DC:3"},
         {{"Channel2_DC", "Channel2_DC|4|*|*|*|*|*", "13 Channel2\\ChannelOK; 1 Channel2\\VoltageDC"}}},
        {"channel 1",
         Channels(1, 1),
         1,
         voltage(1),
         true,
         {"Channel1_DC:3"},
         {{"Channel1_DC", "Channel1_DC|4|*|*|*|*|*", "13 Channel1\\ChannelOK; 1 Channel1\\VoltageDC"}}},
        {"no VoltageDC variable", noVoltage, 1, voltage(2), false, {}, {}},
    });
}

namespace {

// The ten component lines of an order folder from the first type on.
QString Components(const char* order, int first) {
    QStringList parts;
    int type = first;
    for (const char* n : {"Na", "Nb", "Nc", "Nd", "Ne"}) {
        parts << QString("%1 %2\\%3\\Peak").arg(type++).arg(order, n);
        parts << QString("%1 %2\\%3\\Phase").arg(type++).arg(order, n);
    }
    return parts.join("; ");
}

// The thirteen cells of the order analysis: names by the prefix (empty: none), the unit and
// the folder of the speed line.
std::vector<Want> OrderSet(const char* parent, const QString& prefix, const char* unit, const char* speed) {
    // The rows hold bare pointers into these arrays. Growing the vector moves the QByteArray
    // objects but not their character data, so pointers handed out earlier stay valid. Nothing is
    // removed, so the list grows with each call.
    static std::vector<QByteArray> keep; // the texts outlive the table
    auto text = [](const QString& s) {
        keep.push_back(s.toUtf8());
        return keep.back().constData();
    };
    const char* o1 = "Channel1\\Analysis\\Order";
    const char* o2 = "Channel2\\Analysis\\Order";
    const QString sp = QString("2 %1\\RotationFrequency").arg(speed);
    // An empty prefix must give an empty name, not a bare suffix such as _FO: that is what a code
    // without a name is expected to produce.
    auto name = [&](const char* suffix) { return prefix.isEmpty() ? QString() : prefix + suffix; };
    std::vector<Want> out;
    // This cell joins both channels, so Channel2 needs numbers of its own: 14, 18 and 19 to 28,
    // next to 13, 17 and 3 to 12 for Channel1. In the single-channel cells further down, Channel2
    // uses the same numbers as Channel1.
    out.push_back({parent, text(QString("%1|27|%2|*|*|*|*").arg(name("_FO"), unit)),
                   text(QString("13 Channel1\\ChannelOK; %1; 17 %2\\OrderValid; 14 Channel2\\ChannelOK; %3; "
                                "18 %4\\OrderValid; %5")
                            .arg(Components(o1, 3), o1, Components(o2, 19), o2, sp))});
    for (int k = 1; k <= 2; ++k) {
        const char* o = k == 1 ? o1 : o2;
        out.push_back({parent,
                       text(QString("%1|13|%2|*|*|*|*").arg(name(k == 1 ? "_Order_1" : "_Order_2"), unit)),
                       text(QString("13 Channel%1\\ChannelOK; %2; 17 %3\\OrderValid; %4")
                                .arg(k)
                                .arg(Components(o, 3), o, sp))});
    }
    for (int k = 1; k <= 2; ++k) {
        const char* o = k == 1 ? o1 : o2;
        // Example for prefix Displ, unit 2/6, k = 2 and x = 2: the folder is Nc, the name
        // Displ_AP_C2 and the frequency value -3, so the cell text is Displ_AP_C2|14|2/6|*|*|*|-3.
        // Peak and Phase are 3 and 4 for whichever component, since the cell holds just one.
        for (int x = 0; x < 5; ++x) {
            const QString component = QString("N") + QChar('a' + x);
            const QString n =
                prefix.isEmpty() ? QString() : QString("%1_AP_%2%3").arg(prefix).arg(QChar('A' + x)).arg(k);
            out.push_back({parent, text(QString("%1|14|%2|*|*|*|%3").arg(n, unit).arg(-(x + 1))),
                           text(QString("13 Channel%1\\ChannelOK; 3 %2\\%3\\Peak; 4 %2\\%3\\Phase; "
                                        "17 %2\\OrderValid; %4")
                                    .arg(k)
                                    .arg(o, component, sp))});
        }
    }
    return out;
}

std::function<void(OstrelSpace&, const QString&)> OstrelCardsAnalysed(std::optional<int> e1, std::optional<int> e2,
                                                           int id1, int id2, std::optional<int> combined = {},
                                                           bool order2 = true) {
    return [=](OstrelSpace& s, const QString& slot) {
        ChannelSpec c1 = Ch("Channel1", e1);
        c1.analysisId = id1;
        ChannelSpec c2 = Ch("Channel2", e2);
        c2.analysisId = id2;
        // With order2 false the Analysis folder and its AnalysisId stay and the Order folder alone
        // is gone, so the refusal can be put down to that.
        c2.order = order2;
        s.Channel(slot, c1);
        s.Channel(slot, c2);
        if (combined)
            s.Channel(slot, Ch("ChannelCombined", combined));
    };
}

} // namespace

// AnalysisId 1 or 11 is accepted if both channels have the same one; 1 with 11, or 2 twice, is
// refused. The codes may differ within one kind: 12 with 15 passes, 1 with 7 does not. When
// Channel2 has no code, the combined code 6 overrides even Channel1's 1, giving Vel, and the speed
// line moves to ChannelCombined. With both codes present the combined folder is ignored.
TEST_F(OstrelTest, OrderAnalysisReader) {
    RunReaderCases({
        {"AnalysisId 1 and 11", OstrelCardsAnalysed(1, 1, 1, 11), 1, kOrders, false, {}, {}},
        {"both 11: the thirteen cells under FO",
         OstrelCardsAnalysed(1, 1, 11, 11),
         1,
         kOrders,
         true,
         {"FO:4"},
         OrderSet("FO", "Displ", "2/6", "Channel1")},
        {"displacement and velocity", OstrelCardsAnalysed(1, 7, 1, 1), 1, kOrders, false, {}, {}},
        {"code 16 passes without names",
         OstrelCardsAnalysed(16, 3, 1, 1),
         1,
         kOrders,
         true,
         {"FO:4"},
         OrderSet("FO", "", "~", "Channel1")},
        {"two-channel card",
         OstrelCardsAnalysed(12, 15, 1, 1),
         4,
         kOrders,
         true,
         {},
         OrderSet("Card5", "Acc", "8/4", "Channel1")},
        {"Channel2 without Evaluation: the combined code",
         OstrelCardsAnalysed(1, std::nullopt, 1, 1, 6),
         1,
         kOrders,
         true,
         {"FO:4"},
         OrderSet("FO", "Vel", "5/5", "ChannelCombined")},
        {"both codes read: Channel1's speed although combined exists",
         OstrelCardsAnalysed(6, 6, 1, 1, 1),
         1,
         kOrders,
         true,
         {"FO:4"},
         OrderSet("FO", "Vel", "5/5", "Channel1")},
        {"no Order in Channel2", OstrelCardsAnalysed(1, 1, 1, 1, std::nullopt, false), 1, kOrders, false, {}, {}},
        {"AnalysisId 2", OstrelCardsAnalysed(1, 1, 2, 2), 1, kOrders, false, {}, {}},
    });
}
