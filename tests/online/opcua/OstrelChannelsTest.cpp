// The Ostrel readers that turn channels into points (orbit, TP channels, the vibration,
// distance and eccentricity profiles), each against a slot of the server script, the points and
// cells read back from the reopened file.
#include "online/opcua/OstrelTestSupport.h"

using namespace ostreltest;

namespace {

std::function<void(OstrelSpace&, const QString&)> Serving(std::vector<ChannelSpec> channels) {
    // The list is copied into the function, which runs after Serving() has returned. An empty list
    // leaves a slot without channel folders.
    return [channels](OstrelSpace& s, const QString& slot) {
        for (const ChannelSpec& c : channels)
            s.Channel(slot, c);
    };
}

using Reader = std::function<bool(COPCUA_Unit*, COPCUA_Node_Folder*, CBranch*)>;

// Numbers 1 and 2 select vibration and distance; whatever else is passed ends in the default,
// eccentricity, which the cases below ask for as 3. n is the channel number, so Profile(2, 2)
// reads Channel2.
Reader Profile(int profile, int n) {
    return [profile, n](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
        switch (profile) {
        case 1:
            return u->ReadOstrelVibrationChannel(s, c, n);
        case 2:
            return u->ReadOstrelDistanceChannel(s, c, n);
        default:
            return u->ReadOstrelEccentricityChannel(s, c, n);
        }
    };
}

// ChannelSpec serves an Order folder by default as soon as there is an Analysis folder, so a spec
// from here has one even with AnalysisId 0, 2 or 3. Cases with those ids thereby show that the id,
// not the folder, decides whether order cells are made.
ChannelSpec Analysed(const char* name, int evaluation, int analysisId, std::optional<QString> pointId = {}) {
    ChannelSpec c = Ch(name, evaluation, pointId);
    c.analysisId = analysisId;
    return c;
}

const Reader kOrbit = [](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
    return u->ReadOstrelOrbit(s, c);
};

Reader Tp(const char* channel) {
    return [channel](COPCUA_Unit* u, COPCUA_Node_Folder* s, CBranch* c) {
        return u->ReadOstrelTpChannel(s, c, QString::fromLatin1(channel));
    };
}

} // namespace

TEST_F(OstrelTest, OrbitReader) {
    // Its code matches Channel1's 12, so the missing waveform is what makes the reader refuse, and
    // it has to do so before it creates the Orbit branch.
    ChannelSpec noTime = Ch("Channel2", 12);
    noTime.timeData = false;
    constexpr const char* lines = "13 Channel1\\ChannelOK; 14 Channel2\\ChannelOK; 15 Channel1\\TimeData; "
                                  "16 Channel2\\TimeData; 2 Channel1\\RotationFrequency";
    // The two codes may differ if they are of one kind: 12 with 15 and 1 with 3 pass, 6 with 1
    // does not. Code 16 in both gets past that check, since the Orbit branch is created, but then
    // yields no cell and false. With 4 in the third field the cell goes straight into the card's
    // branch.
    RunReaderCases({
        {"velocity and displacement",
         Serving({Ch("Channel1", 6), Ch("Channel2", 1)}),
         1,
         kOrbit,
         false,
         {},
         {}},
        {"acceleration 12 and 15",
         Serving({Ch("Channel1", 12), Ch("Channel2", 15)}),
         1,
         kOrbit,
         true,
         {"Orbit:4"},
         {{"Orbit", "Acc_Orbit|12|8/4|*|2,3|*|*", lines}}},
        {"code 16: the Orbit branch stays empty",
         Serving({Ch("Channel1", 16), Ch("Channel2", 16)}),
         1,
         kOrbit,
         false,
         {"Orbit:4"},
         {}},
        {"two-channel card",
         Serving({Ch("Channel1", 1), Ch("Channel2", 3)}),
         4,
         kOrbit,
         true,
         {},
         {{"Card4", "Displ_Orbit|12|2/6|*|2,3|*|*", lines}}},
        {"Channel2 without TimeData", Serving({Ch("Channel1", 12), noTime}), 1, kOrbit, false, {}, {}},
    });
}

TEST_F(OstrelTest, TpChannelReader) {
    // Evaluation 0 and a missing Evaluation are different: 0 returns true and creates nothing, a
    // missing one returns false, as does a missing folder. Codes 1, 2 and 3 give Temperature,
    // Voltage and Current. The PointId goes into the cell name, as in T101-Voltage, but the point
    // is named after the folder, whereas the vibration reader names the point by its PointId.
    RunReaderCases({
        {"Evaluation 0", Serving({Ch("Channel1A", 0)}), 1, Tp("Channel1A"), true, {}, {}},
        {"current without PointId",
         Serving({Ch("Channel2B", 3)}),
         1,
         Tp("Channel2B"),
         true,
         {"Channel2B:3"},
         {{"Channel2B", "Channel2B-Current|4|23/5|*|*|*|*", "13 Channel2B\\ChannelOK; 1 Channel2B\\Value"}}},
        {"voltage: the point keeps the folder's name",
         Serving({Ch("Channel1A", 2, QString("T101"))}),
         1,
         Tp("Channel1A"),
         true,
         {"Channel1A:3"},
         {{"Channel1A", "T101-Voltage|4|12/4|*|*|*|*", "13 Channel1A\\ChannelOK; 1 Channel1A\\Value"}}},
        {"temperature",
         Serving({Ch("Channel4B", 1, QString("T9"))}),
         1,
         Tp("Channel4B"),
         true,
         {"Channel4B:3"},
         {{"Channel4B", "T9-Temperature|4|10/4|*|*|*|*", "13 Channel4B\\ChannelOK; 1 Channel4B\\Value"}}},
        {"no Evaluation", Serving({Ch("Channel3A", std::nullopt)}), 1, Tp("Channel3A"), false, {}, {}},
        {"no folder", Serving({}), 1, Tp("Channel3A"), false, {}, {}},
    });
}

TEST_F(OstrelTest, VibrationChannelReader) {
    // The detection a wideband cell has when nothing sets one is asked from the class, so the code
    // 4 case can expect it untouched without a fixed number.
    const int plainDetect = CDataCellWideband(nullptr, nullptr).GetDetectType();
    ChannelSpec bands = Analysed("Channel1", 11, 2);
    // Band 1 and the bands between 2 and 5 are absent, so a reader that stops at the first gap
    // would miss these.
    bands.bands = {2, 5};
    ChannelSpec peak = Analysed("Channel1", 10, 3);
    // The main value of code 10 is peak-peak, Acc_PP with detection 3, while the cell of the peak
    // folder is expected as 0P with detection 2, so it must not take over the main cell's
    // detection.
    peak.peakFolder = "PeakValue";
    ChannelSpec noOrder = Analysed("Channel1", 1, 1);
    // AnalysisId 1 asks for orders that are not there. The reader returns false, but the point and
    // the three cells made before that stay in the file.
    noOrder.order = false;
    constexpr const char* value = "13 Channel1\\ChannelOK; 1 Channel1\\Value; 2 Channel1\\RotationFrequency";
    // The speed cell reads RotationFrequency as its own value, number 1, where the other cells
    // refer to the same variable under number 2.
    constexpr const char* speed = "1 Channel1\\RotationFrequency; 13 Channel1\\ChannelOK";
    constexpr const char* time =
        "13 Channel1\\ChannelOK; 1 Channel1\\TimeData; 2 Channel1\\RotationFrequency";
    const QString order = "Channel1\\Analysis\\Order";
    const QString orderLines =
        QString("13 Channel1\\ChannelOK; 3 %1\\Na\\Peak; 4 %1\\Na\\Phase; 5 %1\\Nb\\Peak; 6 %1\\Nb\\Phase; "
                "7 %1\\Nc\\Peak; 8 %1\\Nc\\Phase; 9 %1\\Nd\\Peak; 10 %1\\Nd\\Phase; 11 %1\\Ne\\Peak; "
                "12 %1\\Ne\\Phase; 17 %1\\OrderValid; 2 Channel1\\RotationFrequency")
            .arg(order);
    // The table takes pointers into these arrays, so they have to live until RunReaderCases
    // returns. aps[0] is Na and belongs to Vel_AP_A with -1, aps[4] is Ne and belongs to Vel_AP_E
    // with -5.
    std::vector<QByteArray> aps;
    for (const char* n : {"Na", "Nb", "Nc", "Nd", "Ne"})
        aps.push_back(QString("13 Channel1\\ChannelOK; 3 %1\\%2\\Peak; 4 %1\\%2\\Phase; 17 %1\\OrderValid; "
                              "2 Channel1\\RotationFrequency")
                          .arg(order, n)
                          .toUtf8());
    const QByteArray noDetect = QString("|1|~|%1|*|*|*").arg(plainDetect).toUtf8();
    const QByteArray ol = orderLines.toUtf8();
    RunReaderCases({
        {"velocity RMS with orders",
         Serving({Analysed("Channel1", 7, 1, QString("Bearing 1"))}),
         1,
         Profile(1, 1),
         true,
         {"Bearing 1:3"},
         {{"Bearing 1", "Vel_RMS|1|5/5|1|*|*|*", value},
          {"Bearing 1", "Bearing 1 Speed|6|13/4|*|*|0|*", speed},
          {"Bearing 1", "Vel_Time|9|5/5|*|*|*|*", time},
          {"Bearing 1", "Vel_Order|13|5/5|*|*|*|*", ol.constData()},
          {"Bearing 1", "Vel_AP_A|14|5/5|*|*|*|-1", aps[0].constData()},
          {"Bearing 1", "Vel_AP_B|14|5/5|*|*|*|-2", aps[1].constData()},
          {"Bearing 1", "Vel_AP_C|14|5/5|*|*|*|-3", aps[2].constData()},
          {"Bearing 1", "Vel_AP_D|14|5/5|*|*|*|-4", aps[3].constData()},
          {"Bearing 1", "Vel_AP_E|14|5/5|*|*|*|-5", aps[4].constData()}}},
        {"code 4: no names, units or detection",
         Serving({Analysed("Channel1", 4, 0)}),
         1,
         Profile(1, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", noDetect.constData(), value},
          {"Channel1", "Channel1 Speed|6|13/4|*|*|0|*", speed},
          {"Channel1", "|9|~|*|*|*|*", time}}},
        {"bands 2 and 5 only",
         Serving({bands}),
         1,
         Profile(1, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "Acc_0P|1|8/4|2|*|*|*", value},
          {"Channel1", "Channel1 Speed|6|13/4|*|*|0|*", speed},
          {"Channel1", "Acc_Time|9|8/4|*|*|*|*", time},
          {"Channel1", "Band2_Acc_0P|1|8/4|2|*|*|*",
           "13 Channel1\\ChannelOK; 2 Channel1\\RotationFrequency; 1 Channel1\\Analysis\\Band2\\Value"},
          {"Channel1", "Band5_Acc_0P|1|8/4|2|*|*|*",
           "13 Channel1\\ChannelOK; 2 Channel1\\RotationFrequency; 1 Channel1\\Analysis\\Band5\\Value"}}},
        {"PeakValue folder",
         Serving({peak}),
         1,
         Profile(1, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "Acc_PP|1|8/4|3|*|*|*", value},
          {"Channel1", "Channel1 Speed|6|13/4|*|*|0|*", speed},
          {"Channel1", "Acc_Time|9|8/4|*|*|*|*", time},
          {"Channel1", "PeakValue_Acc_0P|1|8/4|2|*|*|*",
           "13 Channel1\\ChannelOK; 2 Channel1\\RotationFrequency; 1 Channel1\\Analysis\\PeakValue\\Value"}}},
        {"orders without an Order folder",
         Serving({noOrder}),
         1,
         Profile(1, 1),
         false,
         {"Channel1:3"},
         {{"Channel1", "Displ_0P|1|2/6|2|*|*|*", value},
          {"Channel1", "Channel1 Speed|6|13/4|*|*|0|*", speed},
          {"Channel1", "Displ_Time|9|2/6|*|*|*|*", time}}},
        {"no Evaluation: the point stays",
         Serving({Ch("Channel1", std::nullopt)}),
         1,
         Profile(1, 1),
         false,
         {"Channel1:3"},
         {}},
    });
    // The band limits went in as floats.
    std::vector<CDataCell*> cells;
    // The band limits are not part of the cell texts in the table, so they are checked here on the
    // tree that the run leaves behind.
    m_Db->GetTreeRoot()->CollectCells(cells);
    int bandsSeen = 0;
    for (CDataCell* c : cells)
        if (c->GetName() == "Band5_Acc_0P") {
            // Channel() serves 10 * b and 100 * b as the limits, so band 5 runs from 50 to 500.
            EXPECT_FLOAT_EQ(c->GetFreqMin(), 50.0f);
            EXPECT_FLOAT_EQ(c->GetFreqMax(), 500.0f);
            ++bandsSeen;
        }
    // Without this count the test would pass if no cell had that name; it also catches a second
    // one.
    EXPECT_EQ(bandsSeen, 1);
}

TEST_F(OstrelTest, DistanceAndEccentricityReaders) {
    // Code 19 with TimeData off: the value cell is still expected and the reader returns true, but
    // the Time cell falls away.
    ChannelSpec noTime = Ch("Channel1", 19);
    noTime.timeData = false;
    constexpr const char* v2 = "13 Channel2\\ChannelOK; 1 Channel2\\Value; 2 Channel2\\RotationFrequency";
    constexpr const char* s2 = "1 Channel2\\RotationFrequency; 13 Channel2\\ChannelOK";
    constexpr const char* v1 = "13 Channel1\\ChannelOK; 1 Channel1\\Value; 2 Channel1\\RotationFrequency";
    constexpr const char* t1 = "13 Channel1\\ChannelOK; 1 Channel1\\TimeData; 2 Channel1\\RotationFrequency";
    // Distance code 5 is accepted with an empty name and "~" for the unit, and the speed cell is
    // made as usual. Eccentricity keeps its unit 2/6 even for code 3, which has no name, and makes
    // no speed cell, though its cells still refer to RotationFrequency. A missing channel folder
    // returns false before a point is created, whereas the vibration reader leaves the point
    // behind when just the Evaluation is missing.
    RunReaderCases({
        {"distance chosen by ProfileId2",
         Serving({Ch("Channel1", 16), Ch("Channel2", 17, QString("Rod A"))}),
         1,
         Profile(2, 2),
         true,
         {"Rod A:3"},
         {{"Rod A", "Rod Drop|4|2/6|*|*|*|*", v2}, {"Rod A", "Rod A Speed|6|13/4|*|*|0|*", s2}}},
        {"distance code outside the table",
         Serving({Ch("Channel1", 5)}),
         1,
         Profile(2, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "|4|~|*|*|*|*", v1},
          {"Channel1", "Channel1 Speed|6|13/4|*|*|0|*",
           "1 Channel1\\RotationFrequency; 13 Channel1\\ChannelOK"}}},
        {"eccentricity minimum without TimeData",
         Serving({noTime}),
         1,
         Profile(3, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "Eccentricity_Min|46|2/6|*|*|*|*", v1}}},
        {"eccentricity peak-peak with its time cell",
         Serving({Ch("Channel1", 0)}),
         1,
         Profile(3, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "Eccentricity_PP|46|2/6|*|*|*|*", v1}, {"Channel1", "Time|9|2/6|*|*|*|*", t1}}},
        {"eccentricity code 3: no name",
         Serving({Ch("Channel1", 3)}),
         1,
         Profile(3, 1),
         true,
         {"Channel1:3"},
         {{"Channel1", "|46|2/6|*|*|*|*", v1}, {"Channel1", "Time|9|2/6|*|*|*|*", t1}}},
        {"no channel folder", Serving({}), 1, Profile(3, 2), false, {}, {}},
    });
}
