#pragma once

#include "dataviewer/widgets/DVIGraph.h"

#include <QImage>
#include <QString>

#include <memory>

// A picture file fitted into the widget with its aspect kept, pure magenta drawn transparent.
// A "path" beginning with "." is taken from the layout file's folder.
class DVGraphImage : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    int GetKindCode() const override { return 8; }
    double GetDataTime() override { return 0; }
    bool ReadJson(const Json::Value& element) override;
    // The picture is looked for once after the element was read, and again when forced.
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    const QString& GetPath() const { return m_Path; }
    const QImage* GetImage() const { return m_pImage.get(); }

private:
    bool m_Loaded = false;
    QString m_Path;
    std::unique_ptr<QImage> m_pImage;
};
