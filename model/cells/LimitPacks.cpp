/*
 * Binds limit packs and their list to named XML items and gives callers plain copies of a pack's
 * thresholds and alarm ids. The list reader and the two getters work under the lock of the list
 * concerned, while SetPackLists replaces both lists and CopyLimitsPack makes an independent pack.
 */
#include "model/cells/LimitPacks.h"

#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellXml.h"

#include <QMutexLocker>

#include <cmath>

// Defined in this order: the high factor is made from the medium one.
const double LimLevelMediumFactor = std::sqrt(2.0);
const double LimLevelHighFactor = std::sqrt(2.0) * LimLevelMediumFactor;

LimitsPack::LimitsPack() : XML_Node(QStringLiteral("LimitsPack")) {
    LimitsPack::DeclareItems();
}

void LimitsPack::DeclareItems() {
    XmlAddInt(*this, "type", type, 0);
    XmlAddDouble(*this, "quelmlim_lvl", quelmlim_lvl, 1.0);
    XmlAddDouble(*this, "quelmlim_lvl_acc", quelmlim_lvl_acc, 1.0);
    XmlAddText(*this, "guid", guid);
    XmlAddText(*this, "name", name);
    XmlAddText(*this, "bandGuid", bandGuid);
    XmlAddText(*this, "stateGuid", stateGuid);
    XmlAddUnit(*this, "unit", unit);
    XmlAddInt(*this, "detectTp", detectTp, 0);
    XmlAddList(*this, "limits", limits);
    XmlAddList(*this, "alarmId", alarmId);
    XmlAddInt(*this, "ignore", ignore, 0);
    XmlAddDouble(*this, "ord_o", ord_o, 0.0);
    XmlAddDouble(*this, "ord_a", ord_a, 0.0);
    XmlAddDouble(*this, "ord_p", ord_p, 0.0);
}

LimPackVect::LimPackVect() : XML_Node(QStringLiteral("LimPackVect")) {
    LimPackVect::DeclareItems();
}

void LimPackVect::DeclareItems() {
    // Declaring starts from an empty list, as for the labels of a cell.
    limVect.RemoveAll();
    AddItem(QStringLiteral("limVect"), &limVect, 0, XmlItemVectToText, ReadLimitsPackList);
}

void ReadLimitsPackList(QStringView text, void* member, uint32_t size) {
    auto* list = static_cast<XML_ItemVect<LimitsPack>*>(member);
    QMutexLocker lock(&list->GetLock());
    XmlItemVectFromText<LimitsPack>(text, member, size);
}

// Defined here and not in the header, which only forward-declares SeverityBandList: the unique_ptr
// needs the complete type wherever it may delete the evaluator.
PackEvaluator::PackEvaluator() = default;
PackEvaluator::~PackEvaluator() = default;
PackEvaluator::PackEvaluator(PackEvaluator&&) noexcept = default;
PackEvaluator& PackEvaluator::operator=(PackEvaluator&&) noexcept = default;

std::vector<double> GetPackLimits(const LimitsPack& pack) {
    // One hold of the lock covers count and values, so they belong together. The alarm ids have a
    // lock of their own and are a separate read.
    QMutexLocker lock(&pack.limits.GetLock());
    std::vector<double> values;
    values.reserve(size_t(pack.limits.GetCount()));
    for (int i = 0; i < pack.limits.GetCount(); ++i)
        values.push_back(pack.limits.GetAt(i)->dVal);
    return values;
}

std::vector<int32_t> GetPackAlarmIds(const LimitsPack& pack) {
    QMutexLocker lock(&pack.alarmId.GetLock());
    std::vector<int32_t> ids;
    ids.reserve(size_t(pack.alarmId.GetCount()));
    for (int i = 0; i < pack.alarmId.GetCount(); ++i)
        ids.push_back(pack.alarmId.GetAt(i)->iVal);
    return ids;
}

void SetPackLists(LimitsPack& pack, const std::vector<double>& limits, const std::vector<int32_t>& ids) {
    // The lengths are not checked: the caller passes one id more than thresholds, for example
    // three ids for two limits.
    pack.limits.RemoveAll();
    for (double v : limits)
        pack.limits.Add(new SDS_DOUBLE(v));
    pack.alarmId.RemoveAll();
    for (int32_t id : ids)
        pack.alarmId.Add(new SDS_INT(id));
}

std::unique_ptr<LimitsPack> CopyLimitsPack(const LimitsPack& pack) {
    auto copy = std::make_unique<LimitsPack>();
    pack.CopyTo(copy.get());
    return copy;
}
