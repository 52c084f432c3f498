#include "TestWindowClasses.h"

#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace graphwnd_test;
using C = GraphWndClass;

// The window class of every type code the factory is asked about, and one past each end.
TEST(GraphWindowFactory, EachTypeCodeGivesItsWindowClass) {
    struct Row {
        std::vector<int> codes;
        C cls;
    };
    const std::vector<Row> rows = {
        {{-1, 21, 32, 51}, C::None},
        {{0}, C::GraphWnd_Empty},
        {{1, 2, 3, 4, 5, 6, 11, 20, 24, 33, 46, 48}, C::GraphWnd_Static},
        {{7, 8, 29, 36, 37, 38, 45, 47, 49, 50}, C::GraphWnd_Spec},
        {{9, 10, 15, 44}, C::GraphWnd_Time},
        {{12}, C::GraphWnd_Orbit},
        {{13, 39}, C::GraphWnd_OrdA},
        {{14}, C::GraphWnd_APS},
        {{16}, C::GraphWnd_Record},
        {{17, 28}, C::GraphWnd_CenterLine},
        {{18}, C::GraphWnd_PShift},
        {{19}, C::GraphWnd_Img},
        {{22}, C::GraphWnd_FResp},
        {{23}, C::GraphWnd_Delvan},
        {{25}, C::GraphWnd_Txt},
        {{26}, C::GraphWnd_Usound},
        {{27}, C::GraphWnd_FOrbit},
        {{30}, C::GraphWnd_OctSpec},
        {{31}, C::GraphWnd_Thermo},
        {{34}, C::GraphWnd_SMAX},
        {{35, 40, 41, 42, 43}, C::GraphWnd_Density},
    };
    std::map<int, C> expected;
    for (const Row& row : rows)
        for (int code : row.codes) {
            EXPECT_FALSE(expected.count(code)) << "code " << code << " twice in the table";
            expected[code] = row.cls;
        }
    for (int code = -1; code <= 51; ++code) {
        ASSERT_TRUE(expected.count(code)) << "code " << code << " missing from the table";
        const C want = expected[code];
        EXPECT_EQ(GraphWndClassName(GraphWndClassOfType(code, false)), std::string(GraphWndClassName(want)))
            << "code " << code;
        // Only the static row changes with the newer static window.
        const C withV2 = want == C::GraphWnd_Static ? C::GraphWnd_Static2 : want;
        EXPECT_EQ(GraphWndClassName(GraphWndClassOfType(code, true)), std::string(GraphWndClassName(withV2)))
            << "code " << code;
    }
}

TEST(GraphWindowFactory, TheSettingChoosesTheNewerStaticWindow) {
    const int32_t saved = g_UserGlobalSettings.StaticV2;
    g_UserGlobalSettings.StaticV2 = 1;
    EXPECT_EQ(GraphWndClassOfType(3), C::GraphWnd_Static2);
    g_UserGlobalSettings.StaticV2 = 0;
    EXPECT_EQ(GraphWndClassOfType(3), C::GraphWnd_Static);
    g_UserGlobalSettings.StaticV2 = saved;
}

// The classes that still make no window in the program, for the reviewer's eye.
TEST(GraphWindowFactory, ProgramRegistrationLeavesTheseClassesWithoutWindow) {
    std::string list;
    for (C cls : ClassesWithoutProgramCreator())
        list += std::string(" ") + GraphWndClassName(cls);
    std::printf("Window classes without a creator in the program:%s\n", list.empty() ? " none" : list.c_str());
    RegisterTestWindowClasses();
    for (C cls : AllGraphWndClasses())
        EXPECT_TRUE(HasGraphWindowCreator(cls)) << GraphWndClassName(cls);
}

// A class without a creator leaves the parameters with the caller; one with a creator hands
// them to the window.
TEST(GraphWindowFactory, MakingAWindowTakesTheParametersOnlyWhenItMakesOne) {
    RegisterTestWindowClasses();
    RegisterGraphWindowClass(C::GraphWnd_Orbit, {});
    auto params = std::make_unique<GraphParams>();
    EXPECT_EQ(MakeGraphWindow(C::GraphWnd_Orbit, params, nullptr), nullptr);
    EXPECT_NE(params, nullptr);
    GraphParams* raw = params.get();
    IGraphWnd* window = MakeGraphWindow(C::GraphWnd_Spec, params, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(window->params, raw);
    EXPECT_EQ(KindOf(window), C::GraphWnd_Spec);
    delete window;
    RegisterTestWindowClasses();
}

} // namespace
