#pragma once

#include "dataviewer/widgets/DVIGraph.h"

#include <QImage>
#include <QString>

#include <memory>

// A picture file fitted into the widget with its aspect kept, pure magenta drawn transparent.
// A "path" beginning with "." is taken from the layout file's folder. A picture that is not
// found is named in the widget, so a layout without its images says what it misses.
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
    // The picture file looked for and not found; empty when found or when no path is given.
    const QString& GetMissingPath() const { return m_MissingPath; }

private:
    bool m_Loaded = false;
    QString m_Path;
    QString m_MissingPath;
    std::unique_ptr<QImage> m_pImage;
};
