#pragma once

#include "dataviewer/widgets/DVIGraph.h"

#include "core/gui/FontUtils.h"

#include <memory>

// A place in a layout with the base's background, title and frame and one centred text.
class DVGraphEmpty : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    int GetKindCode() const override { return 1; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

private:
    QString m_Text;
};

// A text and an optional second line in fonts of their own sizes, placed by inner alignments.
class DVGraphText : public DVIGraph {
public:
    using DVIGraph::DVIGraph;
    int GetKindCode() const override { return 1; }
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;

    const CFont* GetTextFont() const { return m_pTextFont.get(); }
    const CFont* GetSubtextFont() const { return m_pSubtextFont.get(); }
    int GetInnerAlign() const { return m_InnerAlign; }
    int GetInnerVAlign() const { return m_InnerVAlign; }

private:
    QString m_Text;
    QString m_Subtext;
    std::unique_ptr<CFont> m_pTextFont;
    std::unique_ptr<CFont> m_pSubtextFont;
    int m_InnerAlign = 2;
    int m_InnerVAlign = 2;
};
