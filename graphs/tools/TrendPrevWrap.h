#pragma once

// The modeless popup beside the trend generation dialog that holds its preview graph.
#include "platform/ui/Dialog.h"

#include <QString>

class CPrevGraph;

class CTrendPrevWrap : public platform::ui::Dialog {
public:
    explicit CTrendPrevWrap(QWidget* owner = nullptr);
    ~CTrendPrevWrap() override;

    CPrevGraph* GetGraph() const { return m_pGraph; }

    QString m_Caption;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPrevGraph* m_pGraph = nullptr;
};

// Makes the preview once: only while the target is null and with an owner. Placed at (x, y)
// in screen coordinates with the size and shown; false, the target left null, on failure.
bool CreateTrendPreview(CTrendPrevWrap*& target, QWidget* owner, int x, int y, int width, int height,
                        const QString& caption);
