#pragma once

#include "instruments/framework/InstrumentProject.h"
#include "instruments/k350/K350Tree.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CK350Instrument;

// Collector text: names folded into the collector's 8-bit characters in a zero-ended field of
// width bytes.
std::vector<uint8_t> K350FoldText(const QString& text, int width);
// What a name becomes in the collector.
QString K350TextRoundTrip(const QString& text, int width);

// Size limits of the collector's memories.
inline constexpr uint32_t kK350RouteMemoryBytes = 67584;
inline constexpr uint32_t kK350DataMemoryBytes = 4126720;

// The route project of the K350 and K360: machines with their points and the chosen
// measurements, sent into the collector and read back with the values.
class CK350Route : public CInstrumentRoute {
public:
    CK350Route(CK350Instrument* instrument, bool fromImages, const QString& name);
    ~CK350Route() override;

    QString GetName() const override { return m_name; }
    double GetTime() const override;
    int GetProjectType() const override { return PROJECT_ROUTE; }
    bool CreateContentWindow(QObject* parent) override;
    bool HasMeasuredData() const override;
    bool StoreToTree(I_InfoWnd* progress, double fromPercent, double toPercent, std::set<I_Db*>& written,
                     IProjectContentWindow* shown) override;
    bool ConfirmSend() override;
    bool AddCell(CDataCell* cell, I_TreeItem*& routeItem, CRoute* route) override;
    bool GetLatestMeasTime(FILETIME& time) const;

    // The route memory image and the estimate of the data it will measure.
    void BuildImage(std::vector<uint8_t>& image, uint32_t& dataEstimate);
    void AddMachineFromImage(const uint8_t* machineRecord, const uint8_t* continuation);
    void AddPointFromImage(const uint8_t* pointRecord);
    // The active measurements without values go back to their pools.
    void DeactivateEmptyMeasurements();
    CK350MeasPoint* FindPointByDbId(int32_t id) const;

    void SetRouteName(const QString& name) { m_name = name; }
    CK350Instrument* GetK350() const { return m_k350; }
    // Whether the storing passes the tree's speed (not the collector's) to the cells.
    bool UseTreeSpeed() const;

    std::vector<std::unique_ptr<CK350Machine>> machines;
    bool fromImages;

private:
    // The listed database of the key, opened when it is not; null when there is none or its
    // open failed, which is tried once for the whole image.
    I_Db* OpenDbOfKey(int32_t key);

    CK350Instrument* m_k350; // not owned
    CK350Machine* m_currentMachine = nullptr;
    std::set<int32_t> m_keysNotOpened;
    QString m_name;
};

// Rebuilds the machines and points of the route from a route image; false only without one.
bool ReadRouteImage(CK350Route& route, const uint8_t* image, size_t size);
