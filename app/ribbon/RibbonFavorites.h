#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The user's favourites tab of the ribbon: the list of favourite commands, kept in
// "ribbon.fav" in the data folder, and the tab that holds a copy of each command's button,
// grouped in panels named after the panels of the source buttons. The main frame owns one
// and binds it to its ribbon bar. User-interface thread only.

class CMyMFCRibbonBar;

namespace platform::ui {
class RibbonBar;
class RibbonCategory;
class RibbonElement;
} // namespace platform::ui

struct FavoriteCommand {
    int32_t cmd_id = 0;
    // Tab title, panel name and button text joined by "/", as the ribbon held them when the
    // command was added; carried through reads and writes, never looked up.
    QString menu_path;
};

// The data folder's "ribbon.fav".
QString GetRibbonFavPath();

class CRibbonFavorites {
public:
    // The commands the right-click menu sends to the frame, with the element's id as the
    // second parameter.
    static constexpr uint32_t kCmdAdd = 34584;
    static constexpr uint32_t kCmdRemove = 34586;

    CRibbonFavorites(const QString& tabName, const QString& filePath);
    CRibbonFavorites(const CRibbonFavorites&) = delete;
    CRibbonFavorites& operator=(const CRibbonFavorites&) = delete;

    // Binds the bar and the store to each other; the bar's right-click menu asks the store
    // whether it is on, holds a command and has its tab.
    void AttachTo(CMyMFCRibbonBar& bar);
    // Not owned; null until the frame binds it.
    void SetRibbonBar(platform::ui::RibbonBar* ribbon) { m_ribbon = ribbon; }
    platform::ui::RibbonBar* GetRibbonBar() const { return m_ribbon; }
    const QString& GetName() const { return m_name; }
    const QString& GetFilePath() const { return m_filePath; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    const std::vector<FavoriteCommand>& GetFavorites() const { return m_favorites; }

    // Empties the list and reads the file; false when it can't be read, doesn't parse, or
    // "favorits" is neither null nor an array (the list stays empty then). An entry whose
    // values can't be converted is skipped.
    bool Load();
    // Writes the whole list through a temporary file renamed over the old one, so a failed
    // write leaves the old file as it was.
    bool Save() const;

    // Load, then a copy of every favourite on a new tab. False when the load failed, or when
    // there are favourites and the tab exists already (nothing is added then).
    bool BuildCategory();
    platform::ui::RibbonCategory* FindCategory() const;
    // Null when the tab exists already or the title is empty.
    platform::ui::RibbonCategory* CreateCategory();
    bool RemoveCategory();

    bool AddFavorite(uint32_t id);
    bool RemoveFavorite(uint32_t id);
    bool IsFavorite(uint32_t id) const;

    // Renames the existing tab without rebuilding it.
    void SetName(const QString& title);
    // The "FavTabPos" setting: 1 first, anything else after the last tab.
    void SetPosition(int setting) { m_position = setting == 1 ? 0 : -1; }
    int GetPositionSetting() const;
    void ActivateCategory();

    // Copies the button into its copy on the tab again, after its drop-down changed.
    bool RefreshButtonCopy(platform::ui::RibbonElement* button, bool redraw);

    // The frame's sequence for changed settings ("ShowFavTab", the tab title, "FavTabPos"):
    // a new position takes the tab away so that it comes back at its new place.
    void ApplySettings(bool show, const QString& title, int positionSetting);

    // The names the frame and the ribbon bar use.
    bool LoadAndShow() { return BuildCategory(); }
    bool AddCommand(uint32_t id) { return AddFavorite(id); }
    bool RemoveCommand(uint32_t id) { return RemoveFavorite(id); }
    bool ContainsCommand(uint32_t id) const { return IsFavorite(id); }

private:
    bool AddButtonCopy(uint32_t id);
    void Relayout();

    QString m_name;
    QString m_filePath;
    int m_position = 0;
    bool m_enabled = true;
    std::vector<FavoriteCommand> m_favorites;
    platform::ui::RibbonBar* m_ribbon = nullptr;
};

using CRibbonFavTab = CRibbonFavorites;
