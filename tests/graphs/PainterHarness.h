#pragma once

// The painter fixture's window and painter making, for a test whose own fixture is another
// one (the real records' file): Start and Stop run the fixture's set-up and tear-down.
#include "PainterTestSupport.h"

namespace painter_test {

template <class Owner = PainterTestOwner> class PainterHarness : public PainterFixtureT<Owner> {
public:
    void Start() { this->SetUp(); }
    void Stop() { this->TearDown(); }
    template <class P> P* Make() { return this->template MakePainter<P>(); }
    Owner* GetOwnerWindow() { return this->GetOwner(); }
    using PainterFixtureT<Owner>::Move;
    void TestBody() override {}
};

} // namespace painter_test
