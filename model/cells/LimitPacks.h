#pragma once

#include "core/XmlItemVect.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class I_DB_TreeItem;
class SeverityBandList;

// The program-wide level factors of fault-source limits: medium is sqrt(2), high is the product
// sqrt(2) x medium in double arithmetic (2.0000000000000004, not exactly 2).
extern const double LimLevelMediumFactor;
extern const double LimLevelHighFactor;

// Kinds of limit packs (the type item).
enum LimitPackType : int32_t {
    LIMIT_PACK_PLAIN = 0,
    LIMIT_PACK_ORDER = 1,         // order pack, or the empty placeholder of analyser limits
    LIMIT_PACK_MACHINE_GROUP = 2, // thresholds from the machine's ISO group
    LIMIT_PACK_LEVEL_FACTOR = 3,
    LIMIT_PACK_THRESHOLD = 4, // the only kind that gives alarm zones
};

// A named set of ascending thresholds in one unit and detection type, with the alarm state of
// each zone between them (one id more than thresholds).
class LimitsPack : public XML_Node {
public:
    LimitsPack();
    void DeclareItems() override;

    int32_t type;
    double quelmlim_lvl;
    double quelmlim_lvl_acc;
    QString guid;
    QString name;
    QString bandGuid;  // empty: bound to no band
    QString stateGuid; // empty: none
    k220::PhysicalUnit unit;
    int32_t detectTp; // 1 RMS, 2 peak, 3 peak-to-peak, 0 none
    XML_ItemVect<SDS_DOUBLE> limits;
    XML_ItemVect<SDS_INT> alarmId;
    int32_t ignore; // non-zero: disabled
    double ord_o;
    double ord_a;
    double ord_p;
};

// The limit packs of a cell (column Limits).
class LimPackVect : public XML_Node {
public:
    LimPackVect();
    void DeclareItems() override;

    XML_ItemVect<LimitsPack> limVect;
};

// Reader of "limVect" under the list's lock: a foreign element ends the list.
void ReadLimitsPackList(QStringView text, void* member, uint32_t size);

// A pack handed out by a cell: it stays alive and unchanged until the holder lets go of it,
// whatever replaces the cell's packs meanwhile.
using LimitsPackPtr = std::shared_ptr<const LimitsPack>;

// One alarm zone of a threshold pack, in r.m.s.
struct LimitZone {
    double low = 0;
    double high = 0;
    SeverityRec level;
};

// The evaluator of one threshold pack, with the pack's order parameters.
struct PackEvaluator {
    PackEvaluator();
    ~PackEvaluator();
    PackEvaluator(PackEvaluator&&) noexcept;
    PackEvaluator& operator=(PackEvaluator&&) noexcept;

    double ord_o = 0;
    double ord_a = 0;
    double ord_p = 0;
    std::unique_ptr<SeverityBandList> evaluator;
};

// Values of a pack read under the lock of its lists.
// One value band of a cell's limits, from low to high in RMS, with its severity level.
struct LimitSeverityBand {
    double low = 0;
    double high = 0;
    SeverityRec level;
};

std::vector<double> GetPackLimits(const LimitsPack& pack);
std::vector<int32_t> GetPackAlarmIds(const LimitsPack& pack);
// Both lists rebuilt whole: the list type only appends.
void SetPackLists(LimitsPack& pack, const std::vector<double>& limits, const std::vector<int32_t>& ids);
// A copy of the pack through its text form.
std::unique_ptr<LimitsPack> CopyLimitsPack(const LimitsPack& pack);

// The static cells below the item that hold a level-factor pack (threshold pack), in tree
// order; false only for a null item or list.
bool CollectCellsWithLevelFactorPacks(I_DB_TreeItem* item, std::vector<CDataCell*>* out);
bool CollectCellsWithThresholdPacks(I_DB_TreeItem* item, std::vector<CDataCell*>* out);
