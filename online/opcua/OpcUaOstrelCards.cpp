// The Ostrel card readers of the UM cards' own kinds (speed, shaft vibration, DC) and the
// common readers of every UM card (shaft centre line, DC voltage, order analysis).
#include "online/opcua/OpcUaOstrel.h"

#include "core/FormatString.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "online/opcua/OpcUaUnit.h"

#include <array>

using namespace ostrel;

namespace {

// Builds the data cells of UM cards from a slot folder of the server's node tree. The readers look
// up the channel folders, check the codes or variables that the card must have, then make cells
// and bind them to server variables by path. A cell is fully set up before it goes to StoreAndFile
// or StoreSet, because both delete it on failure and its pointer must not be used afterwards. The
// numbers given to AddLine tell a cell's lines apart: here 13 carries ChannelOK and 2 the rotation
// frequency, while 14 is the second channel's ChannelOK in the cells that bind both channels
// separately.
struct Channels {
    COPCUA_Node_Folder* ch1 = nullptr;
    COPCUA_Node_Folder* ch2 = nullptr;
    COPCUA_Node_Folder* combined = nullptr;
    // The readers test this flag, not the pointer, before they use the combined folder.
    bool hasCombined = false;
};

// Channel1 and Channel2 (both required) and ChannelCombined (looked up, maybe missing).
bool FindChannels(COPCUA_Node_Folder* slot, Channels& c) {
    if (!slot->FindFolder(QStringLiteral("Channel1"), c.ch1) ||
        !slot->FindFolder(QStringLiteral("Channel2"), c.ch2))
        return false;
    c.hasCombined = slot->FindFolder(QStringLiteral("ChannelCombined"), c.combined);
    return true;
}

// The speed cell of a channel folder: RPM, the channel index, its speed and validity lines.
void AddSpeedCell(I_DB_TreeItem* parent, COPCUA_Node_Folder* folder, const QString& name, int channelIndex,
                  const QString& speedVariable) {
    auto* speed = NewCell<CDataCellSpeed>(parent, name);
    speed->SetSpeedChannel(channelIndex);
    speed->SetUnit(k220::UnitRpm);
    AddLine(speed, 1, PathOf(folder, speedVariable));
    AddLine(speed, 13, PathOf(folder, kChannelOK));
    StoreAndFile(speed, parent);
}

// The parent of the two-channel cells: the card itself when it is a two-channel point, else a
// new two-channel point of that name under it (null when it cannot be stored).
I_DB_TreeItem* TwoChannelParent(COPCUA_Unit* unit, CBranch* card, const QString& name) {
    // Cards with profile 101 or 102 are two-channel points already, so their cells go straight
    // under the card. A card with profile 1 to 3 is a general branch and gets an extra level such
    // as "Centerline" or "FO".
    if (card->GetType() == BRANCH_POINT_2D)
        return card;
    return MakeBranch(unit, card, BRANCH_POINT_2D, name);
}

} // namespace

bool COPCUA_Unit::ReadOstrelCenterline(COPCUA_Node_Folder* slot, CBranch* card) {
    Channels c;
    if (!FindChannels(slot, c))
        return false;
    int64_t e = 0;
    // The combined folder's code decides alone when that folder exists; otherwise both channels
    // must have a readable code. A code above 4, such as 5 for velocity, ends the reader before
    // any branch is made.
    if (c.hasCombined) {
        if (!ReadEvaluation(c.combined, e) || e > 4)
            return false;
    } else {
        int64_t e2 = 0;
        if (!ReadEvaluation(c.ch1, e) || e > 4 || !ReadEvaluation(c.ch2, e2) || e2 > 4)
            return false;
    }
    I_DB_TreeItem* parent = TwoChannelParent(this, card, QStringLiteral("Centerline"));
    if (!parent)
        return false;
    auto* cl = NewCell<CDataCellCL>(parent, QStringLiteral("Centerline"));
    AddLine(cl, 13, PathOf(c.ch1, kChannelOK));
    AddLine(cl, 14, PathOf(c.ch2, kChannelOK));
    AddLine(cl, 15, PathOf(c.ch1, QStringLiteral("VoltageDC")));
    AddLine(cl, 16, PathOf(c.ch2, QStringLiteral("VoltageDC")));
    // One speed serves both channels. It comes from the combined folder when there is one, else
    // from channel 1.
    AddLine(cl, 2, PathOf(c.hasCombined ? c.combined : c.ch1, kRotationFrequency));
    cl->SetUnit(k220::UnitMicrometre);
    // The first argument is 2 for channel 1 and 3 for channel 2 in all these readers. A cell of
    // both channels sets the two of them and counts them 0 and 1 in the second argument; a cell of
    // one channel passes 0.
    cl->SetSensorPosition(2, 0);
    cl->SetSensorPosition(3, 1);
    StoreAndFile(cl, parent);
    return true;
}

// Makes six vibration cells and one speed cell directly under the card. Unlike the centre line, it
// needs the combined folder, since the code, the speed and the SMAX value are all read from there.
bool COPCUA_Unit::ReadOstrelXyCard(COPCUA_Node_Folder* slot, CBranch* card) {
    Channels c;
    if (!FindChannels(slot, c) || !c.hasCombined)
        return false;
    int64_t e = 0;
    if (!ReadEvaluation(c.combined, e))
        return false;
    const QString speedLine = PathOf(c.combined, kRotationFrequency);

    auto* overall1 = NewCell<CDataCellWideband>(card);
    overall1->SetSensorPosition(2, 0);
    // Detect type 2 goes with the "0P" names and the Value0P variable; the vibration channel
    // reader pairs the same number with "_0P".
    overall1->SetDetectType(2);
    auto* overall2 = NewCell<CDataCellWideband>(card);
    overall2->SetSensorPosition(3, 0);
    overall2->SetDetectType(2);
    AddLine(overall1, 13, PathOf(c.ch1, kChannelOK));
    AddLine(overall1, 1, PathOf(c.ch1, QStringLiteral("Value0P")));
    AddLine(overall1, 2, speedLine);
    AddLine(overall2, 13, PathOf(c.ch2, kChannelOK));
    AddLine(overall2, 1, PathOf(c.ch2, QStringLiteral("Value0P")));
    AddLine(overall2, 2, speedLine);

    auto* time1 = NewCell<CDataCellTime>(card);
    time1->SetSensorPosition(2, 0);
    auto* time2 = NewCell<CDataCellTime>(card);
    time2->SetSensorPosition(3, 0);
    AddLine(time1, 13, PathOf(c.ch1, kChannelOK));
    AddLine(time1, 1, PathOf(c.ch1, kTimeData));
    AddLine(time1, 2, speedLine);
    AddLine(time2, 13, PathOf(c.ch2, kChannelOK));
    AddLine(time2, 1, PathOf(c.ch2, kTimeData));
    AddLine(time2, 2, speedLine);

    auto* smax = NewCell<CDataCellSMAX>(card);
    smax->SetSensorPosition(2, 0);
    smax->SetSensorPosition(3, 1);
    AddLine(smax, 13, PathOf(c.combined, kChannelOK));
    AddLine(smax, 1, PathOf(c.combined, QStringLiteral("Value")));
    AddLine(smax, 2, speedLine);

    auto* orbit = NewCell<CDataCellOrbit>(card);
    orbit->SetSensorPosition(2, 0);
    orbit->SetSensorPosition(3, 1);
    AddLine(orbit, 13, PathOf(c.combined, kChannelOK));
    AddLine(orbit, 15, PathOf(c.ch1, kTimeData));
    AddLine(orbit, 16, PathOf(c.ch2, kTimeData));
    AddLine(orbit, 2, speedLine);

    const std::array<CDataCell*, 6> cells{overall1, overall2, time1, time2, smax, orbit};
    // A code outside 0 to 15 gives group -1: the cells then keep their default names and units but
    // are still stored with their lines.
    const int group = WideGroup(e);
    if (group >= 0) {
        static const char* const kNames[3][5] = {
            {"Disp 0P Ch1", "Disp 0P Ch2", "Disp Ch1", "Disp Ch2", "Disp Orbit"},
            {"Vel 0P Ch1", "Vel 0P Ch2", "Vel TWF Ch1", "Vel TWF Ch2", "Vel Orbit"},
            {"Acc 0P Ch1", "Acc 0P Ch2", "Acc TWF Ch1", "Acc TWF Ch2", "Acc Orbit"},
        };
        // Indexed by the code itself and not by the group, so it needs an entry for each code from
        // 0 to 15 that WideGroup accepts. Code 8 is group 1: the SMAX cell becomes "Vel SMAX 0P",
        // the first overall cell "Vel 0P Ch1", and all six get mm/s.
        static const char* const kSmax[16] = {
            "Disp PP",      "Disp 0P",     "Disp RMS",    "Disp SMAX 0P",
            "Disp SMAX PP", "Vel PP",      "Vel 0P",      "Vel RMS",
            "Vel SMAX 0P",  "Vel SMAX PP", "Acc PP",      "Acc 0P",
            "Acc RMS",      "Acc SMAX 0P", "Acc SMAX PP", "Absolute shaft vibration",
        };
        // Must stay in the column order of kNames. The SMAX cell is left out because its name
        // comes from kSmax.
        CDataCell* const named[5] = {overall1, overall2, time1, time2, orbit};
        for (int i = 0; i < 5; ++i)
            named[i]->SetName(QString::fromLatin1(kNames[group][i]));
        smax->SetName(QString::fromLatin1(kSmax[e]));
        for (CDataCell* cell : cells)
            cell->SetUnit(GroupUnit(group));
    }
    // Each cell on its own: one that cannot be stored is dropped, the others still go in.
    for (CDataCell* cell : cells)
        StoreAndFile(cell, card);

    AddSpeedCell(card, c.combined, PointName(c.combined, QStringLiteral("Speed_Combined")), 0,
                 QStringLiteral("RotationSpeed"));
    return true;
}

bool COPCUA_Unit::ReadOstrelSpeedCard(COPCUA_Node_Folder* slot, CBranch* card) {
    for (int n = 1; n <= 2; ++n) {
        COPCUA_Node_Folder* channel = nullptr;
        // A missing channel is skipped, so a card with only Channel2 still gets its one speed
        // cell, with channel index 1.
        if (!slot->FindFolder(FormatString(QStringLiteral("Channel%d"), n), channel))
            continue;
        AddSpeedCell(card, channel, PointName(channel, FormatString(QStringLiteral("Speed_Ch%d"), n)), n - 1,
                     QStringLiteral("Speed"));
    }
    return true;
}

bool COPCUA_Unit::ReadOstrelDcCard(COPCUA_Node_Folder* slot, CBranch* card) {
    Channels c;
    if (!FindChannels(slot, c) || !c.hasCombined)
        return false;
    int64_t e = 0;
    if (!ReadEvaluation(c.combined, e))
        return false;
    const QString speedLine = PathOf(c.combined, kRotationFrequency);
    // The texts are fallbacks for folders without a "PointId". Each row binds its own validity and
    // value, while all three share the speed of the combined folder.
    const std::array<std::pair<COPCUA_Node_Folder*, const char*>, 3> rows{
        {{c.ch1, "Channel1"}, {c.ch2, "Channel2"}, {c.combined, "Channel1+2"}}};
    std::array<CDataCell*, 3> cells{};
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* dc = NewCell<CDataCellDC>(card, PointName(rows[i].first, QString::fromLatin1(rows[i].second)));
        AddLine(dc, 13, PathOf(rows[i].first, kChannelOK));
        AddLine(dc, 1, PathOf(rows[i].first, QStringLiteral("Value")));
        AddLine(dc, 2, speedLine);
        dc->SetUnit(k220::UnitMillimetre);
        cells[i] = dc;
    }
    for (CDataCell* cell : cells)
        StoreAndFile(cell, card);
    return true;
}

// Puts the DC voltage of one channel into a point of its own, whatever the card's profile. It
// reads no "Evaluation" code and sets no unit.
bool COPCUA_Unit::ReadOstrelVoltageDcChannel(COPCUA_Node_Folder* slot, CBranch* card, int channel) {
    COPCUA_Node_Folder* folder = nullptr;
    if (!slot->FindFolder(FormatString(QStringLiteral("Channel%d"), channel), folder))
        return false;
    // Looked up only to learn whether the variable exists, before a branch is made for it; the
    // cell itself is bound by path.
    COPCUA_Node_Variable* voltage = nullptr;
    if (!folder->FindVariable(QStringLiteral("VoltageDC"), voltage))
        return false;
    QString pointId;
    // Point and cell share this name: a "PointId" of "P7" gives "P7_DC", and without one channel 2
    // gives "Channel2_DC".
    const QString name = folder->ReadString(QStringLiteral("PointId"), pointId) && !pointId.isEmpty()
                             ? FormatString(QStringLiteral("%s_DC"), pointId)
                             : FormatString(QStringLiteral("Channel%d_DC"), channel);
    CBranch* point = MakeBranch(this, card, BRANCH_POINT_1D, name);
    if (!point)
        return false;
    auto* dc = NewCell<CDataCellDC>(point, name);
    AddLine(dc, 13, PathOf(folder, kChannelOK));
    AddLine(dc, 1, PathOf(folder, QStringLiteral("VoltageDC")));
    return StoreAndFile(dc, point);
}

bool COPCUA_Unit::ReadOstrelOrderAnalysis(COPCUA_Node_Folder* slot, CBranch* card) {
    Channels c;
    if (!FindChannels(slot, c))
        return false;
    int64_t e1 = 0, e2 = 0;
    COPCUA_Node_Folder* speedFolder = c.ch1;
    // If either channel's code cannot be read, the combined code replaces both, even when channel
    // 1 had already given one. The speed line then moves to the combined folder too, so code and
    // speed come from the same place.
    if (!ReadEvaluation(c.ch1, e1) || !ReadEvaluation(c.ch2, e2)) {
        if (!c.hasCombined || !ReadEvaluation(c.combined, e1))
            return false;
        e2 = e1;
        speedFolder = c.combined;
    }
    // Both channels must lie in the same quantity group, because one name prefix and one unit
    // serve the whole set. Codes 6 and 9 go together (both velocity), 4 and 5 do not.
    const int group = WideGroup(e1);
    if (group >= 0 && WideGroup(e2) != group)
        return false;

    COPCUA_Node_Folder* analysis1 = nullptr;
    COPCUA_Node_Folder* analysis2 = nullptr;
    uint64_t id1 = 0, id2 = 0;
    if (!c.ch1->FindFolder(QStringLiteral("Analysis"), analysis1) ||
        !c.ch2->FindFolder(QStringLiteral("Analysis"), analysis2) ||
        !analysis1->ReadUInt64(QStringLiteral("AnalysisId"), id1) ||
        !analysis2->ReadUInt64(QStringLiteral("AnalysisId"), id2))
        return false;
    // Both channels must run the same analysis, and only ids 1 and 11 are read as order analysis
    // here.
    if (id1 != id2 || (id1 != 1 && id1 != 11))
        return false;
    COPCUA_Node_Folder* order1 = nullptr;
    COPCUA_Node_Folder* order2 = nullptr;
    if (!analysis1->FindFolder(QStringLiteral("Order"), order1) ||
        !analysis2->FindFolder(QStringLiteral("Order"), order2))
        return false;

    // Made only after all folders and ids were checked, so a card without order analysis gets no
    // "FO" branch.
    I_DB_TreeItem* parent = TwoChannelParent(this, card, QStringLiteral("FO"));
    if (!parent)
        return false;
    auto* fo = NewCell<CDataCellFO>(parent);
    auto* orders1 = NewCell<CDataCellOrder>(parent);
    auto* orders2 = NewCell<CDataCellOrder>(parent);
    std::array<CDataCell*, 5> components1{};
    std::array<CDataCell*, 5> components2{};
    for (auto* set : {&components1, &components2})
        for (int x = 0; x < 5; ++x) {
            auto* aps = NewCell<CDataCellAPS>(parent);
            // The components are told apart by negative frequency values, -1 for Na to -5 for Ne,
            // the same scheme as in the vibration channel.
            aps->SetFrequencyValue(-(x + 1));
            (*set)[size_t(x)] = aps;
        }
    // StoreSet stores and files the thirteen cells in this order: the FO cell, the two order
    // cells, then five components for each channel.
    std::vector<CDataCell*> cells{fo, orders1, orders2};
    cells.insert(cells.end(), components1.begin(), components1.end());
    cells.insert(cells.end(), components2.begin(), components2.end());

    if (group >= 0) {
        fo->SetName(GroupName(group, "_FO"));
        orders1->SetName(GroupName(group, "_Order_1"));
        orders2->SetName(GroupName(group, "_Order_2"));
        for (int x = 0; x < 5; ++x) {
            // For displacement and x = 2 this gives "Displ_AP_C1" and "Displ_AP_C2", the cells
            // with frequency value -3 and the lines of Nc.
            const QString component = GroupName(group, "_AP_") + QChar(u'A' + x);
            components1[size_t(x)]->SetName(component + QLatin1Char('1'));
            components2[size_t(x)]->SetName(component + QLatin1Char('2'));
        }
        for (CDataCell* cell : cells)
            cell->SetUnit(GroupUnit(group));
    }

    const QString speedLine = PathOf(speedFolder, kRotationFrequency);
    // The FO cell holds both channels, so their line types must not overlap: channel 1 takes 3 to
    // 12 for its components and 17 for OrderValid, channel 2 takes 19 to 28 and 18.
    AddLine(fo, 13, PathOf(c.ch1, kChannelOK));
    AddOrderLines(fo, order1, 3);
    AddLine(fo, 17, PathOf(order1, QStringLiteral("OrderValid")));
    AddLine(fo, 14, PathOf(c.ch2, kChannelOK));
    AddOrderLines(fo, order2, 19);
    AddLine(fo, 18, PathOf(order2, QStringLiteral("OrderValid")));
    AddLine(fo, 2, speedLine);
    const std::array<std::pair<COPCUA_Node_Folder*, COPCUA_Node_Folder*>, 2> sides{
        {{c.ch1, order1}, {c.ch2, order2}}};
    CDataCell* const orderCells[2] = {orders1, orders2};
    // Each order cell holds one channel only, so both use the same types, 3 to 12 and 17, with
    // paths into their own order folder.
    for (size_t k = 0; k < 2; ++k) {
        AddLine(orderCells[k], 13, PathOf(sides[k].first, kChannelOK));
        AddOrderLines(orderCells[k], sides[k].second, 3);
        AddLine(orderCells[k], 17, PathOf(sides[k].second, QStringLiteral("OrderValid")));
        AddLine(orderCells[k], 2, speedLine);
    }
    for (size_t k = 0; k < 2; ++k) {
        const std::array<CDataCell*, 5>& set = k == 0 ? components1 : components2;
        for (int x = 0; x < 5; ++x) {
            CDataCell* aps = set[size_t(x)];
            AddLine(aps, 13, PathOf(sides[k].first, kChannelOK));
            AddComponentLines(aps, sides[k].second, x);
            AddLine(aps, 17, PathOf(sides[k].second, QStringLiteral("OrderValid")));
            AddLine(aps, 2, speedLine);
        }
    }
    return StoreSet(cells, parent);
}
