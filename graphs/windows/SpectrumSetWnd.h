#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/Cursor.h"

#include <QRect>

#include <vector>

// The base of the windows over one record buffer of band records, the density and the
// octave-spectrum window: the cells of the buffer, the active record the page's windows follow,
// the cursor with its bar, the x and y scales, the data selection, the clipboard and the
// printed picture. Buffer is the window's record buffer; the bodies are in
// SpectrumSetWndImpl.h, made once in each window's source file.
template <class Buffer> class SpectrumSetWnd : public IGraphWnd {
public:
    // --- Commands both windows' menus send ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_TIME = 33617;
    static constexpr uint32_t ID_SORT_SPEED = 33618;
    static constexpr uint32_t ID_SORT_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;

    SpectrumSetWnd(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {}

    // --- The buffer's cells and records ---
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    bool HasData() const override;
    GraphView* GetViewParams() override;
    // A cell changed in the database since its vector was read rebuilds the window.
    int CheckForNewData(int flag) override;
    // The view of the one cell stored with it; 0 with several cells.
    int WriteGraphParams() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCurrentRecords(std::vector<int>& records) override;
    bool CanSelectData() const override { return buffer != nullptr; }
    void SelectData() override;

    // --- The active record and the cursor among the page's windows ---
    int AlignTime() override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    void AlignCursor() override;
    int AdoptCursor(ICCursor* cursor, IGraphWnd* source) override;

    // --- Layout and output ---
    void OnSize(int type, int cx, int cy) override;
    void SetGridLines(int mode) override;
    int OnCopyToClipboard() override;
    // The cursor bar's band and the painters over the rest, stretched onto the target.
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    Buffer* buffer = nullptr; // owned
    CCursorDynamic cursor;
    CScale xScale;
    CScale yScale;

protected:
    int OnCreate() override;
    // The client area is white under the painters.
    void paintEvent(QPaintEvent* event) override;

    // The window's cursor mode change with its bar; 0 when it is refused.
    virtual int SwitchCursorMode(int mode) = 0;
    // The painters placed again over the area below the cursor bar.
    virtual void PlaceWindowPainters() = 0;
    // The painters drawn into the printed picture's area below the cursor bar.
    virtual void RenderPainters(platform::ui::Dc* dc, const RECT& area) = 0;

    // The client area below the cursor bar, in widget coordinates; with onlyShown a bar that
    // is not shown takes no room.
    QRect GetAreaBelowCursorBar(bool onlyShown) const;
    // The bar made (or emptied) for a non-zero mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);
    // "ScaleType" 2 keeps the scales.
    bool KeepsScales() const;
    // Unless the scales are kept the y scale fits again.
    void FitYScaleUnlessKept();

    // A changed cell's vector takes the cell's new time, so that a check without a reload does
    // not rebuild again.
    bool takesNewCellTime = false;
};
