/*
 * Keeps a list of favourite command ids, stores it as JSON and shows it as a ribbon tab made of
 * copied buttons. The list leads: Load fills it from the file, BuildCategory makes the tab from
 * it, and adding or removing a favourite updates list and tab, lays the ribbon out again and
 * writes the file. The tab isn't held by pointer but looked up by its title when needed, so m_name
 * and the tab's name have to change together. A ribbon must be bound before a tab can be built or
 * a favourite added.
 */
#include "app/ribbon/RibbonFavorites.h"

#include "app/ribbon/MyRibbonBar.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <json/json.h>

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

using platform::ui::RibbonBar;
using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonElementKind;
using platform::ui::RibbonPanel;

namespace {

// Buttons of every kind and check boxes; a combo box is none.
bool IsRibbonButton(const RibbonElement& element) {
    return element.GetKind() != RibbonElementKind::ComboBox;
}

// The element with the id anywhere on the ribbon, when it is a button.
RibbonElement* FindButton(const RibbonBar& ribbon, uint32_t id) {
    RibbonElement* element = ribbon.FindByID(id);
    return element && IsRibbonButton(*element) ? element : nullptr;
}

// Clears the links of everything below the element but not its own, so the original that CopyOf
// has just set survives. The recursion reaches nested drop-downs, such as a list inside a list
// item.
void ClearOriginals(RibbonElement& element) {
    for (int i = 0; i < element.GetSubItemCount(); ++i) {
        RibbonElement* sub = element.GetSubItem(i);
        sub->SetOriginal(nullptr);
        ClearOriginals(*sub);
    }
}

// A copy of the source of its own class, with its id. A source in a panel stays its copy's
// original, which the copy mirrors; the drop-down items link to nothing.
std::unique_ptr<RibbonElement> CopyOf(RibbonElement& source) {
    std::unique_ptr<RibbonElement> copy = source.Clone();
    if (!copy)
        return nullptr;
    copy->SetID(source.GetID());
    if (!source.GetParentElement() && source.GetParentPanel())
        copy->SetOriginal(&source);
    ClearOriginals(*copy);
    return copy;
}

// The first element of the tab's panels (not their drop-downs) with the id.
struct Placed {
    RibbonPanel* panel = nullptr;
    int index = -1;
};
Placed FindOnTab(const RibbonCategory& tab, uint32_t id) {
    for (int p = 0; p < tab.GetPanelCount(); ++p) {
        RibbonPanel* panel = tab.GetPanel(p);
        for (int e = 0; e < panel->GetCount(); ++e)
            if (panel->GetElement(e)->GetID() == id)
                return {panel, e};
    }
    // Not found is a null panel with index -1; callers test the panel.
    return {};
}

// The entries of the "favorits" array; false for any other type. Entries whose values
// can't be converted are skipped.
bool ReadEntries(const Json::Value& root, std::vector<FavoriteCommand>& out) {
    // A document that is just null counts as an empty list. The test comes first because a member
    // may only be looked up on an object or null.
    if (!root.isObject())
        return root.isNull();
    const Json::Value& list = root["favorits"];
    if (list.isNull())
        return true;
    if (!list.isArray())
        return false;
    for (const Json::Value& entry : list) {
        if (!entry.isObject())
            continue;
        const Json::Value& id = entry["cmd_id"];
        const Json::Value& path = entry["menu_path"];
        // A missing id is null and becomes 0 below. A number must fit an int: 34584 is kept,
        // 3000000000 is skipped, and so is the string "34584".
        if (!id.isNull() && !(id.isNumeric() && id.isConvertibleTo(Json::intValue)))
            continue;
        // A missing path is null, which converts to an empty string, so such an entry is kept; an
        // array or object here drops the entry.
        if (!path.isConvertibleTo(Json::stringValue))
            continue;
        out.push_back({id.isNull() ? 0 : id.asInt(), Utf8ToCString(path.asString())});
    }
    return true;
}

} // namespace

QString GetRibbonFavPath() {
    return GetDataFolder() + QStringLiteral("/ribbon.fav");
}

CRibbonFavorites::CRibbonFavorites(const QString& tabName, const QString& filePath)
    : m_name(tabName), m_filePath(filePath) {}

void CRibbonFavorites::AttachTo(CMyMFCRibbonBar& bar) {
    // The three callbacks hold this and read the state at the moment they are called, so the store
    // must live for as long as the bar may call them.
    bar.SetFavTab(this, {[this] { return m_enabled; }, [this](uint32_t id) { return IsFavorite(id); },
                         [this] { return FindCategory() != nullptr; }});
    m_ribbon = &bar;
}

bool CRibbonFavorites::Load() {
    m_favorites.clear();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    Json::Value root;
    std::string errors;
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    bool parsed = false;
    // Input nested deeper than the library allows makes it throw instead of answering.
    try {
        parsed = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors);
    } catch (const Json::Exception& e) {
        errors = e.what();
    }
    if (!parsed) {
        std::printf("JSON parse error: %s\n", errors.c_str());
        std::fflush(stdout);
        return false;
    }
    // Read into a local list first, so m_favorites is filled only after the whole document was
    // accepted.
    std::vector<FavoriteCommand> read;
    if (!ReadEntries(root, read))
        return false;
    m_favorites = std::move(read);
    return true;
}

bool CRibbonFavorites::Save() const {
    Json::Value root;
    // The lookup creates the member as null and the first append turns it into an array. An empty
    // list is therefore written as null, which ReadEntries accepts as empty.
    Json::Value& list = root["favorits"];
    for (const FavoriteCommand& favorite : m_favorites) {
        Json::Value entry;
        entry["cmd_id"] = favorite.cmd_id;
        entry["menu_path"] = CStringToUtf8(favorite.menu_path);
        list.append(entry);
    }
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), root);
    // Unbuffered, so that a short write (a full disk) shows here: the buffered device drops
    // the rest of its buffer silently. The temporary file goes with the uncommitted object.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return false;
    return file.commit();
}

bool CRibbonFavorites::BuildCategory() {
    if (!Load())
        return false;
    // Without favourites no tab is made, and that counts as success.
    if (m_favorites.empty())
        return true;
    if (!CreateCategory())
        return false;
    // A favourite whose button isn't on the ribbon gets no copy but stays in the list, so the next
    // Save keeps it.
    for (const FavoriteCommand& favorite : m_favorites)
        AddButtonCopy(uint32_t(favorite.cmd_id));
    return true;
}

RibbonCategory* CRibbonFavorites::FindCategory() const {
    if (!m_ribbon || m_name.isEmpty())
        return nullptr;
    // The title is the tab's only identity and the first match wins, so it has to differ from the
    // titles of the other tabs.
    for (int i = 0; i < m_ribbon->GetCategoryCount(); ++i)
        if (RibbonCategory* category = m_ribbon->GetCategory(i); category->GetName() == m_name)
            return category;
    return nullptr;
}

RibbonCategory* CRibbonFavorites::CreateCategory() {
    if (!m_ribbon || m_name.isEmpty() || FindCategory())
        return nullptr;
    // -1 appends the tab. Other positions are capped at the number of tabs: position 0 on a bar of
    // ten tabs stays 0, the front.
    const int index = m_position < 0 ? -1 : std::min(m_position, m_ribbon->GetCategoryCount());
    // No strips of its own: the copies draw with their sources' images.
    return m_ribbon->AddCategory(m_name, -1, -1, index);
}

// Takes away only the tab; the list and the file stay, so BuildCategory can bring it back. Having
// no tab to remove is a success.
bool CRibbonFavorites::RemoveCategory() {
    RibbonCategory* tab = FindCategory();
    if (!tab)
        return true;
    if (!m_ribbon->RemoveCategory(m_ribbon->GetCategoryIndex(tab)))
        return false;
    Relayout();
    return true;
}

bool CRibbonFavorites::AddFavorite(uint32_t id) {
    if (!m_ribbon)
        return false;
    RibbonElement* source = FindButton(*m_ribbon, id);
    RibbonPanel* panel = source ? source->GetParentPanel() : nullptr;
    RibbonCategory* tab = panel ? panel->GetParentCategory() : nullptr;
    if (!tab)
        return false;
    if (IsFavorite(id))
        return false;
    // The id is stored as a signed number and cast back for each comparison, so 4294967295 is kept
    // as -1 and still matches. Tab "Graph", panel "Sound" and button "Play" give the path
    // "Graph/Sound/Play".
    m_favorites.push_back({int32_t(id), tab->GetName() + u'/' + panel->GetName() + u'/' + source->GetText()});
    AddButtonCopy(id);
    Relayout();
    Save();
    return true;
}

bool CRibbonFavorites::AddButtonCopy(uint32_t id) {
    RibbonElement* source = m_ribbon ? FindButton(*m_ribbon, id) : nullptr;
    RibbonPanel* sourcePanel = source ? source->GetParentPanel() : nullptr;
    if (!sourcePanel)
        return false;
    RibbonCategory* tab = FindCategory();
    if (!tab)
        tab = CreateCategory();
    if (!tab)
        return false;
    // Panels are matched by name alone, so buttons from equally named panels of different tabs
    // share one panel here. A source panel without a name has no such key, and its button isn't
    // copied.
    RibbonPanel* panel = nullptr;
    for (int i = 0; i < tab->GetPanelCount() && !panel; ++i)
        if (tab->GetPanel(i)->GetName() == sourcePanel->GetName())
            panel = tab->GetPanel(i);
    if (!panel) {
        if (sourcePanel->GetName().isEmpty())
            return false;
        panel = tab->AddPanel(sourcePanel->GetName());
    }
    std::unique_ptr<RibbonElement> copy = CopyOf(*source);
    return copy && panel->Add(std::move(copy));
}

bool CRibbonFavorites::RemoveFavorite(uint32_t id) {
    if (!IsFavorite(id))
        return false;
    if (RibbonCategory* tab = FindCategory()) {
        if (const Placed placed = FindOnTab(*tab, id); placed.panel) {
            // Both indexes are looked up before anything is removed. If the copy can't be taken
            // off, the method leaves here with the list and the file unchanged. An emptied panel
            // goes too, and with the last panel the tab.
            const int panelIndex = tab->IndexOf(placed.panel);
            const int tabIndex = m_ribbon->GetCategoryIndex(tab);
            if (panelIndex < 0 || tabIndex < 0 || !placed.panel->Remove(placed.index))
                return false;
            if (placed.panel->GetCount() == 0) {
                tab->RemovePanel(panelIndex);
                if (tab->GetPanelCount() == 0)
                    m_ribbon->RemoveCategory(tabIndex);
            }
        }
    }
    std::erase_if(m_favorites, [id](const FavoriteCommand& f) { return uint32_t(f.cmd_id) == id; });
    Relayout();
    Save();
    return true;
}

bool CRibbonFavorites::IsFavorite(uint32_t id) const {
    for (const FavoriteCommand& favorite : m_favorites)
        if (uint32_t(favorite.cmd_id) == id)
            return true;
    return false;
}

void CRibbonFavorites::SetName(const QString& title) {
    if (title == m_name)
        return;
    // The tab has to be found while m_name still holds the old title; after the assignment the
    // search would look for the new one.
    RibbonCategory* tab = FindCategory();
    m_name = title;
    if (tab) {
        tab->SetName(title);
        Relayout();
    }
}

int CRibbonFavorites::GetPositionSetting() const {
    // The reverse of SetPosition: setting 1 is stored as 0 and reads back as 1, setting 2 is
    // stored as -1 and reads back as 2.
    return m_position == 0 ? 1 : m_position == -1 ? 2 : 0;
}

void CRibbonFavorites::ActivateCategory() {
    if (RibbonCategory* tab = FindCategory())
        m_ribbon->SetActiveCategory(tab);
}

bool CRibbonFavorites::RefreshButtonCopy(RibbonElement* button, bool redraw) {
    if (!button || !m_ribbon)
        return false;
    RibbonCategory* tab = FindCategory();
    // No tab means nothing to refresh. A button that sits on the favourites tab is itself a copy
    // and must not become the source of its own replacement.
    if (!tab || button->GetParentCategory() == tab)
        return true;
    const Placed placed = FindOnTab(*tab, button->GetID());
    if (!placed.panel)
        return true;
    if (!IsRibbonButton(*placed.panel->GetElement(placed.index)))
        return false;
    // The copy is made again in its place, drop-down and all.
    std::unique_ptr<RibbonElement> copy = CopyOf(*button);
    // The old copy is removed only once the new one exists, so a failed clone leaves the tab as it
    // was.
    if (!copy)
        return false;
    // CopyOf links only a source that sits directly in a panel; here the link is set whatever the
    // button's place.
    copy->SetOriginal(button);
    placed.panel->Remove(placed.index);
    placed.panel->Insert(std::move(copy), placed.index);
    if (redraw)
        Relayout();
    return true;
}

void CRibbonFavorites::ApplySettings(bool show, const QString& title, int positionSetting) {
    m_enabled = show;
    SetName(title);
    // Must run before the build below, because CreateCategory refuses while the old tab exists. If
    // the position is unchanged and the tab is there, BuildCategory just reads the list again and
    // leaves the tab alone.
    if (positionSetting != GetPositionSetting()) {
        SetPosition(positionSetting);
        RemoveCategory();
    }
    if (show)
        BuildCategory();
    else
        RemoveCategory();
}

void CRibbonFavorites::Relayout() {
    if (!m_ribbon)
        return;
    m_ribbon->RecalcLayout();
    m_ribbon->update();
}
