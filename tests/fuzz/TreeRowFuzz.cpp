// The texts of a Tbl_Tree row from outside (a database file): bands, groups and parameters,
// separated by 0x01 bytes, read into a branch whose parameter walks then run: bands,
// groups, gearbox ratios and bearing lists, the machine data and the texts written back and
// read again.
#include "model/tree/Branch.h"
#include "model/tree/MachParam.h"
#include "model/tree/TreeXml.h"

#include "FuzzSupport.h"

#include <QList>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x01');
    TreeItemRec row;
    row.ID = 5;
    row.Type = BRANCH_POINT_2D;
    row.Speed_Factor = 1.0;
    row.Bands = QString::fromUtf8(parts.value(0));
    row.Groups = QString::fromUtf8(parts.value(1));
    row.XmlParams = QString::fromUtf8(parts.value(2));
    CBranch machine(nullptr, nullptr, BRANCH_MACHINE);
    try {
        machine.GetParams()->FromText(row.XmlParams); // the core's reader may give up by throwing
    } catch (const XmlException&) {
    }
    auto* point = new CBranch(nullptr, row);
    machine.InsertChildSorted(point);

    std::vector<std::unique_ptr<BandXml>> bands;
    point->GetBands(bands, true);
    point->SetBands(bands);
    std::unique_ptr<GroupsXml> groups = point->GetGroupsCopy();
    (void)FindGroupOfPoint(&machine, point);
    double ratio = 0;
    for (int32_t stage = -1; stage < 4; ++stage)
        (void)machine.GetGearboxRatio(stage, ratio);
    (void)point->GetLocation();
    (void)point->GetPointSpeedFactor();
    std::vector<CollectedBearing> collected;
    point->CollectBearings(25.0, collected);
    const XmlGearbox& gearbox = *machine.GetParams()->Gearbox;
    for (int i = 0; i < gearbox.Stages.GetCount(); ++i) {
        const XmlGearboxStage& s = *gearbox.Stages.GetAt(i);
        (void)WriteBearingListJson(ReadBearingListJson(s.B_In, true));
        (void)GearboxStageHasBearings(s);
    }
    JMachParam mach(*point->GetParams());
    (void)mach.GetRatedPower(k220::UnitWatt);
    (void)mach.GetManufacturer();
    (void)mach.GetVfd();
    int32_t mode = 0;
    double w = 0, d = 0;
    (void)point->GetAdvVelLimits(mode, w, d);
    (void)point->GetAdvAccLimits(mode, w, d);

    XmlTreeParams again;
    again.FromText(point->GetParams()->ToText());
    return 0;
}
