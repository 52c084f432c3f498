/*
 * Loads the stored pictures of the cells listed in the graph parameters and keeps track of which
 * one is current. The buffer owns one group per listed cell the database knows, and a group owns
 * one provider per picture; a provider gets id, time and name at once, but its bytes are read and
 * decoded when GetImage first asks. One index picks the group and another the picture inside it;
 * GetActiveGroup and GetCurrent clamp them, so stepping may overshoot for a moment. Rebuilding
 * deletes the groups with their providers, so pointers handed out before must not be used
 * afterwards.
 */
#include "graphs/data/BufferImage.h"

#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "model/cells/ImgInfoXml.h"
#include "model/tree/TreePaths.h"

#include <cmath>
#include <memory>

namespace {

// The current index of a list clamped into it (stored back); -1 for an empty list.
template <class T> T* ClampedCurrent(const std::vector<T*>& list, int& current) {
    if (list.empty())
        return nullptr;
    // With 3 entries an index of 3 becomes 2 and -1 becomes 0, so a step past either end stops
    // there.
    if (current < 0)
        current = 0;
    else if (current >= int(list.size()))
        current = int(list.size()) - 1;
    return list[size_t(current)];
}

} // namespace

// --- provider ---

CProviderImg::CProviderImg(CImgProviderGroup* group, int32_t itemId, double time, const QString& description)
    : m_pGroup(group) {
    ImgInfoXml info;
    info.FromText(description);
    m_Record.id = itemId;
    m_Record.time = time;
    m_Record.name = info.name;
}

CImgRec* CProviderImg::GetImage() {
    // A picture decoded earlier is returned without going to the database.
    if (m_Record.image && !m_Record.image->isNull())
        return &m_Record;
    CDataCell* cell = m_pGroup ? m_pGroup->GetCell() : nullptr;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db)
        return nullptr;
    uint8_t* bytes = nullptr;
    int size = 0;
    if (!db->ReadCellBinaryItemData(m_Record.id, bytes, size)) {
        delete[] bytes;
        return nullptr;
    }
    // The array comes from new[] and is left to the caller; holding it here frees it once decoding
    // is done.
    std::unique_ptr<uint8_t[]> owned(bytes);
    // Bytes that are no picture leave an empty image behind; drop it so the next call tries again.
    m_Record.image.reset();
    if (owned && size > 0)
        m_Record.LoadFromBytes(owned.get(), size);
    if (m_Record.image && m_Record.image->isNull())
        m_Record.image.reset();
    return m_Record.image ? &m_Record : nullptr;
}

bool CProviderImg::GetName(QString& name) const {
    name = m_Record.name;
    return true;
}

bool CProviderImg::SaveImageToFile(const QString& path) {
    // Without a group, or for a cell of another type, the cast gives null and the save fails. The
    // export goes by item id, so GetImage need not have run before.
    auto* cell = dynamic_cast<CDataCellImgType*>(m_pGroup ? m_pGroup->GetCell() : nullptr);
    return cell && cell->ExportImageItem(m_Record.id, path);
}

// --- group ---

CImgProviderGroup::~CImgProviderGroup() {
    for (CProviderImg* provider : m_Providers)
        delete provider;
}

bool CImgProviderGroup::LoadImages() {
    // A second load would append the same pictures again, so a filled group is refused.
    if (!m_Providers.empty() || !m_pCell || !m_pCell->GetDb())
        return false;
    CellBinaryRec* items = nullptr;
    int count = 0;
    if (!m_pCell->GetDb()->ReadCellBinaryItems(m_pCell->GetId(), items, count)) {
        // Covers an array allocated before the read failed; delete[] on null does nothing.
        delete[] items;
        return false;
    }
    std::unique_ptr<CellBinaryRec[]> owned(items);
    for (int i = 0; owned && i < count; ++i)
        m_Providers.push_back(
            new CProviderImg(this, owned[i].Id, SqlTimestampToMs(owned[i].DateTime), owned[i].XmlInfo));
    return true;
}

CProviderImg* CImgProviderGroup::GetCurrent() {
    return ClampedCurrent(m_Providers, m_Current);
}

bool CImgProviderGroup::Step(int step) {
    if (m_Providers.empty()) {
        m_Current = 0;
        return false;
    }
    // The index may leave the list here, and GetCurrent is called only for its clamp. At index 2
    // of 3 pictures a step of +1 gives 3 and comes back to 2; the result is still true.
    m_Current += step;
    GetCurrent();
    return true;
}

bool CImgProviderGroup::SelectNearestTime(double time) {
    if (m_Providers.empty())
        return false;
    int best = 0;
    double distance = INFINITY;
    for (size_t i = 0; i < m_Providers.size(); ++i) {
        const double d = std::fabs(time - m_Providers[i]->GetRecord().time);
        // The strict comparison keeps the first of two equally distant pictures: for time 150 and
        // pictures at 100 and 200, index 0 stays. A time that is not a number never compares
        // smaller and selects index 0 too.
        if (d < distance) {
            distance = d;
            best = int(i);
        }
    }
    m_Current = best;
    return true;
}

// --- buffer ---

CBuffer_Image::CBuffer_Image(GraphParams* params, I_Db* db, std::atomic<int>* stop)
    : m_pParams(params), m_pDb(db), m_pStop(stop) {
    BuildGroups();
    SelectLast();
}

CBuffer_Image::~CBuffer_Image() {
    DeleteGroups();
}

void CBuffer_Image::DeleteGroups() {
    for (CImgProviderGroup* group : m_Groups)
        delete group;
    m_Groups.clear();
}

void CBuffer_Image::SelectLast() {
    // Without groups this gives -1. The last group becomes current even when it holds no pictures;
    // its own index is then left alone.
    m_Current = int(m_Groups.size()) - 1;
    if (!m_Groups.empty() && !m_Groups.back()->GetProviders().empty())
        m_Groups.back()->SelectLast();
}

bool CBuffer_Image::Rebuild() {
    const bool built = BuildGroups();
    SelectLast();
    return built;
}

bool CBuffer_Image::BuildGroups() {
    if (!m_pParams || !m_pParams->ViewParams || !m_pDb)
        return false;
    // Deleting comes after the checks, so a call that fails keeps the old groups.
    DeleteGroups();
    // Held over the whole loop, so the count and the entries read from the list belong together.
    std::lock_guard<QRecursiveMutex> lock(m_pParams->Cells.GetLock());
    for (int i = 0; i < m_pParams->Cells.GetCount(); ++i) {
        SDSDCRec* entry = m_pParams->Cells[i];
        CDataCell* cell = entry ? m_pDb->FindCell(entry->DataCellId) : nullptr;
        if (!cell)
            continue;
        auto* group = new CImgProviderGroup(cell);
        // The result is ignored on purpose of keeping the cell: one without readable pictures
        // still gets an empty group, and ShowsCell finds it.
        group->LoadImages();
        m_Groups.push_back(group);
    }
    return true;
}

CImgProviderGroup* CBuffer_Image::GetActiveGroup() {
    return ClampedCurrent(m_Groups, m_Current);
}

CProviderImg* CBuffer_Image::GetActiveImage() {
    CImgProviderGroup* group = GetActiveGroup();
    return group ? group->GetCurrent() : nullptr;
}

CDataCell* CBuffer_Image::GetActiveCell() {
    // Unlike GetActiveGroup, this does not correct an index outside the list but answers null.
    if (m_Current < 0 || m_Current >= int(m_Groups.size()))
        return nullptr;
    return m_Groups[size_t(m_Current)]->GetCell();
}

double CBuffer_Image::GetActiveImageTime() {
    CProviderImg* image = GetActiveImage();
    return image ? image->GetRecord().time : -1.0;
}

void CBuffer_Image::GetTitleTexts(QString& path, QString& time) {
    path.clear();
    time.clear();
    CImgProviderGroup* group = GetActiveGroup();
    if (!group)
        return;
    CProviderImg* image = group->GetCurrent();
    CDataCell* cell = image && image->GetGroup() ? image->GetGroup()->GetCell() : group->GetCell();
    if (cell)
        path = GetTreeItemPath(cell, true);
    // The path is filled even when the group has no picture; the time then stays empty.
    if (image)
        time = FormatFileTimeMs(MsToFileTime(image->GetRecord().time));
}

bool CBuffer_Image::GetFirstGroupImage(std::vector<IDataProvider*>* list) {
    if (!list || m_Groups.empty())
        return false;
    CProviderImg* image = m_Groups.front()->GetCurrent();
    if (!image)
        return false;
    list->push_back(image);
    return true;
}

bool CBuffer_Image::HasStoredImages() {
    if (!m_pDb)
        return false;
    for (CImgProviderGroup* group : m_Groups) {
        // The count comes from the database, not from the loaded providers, so pictures stored
        // after LoadImages are seen as well.
        uint64_t count = 0;
        if (group->GetCell() && m_pDb->CountCellBinaries(group->GetCell()->GetId(), count) && count > 0)
            return true;
    }
    return false;
}

bool CBuffer_Image::ShowsCell(const CDataCell* cell) const {
    for (const CImgProviderGroup* group : m_Groups)
        if (group->GetCell() == cell)
            return true;
    return false;
}

bool CBuffer_Image::NextImage() {
    CImgProviderGroup* group = GetActiveGroup();
    return group && group->Step(+1);
}

bool CBuffer_Image::PrevImage() {
    CImgProviderGroup* group = GetActiveGroup();
    return group && group->Step(-1);
}

bool CBuffer_Image::SelectImageNearestTime(double time) {
    CImgProviderGroup* group = GetActiveGroup();
    return group && group->SelectNearestTime(time);
}
