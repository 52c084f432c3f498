#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Wnd.h"

#include <QWidget>

#include <vector>

// The whole waveform being played, every sample drawn, with a vertical position marker.
class CTimePreview : public platform::ui::Wnd<QWidget> {
public:
    explicit CTimePreview(QWidget* parent = nullptr);

    // Copies the values (the storage grows only when too small), keeps the spacing and
    // repaints; the marker stays.
    void SetSamples(const double* samples, int count, double spacing);
    // The marker at the right edge; repaints only when it moved.
    void MarkEnd();

    int SampleCount() const { return m_count; }
    const double* Samples() const { return m_samples.data(); }
    double Spacing() const { return m_spacing; }
    // How often the picture was painted, for the owner's and the tests' checks.
    int PaintCount() const { return m_paintCount; }

    int marker = -1; // x in client pixels; -1: none
    COLORREF lineColour = 0;
    COLORREF backgroundColour = 0xFFFFFF;
    COLORREF markerColour = 0x0000FF;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_samples; // the first m_count are in use
    int m_count = 0;
    double m_spacing = 0;
    int m_paintCount = 0;
};

// COLORREF (red in the low byte) as a Qt colour.
QColor ColorRefToQColor(COLORREF c);
