#pragma once

// The interface of the small modules the module loader's tests load.

namespace moduletest {

inline constexpr int kInterfaceVersion = 2;
inline constexpr char kEntryName[] = "orvex_test_module";

class ITestModule {
public:
    virtual int Version() const = 0;
    virtual int Answer() const = 0;

protected:
    ~ITestModule() = default;
};

} // namespace moduletest
