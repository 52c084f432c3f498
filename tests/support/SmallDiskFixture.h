// A fixture whose folder m_Dir lies on a small disk of its own, mounted before the fixture's
// SetUp makes its files there.
#pragma once

#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

namespace testsupport {

template <typename Fixture> class OnASmallDisk : public Fixture {
protected:
    void SetUp() override {
        if (!m_Disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        Fixture::SetUp();
    }
    SmallFileSystem m_Disk{this->m_Dir.path(), "8m"};
};

} // namespace testsupport
