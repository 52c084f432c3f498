/*
 * Gives the ribbon its own button and check box classes, a hook that can refuse a change of tab,
 * and a right-click menu for the favourites. An interface shared by those elements tells the
 * context menu which ones may be added. The bar does not change the favourites itself: it asks the
 * attached queries what to offer and passes the chosen command to the sink.
 */
#include "app/ribbon/MyRibbonBar.h"

#include "core/texts/StrRibbon.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonElementKind;

CMyMFCRibbonButton::CMyMFCRibbonButton(uint32_t id, const QString& text, int smallImage, int largeImage,
                                       bool /*alwaysShowDescription*/)
    : CMyMFCRibbonButton(RibbonElementKind::Button, id, text, smallImage, largeImage) {}

// Lets a derived class pass its own element kind, as CRibbonButtonComb does.
CMyMFCRibbonButton::CMyMFCRibbonButton(RibbonElementKind kind, uint32_t id, const QString& text,
                                       int smallImage, int largeImage)
    : RibbonElement(kind, id, text, smallImage, largeImage) {}

void CMyMFCRibbonButton::SetHighlighted(int on) {
    // The base must be named: an unqualified call would find this int version again and never end.
    RibbonElement::SetHighlighted(on != 0);
}

// The copy has the same class as the original, so the casts in OnShowRibbonContextMenu accept it
// too.
std::unique_ptr<RibbonElement> CMyMFCRibbonButton::Clone() const {
    auto copy =
        std::make_unique<CMyMFCRibbonButton>(GetID(), GetText(), GetImageIndex(false), GetImageIndex(true));
    CopyInto(*copy);
    return copy;
}

CRibbonButtonComb::CRibbonButtonComb(uint32_t id, const QString& text, int smallImage, int largeImage,
                                     bool /*alwaysShowDescription*/)
    : CMyMFCRibbonButton(RibbonElementKind::CombinedButton, id, text, smallImage, largeImage) {}

// Overridden again because the inherited Clone would make a plain button instead of a combined
// one.
std::unique_ptr<RibbonElement> CRibbonButtonComb::Clone() const {
    auto copy =
        std::make_unique<CRibbonButtonComb>(GetID(), GetText(), GetImageIndex(false), GetImageIndex(true));
    CopyInto(*copy);
    return copy;
}

CMyMFCRibbonCheckBox::CMyMFCRibbonCheckBox(uint32_t id, const QString& text)
    : RibbonElement(RibbonElementKind::CheckBox, id, text) {}

void CMyMFCRibbonCheckBox::SetHighlighted(int on) {
    RibbonElement::SetHighlighted(on != 0);
}

std::unique_ptr<RibbonElement> CMyMFCRibbonCheckBox::Clone() const {
    auto copy = std::make_unique<CMyMFCRibbonCheckBox>(GetID(), GetText());
    CopyInto(*copy);
    return copy;
}

CMFCRibbonComboBox::CMFCRibbonComboBox(uint32_t id, int width)
    : RibbonElement(RibbonElementKind::ComboBox, id, {}) {
    SetWidth(width);
}

CMyMFCRibbonBar::CMyMFCRibbonBar(CMainFrame* owner, QWidget* parent) : RibbonBar(parent), m_owner(owner) {}

CMyMFCRibbonBar::~CMyMFCRibbonBar() = default;

CRibbonFavTab* CMyMFCRibbonBar::SetFavTab(CRibbonFavTab* store, RibbonFavQueries queries) {
    if (!store)
        return store;
    m_favTab = store;
    m_favQueries = std::move(queries);
    return store;
}

bool CMyMFCRibbonBar::SetActiveCategory(RibbonCategory* category, bool forceRestore) {
    // The hook runs before the base class is called, so a refusal leaves the current tab active;
    // without a hook the switch goes straight on.
    if (m_categoryHook && m_categoryHook(category) == 0)
        return false;
    return RibbonBar::SetActiveCategory(category, forceRestore);
}

bool CMyMFCRibbonBar::OnShowRibbonContextMenu(QWidget* window, QPoint globalPos, RibbonElement* hit) {
    // Only the program's own buttons and check boxes offer the favourites menu; the stock
    // elements ("Style", the combo box) and a missing or switched-off store give none.
    auto* button = dynamic_cast<CMyMFCRibbonButton*>(hit);
    // Succeeds for buttons and check boxes alike, while button above is null for a check box; the
    // highlighting below therefore concerns buttons only.
    auto* highlightable = dynamic_cast<ICMyMFCRibbonButton*>(hit);
    if (!highlightable)
        return true;
    if (!m_favTab || !m_favQueries.isEnabled || !m_favQueries.isEnabled())
        return true;

    EndKeyTipMode();
    if (QGuiApplication::mouseButtons().testFlags(Qt::LeftButton | Qt::RightButton))
        return false;

    // The menu runs its own event loop, during which the window may be destroyed; the guarded
    // pointer then becomes null.
    QPointer<QWidget> alive(window);
    if (button && !hit->IsHighlighted())
        button->SetHighlighted(1);
    // Set only when the element was clicked inside a drop-down menu, which has to be closed
    // afterwards.
    QPointer<QMenu> popupParent = qobject_cast<QMenu*>(window);

    // Read before the menu opens, while the element certainly exists.
    const uint32_t id = hit->GetID();
    const bool inFavourites = m_favQueries.containsCommand && m_favQueries.containsCommand(id);
    const bool tabExists = m_favQueries.tabExists && m_favQueries.tabExists();
    QMenu menu;
    if (!inFavourites)
        menu.addAction(g_strRibbon.RIB_FAVTAB_ADD)->setData(kCmdFavAdd);
    else if (tabExists)
        menu.addAction(g_strRibbon.RIB_FAVTAB_REMOVE)->setData(kCmdFavRemove);
    // Happens when the command is in the favourites but their tab does not exist; the highlight is
    // taken back because no menu will appear.
    if (menu.isEmpty()) {
        if (button)
            button->SetHighlighted(0);
        return true;
    }

    // Stays 0 when the menu is cancelled, which matches neither command below.
    uint32_t choice = 0;
    if (m_menuRunner) {
        choice = m_menuRunner(menu, globalPos);
    } else if (QAction* chosen = menu.exec(globalPos)) {
        choice = chosen->data().toUInt();
    }

    // With the window gone the element may be gone too, so neither is touched and the choice is
    // dropped.
    if (!alive)
        return false;
    if (button)
        button->SetHighlighted(0);
    hit->Redraw();

    // Adding element 32888 sends command 34584 with 32888 as its parameter.
    if ((choice == kCmdFavAdd || choice == kCmdFavRemove) && m_commandSink)
        m_commandSink(choice, intptr_t(id));
    // Tested after the sink has run, since the command itself may already have destroyed the menu.
    if (popupParent)
        CloseDropDown(popupParent);
    return true;
}
