#pragma once

#include "database/gui/ImgRec.h"
#include "graphs/data/DataProvider.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CDataCell;
class CImgProviderGroup;
class GraphParams;
class I_Db;

// One stored picture of an image cell: its id, time and name at once, the picture read and
// decoded on the first GetImage and kept until the provider goes.
class CProviderImg : public IDataProvider {
public:
    CProviderImg(CImgProviderGroup* group, int32_t itemId, double time, const QString& description);
    ~CProviderImg() override = default;

    int GetKind() override { return 6; }
    // The record with its decoded picture; null when the bytes cannot be read or decoded
    // (the next call tries again).
    CImgRec* GetImage();
    bool GetName(QString& name) const;
    // The stored picture written to the file, encoded by its extension (png, jpg, bmp).
    bool SaveImageToFile(const QString& path);

    const CImgRec& GetRecord() const { return m_Record; }
    CImgProviderGroup* GetGroup() const { return m_pGroup; }

private:
    CImgRec m_Record;
    CImgProviderGroup* m_pGroup; // not owned
};

// The pictures of one cell with the current one.
class CImgProviderGroup {
public:
    CImgProviderGroup(CDataCell* cell) : m_pCell(cell) {}
    virtual ~CImgProviderGroup();
    CImgProviderGroup(const CImgProviderGroup&) = delete;
    CImgProviderGroup& operator=(const CImgProviderGroup&) = delete;

    // One provider per stored picture, in the order the database gives them; false when the
    // group is filled already or the items cannot be read.
    bool LoadImages();
    // The current provider, the index clamped into the list first; null for an empty list.
    CProviderImg* GetCurrent();
    // By one, clamped; false (index 0) without pictures.
    bool Step(int step);
    bool SelectNearestTime(double time);
    void SelectLast() { m_Current = int(m_Providers.size()) - 1; }

    CDataCell* GetCell() const { return m_pCell; }
    const std::vector<CProviderImg*>& GetProviders() const { return m_Providers; }
    int GetCurrentIndex() const { return m_Current; }

private:
    std::vector<CProviderImg*> m_Providers; // owned
    int m_Current = -1;
    CDataCell* m_pCell; // not owned
};

// The data buffer of the image window: one group per shown cell, the current group and in
// it the current picture. It has no lock; the window's thread and its drawing use it.
class CBuffer_Image {
public:
    CBuffer_Image(GraphParams* params, I_Db* db, std::atomic<int>* stop);
    virtual ~CBuffer_Image();
    CBuffer_Image(const CBuffer_Image&) = delete;
    CBuffer_Image& operator=(const CBuffer_Image&) = delete;

    // The groups again, then the last group and its last picture current.
    bool Rebuild();
    // A group for every listed cell the database knows; false without parameters, their view
    // or a database.
    bool BuildGroups();
    CImgProviderGroup* GetActiveGroup();
    CProviderImg* GetActiveImage();
    CDataCell* GetActiveCell();
    // -1 without an active picture.
    double GetActiveImageTime();
    void GetTitleTexts(QString& path, QString& time);
    bool GetFirstGroupImage(std::vector<IDataProvider*>* list);
    bool HasStoredImages();
    bool ShowsCell(const CDataCell* cell) const;
    bool NextImage();
    bool PrevImage();
    bool SelectImageNearestTime(double time);

    const std::vector<CImgProviderGroup*>& GetGroups() const { return m_Groups; }
    int GetCurrentGroupIndex() const { return m_Current; }

private:
    void SelectLast();
    void DeleteGroups();

    std::vector<CImgProviderGroup*> m_Groups; // owned
    int m_Current = -1;
    GraphParams* m_pParams; // not owned
    I_Db* m_pDb;
    std::atomic<int>* m_pStop;
};
