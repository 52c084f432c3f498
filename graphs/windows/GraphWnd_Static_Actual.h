#pragma once

#include "graphs/windows/GraphWnd_Empty.h"

#include <QString>

class CDataCell;

// The latest value a cell's online unit delivered, or the state the unit reports, drawn into
// the window's picture once a second and on every resize. Without a cell reference the
// window shows only its background and starts no timer.
class GraphWnd_Static_Actual : public GraphWnd_Empty {
public:
    static constexpr uintptr_t kRefreshTimer = 1;
    static constexpr int kRefreshMs = 1000;

    GraphWnd_Static_Actual(GraphParams* params, I_Db* db);
    ~GraphWnd_Static_Actual() override;

    void OnSize(int type, int cx, int cy) override;
    bool UsesDataCell(CDataCell* cell) const override { return cell && cell == m_pCell; }
    void GetCaptionTexts(QString* title, QString* subtitle) override;

    // The sizes the value layout settles on for the texts in the rectangle.
    struct ValueLayout {
        int n = 0; // value font, times the axis font's height
        int a = 0; // time font, likewise
        int cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
        int gap = 0;
        int marker = 0;
        int height = 0;
        int width = 0;
    };
    static ValueLayout ComputeValueLayout(platform::ui::Dc* dc, const QString& value, const QString& time,
                                          const RECT& rect);

    // What the reading shows: a state text in the filled rectangle, or a text above the
    // measurement time with the alarm marker's colour when a level was found.
    struct ActualView {
        enum Kind { kNothing = 0, kStateText = 1, kValueLayout = 2 };
        int kind = kNothing;
        QString text;
        QString time;
        bool hasMarker = false;
        COLORREF markerColor = 0;
    };
    ActualView ReadActualView();
    // Reads the cell's actual value and draws it into the picture.
    void DrawActualValue();
    CDataCell* GetCell() const { return m_pCell; }

protected:
    int OnCreate() override;
    void OnTimer(uintptr_t id) override;

private:
    void DrawValueLayout(platform::ui::Dc* dc, const RECT& rect, const QString& value, const QString& time,
                         const COLORREF* marker);

    CDataCell* m_pCell = nullptr;
};
