// The ribbon's Graph Type list of each kind of graph window of the sample plant: the list is
// the window's, and every entry, clicked through the frame's router, switches the window's
// view; the picture of each switched window is kept.
#include "PlantGraphKindsSupport.h"

#include "graphs/density/GraphWnd_Density.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "graphs/windows/NTrendWnd.h"
#include "platform/ui/RibbonElement.h"

#include <QImage>

using namespace plantkinds;

namespace {

constexpr uint32_t kGraphTypeList = 33334;

// The view the window shows, as each kind keeps it.
int ShownView(IGraphWnd* window) {
    if (auto* w = dynamic_cast<NTrendWnd*>(window))
        return w->GetViewType();
    if (auto* w = dynamic_cast<GraphWnd_Static2*>(window))
        return w->GetViewType();
    if (auto* w = dynamic_cast<GraphWnd_Static*>(window))
        return w->GetViewType();
    if (auto* w = dynamic_cast<GraphWnd_Orbit*>(window))
        return w->GetView();
    if (auto* w = dynamic_cast<GraphWnd_Spec*>(window))
        return w->GetViewMode();
    if (auto* w = dynamic_cast<GraphWnd_Density*>(window))
        return w->GetView();
    const GraphView* view = window->GetGraphView();
    return view ? view->ViewType : -1;
}

class DbGraphTypesTest : public PlantWindowTest {};

} // namespace

TEST_F(DbGraphTypesTest, EveryEntryOfTheGraphTypeListSwitchesTheWindowsView) {
    platform::ui::RibbonElement* list = m_frame.GetRibbonBar()->FindByID(kGraphTypeList);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR)));
    platform::ui::CmdRouter& router = m_frame.GetRouter();
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        IGraphWnd* window = Show(kind);
        if (!window)
            continue;
        std::vector<GraphViewTypeItem> offered;
        window->GetGraphTypes(offered);
        ASSERT_FALSE(offered.empty());
        // The ribbon lists the window's entries.
        ASSERT_EQ(list->GetSubItemCount(), int(offered.size()));
        for (size_t i = 0; i < offered.size(); ++i)
            EXPECT_EQ(list->GetSubItem(int(i))->GetID(), offered[i].command);
        // A list of one names the only view, shown already: its click changes nothing (an entry
        // without a rule of its own stays disabled there).
        if (offered.size() == 1) {
            const QImage shown = window->grab().toImage();
            if (router.IsCommandEnabled(offered[0].command)) {
                EXPECT_TRUE(router.Dispatch(offered[0].command));
                Idle(window);
                EXPECT_EQ(window->grab().toImage(), shown);
            }
            EXPECT_TRUE(window->grab().save(
                QStringLiteral(ORVEX_ARTEFACT_DIR "/graph-type-%1-1.png").arg(QString::fromLatin1(kind.name))));
            continue;
        }
        // Start from the last entry, so that every click below changes the view.
        ASSERT_TRUE(router.Dispatch(offered.back().command));
        Idle(window);
        ASSERT_EQ(ShownView(window), offered.back().view);
        QImage before = window->grab().toImage();
        for (size_t i = 0; i < offered.size(); ++i) {
            const GraphViewTypeItem& item = offered[i];
            SCOPED_TRACE(item.text.toStdString());
            ASSERT_TRUE(router.IsCommandEnabled(item.command));
            EXPECT_TRUE(router.Dispatch(item.command));
            Idle(window);
            EXPECT_EQ(m_child->GetActiveGraphWindow(), static_cast<IDbGraphWnd*>(window));
            EXPECT_EQ(ShownView(window), item.view);
            const QImage after = window->grab().toImage();
            // What the window draws changed with the view (a window without painters draws none).
            if (!window->findChildren<QWidget*>().isEmpty()) {
                EXPECT_NE(after, before);
            }
            EXPECT_TRUE(after.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graph-type-%1-%2.png")
                                       .arg(QString::fromLatin1(kind.name))
                                       .arg(i + 1)));
            before = after;
        }
    }
}
