#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/painters/GraphThermo.h"
#include "graphs/windows/GraphWnd_Empty.h"

#include <cfloat>
#include <vector>

class CCursorbar;
class CGraphJpeg;
class CDataCell;

// The stored thermal images of a thermal image cell, one at a time: the false-colour picture
// with its colour scale, the photo taken with it, or both. Temperatures are corrected for the
// emissivity and shown in degrees Celsius; the one under the mouse is read out in the cursor
// bar. The arrow keys step through the images, the records are read once at creation.
class GraphWnd_Thermo : public GraphWnd_Empty, public IThermoImageSource {
public:
    static constexpr uint32_t ID_VIEW_THERMO = 34355;
    static constexpr uint32_t ID_VIEW_PHOTO = 34356;
    static constexpr uint32_t ID_VIEW_THERMO_PHOTO = 34357;
    static constexpr uint32_t ID_EMISSIVITY = 34362;
    static constexpr double kDefaultEmissivity = 0.95;

    GraphWnd_Thermo(GraphParams* params, I_Db* db);
    ~GraphWnd_Thermo() override;

    // --- IGraphWnd ---
    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override { return cell && cell == m_pCell; }
    CDataCell* GetActiveDataCell() const override { return m_pCell; }
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    int FillCursorBar() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    bool HasData() const override { return !m_Records.empty(); }
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    // The ribbon's graph types switch as the window's own menu does.
    void SetDisplayMode(int view) override { SetGraphType(view); }
    void RefreshPainters(bool now) override;
    void CreatePainters() override;
    int LoadGraphData() override { return 1; }
    int PrepareGraphData() override { return 1; }
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    GraphView* GetViewParams() override;
    k220::PhysicalUnit GetDisplayUnit() const override { return m_DisplayUnit; }
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // --- IThermoImageSource ---
    const ThermalImageRecord* GetCurrentThermalRecord() const override;
    const ThermalImageItem* GetCurrentThermalItem() const override { return m_pCurrentItem; }
    const std::vector<uint32_t>& GetThermalPixels() const override { return m_Pixels; }
    float GetMinTemperature() const override { return m_MinTemp; }
    float GetMaxTemperature() const override { return m_MaxTemp; }
    const std::vector<float>& GetDisplayTemperatures() const override { return m_Temperatures; }
    void SetThermalReadout(const QString& text) override;

    // The graph type 1 to 3; any other stored value counts as 1.
    int GetGraphType();
    // The stored emissivity when it lies above 0 up to 1; otherwise the setting's (or 1),
    // which is then stored.
    double GetEmissivity();
    // The temperatures and pixel colours of the current image.
    void ComputeTemperatures();
    // The emissivity dialog, until a valid value or Cancel.
    void EditEmissivity();

    CGraphThermo* GetThermoPainter() const { return m_pThermo; }
    CGraphJpeg* GetPhotoPainter() const { return m_pPhoto; }
    CCursorbar* GetCursorbar() const;
    const std::vector<ThermalImageRecord>& GetRecords() const { return m_Records; }
    int GetCurrentRecordIndex() const { return m_CurrentRecord; }
    int GetCurrentImageIndex() const { return m_CurrentImage; }
    int GetLoadedImageCount() const { return int(m_LoadedItems.size()); }
    const QString& GetReadoutText() const { return m_Readout; }

protected:
    int OnCreate() override;
    bool OnCommand(int id, int code) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The painters that exist.
    std::vector<IGraph*> Painters() const;
    // The painters' rectangles in widget coordinates: thermal and photo (empty when absent).
    void GetPainterRects(QRect& thermo, QRect& photo);
    void SetGraphType(int type);

    CGraphThermo* m_pThermo = nullptr;
    CGraphJpeg* m_pPhoto = nullptr;
    CDataCell* m_pCell = nullptr;
    std::vector<ThermalImageRecord> m_Records;
    int m_CurrentRecord = -1;
    int m_CurrentImage = -1;
    int m_LoadedRecord = -1;
    const ThermalImageItem* m_pCurrentItem = nullptr;
    std::vector<ThermalImageItem> m_LoadedItems;
    std::vector<uint32_t> m_Pixels;
    std::vector<float> m_Temperatures;
    float m_MinTemp = FLT_MAX;
    float m_MaxTemp = -FLT_MAX;
    k220::PhysicalUnit m_DisplayUnit = k220::UnitCelsius;
    QString m_Readout = QStringLiteral("--");
};
