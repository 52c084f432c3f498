/*
 * Resolves the picture path of a layout element, loads the file and paints it, or paints the path
 * that was not found. Reading the element only stores the path and marks the picture as not
 * loaded; the next update does the file work, and drawing uses what that update left behind.
 */
#include "dataviewer/widgets/DvImageWidget.h"

#include "controls/DrawPrimitivesToolkitShapes.h"
#include "core/FileUtils.h"
#include "dataviewer/layout/DvKeys.h"
#include "dataviewer/layout/DvLayouts.h"
#include "dataviewer/layout/DvStyleValues.h"
#include "dataviewer/layout/DvTab.h"

using platform::ui::RECT;

bool DVGraphImage::ReadJson(const Json::Value& element) {
    if (!element.isObject() || !GetParent())
        return false;
    // Cleared before the base class reads, so a failed read leaves no old path for the next update
    // to load.
    m_Loaded = false;
    m_Path.clear();
    if (!BeginReadJson(element))
        return false;
    m_Path = DvReadText(element, dvkey::kPath).value_or(QString());
    // The file's paths may be written with backslashes.
    m_Path.replace(u'\\', u'/');
    return true;
}

int DVGraphImage::UpdateData(bool force) {
    if (m_Loaded && !force)
        return 1;
    // Set before the search, so a missing file is not looked for again at each update, only when
    // forced or after the element is read again.
    m_Loaded = true;
    SetReadState(kReading);
    m_pImage.reset();
    m_MissingPath.clear();
    int result = 0;
    if (m_Path.startsWith(u'.')) {
        auto* tab = dynamic_cast<IDvTab2*>(GetRoot());
        QString folder;
        if (tab && GetPathFolder(tab->GetLayoutPath(), folder) && !folder.isEmpty()) {
            // "./img/a.png" and "../a.png" alike lose their leading dots and slashes.
            qsizetype start = 0;
            while (start < m_Path.size() && m_Path[start] == u'.')
                ++start;
            while (start < m_Path.size() && m_Path[start] == u'/')
                ++start;
            // The parts are joined without a separator, so folder has to end with its own slash:
            // "C:/lay/" and "./img/a.png" give "C:/lay/img/a.png".
            const QString candidate = folder + m_Path.mid(start);
            if (FileExists(candidate)) {
                // The resolved path replaces the one that was read, and GetPath returns it from
                // here on.
                m_Path = candidate;
                m_pImage = LoadDvPicture(candidate);
                result = 1;
            } else {
                m_MissingPath = candidate;
            }
        } else {
            m_MissingPath = m_Path;
        }
    } else if (!m_Path.isEmpty()) {
        if (FileExists(m_Path))
            m_pImage = LoadDvPicture(m_Path);
        else
            m_MissingPath = m_Path;
        result = 1;
    }
    SetReadState(kReady);
    return result;
}

int DVGraphImage::DrawContent(platform::ui::Dc* dc, const RECT* area) {
    if (!area)
        return 0;
    if (!m_MissingPath.isEmpty()) {
        DrawMissingPicture(dc, ShrinkRect(*area, GetStyleBorderSize()), m_MissingPath, GetStyleColor(),
                           GetFont());
        return 0;
    }
    if (!m_pImage)
        return 0;
    DrawImageFitted(dc, ShrinkRect(*area, GetStyleBorderSize()), *m_pImage);
    return 1;
}
