// The Ostrel card readers that turn channels into points: the orbit of a UM card, the TP card's
// channels and the three channel profiles (vibration, distance, eccentricity).
#include "online/opcua/OpcUaOstrel.h"

#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/opcua/OpcUaUnit.h"

#include <array>

using namespace ostrel;

namespace {

// The three lines of a one-channel value: validity, the variable, the speed.
void AddValueLines(CDataCell* cell, COPCUA_Node_Folder* channel, const QString& variable) {
    // The speed is taken from the channel's own folder, so a point made from one channel does not
    // depend on the other or on the combined folder.
    AddLine(cell, 13, PathOf(channel, kChannelOK));
    AddLine(cell, 1, PathOf(channel, variable));
    AddLine(cell, 2, PathOf(channel, kRotationFrequency));
}

// The point of a profile channel: "Channel%d", its name from "PointId", a one-channel point
// under the card (null when the folder is missing or the point cannot be stored).
CBranch* ProfilePoint(COPCUA_Unit* unit, COPCUA_Node_Folder* slot, CBranch* card, int channel,
                      COPCUA_Node_Folder*& folder, QString& pointName) {
    // Serves twice: to find the folder, and as the point's name when the folder has no "PointId".
    const QString folderName = FormatString(QStringLiteral("Channel%d"), channel);
    // The folder is handed back through the reference even if the branch cannot be made
    // afterwards. Callers must test the returned point first, because a missing folder leaves
    // nothing to read from.
    if (!slot->FindFolder(folderName, folder))
        return nullptr;
    pointName = PointName(folder, folderName);
    return MakeBranch(unit, card, BRANCH_POINT_1D, pointName);
}

// The speed cell of a profile point: the point's name and " Speed", channel index 0, Hz.
void AddChannelSpeed(CBranch* point, COPCUA_Node_Folder* channel, const QString& pointName) {
    // Binds the frequency in Hz, unlike the speed cells of the speed and shaft vibration cards,
    // which bind a speed variable in RPM. The result of the store is not passed on, so the caller
    // goes on with its other cells either way.
    auto* speed = NewCell<CDataCellSpeed>(point, pointName + QStringLiteral(" Speed"));
    speed->SetSpeedChannel(0);
    speed->SetUnit(k220::UnitHz);
    AddLine(speed, 1, PathOf(channel, kRotationFrequency));
    AddLine(speed, 13, PathOf(channel, kChannelOK));
    StoreAndFile(speed, point);
}

// A zero-peak value of the vibration channel's analysis folder (a band or the PeakVue value):
// the group's band name after the folder's, the range when the folder gives both limits.
void AddAnalysisValue(CBranch* point, COPCUA_Node_Folder* channel, COPCUA_Node_Folder* folder,
                      const QString& namePrefix, int group) {
    auto* cell = NewCell<CDataCellWideband>(point);
    // Without a quantity group the value is still stored, but with neither unit nor detect type
    // set.
    if (group >= 0) {
        cell->SetUnit(GroupUnit(group));
        cell->SetDetectType(2);
    }
    // For band 3 of a velocity channel this gives "Band3_Vel_0P". GroupName is empty without a
    // group, so the name is then just "Band3_".
    cell->SetName(namePrefix + QLatin1Char('_') + GroupName(group, "_0P"));
    double from = 0, to = 0;
    // Both limits are read before either is set, so the cell never gets only one end of a range.
    if (folder->ReadDouble(QStringLiteral("FrequencyRangeMin"), from) &&
        folder->ReadDouble(QStringLiteral("FrequencyRangeMax"), to)) {
        cell->SetFreqMin(DoubleToFloatSafe(from));
        cell->SetFreqMax(DoubleToFloatSafe(to));
    }
    AddLine(cell, 13, PathOf(channel, kChannelOK));
    AddLine(cell, 2, PathOf(channel, kRotationFrequency));
    AddLine(cell, 1, PathOf(folder, QStringLiteral("Value")));
    StoreAndFile(cell, point);
}

} // namespace

// Makes one orbit cell from the time data of both channels. Both codes must be readable in the
// channel folders; there is no fallback to the combined folder as in the order analysis.
bool COPCUA_Unit::ReadOstrelOrbit(COPCUA_Node_Folder* slot, CBranch* card) {
    COPCUA_Node_Folder* ch1 = nullptr;
    COPCUA_Node_Folder* ch2 = nullptr;
    int64_t q = 0, p = 0;
    if (!slot->FindFolder(QStringLiteral("Channel1"), ch1) ||
        !slot->FindFolder(QStringLiteral("Channel2"), ch2) || !ReadEvaluation(ch1, q) ||
        !ReadEvaluation(ch2, p))
        return false;
    // The orbit gets a single unit, so the second channel must be in the first one's group: codes
    // 0 and 4 match, 4 and 5 do not.
    const int group = WideGroup(q);
    if (group >= 0 && WideGroup(p) != group)
        return false;
    COPCUA_Node_Variable* time1 = nullptr;
    COPCUA_Node_Variable* time2 = nullptr;
    // Only the presence of the time data matters here, as the cell is bound by path. Checking it
    // first avoids an "Orbit" branch for cards that deliver no time data.
    if (!ch1->FindVariable(kTimeData, time1) || !ch2->FindVariable(kTimeData, time2))
        return false;
    I_DB_TreeItem* parent = card;
    if (card->GetType() != BRANCH_POINT_2D) {
        parent = MakeBranch(this, card, BRANCH_POINT_2D, QStringLiteral("Orbit"));
        if (!parent)
            return false;
    }
    if (q > 15)
        return false; // the "Orbit" branch stays
    auto* orbit = NewCell<CDataCellOrbit>(parent);
    if (group >= 0) {
        orbit->SetName(GroupName(group, "_Orbit"));
        orbit->SetUnit(GroupUnit(group));
    }
    AddLine(orbit, 13, PathOf(ch1, kChannelOK));
    AddLine(orbit, 14, PathOf(ch2, kChannelOK));
    AddLine(orbit, 15, PathOf(ch1, kTimeData));
    AddLine(orbit, 16, PathOf(ch2, kTimeData));
    // One speed line serves the whole orbit, taken from channel 1.
    AddLine(orbit, 2, PathOf(ch1, kRotationFrequency));
    orbit->SetSensorPosition(2, 0);
    orbit->SetSensorPosition(3, 1);
    return StoreAndFile(orbit, parent);
}

bool COPCUA_Unit::ReadOstrelTpChannel(COPCUA_Node_Folder* slot, CBranch* card, const QString& channelName) {
    COPCUA_Node_Folder* channel = nullptr;
    int64_t e = 0;
    if (!slot->FindFolder(channelName, channel) || !ReadEvaluation(channel, e))
        return false;
    // Other codes have no pattern or unit in the tables below. The channel is passed over without
    // a point, and that counts as success.
    if (e < 1 || e > 3)
        return true;
    // The branch keeps the channel's own name and only the cell takes the "PointId". With "T5" as
    // the id and code 1, "Channel2A" gets a cell "T5-Temperature" in degrees Celsius.
    const QString pointName = PointName(channel, channelName);
    CBranch* point = MakeBranch(this, card, BRANCH_POINT_1D, channelName);
    if (!point)
        return false;
    static const char* const kPatterns[] = {"%s-Temperature", "%s-Voltage", "%s-Current"};
    static const k220::PhysicalUnit kUnits[] = {k220::UnitCelsius, k220::UnitVolt, k220::UnitMilliampere};
    // Codes start at 1 and the tables at 0; the range check above keeps the index within 0 to 2.
    auto* dc = NewCell<CDataCellDC>(point, FormatString(QString::fromLatin1(kPatterns[e - 1]), pointName));
    dc->SetUnit(kUnits[e - 1]);
    AddLine(dc, 13, PathOf(channel, kChannelOK));
    AddLine(dc, 1, PathOf(channel, QStringLiteral("Value")));
    return StoreAndFile(dc, point);
}

// Builds the point in steps: overall value, speed, time signal, then what the "Analysis" folder
// offers. A step that returns false ends the reader, but the point and the cells stored before it
// stay in the tree.
bool COPCUA_Unit::ReadOstrelVibrationChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel) {
    COPCUA_Node_Folder* folder = nullptr;
    QString pointName;
    CBranch* point = ProfilePoint(this, slot, card, channel, folder, pointName);
    int64_t e = 0;
    // The point must be tested first: when the channel folder is missing, the folder is null and
    // must not reach ReadEvaluation.
    if (!point || !ReadEvaluation(folder, e))
        return false;
    const int group = NarrowGroup(e);

    auto* overall = NewCell<CDataCellWideband>(point);
    if (group >= 0) {
        static const char* const kKinds[] = {"_PP", "_0P", "_RMS"};
        static const int32_t kDetect[] = {3, 2, 1};
        // NarrowGroup accepts only codes whose remainder by 5 is 0, 1 or 2, which keeps the index
        // inside both tables. Code 11 is group 2 and kind 1, so the cell becomes "Acc_0P" in g
        // with detect type 2.
        const int kind = int(e % 5);
        overall->SetName(GroupName(group, kKinds[kind]));
        overall->SetUnit(GroupUnit(group));
        overall->SetDetectType(kDetect[kind]);
    }
    AddValueLines(overall, folder, QStringLiteral("Value"));
    if (!StoreAndFile(overall, point))
        return false;

    AddChannelSpeed(point, folder, pointName);

    // Without a group GroupName is empty; NewCell then sets no name and the cell keeps its default
    // one.
    auto* time = NewCell<CDataCellTime>(point, GroupName(group, "_Time"));
    if (group >= 0)
        time->SetUnit(GroupUnit(group));
    AddValueLines(time, folder, kTimeData);
    if (!StoreAndFile(time, point))
        return false;

    COPCUA_Node_Folder* analysis = nullptr;
    uint64_t analysisId = 0;
    if (!folder->FindFolder(QStringLiteral("Analysis"), analysis) ||
        !analysis->ReadUInt64(QStringLiteral("AnalysisId"), analysisId))
        return false;
    switch (analysisId) {
    case 2:
        // Up to eight bands are tried; a band whose folder is missing is skipped and the later
        // ones are still read.
        for (int band = 1; band <= 8; ++band) {
            const QString bandName = FormatString(QStringLiteral("Band%d"), band);
            COPCUA_Node_Folder* bandFolder = nullptr;
            if (analysis->FindFolder(bandName, bandFolder))
                AddAnalysisValue(point, folder, bandFolder, bandName, group);
        }
        return true;
    case 3: {
        COPCUA_Node_Folder* peak = nullptr;
        // The folder may have either name and "PeakVue" is tried first. The cell's name starts
        // with "PeakValue" in both cases.
        if (!analysis->FindFolder(QStringLiteral("PeakVue"), peak) &&
            !analysis->FindFolder(QStringLiteral("PeakValue"), peak))
            return false;
        AddAnalysisValue(point, folder, peak, QStringLiteral("PeakValue"), group);
        return true;
    }
    case 1: {
        COPCUA_Node_Folder* order = nullptr;
        if (!analysis->FindFolder(QStringLiteral("Order"), order))
            return false;
        auto* orders = NewCell<CDataCellOrder>(point, GroupName(group, "_Order"));
        // The order cell must stay first, as the loop that adds the lines finds component x at
        // index x + 1.
        std::vector<CDataCell*> cells{orders};
        for (int x = 0; x < 5; ++x) {
            auto* aps = NewCell<CDataCellAPS>(point);
            aps->SetFrequencyValue(-(x + 1));
            if (group >= 0)
                aps->SetName(GroupName(group, "_AP_") + QChar(u'A' + x));
            cells.push_back(aps);
        }
        if (group >= 0)
            for (CDataCell* cell : cells)
                cell->SetUnit(GroupUnit(group));
        const QString valid = PathOf(order, QStringLiteral("OrderValid"));
        const QString speed = PathOf(folder, kRotationFrequency);
        AddLine(orders, 13, PathOf(folder, kChannelOK));
        AddOrderLines(orders, order, 3);
        AddLine(orders, 17, valid);
        AddLine(orders, 2, speed);
        for (int x = 0; x < 5; ++x) {
            CDataCell* aps = cells[size_t(x) + 1];
            AddLine(aps, 13, PathOf(folder, kChannelOK));
            AddComponentLines(aps, order, x);
            AddLine(aps, 17, valid);
            AddLine(aps, 2, speed);
        }
        // All six cells go in or none does, while the overall, speed and time cells stored earlier
        // are not touched by a failure here.
        return StoreSet(cells, point);
    }
    // An unknown analysis id is no failure: the point already has its overall, speed and time
    // cells.
    default:
        return true;
    }
}

bool COPCUA_Unit::ReadOstrelDistanceChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel) {
    COPCUA_Node_Folder* folder = nullptr;
    QString pointName;
    CBranch* point = ProfilePoint(this, slot, card, channel, folder, pointName);
    int64_t e = 0;
    if (!point || !ReadEvaluation(folder, e))
        return false;
    auto* dc = NewCell<CDataCellDC>(point);
    static const char* const kNames[] = {"Distance", "Rod Drop", "Rod Gap"};
    // The name table starts at code 16, so code 17 gives index 1, "Rod Drop". With another code
    // the cell is stored without a name or unit of its own.
    if (e >= 16 && e <= 18) {
        dc->SetName(QString::fromLatin1(kNames[e - 16]));
        dc->SetUnit(k220::UnitMicrometre);
    }
    AddValueLines(dc, folder, QStringLiteral("Value"));
    if (!StoreAndFile(dc, point))
        return false;
    AddChannelSpeed(point, folder, pointName);
    return true;
}

bool COPCUA_Unit::ReadOstrelEccentricityChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel) {
    COPCUA_Node_Folder* folder = nullptr;
    QString pointName;
    CBranch* point = ProfilePoint(this, slot, card, channel, folder, pointName);
    int64_t e = 0;
    if (!point || !ReadEvaluation(folder, e))
        return false;
    auto* eccentricity = NewCell<CDataCellEccentricity_Ostrel>(point);
    // Only codes 0, 19 and 20 have a name here. Any other code leaves the default name, and the
    // value is stored all the same.
    if (e == 0)
        eccentricity->SetName(QStringLiteral("Eccentricity_PP"));
    else if (e == 19)
        eccentricity->SetName(QStringLiteral("Eccentricity_Min"));
    else if (e == 20)
        eccentricity->SetName(QStringLiteral("Eccentricity_Max"));
    AddValueLines(eccentricity, folder, QStringLiteral("Value"));
    if (!StoreAndFile(eccentricity, point))
        return false;
    // The time signal is optional: without the variable the point keeps its eccentricity value
    // alone and the reader reports success.
    COPCUA_Node_Variable* timeData = nullptr;
    if (!folder->FindVariable(kTimeData, timeData))
        return true;
    auto* time = NewCell<CDataCellTime>(point, QStringLiteral("Time"));
    time->SetUnit(k220::UnitMicrometre);
    AddValueLines(time, folder, kTimeData);
    return StoreAndFile(time, point);
}
