// The loader of the modules beside the program, against small modules built beside this test.
#include "core/ModuleLoader.h"
#include "tests/core/ModuleLoaderTestApi.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleLoaderTest, TakesOnlyAModuleOfTheInterfacesVersionFromTheProgramsFolder) {
    struct Case {
        const char* file;
        const char* entry;
        bool loads;
    };
    const Case cases[] = {
        {"orvex_test_module_v2.so", moduletest::kEntryName, true},
        {"orvex_test_module_v1.so", moduletest::kEntryName, false}, // an older interface
        {"orvex_test_module_v2.so", "orvex_no_such_entry", false},
        {"orvex_test_module_none.so", moduletest::kEntryName, false},
    };
    for (const Case& c : cases) {
        moduletest::ITestModule* module =
            modules::Load<moduletest::ITestModule>(c.file, c.entry, moduletest::kInterfaceVersion, "test");
        EXPECT_EQ(module != nullptr, c.loads) << c.file << " " << c.entry;
        if (module) {
            EXPECT_EQ(module->Answer(), 42);
        }
    }
}

} // namespace
