// A module for the module loader's tests, built once of the interface's version and once of
// an older one.
#include "tests/core/ModuleLoaderTestApi.h"

#include <QtGlobal>

namespace {

class TestModule final : public moduletest::ITestModule {
public:
    int Version() const override { return ORVEX_TEST_MODULE_VERSION; }
    int Answer() const override { return 42; }
};

} // namespace

extern "C" Q_DECL_EXPORT moduletest::ITestModule* orvex_test_module() {
    static TestModule module;
    return &module;
}
