/*
 * Shows a model of categories, panels and elements as a tab row above a stack of pages, each page
 * built when its category is first activated. A click posts the element's command id, which the
 * dispatch callback gets later from the event loop; the update callback refreshes elements, and
 * SyncView copies an element's state into its widgets and menu actions. Changes to the active
 * category's structure are gathered into one delayed rebuild, while other categories just lose
 * their page. One event filter, on the bar's widgets and on the application, handles tooltips,
 * right-clicks and key tips.
 */
#include "platform/ui/RibbonBar.h"

#include "platform/ui/AppLook.h"
#include "platform/ui/ImageStrips.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace platform::ui {

namespace {

// How long a typed key tip waits for a longer one it starts ("1" before "10").
constexpr int kKeyTipWaitMs = 1000;
// Posted clicks wait this long per try for pop-ups to close, at most kPostTries times.
constexpr int kPostRetryMs = 10;
constexpr int kPostTries = 100;

// Widgets and menu actions carry their command id in decimal as object name, so the view of id 120
// can be found as "120".
QString IdName(uint32_t id) {
    return QString::number(id);
}

bool IsButtonKind(RibbonElementKind kind) {
    return kind == RibbonElementKind::Button || kind == RibbonElementKind::CombinedButton ||
           kind == RibbonElementKind::MenuButton;
}

// Whether a click anywhere on the button opens its menu (no command part).
bool OpensMenuOnly(const RibbonElement& element) {
    return element.GetKind() == RibbonElementKind::CombinedButton ||
           element.GetKind() == RibbonElementKind::MenuButton || !element.IsDefaultCommand();
}

// The strip an element's image comes from: its category's; in a category without strips
// (the favourites tab) that of the element it was copied from. -1: none.
int StripOf(const RibbonElement& element, bool large) {
    // Climbs from a menu entry to its outermost element, since the category is asked of that one.
    // The loop then tries this element and, if it yields no strip, the element it was copied from.
    const RibbonElement* top = &element;
    while (top->GetParentElement())
        top = top->GetParentElement();
    for (const RibbonElement* e : {top, static_cast<const RibbonElement*>(top->GetOriginal())}) {
        const RibbonCategory* category = e ? e->GetParentCategory() : nullptr;
        const int strip = !category ? -1 : large ? category->GetLargeStrip() : category->GetSmallStrip();
        if (strip >= 0)
            return strip;
    }
    return -1;
}

// Returns a null pixmap when there is no strip or no image index; callers then show the text
// without an icon.
QPixmap ElementPixmap(const RibbonElement& element, bool large) {
    const int strip = StripOf(element, large);
    const int index = element.GetImageIndex(large);
    if (strip < 0 || index < 0)
        return {};
    return StripPixmap(strip, index, large ? kLargeImageSize : kSmallImageSize, element.GetText());
}

// A button of the ribbon. It paints hover, pressed and checked with the look's palette
// roles, and shows the element's state without changing it.
class RibbonButtonWidget : public QToolButton {
public:
    RibbonButtonWidget(bool large, QWidget* parent) : QToolButton(parent), m_large(large) {
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        if (large) {
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            setIconSize(QSize(kLargeImageSize, kLargeImageSize));
            // As tall as a full column of small buttons, so large buttons and columns line up in
            // the panel's row.
            setFixedHeight(RibbonBar::kSmallRowHeight * RibbonBar::kRowsPerColumn);
            setMinimumWidth(40);
        } else {
            setIconSize(QSize(kSmallImageSize, kSmallImageSize));
            setFixedHeight(RibbonBar::kSmallRowHeight);
        }
    }

    void SetState(bool enabled, bool checked, bool highlighted) {
        // The widget itself stays enabled for the right-click; the properties tell the state.
        setProperty(RibbonBar::kElementEnabledProperty, enabled);
        // Both properties are written before the early return. A new button that is enabled and
        // unchecked equals the member defaults, and would otherwise never get them.
        setProperty(RibbonBar::kElementCheckedProperty, checked);
        if (m_enabled == enabled && m_checked == checked && m_highlighted == highlighted)
            return;
        m_enabled = enabled;
        m_checked = checked;
        m_highlighted = highlighted;
        update();
    }
    bool IsLarge() const { return m_large; }
    // A large button's label on two lines, broken at the blank nearest its middle: a pop-up
    // panel wider than its screen would otherwise elide every label.
    void SetLabel(const QString& text) {
        QString label = text;
        if (m_twoLines) {
            // Distances are compared doubled to stay in whole numbers. "Save all files" has 14
            // characters and blanks at 4 and 8: |8 - 14| is 6 and |16 - 14| is 2, so the break
            // falls at 8 and gives "Save all" over "files". A label without blanks stays on one
            // line.
            int best = -1;
            for (int i = 0; i < label.size(); ++i)
                if (label[i] == QLatin1Char(' ') && (best < 0 || std::abs(2 * i - int(label.size())) <
                                                                     std::abs(2 * best - int(label.size()))))
                    best = i;
            if (best >= 0)
                label[best] = QLatin1Char('\n');
        }
        setText(label);
    }
    void SetTwoLineLabel(const QString& text) {
        // The flag stays set, so a later SyncView, which calls SetLabel, keeps the two lines.
        // Small buttons have no height for a second line and stay as they are.
        m_twoLines = m_large;
        SetLabel(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const bool hover = (opt.state & QStyle::State_MouseOver) || m_highlighted;
        // A checked element is painted like one held down, even when disabled, so its state stays
        // readable. The mouse alone darkens the button only when the element is enabled.
        const bool pressed = (isDown() && m_enabled) || m_checked;
        if (pressed)
            painter.fillRect(rect(), palette().color(QPalette::Dark));
        else if (hover && m_enabled)
            painter.fillRect(rect(), palette().color(QPalette::Highlight));
        // The background is already filled above; with these flags left in, the style would draw
        // its own hover or pressed frame over it.
        opt.state &=
            ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
        opt.activeSubControls = QStyle::SC_None;
        if (!m_enabled) {
            // The widget is enabled as far as Qt knows, so the grey look has to be put into the
            // style option by hand.
            opt.state &= ~QStyle::State_Enabled;
            opt.palette.setCurrentColorGroup(QPalette::Disabled);
        } else if (hover && !pressed) {
            opt.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        }
        painter.drawComplexControl(QStyle::CC_ToolButton, opt);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A disabled element takes no click; its widget stays enabled for the right-click.
        if (!m_enabled && event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    bool m_large;
    bool m_twoLines = false;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_highlighted = false;
};

// A check box whose check comes only from the element (the update), never from a click.
class RibbonCheckWidget : public QCheckBox {
public:
    explicit RibbonCheckWidget(QWidget* parent) : QCheckBox(parent) {
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(RibbonBar::kSmallRowHeight);
    }
    void SetElementEnabled(bool enabled) {
        setProperty(RibbonBar::kElementEnabledProperty, enabled);
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
        update();
    }
    void SetHighlighted(bool on) {
        if (m_highlighted == on)
            return;
        m_highlighted = on;
        update();
    }

protected:
    // QCheckBox would toggle itself here on a click. With an empty body the click signal still
    // comes, but the check waits for SyncView to set it from the element.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        if (m_highlighted)
            painter.fillRect(rect(), palette().color(QPalette::Highlight));
        if (!m_enabled) {
            opt.state &= ~QStyle::State_Enabled;
            opt.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        painter.drawControl(QStyle::CE_CheckBox, opt);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The widget stays enabled for Qt, so a left press on a disabled element is swallowed
        // here, and the release below likewise; right clicks pass on.
        if (!m_enabled && event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QCheckBox::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_enabled && event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QCheckBox::mouseReleaseEvent(event);
    }

private:
    bool m_enabled = true;
    bool m_highlighted = false;
};

// A window not shown yet hears nothing of its widgets' new sizes: its layouts would measure
// what they cached before.
void ForgetLayoutSizes(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        w->updateGeometry();
        if (w->layout())
            w->layout()->invalidate();
    }
    // The window must have a layout. Its children were invalidated first, so activating it
    // measures them afresh.
    window->layout()->invalidate();
    window->layout()->activate();
}

// Large needs a button kind, a large image and a parent panel; anything else takes one small row.
// BuildPanelWidget and BuildElementWidget both ask this, so the placing and the widget agree.
bool IsLargeElement(const RibbonElement& element) {
    return IsButtonKind(element.GetKind()) && element.GetImageIndex(true) >= 0 && element.GetParentPanel();
}

// Adds the element before its sub-items, so a menu button with the same id as one of its entries
// comes first in the result.
void CollectByID(RibbonElement* element, uint32_t id, std::vector<RibbonElement*>& out) {
    if (element->GetID() == id)
        out.push_back(element);
    for (int i = 0; i < element->GetSubItemCount(); ++i)
        CollectByID(element->GetSubItem(i), id, out);
}

} // namespace

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent) {
    EnsureIconTheme();
    m_look = palette();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabRow = new QWidget(this);
    m_tabRow->setObjectName(QStringLiteral("ribbonTabRow"));
    m_tabRow->setAutoFillBackground(true);
    m_tabRow->setBackgroundRole(QPalette::Window);
    m_tabRow->setForegroundRole(QPalette::WindowText);
    auto* rowLayout = new QHBoxLayout(m_tabRow);
    rowLayout->setContentsMargins(2, 2, 2, 0);
    rowLayout->setSpacing(2);
    m_tabBar = new QTabBar(m_tabRow);
    m_tabBar->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    m_tabBar->installEventFilter(this);
    rowLayout->addWidget(m_tabBar);
    rowLayout->addStretch(1);
    m_tabButtons = new QWidget(m_tabRow);
    auto* buttonsLayout = new QHBoxLayout(m_tabButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(2);
    rowLayout->addWidget(m_tabButtons);
    layout->addWidget(m_tabRow);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("ribbonPage"));
    m_stack->setAutoFillBackground(true);
    m_stack->setBackgroundRole(QPalette::Button);
    // The page never widens the frame: panels collapse instead.
    m_stack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_tabRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_stack);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The signal also comes when code adds, removes or selects tabs. m_syncingTabs marks those
    // changes; without the check RebuildTabs would switch categories by itself. The index is the
    // tab's, which counts visible categories only, hence the look-up in m_tabCategories.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (m_syncingTabs || index < 0 || index >= int(m_tabCategories.size()))
            return;
        if (!SetActiveCategory(m_tabCategories[size_t(index)])) {
            // Refused: the tab row shows the active category again.
            RebuildTabs();
        }
    });

    m_keyTipTimer = new QTimer(this);
    m_keyTipTimer->setSingleShot(true);
    connect(m_keyTipTimer, &QTimer::timeout, this, [this] {
        for (RibbonCategory* category : m_tabCategories)
            if (category->GetKeys() == m_keyTipTyped) {
                // Ending the mode clears the typed text, so it must follow the comparison. The
                // return after the switch is needed too: activating a category refills
                // m_tabCategories, the list this loop walks.
                EndKeyTipMode();
                SetActiveCategory(category);
                return;
            }
    });
    EnableKeyTips(true);
}

RibbonBar::~RibbonBar() {
    if (m_keyTips)
        qApp->removeEventFilter(this);
    // Widgets go before the model, so no view outlives what it shows.
    delete m_stack;
    m_stack = nullptr;
    m_pages.clear();
    m_panelViews.clear();
    // Deleted directly, not closed: a close would only schedule the deletion, and the pop-up's
    // widgets would outlast the panels they show.
    delete m_openPanelPopup.data();
    m_categories.clear();
    m_tabElements.clear();
}

// An index outside the present range, including the default kind of negative one, appends. The bar
// owns the category and the returned pointer is a plain view of it. When nothing is active, the
// new category becomes active at once.
RibbonCategory* RibbonBar::AddCategory(const QString& name, int smallStrip, int largeStrip, int index) {
    auto category = std::make_unique<RibbonCategory>(this, name, smallStrip, largeStrip);
    RibbonCategory* raw = category.get();
    if (index < 0 || index >= int(m_categories.size()))
        m_categories.push_back(std::move(category));
    else
        m_categories.insert(m_categories.begin() + index, std::move(category));
    RebuildTabs();
    if (!m_active)
        ActivateCategory(raw);
    return raw;
}

bool RibbonBar::RemoveCategory(int index) {
    RibbonCategory* category = GetCategory(index);
    if (!category)
        return false;
    // The pop-up and the page both show the category's panels, so they go before the category
    // does.
    if (m_openPanelPopup && m_openPanel && m_openPanel->GetParentCategory() == category)
        m_openPanelPopup->close();
    DropPage(category);
    // Keeps the removed category alive until the function returns, since m_tabCategories still
    // points at it until the tabs are rebuilt.
    std::unique_ptr<RibbonCategory> owned = std::move(m_categories[size_t(index)]);
    m_categories.erase(m_categories.begin() + index);
    if (m_active == category) {
        m_active = nullptr;
        // The first visible category in order takes over; with none left, ActivateCategory gets
        // null and nothing is active.
        RibbonCategory* next = nullptr;
        for (const auto& c : m_categories)
            if (c->IsVisible()) {
                next = c.get();
                break;
            }
        ActivateCategory(next);
    }
    RebuildTabs();
    return true;
}

// The target index counts in the list after the removal: moving 0 to 2 in A B C D takes A out and
// inserts it at 2, giving B C A D.
bool RibbonBar::MoveCategory(int from, int to) {
    if (!GetCategory(from) || to < 0 || to >= int(m_categories.size()))
        return false;
    std::unique_ptr<RibbonCategory> moved = std::move(m_categories[size_t(from)]);
    m_categories.erase(m_categories.begin() + from);
    m_categories.insert(m_categories.begin() + to, std::move(moved));
    RebuildTabs();
    return true;
}

RibbonCategory* RibbonBar::GetCategory(int index) const {
    return index >= 0 && index < int(m_categories.size()) ? m_categories[size_t(index)].get() : nullptr;
}

int RibbonBar::GetCategoryIndex(const RibbonCategory* category) const {
    for (size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].get() == category)
            return int(i);
    return -1;
}

int RibbonBar::GetVisibleCategoryCount() const {
    return int(std::count_if(m_categories.begin(), m_categories.end(),
                             [](const auto& c) { return c->IsVisible(); }));
}

// False means a bad index; asking for the state it already has is a success without any work.
// Hiding the active category hands over to the first visible one, or to none.
bool RibbonBar::ShowCategory(int index, bool show) {
    RibbonCategory* category = GetCategory(index);
    if (!category)
        return false;
    if (category->m_visible == show)
        return true;
    category->m_visible = show;
    if (!show && m_active == category) {
        RibbonCategory* next = nullptr;
        for (const auto& c : m_categories)
            if (c->IsVisible()) {
                next = c.get();
                break;
            }
        ActivateCategory(next);
    }
    RebuildTabs();
    return true;
}

// Refuses null, a hidden category and one that is not in this bar. The pointer must still be
// valid, since its visibility is read before the list is searched.
bool RibbonBar::SetActiveCategory(RibbonCategory* category, bool) {
    if (!category || !category->IsVisible() || GetCategoryIndex(category) < 0)
        return false;
    ActivateCategory(category);
    return true;
}

// Switches pages in a fixed order: the old page is dropped if it has changes waiting, the new one
// is built and fitted, then the tabs and the elements are refreshed. The signal comes last, so its
// receivers find the bar already showing the new category. Activating the active category again
// also carries out a waiting rebuild.
void RibbonBar::ActivateCategory(RibbonCategory* category) {
    EndKeyTipMode();
    if (m_activeDirty && m_active)
        DropPage(m_active);
    m_activeDirty = false;
    m_active = category;
    if (category) {
        m_stack->setCurrentWidget(EnsurePage(category));
        ApplyCollapse();
    }
    RebuildTabs();
    UpdateVisibleElements();
    emit activeCategoryChanged(category);
}

// Makes tab i stand for entry i of m_tabCategories, the visible categories in order. Existing tabs
// are reused: going from three to two removes the last tab and retitles the others. Key tips end
// first, because their labels sit at the old tab positions. The syncing flag must cover all
// changes to the tab bar.
void RibbonBar::RebuildTabs() {
    EndKeyTipMode();
    m_syncingTabs = true;
    m_tabCategories.clear();
    for (const auto& category : m_categories)
        if (category->IsVisible())
            m_tabCategories.push_back(category.get());
    while (m_tabBar->count() > int(m_tabCategories.size()))
        m_tabBar->removeTab(m_tabBar->count() - 1);
    for (size_t i = 0; i < m_tabCategories.size(); ++i) {
        if (int(i) < m_tabBar->count())
            m_tabBar->setTabText(int(i), m_tabCategories[i]->GetName());
        else
            m_tabBar->addTab(m_tabCategories[i]->GetName());
    }
    const auto it = std::find(m_tabCategories.begin(), m_tabCategories.end(), m_active);
    if (it != m_tabCategories.end())
        m_tabBar->setCurrentIndex(int(it - m_tabCategories.begin()));
    m_syncingTabs = false;
}

void RibbonBar::CategoryRenamed(RibbonCategory& category) {
    // A hidden category has no tab; its new name shows once RebuildTabs gives it one.
    const auto it = std::find(m_tabCategories.begin(), m_tabCategories.end(), &category);
    if (it != m_tabCategories.end())
        m_tabBar->setTabText(int(it - m_tabCategories.begin()), category.GetName());
}

// An inactive category can lose its page now, as it is rebuilt on activation. The active one is
// marked and rebuilt from the event loop, so a run of changes costs one rebuild. An open pop-up
// closes because the panel it shows may be the one that changed.
void RibbonBar::CategoryChanged(RibbonCategory& category) {
    if (m_openPanelPopup && m_openPanel && m_openPanel->GetParentCategory() == &category)
        m_openPanelPopup->close();
    if (&category == m_active) {
        m_activeDirty = true;
        ScheduleRelayout();
    } else {
        DropPage(&category);
    }
}

void RibbonBar::ScheduleRelayout() {
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    // A direct RecalcLayout may come before the timer and clear the flag; the timer then does
    // nothing. With the bar as context, the timer also dies with the bar.
    QTimer::singleShot(0, this, [this] {
        if (m_relayoutPending)
            RecalcLayout();
    });
}

// Rebuilds the active page only when it is marked as changed; otherwise EnsurePage returns the
// existing one and just the tabs and the collapsing are renewed.
void RibbonBar::RecalcLayout() {
    m_relayoutPending = false;
    RebuildTabs();
    if (!m_active)
        return;
    if (m_activeDirty)
        DropPage(m_active);
    m_activeDirty = false;
    m_stack->setCurrentWidget(EnsurePage(m_active));
    ApplyCollapse();
}

QWidget* RibbonBar::GetPageWidget(const RibbonCategory* category) const {
    const auto it = m_pages.find(category);
    return it == m_pages.end() ? nullptr : it->second.data();
}

void RibbonBar::DropPage(RibbonCategory* category) {
    const auto it = m_pages.find(category);
    if (it == m_pages.end())
        return;
    if (QWidget* page = it->second) {
        m_stack->removeWidget(page);
        page->hide();
        // Out of the bar at once, so look-ups by id find only live widgets; deleted later,
        // since the page may be inside one of its own widgets' events.
        page->setParent(nullptr);
        page->deleteLater();
    }
    // Both maps lose the entry together. EnsurePage takes a page it finds as complete, so page and
    // panel views must be made and dropped as a pair.
    m_pages.erase(it);
    m_panelViews.erase(category);
}

// Builds two widgets for each panel side by side, the full panel and a button that stands for it;
// ApplyCollapse then shows one of the two. The button starts hidden.
QWidget* RibbonBar::EnsurePage(RibbonCategory* category) {
    if (QWidget* page = GetPageWidget(category))
        return page;
    auto* page = new QWidget(m_stack);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    std::vector<PanelViews> views;
    for (int i = 0; i < category->GetPanelCount(); ++i) {
        RibbonPanel& panel = *category->GetPanel(i);
        QWidget* expanded = BuildPanelWidget(panel, page);
        auto* collapsed = new RibbonButtonWidget(true, page);
        // A button takes "&" for a mnemonic's mark; the panel's name shows it as spelt.
        collapsed->setText(QString(panel.GetName()).replace(u'&', QStringLiteral("&&")));
        collapsed->setToolButtonStyle(Qt::ToolButtonTextOnly);
        collapsed->setObjectName(QStringLiteral("collapsedPanel"));
        collapsed->setProperty("panelIndex", i);
        // Same height as the full panel, so the page does not change its height when a panel
        // collapses.
        collapsed->setFixedHeight(expanded->sizeHint().height());
        collapsed->hide();
        // The click finds the panel by its index and first checks that the category is still in
        // the bar; until then the captured pointer is only compared, not followed.
        connect(collapsed, &QToolButton::clicked, this, [this, category, collapsed] {
            if (GetCategoryIndex(category) < 0)
                return;
            if (RibbonPanel* p = category->GetPanel(collapsed->property("panelIndex").toInt()))
                OpenCollapsedPanel(*p, collapsed);
        });
        layout->addWidget(expanded, 0, Qt::AlignTop);
        layout->addWidget(collapsed, 0, Qt::AlignTop);
        views.push_back({expanded, collapsed});
    }
    // Takes up the spare width, so the panels stay together at the left.
    layout->addStretch(1);
    m_stack->addWidget(page);
    m_pages[category] = page;
    m_panelViews[category] = std::move(views);
    return page;
}

// Lays the elements out from left to right above the panel's caption. A large button stands alone;
// small elements stack in a column until it holds kRowsPerColumn. Used for pages and for the
// pop-up of a collapsed panel alike, so one element can have several widgets.
QWidget* RibbonBar::BuildPanelWidget(RibbonPanel& panel, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("ribbonPanel"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    auto* content = new QWidget(widget);
    // WrapPanelContent finds the row of elements by this name.
    content->setObjectName(QStringLiteral("panelContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Fixed, so panels with few elements are as tall as full ones and the captions line up.
    content->setFixedHeight(kSmallRowHeight * kRowsPerColumn);
    QVBoxLayout* column = nullptr;
    int rows = 0;
    const RibbonCategory* category = panel.GetParentCategory();
    for (int i = 0; i < panel.GetCount(); ++i) {
        RibbonElement& element = *panel.GetElement(i);
        if (IsLargeElement(element)) {
            row->addWidget(BuildElementWidget(element, category, content), 0, Qt::AlignTop);
            // Ends the current column. Two small elements, a large one and another small one thus
            // give a column of two, the button and a new column, so the order on screen stays that
            // of the panel.
            column = nullptr;
            continue;
        }
        if (!column || rows == kRowsPerColumn) {
            auto* columnWidget = new QWidget(content);
            column = new QVBoxLayout(columnWidget);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->setAlignment(Qt::AlignTop);
            row->addWidget(columnWidget, 0, Qt::AlignTop);
            rows = 0;
        }
        column->addWidget(BuildElementWidget(element, category, column->parentWidget()), 0, Qt::AlignLeft);
        ++rows;
    }
    layout->addWidget(content);
    auto* caption = new QLabel(panel.GetName(), widget);
    caption->setObjectName(QStringLiteral("panelCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(RibbonRoles::kPanelCaption);
    caption->setForegroundRole(RibbonRoles::kPanelCaptionText);
    layout->addWidget(caption);
    return widget;
}

// Makes the widget for the element's kind, then names, attaches, watches and syncs it. The click
// handlers ask ElementOf for the element when they run instead of capturing it, and do nothing
// when there is none.
QWidget* RibbonBar::BuildElementWidget(RibbonElement& element, const RibbonCategory*, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (element.GetKind()) {
    case RibbonElementKind::CheckBox: {
        auto* box = new RibbonCheckWidget(parent);
        connect(box, &QCheckBox::clicked, this, [this, box] {
            RibbonElement* e = RibbonElement::ElementOf(box);
            if (e && e->IsEnabled())
                PostCommand(e->GetID());
        });
        widget = box;
        break;
    }
    case RibbonElementKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setFixedHeight(kSmallRowHeight);
        combo->setFocusPolicy(Qt::NoFocus);
        if (element.GetWidth() > 0)
            combo->setMinimumWidth(element.GetWidth());
        // QComboBox emits activated for a choice by the user, not when SyncView sets the index.
        // The element takes the new selection before the command is posted, so the command can
        // read it there.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            RibbonElement* e = RibbonElement::ElementOf(combo);
            if (!e)
                return;
            e->SelectItem(index);
            PostCommand(e->GetID());
        });
        widget = combo;
        break;
    }
    default: {
        auto* button = new RibbonButtonWidget(IsLargeElement(element), parent);
        connect(button, &QToolButton::clicked, this, [this, button] {
            RibbonElement* e = RibbonElement::ElementOf(button);
            if (!e || !e->IsEnabled())
                return;
            ClosePanelPopupOf(button);
            PostCommand(e->GetID());
        });
        widget = button;
        break;
    }
    }
    widget->setObjectName(IdName(element.GetID()));
    // Attached before the sync, so the element already knows its view when state is copied into
    // it.
    element.AttachView(widget);
    WatchWidget(widget);
    SyncView(element, widget);
    return widget;
}

void RibbonBar::WatchWidget(QWidget* widget) {
    // The application-wide filter exists only while key tips are on. This one keeps tooltips and
    // right-clicks working without them.
    widget->installEventFilter(this);
}

// Takes ownership of the element and shows it at the right end of the tab row. It belongs to no
// category, so activating another one leaves it in place.
RibbonElement* RibbonBar::AddToTabs(std::unique_ptr<RibbonElement> element) {
    if (!element)
        return nullptr;
    // Set before the widget is built, so the element already knows its bar at its first sync.
    element->m_tabRowBar = this;
    RibbonElement* raw = element.get();
    m_tabElements.push_back(std::move(element));
    QWidget* widget = BuildElementWidget(*raw, nullptr, m_tabButtons);
    m_tabButtons->layout()->addWidget(widget);
    return raw;
}

RibbonElement* RibbonBar::GetTabElement(int index) const {
    return index >= 0 && index < int(m_tabElements.size()) ? m_tabElements[size_t(index)].get() : nullptr;
}

// Returns the first match: categories in order, hidden ones included, then the tab row. Use
// FindAllByID where the same command may sit in several places.
RibbonElement* RibbonBar::FindByID(uint32_t id) const {
    for (const auto& category : m_categories)
        if (RibbonElement* found = category->FindByID(id))
            return found;
    for (const auto& element : m_tabElements)
        if (RibbonElement* found = element->FindByID(id))
            return found;
    return nullptr;
}

std::vector<RibbonElement*> RibbonBar::FindAllByID(uint32_t id) const {
    std::vector<RibbonElement*> found;
    for (const auto& category : m_categories)
        for (int p = 0; p < category->GetPanelCount(); ++p) {
            RibbonPanel* panel = category->GetPanel(p);
            for (int e = 0; e < panel->GetCount(); ++e)
                CollectByID(panel->GetElement(e), id, found);
        }
    for (const auto& element : m_tabElements)
        CollectByID(element.get(), id, found);
    return found;
}

void RibbonBar::SyncElementViews(RibbonElement& element) {
    // Views vanish with their pages, menus and pop-ups; their null pointers are swept out here.
    std::erase_if(element.m_views, [](const QPointer<QObject>& v) { return v.isNull(); });
    // A copy is walked, so the loop stays valid if syncing alters m_views. The null check skips a
    // view that was destroyed along the way.
    const auto views = element.m_views;
    for (const QPointer<QObject>& view : views)
        if (view)
            SyncView(element, view);
}

// Copies text, image, state and menu from the element into one view; nothing flows back. The view
// is a menu action, a ribbon button, a check box or a combo box, and any other object is left
// alone.
void RibbonBar::SyncView(RibbonElement& element, QObject* view) {
    if (auto* action = qobject_cast<QAction*>(view)) {
        action->setText(element.GetText());
        action->setEnabled(element.IsEnabled());
        // An action that opens a sub-menu shows only text and enabled state; a check makes sense
        // on plain entries.
        if (!action->menu()) {
            const bool checkable =
                element.GetKind() == RibbonElementKind::CheckBox || element.IsChecked() || element.IsRadio();
            action->setCheckable(checkable);
            action->setChecked(element.IsChecked());
            if (element.IsRadio() && !action->actionGroup()) {
                if (auto* menu = qobject_cast<QMenu*>(action->parent())) {
                    // All radio entries of a menu share one group, found again as the menu's
                    // direct child. The optional exclusion lets none be checked, which happens
                    // when no element reports a check.
                    auto* group = menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
                    if (!group)
                        group = new QActionGroup(menu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                    group->addAction(action);
                }
            }
        }
        return;
    }
    if (auto* button = dynamic_cast<RibbonButtonWidget*>(view)) {
        button->SetLabel(element.GetText());
        const QPixmap pixmap = ElementPixmap(element, button->IsLarge());
        button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
        // A small button has its icon beside the text, or text alone when there is no image. A
        // large one keeps the style set in its constructor.
        if (!button->IsLarge())
            button->setToolButtonStyle(pixmap.isNull() ? Qt::ToolButtonTextOnly
                                                       : Qt::ToolButtonTextBesideIcon);
        button->SetState(element.IsEnabled(), element.IsChecked(), element.IsHighlighted());
        if (element.GetSubItemCount() > 0) {
            auto* menu = button->menu();
            // The menu is made once, when the element first has sub-items, and stays empty until
            // it is about to open. Its parent is the button, which ClosePanelPopupOf relies on
            // when it climbs out of menus.
            if (!menu) {
                menu = new QMenu(button);
                menu->installEventFilter(this);
                menu->setToolTipsVisible(false);
                menu->setPalette(m_look);
                connect(menu, &QMenu::aboutToShow, this, [this, button, menu] {
                    if (RibbonElement* e = RibbonElement::ElementOf(button))
                        FillMenu(menu, *e);
                });
                button->setMenu(menu);
            }
            // A pure menu button opens its menu wherever it is pressed; one with a command of its
            // own is split into a command part and an arrow.
            button->setPopupMode(OpensMenuOnly(element) ? QToolButton::InstantPopup
                                                        : QToolButton::MenuButtonPopup);
        } else {
            if (QMenu* menu = button->menu()) {
                // Detached at once but deleted later, since the menu may still be handling an
                // event.
                button->setMenu(nullptr);
                menu->deleteLater();
            }
            // The split mode alone still draws the arrow and keeps its room.
            button->setPopupMode(QToolButton::DelayedPopup);
        }
        button->updateGeometry();
        return;
    }
    if (auto* box = dynamic_cast<RibbonCheckWidget*>(view)) {
        box->setText(element.GetText());
        // The element's check is 0 for off, 1 for on and 2 for undetermined, which Qt shows as
        // partially checked. Setting it by code emits no click, so no command is posted.
        box->setTristate(element.GetCheck() == 2);
        box->setCheckState(element.GetCheck() == 2   ? Qt::PartiallyChecked
                           : element.GetCheck() == 1 ? Qt::Checked
                                                     : Qt::Unchecked);
        box->SetElementEnabled(element.IsEnabled());
        box->SetHighlighted(element.IsHighlighted());
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(view)) {
        const QSignalBlocker blocker(combo);
        // The list is refilled only when its count or a text differs, so an ordinary update does
        // not empty and rebuild it.
        bool same = combo->count() == element.GetCount();
        for (int i = 0; same && i < element.GetCount(); ++i)
            same = combo->itemText(i) == element.GetItem(i);
        if (!same) {
            combo->clear();
            for (int i = 0; i < element.GetCount(); ++i)
                combo->addItem(element.GetItem(i), element.GetItemData(i));
        }
        combo->setCurrentIndex(element.GetCurSel());
        combo->setEnabled(element.IsEnabled());
        return;
    }
}

void RibbonBar::FillMenu(QMenu* menu, RibbonElement& parent) {
    // Menus are filled each time they open: sub-items change while the ribbon runs.
    const auto oldMenus = menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    menu->clear();
    // clear() removes the entries but does not delete sub-menus, which are children of this menu;
    // without this they would pile up with each opening. They were collected beforehand. The old
    // radio group goes as well, and SyncView makes a new one if needed.
    qDeleteAll(oldMenus);
    delete menu->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < parent.GetSubItemCount(); ++i) {
        RibbonElement& sub = *parent.GetSubItem(i);
        // Updated before its image, text and sub-items are read, so the entry shows the state of
        // this moment.
        UpdateElement(sub);
        const QPixmap pixmap = ElementPixmap(sub, false);
        const QIcon icon = pixmap.isNull() ? QIcon() : QIcon(pixmap);
        if (sub.GetSubItemCount() > 0) {
            // A sub-menu is created empty and filled by the same function when it is about to
            // open, so deep menus cost nothing until used.
            auto* subMenu = new QMenu(sub.GetText(), menu);
            subMenu->setIcon(icon);
            subMenu->installEventFilter(this);
            subMenu->setToolTipsVisible(false);
            subMenu->setPalette(m_look);
            QAction* action = subMenu->menuAction();
            action->setObjectName(IdName(sub.GetID()));
            sub.AttachView(action);
            connect(subMenu, &QMenu::aboutToShow, this, [this, subMenu] {
                if (RibbonElement* e = RibbonElement::ElementOf(subMenu->menuAction()))
                    FillMenu(subMenu, *e);
            });
            menu->addMenu(subMenu);
            SyncView(sub, action);
            continue;
        }
        QAction* action = menu->addAction(icon, sub.GetText());
        action->setObjectName(IdName(sub.GetID()));
        sub.AttachView(action);
        // Called after the action is in the menu, since SyncView finds the radio group through the
        // action's parent.
        SyncView(sub, action);
        connect(action, &QAction::triggered, this, [this, action] {
            RibbonElement* e = RibbonElement::ElementOf(action);
            if (!e)
                return;
            // The action does not keep the check it toggled itself.
            action->setChecked(e->IsChecked());
            if (!e->IsEnabled())
                return;
            const uint32_t id = e->GetID();
            ClosePanelPopupOf(qobject_cast<QWidget*>(action->parent()));
            PostCommand(id);
        });
    }
}

// A collapsed panel's pop-up closes before the command of a control in it runs, also of an entry
// of a menu opened from one: widget is the control or the menu.
void RibbonBar::ClosePanelPopupOf(QWidget* widget) {
    // A menu is a window of its own, so its window() is not the pop-up. Climbing past the menus
    // reaches the button, whose window is the pop-up if it sits in one.
    while (qobject_cast<QMenu*>(widget))
        widget = widget->parentWidget();
    if (widget && m_openPanelPopup && widget->window() == m_openPanelPopup)
        m_openPanelPopup->close();
}

// Decides which panels of the active page show whole and which as a button, from the bar's width.
// Runs after each resize and each page build. It measures size hints, not actual widths, because
// one widget of each pair is hidden.
void RibbonBar::ApplyCollapse() {
    if (!m_active)
        return;
    const auto it = m_panelViews.find(m_active);
    if (it == m_panelViews.end())
        return;
    std::vector<PanelViews>& views = it->second;
    const int available = width() > 0 ? width() : m_stack->width();
    QWidget* page = GetPageWidget(m_active);
    const QMargins margins = page ? page->layout()->contentsMargins() : QMargins();
    const int spacing = page ? page->layout()->spacing() : 0;
    std::vector<int> expanded, collapsed;
    int total = margins.left() + margins.right();
    for (const PanelViews& v : views) {
        expanded.push_back(v.expanded ? v.expanded->sizeHint().width() : 0);
        collapsed.push_back(v.collapsed ? v.collapsed->sizeHint().width() : 0);
        total += expanded.back() + spacing;
    }
    std::vector<bool> collapse(views.size(), false);
    // Panels collapse from the right until the page fits, but only those whose button is
    // narrower than they are; then those that fit again in the room left open once more, so
    // small panels right of a wide one stay whole when the wide one alone lacks its room.
    for (int i = int(views.size()) - 1; i >= 0 && total > available; --i) {
        // Collapsing this panel would save no room.
        if (collapsed[size_t(i)] >= expanded[size_t(i)])
            continue;
        collapse[size_t(i)] = true;
        total += collapsed[size_t(i)] - expanded[size_t(i)];
    }
    // Take panels of 100, 300 and 80 with buttons of 50, a width of 260, and no margins or
    // spacing. The total of 480 falls to 450 and then 200 as the third and second collapse. The
    // second would need 450 to reopen and stays; the third needs 200 - 50 + 80 = 230 and opens
    // again, so only the wide panel is collapsed.
    for (size_t i = 0; i < views.size(); ++i)
        if (collapse[i] && total - collapsed[i] + expanded[i] <= available) {
            collapse[i] = false;
            total += expanded[i] - collapsed[i];
        }
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i].expanded)
            views[i].expanded->setVisible(!collapse[i]);
        if (views[i].collapsed)
            views[i].collapsed->setVisible(collapse[i]);
    }
}

// Still wider than its screen with two-line labels: the panel's large buttons and columns of
// small ones go onto rows of their own, each row as wide as the screen holds.
void RibbonBar::WrapPanelContent(QWidget* popup, int width) {
    auto* content = popup->findChild<QWidget*>(QStringLiteral("panelContent"));
    QLayout* old = content ? content->layout() : nullptr;
    if (!old)
        return;
    // The width left for the elements once the pop-up's own margins and the frame are taken off:
    // with 1000 available, a pop-up hint of 1220 and a content hint of 1200, room is 980.
    const int room = width - (popup->sizeHint().width() - content->sizeHint().width());
    const int spacing = old->spacing();
    std::vector<QWidget*> blocks;
    while (QLayoutItem* item = old->takeAt(0)) {
        if (item->widget())
            blocks.push_back(item->widget());
        // Deletes the layout's item, not the widget, which stays a child of content and is placed
        // again below.
        delete item;
    }
    // A widget takes a new layout only after its old one is gone.
    delete old;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    QHBoxLayout* row = nullptr;
    int used = 0;
    for (QWidget* block : blocks) {
        const int w = block->sizeHint().width();
        // A block wider than the whole room still gets a row to itself.
        if (!row || used + spacing + w > room) {
            if (row)
                row->addStretch(1);
            row = new QHBoxLayout;
            row->setSpacing(spacing);
            rows->addLayout(row);
            // Starts below zero so that the first block adds its width without a gap. With spacing
            // 2 and room 100, blocks of 60, 30 and 20 bring it to 60 and 92; the third would need
            // 114 and starts a second row.
            used = -spacing;
        }
        row->addWidget(block, 0, Qt::AlignTop);
        used += spacing + w;
    }
    if (row)
        row->addStretch(1);
    const int count = rows->count();
    // Each row has the height of a full column, with spacing between rows: two rows need twice
    // that height plus one gap.
    content->setFixedHeight(count * kSmallRowHeight * kRowsPerColumn + (count - 1) * spacing);
    ForgetLayoutSizes(popup);
}

// Shows a collapsed panel whole in a pop-up at its button. The content is built anew, so its
// elements have views here as well as in the page and both are kept in step by the sync. Any
// earlier pop-up is closed first.
void RibbonBar::OpenCollapsedPanel(RibbonPanel& panel, QWidget* button) {
    if (m_openPanelPopup)
        m_openPanelPopup->close();
    auto* popup = new QFrame(this, Qt::Popup);
    // Closing the pop-up also deletes it, and m_openPanelPopup then reads as null, which the other
    // methods test.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("collapsedPanelPopup"));
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setPalette(m_look);
    popup->setAutoFillBackground(true);
    popup->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(BuildPanelWidget(panel, popup));
    m_openPanel = &panel;
    m_openPanelPopup = popup;
    // Updated before measuring, since new texts or images can change the width the pop-up needs.
    for (int i = 0; i < panel.GetCount(); ++i)
        UpdateElement(*panel.GetElement(i));
    // Placed by hand: a window sized by show() is cut to two thirds of its screen, which
    // elides the panel's texts. Under its button, shifted onto the screen that shows it.
    const QRect area = button->screen()->availableGeometry();
    if (popup->sizeHint().width() > area.width()) {
        // Two steps for a panel wider than the screen: first two-line labels on the large buttons,
        // then, if that is not enough, several rows.
        for (auto* large : popup->findChildren<RibbonButtonWidget*>())
            if (RibbonElement* e = RibbonElement::ElementOf(large))
                large->SetTwoLineLabel(e->GetText());
        ForgetLayoutSizes(popup);
        if (popup->sizeHint().width() > area.width())
            WrapPanelContent(popup, area.width());
    }
    // Bounded by the screen area, which also keeps the upper limit of the clamp below from falling
    // under its lower one.
    const QSize size = popup->sizeHint().boundedTo(area.size());
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // QRect's right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a pop-up
    // 300 wide under a button at 1800 moves left to 1620.
    QPoint at(std::clamp(below.x(), area.left(), area.right() + 1 - size.width()), below.y());
    // No room below: the pop-up goes above the button, but not past the top of the screen area.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(std::max(area.top(), button->mapToGlobal(QPoint(0, 0)).y() - size.height()));
    popup->setGeometry(QRect(at, size));
    popup->show();
}

void RibbonBar::UpdateElement(RibbonElement& element) {
    if (m_update)
        m_update(element);
}

// Runs the update callback for what can be on screen: the tab row, all panels of the active
// category, and an open pop-up's panel if it belongs to another category. Entries in menus are
// left out, as FillMenu updates them on opening.
void RibbonBar::UpdateVisibleElements() {
    if (!m_update)
        return;
    for (const auto& element : m_tabElements)
        m_update(*element);
    if (m_active)
        for (int p = 0; p < m_active->GetPanelCount(); ++p) {
            RibbonPanel* panel = m_active->GetPanel(p);
            for (int e = 0; e < panel->GetCount(); ++e)
                m_update(*panel->GetElement(e));
        }
    if (m_openPanelPopup && m_openPanel && m_openPanel->GetParentCategory() != m_active)
        for (int e = 0; e < m_openPanel->GetCount(); ++e)
            m_update(*m_openPanel->GetElement(e));
}

// Runs the command from the event loop, not inside the click: a command may rebuild the ribbon and
// remove the very widget that was clicked. Just the id is kept, so the element need not outlive
// the wait, and nothing runs once the bar is destroyed.
void RibbonBar::PostCommand(uint32_t id) {
    QTimer::singleShot(0, this, [this, id] { RunPosted(id, 0); });
}

void RibbonBar::RunPosted(uint32_t id, int tries) {
    // Waits for menus and pop-ups to close, so a command that opens a dialog does not run beneath
    // one. 100 tries of 10 ms make about a second; after that the command runs even if a pop-up is
    // still open.
    if (QApplication::activePopupWidget() && tries < kPostTries) {
        QTimer::singleShot(kPostRetryMs, this, [this, id, tries] { RunPosted(id, tries + 1); });
        return;
    }
    if (m_dispatch)
        m_dispatch(id);
}

// Passes the right-click to the hook and returns its answer; without a hook nothing is shown and
// the result is true.
bool RibbonBar::OnShowRibbonContextMenu(QWidget* window, QPoint globalPos, RibbonElement* hit) {
    if (!m_contextMenuHook)
        return true;
    return m_contextMenuHook(window, globalPos, hit);
}

// Hides the menu and then each menu it was opened from, from the inside out. The walk ends at the
// first parent that is not a menu, and a window that is no menu is left alone.
void RibbonBar::CloseDropDown(QWidget* window) {
    auto* menu = qobject_cast<QMenu*>(window);
    while (menu) {
        menu->hide();
        menu = qobject_cast<QMenu*>(menu->parentWidget());
    }
}

void RibbonBar::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted, so a right-click on a bare part of the bar does not travel on to the parent
    // window.
    event->accept();
}

void RibbonBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyCollapse();
}

void RibbonBar::SetLookPalette(const QPalette& palette) {
    // Kept as well as applied: menus, pop-ups, key tips and tooltips created later take their
    // colours from it.
    m_look = palette;
    setPalette(palette);
    // Pop-ups are windows of their own and take no palette from the bar.
    if (m_openPanelPopup)
        m_openPanelPopup->setPalette(palette);
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setPalette(palette);
    update();
}

// The equality check keeps the application filter installed at most once. Turning key tips off
// also removes labels that are showing.
void RibbonBar::EnableKeyTips(bool on) {
    if (m_keyTips == on)
        return;
    m_keyTips = on;
    if (on)
        qApp->installEventFilter(this);
    else {
        EndKeyTipMode();
        qApp->removeEventFilter(this);
    }
}

// Puts a label with its keys on each tab whose category has some. The position comes from tab i
// for category i, so the labels are valid only until the tabs change, and RebuildTabs ends the
// mode for that reason.
void RibbonBar::StartKeyTipMode() {
    EndKeyTipMode();
    m_keyTipMode = true;
    m_keyTipTyped.clear();
    QPalette tipPalette = m_look;
    tipPalette.setColor(QPalette::Window, m_look.color(QPalette::ToolTipBase));
    tipPalette.setColor(QPalette::WindowText, m_look.color(QPalette::ToolTipText));
    for (size_t i = 0; i < m_tabCategories.size(); ++i) {
        const QString keys = m_tabCategories[i]->GetKeys();
        if (keys.isEmpty())
            continue;
        auto* label = new QLabel(keys, m_tabRow);
        label->setObjectName(QStringLiteral("keyTip"));
        label->setPalette(tipPalette);
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::Box);
        label->setAlignment(Qt::AlignCenter);
        label->adjustSize();
        const QRect tab = m_tabBar->tabRect(int(i));
        // Centred on the tab sideways, with its top at the tab's middle. The labels are children
        // of the row, not of the tab bar, so the point is mapped into the row.
        const QPoint at = m_tabBar->mapTo(m_tabRow, tab.center()) - QPoint(label->width() / 2, 0);
        label->move(at.x(), std::max(0, at.y()));
        label->show();
        label->raise();
        m_keyTipLabels.emplace_back(label);
    }
}

// May be called when the mode is off; it then finds nothing to remove. It also stops the wait for
// a longer tip, so no switch comes after the user has left the mode.
void RibbonBar::EndKeyTipMode() {
    m_keyTipMode = false;
    m_keyTipTyped.clear();
    // The keyboard-focus timer dies with the mode.
    if (m_keyTipTimer)
        m_keyTipTimer->stop();
    for (const QPointer<QLabel>& label : m_keyTipLabels)
        delete label.data();
    m_keyTipLabels.clear();
}

// Adds a digit and looks for tips that equal the text or begin with it. With tips "1", "2" and
// "10", typing 2 switches at once; typing 1 waits, since "10" is still possible, and a 0 within a
// second completes it. A text that fits no tip is cleared and the mode goes on.
void RibbonBar::KeyTipTyped(const QString& digit) {
    m_keyTipTyped += digit;
    m_keyTipTimer->stop();
    RibbonCategory* exact = nullptr;
    bool longer = false;
    for (RibbonCategory* category : m_tabCategories) {
        const QString& keys = category->GetKeys();
        if (keys == m_keyTipTyped)
            exact = category;
        else if (keys.startsWith(m_keyTipTyped))
            longer = true;
    }
    if (exact && !longer) {
        // Ends the mode before the switch; the match was picked in the finished loop, because
        // switching refills m_tabCategories.
        EndKeyTipMode();
        SetActiveCategory(exact);
    } else if (exact) {
        m_keyTipTimer->start(kKeyTipWaitMs);
    } else if (!longer) {
        m_keyTipTyped.clear();
    }
}

// Shows the element's tooltip, or its text if it has none. With tooltips turned off the event is
// still consumed, so Qt shows nothing of its own. False leaves objects without an element to Qt.
bool RibbonBar::HandleToolTip(QObject* watched, QEvent* event) {
    RibbonElement* element = RibbonElement::ElementOf(watched);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!element || !widget)
        return false;
    if (!m_toolTips) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QString text = element->GetToolTip().isEmpty() ? element->GetText() : element->GetToolTip();
    QToolTip::setPalette(m_look);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    return true;
}

// Follows the parents, so menus and the collapsed panel's pop-up count as the bar's own although
// they are separate windows.
bool RibbonBar::IsOwnObject(const QObject* object) const {
    for (; object; object = object->parent())
        if (object == this)
            return true;
    return false;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event) {
    // The filter also sits on the application for the key tips: only our widgets and menus
    // get the ribbon's tooltips and right-click.
    const bool own = IsOwnObject(watched);
    // For foreign objects the type becomes None, which falls to the default and goes on to the
    // key-tip part.
    switch (own ? event->type() : QEvent::None) {
    case QEvent::ToolTip:
        return HandleToolTip(watched, event);
    case QEvent::ContextMenu: {
        auto* menu = qobject_cast<QMenu*>(watched);
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* contextEvent = static_cast<QContextMenuEvent*>(event);
        if (menu) {
            // The event comes to the menu as a whole; the entry is found from the position. A
            // right-click between entries shows nothing and is consumed as well.
            if (RibbonElement* hit = RibbonElement::ElementOf(menu->actionAt(contextEvent->pos())))
                OnShowRibbonContextMenu(menu, contextEvent->globalPos(), hit);
            return true;
        }
        if (watched == m_tabBar)
            return true;
        if (RibbonElement* hit = RibbonElement::ElementOf(watched)) {
            OnShowRibbonContextMenu(widget, contextEvent->globalPos(), hit);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // A right-click on a drop-down item shows the context menu and runs nothing.
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Returning true keeps the release from QMenu, which would otherwise trigger the
            // entry.
            if (mouse->button() == Qt::RightButton &&
                RibbonElement::ElementOf(menu->actionAt(mouse->position().toPoint())))
                return true;
        }
        break;
    default:
        break;
    }
    if (!m_keyTips)
        return false;
    // Key tips watch the frame's keys and clicks (this filter is on the application).
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys and clicks in dialogs, menus and other windows do not touch the key tips; only the
    // window that holds the bar counts.
    if (!widget || !window() || widget->window() != window())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt) {
            // Alt opens the tips on release, and only if no other key or mouse button came in
            // between, so Alt+F4 does not start them. While the mode is on, this Alt ends it and
            // leaves the flag false, so its release does not start the mode again. Repeats from
            // holding the key are ignored.
            if (!key->isAutoRepeat())
                m_altAlone = !m_keyTipMode;
            if (m_keyTipMode) {
                EndKeyTipMode();
                return true;
            }
            return false;
        }
        m_altAlone = false;
        if (!m_keyTipMode)
            return false;
        if (key->key() == Qt::Key_Escape) {
            EndKeyTipMode();
            return true;
        }
        if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
            // Qt's digit keys are consecutive, so Key_3 less Key_0 is 3 and gives "3".
            KeyTipTyped(QString(QChar(u'0' + (key->key() - Qt::Key_0))));
            return true;
        }
        // Another key ends the mode and still reaches the widget, so typing is not lost.
        EndKeyTipMode();
        return false;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
            m_altAlone = false;
            StartKeyTipMode();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        m_altAlone = false;
        // A click ends the mode but is passed on, so it also does its normal work.
        if (m_keyTipMode)
            EndKeyTipMode();
        return false;
    default:
        return false;
    }
}

} // namespace platform::ui
