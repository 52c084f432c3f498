#pragma once

#include "graphs/base/Graph.h"
#include "model/cells/CellBinaries.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;

// One stored thermal image of a cell: item id, time, picture size, the photo's visible
// rectangle and the note.
using ThermalImageRecord = ThermalItemInfo;

// One image of a record: its name, the temperatures in kelvin row by row from the top (empty
// for a photo only) and the photo (null when there is none).
struct ThermalImageItem {
    QString name;
    std::vector<float> temperatures;
    QImage photo;
};

// The record's images with their photos decoded; false when the item cannot be read.
bool LoadThermalImageItems(CDataCell* cell, const ThermalImageRecord& record,
                           std::vector<ThermalImageItem>& out);

// What the thermal and photo painters show, as their window keeps it. The window changes it
// only while its update worker is idle.
class IThermoImageSource {
public:
    virtual ~IThermoImageSource() = default;
    // Null without a current record or image.
    virtual const ThermalImageRecord* GetCurrentThermalRecord() const = 0;
    virtual const ThermalImageItem* GetCurrentThermalItem() const = 0;
    // One pixel per temperature (blue, green, red, 0), and the range of the temperatures.
    virtual const std::vector<uint32_t>& GetThermalPixels() const = 0;
    virtual float GetMinTemperature() const = 0;
    virtual float GetMaxTemperature() const = 0;
    // The temperatures in the display unit, for the readout.
    virtual const std::vector<float>& GetDisplayTemperatures() const = 0;
    // The readout under the mouse ("--" outside the picture); the cursor bar shows it.
    virtual void SetThermalReadout(const QString& text) = 0;
};

// The false-colour picture of the current image with its colour scale, and the crosshair
// with the temperature under the mouse.
class CGraphThermo : public IGraph {
public:
    CGraphThermo(IGraphWnd* owner, int painterCode, IThermoImageSource* source)
        : IGraph(owner, painterCode), m_pSource(source) {}

    int Draw(Dc* target, const RECT* client) override;
    // The back buffer, then the crosshair and the readout.
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    void OnSize(uint32_t type, int cx, int cy) override;

    // The colour bar in the scale area: centred, a quarter of the area's width (at most 100)
    // and half its height.
    static RECT ComputeColorBar(const RECT& scale);
    // The picture of the size fitted into the area with its aspect kept.
    static RECT FitPicture(const RECT& area, int width, int height);

    RECT GetPictureRect() const { return m_PictureRect; }
    RECT GetScaleRect() const { return m_ScaleRect; }
    RECT GetColorBarRect() const { return m_BarRect; }
    int GetPictureWidth() const { return m_Width; }
    int GetPictureHeight() const { return m_Height; }

protected:
    int OnCreate() override;

private:
    int DrawScale(Dc* dc);

    IThermoImageSource* m_pSource;
    RECT m_PictureRect{};
    RECT m_ScaleRect{};
    RECT m_BarRect{};
    int m_Width = 0;
    int m_Height = 0;
};
