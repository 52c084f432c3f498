/*
 * Checks that two setups agree beyond what MeasSetupEqual looks at: the machine, point and
 * measurement records are compared whatever the current kind, and so are the size stamps. The
 * checks go on after a mismatch, so one run shows the differing parts, with the caller's text
 * beside each.
 */
#pragma once

#include "analyser/MeasSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace analysertest {

// Every part of two nodes, the other kinds' records and the size stamps included.
inline void ExpectSameSetups(const k220::MeasSetup& a, const k220::MeasSetup& b, const std::string& where) {
    EXPECT_TRUE(k220::MeasSetupEqual(a, b)) << where;
    // Compares the whole array, including the bytes after the NUL that MeasSetupEqual passes over.
    EXPECT_EQ(std::memcmp(a.name, b.name, sizeof a.name), 0) << where;
    EXPECT_EQ(a.recordSize, b.recordSize) << where;
    EXPECT_EQ(a.body.recordSize, b.body.recordSize) << where;
    EXPECT_EQ(a.body.root.recordSize, b.body.root.recordSize) << where;
    EXPECT_EQ(a.body.machine.recordSize, b.body.machine.recordSize) << where;
    EXPECT_EQ(a.body.machine.machineCode, b.body.machine.machineCode) << where;
    EXPECT_TRUE(k220::MeasSetupSection1Equal(a.body.point, b.body.point)) << where;
    EXPECT_EQ(a.body.point.recordSize, b.body.point.recordSize) << where;
    EXPECT_EQ(a.body.point.bumpTest == nullptr, b.body.point.bumpTest == nullptr) << where;
    EXPECT_TRUE(k220::MeasSetupSection2Equal(a.body.measurement, b.body.measurement)) << where;
    EXPECT_EQ(a.body.measurement.recordSize, b.body.measurement.recordSize) << where;
    EXPECT_EQ(a.body.measurement.optionValue, b.body.measurement.optionValue) << where;
    EXPECT_EQ(a.hasList, b.hasList) << where;
    // Compared whatever hasList holds, because MeasSetupEqual leaves the list out while the flag
    // is 0.
    EXPECT_TRUE(k220::MeasSetupListEquals(a.list, b.list)) << where;
}

} // namespace analysertest
