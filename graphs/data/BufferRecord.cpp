#include "graphs/data/BufferRecord.h"

#include "analyser/project/RecordHeader.h"
#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

RecordPreviewChannel* FindChannel(const std::vector<std::unique_ptr<RecordPreviewChannel>>& list,
                                  int32_t channel) {
    for (const auto& one : list)
        if (one && one->channel == channel)
            return one.get();
    return nullptr;
}

bool IsRecordingCell(const CDataCell* cell) {
    return dynamic_cast<const CDataCellRecord*>(cell) != nullptr;
}

template <class T, class Base>
void AppendProviders(const std::vector<std::unique_ptr<T>>& from, std::vector<Base*>& list) {
    for (const auto& one : from)
        if (auto* typed = dynamic_cast<T*>(one.get()))
            list.push_back(typed);
}

} // namespace

// ======== Providers ========

RecordPreviewChannel* CRecordProviderBase::FindPreview() const {
    if (!m_pGroup)
        return nullptr;
    switch (GetChannelKind()) {
    case kRecChannelSpeed:
        return m_pGroup->FindSpeedPreview(m_RecordingId, m_Channel);
    case kRecChannelAC:
        return m_pGroup->FindACPreview(m_RecordingId, m_Channel);
    case kRecChannelDC:
        return m_pGroup->FindDCPreview(m_RecordingId, m_Channel);
    default:
        return nullptr;
    }
}

bool CRecordProviderBase::GetYRange(CScale& scale) const {
    const RecordPreviewChannel* preview = FindPreview();
    if (!preview)
        return false;
    scale.SetRange(preview->minimum, preview->maximum);
    return true;
}

bool CRecordProviderBase::GetXRange(CScale& scale) const {
    const RecordPreviewChannel* preview = FindPreview();
    if (!preview)
        return false;
    scale.SetRange(0, double(int64_t(preview->count) - 1) * preview->interval);
    return true;
}

void CRecordProviderBase::GetUnit(k220::PhysicalUnit& unit) const {
    const RecordPreviewChannel* preview = FindPreview();
    unit = preview ? preview->unit : k220::PhysicalUnit{};
}

QString CRecordProviderBase::GetUnitText() const {
    k220::PhysicalUnit unit;
    GetUnit(unit);
    return UnitToText(unit);
}

QString CRecordProviderBase::GetLegendText() const {
    CScale range;
    GetYRange(range);
    QString name;
    switch (GetChannelKind()) {
    case kRecChannelSpeed:
        name = g_strUnits.Speed;
        break;
    case kRecChannelAC:
        name = g_strCommon.AC + QLatin1Char(' ') + FormatIntGrouped(m_Channel + 1);
        break;
    case kRecChannelDC:
        name = g_strCommon.DC + QLatin1Char(' ') + FormatIntGrouped(m_Channel + 1);
        break;
    default:
        return QString();
    }
    const int digits = g_UserGlobalSettings.ValPrec;
    return QStringLiteral("%1 (%2; %3) %4")
        .arg(name, FormatValueText(range.from, digits), FormatValueText(range.to, digits), GetUnitText());
}

bool CRecordProviderBase::CopyPreview(RecordPreviewChannel*& out, int floatsPerPoint) const {
    if (out)
        return false;
    const RecordPreviewChannel* preview = FindPreview();
    if (!preview)
        return false;
    auto copy = std::make_unique<RecordPreviewChannel>();
    copy->channel = preview->channel;
    copy->count = preview->count;
    copy->interval = preview->interval;
    copy->minimum = preview->minimum;
    copy->maximum = preview->maximum;
    const size_t floats = size_t(std::max(0, preview->count)) * size_t(floatsPerPoint);
    copy->values.reset(new (std::nothrow) float[std::max<size_t>(floats, 1)]);
    if (!copy->values)
        return false;
    if (floats > 0 && preview->values)
        std::memcpy(copy->values.get(), preview->values.get(), floats * sizeof(float));
    out = copy.release();
    return true;
}

bool CProviderRecAC::GetRanges(std::vector<std::pair<float, float>>& ranges, double& spacing) {
    RecordPreviewChannel* copy = nullptr;
    if (!GetRange(copy))
        return false;
    std::unique_ptr<RecordPreviewChannel> owned(copy);
    ranges.resize(size_t(std::max(0, owned->count)));
    for (size_t i = 0; i < ranges.size(); ++i)
        ranges[i] = {owned->values[2 * i], owned->values[2 * i + 1]};
    spacing = owned->interval;
    return true;
}

namespace {

template <class P> bool CopyValues(const P& provider, std::vector<float>& values, double& spacing) {
    RecordPreviewChannel* copy = nullptr;
    if (!provider.GetValues(copy))
        return false;
    std::unique_ptr<RecordPreviewChannel> owned(copy);
    values.assign(owned->values.get(), owned->values.get() + std::max(0, owned->count));
    spacing = owned->interval;
    return true;
}

} // namespace

bool CProviderRecDC::GetValues(std::vector<float>& values, double& spacing) {
    return CopyValues(*this, values, spacing);
}

bool CProviderRecSpeed::GetValues(std::vector<float>& values, double& spacing) {
    return CopyValues(*this, values, spacing);
}

// ======== Group ========

CRecordProvGroup::~CRecordProvGroup() {
    Clear();
}

void CRecordProvGroup::Clear() {
    for (RecordEntry* entry : m_Entries)
        delete entry;
    m_Entries.clear();
}

bool CRecordProvGroup::Fill() {
    Clear();
    if (!IsRecordingCell(m_pCell))
        return true;
    if (!m_pCell->GetDb())
        return false;
    std::vector<RecordingRec> list;
    m_pCell->GetSignalRecordList(list);
    for (const RecordingRec& rec : list) {
        k220::RecordHeader header;
        k220::InitRecordHeader(header);
        if (!m_pCell->ReadSignalRecordHeader(rec.Id, header))
            continue;
        auto* entry = new RecordEntry;
        entry->id = rec.Id;
        entry->time = SqlTimestampToMs(rec.Time);
        const k220::RecordAcquisition& a = header.channelSetup.acquisition;
        const uint32_t speedCount = std::min<uint32_t>(a.speedChannelCount, 1);
        for (uint32_t i = 0; i < speedCount; ++i)
            if (a.speedGroupEnabled != 0)
                entry->speedProviders.push_back(
                    std::make_unique<CProviderRecSpeed>(this, rec.Id, int32_t(i)));
        for (uint32_t i = 0; i < std::min<uint32_t>(a.dcChannelCount, k220::RecordGroupChannels); ++i)
            if (a.dcEnabled[i] != 0)
                entry->dcProviders.push_back(std::make_unique<CProviderRecDC>(this, rec.Id, int32_t(i)));
        for (uint32_t i = 0; i < std::min<uint32_t>(a.dynamicChannelCount, k220::RecordGroupChannels); ++i)
            if (a.dynamicEnabled[i] != 0)
                entry->acProviders.push_back(std::make_unique<CProviderRecAC>(this, rec.Id, int32_t(i)));
        m_Entries.push_back(entry);
    }
    return true;
}

int CRecordProvGroup::GetCurrentRecordingIndex() {
    if (m_Entries.empty())
        return -1;
    if (m_CurrentId <= 0)
        m_CurrentId = m_Entries.front()->id;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i] && m_Entries[i]->id == m_CurrentId)
            return int(i);
    return -1;
}

bool CRecordProvGroup::GetCurrentRecordingTime(double& time) {
    const int i = GetCurrentRecordingIndex();
    if (i < 0)
        return false;
    time = m_Entries[size_t(i)]->time;
    return true;
}

RecordEntry* CRecordProvGroup::FindEntry(int32_t recordingId) {
    for (RecordEntry* entry : m_Entries)
        if (entry && entry->id == recordingId)
            return entry;
    return nullptr;
}

bool CRecordProvGroup::LoadPreview(int32_t recordingId) {
    RecordEntry* entry = IsRecordingCell(m_pCell) ? FindEntry(recordingId) : nullptr;
    if (!entry)
        return false;
    if (entry->preview)
        entry->preview->Clear();
    else
        entry->preview = std::make_unique<RecordPreview>();
    return m_pCell->ReadSignalRecordPreview(recordingId, *entry->preview);
}

RecordPreview* CRecordProvGroup::EnsurePreview(int32_t recordingId) {
    RecordEntry* entry = FindEntry(recordingId);
    if (!entry)
        return nullptr;
    if (entry->preview)
        return entry->preview.get();
    // A preview that cannot be read is dropped, so that the next request reads again.
    if (!LoadPreview(recordingId)) {
        entry->preview.reset();
        return nullptr;
    }
    return entry->preview.get();
}

RecordPreviewChannel* CRecordProvGroup::FindACPreview(int32_t recordingId, int32_t channel) {
    RecordPreview* preview = EnsurePreview(recordingId);
    return preview ? FindChannel(preview->pair, channel) : nullptr;
}

RecordPreviewChannel* CRecordProvGroup::FindDCPreview(int32_t recordingId, int32_t channel) {
    RecordPreview* preview = EnsurePreview(recordingId);
    return preview ? FindChannel(preview->analog, channel) : nullptr;
}

RecordPreviewChannel* CRecordProvGroup::FindSpeedPreview(int32_t recordingId, int32_t channel) {
    RecordPreview* preview = EnsurePreview(recordingId);
    return preview ? FindChannel(preview->speed, channel) : nullptr;
}

// ======== Buffer ========

CBuffer_Record::CBuffer_Record(GraphParams* params, I_Db* db, std::atomic<int>* stop)
    : m_pParams(params), m_pDb(db), m_pStop(stop) {
    m_Current = 0;
    BuildGroups();
    if (!m_Groups.empty())
        m_Current = int(m_Groups.size()) - 1;
}

CBuffer_Record::~CBuffer_Record() {
    DeleteGroups();
}

void CBuffer_Record::DeleteGroups() {
    for (CRecordProvGroup* group : m_Groups)
        delete group;
    m_Groups.clear();
}

bool CBuffer_Record::BuildGroups() {
    if (!m_pParams || !m_pParams->ViewParams || !m_pDb)
        return false;
    DeleteGroups();
    std::lock_guard<QRecursiveMutex> lock(m_pParams->Cells.GetLock());
    for (int i = 0; i < m_pParams->Cells.GetCount(); ++i) {
        SDSDCRec* entry = m_pParams->Cells[i];
        CDataCell* cell = entry ? m_pDb->FindCell(entry->DataCellId) : nullptr;
        if (!cell)
            continue;
        auto* group = new CRecordProvGroup(cell);
        group->Fill();
        m_Groups.push_back(group);
    }
    return true;
}

bool CBuffer_Record::Rebuild() {
    DeleteGroups();
    return BuildGroups();
}

bool CBuffer_Record::HasViewParams() const {
    return m_pParams && m_pParams->ViewParams;
}

bool CBuffer_Record::HasCellData() const {
    for (const CRecordProvGroup* group : m_Groups)
        if (group->GetCell() && group->GetCell()->HasData())
            return true;
    return false;
}

bool CBuffer_Record::ShowsCell(const CDataCell* cell) const {
    for (const CRecordProvGroup* group : m_Groups)
        if (group->GetCell() == cell)
            return true;
    return false;
}

bool CBuffer_Record::NextGroup() {
    if (m_Current + 1 < 0 || m_Current + 1 >= int(m_Groups.size()))
        return false;
    ++m_Current;
    return true;
}

bool CBuffer_Record::PrevGroup() {
    if (m_Current - 1 < 0 || m_Current - 1 >= int(m_Groups.size()))
        return false;
    --m_Current;
    return true;
}

CDataCell* CBuffer_Record::GetActiveCell() const {
    if (m_Current < 0 || m_Current >= int(m_Groups.size()))
        return nullptr;
    return m_Groups[size_t(m_Current)]->GetCell();
}

int32_t CBuffer_Record::GetActiveRecordingId() const {
    if (m_Current < 0 || m_Current >= int(m_Groups.size()))
        return -1;
    return m_Groups[size_t(m_Current)]->GetCurrentRecordingId();
}

CRecordProvGroup* CBuffer_Record::GetActiveGroup() {
    if (m_Groups.empty())
        return nullptr;
    m_Current = std::clamp(m_Current, 0, int(m_Groups.size()) - 1);
    return m_Groups[size_t(m_Current)];
}

RecordEntry* CBuffer_Record::GetActiveEntry() {
    CRecordProvGroup* group = GetActiveGroup();
    const int i = group ? group->GetCurrentRecordingIndex() : -1;
    return i >= 0 ? group->GetEntries()[size_t(i)] : nullptr;
}

bool CBuffer_Record::GetActiveRecordingTime(double& time) {
    CRecordProvGroup* group = GetActiveGroup();
    return group && group->GetCurrentRecordingTime(time);
}

bool CBuffer_Record::StepRecording(int step) {
    CRecordProvGroup* group = GetActiveGroup();
    if (!group)
        return false;
    const int next = group->GetCurrentRecordingIndex() + step;
    const std::vector<RecordEntry*>& entries = group->GetEntries();
    if (next < 0 || next >= int(entries.size()))
        return true;
    if (!entries[size_t(next)])
        return false;
    group->SetCurrentRecordingId(entries[size_t(next)]->id);
    return true;
}

bool CBuffer_Record::SelectRecordingNearestTime(double t) {
    CRecordProvGroup* group = GetActiveGroup();
    if (!group || group->GetEntries().empty())
        return false;
    const RecordEntry* best = nullptr;
    double distance = INFINITY;
    for (const RecordEntry* entry : group->GetEntries()) {
        const double d = std::fabs(t - entry->time);
        if (d < distance) {
            distance = d;
            best = entry;
        }
    }
    if (!best)
        return false;
    group->SetCurrentRecordingId(best->id);
    return true;
}

void CBuffer_Record::GetTitleTexts(QString& path, QString& time) {
    path.clear();
    time.clear();
    if (m_Current < 0 || m_Current >= int(m_Groups.size()))
        return;
    if (CDataCell* cell = m_Groups[size_t(m_Current)]->GetCell())
        path = GetTreeItemPath(cell, true);
    double start = 0;
    if (GetActiveRecordingTime(start))
        time = FormatMsTime(start, true);
}

bool CBuffer_Record::GetActiveACProviders(std::vector<IProviderRec*>& list) {
    RecordEntry* entry = GetActiveEntry();
    if (!entry)
        return false;
    AppendProviders(entry->acProviders, list);
    return true;
}

bool CBuffer_Record::GetActiveDCProviders(std::vector<IProviderRec*>& list) {
    RecordEntry* entry = GetActiveEntry();
    if (!entry)
        return false;
    AppendProviders(entry->dcProviders, list);
    return true;
}

bool CBuffer_Record::GetActiveSpeedProviders(std::vector<IProviderRec*>& list) {
    RecordEntry* entry = GetActiveEntry();
    if (!entry)
        return false;
    AppendProviders(entry->speedProviders, list);
    return true;
}
